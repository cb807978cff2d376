#include "reader.h"

#include <R_ext/Print.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "diagnostics/abandon.h"
#include "diagnostics/allocseam.h"
#include "norvelIO/log.h"

namespace norvelio {

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double kQuietSeconds = 2.0;    // a read shorter than this shows no bar
constexpr double kRedrawSeconds = 0.25;  // the bar is drawn again at most this often
constexpr int kBarWidth = 40;

}  // namespace

InputLines::InputLines(LineStream *ls) : stream_(ls), checkpoint_(&InputLines::atCheckpoint, this) {
  // Only a file of known size can say how far the read has come.
  if (ls == nullptr || lsInputSize(ls) <= 0) return;
  progress_ = rcall([] {
    SEXP option = Rf_GetOption1(Rf_install("norvelIO.progress"));
    return TYPEOF(option) == LGLSXP && XLENGTH(option) == 1 && LOGICAL(option)[0] == TRUE;
  });
  started_ = now();
}

InputLines::~InputLines() {
  // The bar goes when the read ends, whichever way.
  if (lastShown_ >= 0) REprintf("\r%*s\r", kBarWidth + 16, "");
}

void InputLines::showProgress(unsigned long long bytesRead) {
  double t = now();
  if (t - started_ < kQuietSeconds || t - lastShown_ < kRedrawSeconds) return;
  lastShown_ = t;
  long long size = lsInputSize(stream_.get());
  double done = static_cast<double>(bytesRead) / static_cast<double>(size);
  if (done > 1) done = 1;
  int filled = static_cast<int>(done * kBarWidth);
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; i++) bar[i] = i < filled ? '=' : ' ';
  bar[kBarWidth] = '\0';
  REprintf("\r[%s] %3d%%", bar, static_cast<int>(done * 100));
}

// A read waiting for its input, or taking a long stretch of it, gives R
// the chance to act on an interrupt.
void InputLines::atCheckpoint(void *self) {
  InputLines *lines = static_cast<InputLines *>(self);
  lines->checkInterrupt(lsBytesRead(lines->stream_.get()));
}

void InputLines::checkInterrupt(unsigned long long bytesRead) {
  rcall([] { R_CheckUserInterrupt(); });
  if (progress_) showProgress(bytesRead);
}

namespace {

// One batch of lines read ahead: copies of its lines, and what reading
// them met.
struct AheadBatch {
  AheadBatch() = default;
  AheadBatch(const AheadBatch &) = delete;
  AheadBatch &operator=(const AheadBatch &) = delete;
  ~AheadBatch() { free(arena); }

  char *arena = nullptr;  // the copies, each NUL-terminated
  size_t capacity = 0;
  size_t used = 0;
  int lines = 0;
  size_t bytes = 0;                  // input the lines took, line ends counted
  unsigned long long bytesRead = 0;  // the stream's count after the batch
  bool last = false;                 // no batch follows
  // Met on the worker, handed to the reader's thread with the batch.
  std::vector<std::string> warnings;
  WorkerFailure thrown;
  bool full = false;  // under the mutex: filled, not yet given back
};

// The two batches and the worker that fills them in turn.
class LinesAhead {
 public:
  LinesAhead(LineStream *ls, const std::function<void(char *, size_t, int)> &parse)
      : ls_(ls), parse_(parse) {}
  LinesAhead(const LinesAhead &) = delete;
  LinesAhead &operator=(const LinesAhead &) = delete;
  ~LinesAhead() {
    if (!worker_.joinable()) return;
    stopping_.store(true, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    emptied_.notify_one();
    worker_.join();
  }

  AheadBatch &batch(int slot) { return batches_[slot]; }

  // Reads the next lines into the batch of slot and parses them, on the
  // calling thread.
  void fill(int slot);

  // Starts the worker on the batch of slot and the ones after it; false
  // when no thread can be had.
  bool start(int slot) {
    try {
      worker_ = std::thread(&LinesAhead::work, this, slot);
    } catch (const std::system_error &) {
      return false;
    }
    return true;
  }

  // Waits until the worker has filled the batch of slot; every so often
  // while waiting, wake() runs on this thread (it may throw).
  template <typename Wake>
  void waitFull(int slot, Wake &&wake) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!batches_[slot].full) {
      if (filled_.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout &&
          !batches_[slot].full) {
        lock.unlock();
        wake();
        lock.lock();
      }
    }
  }

  // The batch of slot has been taken: the worker may fill it again.
  void giveBack(int slot) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batches_[slot].full = false;
    }
    emptied_.notify_one();
  }

 private:
  void work(int slot);
  static void stopIfAsked(void *self);

  LineStream *ls_;
  const std::function<void(char *, size_t, int)> &parse_;
  AheadBatch batches_[2];
  // A line read that did not fit in the batch before: the first of the next.
  char *carried_ = nullptr;
  size_t carriedLength_ = 0;

  std::thread worker_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable emptied_;
  bool stopped_ = false;  // under mutex_
};

void LinesAhead::fill(int slot) {
  AheadBatch &b = batches_[slot];
  b.used = 0;
  b.lines = 0;
  b.bytes = 0;
  b.last = false;
  while (b.lines < InputLines::kAheadLines && !stopping_.load(std::memory_order_relaxed)) {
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
        carried_ = line;
        carriedLength_ = length;
        break;
      }
      size_t capacity = length + 1 > InputLines::kAheadBytes ? length + 1 : InputLines::kAheadBytes;
      char *arena = static_cast<char *>(heapMalloc(capacity));
      if (arena == nullptr) fail("Cannot allocate %zu bytes for a line of the input\n", length + 1);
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
      std::lock_guard<std::mutex> lock(mutex_);
      b.full = true;
    }
    filled_.notify_one();
    if (b.last) return;
  }
}

}  // namespace

void InputLines::runAhead(std::function<void(char *, size_t, int)> parse,
                          std::function<void(int)> toR) {
  LinesAhead ahead(stream_.get(), parse);
  // The first batch is read here: a short input never starts a worker.
  ahead.fill(0);
  ahead.batch(0).full = true;
  bool threaded = !ahead.batch(0).last && ahead.start(1);
  unsigned long long lastRead = 0;
  for (int slot = 0;; slot = 1 - slot) {
    AheadBatch &b = ahead.batch(slot);
    if (threaded) {
      ahead.waitFull(slot, [&] { checkInterrupt(lastRead); });
    } else if (!b.full) {
      ahead.fill(slot);
      b.full = true;
    }
    for (const std::string &text : b.warnings) warn("%s", text.c_str());
    if (b.thrown) {
      try {
        b.thrown.raise();
      } catch (const RoutineError &) {
        settle();
        throw;
      }
    }
    lastRead = b.bytesRead;
    sinceCheck_ += b.bytes;
    if (sinceCheck_ >= kInterruptBytes) {
      sinceCheck_ = 0;
      checkInterrupt(lastRead);
    }
    if (b.lines > 0) rcall([&] { toR(slot); });
    if (b.last) return;
    if (threaded)
      ahead.giveBack(slot);
    else
      b.full = false;
  }
}

void InputLines::settle() {
  LineStream *ls = stream_.get();
  if (ls == nullptr || lsTextSize(ls) >= 0 || lsInputSize(ls) < 0) return;
  size_t read = 0;
  size_t length;
  while (read < kSettleBytes && lsNext(ls, &length) != nullptr) read += length + 1;
}

int splitFields(char *line, size_t length, Tabs tabs, Array *spans) {
  FieldCursor fields(line, length);
  int n = 0;
  while (!fields.done()) {
    TextSpan field = fields.next();
    if (tabs == Tabs::kRuns && field.length == 0) continue;
    storeValue(spans, n++, field);
  }
  return n;
}

}  // namespace norvelio
