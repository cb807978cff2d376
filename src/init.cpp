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
  // The result has lost its signature, so whoever calls through it must first cast it back to the
  // function's real type.
  return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(function));
}

// Each number is how many arguments R lets .Call pass. The cast hides the signature from the
// compiler, so a change to a routine's parameters must be repeated here by hand. The null row ends
// the table, since R is given no length.
const R_CallMethodDef callMethods[] = {
    {"c_read_gct", dlFunc(&c_read_gct), 3},
    {"c_read_gmt", dlFunc(&c_read_gmt), 1},
    {"c_write_gmt", dlFunc(&c_write_gmt), 2},
    {"c_read_chip", dlFunc(&c_read_chip), 1},
    {"c_read_varnex_exprs", dlFunc(&c_read_varnex_exprs), 1},
    {"c_gct_read", dlFunc(&c_gct_read), 9},
    {"c_gmt_check", dlFunc(&c_gmt_check), 1},
    {"c_meta_column", dlFunc(&c_meta_column), 1},
    {"c_meta_typed", dlFunc(&c_meta_typed), 2},
    {"c_write_gct", dlFunc(&c_write_gct), 6},
    {"c_read_grp", dlFunc(&c_read_grp), 1},
    {"c_read_gmx", dlFunc(&c_read_gmx), 1},
    {"c_gene_sets_build", dlFunc(&c_gene_sets_build), 4},
    {"c_gene_set_repeats", dlFunc(&c_gene_set_repeats), 1},
    {"c_read_gmt_columns", dlFunc(&c_read_gmt_columns), 2},
    {"c_read_cls", dlFunc(&c_read_cls), 1},
    {"c_read_rnk", dlFunc(&c_read_rnk), 3},
    {"c_collapse_probes", dlFunc(&c_collapse_probes), 5},
    {"c_format_doubles", dlFunc(&c_format_doubles), 1},
    {"c_write_lines", dlFunc(&c_write_lines), 3},
    {"c_text_faults", dlFunc(&c_text_faults), 3},
    {"c_console_quiet", dlFunc(&c_console_quiet), 1},
    {"c_regular_file", dlFunc(&c_regular_file), 1},
    {"c_compression_of", dlFunc(&c_compression_of), 1},
    {nullptr, nullptr, 0},
};

// The exported variables are reached through their addresses.
int *allocCntAddress() { return &qlx_allocCnt; }
// Callers get a pointer to the live variable, so they see later changes to it.
int *debugLevelAddress() { return &log_debugLevel; }

struct KernelCallable {
  const char *name;
  DL_FUNC function;
};

// The macro turns each name the included header lists into a row, registered under the function's
// own name. No null row is needed, because the loop below knows the array's length.
const KernelCallable kernelCallables[] = {
#define NORVELIO_KERNEL_CALLABLE(name) {#name, dlFunc(&name)},
#include "r_interface/kernel_callables.h"
#undef NORVELIO_KERNEL_CALLABLE
    {"qlx_allocCnt_address", dlFunc(&allocCntAddress)},
    {"log_debugLevel_address", dlFunc(&debugLevelAddress)},
};

}  // namespace

// R looks this function up by name when it loads the library, hence the C linkage and default
// visibility.
extern "C" __attribute__((visibility("default"))) void R_init_norvelIO(DllInfo *dll) {
  R_registerRoutines(dll, nullptr, callMethods, nullptr, nullptr);
  // Only registered routines can be found from now on, so one left out of callMethods cannot be
  // called.
  R_useDynamicSymbols(dll, FALSE);
  // .Call must then be given the symbol object, not a name in quotes.
  R_forceSymbols(dll, TRUE);
  for (const KernelCallable &c : kernelCallables) R_RegisterCCallable("norvelIO", c.name, c.function);
}
