/*
 * Fills two batches in turn with copied and parsed lines, the first on the owner's thread and,
 * once start() succeeds, the rest on a worker. The full flag then says whose a batch is: the
 * worker writes it while false, the owner reads it while true. The stream and the carried line
 * belong to the worker from then on.
 */
#include "lines_ahead.h"

#include <cstring>
#include <system_error>

#include "diagnostics/allocseam.h"
#include "io/bytesource.h"


namespace norvelio {

LinesAhead::~LinesAhead() {
  if (!worker_.joinable()) return;
  stopping_.store(true, std::memory_order_relaxed);
  {
    // Set under the mutex so that the worker cannot test its wait condition, miss the change and
    // sleep through the notify, which would hang join().
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  emptied_.notify_one();
  worker_.join();
}

bool LinesAhead::start(int slot) {
  try {
    worker_ = std::thread(&LinesAhead::work, this, slot);
  } catch (const std::system_error &) {
    return false;
  }
  return true;
}

void LinesAhead::giveBack(int slot) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batches_[slot].full = false;
  }
  emptied_.notify_one();
}

void LinesAhead::fill(int slot) {
  AheadBatch &b = batches_[slot];
  b.used = 0;
  b.lines = 0;
  b.bytes = 0;
  b.last = false;
  while (b.lines < kLines && !stopping_.load(std::memory_order_relaxed)) {
    size_t length;
    char *line = carried_;
    if (line != nullptr) {
      length = carriedLength_;
      carried_ = nullptr;
    } else if ((line = lsNext(ls_, &length)) == nullptr) {
      b.last = true;
      break;
    }
    if (b.capacity - b.used < length + 1) {
      if (b.lines > 0) {  // the line starts the next batch
        // Only the pointer is kept: the next fill() copies this line before it calls lsNext()
        // again.
        carried_ = line;
        carriedLength_ = length;
        break;
      }
      // A line of 300000 bytes gets 300001, its NUL included; a short one gets kBytes. The batch
      // is still empty here, so freeing the old arena loses no copy.
      size_t capacity = length + 1 > kBytes ? length + 1 : kBytes;
      char *arena = static_cast<char *>(heapMalloc(capacity));
      if (arena == nullptr) noRoom_(length + 1);
      free(b.arena);
      b.arena = arena;
      b.capacity = capacity;
    }
    char *copy = b.arena + b.used;
    memcpy(copy, line, length);
    copy[length] = '\0';
    b.used += length + 1;
    b.lines++;
    b.bytes += length + 1;
    parse_(copy, length, slot);
  }
  b.bytesRead = lsBytesRead(ls_);
}

// A read that waits for its input (a stalled pipe) is given up once the
// reader goes away.
void LinesAhead::stopIfAsked(void *self) {
  if (static_cast<LinesAhead *>(self)->stopping_.load(std::memory_order_relaxed)) throw ReadStopped();
}

// The worker: fills the batches in turn from slot on, until the input ends,
// an error ends it or the reader goes away.
void LinesAhead::work(int slot) {
  WorkerThreadScope worker;
  ReadCheckpointScope checkpoint(&LinesAhead::stopIfAsked, this);
  for (;; slot = 1 - slot) {
    AheadBatch &b = batches_[slot];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      emptied_.wait(lock, [&] { return stopped_ || !b.full; });
      if (stopped_) return;
    }
    b.warnings.clear();
    b.thrown.clear();
    {
      DeferredWarnings deferred(&b.warnings);
      if (b.thrown.run([&] { fill(slot); })) b.last = true;
    }
    {
      // Set last, so the owner sees full only after the lines, warnings and failure are in place.
      std::lock_guard<std::mutex> lock(mutex_);
      b.full = true;
    }
    filled_.notify_one();
    if (b.last) return;
  }
}

}  // namespace norvelio
