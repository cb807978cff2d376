// The readers' inputs as R hands them over.
#ifndef NORVELIO_R_INPUT_H
#define NORVELIO_R_INPUT_H

#include <cpp11/R.hpp>

#include <string>

#include "norvelIO/linestream.h"

namespace norvelio {

// The stream a reader reads its `file` argument through, as the R side
// resolved it (R/input.R): a file's name (element 0 of a character vector;
// "-" the standard input), or, for anything else R reads (a URL, a
// connection, a raw vector, text), a list of the bytes (a raw vector) and
// the name its messages give it, or, for a file an R connection holds
// open, a list of its path, that name and the place the read starts, or,
// for a URL this build reads itself, a list of the URL, its name, "url"
// and the seconds a transfer may go without a byte (url_input.h).  Both are read by content (compressed or
// not) through the same line finder.  The bytes are read where R keeps
// them: the argument must stay protected while the stream lives, which a
// routine's own argument is.  Null, as lsOpenInput gives, when a file
// cannot be opened.
LineStream *openInput(SEXP file, const char *argumentName);

// The name a reader's messages give its input: the file's name, or the
// name R gave the bytes.
std::string inputName(SEXP file, const char *argumentName);

// A text in memory (element 0 of a character vector), its lines as
// lsOpenText finds them; the same protection is needed.
LineStream *openText(SEXP text, const char *argumentName);

}  // namespace norvelio

#endif
