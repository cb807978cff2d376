// c_write_gmt: a gene-set list to a GMT file, one line per set.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "arguments.h"
#include "boundary.h"
#include "holders.h"
#include "routines.h"

namespace norvelio {
namespace {

// What the writer needs of one list element, taken in one protected step.
struct SetView {
  bool tooShort = false;
  SEXP name = R_NilValue;         // CHARSXPs
  SEXP description = R_NilValue;
  SEXP genes = R_NilValue;
  R_xlen_t geneCount = 0;
};

// One large buffer for the file: few system calls.
constexpr size_t kOutputBuffer = size_t(1) << 18;

// The buffer a line is assembled in, grown to the longest line.
class LineBuffer {
 public:
  ~LineBuffer() { free(data_); }
  char *room(size_t n) {
    if (n > capacity_) {
      char *larger = static_cast<char *>(realloc(data_, n));
      if (larger == nullptr) fail("Cannot allocate %zu bytes for a line of the GMT file\n", n);
      data_ = larger;
      capacity_ = n;
    }
    return data_;
  }

 private:
  char *data_ = nullptr;
  size_t capacity_ = 0;
};

// A text's bytes, taken from its CHARSXP once.
struct Field {
  const char *text;
  size_t length;
};

Field fieldOf(SEXP x) { return {R_CHAR(x), static_cast<size_t>(LENGTH(x))}; }

// Copies a field to at, unless it holds a TAB or newline: such a byte would
// silently turn the line into other sets.  Returns the end of the copy, or
// null.
char *copyField(char *at, Field field) {
  for (size_t k = 0; k < field.length; k++) {
    char c = field.text[k];
    if (c == '\t' || c == '\n') return nullptr;
    at[k] = c;
  }
  return at + field.length;
}

[[noreturn]] void refuseName(long setNumber) {
  fail("Invalid GMT element: the name of set %ld contains a TAB or newline\n", setNumber);
}
[[noreturn]] void refuseDescription(long setNumber) {
  fail("Invalid GMT element: the description of set %ld contains a TAB or newline\n", setNumber);
}
[[noreturn]] void refuseGene(R_xlen_t j, long setNumber) {
  fail("Invalid GMT element: gene %ld of set %ld contains a TAB or newline\n",
       static_cast<long>(j + 1), setNumber);
}

// The line of one set: name, TAB, description, then a TAB before each gene,
// and the newline.  A set with a TAB or newline in a field is refused
// before anything of its line is written.  genes holds the genes' fields
// between sets, so that each CHARSXP is read once.
void writeLine(const SetView &set, long setNumber, std::vector<Field> *genes, LineBuffer *buffer,
               FILE *fp) {
  Field name = fieldOf(set.name);
  Field description = fieldOf(set.description);
  // Name, TAB, description, a TAB more when the description is empty and
  // no gene follows, the newline.
  size_t total = name.length + 1 + description.length + 2;
  genes->resize(static_cast<size_t>(set.geneCount));
  if (set.geneCount > 0) {
    // The genes' CHARSXPs lie all over R's heap: each is asked for a while
    // before it is read.
    const SEXP *gene = STRING_PTR_RO(set.genes);
    constexpr R_xlen_t kAhead = 16;
    for (R_xlen_t j = 0; j < kAhead && j < set.geneCount; j++) __builtin_prefetch(gene[j]);
    for (R_xlen_t j = 0; j < set.geneCount; j++) {
      if (j + kAhead < set.geneCount) __builtin_prefetch(gene[j + kAhead]);
      Field field = fieldOf(gene[j]);
      (*genes)[static_cast<size_t>(j)] = field;
      __builtin_prefetch(field.text);  // copied below, once the line's length is known
      total += 1 + field.length;
    }
  }

  char *line = buffer->room(total);
  char *at = copyField(line, name);
  if (at == nullptr) refuseName(setNumber);
  *at++ = '\t';
  at = copyField(at, description);
  if (at == nullptr) refuseDescription(setNumber);
  for (R_xlen_t j = 0; j < set.geneCount; j++) {
    *at++ = '\t';
    at = copyField(at, (*genes)[static_cast<size_t>(j)]);
    if (at == nullptr) refuseGene(j, setNumber);
  }
  // "name<TAB><TAB>" is how a set without description or genes reads back:
  // with one TAB the line would be a name alone, which is no set.
  if (description.length == 0 && set.geneCount == 0) *at++ = '\t';
  *at++ = '\n';
  fwrite(line, 1, static_cast<size_t>(at - line), fp);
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
    setvbuf(out.get(), nullptr, _IOFBF, kOutputBuffer);
    LineBuffer line;
    std::vector<Field> genes;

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
        set.name = Rf_protect(Rf_asChar(VECTOR_ELT(element, 0)));
        set.description = Rf_protect(Rf_asChar(VECTOR_ELT(element, 1)));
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
      FILE *fp = out.get();
      writeLine(set, static_cast<long>(i + 1), &genes, &line, fp);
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
