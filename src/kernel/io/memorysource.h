// Bytes held in memory as a ByteSource: a text or a file's content that
// the caller already has, read through the same line finder (and the same
// decoding by content) as a file.
//
// Internal to the module (not exported, not in the public headers).
#ifndef NORVELIO_KERNEL_IO_MEMORYSOURCE_H
#define NORVELIO_KERNEL_IO_MEMORYSOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "bytesource.h"

namespace norvelio {

// size bytes at data: one piece of an input held in memory.
struct ByteSpan {
  const char *data;
  size_t size;
};

// The bytes of the spans, one after the other, at most chunk a read (an
// input read into memory in blocks need not be joined first).  The bytes
// stay the caller's, unchanged, and must outlive the source.  A decoder
// over it may read them on a worker thread: they are plain memory, which
// nothing moves or frees while the source lives.
class MemoryBytes : public ByteSource {
 public:
  MemoryBytes(const char *data, size_t size, size_t chunk = SIZE_MAX)
      : MemoryBytes(std::vector<ByteSpan>{{data, size}}, chunk) {}
  explicit MemoryBytes(std::vector<ByteSpan> spans, size_t chunk = SIZE_MAX)
      : spans_(std::move(spans)), chunk_(chunk == 0 ? 1 : chunk) {}

  size_t read(char *buffer, size_t capacity) override {
    size_t want = capacity < chunk_ ? capacity : chunk_;
    size_t got = 0;
    while (got < want && span_ < spans_.size()) {
      const ByteSpan &s = spans_[span_];
      size_t n = s.size - at_;
      if (n > want - got) n = want - got;
      if (n > 0) memcpy(buffer + got, s.data + at_, n);
      got += n;
      at_ += n;
      if (at_ == s.size) {
        span_++;
        at_ = 0;
      }
    }
    consumed_ += got;
    return got;
  }
  const char *failure() const override { return nullptr; }
  unsigned long long consumed() const override { return consumed_; }

 private:
  std::vector<ByteSpan> spans_;
  size_t chunk_;
  size_t span_ = 0;  // the span being read, and the place in it
  size_t at_ = 0;
  unsigned long long consumed_ = 0;
};

}  // namespace norvelio

#endif
