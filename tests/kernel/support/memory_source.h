// A byte source over memory for the tests of the sources above it.
#ifndef NORVELIO_TEST_MEMORY_SOURCE_H
#define NORVELIO_TEST_MEMORY_SOURCE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/bytesource.h"
#include "io/memorysource.h"
#include "norvelIO/log.h"

namespace testsupport {

// Bytes from memory (the kernel's source over memory, over a string of its
// own), at most chunk per read.  At failAt bytes it fails with
// failText, throws when throwAt is set, or calls die with failText when
// dieAt is set; counts the live sources so that
// tests can see a decoder release the one beneath it.
class MemorySource : public norvelio::ByteSource {
 public:
  static inline int live = 0;
  explicit MemorySource(std::string data, size_t chunk = SIZE_MAX)
      : data_(std::move(data)), bytes_(data_.data(), data_.size(), chunk) {
    ++live;
  }
  ~MemorySource() override { --live; }
  MemorySource &failAt(size_t at, std::string text) {
    failAt_ = at;
    failText_ = std::move(text);
    return *this;
  }
  MemorySource &throwAt(size_t at) {
    failAt(at, "");
    throws_ = true;
    return *this;
  }
  MemorySource &dieAt(size_t at, std::string text) {
    failAt(at, std::move(text));
    dies_ = true;
    return *this;
  }
  size_t read(char *buffer, size_t capacity) override {
    EXPECT_GE(capacity, 1u);
    if (failed_) return 0;
    if (bytes_.consumed() == failAt_) {
      if (throws_) throw std::runtime_error("the source beneath throws");
      if (dies_) die("%s", failText_.c_str());
      failed_ = true;
      return 0;
    }
    return bytes_.read(buffer, std::min<size_t>(capacity, failAt_ - bytes_.consumed()));
  }
  const char *failure() const override { return failed_ ? failText_.c_str() : nullptr; }
  unsigned long long consumed() const override { return bytes_.consumed(); }

 private:
  std::string data_;
  norvelio::MemoryBytes bytes_;
  size_t failAt_ = SIZE_MAX;
  std::string failText_;
  bool throws_ = false;
  bool dies_ = false;
  bool failed_ = false;
};

// Everything a source gives and what it says at its end.
struct Drained {
  std::string bytes;
  std::string failure;  // "" when the source ended without one
  unsigned long long consumed = 0;
};

// Reads a source to its end, sizes[0], sizes[1], ... bytes at a time (the
// last size repeating); each read stays within its size, and a read after
// the end must give nothing again.
inline Drained drain(norvelio::ByteSource &source, const std::vector<size_t> &sizes) {
  Drained d;
  std::vector<char> buffer(*std::max_element(sizes.begin(), sizes.end()));
  for (size_t i = 0;; i++) {
    size_t want = sizes[std::min(i, sizes.size() - 1)];
    size_t n = source.read(buffer.data(), want);
    if (n == 0) break;
    EXPECT_LE(n, want);
    d.bytes.append(buffer.data(), n);
  }
  EXPECT_EQ(source.read(buffer.data(), sizes.back()), 0u) << "a read after the end must give 0";
  if (source.failure() != nullptr) d.failure = source.failure();
  d.consumed = source.consumed();
  return d;
}

}  // namespace testsupport

#endif
