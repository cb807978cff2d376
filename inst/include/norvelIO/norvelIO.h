/* norvelIO kernel: the umbrella header.
 *
 * A package that declares 'LinkingTo: norvelIO' includes this header (or
 * one family header) for the kernel's types and declarations.  It calls
 * the kernel through R's registration with norvelIO_api.h (no link step),
 * or, on Linux, by linking against the norvelIO shared library; see the
 * package README.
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
