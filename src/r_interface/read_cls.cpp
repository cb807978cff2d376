// c_read_cls: a CLS phenotype file (formats/cls.h) into a factor
// (categorical) or a numeric matrix of profiles by samples (continuous);
// values that were not numbers are the routine's warning.

#include "../formats/cls.h"
#include "boundary.h"
#include "r_shapes.h"
#include "reader.h"
#include "routines.h"

namespace norvelio {
namespace {

// The factor or the matrix of the phenotype.
class PhenotypeSink : public SinkResult {
 public:
  void finish(const ClsReader &cls) {
    value = rcall([&] { return cls.continuous() ? profiles(cls) : factor(cls); });
    warning = cls.report();
  }

 private:
  static SEXP profiles(const ClsReader &cls) {
    const R_xlen_t n = static_cast<R_xlen_t>(cls.profiles.size());
    SEXP out = Rf_protect(Rf_allocMatrix(REALSXP, static_cast<int>(n), static_cast<int>(cls.samples)));
    double *cell = REAL(out);
    // The values come profile after profile; the matrix holds them column
    // after column.
    for (R_xlen_t p = 0; p < n; p++)
      for (R_xlen_t s = 0; s < cls.samples; s++) cell[s * n + p] = cls.values[p * cls.samples + s];
    SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
    SET_VECTOR_ELT(dimnames, 0, stringVector(cls.profiles));
    Rf_setAttrib(out, R_DimNamesSymbol, dimnames);
    Rf_unprotect(2);
    return out;
  }

  static SEXP factor(const ClsReader &cls) {
    const R_xlen_t n = static_cast<R_xlen_t>(cls.labels.size());
    SEXP out = Rf_protect(Rf_allocVector(INTSXP, n));
    for (R_xlen_t i = 0; i < n; i++) INTEGER(out)[i] = cls.labels[i] + 1;
    Rf_setAttrib(out, R_LevelsSymbol, stringVector(cls.classes));
    Rf_setAttrib(out, R_ClassSymbol, Rf_mkString("factor"));
    Rf_unprotect(1);
    return out;
  }
};

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_cls(SEXP file) {
  using namespace norvelio;
  return readRoutine<PhenotypeSink>(file, "CLS", [](InputLines &lines, PhenotypeSink &sink) {
    cls::read(lines, sink, NA_REAL);
  });
}
