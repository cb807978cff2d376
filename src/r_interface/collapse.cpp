// The collapse of a probe-level matrix to gene symbols through a CHIP
// (formats/collapse.h), in two routines so that a matrix read block by
// block is grouped once: c_probe_groups groups the matrix's probes under
// the rule for probes that name several genes, and c_collapse_probes
// collapses a block of whole columns by that grouping.  The values come
// with their probe rows as the attribute "probe" already set: set later in
// R, it would copy the matrix the routine's outcome still holds.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../formats/collapse.h"
#include "boundary.h"
#include "r_shapes.h"
#include "routines.h"

namespace norvelio {
namespace {

// The texts x[from + i] of a character vector, i < n; NA as a null text
// when naMissing, else as the letters NA.
std::vector<Span> spans(SEXP x, R_xlen_t from, R_xlen_t n, bool naMissing) {
  std::vector<Span> out;
  out.reserve(static_cast<size_t>(n));
  // The CHARSXPs lie all over R's heap: each is asked for a while before
  // it is read.
  const SEXP *texts = STRING_PTR_RO(x) + from;
  constexpr R_xlen_t kAhead = 16;
  for (R_xlen_t i = 0; i < n; i++) {
    if (i + kAhead < n) __builtin_prefetch(texts[i + kAhead]);
    SEXP s = texts[i];
    if (naMissing && s == NA_STRING)
      out.push_back({nullptr, 0});
    else
      out.push_back({R_CHAR(s), static_cast<size_t>(LENGTH(s))});
  }
  return out;
}

}  // namespace
}  // namespace norvelio

// chip: the CHIP's table, a character matrix or a list of character
// vectors (a data frame's columns); columns: the 0-based numbers of its
// probe-id and symbol columns.  The columns are read where they are: a
// copy of two columns of a large CHIP costs as much as the grouping.
extern "C" SEXP c_probe_groups(SEXP probes, SEXP chip, SEXP columns, SEXP multi) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    // Checked by the R function.
    SEXP dim = Rf_getAttrib(chip, R_DimSymbol);
    const bool matrix = TYPEOF(chip) == STRSXP && TYPEOF(dim) == INTSXP && XLENGTH(dim) == 2;
    const R_xlen_t width = matrix ? INTEGER(dim)[1] : TYPEOF(chip) == VECSXP ? XLENGTH(chip) : 0;
    if (TYPEOF(probes) != STRSXP || TYPEOF(columns) != INTSXP || XLENGTH(columns) != 2 ||
        XLENGTH(probes) > INT32_MAX || width == 0)
      fail("collapse_probes: arguments of the wrong types");
    const int idColumn = INTEGER(columns)[0], symbolColumn = INTEGER(columns)[1];
    if (idColumn < 0 || idColumn >= width || symbolColumn < 0 || symbolColumn >= width)
      fail("collapse_probes: arguments of the wrong types");
    SEXP chipIds = matrix ? chip : VECTOR_ELT(chip, idColumn);
    SEXP chipSymbols = matrix ? chip : VECTOR_ELT(chip, symbolColumn);
    const R_xlen_t chipRows = matrix ? INTEGER(dim)[0] : XLENGTH(chipIds);
    if (TYPEOF(chipIds) != STRSXP || TYPEOF(chipSymbols) != STRSXP || XLENGTH(chipSymbols) != XLENGTH(chipIds) ||
        chipRows > INT32_MAX)
      fail("collapse_probes: arguments of the wrong types");
    int multi_ = Rf_asInteger(multi);
    if (multi_ != 0 && multi_ != 1) fail("'multi' must be 0 (the first gene) or 1 (every gene)");
    const MultiGene rule = multi_ == 0 ? MultiGene::kFirst : MultiGene::kAll;
    const int64_t rows = XLENGTH(probes);

    std::vector<Span> ids = spans(chipIds, matrix ? idColumn * chipRows : 0, chipRows, false),
                      symbols = spans(chipSymbols, matrix ? symbolColumn * chipRows : 0, chipRows, true),
                      probeIds = spans(probes, 0, XLENGTH(probes), false);
    ProbeMap map(ids.data(), symbols.data(), ids.size());
    Grouping grouping = groupProbes(map, probeIds.data(), probeIds.size(), rule);
    std::string report = collapseReport(map, grouping);
    const int32_t groups = static_cast<int32_t>(grouping.symbols.size());
    if (groups == 0 && rows > 0)
      fail("collapse_probes: none of the %lld probes of the matrix has a gene symbol in the CHIP (%s)",
           static_cast<long long>(rows), report.c_str());
    if (grouping.leftOut.count > 0) report += "; multi = \"all\" keeps them";

    SEXP result = rcall([&] {
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, 3));
      SEXP names = Rf_allocVector(STRSXP, groups);
      SET_VECTOR_ELT(result, 0, names);
      // A symbol that is its CHIP field whole is that field's CHARSXP, not
      // a new one to look up in R's string cache.
      const R_xlen_t symbolFrom = matrix ? symbolColumn * chipRows : 0;
      for (int32_t g = 0; g < groups; g++) {
        const Span &symbol = grouping.symbols[g];
        SEXP field = STRING_ELT(chipSymbols, symbolFrom + grouping.symbolRows[g]);
        const bool whole = R_CHAR(field) == symbol.text && static_cast<size_t>(LENGTH(field)) == symbol.length;
        SET_STRING_ELT(names, g, whole ? field : charsxp(symbol.text, symbol.length));
      }
      const Memberships &m = grouping.rows;
      SEXP start = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(m.start.size()));
      SET_VECTOR_ELT(result, 1, start);
      std::copy(m.start.begin(), m.start.end(), INTEGER(start));
      SEXP group = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(m.group.size()));
      SET_VECTOR_ELT(result, 2, group);
      std::copy(m.group.begin(), m.group.end(), INTEGER(group));
      SEXP fields = Rf_allocVector(STRSXP, 3);
      Rf_setAttrib(result, R_NamesSymbol, fields);
      SET_STRING_ELT(fields, 0, Rf_mkChar("symbols"));
      SET_STRING_ELT(fields, 1, Rf_mkChar("start"));
      SET_STRING_ELT(fields, 2, Rf_mkChar("group"));
      Rf_unprotect(1);
      return result;
    });
    if (!report.empty()) warnAfter("collapse_probes: " + report);
    return result;
  });
}

extern "C" SEXP c_collapse_probes(SEXP x, SEXP grouping, SEXP mode) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    // Made by c_probe_groups for this matrix's rows: checked all the same,
    // since a wrong index would write outside the result.
    if (TYPEOF(x) != REALSXP || TYPEOF(grouping) != VECSXP || XLENGTH(grouping) != 3)
      fail("collapse_probes: arguments of the wrong types");
    SEXP names = VECTOR_ELT(grouping, 0), start = VECTOR_ELT(grouping, 1),
         group = VECTOR_ELT(grouping, 2);
    SEXP dim = Rf_getAttrib(x, R_DimSymbol);
    if (TYPEOF(names) != STRSXP || TYPEOF(start) != INTSXP || TYPEOF(group) != INTSXP ||
        TYPEOF(dim) != INTSXP || XLENGTH(dim) != 2 || XLENGTH(start) != INTEGER(dim)[0] + 1)
      fail("collapse_probes: the grouping is not that of the matrix's rows");
    int mode_ = Rf_asInteger(mode);
    if (mode_ < 0 || mode_ > 4) fail("'mode' must be the number of a mode from 0 to 4");
    const CollapseMode how = static_cast<CollapseMode>(mode_);
    const int64_t rows = INTEGER(dim)[0], columns = INTEGER(dim)[1];
    const int32_t groups = static_cast<int32_t>(XLENGTH(names));

    Memberships m;
    m.start.assign(INTEGER(start), INTEGER(start) + XLENGTH(start));
    m.group.assign(INTEGER(group), INTEGER(group) + XLENGTH(group));
    bool fits = m.start[0] == 0 && m.start[rows] == static_cast<int64_t>(m.group.size());
    for (int64_t i = 0; fits && i < rows; i++) fits = m.start[i] <= m.start[i + 1];
    for (size_t k = 0; fits && k < m.group.size(); k++) fits = m.group[k] >= 0 && m.group[k] < groups;
    if (!fits) fail("collapse_probes: the grouping is not that of the matrix's rows");
    const bool sources = how == CollapseMode::kMax || how == CollapseMode::kAbsMax;

    Preserved out, from;
    rcall([&] {
      out.set(Rf_allocMatrix(REALSXP, groups, static_cast<int>(columns)));
      if (sources) from.set(Rf_allocMatrix(INTSXP, groups, static_cast<int>(columns)));
    });
    collapse(REAL(x), rows, columns, m, groups, how, NA_REAL, REAL(out), sources ? INTEGER(from) : nullptr);

    return rcall([&] {
      SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
      SET_VECTOR_ELT(dimnames, 0, names);
      SEXP xDimnames = Rf_getAttrib(x, R_DimNamesSymbol);
      if (xDimnames != R_NilValue) SET_VECTOR_ELT(dimnames, 1, VECTOR_ELT(xDimnames, 1));
      Rf_setAttrib(out, R_DimNamesSymbol, dimnames);
      if (sources) {
        Rf_setAttrib(from, R_DimNamesSymbol, dimnames);
        Rf_setAttrib(out, Rf_install("probe"), from);
      }
      Rf_unprotect(1);
      return out.get();
    });
  });
}
