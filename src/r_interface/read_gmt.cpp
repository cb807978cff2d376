// c_read_gmt: a GMT file into a named list of gene sets.
//
// Each line is split in place at runs of TABs (empty fields vanish); a line
// with at least a name and a description is a set, any other line is
// skipped.  A set's R objects are made at their final sizes as soon as its
// line is read, each text copied once, straight from the line into R (a
// gene met before is found in the call's own cache); the sets wait in a
// growing list until the end of the file, when the result is allocated at
// its final length.

#include <cstring>

#include "arguments.h"
#include "boundary.h"
#include "growing_vector.h"
#include "reader_holders.h"
#include "routines.h"
#include "text_cache.h"

namespace norvelio {
namespace {

// The non-empty TAB-separated fields of the text [line, line + length), in
// order, into spans; returns their number.
int splitAtTabRuns(const char *line, size_t length, Array *spans) {
  const char *p = line;
  const char *end = line + length;
  int n = 0;
  while (p < end) {
    if (*p == '\t') {
      p++;
      continue;
    }
    const char *tab = static_cast<const char *>(memchr(p, '\t', static_cast<size_t>(end - p)));
    const char *stop = tab != nullptr ? tab : end;
    TextSpan *span = static_cast<TextSpan *>(uArray(spans, n));
    span->text = p;
    span->length = static_cast<int>(stop - p);
    n++;
    p = stop;
  }
  return n;
}

SEXP makeText(const TextSpan &s) { return Rf_mkCharLenCE(s.text, s.length, CE_NATIVE); }

SEXP makeString(const TextSpan &s) {
  SEXP text = Rf_protect(makeText(s));
  SEXP string = Rf_ScalarString(text);
  Rf_unprotect(1);
  return string;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_gmt(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyFirstString(file, "file"));
    ArrayHolder spans(uArrayCreate(64, sizeof(TextSpan)));
    GrowingVector sets;
    TextCache genesSeen;
    SEXP componentNames = R_NilValue;
    rcall([&] {
      sets.start(VECSXP);
      componentNames = Rf_protect(Rf_allocVector(STRSXP, 3));
      SET_STRING_ELT(componentNames, 0, Rf_mkChar("name"));
      SET_STRING_ELT(componentNames, 1, Rf_mkChar("description"));
      SET_STRING_ELT(componentNames, 2, Rf_mkChar("genes"));
    });

    {
      LineStreamHolder ls(ls_createFromFile(fileName.get()));
      ReaderLines lines(ls.get());
      char *line;
      size_t length;
      for (InterruptCheck interrupts; (line = lines.next(&length)) != nullptr; interrupts.step()) {
        int fieldCount = splitAtTabRuns(line, length, spans.get());
        if (fieldCount < 2) continue;
        const TextSpan *field = values<TextSpan>(spans.get());
        genesSeen.reserve(static_cast<size_t>(fieldCount - 2), length);
        rcall([&] {
          SEXP genes = Rf_protect(Rf_allocVector(STRSXP, fieldCount - 2));
          for (int i = 2; i < fieldCount; i++)
            SET_STRING_ELT(genes, i - 2, genesSeen.get(field[i].text, field[i].length));
          SEXP set = Rf_protect(Rf_allocVector(VECSXP, 3));
          SET_VECTOR_ELT(set, 0, makeString(field[0]));
          SET_VECTOR_ELT(set, 1, makeString(field[1]));
          SET_VECTOR_ELT(set, 2, genes);
          Rf_setAttrib(set, R_NamesSymbol, componentNames);
          sets.push(set);
          Rf_unprotect(2);
        });
      }
    }

    return rcall([&] {
      R_xlen_t n = sets.size();
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, n));
      SEXP resultNames = Rf_protect(Rf_allocVector(STRSXP, n));
      for (R_xlen_t j = 0; j < n; j++) {
        SEXP set = sets.elementAt(j);
        SET_VECTOR_ELT(result, j, set);
        SET_STRING_ELT(resultNames, j, STRING_ELT(VECTOR_ELT(set, 0), 0));
      }
      Rf_setAttrib(result, R_NamesSymbol, resultNames);
      Rf_unprotect(4);  // the sets, the component names, the result and its names
      return result;
    });
  });
}
