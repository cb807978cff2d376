// c_read_varnex_exprs: an RNA-seq expression table (formats/varnex.h) into
// a data frame.
//
// The frame sink keeps the numbers of each batch in Arrays and takes the
// identifiers and annotations into R a batch at a time (a repeated
// annotation as the CHARSXP made where it was first met), where they wait
// in growing stores.  At the end every column is allocated at its final
// length: as many annotation columns as the longest row has annotations,
// shorter rows reading NA there.

#include <cstdio>
#include <cstring>

#include "../formats/varnex.h"
#include "boundary.h"
#include "r_shapes.h"
#include "growing_vector.h"
#include "holders.h"
#include "input.h"
#include "reader.h"
#include "routines.h"

namespace norvelio {
namespace {

// The data frame of number columns, then annotation columns, with the
// identifiers as row names.  take() runs where InputLines hands a batch to
// R (inside rcall()); start and finish enter R themselves.
class ExpressionFrameSink {
 public:
  ExpressionFrameSink() {
    for (int c = 0; c < varnex::kNumbers; c++)
      numbers_[c].reset(uArrayCreate(128, varnex::isCount(c) ? sizeof(int) : sizeof(double)));
    annotationCounts_.reset(uArrayCreate(128, sizeof(int)));
  }

  void start() {
    rcall([&] {
      ids_.start(STRSXP);
      annotations_.start(STRSXP);
    });
  }

  void take(const varnex::Batch &b) {
    const double *level = b.levels.data();
    const int *count = b.counts.data();
    for (size_t r = 0; r < b.annotations.size(); r++)
      for (int c = 0; c < varnex::kNumbers; c++) {
        if (varnex::isCount(c))
          appendValue(numbers_[c].get(), *count++);
        else
          appendValue(numbers_[c].get(), *level++);
      }
    const TextSpan *text = b.texts.data();
    const int64_t *first = b.firsts.data();
    for (int n : b.annotations) {
      ids_.push(charsxp(text->text, static_cast<size_t>(text->length)));
      for (int a = 0; a < n; a++) {
        text++;
        first++;
        annotations_.push(*first >= 0 ? annotations_.stringAt(*first)
                                      : charsxp(text->text, static_cast<size_t>(text->length)));
      }
      appendValue(annotationCounts_.get(), n);
      text++;
      first++;
    }
  }

  void finish(const varnex::Summary &s) {
    frame_ = rcall([&] { return makeFrame(s); });
    if (!s.warning.empty()) warnAfter(s.warning);
  }

  SEXP result() const { return frame_; }

 private:
  SEXP makeFrame(const varnex::Summary &s) const;

  ArrayHolder numbers_[varnex::kNumbers];
  ArrayHolder annotationCounts_;  // per row
  GrowingVector ids_;
  GrowingVector annotations_;  // of all rows, one after another
  SEXP frame_ = R_NilValue;
};

// Runs in R.
SEXP ExpressionFrameSink::makeFrame(const varnex::Summary &s) const {
  const int n = s.rows;
  const int width = varnex::kNumbers + s.annotationColumns;
  SEXP list = Rf_protect(Rf_allocVector(VECSXP, width));
  for (int c = 0; c < varnex::kNumbers; c++) {
    const bool isCount = varnex::isCount(c);
    SEXP column = Rf_allocVector(isCount ? INTSXP : REALSXP, n);
    SET_VECTOR_ELT(list, c, column);
    if (isCount)
      memcpy(INTEGER(column), values<int>(numbers_[c].get()), sizeof(int) * static_cast<size_t>(n));
    else
      memcpy(REAL(column), values<double>(numbers_[c].get()), sizeof(double) * static_cast<size_t>(n));
  }
  const int *annotationCount = values<int>(annotationCounts_.get());
  for (int j = 0; j < s.annotationColumns; j++) {
    SEXP column = Rf_allocVector(STRSXP, n);
    SET_VECTOR_ELT(list, varnex::kNumbers + j, column);
    R_xlen_t first = 0;  // where row i's annotations begin
    // The same for the row 8 rows on, whose text is asked for ahead.
    int ahead = 0;
    R_xlen_t aheadFirst = 0;
    for (; ahead < n && ahead < 8; ahead++) aheadFirst += annotationCount[ahead];
    for (int i = 0; i < n; i++) {
      if (ahead < n) {
        if (annotationCount[ahead] > j) annotations_.prefetchString(aheadFirst + j);
        aheadFirst += annotationCount[ahead++];
      }
      SET_STRING_ELT(column, i, annotationCount[i] > j ? annotations_.stringAt(first + j) : NA_STRING);
      first += annotationCount[i];
    }
  }
  SEXP names = Rf_protect(Rf_allocVector(STRSXP, width));
  for (int c = 0; c < varnex::kNumbers; c++) SET_STRING_ELT(names, c, Rf_mkChar(varnex::kNumberNames[c]));
  for (int j = 0; j < s.annotationColumns; j++) {
    char name[32];
    snprintf(name, sizeof name, "Annotation%d", j + 1);
    SET_STRING_ELT(names, varnex::kNumbers + j, Rf_mkChar(name));
  }
  Rf_setAttrib(list, R_NamesSymbol, names);
  Rf_unprotect(1);
  SEXP rowNames = Rf_protect(Rf_allocVector(STRSXP, n));
  for (int i = 0; i < n; i++) {
    ids_.prefetchString(i + 8);
    SET_STRING_ELT(rowNames, i, ids_.stringAt(i));
  }
  Rf_setAttrib(list, R_RowNamesSymbol, rowNames);
  Rf_unprotect(1);
  Rf_setAttrib(list, R_ClassSymbol, Rf_mkString("data.frame"));
  Rf_unprotect(1);
  return list;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_varnex_exprs(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    ExpressionFrameSink sink;
    InputLines lines(openInput(file, "file"));
    readRoom(lines, "", [&] { varnex::read(lines, sink, {NA_REAL, NA_INTEGER}); });
    return sink.result();
  });
}
