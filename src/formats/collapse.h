// Collapse of a probe-level matrix to gene symbols through a CHIP
// annotation.
//
// The CHIP side (ProbeMap): each probe id gets the symbol of its first row
// in the CHIP (later rows of the same id are counted and passed over).  A
// symbol field names no gene when it is empty (after trimming spaces) or
// "---"; a field naming several genes ("A /// B") gives the probe to its
// first symbol, counted.
//
// The matrix side (Grouping): each row of the matrix whose probe has a
// symbol joins that symbol's group; groups are numbered in the order their
// first row appears.  Rows whose probe is not in the CHIP, or has no
// symbol, join no group and are counted.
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

// The gene symbol a CHIP symbol field gives its probe: the field without
// spaces around, cut before the first "///"; empty when it names no gene
// (empty, or "---").  *several says whether it named more than one.
Span chipSymbol(const char *p, size_t n, bool *several);

class ProbeMap {
 public:
  // ids[i] and symbols[i] are the fields of CHIP row i; a null text stands
  // for a missing one (no symbol).  The texts must outlive the map.
  ProbeMap(const Span *ids, const Span *symbols, size_t rows);

  // The symbol of a probe; {nullptr, 0} when the CHIP has no row for it;
  // an empty span when its row names no gene.
  Span symbolOf(const char *p, size_t n) const;

  Tally duplicateIds;  // CHIP rows whose id an earlier row has
  Tally severalSymbols;  // probes named with several symbols ("A /// B")

 private:
  const Span *ids_;
  std::vector<Span> symbols_;  // per CHIP row, as chipSymbol gives it
  TextIndex index_;
};

struct Grouping {
  std::vector<int32_t> rowGroup;  // per matrix row: its group, or -1
  std::vector<Span> symbols;      // per group
  Tally notInChip, noSymbol;      // matrix rows, by probe id
};

// Groups the rows of a matrix whose row names are probes[0..rows).
Grouping groupProbes(const ProbeMap &map, const Span *probes, size_t rows);

// One sentence per kind of probe the collapse passed over or cut short,
// for the caller's warning; empty when none.
std::string collapseReport(const ProbeMap &map, const Grouping &grouping);

enum class CollapseMode { kMax, kMedian, kMean, kSum, kAbsMax };

// No row gave the value (every value of the group was NaN).
constexpr int32_t kNoRow = INT32_MIN;

// x: rows x columns, column after column; out: groups x columns.  source,
// when not null (max-type modes), gets for each value of out the row of x
// it came from, counted from 1, or kNoRow.
void collapse(const double *x, int64_t rows, int64_t columns, const std::vector<int32_t> &rowGroup,
              int32_t groups, CollapseMode mode, double missing, double *out, int32_t *source);

}  // namespace norvelio

#endif
