// The warning buffer: 30 slots, the last of which turns into an overflow
// note once more warnings arrive than fit.

#include "norvelIO/warnbuf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "norvelIO/log.h"
#include "diagnostics/allocseam.h"

namespace {

// Collects name and message pairs in fixed slots and offers them as a count, a tab-separated
// report or an iteration. warningCount keeps rising past kSlots, so slot access goes through
// storedCount or an equal bound. The module owns the copies; iteration hands out borrowed
// pointers, which warnReset or an overflow can free. iterPosition is -2 when no iteration is
// prepared and -1 just before the first entry, and adding a warning cancels a running one.
constexpr int kSlots = 30;

char *names[kSlots];
char *messages[kSlots];
int warningCount = 0;
char *reportText = nullptr;
int iterPosition = -2;

// Copies are made with the plain runtime allocator and are not counted.
char *copyText(const char *s) {
  char *copy = norvelio::heapStrdup(s);
  if (copy == nullptr) die("warnAdd: out of memory");
  return copy;
}

int storedCount() { return warningCount < kSlots ? warningCount : kSlots; }

bool hasPrefix(const char *text, const char *prefix, size_t prefixLength) {
  return strncmp(text, prefix, prefixLength) == 0;
}

}  // namespace

void warnAdd(const char *name, const char *message) {
  iterPosition = -2;
  if (warningCount < kSlots) {
    if (name == nullptr || message == nullptr) die("warnAdd() with NULL arg");
    char *nameCopy = copyText(name);
    // Not made through copyText, whose die would leave nameCopy unreleased.
    char *messageCopy = norvelio::heapStrdup(message);
    if (messageCopy == nullptr) {
      free(nameCopy);
      die("warnAdd: out of memory");
    }
    names[warningCount] = nameCopy;
    messages[warningCount] = messageCopy;
    warningCount++;
    return;
  }
  char note[80];
  // The note takes the last slot, so the warning stored there is lost too: on the 31st warning
  // warningCount is 30 and the note says 2.
  snprintf(note, sizeof note, "Warning buffer overflow. Last %d warning(s) discarded.",
           warningCount + 1 - (kSlots - 1));
  char *nameCopy = copyText("warnAdd");
  char *noteCopy = norvelio::heapStrdup(note);
  if (noteCopy == nullptr) {
    free(nameCopy);
    die("warnAdd: out of memory");
  }
  // State changes only once both copies exist, so a failed allocation leaves the buffer as it was.
  warningCount++;
  free(names[kSlots - 1]);
  free(messages[kSlots - 1]);
  names[kSlots - 1] = nameCopy;
  messages[kSlots - 1] = noteCopy;
}

int warnCount(const char *namePrefix, const char *messagePrefix) {
  if (namePrefix == nullptr) namePrefix = "";
  if (messagePrefix == nullptr) messagePrefix = "";
  size_t nameLength = strlen(namePrefix), messageLength = strlen(messagePrefix);
  // Without prefixes the total includes discarded warnings; with one, only stored entries are
  // searched, the overflow note among them. After 35 warnings the plain count is 35, though 30
  // slots are filled.
  if (nameLength == 0 && messageLength == 0) return warningCount;
  int matches = 0;
  for (int i = 0; i < storedCount(); i++) {
    if (nameLength && !hasPrefix(names[i], namePrefix, nameLength)) continue;
    if (messageLength && !hasPrefix(messages[i], messagePrefix, messageLength)) continue;
    matches++;
  }
  return matches;
}

const char *warnReport(void) {
  int n = storedCount();
  // Two bytes per entry for the tab and newline, plus one for the terminator.
  size_t bytes = 2 * static_cast<size_t>(n) + 1;
  for (int i = 0; i < n; i++) bytes += strlen(names[i]) + strlen(messages[i]);
  char *text = static_cast<char *>(norvelio::heapMalloc(bytes));
  if (text == nullptr) die("warnReport: out of memory");
  // The previous report is released only after the new block was obtained, so a returned text
  // lasts until the next successful call.
  free(reportText);
  reportText = text;
  char *end = text;
  for (int i = 0; i < n; i++) {
    size_t len = strlen(names[i]);
    memcpy(end, names[i], len);
    end += len;
    *end++ = '\t';
    len = strlen(messages[i]);
    memcpy(end, messages[i], len);
    end += len;
    *end++ = '\n';
  }
  *end = '\0';
  return reportText;
}

void warnReset(void) {
  for (int i = 0; i < storedCount(); i++) {
    free(names[i]);
    free(messages[i]);
    names[i] = messages[i] = nullptr;
  }
  // Must follow the loop, whose bound storedCount reads warningCount.
  warningCount = 0;
  iterPosition = -2;
}

void warnIterInit(void) { iterPosition = -1; }

int warnIterNext(const char **name, const char **message) {
  if (iterPosition == -2) die("warnIterNext without warnIterInit");
  iterPosition++;
  // At the end the output arguments are left untouched.
  if (iterPosition >= warningCount || iterPosition >= kSlots) return 0;
  *name = names[iterPosition];
  *message = messages[iterPosition];
  return 1;
}
