// Registration of the .Call routines, and of the kernel's functions for
// other packages' native code (R_GetCCallable, norvelIO/norvelIO_api.h).

#include <R_ext/Rdynload.h>

#include "norvelIO/norvelIO.h"
#include "r_interface/routines.h"

namespace {

// R keeps every registered function as a DL_FUNC; the cast goes through
// void (*)(), which compilers accept between any two function types.
template <typename Function>
DL_FUNC dlFunc(Function *function) {
  return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(function));
}

// The table tools/routines.R writes from the routines' definitions.
const R_CallMethodDef callMethods[] = {
#define NORVELIO_CALL_METHOD(name, arguments) {#name, dlFunc(&name), arguments},
    NORVELIO_CALL_ROUTINES(NORVELIO_CALL_METHOD)
#undef NORVELIO_CALL_METHOD
    {nullptr, nullptr, 0},
};

// The exported variables are reached through their addresses.
int *allocCntAddress() { return &qlx_allocCnt; }
int *debugLevelAddress() { return &log_debugLevel; }

struct KernelCallable {
  const char *name;
  DL_FUNC function;
};

const KernelCallable kernelCallables[] = {
#define NORVELIO_KERNEL_CALLABLE(name) {#name, dlFunc(&name)},
#include "r_interface/kernel_callables.h"
#undef NORVELIO_KERNEL_CALLABLE
    {"qlx_allocCnt_address", dlFunc(&allocCntAddress)},
    {"log_debugLevel_address", dlFunc(&debugLevelAddress)},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void R_init_norvelIO(DllInfo *dll) {
  R_registerRoutines(dll, nullptr, callMethods, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
  R_forceSymbols(dll, TRUE);
  for (const KernelCallable &c : kernelCallables) R_RegisterCCallable("norvelIO", c.name, c.function);
}
