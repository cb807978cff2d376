// c_write_gmt: a gene-set list to a GMT file, one line per set, through the
// writers' sink: the file is replaced only once every set is written, and
// compressed as its name asks.  Each line follows the GMT line rule
// (formats/gmt.h), so that the file reads back as the same sets.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../formats/gmt.h"
#include "arguments.h"
#include "boundary.h"
#include "gmt_check.h"
#include "holders.h"
#include "output.h"
#include "routines.h"

namespace norvelio {
namespace {

// What the writer needs of one list element, taken in one protected step.
struct SetView {
  bool tooShort = false;
  SEXP element = R_NilValue;
  SEXP name = R_NilValue;         // CHARSXPs
  SEXP description = R_NilValue;
  SEXP genes = R_NilValue;
  R_xlen_t geneCount = 0;
};

// A text's bytes, taken from its CHARSXP once.
gmt::Field fieldOf(SEXP x) { return {R_CHAR(x), static_cast<size_t>(LENGTH(x))}; }

// Copies a gene to at, unless the line cannot hold it (see gmt.h).
// Returns the end of the copy, or null.
inline char *copyGene(char *at, gmt::Field gene) {
  if (gene.length == 0) return nullptr;
  for (size_t k = 0; k < gene.length; k++) {
    char c = gene.text[k];
    if (gmt::breaksField(c)) return nullptr;
    at[k] = c;
  }
  return at + gene.length;
}

// The line of one set: name, TAB, description, then a TAB before each gene
// (and the TAB that marks an empty description when there are none), and
// the newline.  A set the line cannot hold is refused, in the words of
// write_gmt()'s check, before anything of its line is written.  genes holds
// the genes' fields between sets, so that each CHARSXP is read once.
void writeLine(const SetView &set, R_xlen_t i, std::vector<gmt::Field> *genes, Sink &out) {
  gmt::Field name = fieldOf(set.name);
  gmt::Field description = fieldOf(set.description);
  gmt::Fault fault = gmt::nameFault(name, i == 0);
  if (fault != gmt::Fault::kNone) fail("%s", gmtFieldProblem(i, set.element, "name", fault).c_str());
  fault = gmt::descriptionFault(description);
  if (fault != gmt::Fault::kNone)
    fail("%s", gmtFieldProblem(i, set.element, "description", fault).c_str());
  const bool closingTab = gmt::endsWithTab(description.length, static_cast<size_t>(set.geneCount));
  size_t total = name.length + 1 + description.length + 1 + (closingTab ? 1 : 0);
  genes->resize(static_cast<size_t>(set.geneCount));
  if (set.geneCount > 0) {
    // The genes' CHARSXPs lie all over R's heap: each is asked for a while
    // before it is read.
    const SEXP *gene = STRING_PTR_RO(set.genes);
    constexpr R_xlen_t kAhead = 16;
    for (R_xlen_t j = 0; j < kAhead && j < set.geneCount; j++) __builtin_prefetch(gene[j]);
    for (R_xlen_t j = 0; j < set.geneCount; j++) {
      if (j + kAhead < set.geneCount) __builtin_prefetch(gene[j + kAhead]);
      gmt::Field field = fieldOf(gene[j]);
      (*genes)[static_cast<size_t>(j)] = field;
      __builtin_prefetch(field.text);  // copied below, once the line's length is known
      total += 1 + field.length;
    }
  }

  char *at = out.room(total);
  memcpy(at, name.text, name.length);
  at += name.length;
  *at++ = '\t';
  memcpy(at, description.text, description.length);
  at += description.length;
  for (R_xlen_t j = 0; j < set.geneCount; j++) {
    *at++ = '\t';
    gmt::Field gene = (*genes)[static_cast<size_t>(j)];
    at = copyGene(at, gene);
    if (at == nullptr) fail("%s", gmtGeneProblem(i, set.element, j, gmt::geneFault(gene)).c_str());
  }
  if (closingTab) *at++ = '\t';
  *at++ = '\n';
  out.advance(at);
}

// Opens the file.  Called directly, the routine keeps its published words
// for a target that cannot be opened, whatever the reason (no such folder,
// a folder it cannot write to, a link it refuses): exactly "File '<f>'
// cannot be created for writing.\n", with nothing printed, as callers of
// the routine match it.  The package's write_gmt() (quiet mode) keeps the
// sink's text, reason included.  Running out of memory or an interrupt
// goes on as it came.
void openGmt(std::optional<Sink> *out, const char *name) {
  if (quietConsole) {
    out->emplace(name, "GMT");
    return;
  }
  struct Quiet {
    Quiet() { quietConsole = 1; }
    ~Quiet() { quietConsole = 0; }
  };
  try {
    Quiet quiet;
    out->emplace(name, "GMT");
  } catch (const Abandoned &e) {
    if (e.cause() == AbandonCause::kOther)
      failAs(Failure::kWrite, "File '%s' cannot be created for writing.\n", name);
    dieAgain(e);
  }
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_write_gmt(SEXP list, SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyAsChar(file));
    LetRInterruptWrites interrupts;
    std::optional<Sink> opened;
    openGmt(&opened, fileName.get());
    Sink &out = *opened;
    std::vector<gmt::Field> genes;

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
        set.element = element;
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
        fail("Invalid GMT format: each GMT-list item must have at least 3 elements: name, "
             "description and genes\n");
      }
      writeLine(set, i, &genes, out);
      Rf_unprotect(2);
    }

    out.commit();
    return R_NilValue;
  });
}
