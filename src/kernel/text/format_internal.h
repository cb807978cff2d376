// The length predictor behind stringPrintf, stringAppendf and
// stringPrintBuf; kept out of the exported surface.
#ifndef NORVELIO_KERNEL_FORMAT_INTERNAL_H
#define NORVELIO_KERNEL_FORMAT_INTERNAL_H

#include <cstdarg>

namespace norvelio {

// The allowance in bytes for format with args (see norvelIO/format.h).
// Reads the arguments from its own copy of args, so the caller can format
// with args afterwards.  Unsupported formats are reported through die.
int predictLength(const char *format, va_list args);

}  // namespace norvelio

#endif
