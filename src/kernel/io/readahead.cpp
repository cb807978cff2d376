// A byte source read ahead on a worker thread: a ring of blocks that the
// worker fills in order and the reader empties in order.

#include "readahead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "diagnostics/abandon.h"
#include "diagnostics/allocseam.h"
#include "norvelIO/log.h"

namespace norvelio {

namespace {

constexpr size_t kSlotSize = size_t(1) << 20;
constexpr int kSlots = 4;

size_t bytesBeforeWorker = kSlotSize;

class ReadAhead final : public ByteSource {
 public:
  explicit ReadAhead(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}
  ~ReadAhead() override;
  ReadAhead(const ReadAhead &) = delete;
  ReadAhead &operator=(const ReadAhead &) = delete;

  size_t read(char *buffer, size_t capacity) override;
  const char *failure() const override { return failure_; }
  unsigned long long consumed() const override {
    return consumed_.load(std::memory_order_relaxed);
  }
  bool decodes() const override { return source_->decodes(); }
  bool checked() const override;

 private:
  struct Slot {
    char *bytes = nullptr;
    size_t length = 0;
    // The last place in the slot where the source's bytes were all
    // checked (at a member's end), or -1 when there is none.
    long long lastChecked = -1;
  };

  size_t readHere(char *buffer, size_t capacity);
  bool startWorker();
  void work();
  static void stopIfAsked(void *self);

  std::unique_ptr<ByteSource> source_;
  Slot slots_[kSlots];
  std::thread worker_;
  bool threaded_ = false;
  bool unthreaded_ = false;  // no worker could be had: read here to the end
  bool ended_ = false;  // every byte handed out; failure_ is final
  size_t handedOut_ = 0;
  const char *failure_ = nullptr;
  std::atomic<unsigned long long> consumed_{0};

  // The reader's slot and how much of it is handed out.
  size_t offset_ = 0;

  // Shared with the worker, under mutex_: slots [head_, head_ + full_) are
  // full, oldest first; the worker fills the one after them.
  mutable std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable emptied_;
  int head_ = 0;
  int full_ = 0;
  bool done_ = false;      // the worker filled its last slot
  std::atomic<bool> stopping_{false};  // the reader is going away
  // How the source ended for the worker: its failure text (the pointer the
  // source gives), or what it threw.
  const char *sourceFailure_ = nullptr;
  WorkerFailure thrown_;
};

ReadAhead::~ReadAhead() {
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_.store(true, std::memory_order_relaxed);
    }
    emptied_.notify_one();
    worker_.join();
  }
  for (Slot &slot : slots_) free(slot.bytes);
}

size_t ReadAhead::readHere(char *buffer, size_t capacity) {
  size_t got = source_->read(buffer, capacity);
  consumed_.store(source_->consumed(), std::memory_order_relaxed);
  if (got == 0) {
    ended_ = true;
    failure_ = source_->failure();
  }
  handedOut_ += got;
  return got;
}

bool ReadAhead::startWorker() {
  for (Slot &slot : slots_) {
    slot.bytes = static_cast<char *>(heapMalloc(kSlotSize));
    if (slot.bytes == nullptr) return false;
  }
  try {
    worker_ = std::thread(&ReadAhead::work, this);
  } catch (const std::system_error &) {
    return false;
  }
  return true;
}

// A read of the source that waits (a stalled pipe) is given up once the
// reader goes away.
void ReadAhead::stopIfAsked(void *self) {
  if (static_cast<ReadAhead *>(self)->stopping_.load(std::memory_order_relaxed)) throw ReadStopped();
}

// The worker: fills each free slot from the source until the source ends,
// fails or throws.  Whatever it read before an end is in the last slot, so
// the reader meets the end exactly where the source gave it.
void ReadAhead::work() {
  WorkerThreadScope worker;
  ReadCheckpointScope checkpoint(&ReadAhead::stopIfAsked, this);
  for (;;) {
    int index;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      emptied_.wait(lock, [this] { return stopping_ || full_ < kSlots; });
      if (stopping_) return;
      index = (head_ + full_) % kSlots;
    }
    Slot &slot = slots_[index];
    slot.length = 0;
    slot.lastChecked = -1;
    bool last = false;
    const char *failure = nullptr;
    WorkerFailure thrown;
    last = thrown.run([&] {
      while (slot.length < kSlotSize) {
        size_t got = source_->read(slot.bytes + slot.length, kSlotSize - slot.length);
        if (got == 0) {
          last = true;
          failure = source_->failure();
          break;
        }
        slot.length += got;
        if (source_->checked()) slot.lastChecked = static_cast<long long>(slot.length);
      }
    }) || last;
    consumed_.store(source_->consumed(), std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      full_++;
      if (last) {
        done_ = true;
        sourceFailure_ = failure;
        thrown_ = thrown;
      }
    }
    filled_.notify_one();
    if (last) return;
  }
}

// The bytes handed out are checked once the worker has read past the end
// of the member they lie in: a place at or after them, in the reader's
// slot or in a later full one, where the source's bytes were all checked.
bool ReadAhead::checked() const {
  if (ended_ || !threaded_) return ended_ || source_->checked();
  std::lock_guard<std::mutex> lock(mutex_);
  for (int k = 0; k < full_; k++) {
    const Slot &slot = slots_[(head_ + k) % kSlots];
    if (slot.lastChecked >= (k == 0 ? static_cast<long long>(offset_) : 0)) return true;
  }
  return false;
}

size_t ReadAhead::read(char *buffer, size_t capacity) {
  if (ended_) return 0;
  if (!threaded_) {
    if (unthreaded_ || handedOut_ < bytesBeforeWorker) return readHere(buffer, capacity);
    threaded_ = startWorker();
    if (!threaded_) {
      unthreaded_ = true;
      return readHere(buffer, capacity);
    }
  }
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The worker may wait on its own input: this thread looks up every
    // 50 ms meanwhile (an interrupt on R's thread).
    while (full_ == 0) {
      if (filled_.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout &&
          full_ == 0) {
        lock.unlock();
        readCheckpoint();
        lock.lock();
      }
    }
    Slot &slot = slots_[head_];
    if (offset_ < slot.length) {
      lock.unlock();
      size_t n = std::min(capacity, slot.length - offset_);
      memcpy(buffer, slot.bytes + offset_, n);
      offset_ += n;
      handedOut_ += n;
      return n;
    }
    // The reader's slot is empty.  The last slot stays: the worker is done.
    if (done_ && full_ == 1) {
      lock.unlock();
      ended_ = true;
      if (thrown_) thrown_.raise();
      failure_ = sourceFailure_;
      return 0;
    }
    head_ = (head_ + 1) % kSlots;
    full_--;
    offset_ = 0;
    lock.unlock();
    emptied_.notify_one();
  }
}

}  // namespace

std::unique_ptr<ByteSource> readAhead(std::unique_ptr<ByteSource> source) {
  return std::make_unique<ReadAhead>(std::move(source));
}

void readAheadAfterSet(size_t bytes) { bytesBeforeWorker = bytes; }

}  // namespace norvelio
