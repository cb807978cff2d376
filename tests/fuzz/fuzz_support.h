// Shared helpers of the fuzz targets.  A target checks every result it can
// against a plain reference written here, and checks that each input gives
// back every counted block and every Array; a failed check aborts, which
// libFuzzer records as a crash together with the input.
#ifndef NORVELIO_FUZZ_SUPPORT_H
#define NORVELIO_FUZZ_SUPPORT_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console.h"
#include "diagnostics/abandon.h"
#include "norvelIO/norvelIO.h"

#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) fuzz::finding(#cond, __FILE__, __LINE__);                            \
  } while (0)

namespace fuzz {

[[noreturn]] inline void finding(const char *what, const char *file, int line) {
  fprintf(stderr, "finding: %s (%s:%d)\n", what, file, line);
  abort();
}

// Runs f as a routine would: die throws.  Returns true when f returned and
// false when it ended in die, with the message in *message.
template <typename F>
bool guarded(F &&f, std::string *message = nullptr) {
  norvelio::AbandonScope scope;
  try {
    f();
    return true;
  } catch (const norvelio::Abandoned &e) {
    if (message != nullptr) *message = e.what();
    return false;
  }
}

// Counted blocks and Arrays at the start of an input; check() at its end.
class Balance {
 public:
  Balance() : alloc_(qlx_allocCnt), arrays_(arrayNumber()) { testsupport::clearConsoles(); }
  void check() const {
    FUZZ_CHECK(qlx_allocCnt == alloc_);
    FUZZ_CHECK(arrayNumber() == arrays_);
  }

 private:
  int alloc_, arrays_;
};

// Takes the fuzz input apart: single bytes first, the rest as text.
class Input {
 public:
  Input(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  // n bytes, NUL bytes replaced by fill.
  std::string bytes(size_t n, char fill) {
    std::string s;
    while (n-- > 0 && p_ < end_) {
      char c = static_cast<char>(*p_++);
      s += c != '\0' ? c : fill;
    }
    return s;
  }
  // Everything left, as raw bytes.
  std::string rest() {
    std::string s(reinterpret_cast<const char *>(p_), static_cast<size_t>(end_ - p_));
    p_ = end_;
    return s;
  }
  // Everything left, as a C text (up to the first NUL).
  std::string text() {
    std::string s = rest();
    return s.substr(0, s.find('\0'));
  }

 private:
  const uint8_t *p_, *end_;
};

// Elements of a TextArray as strings.
inline std::vector<std::string> elements(const Array *t) {
  std::vector<std::string> v;
  for (int i = 0; i < t->count; i++) v.emplace_back(reinterpret_cast<char **>(t->data)[i]);
  return v;
}

// A file in memory that a target rewrites for each input, and its name.
class MemoryFile {
 public:
  explicit MemoryFile(const char *label) {
    fd_ = memfd_create(label, 0);
    if (fd_ < 0) finding("memfd_create", __FILE__, __LINE__);
    name_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  // Makes the file hold exactly bytes.
  void hold(const std::string &bytes) {
    FUZZ_CHECK(ftruncate(fd_, 0) == 0);
    FUZZ_CHECK(pwrite(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
  }
  const char *name() const { return name_.c_str(); }

 private:
  int fd_;
  std::string name_;
};

}  // namespace fuzz

#endif
