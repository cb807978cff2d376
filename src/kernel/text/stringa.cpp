// Stringa: text kept in an Array of bytes whose count includes the NUL.

#include "norvelIO/stringa.h"

#include <cstdio>
#include <cstring>

#include "norvelIO/log.h"

namespace {

// Holds the text last removed by stringCut and is reused by the next call, so a caller must copy
// the result to keep it.
Array *cutBuffer = nullptr;

// The setting-the-count idiom: room for index n, then count = n.
inline void setCount(Array *s, int n) {
  uArray(s, n);
  s->count = n;
}

inline void putNul(Array *s, int index) { *static_cast<char *>(uArray(s, index)) = '\0'; }

// i is the index of the current NUL. Appending "de" to "abc" (count 4) puts a NUL at index 5, then
// writes the bytes over indices 3 and 4. putNul goes first because it makes the room, and s->data
// is read only afterwards.
void appendBytes(Array *s, const char *t, int len, const char *who) {
  int i = s->count - 1;
  if (i < 0 || s->data[i] != '\0') die("%s: s1 is not null-terminated (i=%d)", who, i);
  putNul(s, i + len);
  memcpy(s->data + i, t, static_cast<size_t>(len));
}

}  // namespace

Array *stringCreate(int capacity) {
  Array *s = uArrayCreate(capacity, 1);
  putNul(s, 0);
  return s;
}

void stringClear(Array *s) {
  s->count = 0;
  putNul(s, 0);
}

void stringCpy(Array *s, const char *t) {
  int len = static_cast<int>(strlen(t));
  // Dropping the count first lets the text shrink, and the old content needs no terminator, unlike
  // in stringCat.
  s->count = 0;
  putNul(s, len);
  memcpy(s->data, t, static_cast<size_t>(len) + 1);
}

// Clearing overwrites the first byte of s before t is read, so t must not be the text of s itself.
void stringNCpy(Array *s, const char *t, int n) {
  stringClear(s);
  stringNCat(s, t, n);
}

void stringCat(Array *s, const char *t) {
  appendBytes(s, t, static_cast<int>(strlen(t)), "stringCat");
}

void stringNCat(Array *s, const char *t, int n) {
  if (n <= 0) return;
  // Stops at a NUL within the n bytes; without one, t needs no terminator.
  const void *nul = memchr(t, '\0', static_cast<size_t>(n));
  int len = nul ? static_cast<int>(static_cast<const char *>(nul) - t) : n;
  appendBytes(s, t, len, "stringNCat");
}

void stringCatInt(Array *s, int i) {
  char buffer[21];
  snprintf(buffer, sizeof buffer, "%d", i);
  stringCat(s, buffer);
}

void stringCatChar(Array *s, char c) {
  // An Array of bytes without elements holds the empty text; the byte goes
  // to index 0, never before the storage.
  if (s->count <= 0) putNul(s, 0);
  s->data[s->count - 1] = c;
  putNul(s, s->count);
}

void stringInsert(Array *s, int pos, const char *t) {
  int n = static_cast<int>(strlen(t));
  if (n == 0) return;
  int c = s->count;
  int length = c - 1;
  // Positions outside 0..length would move bytes outside the text.
  if (pos < 0 || pos > length) die("stringInsert: k=%d", c - pos);
  putNul(s, length + n);
  // The c - pos bytes moved include the NUL: "XY" into "abcd" at 1 moves "bcd" and its NUL to
  // index 3.
  memmove(s->data + pos + n, s->data + pos, static_cast<size_t>(c - pos));
  memcpy(s->data + pos, t, static_cast<size_t>(n));
}

const char *stringCut(Array *s, int pos, int len) {
  int length = s->count - 1;
  if (length < 0 || s->data[length] != '\0') die("stringCut: not a proper Stringa");
  if (pos < 0) pos = 0;
  if (pos >= length) return nullptr;
  int rest = length - pos;
  // A negative len cuts everything from pos on.
  int cut = (len < 0 || len > rest) ? rest : len;
  if (cutBuffer == nullptr)
    cutBuffer = stringCreate(cut + 1);
  else
    stringClear(cutBuffer);
  if (cut == 0) return cutBuffer->data;
  stringNCat(cutBuffer, s->data + pos, cut);
  // Cutting 2 bytes at 1 from "abcdef" moves "def" to index 1; the new NUL goes to index 4 and
  // count becomes 5.
  memmove(s->data + pos, s->data + pos + cut, static_cast<size_t>(length - pos - cut));
  int newLength = length - cut;
  s->data[newLength] = '\0';
  setCount(s, newLength + 1);
  return cutBuffer->data;
}

void stringChop(Array *s, int n) {
  if (n <= 0) return;
  if (s->count > n) {
    // Chopping 2 from "abcde" (count 6) puts the NUL at index 3 and leaves count 4.
    s->data[s->count - n - 1] = '\0';
    setCount(s, s->count - n);
  } else {
    stringClear(s);
  }
}

void stringTerminate(Array *s) {
  if (s == nullptr) die("stringTerminate: null input");
  if (s->count > 0 && s->data[s->count - 1] == '\0') die("stringTerminate: already terminated");
  putNul(s, s->count);
}

void stringTerminateI(Array *s, int i) {
  if (i < 0 || i >= s->count) die("stringTerminateI: s='%.*s', i=%d", s->count, s->data, i);
  s->data[i] = '\0';
  setCount(s, i + 1);
}

void stringTerminateP(Array *s, const char *p) {
  stringTerminateI(s, static_cast<int>(p - s->data));
}

// Recounts after the bytes were changed directly: a NUL written at index 4 of a longer text gives
// count 5. The text may only shrink, since a length reaching the old count dies.
void stringAdjust(Array *s) {
  if (s == nullptr) die("stringAdjust: null");
  if (s->count == 0) {
    stringClear(s);
    return;
  }
  int len = static_cast<int>(strnlen(s->data, static_cast<size_t>(s->capacity)));
  if (len >= s->count)
    die("stringAdjust: memory allocation error? actual string length is %d, but array knows only "
        "about %d chars",
        len, s->count - 1);
  s->count = len + 1;
}
