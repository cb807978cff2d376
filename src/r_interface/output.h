// The writers' side of the output sink (kernel io/sink.h).
#ifndef NORVELIO_R_OUTPUT_H
#define NORVELIO_R_OUTPUT_H

#include <R_ext/Utils.h>

#include "boundary.h"
#include "io/sink.h"

namespace norvelio {

// Lets R act on an interrupt (and on setTimeLimit) after every block the
// sink hands on: the checks follow the amount written, whatever the shape
// of the data.  An interrupt abandons the write, and the sink leaves the
// target as it was.
inline void letRInterruptBetweenBlocks(Sink *sink) {
  sink->setBlockHook([](void *) { rcall([] { R_CheckUserInterrupt(); }); }, nullptr);
}

}  // namespace norvelio

#endif
