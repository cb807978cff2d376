// c_read_cls: a CLS phenotype file into a factor (categorical) or a
// numeric matrix of profiles by samples (continuous); values that were not
// numbers are the routine's warning.

#include <string>

#include "../formats/cls.h"
#include "arguments.h"
#include "format_reader.h"
#include "routines.h"

extern "C" SEXP c_read_cls(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    ClsReader cls(NA_REAL);
    readFormat("CLS", file, cls);
    SEXP value = rcall([&] {
      SEXP value;
      if (cls.continuous()) {
        R_xlen_t profiles = static_cast<R_xlen_t>(cls.profiles.size());
        value = Rf_protect(Rf_allocMatrix(REALSXP, static_cast<int>(profiles), static_cast<int>(cls.samples)));
        double *cell = REAL(value);
        // The values come profile after profile; the matrix holds them
        // column after column.
        for (R_xlen_t p = 0; p < profiles; p++)
          for (R_xlen_t s = 0; s < cls.samples; s++) cell[s * profiles + p] = cls.values[p * cls.samples + s];
        SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
        SEXP rows = Rf_allocVector(STRSXP, profiles);
        SET_VECTOR_ELT(dimnames, 0, rows);
        for (R_xlen_t p = 0; p < profiles; p++)
          SET_STRING_ELT(rows, p, charsxp(cls.profiles[p].data(), cls.profiles[p].size()));
        Rf_setAttrib(value, R_DimNamesSymbol, dimnames);
        Rf_unprotect(1);
      } else {
        R_xlen_t n = static_cast<R_xlen_t>(cls.labels.size());
        value = Rf_protect(Rf_allocVector(INTSXP, n));
        for (R_xlen_t i = 0; i < n; i++) INTEGER(value)[i] = cls.labels[i] + 1;
        SEXP levels = Rf_protect(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(cls.classes.size())));
        for (size_t k = 0; k < cls.classes.size(); k++)
          SET_STRING_ELT(levels, static_cast<R_xlen_t>(k), charsxp(cls.classes[k].data(), cls.classes[k].size()));
        Rf_setAttrib(value, R_LevelsSymbol, levels);
        Rf_setAttrib(value, R_ClassSymbol, Rf_mkString("factor"));
        Rf_unprotect(1);
      }
      Rf_unprotect(1);
      return value;
    });
    if (cls.notNumbers.count > 0) {
      const Tally &t = cls.notNumbers;
      warnAfter("CLS file '" + inputName(file, "file") + "': " + std::to_string(t.count) +
                (t.count == 1 ? " value is" : " values are") +
                " not a number and read as NA (first: line " + std::to_string(t.line) + ", '" +
                t.text.substr(0, 80) + "')");
    }
    return value;
  });
}
