// URLs read by the readers as their bytes come, where the build has libcurl
// (NORVELIO_HAVE_CURL); R/input.R reads them through R's url() otherwise.
#ifndef NORVELIO_R_URL_INPUT_H
#define NORVELIO_R_URL_INPUT_H

#include <cpp11/R.hpp>

#include "norvelIO/linestream.h"

namespace norvelio {

// True when this build reads URLs itself.
bool urlReads();

// A readers' stream over the body of url, decoded by content as a file's
// bytes are.  A transfer that fails (not found, a server error, a
// redirect loop, a body cut short, nothing received for timeoutSeconds,
// when positive) is a failed read naming the URL, reported once the lines
// before it have been handed out.  Waits for the network check the
// thread's read checkpoint every 50 ms.  Null without libcurl.
LineStream *openUrl(const char *url, long timeoutSeconds);

}  // namespace norvelio

#endif
