// c_read_gmt: a GMT file into a named list of gene sets.
// c_read_gmt_columns(file, long): the same sets as columns, for the other
//   shapes: list(name, description, genes, repeats, sizes), genes a list of
//   character vectors, one per set (with long TRUE one character vector of
//   every set's genes in turn), repeats how many genes of each set repeat
//   one before them in the set, sizes how many genes each set has.
//
// Each line is taken apart by the GMT line rule (formats/gmt.h), the one
// the writer follows: a set's fields, or no set.  The genes of a file
// repeat from set to set, so each distinct gene is given a number when it
// is first met and its CHARSXP is made once; a set is then its genes'
// numbers, and a gene listed again in a set is one whose number the set
// has met already.  R's objects are made a batch of lines at a time, each
// set's at its final size; the sets wait in a growing list until the end
// of the file, when the result is allocated at its final length.  The long
// shape keeps only the numbers until then, and stores each gene once,
// straight into the result.

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../formats/gmt.h"
#include "../formats/text_index.h"
#include "boundary.h"
#include "growing_vector.h"
#include "input.h"
#include "r_shapes.h"
#include "reader.h"
#include "routines.h"

namespace norvelio {
namespace {

SEXP makeString(const Span &s) {
  SEXP text = Rf_protect(charsxp(s));
  SEXP string = Rf_ScalarString(text);
  Rf_unprotect(1);
  return string;
}

// The distinct genes of one read, numbered from 0 in the order first met,
// each with the one CHARSXP made for it.  The index finds a gene by its
// text, here a copy of each distinct gene held together with its number
// and the last set it was met in: a gene met again costs a look at one
// slot of the index and at one place in these copies, where R's CHARSXPs
// lie all over its heap.  Its CHARSXP is made by makeNew(), in R's turn,
// and kept protected here.  The index never stops holding texts, so equal
// genes always have equal numbers.
class GeneNumbers {
 public:
  // Outside R; may fail or run out of memory.  Appends the numbers of the
  // genes of set `set` (sets counted from 0) to *numbers; returns how many
  // of them the set met before.  The lookups are overlapped: each gene's
  // slot in the index, and then the gene that slot holds, are asked for
  // some genes ahead of the lookup that reads them.
  int numberSet(const Span *genes, size_t count, int64_t set, std::vector<int32_t> *numbers) {
    constexpr size_t kAhead = 8;
    tags_.resize(count);
    int repeated = 0;
    for (size_t i = 0; i < count + 2 * kAhead; i++) {
      if (i < count) {
        tags_[i] = TextIndex::tagOf(genes[i].text, genes[i].length);
        index_.prefetch(tags_[i]);
      }
      if (i >= kAhead && i - kAhead < count) {
        int32_t first = index_.firstItem(tags_[i - kAhead]);
        if (first >= 0) __builtin_prefetch(&words_[static_cast<size_t>(first)]);
      }
      if (i >= 2 * kAhead) {
        size_t k = i - 2 * kAhead;
        bool again;
        numbers->push_back(numberOf(tags_[k], genes[k], set, &again));
        if (again) repeated++;
      }
    }
    return repeated;
  }

  // Inside R.
  void start() { kept_.start(STRSXP); }
  void makeNew() {
    for (; made_ < chars_.size(); made_++) {
      SEXP c = charsxp(textOf(static_cast<int32_t>(madeAt_)));
      kept_.push(c);
      chars_[made_] = c;
      madeAt_ += kGeneWords + (geneAt(static_cast<int32_t>(madeAt_))->length + 7) / 8;
    }
  }
  SEXP charOf(int32_t number) const { return chars_[static_cast<size_t>(number)]; }

 private:
  // The number of a gene of set `set`, its text hashed to tag; *again
  // tells whether the set met it before.
  int32_t numberOf(uint32_t tag, Span text, int64_t set, bool *again) {
    const size_t at = words_.size();
    if (at > static_cast<size_t>(INT32_MAX) || chars_.size() == static_cast<size_t>(INT32_MAX))
      fail("more distinct genes than a read can hold");
    int32_t found = index_.findOrHold(tag, text.text, text.length, static_cast<int32_t>(at),
                                      [this](int32_t k) { return textOf(k); });
    if (found >= 0) {
      Gene *gene = geneAt(found);
      *again = gene->lastSet == set;
      gene->lastSet = set;
      return gene->number;
    }
    const int32_t number = static_cast<int32_t>(chars_.size());
    words_.resize(at + kGeneWords + (text.length + 7) / 8);
    Gene *gene = geneAt(static_cast<int32_t>(at));
    *gene = Gene{number, static_cast<uint32_t>(text.length), set};
    if (text.length > 0) memcpy(gene + 1, text.text, text.length);
    chars_.push_back(nullptr);
    *again = false;
    return number;
  }

  struct Gene {
    int32_t number;
    uint32_t length;
    int64_t lastSet;
    // the text follows
  };
  static constexpr size_t kGeneWords = sizeof(Gene) / 8;

  Gene *geneAt(int32_t word) { return reinterpret_cast<Gene *>(&words_[static_cast<size_t>(word)]); }
  const Gene *geneAt(int32_t word) const {
    return reinterpret_cast<const Gene *>(&words_[static_cast<size_t>(word)]);
  }
  Span textOf(int32_t word) const {
    const Gene *gene = geneAt(word);
    return Span{reinterpret_cast<const char *>(gene + 1), gene->length};
  }

  TextIndex index_;
  std::vector<uint32_t> tags_;   // of the set being numbered
  std::vector<uint64_t> words_;  // each distinct gene: a Gene, its text
  std::vector<SEXP> chars_;      // null until made
  size_t made_ = 0;
  size_t madeAt_ = 0;  // the word of the first gene not made
  GrowingVector kept_;
};

// What a read keeps of the sets: per batch their names, descriptions and
// gene numbers, per file each set's number of genes and of genes listed
// again.
struct GmtSets {
  GeneNumbers genes;
  // The genes of the batch's sets in turn; with keepNumbers, of every set
  // read so far.
  std::vector<int32_t> numbers;
  bool keepNumbers = false;
  std::vector<Span> names, descriptions;  // of the batch
  std::vector<int> sizes, repeats;        // of every set
  std::vector<Span> line;                 // the genes of the set being parsed
};

// Reads the GMT file a batch at a time into *sets: once the sets of a batch
// are parsed, onBatch(first, count, numbers) runs inside rcall(), with the
// CHARSXPs of their genes made, for the sets first .. first + count - 1 of
// the file; numbers points at the genes of set `first`, those of each
// later set following.
template <typename OnBatch>
void readGmtSets(SEXP file, GmtSets *sets, OnBatch &&onBatch) {
  size_t batchFirst = 0;
  size_t batchNumbers = 0;  // where the batch's genes begin in numbers
  auto parse = [&](char *line, size_t length) {
    const int64_t set = static_cast<int64_t>(sets->sizes.size());
    int field = 0;
    sets->line.clear();
    int n = gmt::splitLine(line, length, [&](gmt::Field f) {
      switch (field++) {
        case 0:
          sets->names.push_back(Span{f.text, f.length});
          break;
        case 1:
          sets->descriptions.push_back(Span{f.text, f.length});
          break;
        default:
          sets->line.push_back(Span{f.text, f.length});
      }
    });
    if (n <= 0) return;
    sets->repeats.push_back(sets->genes.numberSet(sets->line.data(), sets->line.size(), set, &sets->numbers));
    sets->sizes.push_back(n - 2);
  };
  auto toR = [&] {
    sets->genes.makeNew();
    size_t count = sets->names.size();
    onBatch(batchFirst, count, sets->numbers.data() + batchNumbers);
    batchFirst += count;
    sets->names.clear();
    sets->descriptions.clear();
    if (sets->keepNumbers)
      batchNumbers = sets->numbers.size();
    else
      sets->numbers.clear();
  };
  rcall([&] { sets->genes.start(); });
  InputLines lines(openInput(file, "file"));
  lines.batches(parse, toR);
}

// Stores the genes of the numbers in v.  Storing a CHARSXP reads and
// writes its header, and the genes' CHARSXPs lie all over R's heap: each
// is asked for some genes ahead.
void fillGenes(SEXP v, const GeneNumbers &genes, const int32_t *numbers, R_xlen_t n) {
  constexpr R_xlen_t kAhead = 16;
  for (R_xlen_t i = 0; i < n; i++) {
    if (i + kAhead < n) __builtin_prefetch(genes.charOf(numbers[i + kAhead]));
    SET_STRING_ELT(v, i, genes.charOf(numbers[i]));
  }
}

// The genes of one set, from their numbers.
SEXP geneVector(const GeneNumbers &genes, const int32_t *numbers, int n) {
  SEXP v = Rf_allocVector(STRSXP, n);
  fillGenes(v, genes, numbers, n);
  return v;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_gmt(SEXP file) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    GrowingVector sets;
    GmtSets read;
    Preserved componentNames;
    rcall([&] {
      sets.start(VECSXP);
      componentNames.set(namesOf({"name", "description", "genes"}));
    });
    readGmtSets(file, &read, [&](size_t first, size_t count, const int32_t *numbers) {
      for (size_t s = 0; s < count; s++) {
        int n = read.sizes[first + s];
        SEXP set = Rf_protect(Rf_allocVector(VECSXP, 3));
        SET_VECTOR_ELT(set, 2, geneVector(read.genes, numbers, n));
        SET_VECTOR_ELT(set, 0, makeString(read.names[s]));
        SET_VECTOR_ELT(set, 1, makeString(read.descriptions[s]));
        Rf_setAttrib(set, R_NamesSymbol, componentNames);
        sets.push(set);
        Rf_unprotect(1);
        numbers += n;
      }
    });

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
      Rf_unprotect(2);
      return result;
    });
  });
}

extern "C" SEXP c_read_gmt_columns(SEXP file, SEXP longShape) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    const bool asLong = rcall([&] { return Rf_asLogical(longShape) == TRUE; });
    GrowingVector names, descriptions, genes;
    GmtSets read;
    read.keepNumbers = asLong;
    rcall([&] {
      names.start(STRSXP);
      descriptions.start(STRSXP);
      if (!asLong) genes.start(VECSXP);
    });
    readGmtSets(file, &read, [&](size_t first, size_t count, const int32_t *numbers) {
      for (size_t s = 0; s < count; s++) {
        names.push(charsxp(read.names[s]));
        descriptions.push(charsxp(read.descriptions[s]));
      }
      if (asLong) return;
      for (size_t s = 0; s < count; s++) {
        int n = read.sizes[first + s];
        genes.push(geneVector(read.genes, numbers, n));
        numbers += n;
      }
    });

    return rcall([&] {
      R_xlen_t n = names.size();
      SEXP result = Rf_protect(Rf_allocVector(VECSXP, 5));
      Rf_setAttrib(result, R_NamesSymbol, namesOf({"name", "description", "genes", "repeats", "sizes"}));
      SEXP nameVector = Rf_allocVector(STRSXP, n);
      SET_VECTOR_ELT(result, 0, nameVector);
      SEXP descriptionVector = Rf_allocVector(STRSXP, n);
      SET_VECTOR_ELT(result, 1, descriptionVector);
      for (R_xlen_t j = 0; j < n; j++) {
        SET_STRING_ELT(nameVector, j, names.stringAt(j));
        SET_STRING_ELT(descriptionVector, j, descriptions.stringAt(j));
      }
      if (asLong) {
        R_xlen_t m = static_cast<R_xlen_t>(read.numbers.size());
        SEXP geneVector = Rf_allocVector(STRSXP, m);
        SET_VECTOR_ELT(result, 2, geneVector);
        fillGenes(geneVector, read.genes, read.numbers.data(), m);
      } else {
        SEXP geneList = Rf_allocVector(VECSXP, n);
        SET_VECTOR_ELT(result, 2, geneList);
        for (R_xlen_t j = 0; j < n; j++) SET_VECTOR_ELT(geneList, j, genes.elementAt(j));
      }
      SEXP countVector = Rf_allocVector(INTSXP, n);
      SET_VECTOR_ELT(result, 3, countVector);
      SEXP sizeVector = Rf_allocVector(INTSXP, n);
      SET_VECTOR_ELT(result, 4, sizeVector);
      if (n > 0) {
        memcpy(INTEGER(countVector), read.repeats.data(), sizeof(int) * static_cast<size_t>(n));
        memcpy(INTEGER(sizeVector), read.sizes.data(), sizeof(int) * static_cast<size_t>(n));
      }
      Rf_unprotect(1);
      return result;
    });
  });
}
