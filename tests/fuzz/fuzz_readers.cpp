// The readers, through their .Call routines themselves, in an embedded R.
// Each input is written to one in-memory file and read by c_read_gmt,
// c_read_gct (from the file, and from the text up to its first NUL byte),
// c_read_chip, c_read_varnex_exprs, c_read_grp and c_read_gmx (whose
// columns must agree with each other), each call under R_ToplevelExec so
// that an R error ends only that call.  A result of the reader's kind or an
// R error are the expected outcomes; every call must leave qlx_allocCnt and
// the live-Array count as they were.  Control byte first: bit 0 keeps the
// GCT descriptions.

// cpp11's R header first, as in the module itself.
#include "routines.h"
#define CSTACK_DEFNS
#include <Rembedded.h>
#include <Rinterface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "norvelIO/norvelIO.h"

#define FUZZ_CHECK(cond)                                                             \
  do {                                                                               \
    if (!(cond)) {                                                                   \
      fprintf(stderr, "finding: %s (%s:%d)\n", #cond, __FILE__, __LINE__);           \
      abort();                                                                       \
    }                                                                                \
  } while (0)

namespace {

int memoryFile = -1;
SEXP fileName = nullptr;  // preserved for the process

struct Call {
  SEXP (*run)(SEXP, SEXP, SEXP);
  SEXP a, b, c;
  SEXP result;
};

void runCall(void *data) {
  Call *call = static_cast<Call *>(data);
  call->result = call->run(call->a, call->b, call->c);
}

// One routine call at top level; the result, or null after an R error.
SEXP topLevel(SEXP (*run)(SEXP, SEXP, SEXP), SEXP a, SEXP b, SEXP c) {
  Call call{run, a, b, c, nullptr};
  const int allocBefore = qlx_allocCnt, arraysBefore = arrayNumber();
  Rboolean ok = R_ToplevelExec(runCall, &call);
  FUZZ_CHECK(qlx_allocCnt == allocBefore);
  FUZZ_CHECK(arrayNumber() == arraysBefore);
  return ok ? call.result : nullptr;
}

SEXP gmt(SEXP f, SEXP, SEXP) { return c_read_gmt(f); }
SEXP chip(SEXP f, SEXP, SEXP) { return c_read_chip(f); }
SEXP varnex(SEXP f, SEXP, SEXP) { return c_read_varnex_exprs(f); }
SEXP gct(SEXP f, SEXP text, SEXP keep) { return c_read_gct(f, text, keep); }
SEXP grp(SEXP f, SEXP, SEXP) { return c_read_grp(f); }
SEXP gmx(SEXP f, SEXP, SEXP) { return c_read_gmx(f); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // tests/fuzz/run.sh names R's home.
  FUZZ_CHECK(getenv("R_HOME") != nullptr);
  char *args[] = {const_cast<char *>("R"), const_cast<char *>("--vanilla"),
                  const_cast<char *>("--silent"), const_cast<char *>("--no-echo")};
  R_SignalHandlers = 0;
  Rf_initEmbeddedR(4, args);
  R_CStackLimit = static_cast<uintptr_t>(-1);  // the fuzzer's stack is not R's
  // Errors and the kernel's console messages are expected by the thousand.
  R_Consolefile = fopen("/dev/null", "w");
  R_Outputfile = R_Consolefile;
  memoryFile = memfd_create("readers", 0);
  FUZZ_CHECK(memoryFile >= 0);
  std::string name = "/proc/self/fd/" + std::to_string(memoryFile);
  fileName = Rf_mkString(name.c_str());
  R_PreserveObject(fileName);
  // The first failed open makes the line reader's message buffer for good.
  Call warmUp{gmt, Rf_mkString("/nonexistent/norvelio-fuzz"), nullptr, nullptr, nullptr};
  R_ToplevelExec(runCall, &warmUp);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const bool keep = data[0] & 1;
  std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
  FUZZ_CHECK(ftruncate(memoryFile, 0) == 0);
  FUZZ_CHECK(pwrite(memoryFile, bytes.data(), bytes.size(), 0) ==
             static_cast<ssize_t>(bytes.size()));

  SEXP x = topLevel(gmt, fileName, nullptr, nullptr);
  if (x != nullptr) FUZZ_CHECK(TYPEOF(x) == VECSXP);
  x = topLevel(chip, fileName, nullptr, nullptr);
  if (x != nullptr) FUZZ_CHECK(TYPEOF(x) == STRSXP && Rf_ncols(x) == 3);
  x = topLevel(varnex, fileName, nullptr, nullptr);
  if (x != nullptr) FUZZ_CHECK(TYPEOF(x) == VECSXP && Rf_inherits(x, "data.frame"));
  x = topLevel(grp, fileName, nullptr, nullptr);
  if (x != nullptr) FUZZ_CHECK(TYPEOF(x) == STRSXP);
  x = topLevel(gmx, fileName, nullptr, nullptr);
  if (x != nullptr) {
    FUZZ_CHECK(TYPEOF(x) == VECSXP && XLENGTH(x) == 3);
    R_xlen_t sets = XLENGTH(VECTOR_ELT(x, 0));
    FUZZ_CHECK(XLENGTH(VECTOR_ELT(x, 1)) == sets && XLENGTH(VECTOR_ELT(x, 2)) == sets);
    for (R_xlen_t i = 0; i < sets; i++) {
      FUZZ_CHECK(LENGTH(STRING_ELT(VECTOR_ELT(x, 0), i)) > 0);
      SEXP genes = VECTOR_ELT(VECTOR_ELT(x, 2), i);
      FUZZ_CHECK(TYPEOF(genes) == STRSXP);
      for (R_xlen_t j = 0; j < XLENGTH(genes); j++) FUZZ_CHECK(LENGTH(STRING_ELT(genes, j)) > 0);
    }
  }
  SEXP keepDesc = Rf_ScalarLogical(keep);
  R_PreserveObject(keepDesc);
  x = topLevel(gct, fileName, R_NilValue, keepDesc);
  if (x != nullptr) FUZZ_CHECK(TYPEOF(x) == REALSXP && Rf_isMatrix(x));
  SEXP text = Rf_mkString(bytes.c_str());
  R_PreserveObject(text);
  x = topLevel(gct, R_NilValue, text, keepDesc);
  if (x != nullptr) FUZZ_CHECK(TYPEOF(x) == REALSXP && Rf_isMatrix(x));
  R_ReleaseObject(text);
  R_ReleaseObject(keepDesc);
  return 0;
}
