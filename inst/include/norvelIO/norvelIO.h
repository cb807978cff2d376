/* norvelIO kernel: the umbrella header.
 *
 * A package that declares 'LinkingTo: norvelIO' includes this header (or
 * one family header) and links against the norvelIO shared library; see
 * the package README.
 */
#ifndef NORVELIO_NORVELIO_H
#define NORVELIO_NORVELIO_H

#include "common.h"
#include "log.h"
#include "alloc.h"
#include "warnbuf.h"
#include "array.h"
#include "stringa.h"
#include "sort.h"
#include "strutil.h"
#include "wordget.h"
#include "textarray.h"
#include "format.h"
#include "split.h"
#include "linestream.h"

#endif
