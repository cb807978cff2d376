// The word getter: words and separator runs of one line, with double quotes
// and backslash escapes kept verbatim.

#include "norvelIO/wordget.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "charclass.h"
#include "norvelIO/alloc.h"
#include "norvelIO/log.h"
#include "diagnostics/allocseam.h"

namespace {

constexpr int kGrowthStep = 1024;

const char *line = nullptr;  // null: no line, or the line is used up
int lineLength = 0;
int consumed = 0;
const char *separators = "";

bool inWord = false;
bool inQuotes = false;
bool backslashPending = false;

// Both buffers hold bufferSize bytes.  A token never holds more bytes than
// the line, so bufferSize > lineLength leaves room for its terminator.
int bufferSize = 255;
char *collect = nullptr;  // the token being built
int collectLength = 0;
char *result = nullptr;  // the token handed out

void enlargeBuffers() {
  const long long newSize = static_cast<long long>(bufferSize) + kGrowthStep;
  if (newSize > INT_MAX) die("wordGet: realloc of the word buffers to %lld bytes failed", newSize);
  // The size is committed only once both blocks have it.
  char *grown = static_cast<char *>(norvelio::heapRealloc(collect, static_cast<size_t>(newSize)));
  if (grown == nullptr) die("wordGet: realloc of the word buffers to %lld bytes failed", newSize);
  collect = grown;
  grown = static_cast<char *>(norvelio::heapRealloc(result, static_cast<size_t>(newSize)));
  if (grown == nullptr) die("wordGet: realloc of the word buffers to %lld bytes failed", newSize);
  result = grown;
  bufferSize = static_cast<int>(newSize);
}

inline void append(char c) { collect[collectLength++] = c; }

inline bool isSeparator(char c) { return strchr(separators, c) != nullptr; }

// Hands the collected text to the result buffer and restarts the collect
// buffer with the n bytes at next.  True when the finished token is not
// empty (it is empty only at the start of a line).
bool endToken(const char *next, int n) {
  memcpy(result, collect, static_cast<size_t>(collectLength));
  result[collectLength] = '\0';
  const bool ready = collectLength > 0;
  if (n > 0) memcpy(collect, next, static_cast<size_t>(n));
  collectLength = n;
  return ready;
}

// A pending backslash and the byte after it go into the current token as
// they stand, whatever the byte is; the pair changes no state, so an
// escaped byte never ends a token or opens or closes quotes.
bool takeEscape(char c) {
  backslashPending = false;
  append('\\');
  append(c);
  return false;
}

// Acts on one byte of the line; true when a token is ready in result.
bool takeByte(char c) {
  if (backslashPending) return takeEscape(c);
  if (c == '"') {
    if (inQuotes) {
      append(c);
      inQuotes = false;
      return false;
    }
    if (inWord) {
      append(c);
      inQuotes = true;
      return false;
    }
    inWord = true;
    inQuotes = true;
    return endToken(&c, 1);
  }
  if (c == '\\') {
    backslashPending = true;
    return false;
  }
  if (isSeparator(c)) {
    if (inQuotes || !inWord) {
      append(c);
      return false;
    }
    inWord = false;
    return endToken(&c, 1);
  }
  if (inWord) {
    append(c);
    return false;
  }
  inWord = true;
  return endToken(&c, 1);
}

}  // namespace

void wordSet(const char *newLine, const char *newSeparators) {
  if (newLine == nullptr || newSeparators == nullptr) die("wordSet: null line or separator set");
  if (collect == nullptr) {
    qlx_allocCnt++;
    collect = static_cast<char *>(qlx_mallocs(static_cast<size_t>(bufferSize)));
  }
  if (result == nullptr) {
    qlx_allocCnt++;
    result = static_cast<char *>(qlx_mallocs(static_cast<size_t>(bufferSize)));
  }
  line = newLine;
  separators = newSeparators;
  lineLength = static_cast<int>(strlen(newLine));
  consumed = 0;
  inWord = false;
  inQuotes = false;
  backslashPending = false;
  collectLength = 0;
}

char *wordGet(void) {
  if (line == nullptr) die("wordGet: no line to get from; use wordSet() first");
  while (bufferSize <= lineLength) enlargeBuffers();
  while (consumed < lineLength)
    if (takeByte(line[consumed++])) return result;
  // A backslash that ends the line stays at the end of the last token.
  if (backslashPending) {
    backslashPending = false;
    append('\\');
  }
  if (endToken(nullptr, 0)) return result;
  line = nullptr;
  return nullptr;
}

char *wordGetF(void) {
  for (;;) {
    char *token = wordGet();
    if (token == nullptr) return nullptr;
    for (const char *p = token; *p != '\0'; p++)
      if (!norvelio::isWhite(static_cast<unsigned char>(*p))) return token;
  }
}
