// Collapse of a probe-level matrix to gene symbols through a CHIP
// annotation.
//
// The CHIP side (ProbeMap): a probe id may have several CHIP rows, and a
// symbol field may name several genes ("A /// B"); a field names no gene
// when it is empty (after trimming spaces) or "---", and a part of a field
// between "///" names none when it is.  The map keeps the rows of each id
// in CHIP order, and finds the genes a row names when asked.
//
// The matrix side (Grouping): each row of the matrix joins the groups of
// the genes its probe gets under the rule (MultiGene):
//   - kFirst: the first gene of the probe's first CHIP row only (later rows
//     of the id are counted and passed over; a field naming several genes
//     gives the first, counted); the genes this leaves out of the result
//     are counted too;
//   - kAll: every gene any row of the probe names, each once, so that a
//     probe counts for each of its genes and no gene is left out for being
//     named beside another.
// Groups are numbered in the order their first row appears (a row's genes
// in CHIP order).  Rows whose probe is not in the CHIP, or has no gene,
// join no group and are counted.
//
// The values (collapse): for each sample, a group's value is the largest,
// median, mean or sum of its rows' values there, or the value of largest
// absolute value with its sign, computed as R computes max, median, mean
// and sum; NaN values are left out, and a group with none left gets
// `missing`.  For "max" and "abs_max" the row each value came from is
// given too.
#ifndef NORVELIO_FORMATS_COLLAPSE_H
#define NORVELIO_FORMATS_COLLAPSE_H

#include <cstdint>
#include <string>
#include <vector>

#include "rules.h"
#include "text_index.h"

namespace norvelio {

// The gene symbol the first rule takes from a CHIP symbol field: the field
// without spaces around, cut before the first "///"; empty when it names no
// gene (empty, or "---").  *several says whether it named more than one.
Span chipSymbol(const char *p, size_t n, bool *several);

// Every gene a CHIP symbol field names, in order: its parts between "///",
// without spaces around, those that are empty or "---" left out; appended
// to out.  A null text names none.
void chipGenes(const char *p, size_t n, std::vector<Span> *out);

// Which genes a probe that names several gets.
enum class MultiGene { kFirst, kAll };

class ProbeMap {
 public:
  // ids[i] and symbols[i] are the fields of CHIP row i; a null text stands
  // for a missing one (no symbol).  The texts must outlive the map.
  ProbeMap(const Span *ids, const Span *symbols, size_t rows);

  // The first CHIP row of a probe, or -1 when the CHIP has none.
  int32_t firstRow(const char *p, size_t n) const;
  // The symbol the first rule gives the probe of CHIP row `row` (a first
  // row): an empty span when that row names no gene.
  Span firstSymbol(int32_t row) const { return symbols_[static_cast<size_t>(row)]; }
  // The genes CHIP row `row` names (chipGenes), appended to out: found
  // when asked, since most rows of a CHIP are of probes a matrix lacks.
  void genesOf(int32_t row, std::vector<Span> *out) const {
    const Span &field = fields_[row];
    chipGenes(field.text, field.length, out);
  }
  // Whether the first row `row` may name a gene beside its first symbol
  // (false only when it surely does not).
  bool namesBeyondFirst(int32_t row) const;
  // The next row of the same id, or -1.
  int32_t nextRow(int32_t row) const { return next_[static_cast<size_t>(row)]; }

  Tally duplicateIds;  // CHIP rows whose id an earlier row has
  Tally severalSymbols;  // first rows naming several symbols ("A /// B")

 private:
  const Span *ids_;
  std::vector<Span> symbols_;      // per CHIP row, as chipSymbol gives it
  const Span *fields_;               // the symbol fields, per CHIP row
  std::vector<int32_t> next_;      // per CHIP row
  TextIndex index_;
};

// Which groups each row of a matrix joins: row i joins
// group[start[i]..start[i + 1]), none when the two are equal.
struct Memberships {
  std::vector<int32_t> start;  // rows + 1
  std::vector<int32_t> group;
};

struct Grouping {
  MultiGene rule = MultiGene::kFirst;
  Memberships rows;
  std::vector<Span> symbols;      // per group
  std::vector<int32_t> symbolRows;  // per group: the CHIP row its symbol was taken from
  Tally notInChip, noSymbol;      // matrix rows, by probe id
  Tally leftOut;                  // the first rule: genes of the matrix's probes in no group
  Tally shared;                   // the all rule: matrix rows that join several groups
};

// Groups the rows of a matrix whose row names are probes[0..rows), under
// the rule.
Grouping groupProbes(const ProbeMap &map, const Span *probes, size_t rows, MultiGene rule);

// One sentence per kind of probe the collapse passed over, cut short or
// gave to several genes, and the genes it left out, for the caller's
// warning; empty when none.
std::string collapseReport(const ProbeMap &map, const Grouping &grouping);

enum class CollapseMode { kMax, kMedian, kMean, kSum, kAbsMax };

// No row gave the value (every value of the group was NaN).
constexpr int32_t kNoRow = INT32_MIN;

// x: rows x columns, column after column; out: groups x columns.  A row
// joins the groups `rows` gives it (rows.start has rows + 1 entries, each
// group below `groups`).  source, when not null (max-type modes), gets for
// each value of out the row of x it came from, counted from 1, or kNoRow.
void collapse(const double *x, int64_t rows, int64_t columns, const Memberships &memberships,
              int32_t groups, CollapseMode mode, double missing, double *out, int32_t *source);

}  // namespace norvelio

#endif
