/* The header that reaches the kernel through R_GetCCallable compiles as
 * strict C99 (and, compiled again as C++, as C++17), and each wrapper takes
 * and returns what its function does. */
#include "norvelIO/norvelIO_api.h"

int api_header_check_calls(Array *a, const char *text) {
  Array *words = norvelIO_textStrtokP(text, " ");
  int n = words->count + *norvelIO_qlx_allocCnt() + *norvelIO_log_debugLevel();
  norvelIO_textDestroyFunc(words);
  norvelIO_stringPrintf(a, "%d words", n);
  if (n < 0) norvelIO_die("negative count %d", n);
  return n;
}

/* die never returns: no value is needed after it. */
int api_header_check_dies(const char *text) { norvelIO_die("%s", text); }
