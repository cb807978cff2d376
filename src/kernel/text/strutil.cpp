// String utilities on plain strings and Stringas.

#include "norvelIO/strutil.h"

#include <cstdlib>
#include <cstring>

#include "charclass.h"
#include "norvelIO/alloc.h"
#include "norvelIO/log.h"
#include "norvelIO/stringa.h"

using norvelio::isWhite;
using norvelio::toLowerAscii;
using norvelio::toUpperAscii;

namespace {

// Length of the last strTranslate result, for stringTranslate.
int translatedLength = 0;

// The setting-the-count idiom: room for index n, then count = n.
inline void setCount(Array *s, int n) {
  uArray(s, n);
  s->count = n;
}

// Whether c is one of the bytes of set; the terminator is never a member.
inline bool inSet(const char *set, char c) { return c != '\0' && strchr(set, c) != nullptr; }

// The mapping is its own inverse: 0x41 becomes 0xBE and 0xBE becomes 0x41 again. 0xFF would become
// a NUL and end the string early.
void complement(char *s) {
  // Checked before anything changes, so a refused string stays intact.
  for (const char *p = s; *p != '\0'; p++)
    if (static_cast<unsigned char>(*p) == 0xFF) die("strScramble: cannot scramble 0xFF");
  for (char *p = s; *p != '\0'; p++) *p = static_cast<char>(0xFF - static_cast<unsigned char>(*p));
}

}  // namespace

int strEndsWith(const char *s, const char *t) {
  const size_t ls = strlen(s);
  const size_t lt = strlen(t);
  // The length test comes first so that s + ls - lt never points before s; an empty t matches
  // every s.
  return ls >= lt && memcmp(s + ls - lt, t, lt) == 0;
}

char *strCaseStr(const char *s, const char *t) {
  if (*t == '\0') return const_cast<char *>(s);
  for (const char *start = s; *start != '\0'; start++) {
    size_t k = 0;
    // The end of s cannot match a remaining byte of t, so the comparison stops there.
    while (t[k] != '\0' && toLowerAscii(static_cast<unsigned char>(start[k])) ==
                               toLowerAscii(static_cast<unsigned char>(t[k])))
      k++;
    if (t[k] == '\0') return const_cast<char *>(start);
  }
  return nullptr;
}

int isBlankStr(const char *s) {
  for (; *s != '\0'; s++)
    if (!isWhite(static_cast<unsigned char>(*s))) return 0;
  // An empty string counts as blank.
  return 1;
}

int isEmptyString(const Array *s) {
  if (s == nullptr || s->count <= 0) die("isEmptyString: NULL or corrupt string");
  return s->data[0] == '\0';
}

void toupperStr(char *s) {
  for (; *s != '\0'; s++) *s = static_cast<char>(toUpperAscii(static_cast<unsigned char>(*s)));
}

void tolowerStr(char *s) {
  for (; *s != '\0'; s++) *s = static_cast<char>(toLowerAscii(static_cast<unsigned char>(*s)));
}

// Bytes of from without a partner in to are deleted: with from "abc" and to "xy", "cab" becomes
// "xy" and 3 is returned. Working in place is fine because write never gets ahead of read. A byte
// listed twice in from uses its first position.
int strTranslate(char *s, const char *from, const char *to) {
  const size_t n = strlen(to);
  int found = 0;
  char *write = s;
  for (const char *read = s; *read != '\0'; read++) {
    const char *hit = inSet(from, *read) ? strchr(from, *read) : nullptr;
    if (hit == nullptr) {
      *write++ = *read;
      continue;
    }
    found++;
    const size_t k = static_cast<size_t>(hit - from);
    if (k < n) *write++ = to[k];
  }
  *write = '\0';
  translatedLength = static_cast<int>(write - s);
  return found;
}

int stringTranslate(Array *s, const char *from, const char *to) {
  const int found = strTranslate(s->data, from, to);
  // translatedLength belongs to the latest strTranslate call, so it must be read before another
  // one runs.
  setCount(s, translatedLength + 1);
  return found;
}

// A null set leaves its side untouched. The right end goes first, so a string made up only of
// right's bytes is already empty when the left side is considered.
int strTrim(char *s, const char *left, const char *right) {
  if (s == nullptr) return 0;
  int len = static_cast<int>(strlen(s));
  if (right != nullptr)
    while (len > 0 && inSet(right, s[len - 1])) s[--len] = '\0';
  if (left != nullptr && len > 0) {
    int skip = 0;
    while (skip < len && inSet(left, s[skip])) skip++;
    if (skip > 0) {
      // The extra byte carries the NUL along.
      memmove(s, s + skip, static_cast<size_t>(len - skip) + 1);
      len -= skip;
    }
  }
  return len;
}

int stringTrim(Array *s, const char *left, const char *right) {
  const int len = strTrim(s->data, left, right);
  setCount(s, len + 1);
  return len;
}

void strScramble(char *s) { complement(s); }

void strUnscramble(char *s) { complement(s); }

// Copies t before freeing the old string, so t may point into *slot. A null t just empties the
// slot. *slot must be null or a heap string counted in qlx_allocCnt.
void strReplace(char **slot, const char *t) {
  if (slot == nullptr) die("strReplace: NULL");
  char *copy = nullptr;
  if (t != nullptr) {
    qlx_allocCnt++;
    copy = qlx_strdups(t);
  }
  if (*slot != nullptr) {
    free(*slot);
    qlx_allocCnt--;
  }
  *slot = copy;
}

// Returns the place after the closing byte, so a caller can go on from there, or null with out
// empty when no pair is found. Nesting is not followed: "(a(b)c)" yields "a(b".
char *strCopySubstr(const char *s, char open, char close, Array *out) {
  stringClear(out);
  // strchr would find the terminator for a NUL, and start + 1 would then lie past the string.
  if (open == '\0' || close == '\0') return nullptr;
  const char *start = strchr(s, open);
  if (start == nullptr) return nullptr;
  // Searching from start + 1 lets open and close be the same byte, such as a quote.
  const char *end = strchr(start + 1, close);
  if (end == nullptr) return nullptr;
  stringClear(out);
  stringNCat(out, start + 1, static_cast<int>(end - start - 1));
  return const_cast<char *>(end + 1);
}
