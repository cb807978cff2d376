// TextArray: an Array of owned, counted strings.

#include "norvelIO/textarray.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "norvelIO/alloc.h"
#include "norvelIO/stringa.h"

namespace {

inline char **slots(const Array *t) { return reinterpret_cast<char **>(t->data); }

inline bool isWhite(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Appends the line from..end (end excluded) without its leading spaces and
// tabs.  The skip is not bounded by end: past it the line is empty.
void addLine(Array *lines, const char *from, const char *end) {
  while (*from == ' ' || *from == '\t') from++;
  size_t length = from < end ? static_cast<size_t>(end - from) : 0;
  qlx_allocCnt++;
  char *line = static_cast<char *>(qlx_mallocs(length + 1));
  memcpy(line, from, length);
  line[length] = '\0';
  try {
    *static_cast<char **>(uArray(lines, lines->count)) = line;
  } catch (...) {
    free(line);
    qlx_allocCnt--;
    throw;
  }
}

}  // namespace

void textClear(Array *t) {
  char **strings = slots(t);
  for (int i = t->count - 1; i >= 0; i--) {
    if (strings[i] != nullptr) {
      free(strings[i]);
      qlx_allocCnt--;
      strings[i] = nullptr;
    }
  }
  arrayClear(t);
}

void textDestroyFunc(Array *t) {
  if (t == nullptr) return;
  textClear(t);
  uArrayDestroy(t);
}

Array *textClone(const Array *t) {
  if (t == nullptr) return nullptr;
  Array *copy = uArrayCreate(t->count, sizeof(char *));
  if (t->count <= 0) return copy;
  uArray(copy, t->count - 1);
  // Fresh storage is zero, so a null element needs no store, and a copy
  // abandoned halfway holds only its own strings and nulls.
  char **from = slots(t), **to = slots(copy);
  try {
    for (int i = t->count - 1; i >= 0; i--) {
      if (from[i] != nullptr) {
        qlx_allocCnt++;
        to[i] = qlx_strdups(from[i]);
      }
    }
  } catch (...) {
    textDestroyFunc(copy);
    throw;
  }
  return copy;
}

void textJoin(Array *s, const char *separator, const Array *t) {
  stringClear(s);
  if (t->count <= 0) return;
  char **strings = slots(t);
  stringCpy(s, strings[0]);
  for (int i = 1; i < t->count; i++) {
    stringCat(s, separator);
    stringCat(s, strings[i]);
  }
}

int textFind(const Array *t, const char *text) {
  char **strings = slots(t);
  for (int i = 0; i < t->count; i++)
    if (strcmp(strings[i], text) == 0) return i;
  return -1;
}

// The lines of textFillG, appended to lines.
static void fillLines(Array *lines, int width, int firstLineExtra, const char *text,
                      const char *breakChars) {
  bool whiteBreaks = true;
  const char *breakSet = breakChars != nullptr ? breakChars : "";
  if (breakSet[0] == ' ') {
    whiteBreaks = false;
    breakSet++;
  }
  // The limit is wider (or narrower) until the first line is out.
  long long limit = static_cast<long long>(width) + firstLineExtra;
  const char *s = text;  // start of the current line
  const char *p = text;  // byte looked at
  // The last whitespace run of the current line, the break point of choice.
  const char *runFirst = nullptr, *runLast = nullptr;

  auto emit = [&](const char *end) {
    addLine(lines, s, end);
    limit = width;
  };

  for (;;) {
    if (*p == '\0') {
      emit(p);
      break;
    }
    if (*p == '\n') {
      emit(p);
      runFirst = runLast = nullptr;
      s = p + 1;
      if (p[1] == '\0') {
        emit(s);
        break;
      }
      // The first byte of the next line is taken in without a look, unless
      // it is another line feed.
      p += p[1] == '\n' ? 1 : 2;
      continue;
    }
    if (whiteBreaks && isWhite(*p)) {
      const char *last = p;
      while (last[1] != '\n' && isWhite(last[1])) last++;
      if (last[1] == '\0') {
        emit(p);  // whitespace at the end of the text is dropped
        break;
      }
      if (last[1] == '\n') {  // kept in the line the line feed ends
        p = last + 1;
        continue;
      }
      runFirst = p;
      runLast = last;
      p = last + 1;  // whitespace never fills a line by itself
    }
    if (p - s < limit) {
      p++;
      continue;
    }
    if (runFirst != nullptr) {
      emit(runFirst);
      s = runLast + 1;
      runFirst = runLast = nullptr;
      p++;
      continue;
    }
    const char *k = nullptr;
    if (breakSet[0] != '\0')
      for (const char *q = p - 1; q > s; q--)
        if (strchr(breakSet, *q) != nullptr) {
          k = q;
          break;
        }
    if (k != nullptr) {
      emit(k + 1);
      s = k + 1;
      p = k + 2;
      continue;
    }
    emit(p);
    s = p;
    p++;
  }
}

Array *textFillG(int width, int firstLineExtra, const char *text, const char *breakChars) {
  Array *lines = uArrayCreate(1, sizeof(char *));
  // Memory running out halfway leaves no partial result behind.
  try {
    fillLines(lines, width, firstLineExtra, text, breakChars);
  } catch (...) {
    textDestroyFunc(lines);
    throw;
  }
  return lines;
}
