/* norvelIO kernel: sorting, searching and set operations on Arrays.
 *
 * A comparator receives pointers to two elements (for a TextArray: pointers
 * to text pointers) and returns a negative value when the first sorts
 * before the second, 0 when they are equal, a positive value otherwise.
 * A sorted Array is in non-decreasing order under the comparator in use;
 * searching, insertion, removal by key, intersection and difference assume
 * it and never check it.
 *
 * Keys are passed as a pointer to a value of the element type (for a
 * TextArray, the address of a text pointer).  A key must not lie inside the
 * Array being changed: insertion may move the storage before the key is
 * copied.
 *
 * Ownership: every Array returned is new and belongs to the caller (one
 * more live Array); no operation keeps a reference to its arguments.
 * Operations that lower the count leave the old bytes beyond it in place.
 * Insertion may grow the Array: pointers into its storage taken before are
 * then invalid.
 *
 * arrayIntersect and arrayMinus treat only a comparator result of exactly
 * -1 as "sorts before"; the comparators declared here all return exactly
 * -1, 0 or 1.  Misuse is reported through die (norvelIO/log.h).
 */
#ifndef NORVELIO_SORT_H
#define NORVELIO_SORT_H

#include "array.h"

NORVELIO_BEGIN_DECLS

typedef int (*ArrayCompareFunc)(const void *, const void *);

/* --- Sorting and searching ----------------------------------------------- */

/* Sorts a in place with qsort; the order of equal elements is not defined.
 * With fewer than 2 elements cmp is not called. */
NORVELIO_API void arraySort(Array *a, ArrayCompareFunc cmp);

/* Binary search for key in a sorted a; every comparison is cmp(key,
 * element).  Returns 1 when an equal element exists and stores its index
 * in *ip; otherwise returns 0 and stores the index of the last element that
 * sorts before the key (-1 if none), so the key belongs at *ip + 1.  ip may
 * be null.  The probes are element 0, then element count - 1, then the
 * midpoints of the remaining range; among several equal elements the first
 * probe that matches is found (on [7,7,7] index 0, on [1,7,7] index 2, on
 * [1,7,7,7,9] index 2). */
NORVELIO_API int arrayFind(Array *a, const void *key, int *ip, ArrayCompareFunc cmp);

/* Inserts a copy of key in order unless an equal element exists.  Returns 1
 * after inserting (*ip is the new element's index) and 0 when an equal
 * element was there (*ip is its index; nothing changes).  ip may be null.
 * May grow a. */
NORVELIO_API int arrayFindInsert(Array *a, const void *key, int *ip, ArrayCompareFunc cmp);

/* --- Removal ------------------------------------------------------------- */

/* Removes the element arrayFind finds for key; returns 1, or 0 when there
 * is none. */
NORVELIO_API int arrayRemove(Array *a, const void *key, ArrayCompareFunc cmp);

/* Removes the element at index; returns 1, or 0 when index >= count.  A
 * negative index is reported as "array: referencing element %d < 0". */
NORVELIO_API int arrayRemoveD(Array *a, int index);

/* Removes repeated elements of a sorted a in place, keeping the first of
 * each run (each element is compared with the last one kept).  When dups is
 * not null the removed elements are appended to it in their order.
 * "arrayUniq: bad input" for a null a, an element size of 0, a dups of
 * another element size, or dups being a itself. */
NORVELIO_API void arrayUniq(Array *a, Array *dups, ArrayCompareFunc cmp);

/* Removes elements whose bytes all equal those of their predecessor.  A
 * null a or one with fewer than 2 elements is left alone. */
NORVELIO_API void arrayByteUniq(Array *a);

/* --- Set operations (new Arrays) ----------------------------------------- */

/* The elements of sorted a that match an element of sorted b, taken from
 * a; each element of b matches at most one element of a.  Capacity
 * min(a->count, b->count).  "arrayIntersect: null argument",
 * "arrayIntersect: arguments of different types". */
NORVELIO_API Array *arrayIntersect(Array *a, Array *b, ArrayCompareFunc cmp);

/* All elements of a and b (need not be sorted), sorted with cmp.
 * "arrayMerge: null argument", "arrayMerge: arguments of different types". */
NORVELIO_API Array *arrayMerge(Array *a, Array *b, ArrayCompareFunc cmp);

/* arrayMerge, then arrayUniq: the distinct elements of both, sorted.
 * Reports under arrayMerge's name. */
NORVELIO_API Array *arrayUnion(Array *a, Array *b, ArrayCompareFunc cmp);

/* The elements of sorted a not matched in sorted b; each element of b
 * cancels at most one element of a.  A null b gives arrayCopy(a).
 * "arrayMinus: null argument" for a null a, "arrayMinus(size %d,%d): type
 * mismatch" for different element sizes. */
NORVELIO_API Array *arrayMinus(Array *a, Array *b, ArrayCompareFunc cmp);

/* --- Comparators (each returns exactly -1, 0 or 1) ----------------------- */

/* Text pointers, byte-wise as strcmp. */
NORVELIO_API int arrayStrcmp(const void *p, const void *q);
/* Text pointers, ignoring the case of the ASCII letters (compared in
 * lower case); texts equal that way are ordered as strcmp, so "ABC" sorts
 * before "abc". */
NORVELIO_API int arrayStrcmp2(const void *p, const void *q);
/* int elements. */
NORVELIO_API int arrayIntcmp(const void *p, const void *q);
/* float elements: 0 when equal (+0 equals -0), -1 when p < q, 1 otherwise,
 * which includes every comparison involving NaN. */
NORVELIO_API int arrayFloatcmp(const void *p, const void *q);
/* double elements, as arrayFloatcmp. */
NORVELIO_API int arrayDoublecmp(const void *p, const void *q);

/* --- TextArray ----------------------------------------------------------- */

/* Removes repeated texts from the TextArray t, keeping the first occurrence
 * of each in its place in the order; every element must be a non-null text
 * owned by t.  Each removed text is freed (qlx_allocCnt falls by one per
 * text); the slots given up beyond the new count are set to null. */
NORVELIO_API void textUniqKeepOrder(Array *t);

NORVELIO_END_DECLS

#endif
