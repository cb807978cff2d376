/* norvelIO kernel: Array, a growable sequence of fixed-size elements.
 *
 * Invariants: 1 <= capacity, 1 <= elementSize, 0 <= count <= capacity;
 * data holds capacity * elementSize bytes, all below 2^31.  Element i
 * (0 <= i < count) may be read and written directly at
 * data + i * elementSize.  Bytes beyond the count are zero after creation,
 * growth, arrayClear and in the slots that arrayMove vacates; operations
 * that only lower the count leave the old bytes in place.
 *
 * Ownership: the caller owns every Array it creates (uArrayCreate,
 * arrayCopy) and destroys it with uArrayDestroy.  The Array never looks at
 * its elements: when they are pointers it does not own what they point to.
 *
 * Growth: an index beyond the capacity doubles it while it is at most
 * 0xFFFFF elements, then adds 0x100000; an index beyond that grows straight
 * to index + 1.  A growth moves the storage: every pointer into data taken
 * before uArray (or any call that may grow the Array) is then invalid.
 *
 * arrayNumber() counts the live Arrays (created minus destroyed).
 * Failures are reported through die (norvelIO/log.h).
 */
#ifndef NORVELIO_ARRAY_H
#define NORVELIO_ARRAY_H

#include "common.h"

NORVELIO_BEGIN_DECLS

typedef struct {
  char *data;
  int capacity;
  int elementSize;
  int count;
} Array;

/* --- Life cycle ---------------------------------------------------------- */

/* A new empty Array with zeroed storage; capacity <= 0 becomes 1.
 * elementSize <= 0: "negative size %d in uArrayCreate". */
NORVELIO_API Array *uArrayCreate(int capacity, int elementSize);

/* Frees storage and header; null is ignored. */
NORVELIO_API void uArrayDestroy(Array *a);

/* Zeroes the whole storage and sets the count to 0; capacity unchanged. */
NORVELIO_API void arrayClear(Array *a);

/* The number of live Arrays. */
NORVELIO_API int arrayNumber(void);

/* A new Array holding a copy of the elements in use, capacity = count (1 for
 * an empty Array).  Null for a null Array or an element size of 0. */
NORVELIO_API Array *arrayCopy(const Array *a);

/* --- Element access ------------------------------------------------------ */

/* Pointer to element index, growing the Array and raising the count to
 * index + 1 when needed (nothing is cleared when the count rises within the
 * capacity).  Append with uArray(a, a->count).  May move the storage.
 * A negative index: "array: referencing element %d < 0". */
NORVELIO_API void *uArray(Array *a, int index);

/* Pointer to element index, which must be in use; never grows.
 * Otherwise: "array index %d out of bounds [0,%d]". */
NORVELIO_API void *uArrCheck(Array *a, int index);

/* Lowers the count by one and returns the element just given up, whose
 * bytes stay in place until the slot is reused.  Empty: "stackPop: empty
 * stack". */
NORVELIO_API void *uArrPop(Array *a);

/* --- Ranges -------------------------------------------------------------- */

/* Removes elements start..end (both included) from from; when to is not
 * null they are appended to to in order.  The vacated slots are zeroed.
 * Reports "arrayMove: max=%d start=%d end=%d", "arrayMove: size mismatch
 * %d/%d" and "arrayMove: from and to are the same.". */
NORVELIO_API void arrayMove(Array *from, int start, int end, Array *to);

NORVELIO_END_DECLS

#endif
