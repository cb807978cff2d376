// c_collapse_probes: the rows of a probe-level matrix collapsed to gene
// symbols through the probe ids and symbols of a CHIP (formats/collapse.h).

#include <vector>

#include "../formats/collapse.h"
#include "boundary.h"
#include "r_shapes.h"
#include "routines.h"

namespace norvelio {
namespace {

// The texts of a character vector; NA as a null text when naMissing, else
// as the letters NA.
std::vector<Span> spans(SEXP x, bool naMissing) {
  R_xlen_t n = XLENGTH(x);
  std::vector<Span> out(static_cast<size_t>(n));
  for (R_xlen_t i = 0; i < n; i++) {
    SEXP s = STRING_ELT(x, i);
    if (naMissing && s == NA_STRING)
      out[i] = {nullptr, 0};
    else
      out[i] = {R_CHAR(s), static_cast<size_t>(LENGTH(s))};
  }
  return out;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_collapse_probes(SEXP x, SEXP probes, SEXP chipIds, SEXP chipSymbols, SEXP mode) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    // Checked by the R function.
    if (TYPEOF(x) != REALSXP || TYPEOF(probes) != STRSXP || TYPEOF(chipIds) != STRSXP ||
        TYPEOF(chipSymbols) != STRSXP || XLENGTH(chipIds) != XLENGTH(chipSymbols))
      fail("collapse_probes: arguments of the wrong types");
    SEXP dim = Rf_getAttrib(x, R_DimSymbol);
    if (TYPEOF(dim) != INTSXP || XLENGTH(dim) != 2 || INTEGER(dim)[0] != XLENGTH(probes))
      fail("collapse_probes: 'x' must be a matrix with a probe id per row");
    int mode_ = Rf_asInteger(mode);
    if (mode_ < 0 || mode_ > 4) fail("'mode' must be the number of a mode from 0 to 4");
    const CollapseMode how = static_cast<CollapseMode>(mode_);
    const int64_t rows = INTEGER(dim)[0], columns = INTEGER(dim)[1];

    std::vector<Span> ids = spans(chipIds, false), symbols = spans(chipSymbols, true),
                      probeIds = spans(probes, false);
    ProbeMap map(ids.data(), symbols.data(), ids.size());
    Grouping grouping = groupProbes(map, probeIds.data(), probeIds.size());
    std::string report = collapseReport(map, grouping);
    const int32_t groups = static_cast<int32_t>(grouping.symbols.size());
    if (groups == 0 && rows > 0)
      fail("collapse_probes: none of the %lld probes of the matrix has a gene symbol in the CHIP (%s)",
           static_cast<long long>(rows), report.c_str());
    const bool sources = how == CollapseMode::kMax || how == CollapseMode::kAbsMax;

    Preserved out, from;
    rcall([&] {
      out.set(Rf_allocMatrix(REALSXP, groups, static_cast<int>(columns)));
      if (sources) from.set(Rf_allocMatrix(INTSXP, groups, static_cast<int>(columns)));
    });
    collapse(REAL(x), rows, columns, grouping.rowGroup, groups, how, NA_REAL, REAL(out),
             sources ? INTEGER(from) : nullptr);

    SEXP result = rcall([&] {
      SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
      SEXP names = Rf_allocVector(STRSXP, groups);
      SET_VECTOR_ELT(dimnames, 0, names);
      for (int32_t g = 0; g < groups; g++)
        SET_STRING_ELT(names, g, charsxp(grouping.symbols[g].text, grouping.symbols[g].length));
      SEXP xDimnames = Rf_getAttrib(x, R_DimNamesSymbol);
      if (xDimnames != R_NilValue) SET_VECTOR_ELT(dimnames, 1, VECTOR_ELT(xDimnames, 1));
      Rf_setAttrib(out, R_DimNamesSymbol, dimnames);
      if (sources) Rf_setAttrib(from, R_DimNamesSymbol, dimnames);
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, 2));
      SET_VECTOR_ELT(result, 0, out);
      SET_VECTOR_ELT(result, 1, sources ? from.get() : R_NilValue);
      Rf_unprotect(2);
      return result;
    });
    if (!report.empty()) warnAfter("collapse_probes: " + report);
    return result;
  });
}
