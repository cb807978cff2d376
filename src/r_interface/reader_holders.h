// Owners of the readers' kernel objects, and the plain accessors the R
// building code uses on them.  A routine declares the text it reads from
// before the LineStream over it, so the stream is destroyed first.
#ifndef NORVELIO_R_READER_HOLDERS_H
#define NORVELIO_R_READER_HOLDERS_H

#include <cstring>

#include "holders.h"
#include "io/lineblocks.h"
#include "norvelIO/alloc.h"
#include "norvelIO/array.h"
#include "norvelIO/linestream.h"
#include "norvelIO/textarray.h"

namespace norvelio {

inline void destroyTextArrayList(Array *list) {
  Array **elements = reinterpret_cast<Array **>(list->data);
  for (int i = list->count - 1; i >= 0; i--) textDestroyFunc(elements[i]);
  uArrayDestroy(list);
}

using LineStreamHolder = Holder<LineStream, ls_destroy_func>;
// A TextArray: its strings are counted copies released with it.
using TextArrayHolder = Holder<Array, textDestroyFunc>;
// An Array of TextArrays, each released with the list.
using TextArrayListHolder = Holder<Array, destroyTextArrayList>;

// The lines a reader takes from its stream, each with the length of its
// text: a regular file is read in large blocks (io/lineblocks.h), any other
// source line by line through ls_nextLine; the lines, warnings and errors
// are the same either way.  A line is writable within its length and valid
// until the next call.  Declared after the stream's holder, so it is
// released first.
class ReaderLines {
 public:
  explicit ReaderLines(LineStream *ls) : ls_(ls), blocks_(lineBlocksOpen(ls)) {}
  char *next(size_t *length) {
    if (blocks_) return lineBlocksNext(blocks_.get(), length);
    char *line = ls_nextLine(ls_);
    *length = line != nullptr ? strlen(line) : 0;
    return line;
  }
  // The next line when it is already in the block buffer, else null (then
  // next() has it, or finds the end): the lines taken since the last
  // next() stay valid together, so a reader can hand a batch of them to R
  // in one protected call.  Always null on a stream read line by line.
  char *nextBuffered(size_t *length) {
    *length = 0;
    return blocks_ ? lineBlocksNextBuffered(blocks_.get(), length) : nullptr;
  }

 private:
  LineStream *ls_;
  Holder<LineBlocks, lineBlocksClose> blocks_;
};

// A text inside a line of the read buffer: where it begins and its length.
struct TextSpan {
  const char *text;
  int length;
};

// Element access without a kernel call, for code inside rcall().
inline char **texts(const Array *t) { return reinterpret_cast<char **>(t->data); }
inline Array **textArrays(const Array *list) { return reinterpret_cast<Array **>(list->data); }
template <typename T>
inline T *values(const Array *a) {
  return reinterpret_cast<T *>(a->data);
}

// Appends a counted copy of text to the TextArray t.  The slot exists (and
// holds null) before the copy is made, so a die in either step leaves t
// releasable.
inline void appendCopy(Array *t, const char *text) {
  char **slot = static_cast<char **>(uArray(t, t->count));
  *slot = nullptr;
  qlx_allocCnt++;
  *slot = qlx_strdups(text);
}

// Stores value at index of an Array of T, as *uArray(a, index) = value
// would; the kernel is called only when the Array must grow.
template <typename T>
inline void storeValue(Array *a, int index, T value) {
  if (index >= 0 && index < a->capacity) {
    if (index >= a->count) a->count = index + 1;
    reinterpret_cast<T *>(a->data)[index] = value;
    return;
  }
  *static_cast<T *>(uArray(a, index)) = value;
}

// Appends value to an Array of T.
template <typename T>
inline void appendValue(Array *a, T value) {
  storeValue(a, a->count, value);
}

}  // namespace norvelio

#endif
