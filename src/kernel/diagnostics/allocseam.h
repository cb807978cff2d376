// The kernel's one road to the runtime allocator.
//
// Every heap allocation of the kernel (Array headers and storage, the
// counted blocks of qlx_mallocs and qlx_strdups, the warning buffer's
// copies, the line and word buffers) goes through these four functions.
// In the kernel test build (NORVELIO_TESTING defined) each call first asks
// the seam whether it is the allocation chosen to fail, so that tests can
// fail the n-th allocation of an operation and watch it report and recover.
// Without the define the functions are the runtime's own calls: the package
// carries neither the check nor its symbols.
#ifndef NORVELIO_KERNEL_ALLOCSEAM_H
#define NORVELIO_KERNEL_ALLOCSEAM_H

#include <cstdlib>
#include <cstring>

namespace norvelio {

#ifdef NORVELIO_TESTING
// Counts one allocation; true when it is the one chosen to fail.
bool allocationFails();

// Test controls.  failAllocation(n): of the allocations from now on, the
// n-th fails (1: the next one) and every other succeeds; 0: none fails.
// Either call restarts the count that allocationsSeen() reports.
void failAllocation(int n);
int allocationsSeen();
#else
inline bool allocationFails() { return false; }
#endif

inline void *heapMalloc(size_t size) { return allocationFails() ? nullptr : malloc(size); }

inline void *heapCalloc(size_t count, size_t size) {
  return allocationFails() ? nullptr : calloc(count, size);
}

// Like realloc: on failure the block is untouched and still the caller's.
inline void *heapRealloc(void *block, size_t size) {
  return allocationFails() ? nullptr : realloc(block, size);
}

inline char *heapStrdup(const char *s) { return allocationFails() ? nullptr : strdup(s); }

}  // namespace norvelio

#endif
