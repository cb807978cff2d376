// c_read_rnk: an RNK ranked list (formats/rnk.h) into a named numeric
// vector in decreasing order, with the header line's fields; what the
// policy dropped, merged or kept is the routine's warning.

#include "../formats/rnk.h"
#include "boundary.h"
#include "r_shapes.h"
#include "reader.h"
#include "routines.h"
#include "string_batch.h"

namespace norvelio {
namespace {

// list(the named vector, the header's two fields or NULL).
class RankedSink : public SinkResult {
 public:
  void finish(const RnkReader &rnk) {
    warning = rnk.report();
    StringBatch names(
        rnk.byNameHash(), [&](size_t k) { return rnk.entryName(static_cast<int32_t>(k)); },
        [&](size_t k) { return rnk.placeOf(k); });
    value = rcall([&] {
      R_xlen_t n = static_cast<R_xlen_t>(rnk.size());
      SEXP values = Rf_protect(Rf_allocVector(REALSXP, n));
      SEXP nameVector = Rf_protect(Rf_allocVector(STRSXP, n));
      double *v = REAL(values);
      for (R_xlen_t i = 0; i < n; i++) v[i] = rnk.value(static_cast<size_t>(i));
      names.fill(nameVector);
      Rf_setAttrib(values, R_NamesSymbol, nameVector);
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, 2));
      SET_VECTOR_ELT(result, 0, values);
      if (rnk.hasHeader()) {
        SEXP fields = Rf_allocVector(STRSXP, 2);
        SET_VECTOR_ELT(result, 1, fields);
        SET_STRING_ELT(fields, 0, charsxp(rnk.headerName().data(), rnk.headerName().size()));
        SET_STRING_ELT(fields, 1, charsxp(rnk.headerMetric().data(), rnk.headerMetric().size()));
      }
      Rf_unprotect(3);
      return result;
    });
  }
};

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_rnk(SEXP file, SEXP header, SEXP duplicates) {
  using namespace norvelio;
  // Checked by the R function: header is NA, TRUE or FALSE, duplicates the
  // number of a rule counted from 0.
  const int headerFlag = Rf_asLogical(header);
  const int rule = Rf_asInteger(duplicates);
  return readRoutine<RankedSink>(file, "RNK", [&](InputLines &lines, RankedSink &sink) {
    if (rule < 0 || rule > 4) fail("'duplicates' must be the number of a rule from 0 to 4");
    rnk::read(lines, sink,
              headerFlag == NA_LOGICAL ? RnkReader::Header::kAuto
              : headerFlag            ? RnkReader::Header::kYes
                                      : RnkReader::Header::kNo,
              static_cast<RnkReader::Duplicates>(rule));
  });
}
