// Registration of the .Call routines.

#include <R_ext/Rdynload.h>

#include "routines.h"

namespace {

// The cast drops each routine's signature, so the compiler cannot check the last number: it must
// equal the parameter count, which R checks at each .Call. The null row ends the table.
const R_CallMethodDef callMethods[] = {
    {"c_read_gct", reinterpret_cast<DL_FUNC>(&c_read_gct), 3},
    {"c_read_gmt", reinterpret_cast<DL_FUNC>(&c_read_gmt), 1},
    {"c_write_gmt", reinterpret_cast<DL_FUNC>(&c_write_gmt), 2},
    {"c_read_chip", reinterpret_cast<DL_FUNC>(&c_read_chip), 1},
    {"c_read_varnex_exprs", reinterpret_cast<DL_FUNC>(&c_read_varnex_exprs), 1},
    {"c_gct_read", reinterpret_cast<DL_FUNC>(&c_gct_read), 8},
    {"c_gmt_check", reinterpret_cast<DL_FUNC>(&c_gmt_check), 1},
    {"c_write_gct", reinterpret_cast<DL_FUNC>(&c_write_gct), 6},
    {nullptr, nullptr, 0},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void R_init_norvelIO(DllInfo *dll) {
  R_registerRoutines(dll, nullptr, callMethods, nullptr, nullptr);
  // Character-string lookups find registered entries only, without searching the library's
  // exports.
  R_useDynamicSymbols(dll, FALSE);
  // R code must call through symbol objects, not quoted names.
  R_forceSymbols(dll, TRUE);
}
