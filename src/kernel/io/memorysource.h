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

#include "bytesource.h"

namespace norvelio {

// The size bytes at data, at most chunk a read.  The bytes stay the
// caller's, unchanged, and must outlive the source: a source read on a
// worker thread (decoding ahead) reads them there, so they must not be
// memory that only R's thread may touch while it runs R.
class MemoryBytes : public ByteSource {
 public:
  MemoryBytes(const char *data, size_t size, size_t chunk = SIZE_MAX)
      : data_(data), size_(size), chunk_(chunk == 0 ? 1 : chunk) {}

  size_t read(char *buffer, size_t capacity) override {
    size_t n = size_ - pos_;
    if (n > capacity) n = capacity;
    if (n > chunk_) n = chunk_;
    if (n > 0) memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return n;
  }
  const char *failure() const override { return nullptr; }
  unsigned long long consumed() const override { return pos_; }

 private:
  const char *data_;
  size_t size_;
  size_t chunk_;
  size_t pos_ = 0;
};

}  // namespace norvelio

#endif
