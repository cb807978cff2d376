// c_read_varnex_exprs: an RNA-seq expression table into a data frame.
//
// After a header line that is never looked at, every line holds a feature
// identifier, six level and count fields and any number of annotations.
// Each line is split in place; the numbers are converted where they stand
// and kept in Arrays, the identifier and the annotations go straight into R
// (repeating annotations through the call's own cache), a batch of lines at
// a time, and wait in growing protected vectors.  At the end every column
// is allocated at its final length: as many annotation columns as the
// longest row has annotations, shorter rows reading NA there.

#include <cstdio>
#include <cstring>

#include "arguments.h"
#include "boundary.h"
#include "growing_vector.h"
#include "reader_holders.h"
#include "routines.h"
#include "text/numconv.h"
#include "text_cache.h"

namespace norvelio {
namespace {

constexpr int kNumericFields = 7;  // identifier and the six numbers

const char *const kNumericColumnNames[6] = {"RPKM_MultiMap", "ReadCount_MultiMap",
                                            "RPKM_UniqMap",  "ReadCount_UniqMap",
                                            "MultiProp",     "AllMappingReads"};

// Splits the text [line, line + length) in place at every TAB (a NUL takes
// each TAB's place) and stores where each field ends; returns the number of
// fields, empty ones included.  Field i + 1 begins right after the end of
// field i.
int splitFields(char *line, size_t length, Array *ends) {
  char *end = line + length;
  int n = 0;
  for (char *p = line;; n++) {
    char *tab = static_cast<char *>(memchr(p, '\t', static_cast<size_t>(end - p)));
    char *stop = tab != nullptr ? tab : end;
    storeValue(ends, n, stop);
    if (tab == nullptr) break;
    *tab = '\0';
    p = tab + 1;
  }
  return n + 1;
}

// Annotation columns go through the cache while they repeat: one whose
// first texts were mostly new (loci, free text) is left to R's own table.
constexpr int kTrackedColumns = 64;
constexpr int kTrialTexts = 256;
struct ColumnStats {
  int lookups = 0;
  int hits = 0;
  bool worthCaching() const { return lookups < kTrialTexts || 2 * hits >= lookups; }
};

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_varnex_exprs(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyFirstString(file, "file"));
    ArrayHolder rpkmMulti(uArrayCreate(128, sizeof(double)));
    ArrayHolder countMulti(uArrayCreate(128, sizeof(int)));
    ArrayHolder rpkmUniq(uArrayCreate(128, sizeof(double)));
    ArrayHolder countUniq(uArrayCreate(128, sizeof(int)));
    ArrayHolder multiProp(uArrayCreate(128, sizeof(double)));
    ArrayHolder allReads(uArrayCreate(128, sizeof(int)));
    ArrayHolder annotationCounts(uArrayCreate(128, sizeof(int)));
    ArrayHolder fieldEnds(uArrayCreate(16, sizeof(char *)));
    // The identifiers, and the annotations of all rows one after another.
    GrowingVector ids;
    GrowingVector annotations;
    TextCache annotationsSeen;
    ColumnStats columnStats[kTrackedColumns];
    rcall([&] {
      ids.start(STRSXP);
      annotations.start(STRSXP);
    });
    int n = 0;
    int annotationColumns = 0;

    LineStreamHolder ls(ls_createFromFile(fileName.get()));
    ReaderLines lines(ls.get());
    // The identifier and the annotations of each line of a batch: the lines
    // already in the read buffer go to R together, in one protected call.
    constexpr int kBatch = 256;
    ArrayHolder batchTexts(uArrayCreate(4 * kBatch, sizeof(TextSpan)));
    InterruptCheck interrupts;
    size_t length;
    bool header = lines.next(&length) != nullptr;
    char *line;
    while (header && (line = lines.next(&length)) != nullptr) {
      Array *texts = batchTexts.get();
      texts->count = 0;  // the spans are rewritten before they are read
      int batched = 0;
      size_t annotationBytes = 0;
      do {
        int fieldCount = splitFields(line, length, fieldEnds.get());
        if (fieldCount < kNumericFields)
          fail("Input file must contain no less than %d columns", kNumericFields);
        char *const *end = values<char *>(fieldEnds.get());
        appendValue(rpkmMulti.get(), parseDouble(end[0] + 1));
        appendValue(countMulti.get(), parseInt(end[1] + 1));
        appendValue(rpkmUniq.get(), parseDouble(end[2] + 1));
        appendValue(countUniq.get(), parseInt(end[3] + 1));
        appendValue(multiProp.get(), parseDouble(end[4] + 1));
        appendValue(allReads.get(), parseInt(end[5] + 1));

        int lineAnnotations = fieldCount - kNumericFields;
        if (lineAnnotations > annotationColumns) annotationColumns = lineAnnotations;
        appendValue(annotationCounts.get(), lineAnnotations);
        appendValue(texts, TextSpan{line, static_cast<int>(end[0] - line)});
        for (int a = 0; a < lineAnnotations; a++) {
          const char *text = end[kNumericFields - 1 + a] + 1;
          int textLength = static_cast<int>(end[kNumericFields + a] - text);
          appendValue(texts, TextSpan{text, textLength});
          annotationBytes += static_cast<size_t>(textLength);
        }
        n++;
        batched++;
        interrupts.step();
      } while (batched < kBatch && (line = lines.nextBuffered(&length)) != nullptr);

      annotationsSeen.reserve(static_cast<size_t>(texts->count - batched), annotationBytes);
      const TextSpan *text = values<TextSpan>(texts);
      const int *counts = values<int>(annotationCounts.get()) + (n - batched);
      rcall([&] {
        for (int b = 0; b < batched; b++, text++) {
          ids.push(Rf_mkCharLenCE(text->text, text->length, CE_NATIVE));
          for (int a = 0; a < counts[b]; a++) {
            text++;
            if (a < kTrackedColumns && columnStats[a].worthCaching()) {
              bool hit;
              annotations.push(
                  annotationsSeen.get(text->text, static_cast<size_t>(text->length), &hit));
              columnStats[a].lookups++;
              columnStats[a].hits += hit ? 1 : 0;
            } else {
              annotations.push(Rf_mkCharLenCE(text->text, text->length, CE_NATIVE));
            }
          }
        }
      });
    }

    const int *annotationCount = values<int>(annotationCounts.get());
    return rcall([&] {
      SEXP rowNames = Rf_protect(Rf_allocVector(STRSXP, n));
      SEXP rpkmMultiColumn = Rf_protect(Rf_allocVector(REALSXP, n));
      SEXP countMultiColumn = Rf_protect(Rf_allocVector(INTSXP, n));
      SEXP rpkmUniqColumn = Rf_protect(Rf_allocVector(REALSXP, n));
      SEXP countUniqColumn = Rf_protect(Rf_allocVector(INTSXP, n));
      SEXP multiPropColumn = Rf_protect(Rf_allocVector(REALSXP, n));
      SEXP allReadsColumn = Rf_protect(Rf_allocVector(INTSXP, n));
      for (int i = 0; i < n; i++) {
        ids.prefetchString(i + 8);
        SET_STRING_ELT(rowNames, i, ids.stringAt(i));
        REAL(rpkmMultiColumn)[i] = values<double>(rpkmMulti.get())[i];
        INTEGER(countMultiColumn)[i] = values<int>(countMulti.get())[i];
        REAL(rpkmUniqColumn)[i] = values<double>(rpkmUniq.get())[i];
        INTEGER(countUniqColumn)[i] = values<int>(countUniq.get())[i];
        REAL(multiPropColumn)[i] = values<double>(multiProp.get())[i];
        INTEGER(allReadsColumn)[i] = values<int>(allReads.get())[i];
      }
      SEXP list = Rf_protect(Rf_allocVector(VECSXP, 6 + annotationColumns));
      SET_VECTOR_ELT(list, 0, rpkmMultiColumn);
      SET_VECTOR_ELT(list, 1, countMultiColumn);
      SET_VECTOR_ELT(list, 2, rpkmUniqColumn);
      SET_VECTOR_ELT(list, 3, countUniqColumn);
      SET_VECTOR_ELT(list, 4, multiPropColumn);
      SET_VECTOR_ELT(list, 5, allReadsColumn);
      for (int j = 0; j < annotationColumns; j++) {
        SEXP column = Rf_protect(Rf_allocVector(STRSXP, n));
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
          SET_STRING_ELT(column, i,
                         annotationCount[i] > j ? annotations.stringAt(first + j) : NA_STRING);
          first += annotationCount[i];
        }
        SET_VECTOR_ELT(list, 6 + j, column);
        Rf_unprotect(1);
      }
      SEXP names = Rf_protect(Rf_allocVector(STRSXP, 6 + annotationColumns));
      SEXP klass = Rf_protect(Rf_mkString("data.frame"));
      for (int c = 0; c < 6; c++) SET_STRING_ELT(names, c, Rf_mkChar(kNumericColumnNames[c]));
      for (int j = 0; j < annotationColumns; j++) {
        char name[32];
        snprintf(name, sizeof name, "Annotation%d", j + 1);
        SET_STRING_ELT(names, 6 + j, Rf_mkChar(name));
      }
      Rf_setAttrib(list, Rf_install("names"), names);
      Rf_setAttrib(list, Rf_install("row.names"), rowNames);
      Rf_setAttrib(list, Rf_install("class"), klass);
      Rf_unprotect(12);  // the ten above, the identifiers and the annotations
      return list;
    });
  });
}
