/* The umbrella header must compile as strict C99. */
#include "norvelIO/norvelIO.h"

int header_check_uses_types(Array *a) { return a ? a->count + qlx_allocCnt : log_debugLevel; }
