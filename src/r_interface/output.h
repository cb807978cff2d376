// The writers' side of the output sink (kernel io/sink.h).
#ifndef NORVELIO_R_OUTPUT_H
#define NORVELIO_R_OUTPUT_H

#include <R_ext/Utils.h>

#include "boundary.h"
#include "io/bytesource.h"
#include "io/sink.h"

namespace norvelio {

// Lets R act on an interrupt (and on setTimeLimit) at the sink's
// checkpoints, for as long as it stands: after every block the sink hands
// on (the checks follow the amount written, whatever the shape of the
// data) and every 50 ms while a FIFO waits for its reader or for room.
// An interrupt abandons the write, and the sink leaves the target as it
// was.  Made before the sink, so that the wait of its opening is covered.
class LetRInterruptWrites {
 public:
  LetRInterruptWrites() : scope_([](void *) { rcall([] { R_CheckUserInterrupt(); }); }, nullptr) {}

 private:
  ReadCheckpointScope scope_;
};

}  // namespace norvelio

#endif
