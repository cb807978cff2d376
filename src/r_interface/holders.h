// Owners of kernel objects and private copies for the span of a routine.
// Each releases its object when the routine ends, whichever road it takes.
#ifndef NORVELIO_R_HOLDERS_H
#define NORVELIO_R_HOLDERS_H

#include <cstdio>
#include <cstdlib>

#include "norvelIO/array.h"

namespace norvelio {

template <typename T, void (*Release)(T *)>
class Holder {
 public:
  explicit Holder(T *p = nullptr) : p_(p) {}
  ~Holder() { reset(); }
  Holder(const Holder &) = delete;
  Holder &operator=(const Holder &) = delete;

  T *get() const { return p_; }
  T *operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset(T *p = nullptr) {
    if (p_ != nullptr) Release(p_);
    p_ = p;
  }
  T *release() {
    T *p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  T *p_;
};

inline void freeText(char *p) { free(p); }
inline void closeFile(FILE *fp) { fclose(fp); }

using ArrayHolder = Holder<Array, uArrayDestroy>;
// A private, uncounted copy of an argument's text.
using TextCopy = Holder<char, freeText>;
using FileHolder = Holder<FILE, closeFile>;

}  // namespace norvelio

#endif
