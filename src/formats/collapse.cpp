#include "collapse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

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

namespace {

// The median of a few values, n >= 1 (x is reordered): small groups, the
// most of a CHIP's, are sorted in place.
inline double smallMedian(double *x, size_t n) {
  if (n == 1) return x[0];
  if (n == 3) return std::max(std::min(x[0], x[1]), std::min(std::max(x[0], x[1]), x[2]));
  if (n == 2 || n == 4) {
    // Without branches: the two middle values of four (of two, the two).
    double pair[2] = {x[0], x[1]};
    if (n == 4) {
      double a = std::min(x[0], x[1]), b = std::max(x[0], x[1]);
      double c = std::min(x[2], x[3]), d = std::max(x[2], x[3]);
      double inner = std::max(a, c), outer = std::min(b, d);
      pair[0] = std::min(inner, outer);
      pair[1] = std::max(inner, outer);
    }
    return meanOf(pair, 2);
  }
  if (n > 16) return medianOf(x, n);
  for (size_t i = 1; i < n; i++) {
    double v = x[i];
    size_t k = i;
    for (; k > 0 && x[k - 1] > v; k--) x[k] = x[k - 1];
    x[k] = v;
  }
  if (n % 2 == 1) return x[n / 2];
  double pair[2] = {x[n / 2 - 1], x[n / 2]};
  return meanOf(pair, 2);
}

struct Layout {
  std::vector<int32_t> start;    // group g's rows: members[start[g]..start[g + 1])
  std::vector<int32_t> members;  // rows, group after group, in row order
  std::vector<int32_t> place;    // per row: its place in members, or -1
};

// Collapses columns [first, last), with buffer (room for every member)
// its own.
void collapseColumns(const double *x, int64_t rows, int64_t first, int64_t last, const Layout &l,
                     int32_t groups, CollapseMode mode, double missing, double *out, int32_t *source,
                     double *buffer) {
  const int32_t *place = l.place.data();
  for (int64_t j = first; j < last; j++) {
    // The column's values side by side by group: read in order, written
    // to their places.
    const double *column = x + j * rows;
    for (int64_t i = 0; i < rows; i++)
      if (place[i] >= 0) buffer[place[i]] = column[i];
    double *to = out + j * static_cast<int64_t>(groups);
    int32_t *from = source != nullptr ? source + j * static_cast<int64_t>(groups) : nullptr;
    for (int32_t g = 0; g < groups; g++) {
      const int32_t begin = l.start[g], end = l.start[g + 1];
      if (mode == CollapseMode::kMax || mode == CollapseMode::kAbsMax) {
        // The first row of the largest value (or absolute value) wins.
        int32_t best = -1;
        double bestKey = 0;
        for (int32_t k = begin; k < end; k++) {
          double v = buffer[k];
          if (std::isnan(v)) continue;
          double key = mode == CollapseMode::kMax ? v : std::fabs(v);
          if (best < 0 || key > bestKey) best = k, bestKey = key;
        }
        to[g] = best < 0 ? missing : buffer[best];
        if (from != nullptr) from[g] = best < 0 ? kNoRow : l.members[best] + 1;
        continue;
      }
      // The values that are numbers, moved to the front of the group's.
      double *v = buffer + begin;
      size_t n = 0;
      for (int32_t k = 0; k < end - begin; k++)
        if (!std::isnan(v[k])) v[n++] = v[k];
      if (n == 0) {
        to[g] = missing;
        continue;
      }
      switch (mode) {
        case CollapseMode::kMedian:
          to[g] = smallMedian(v, n);
          break;
        case CollapseMode::kMean:
          to[g] = n == 1 ? v[0] : meanOf(v, n);
          break;
        default:
          to[g] = sumOf(v, n);
          break;
      }
    }
  }
}

}  // namespace

void collapse(const double *x, int64_t rows, int64_t columns, const std::vector<int32_t> &rowGroup,
              int32_t groups, CollapseMode mode, double missing, double *out, int32_t *source) {
  Layout l;
  l.start.assign(static_cast<size_t>(groups) + 1, 0);
  for (int64_t i = 0; i < rows; i++)
    if (rowGroup[i] >= 0) l.start[rowGroup[i] + 1]++;
  for (int32_t g = 0; g < groups; g++) l.start[g + 1] += l.start[g];
  l.members.resize(static_cast<size_t>(l.start[groups]));
  l.place.assign(static_cast<size_t>(rows), -1);
  {
    std::vector<int32_t> at(l.start.begin(), l.start.end() - 1);
    for (int64_t i = 0; i < rows; i++) {
      if (rowGroup[i] < 0) continue;
      l.place[i] = at[rowGroup[i]]++;
      l.members[l.place[i]] = static_cast<int32_t>(i);
    }
  }
  // A large matrix is shared with a second thread, half the columns each;
  // the two write to separate columns of out and source.  Nothing the
  // thread runs allocates or throws.
  const int64_t half = rows * columns >= (int64_t(1) << 20) && columns >= 2 ? columns / 2 : 0;
  std::vector<double> buffers(2 * l.members.size() + 2);
  double *mine = buffers.data(), *theirs = buffers.data() + l.members.size() + 1;
  std::thread second;
  if (half > 0) {
    try {
      second = std::thread(collapseColumns, x, rows, int64_t(0), half, std::cref(l), groups, mode,
                           missing, out, source, theirs);
    } catch (const std::system_error &) {
      collapseColumns(x, rows, 0, half, l, groups, mode, missing, out, source, mine);
    }
  }
  collapseColumns(x, rows, half, columns, l, groups, mode, missing, out, source, mine);
  if (second.joinable()) second.join();
}

}  // namespace norvelio
