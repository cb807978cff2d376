// The same check as api_header_check.c, compiled as C++17.
#include "api_header_check.c"
