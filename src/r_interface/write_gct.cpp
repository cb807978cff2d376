// c_write_gct: a numeric matrix to a GCT file of version 1.2 or 1.3, through
// the writers' sink: the file is replaced only once the whole of it is
// written, and compressed as its name asks (".gz", ".bz2", ".xz", ".zst").
//
// The GCT room (formats/gct.h) holds the writer's rules: which texts would
// not read back as themselves, and the lines themselves.  Here the R
// matrix and its metadata are shaped for it, and a refused text is named
// by its row or column before the file is opened, so that the file is left
// as it was.

#include <cstring>

#include "arguments.h"
#include "boundary.h"
#include "../formats/gct.h"
#include "holders.h"
#include "output.h"
#include "routines.h"

namespace norvelio {
namespace {

// The beginning of a text for a message: TABs and line ends shown as \t,
// \n and \r, cut after kShown bytes.
class Shown {
 public:
  explicit Shown(GctText text) {
    char *at = text_;
    for (size_t k = 0; k < text.length && k < kShown; k++) {
      char c = text.text[k];
      if (c == '\t' || c == '\n' || c == '\r') {
        *at++ = '\\';
        c = c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
      }
      *at++ = c;
    }
    if (text.length > kShown) at = stpcpy(at, "...");
    *at = '\0';
  }
  const char *get() const { return text_; }

 private:
  static constexpr size_t kShown = 60;
  char text_[2 * kShown + 4];
};

GctText textOf(SEXP s) {
  if (s == NA_STRING) return {nullptr, 0};
  return {R_CHAR(s), static_cast<size_t>(LENGTH(s))};
}

struct Metadata {
  int count = 0;
  SEXP columns = R_NilValue;  // a list of vectors
  SEXP names = R_NilValue;
};

// The R matrix, its ids, descriptions and metadata, as the GCT room's
// writer sees a matrix.
struct RMatrix {
  SEXP values = R_NilValue;
  int type = NILSXP;
  bool hasDim = false;
  int nrow = 0;
  int ncol = 0;
  SEXP rowIds = R_NilValue;
  SEXP colIds = R_NilValue;
  SEXP desc = R_NilValue;
  bool version13 = false;
  bool versionKnown = false;
  Metadata meta[2];  // by GctSide

  int rows() const { return nrow; }
  int cols() const { return ncol; }
  GctText rowId(int i) const { return textOf(STRING_ELT(rowIds, i)); }
  GctText colId(int j) const { return textOf(STRING_ELT(colIds, j)); }
  bool hasDescriptions() const { return desc != R_NilValue; }
  GctText description(int i) const { return textOf(STRING_ELT(desc, i)); }
  const Metadata &of(GctSide s) const { return meta[static_cast<int>(s)]; }
  int metaCount(GctSide s) const { return of(s).count; }
  GctText metaName(GctSide s, int k) const { return textOf(STRING_ELT(of(s).names, k)); }
  GctValue metaValue(GctSide s, int k, int i) const {
    SEXP v = VECTOR_ELT(of(s).columns, k);
    switch (TYPEOF(v)) {
      case STRSXP:
        return {GctValue::Type::kText, textOf(STRING_ELT(v, i)), 0, 0};
      case INTSXP:
        return {GctValue::Type::kInteger, {nullptr, 0}, INTEGER(v)[i], 0};
      default:
        return {GctValue::Type::kDouble, {nullptr, 0}, 0, REAL(v)[i]};
    }
  }
  const double *doubles() const { return type == REALSXP ? REAL(values) : nullptr; }
  const int *integers() const { return type == INTSXP ? INTEGER(values) : nullptr; }
};

void takeMetadata(SEXP list, Metadata *meta) {
  if (list == R_NilValue) return;
  meta->columns = list;
  meta->count = TYPEOF(list) == VECSXP ? Rf_length(list) : -1;
  meta->names = Rf_getAttrib(list, R_NamesSymbol);
}

// Refuses a metadata list whose shape is not one named vector per field, of
// one value per row (or column).
void checkMetadata(const Metadata &meta, R_xlen_t length, const char *what) {
  if (meta.columns == R_NilValue) return;
  if (meta.count < 0) failAs(Failure::kArgument, "the %s metadata must be a list of vectors", what);
  if (TYPEOF(meta.names) != STRSXP || Rf_length(meta.names) != meta.count)
    failAs(Failure::kArgument, "the %s metadata must be a list with a name for every field", what);
  for (int k = 0; k < meta.count; k++) {
    SEXP values = VECTOR_ELT(meta.columns, k);
    int type = TYPEOF(values);
    if (type != STRSXP && type != INTSXP && type != REALSXP)
      failAs(Failure::kArgument,
             "%s-metadata field %d must be a character, integer or double vector", what, k + 1);
    if (Rf_xlength(values) != length)
      failAs(Failure::kArgument, "%s-metadata field %d has %ld values for %ld %ss", what, k + 1,
             static_cast<long>(Rf_xlength(values)), static_cast<long>(length), what);
  }
}

// Refuses the first text the room finds that would not read back, naming
// it by its row or column and, for metadata, its field.
void refuseText(const RMatrix &m, const GctTextFault &f) {
  const char *what = f.side == GctSide::kRow ? "row" : "column";
  const char *fault = gctFaultText(f.fault);
  const int number = f.index + 1;
  if (f.what == GctTextFault::What::kFieldName) {
    if (f.fault == GctFault::kMissing)
      failAs(Failure::kArgument, "%s-metadata field %d: its name %s", what, f.field + 1, fault);
    failAs(Failure::kArgument, "%s-metadata field %d ('%s'): its name %s", what, f.field + 1,
           Shown(m.metaName(f.side, f.field)).get(), fault);
  }
  GctText id = f.side == GctSide::kRow ? m.rowId(f.index) : m.colId(f.index);
  if (f.what == GctTextFault::What::kId && f.fault == GctFault::kMissing)
    failAs(Failure::kArgument, "%s %d: its id %s", what, number, fault);
  if (f.what == GctTextFault::What::kId)
    failAs(Failure::kArgument, "%s %d ('%s'): its id %s", what, number, Shown(id).get(), fault);
  if (f.what == GctTextFault::What::kDescription)
    failAs(Failure::kArgument, "%s %d ('%s'): its description %s", what, number, Shown(id).get(),
           fault);
  failAs(Failure::kArgument, "%s %d ('%s'): its value of %s-metadata field '%s' %s", what, number,
         Shown(id).get(), what, Shown(m.metaName(f.side, f.field)).get(), fault);
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_write_gct(SEXP x, SEXP file, SEXP version, SEXP desc, SEXP rdesc,
                            SEXP cdesc) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyAsChar(file));
    RMatrix a;
    rcall([&] {
      a.values = x;
      a.type = TYPEOF(x);
      SEXP dim = Rf_getAttrib(x, R_DimSymbol);
      a.hasDim = TYPEOF(dim) == INTSXP && Rf_length(dim) == 2;
      if (a.hasDim) {
        a.nrow = INTEGER(dim)[0];
        a.ncol = INTEGER(dim)[1];
        SEXP dimnames = Rf_getAttrib(x, R_DimNamesSymbol);
        if (TYPEOF(dimnames) == VECSXP && Rf_length(dimnames) == 2) {
          a.rowIds = VECTOR_ELT(dimnames, 0);
          a.colIds = VECTOR_ELT(dimnames, 1);
        }
      }
      if (TYPEOF(version) == STRSXP && Rf_length(version) == 1 &&
          STRING_ELT(version, 0) != NA_STRING) {
        const char *v = R_CHAR(STRING_ELT(version, 0));
        a.versionKnown = strcmp(v, "1.2") == 0 || strcmp(v, "1.3") == 0;
        a.version13 = strcmp(v, "1.3") == 0;
      }
      a.desc = desc;
      takeMetadata(rdesc, &a.meta[static_cast<int>(GctSide::kRow)]);
      takeMetadata(cdesc, &a.meta[static_cast<int>(GctSide::kColumn)]);
    });

    if (a.type != REALSXP && a.type != INTSXP)
      failAs(Failure::kArgument, "'x' must be a double or integer matrix");
    if (!a.hasDim) failAs(Failure::kArgument, "'x' must be a matrix");
    if (!a.versionKnown) failAs(Failure::kArgument, "'version' must be \"1.2\" or \"1.3\"");
    // A side without ids is refused unless it has no rows or columns at all.
    auto idsMissing = [](SEXP ids, int n) {
      return ids == R_NilValue ? n > 0 : TYPEOF(ids) != STRSXP || Rf_xlength(ids) != n;
    };
    if (idsMissing(a.rowIds, a.nrow))
      failAs(Failure::kArgument, "'x' must have row names (the row ids)");
    if (idsMissing(a.colIds, a.ncol))
      failAs(Failure::kArgument, "'x' must have column names (the column ids)");
    if (a.rowIds == R_NilValue) a.rowIds = R_BlankScalarString;  // never read: no rows
    if (a.colIds == R_NilValue) a.colIds = R_BlankScalarString;
    if (a.desc != R_NilValue && (TYPEOF(a.desc) != STRSXP || Rf_xlength(a.desc) != a.nrow))
      failAs(Failure::kArgument, "'desc' must be a character vector of one description per row");
    checkMetadata(a.of(GctSide::kRow), a.nrow, "row");
    checkMetadata(a.of(GctSide::kColumn), a.ncol, "column");

    // The texts are checked before the file is opened: a refused text
    // leaves the file as it was.
    GctTextFault fault = gctTextFault(a, a.version13);
    if (fault.fault != GctFault::kNone) refuseText(a, fault);

    LetRInterruptWrites interrupts;
    Sink out(fileName.get(), "GCT");
    writeGct(out, a, a.version13);
    out.commit();
    return R_NilValue;
  });
}
