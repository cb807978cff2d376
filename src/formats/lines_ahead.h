// Lines read ahead of the thread that owns a read: two batches of copied
// lines, filled in turn by a worker thread while the owner takes the batch
// before.  Nothing here calls R; the owner (the R interface's InputLines)
// hands each batch on, gives its warnings and raises its failure.
//
//   LinesAhead ahead(stream, parse, noRoom);
//   ahead.run(take, wake);
//
// parse(line, length, slot) runs on each copied line of the batch in slot,
// on whichever thread fills it; the copy stays valid until the batch is
// filled again.  noRoom(bytes) is called, on that thread too, when a line's
// copy cannot be allocated: it must throw.
#ifndef NORVELIO_FORMATS_LINES_AHEAD_H
#define NORVELIO_FORMATS_LINES_AHEAD_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/abandon.h"
#include "io/linesource.h"
#include "norvelIO/linestream.h"

namespace norvelio {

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
  // Met on the worker, handed to the owning thread with the batch.
  std::vector<std::string> warnings;
  WorkerFailure thrown;
  bool full = false;  // under the mutex: filled, not yet given back
};

// The two batches and the worker that fills them in turn.
class LinesAhead {
 public:
  // The most lines of a batch, and the room their copies take before a
  // batch ends early (a longer line makes a batch of its own).
  static constexpr int kLines = 2048;
  static constexpr size_t kBytes = size_t(1) << 18;

  using Parse = std::function<void(char *, size_t, int)>;
  using NoRoom = std::function<void(size_t)>;

  LinesAhead(LineStream *ls, const Parse &parse, const NoRoom &noRoom)
      : ls_(ls), parse_(parse), noRoom_(noRoom) {}
  LinesAhead(const LinesAhead &) = delete;
  LinesAhead &operator=(const LinesAhead &) = delete;
  ~LinesAhead();

  // Reads the batches and hands each to take(batch, slot) on this thread,
  // in input order, until the one marked last; take raises the failure a
  // batch holds.  The first batch is read here, so that a short input
  // never starts a worker; the others on the worker while take runs, or
  // here when no thread can be had.  While this thread waits for the
  // worker, wake() runs every 50 ms (it may throw, which ends the read).
  template <typename Take, typename Wake>
  void run(Take &&take, Wake &&wake) {
    fill(0);
    batches_[0].full = true;
    const bool threaded = !batches_[0].last && start(1);
    for (int slot = 0;; slot = 1 - slot) {
      AheadBatch &b = batches_[slot];
      if (threaded) {
        waitFull(slot, wake);
      } else if (!b.full) {
        fill(slot);
        b.full = true;
      }
      take(b, slot);
      if (b.last) return;
      if (threaded)
        giveBack(slot);
      else
        b.full = false;
    }
  }

 private:
  // Reads the next lines into the batch of slot and parses them, on the
  // calling thread.
  void fill(int slot);

  // Starts the worker on the batch of slot and the ones after it; false
  // when no thread can be had.
  bool start(int slot);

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
  void giveBack(int slot);

  void work(int slot);
  static void stopIfAsked(void *self);

  LineStream *ls_;
  const Parse &parse_;
  const NoRoom &noRoom_;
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

}  // namespace norvelio

#endif
