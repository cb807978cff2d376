// c_read_varnex_exprs: an RNA-seq expression table into a data frame.
//
// After a header line that is never looked at, every line holds a feature
// identifier, six level and count fields and any number of annotations.
// Rows are collected in Arrays (one TextArray of annotations per row); the
// data frame gets as many annotation columns as the longest row has
// annotations, shorter rows reading NA there.

#include <cstdlib>

#include "arguments.h"
#include "boundary.h"
#include "norvelIO/format.h"
#include "norvelIO/split.h"
#include "norvelIO/stringa.h"
#include "reader_holders.h"
#include "routines.h"

namespace norvelio {
namespace {

constexpr int kNumericFields = 7;  // identifier and the six numbers

const char *const kNumericColumnNames[6] = {"RPKM_MultiMap", "ReadCount_MultiMap",
                                            "RPKM_UniqMap",  "ReadCount_UniqMap",
                                            "MultiProp",     "AllMappingReads"};

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_varnex_exprs(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyFirstString(file, "file"));
    TextArrayHolder ids(uArrayCreate(128, sizeof(char *)));
    ArrayHolder rpkmMulti(uArrayCreate(128, sizeof(double)));
    ArrayHolder countMulti(uArrayCreate(128, sizeof(int)));
    ArrayHolder rpkmUniq(uArrayCreate(128, sizeof(double)));
    ArrayHolder countUniq(uArrayCreate(128, sizeof(int)));
    ArrayHolder multiProp(uArrayCreate(128, sizeof(double)));
    ArrayHolder allReads(uArrayCreate(128, sizeof(int)));
    TextArrayListHolder annotations(uArrayCreate(128, sizeof(Array *)));
    TextArrayHolder scratch;
    ArrayHolder columnName(stringCreate(8));
    int n = 0;
    int annotationColumns = 0;

    LineStreamHolder ls(ls_createFromFile(fileName.get()));
    char *line = ls_nextLine(ls.get());  // the header
    if (line != nullptr) {
      for (InterruptCheck interrupts; (line = ls_nextLine(ls.get())) != nullptr;
           interrupts.step()) {
        TextArrayHolder fields(textFieldtokP(line, "\t"));
        int fieldCount = fields->count;
        if (fieldCount < kNumericFields)
          fail("Input file must contain no less than %d columns", kNumericFields);
        char **field = texts(fields.get());
        appendCopy(ids.get(), field[0]);
        appendValue(rpkmMulti.get(), atof(field[1]));
        appendValue(countMulti.get(), atoi(field[2]));
        appendValue(rpkmUniq.get(), atof(field[3]));
        appendValue(countUniq.get(), atoi(field[4]));
        appendValue(multiProp.get(), atof(field[5]));
        appendValue(allReads.get(), atoi(field[6]));

        int lineAnnotations = fieldCount - kNumericFields;
        if (lineAnnotations > annotationColumns) annotationColumns = lineAnnotations;
        if (scratch)
          textClear(scratch.get());
        else
          scratch.reset(uArrayCreate(lineAnnotations, sizeof(char *)));
        for (int i = kNumericFields; i < fieldCount; i++) appendCopy(scratch.get(), field[i]);
        Array **slot = static_cast<Array **>(uArray(annotations.get(), n));
        *slot = nullptr;
        *slot = textClone(scratch.get());
        n++;
      }
    }

    char **id = texts(ids.get());
    Array **rowAnnotations = textArrays(annotations.get());
    SEXP rowNames, list, names, klass;
    rcall([&] {
      rowNames = Rf_protect(Rf_allocVector(STRSXP, n));
      SEXP rpkmMultiColumn = Rf_protect(Rf_allocVector(REALSXP, n));
      SEXP countMultiColumn = Rf_protect(Rf_allocVector(INTSXP, n));
      SEXP rpkmUniqColumn = Rf_protect(Rf_allocVector(REALSXP, n));
      SEXP countUniqColumn = Rf_protect(Rf_allocVector(INTSXP, n));
      SEXP multiPropColumn = Rf_protect(Rf_allocVector(REALSXP, n));
      SEXP allReadsColumn = Rf_protect(Rf_allocVector(INTSXP, n));
      for (int i = 0; i < n; i++) {
        SET_STRING_ELT(rowNames, i, Rf_mkChar(id[i]));
        REAL(rpkmMultiColumn)[i] = values<double>(rpkmMulti.get())[i];
        INTEGER(countMultiColumn)[i] = values<int>(countMulti.get())[i];
        REAL(rpkmUniqColumn)[i] = values<double>(rpkmUniq.get())[i];
        INTEGER(countUniqColumn)[i] = values<int>(countUniq.get())[i];
        REAL(multiPropColumn)[i] = values<double>(multiProp.get())[i];
        INTEGER(allReadsColumn)[i] = values<int>(allReads.get())[i];
      }
      list = Rf_protect(Rf_allocVector(VECSXP, 6 + annotationColumns));
      SET_VECTOR_ELT(list, 0, rpkmMultiColumn);
      SET_VECTOR_ELT(list, 1, countMultiColumn);
      SET_VECTOR_ELT(list, 2, rpkmUniqColumn);
      SET_VECTOR_ELT(list, 3, countUniqColumn);
      SET_VECTOR_ELT(list, 4, multiPropColumn);
      SET_VECTOR_ELT(list, 5, allReadsColumn);
      names = Rf_protect(Rf_allocVector(STRSXP, 6 + annotationColumns));
      klass = Rf_protect(Rf_mkString("data.frame"));
      for (int c = 0; c < 6; c++) SET_STRING_ELT(names, c, Rf_mkChar(kNumericColumnNames[c]));
    });

    for (int j = 0; j < annotationColumns; j++) {
      stringPrintf(columnName.get(), "Annotation%d", j + 1);
      const char *name = columnName->data;
      rcall([&] {
        SEXP column = Rf_protect(Rf_allocVector(STRSXP, n));
        for (int i = 0; i < n; i++) {
          const Array *row = rowAnnotations[i];
          SET_STRING_ELT(column, i, row->count > j ? Rf_mkChar(texts(row)[j]) : NA_STRING);
        }
        SET_VECTOR_ELT(list, 6 + j, column);
        Rf_unprotect(1);
        SET_STRING_ELT(names, 6 + j, Rf_mkChar(name));
      });
    }

    return rcall([&] {
      Rf_setAttrib(list, Rf_install("names"), names);
      Rf_setAttrib(list, Rf_install("row.names"), rowNames);
      Rf_setAttrib(list, Rf_install("class"), klass);
      Rf_unprotect(10);
      return list;
    });
  });
}
