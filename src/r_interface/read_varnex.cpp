// c_read_varnex_exprs: an RNA-seq expression table into a data frame.
//
// After a header line that is never looked at, every line holds a feature
// identifier, six level and count fields and any number of annotations.
// Lines are split and their numbers converted a batch ahead of R, the
// numbers kept in Arrays, and an annotation met before in its column is
// found there too; the identifier and the annotations go into R a batch of
// lines at a time (a repeated annotation as the CHARSXP made where it was
// first met) and wait in growing stores.  At the end every column is
// allocated at its final length: as many annotation columns as the longest
// row has annotations, shorter rows reading NA there.
//
// A level or count reads as numconv.h's value fields say: missing, not a
// number, or (a count) not a whole number an R integer holds, it is NA,
// and those that are not missing are counted in one warning that shows the
// first.

#include <cstdio>
#include <string>
#include <vector>

#include "../formats/text_table.h"
#include "boundary.h"
#include "growing_vector.h"
#include "input.h"
#include "reader.h"
#include "routines.h"
#include "text/numconv.h"

namespace norvelio {
namespace {

constexpr int kNumericFields = 7;  // identifier and the six numbers

const char *const kNumericColumnNames[6] = {"RPKM_MultiMap", "ReadCount_MultiMap",
                                            "RPKM_UniqMap",  "ReadCount_UniqMap",
                                            "MultiProp",     "AllMappingReads"};

// The annotation columns whose repeats are looked for.
constexpr int kTrackedColumns = 64;

// The texts of a batch of lines, parsed ahead of R: for each line its
// identifier and annotations, one after another, with where each was first
// met (a place in Table::annotations, or -1), and its number of
// annotations.
struct Batch {
  std::vector<TextSpan> texts;
  std::vector<int64_t> firsts;
  std::vector<int> counts;
};

// The table as it is read: the six number columns and the annotation
// counts, kept by the parser for the end; the batches the parser fills in
// turn; and for each row its identifier and annotations as CHARSXPs in the
// stores, once they went to R.
struct Table {
  Table()
      : rpkmMulti(uArrayCreate(128, sizeof(double))),
        countMulti(uArrayCreate(128, sizeof(int))),
        rpkmUniq(uArrayCreate(128, sizeof(double))),
        countUniq(uArrayCreate(128, sizeof(int))),
        multiProp(uArrayCreate(128, sizeof(double))),
        allReads(uArrayCreate(128, sizeof(int))),
        annotationCounts(uArrayCreate(128, sizeof(int))) {
    for (Batch &b : batches) {
      b.texts.reserve(4 * InputLines::kAheadLines);
      b.firsts.reserve(4 * InputLines::kAheadLines);
      b.counts.reserve(InputLines::kAheadLines);
    }
  }

  ArrayHolder rpkmMulti, countMulti, rpkmUniq, countUniq, multiProp, allReads;
  ArrayHolder annotationCounts;  // per row
  int rows = 0;
  int annotationColumns = 0;
  int64_t annotationsRead = 0;
  Batch batches[2];
  GrowingVector ids;
  GrowingVector annotations;  // of all rows, one after another
  RepeatFinder annotationsSeen[kTrackedColumns];

  // R's NA, taken on R's thread for the parser, which may run on another.
  double naReal = NA_REAL;
  // The fields that are not numbers: how many, and the first.
  long long notNumbers = 0;
  int firstNotNumberLine = 0, firstNotNumberField = 0;
  std::string firstNotNumber;

  void readLine(char *line, size_t length, Batch *batch);
  double level(const TextSpan &field, int place);
  int count(const TextSpan &field, int place);
  void notNumber(const TextSpan &field, int place);
  void batchToR(Batch *batch);
  SEXP frame() const;
  void warn() const;
};

// place: the field's place in its line, from 1.
void Table::notNumber(const TextSpan &field, int place) {
  if (notNumbers++ > 0) return;
  firstNotNumberLine = rows + 2;  // the header is line 1, every later line a row
  firstNotNumberField = place;
  constexpr int kShown = 80;
  firstNotNumber = field.length <= kShown ? std::string(field.text, static_cast<size_t>(field.length))
                                          : std::string(field.text, kShown) + "...";
}

double Table::level(const TextSpan &field, int place) {
  double value;
  FieldValue kind = readDoubleField(field.text, static_cast<size_t>(field.length), &value);
  if (kind == FieldValue::kNumber) return value;
  if (kind == FieldValue::kNotNumber) notNumber(field, place);
  return naReal;
}

int Table::count(const TextSpan &field, int place) {
  int value;
  FieldValue kind = readIntField(field.text, static_cast<size_t>(field.length), &value);
  if (kind == FieldValue::kNumber) return value;
  if (kind == FieldValue::kNotNumber) notNumber(field, place);
  return NA_INTEGER;
}

// One warning for the fields that were not numbers.
void Table::warn() const {
  if (notNumbers == 0) return;
  std::string text = std::to_string(notNumbers) + (notNumbers == 1 ? " value is" : " values are") +
                     " not a number, or in a count column not a whole number an R integer "
                     "holds, and read as NA; the first, line " +
                     std::to_string(firstNotNumberLine) + ", column " + std::to_string(firstNotNumberField) +
                     " (" + kNumericColumnNames[firstNotNumberField - 2] + "): '" + firstNotNumber + "'";
  warnAfter(text);
}

void Table::readLine(char *line, size_t length, Batch *batch) {
  FieldCursor fields(line, length);
  TextSpan numeric[kNumericFields];
  int n = 0;
  for (; n < kNumericFields && !fields.done(); n++) numeric[n] = fields.next();
  if (n < kNumericFields) fail("Input file must contain no less than %d columns", kNumericFields);
  appendValue(rpkmMulti.get(), level(numeric[1], 2));
  appendValue(countMulti.get(), count(numeric[2], 3));
  appendValue(rpkmUniq.get(), level(numeric[3], 4));
  appendValue(countUniq.get(), count(numeric[4], 5));
  appendValue(multiProp.get(), level(numeric[5], 6));
  appendValue(allReads.get(), count(numeric[6], 7));

  batch->texts.push_back(numeric[0]);
  batch->firsts.push_back(-1);
  int lineAnnotations = 0;
  for (; !fields.done(); lineAnnotations++) {
    TextSpan annotation = fields.next();
    batch->texts.push_back(annotation);
    batch->firsts.push_back(lineAnnotations < kTrackedColumns
                                ? annotationsSeen[lineAnnotations].firstOf(
                                      annotation.text, annotation.length, annotationsRead)
                                : -1);
    annotationsRead++;
  }
  if (lineAnnotations > annotationColumns) annotationColumns = lineAnnotations;
  appendValue(annotationCounts.get(), lineAnnotations);
  batch->counts.push_back(lineAnnotations);
  rows++;
}

void Table::batchToR(Batch *batch) {
  const TextSpan *text = batch->texts.data();
  const int64_t *first = batch->firsts.data();
  for (int count : batch->counts) {
    ids.push(Rf_mkCharLenCE(text->text, text->length, CE_NATIVE));
    for (int a = 0; a < count; a++) {
      text++;
      first++;
      annotations.push(*first >= 0 ? annotations.stringAt(*first)
                                   : Rf_mkCharLenCE(text->text, text->length, CE_NATIVE));
    }
    text++;
    first++;
  }
  batch->texts.clear();
  batch->firsts.clear();
  batch->counts.clear();
}

// The data frame, its columns made at their final lengths; runs in R.
SEXP Table::frame() const {
  const int n = rows;
  const int width = 6 + annotationColumns;
  SEXP list = Rf_protect(Rf_allocVector(VECSXP, width));
  const Array *numbers[6] = {rpkmMulti.get(), countMulti.get(), rpkmUniq.get(),
                             countUniq.get(), multiProp.get(), allReads.get()};
  for (int c = 0; c < 6; c++) {
    bool isDouble = c % 2 == 0;  // levels and the proportion; the others are counts
    SEXP column = Rf_allocVector(isDouble ? REALSXP : INTSXP, n);
    SET_VECTOR_ELT(list, c, column);
    if (isDouble)
      memcpy(REAL(column), values<double>(numbers[c]), sizeof(double) * static_cast<size_t>(n));
    else
      memcpy(INTEGER(column), values<int>(numbers[c]), sizeof(int) * static_cast<size_t>(n));
  }
  const int *annotationCount = values<int>(annotationCounts.get());
  for (int j = 0; j < annotationColumns; j++) {
    SEXP column = Rf_allocVector(STRSXP, n);
    SET_VECTOR_ELT(list, 6 + j, column);
    R_xlen_t first = 0;  // where row i's annotations begin
    // The same for the row 8 rows on, whose text is asked for ahead.
    int ahead = 0;
    R_xlen_t aheadFirst = 0;
    for (; ahead < n && ahead < 8; ahead++) aheadFirst += annotationCount[ahead];
    for (int i = 0; i < n; i++) {
      if (ahead < n) {
        if (annotationCount[ahead] > j) annotations.prefetchString(aheadFirst + j);
        aheadFirst += annotationCount[ahead++];
      }
      SET_STRING_ELT(column, i, annotationCount[i] > j ? annotations.stringAt(first + j) : NA_STRING);
      first += annotationCount[i];
    }
  }
  SEXP names = Rf_protect(Rf_allocVector(STRSXP, width));
  for (int c = 0; c < 6; c++) SET_STRING_ELT(names, c, Rf_mkChar(kNumericColumnNames[c]));
  for (int j = 0; j < annotationColumns; j++) {
    char name[32];
    snprintf(name, sizeof name, "Annotation%d", j + 1);
    SET_STRING_ELT(names, 6 + j, Rf_mkChar(name));
  }
  Rf_setAttrib(list, R_NamesSymbol, names);
  Rf_unprotect(1);
  SEXP rowNames = Rf_protect(Rf_allocVector(STRSXP, n));
  for (int i = 0; i < n; i++) {
    ids.prefetchString(i + 8);
    SET_STRING_ELT(rowNames, i, ids.stringAt(i));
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
    Table table;
    rcall([&] {
      table.ids.start(STRSXP);
      table.annotations.start(STRSXP);
    });
    InputLines lines(openInput(file, "file"));
    size_t length;
    if (lines.next(&length) != nullptr) {  // the header
      lines.batchesAhead(
          [&](char *line, size_t n, int slot) { table.readLine(line, n, &table.batches[slot]); },
          [&](int slot) { table.batchToR(&table.batches[slot]); });
    }
    SEXP frame = rcall([&] { return table.frame(); });
    table.warn();
    return frame;
  });
}
