// c_write_gmt: a gene-set list to a GMT file, one line per set.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "arguments.h"
#include "boundary.h"
#include "holders.h"
#include "routines.h"

namespace norvelio {
namespace {

// What the writer needs of one list element, taken in one protected step.
struct SetView {
  bool tooShort = false;
  const char *name = nullptr;
  const char *description = nullptr;
  SEXP genes = R_NilValue;
  R_xlen_t geneCount = 0;
};

bool breaksLine(const char *text) { return strpbrk(text, "\t\n") != nullptr; }

// A TAB or newline inside a field would silently turn the line into other
// sets, so such an element is refused before its line is written.
void checkRepresentable(const SetView &set, long setNumber) {
  if (breaksLine(set.name))
    fail("Invalid GMT element: the name of set %ld contains a TAB or newline\n", setNumber);
  if (breaksLine(set.description))
    fail("Invalid GMT element: the description of set %ld contains a TAB or newline\n",
         setNumber);
  for (R_xlen_t j = 0; j < set.geneCount; j++)
    if (breaksLine(R_CHAR(STRING_ELT(set.genes, j))))
      fail("Invalid GMT element: gene %ld of set %ld contains a TAB or newline\n",
           static_cast<long>(j + 1), setNumber);
}

void checkStream(FILE *fp, const char *fileName) {
  if (ferror(fp)) fail("Error writing GMT file '%s': %s\n", fileName, strerror(errno));
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_write_gmt(SEXP list, SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyAsChar(file));
    FileHolder out(fopen(fileName.get(), "w"));
    if (!out) fail("File '%s' cannot be created for writing.\n", fileName.get());

    for (R_xlen_t i = 0;; i++) {
      SetView set;
      bool done = false;
      // The list's length is read again before every element.
      rcall([&] {
        if (i >= Rf_xlength(list)) {
          done = true;
          return;
        }
        SEXP element = VECTOR_ELT(list, i);
        if (Rf_length(element) < 3) {
          set.tooShort = true;
          return;
        }
        // asChar may allocate: the two texts stay protected until the line
        // is written.
        SEXP name = Rf_protect(Rf_asChar(VECTOR_ELT(element, 0)));
        SEXP description = Rf_protect(Rf_asChar(VECTOR_ELT(element, 1)));
        set.name = R_CHAR(name);
        set.description = R_CHAR(description);
        set.genes = VECTOR_ELT(element, 2);
        set.geneCount = Rf_xlength(set.genes);
        // Anything but a character vector is refused by R's own access.
        if (set.geneCount > 0 && TYPEOF(set.genes) != STRSXP) (void)STRING_ELT(set.genes, 0);
      });
      if (done) break;
      if (set.tooShort) {
        out.reset();
        fail("Invalid GMT format: each GMT-list item must have at least 3 elements: name, "
             "description and genes\n");
      }
      checkRepresentable(set, static_cast<long>(i + 1));
      FILE *fp = out.get();
      fputs(set.name, fp);
      fputc('\t', fp);
      fputs(set.description, fp);
      for (R_xlen_t j = 0; j < set.geneCount; j++) {
        fputc('\t', fp);
        fputs(R_CHAR(STRING_ELT(set.genes, j)), fp);
      }
      fputc('\n', fp);
      Rf_unprotect(2);
      checkStream(fp, fileName.get());
    }

    FILE *fp = out.release();
    bool flushed = fflush(fp) == 0 && !ferror(fp);
    int flushErrno = errno;
    if (fclose(fp) != 0 || !flushed)
      fail("Error writing GMT file '%s': %s\n", fileName.get(),
           strerror(flushed ? errno : flushErrno));
    return R_NilValue;
  });
}
