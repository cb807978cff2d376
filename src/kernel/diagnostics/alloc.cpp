// Checked allocation and system helpers.  The helpers never touch
// qlx_allocCnt: counting is the caller's part of the convention.

#include "norvelIO/alloc.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "norvelIO/log.h"
#include "diagnostics/abandon.h"
#include "diagnostics/allocseam.h"

// Wraps allocation, string copying and command execution so that callers need not test for
// failure: a helper that cannot deliver leaves through die or dieOutOfMemory, the latter marking
// the cause as memory. Blocks come from heapMalloc and heapCalloc, which in the test build consult
// allocationFails first.
int qlx_allocCnt = 0;

void *qlx_mallocs(size_t size) {
  void *p = norvelio::heapMalloc(size);
  if (p == nullptr) norvelio::dieOutOfMemory("qlx_mallocs(%zu)", size);
  return p;
}

void *qlx_callocs(size_t count, size_t size) {
  void *p = norvelio::heapCalloc(count, size);
  if (p == nullptr) norvelio::dieOutOfMemory("qlx_callocs(%zu,%zu)", count, size);
  return p;
}

char *qlx_strdups(const char *s) {
  size_t bytes = strlen(s) + 1;
  char *copy = static_cast<char *>(norvelio::heapMalloc(bytes));
  if (copy == nullptr) norvelio::dieOutOfMemory("qlx_strdups([%zu bytes]) failed.", bytes);
  memcpy(copy, s, bytes);
  return copy;
}

char *qlx_strcpysFunc(char *to, const char *from, int toLengthMax) {
  size_t len = strlen(from);
  // The limit excludes the terminator: with 4, "abcd" passes and writes five bytes. The negative
  // test comes first because the cast would turn -1 into a huge limit.
  if (toLengthMax < 0 || len > static_cast<size_t>(toLengthMax))
    die("qlx_strcpys: overflow: toLengthMax=%d, strlen(from)=%zu, from='%.50s...'", toLengthMax,
        len, from);
  memcpy(to, from, len + 1);
  return to;
}

char *qlx_strmcpyI(char *to, const char *from, int size) {
  if (size < 1) return to;  // no room even for the terminator
  // strncpy adds no terminator when it truncates, so the last byte is set here: size 4 turns
  // "abcdef" into "abc".
  to[size - 1] = '\0';
  strncpy(to, from, static_cast<size_t>(size - 1));
  return to;
}

const char *s0f(const char *s) { return s ? s : "(null)"; }

int qlx_system(const char *command, int allowNonZero) {
  int status = system(command);
  // A status of -1 dies even when allowNonZero is set.
  if (status == -1 || (status != 0 && !allowNonZero))
    die("system(%s) exit status %d.", command, status);
  return status;
}

#ifdef NORVELIO_TESTING
namespace {
// Atomic: a worker thread reading ahead allocates too.
std::atomic<int> allocationsCounted{0};
std::atomic<int> allocationToFail{0};
}  // namespace

namespace norvelio {
// The count is at least 1 after the increment, so a target of 0 never matches; after
// failAllocation(3) only the third call does.
bool allocationFails() { return ++allocationsCounted == allocationToFail; }
void failAllocation(int n) {
  allocationsCounted = 0;
  allocationToFail = n;
}
int allocationsSeen() { return allocationsCounted; }
}  // namespace norvelio
#endif
