#include "collapse.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "summary.h"

namespace norvelio {

Span chipSymbol(const char *p, size_t n, bool *several) {
  *several = false;
  if (p == nullptr) return {"", 0};
  Span s = trimmed(p, n);
  for (size_t i = 0; i + 3 <= s.length; i++) {
    if (memcmp(s.text + i, "///", 3) != 0) continue;
    Span rest = trimmed(s.text + i + 3, s.length - i - 3);
    *several = rest.length > 0;
    s = trimmed(s.text, i);
    break;
  }
  if (s.length == 3 && memcmp(s.text, "---", 3) == 0) s.length = 0;
  if (s.length == 0) *several = false;
  return s;
}

ProbeMap::ProbeMap(const Span *ids, const Span *symbols, size_t rows) : ids_(ids), index_(rows) {
  symbols_.resize(rows);
  auto textOf = [this](int32_t k) { return ids_[k]; };
  for (size_t i = 0; i < rows; i++) {
    const Span &id = ids[i];
    if (index_.findOrHold(id.text, id.length, static_cast<int32_t>(i), textOf) >= 0) {
      duplicateIds.add(static_cast<int64_t>(i) + 1, id.text, id.length);
      continue;
    }
    bool several = false;
    symbols_[i] = chipSymbol(symbols[i].text, symbols[i].length, &several);
    if (several) severalSymbols.add(static_cast<int64_t>(i) + 1, id.text, id.length);
  }
}

Span ProbeMap::symbolOf(const char *p, size_t n) const {
  int32_t row = index_.find(p, n, [this](int32_t k) { return ids_[k]; });
  return row < 0 ? Span{nullptr, 0} : symbols_[static_cast<size_t>(row)];
}

Grouping groupProbes(const ProbeMap &map, const Span *probes, size_t rows) {
  Grouping g;
  g.rowGroup.assign(rows, -1);
  TextIndex index(rows);
  auto textOf = [&g](int32_t k) { return g.symbols[static_cast<size_t>(k)]; };
  for (size_t i = 0; i < rows; i++) {
    Span symbol = map.symbolOf(probes[i].text, probes[i].length);
    if (symbol.text == nullptr) {
      g.notInChip.add(static_cast<int64_t>(i) + 1, probes[i].text, probes[i].length);
      continue;
    }
    if (symbol.length == 0) {
      g.noSymbol.add(static_cast<int64_t>(i) + 1, probes[i].text, probes[i].length);
      continue;
    }
    int32_t next = static_cast<int32_t>(g.symbols.size());
    g.symbols.push_back(symbol);
    int32_t found = index.findOrHold(symbol.text, symbol.length, next, textOf);
    if (found >= 0) g.symbols.pop_back();
    g.rowGroup[i] = found >= 0 ? found : next;
  }
  return g;
}

namespace {
void sentence(std::string *out, const Tally &t, const char *one, const char *many, const char *where) {
  if (t.count == 0) return;
  if (!out->empty()) out->append("; ");
  char head[200];
  snprintf(head, sizeof head, "%lld %s (first: %s %lld, probe '", static_cast<long long>(t.count),
           t.count == 1 ? one : many, where, static_cast<long long>(t.line));
  out->append(head);
  out->append(t.text, 0, 80);
  out->append("')");
}
}  // namespace

std::string collapseReport(const ProbeMap &map, const Grouping &grouping) {
  std::string out;
  sentence(&out, grouping.notInChip, "probe of the matrix is not in the CHIP and was dropped",
           "probes of the matrix are not in the CHIP and were dropped", "row");
  sentence(&out, grouping.noSymbol, "probe has no gene symbol in the CHIP and was dropped",
           "probes have no gene symbol in the CHIP and were dropped", "row");
  sentence(&out, map.duplicateIds, "CHIP row repeats a probe id, the first row of each id kept",
           "CHIP rows repeat a probe id, the first row of each id kept", "CHIP data row");
  sentence(&out, map.severalSymbols, "probe is annotated with several symbols, the first taken",
           "probes are annotated with several symbols, the first taken", "CHIP data row");
  return out;
}

void collapse(const double *x, int64_t rows, int64_t columns, const std::vector<int32_t> &rowGroup,
              int32_t groups, CollapseMode mode, double missing, double *out, int32_t *source) {
  // The rows of each group side by side, in row order: members[start[g]..
  // start[g + 1]).
  std::vector<int32_t> start(static_cast<size_t>(groups) + 1, 0);
  for (int64_t i = 0; i < rows; i++)
    if (rowGroup[i] >= 0) start[rowGroup[i] + 1]++;
  for (int32_t g = 0; g < groups; g++) start[g + 1] += start[g];
  std::vector<int32_t> members(static_cast<size_t>(start[groups]));
  {
    std::vector<int32_t> at(start.begin(), start.end() - 1);
    for (int64_t i = 0; i < rows; i++)
      if (rowGroup[i] >= 0) members[at[rowGroup[i]]++] = static_cast<int32_t>(i);
  }
  size_t largest = 0;
  for (int32_t g = 0; g < groups; g++)
    if (static_cast<size_t>(start[g + 1] - start[g]) > largest) largest = static_cast<size_t>(start[g + 1] - start[g]);
  std::vector<double> kept(largest);

  for (int64_t j = 0; j < columns; j++) {
    const double *column = x + j * rows;
    double *to = out + j * static_cast<int64_t>(groups);
    int32_t *from = source != nullptr ? source + j * static_cast<int64_t>(groups) : nullptr;
    for (int32_t g = 0; g < groups; g++) {
      const int32_t *m = members.data() + start[g];
      const int32_t count = start[g + 1] - start[g];
      if (mode == CollapseMode::kMax || mode == CollapseMode::kAbsMax) {
        // The first row of the largest value (or absolute value) wins.
        int32_t best = -1;
        double bestKey = 0;
        for (int32_t k = 0; k < count; k++) {
          double v = column[m[k]];
          if (std::isnan(v)) continue;
          double key = mode == CollapseMode::kMax ? v : std::fabs(v);
          if (best < 0 || key > bestKey) best = m[k], bestKey = key;
        }
        to[g] = best < 0 ? missing : column[best];
        if (from != nullptr) from[g] = best < 0 ? kNoRow : best + 1;
        continue;
      }
      size_t n = 0;
      for (int32_t k = 0; k < count; k++) {
        double v = column[m[k]];
        if (!std::isnan(v)) kept[n++] = v;
      }
      if (n == 0) {
        to[g] = missing;
        continue;
      }
      switch (mode) {
        case CollapseMode::kMedian:
          to[g] = n == 1 ? kept[0] : medianOf(kept.data(), n);
          break;
        case CollapseMode::kMean:
          to[g] = n == 1 ? kept[0] : meanOf(kept.data(), n);
          break;
        default:
          to[g] = sumOf(kept.data(), n);
          break;
      }
    }
  }
}

}  // namespace norvelio
