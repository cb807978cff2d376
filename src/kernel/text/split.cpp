// Word and field splitting: the in-place WordIter, the TextArray builders
// on top of it and the small colon and field splitters.

#include "norvelIO/split.h"

#include <cstdlib>
#include <cstring>

#include "norvelIO/alloc.h"
#include "norvelIO/log.h"
#include "norvelIO/stringa.h"
#include "norvelIO/textarray.h"

namespace {

// strField's walk over one string: the rest still to split, null once the
// last field was handed out.
char *fieldRest = nullptr;

bool badInput(const char *s, const char *separators) {
  return s == nullptr || separators == nullptr || separators[0] == '\0';
}

// Each token is copied exactly once; the readers' lines go through here.
// When memory runs out on the way, die leaves through here after the
// iterator and the tokens copied so far are released.
Array *collect(char *s, const char *separators, int merge) {
  WordIter *it = wordIterCreate(s, separators, merge);
  Array *tokens = nullptr;
  try {
    tokens = uArrayCreate(10, sizeof(char *));
    char *token;
    while ((token = wordNextG(it, nullptr)) != nullptr) {
      qlx_allocCnt++;
      char *copy = qlx_strdups(token);
      try {
        *static_cast<char **>(uArray(tokens, tokens->count)) = copy;
      } catch (...) {
        free(copy);
        qlx_allocCnt--;
        throw;
      }
    }
  } catch (...) {
    textDestroyFunc(tokens);
    wordIterDestroy_func(it);
    throw;
  }
  wordIterDestroy_func(it);
  return tokens;
}

// The P forms check first so that a rejected call leaves no copy behind.
Array *collectCopy(const char *s, const char *separators, int merge) {
  if (badInput(s, separators)) die("wordIterCreate: some null/empty input");
  qlx_allocCnt++;
  char *copy = qlx_strdups(s);
  Array *tokens;
  try {
    tokens = collect(copy, separators, merge);
  } catch (...) {
    free(copy);
    qlx_allocCnt--;
    throw;
  }
  free(copy);
  qlx_allocCnt--;
  return tokens;
}

}  // namespace

WordIter *wordIterCreate(char *s, const char *separators, int mergeSeparators) {
  if (badInput(s, separators)) die("wordIterCreate: some null/empty input");
  qlx_allocCnt++;
  WordIter *it = static_cast<WordIter *>(qlx_mallocs(sizeof(WordIter)));
  it->position = s;
  it->separators = separators;
  it->mergeSeparators = mergeSeparators;
  it->atEnd = 0;
  return it;
}

char *wordNextG(WordIter *it, int *length) {
  if (it == nullptr) die("wordNext: null");
  if (length != nullptr) *length = 0;
  if (it->atEnd) return nullptr;
  char *start = it->position;
  if (it->mergeSeparators) {
    start += strspn(start, it->separators);
    it->position = start;
    if (*start == '\0') {
      it->atEnd = 1;
      return nullptr;
    }
  }
  // One scan finds the token's end; in field mode a separator or the NUL
  // right at the start gives an empty field through the same road.
  size_t n = strcspn(start, it->separators);
  if (length != nullptr) *length = static_cast<int>(n);
  if (start[n] == '\0') {
    it->atEnd = 1;
  } else {
    start[n] = '\0';
    it->position = start + n + 1;
  }
  return start;
}

void wordIterDestroy_func(WordIter *it) {
  if (it == nullptr) die("wordIterDestroy: null");
  free(it);
  qlx_allocCnt--;
}

Array *textStrtok(char *s, const char *separators) { return collect(s, separators, 1); }

Array *textStrtokP(const char *s, const char *separators) { return collectCopy(s, separators, 1); }

Array *textFieldtok(char *s, const char *separators) { return collect(s, separators, 0); }

Array *textFieldtokP(const char *s, const char *separators) {
  return collectCopy(s, separators, 0);
}

char *strField(char *s, char sep) {
  char *field = s != nullptr ? s : fieldRest;
  if (field == nullptr) return nullptr;
  // A NUL separator cannot occur inside the string: the whole rest is one
  // field.
  char *at = sep != '\0' ? strchr(field, sep) : nullptr;
  if (at != nullptr) {
    *at = '\0';
    fieldRest = at + 1;
    return field;
  }
  // The last field: nothing of this string (nor of an earlier one) is
  // looked at again.
  fieldRest = nullptr;
  return field;
}

int colonDissect(const char *text, Array *s1, Array *s2) {
  if (s1 == nullptr || s2 == nullptr) die("colonDissect: s1 or s2 missing");
  const char *colon = strchr(text, ':');
  if (colon == nullptr || colon == text) return 0;
  stringNCpy(s1, text, static_cast<int>(colon - text));
  const char *value = colon + 1;
  if (*value == '\0') return 0;
  int valueLength = static_cast<int>(strlen(value));
  if (value[valueLength - 1] == '"') {
    // The closing quote at valueLength - 1 must lie more than two bytes
    // after the colon, behind an opening quote right after the colon.
    if (value[0] != '"' || valueLength < 3) return 0;
    stringNCpy(s2, value + 1, valueLength - 2);
    return 1;
  }
  stringCpy(s2, value);
  return 1;
}

char *dbseqDissect(char *text) {
  char *colon = strchr(text, ':');
  if (colon == nullptr || colon == text || colon[1] == '\0') return nullptr;
  *colon = '\0';
  return colon + 1;
}
