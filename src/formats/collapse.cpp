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

void chipGenes(const char *p, size_t n, std::vector<Span> *out) {
  if (p == nullptr) return;
  size_t from = 0;
  for (;;) {
    // The next "///", found by its first slash (a field is a few bytes:
    // a plain loop, not a call per field).
    size_t cut = from;
    while (cut + 3 <= n && !(p[cut] == '/' && p[cut + 1] == '/' && p[cut + 2] == '/')) cut++;
    const bool last = cut + 3 > n;
    if (last) cut = n;
    Span part = trimmed(p + from, cut - from);
    if (part.length > 0 && !(part.length == 3 && memcmp(part.text, "---", 3) == 0)) out->push_back(part);
    if (last) return;
    from = cut + 3;
  }
}

ProbeMap::ProbeMap(const Span *ids, const Span *symbols, size_t rows)
    : ids_(ids), fields_(symbols), index_(rows) {
  symbols_.resize(rows);
  next_.assign(rows, -1);
  // Per first row of an id: the last row of that id met so far.
  std::vector<int32_t> last(rows, -1);
  auto textOf = [this](int32_t k) { return ids_[k]; };
  // Each id is hashed, and its slot asked for, a few rows before it is
  // looked up: the index holds every row without growing.
  constexpr size_t kAhead = 8;
  uint32_t tags[kAhead];
  auto tagAt = [&](size_t k) {
    uint32_t tag = TextIndex::tagOf(ids[k].text, ids[k].length);
    index_.prefetch(tag);
    return tag;
  };
  for (size_t k = 0; k < rows && k < kAhead; k++) tags[k] = tagAt(k);
  for (size_t i = 0; i < rows; i++) {
    const uint32_t tag = tags[i % kAhead];
    if (i + kAhead < rows) tags[i % kAhead] = tagAt(i + kAhead);
    const Span &id = ids[i];
    int32_t first = index_.findOrHold(tag, id.text, id.length, static_cast<int32_t>(i), textOf);
    if (first >= 0) {
      duplicateIds.add(static_cast<int64_t>(i) + 1, id.text, id.length);
      next_[static_cast<size_t>(last[first])] = static_cast<int32_t>(i);
      last[first] = static_cast<int32_t>(i);
      continue;
    }
    last[i] = static_cast<int32_t>(i);
    bool several = false;
    symbols_[i] = chipSymbol(symbols[i].text, symbols[i].length, &several);
    if (several) severalSymbols.add(static_cast<int64_t>(i) + 1, id.text, id.length);
  }
}

int32_t ProbeMap::firstRow(const char *p, size_t n) const {
  return index_.find(p, n, [this](int32_t k) { return ids_[k]; });
}

bool ProbeMap::namesBeyondFirst(int32_t row) const {
  const Span &field = fields_[row];
  if (field.text == nullptr) return false;
  // The first symbol starts where the trimmed field does: the field names
  // nothing more when the symbol is all of it.  A field without a symbol
  // names a gene only past a "///" ("--- /// B"), more than three bytes.
  Span whole = trimmed(field.text, field.length);
  Span first = symbols_[static_cast<size_t>(row)];
  return first.length > 0 ? whole.length != first.length : whole.length > 3;
}

Grouping groupProbes(const ProbeMap &map, const Span *probes, size_t rows, MultiGene rule) {
  Grouping g;
  g.rule = rule;
  g.rows.start.assign(rows + 1, 0);
  g.rows.group.reserve(rows);
  std::vector<int32_t> &joins = g.rows.group;
  TextIndex index(rows);
  auto textOf = [&g](int32_t k) { return g.symbols[static_cast<size_t>(k)]; };
  auto groupOf = [&](Span symbol, int32_t row) {
    int32_t next = static_cast<int32_t>(g.symbols.size());
    g.symbols.push_back(symbol);
    int32_t found = index.findOrHold(symbol.text, symbol.length, next, textOf);
    if (found >= 0) {
      g.symbols.pop_back();
      return found;
    }
    g.symbolRows.push_back(row);
    return next;
  };
  // The first rule: every gene the probes of the matrix name, with the
  // matrix row that named it first, to count those no group gets.
  std::vector<Span> named, genes;
  std::vector<int64_t> namedAt;
  for (size_t i = 0; i < rows; i++) {
    g.rows.start[i] = static_cast<int32_t>(joins.size());
    const Span &probe = probes[i];
    const int32_t first = map.firstRow(probe.text, probe.length);
    if (first < 0) {
      g.notInChip.add(static_cast<int64_t>(i) + 1, probe.text, probe.length);
      continue;
    }
    if (rule == MultiGene::kFirst) {
      Span symbol = map.firstSymbol(first);
      if (symbol.length > 0)
        joins.push_back(groupOf(symbol, first));
      else
        g.noSymbol.add(static_cast<int64_t>(i) + 1, probe.text, probe.length);
      // A probe of one row naming one gene, the most of a CHIP's, names
      // nothing that could be left out.
      if (map.nextRow(first) < 0 && !map.namesBeyondFirst(first)) continue;
      for (int32_t r = first; r >= 0; r = map.nextRow(r)) {
        genes.clear();
        map.genesOf(r, &genes);
        for (const Span &gene : genes) {
          named.push_back(gene);
          namedAt.push_back(static_cast<int64_t>(i) + 1);
        }
      }
      continue;
    }
    // Every gene of every row of the probe, each once; a probe of one row
    // naming one gene has its first symbol.
    const size_t before = joins.size();
    if (map.nextRow(first) < 0 && !map.namesBeyondFirst(first)) {
      Span symbol = map.firstSymbol(first);
      if (symbol.length > 0)
        joins.push_back(groupOf(symbol, first));
      else
        g.noSymbol.add(static_cast<int64_t>(i) + 1, probe.text, probe.length);
      continue;
    }
    for (int32_t r = first; r >= 0; r = map.nextRow(r)) {
      genes.clear();
      map.genesOf(r, &genes);
      for (const Span *gene = genes.data(); gene != genes.data() + genes.size(); gene++) {
        int32_t k = groupOf(*gene, r);
        if (std::find(joins.begin() + static_cast<ptrdiff_t>(before), joins.end(), k) == joins.end())
          joins.push_back(k);
      }
    }
    if (joins.size() == before) g.noSymbol.add(static_cast<int64_t>(i) + 1, probe.text, probe.length);
    if (joins.size() > before + 1) g.shared.add(static_cast<int64_t>(i) + 1, probe.text, probe.length);
  }
  g.rows.start[rows] = static_cast<int32_t>(joins.size());

  TextIndex counted(named.size());
  auto namedText = [&named](int32_t k) { return named[static_cast<size_t>(k)]; };
  for (size_t k = 0; k < named.size(); k++) {
    const Span &gene = named[k];
    if (index.find(gene.text, gene.length, textOf) >= 0) continue;
    if (counted.findOrHold(gene.text, gene.length, static_cast<int32_t>(k), namedText) >= 0) continue;
    g.leftOut.add(namedAt[k], gene.text, gene.length);
  }
  return g;
}

namespace {
void sentence(std::string *out, const Tally &t, const char *one, const char *many, const char *where,
              const char *what = "probe") {
  if (t.count == 0) return;
  if (!out->empty()) out->append("; ");
  char head[200];
  snprintf(head, sizeof head, "%lld %s (first: %s %lld, %s '", static_cast<long long>(t.count),
           t.count == 1 ? one : many, where, static_cast<long long>(t.line), what);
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
  if (grouping.rule == MultiGene::kAll) {
    sentence(&out, grouping.shared, "probe names several genes and counts for each",
             "probes name several genes and count for each", "row");
    return out;
  }
  sentence(&out, map.duplicateIds, "CHIP row repeats a probe id, the first row of each id kept",
           "CHIP rows repeat a probe id, the first row of each id kept", "CHIP data row");
  sentence(&out, map.severalSymbols, "probe is annotated with several symbols, the first taken",
           "probes are annotated with several symbols, the first taken", "CHIP data row");
  sentence(&out, grouping.leftOut,
           "gene the CHIP names for a probe of the matrix is left out, the probe given to its first gene only",
           "genes the CHIP names for probes of the matrix are left out, each probe given to its first gene only",
           "row", "gene");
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
  // Per membership, in row order: its row of x and its place in members.
  std::vector<int32_t> from, to;
};

// Collapses columns [first, last), with buffer (room for every member)
// its own.
void collapseColumns(const double *x, int64_t rows, int64_t first, int64_t last, const Layout &l,
                     int32_t groups, CollapseMode mode, double missing, double *out, int32_t *source,
                     double *buffer) {
  const int32_t *from = l.from.data(), *to = l.to.data();
  const size_t memberships = l.from.size();
  for (int64_t j = first; j < last; j++) {
    // The column's values side by side by group: read in order, written
    // to their places (a row of several groups to each).
    const double *column = x + j * rows;
    for (size_t m = 0; m < memberships; m++) buffer[to[m]] = column[from[m]];
    double *to = out + j * static_cast<int64_t>(groups);
    int32_t *origin = source != nullptr ? source + j * static_cast<int64_t>(groups) : nullptr;
    for (int32_t g = 0; g < groups; g++) {
      const int32_t begin = l.start[g], end = l.start[g + 1];
      if (end - begin == 1 && mode != CollapseMode::kSum) {
        // One row, the most of a CHIP's groups: its value is the group's
        // in every mode but the sum (R's sum of -0 is +0).
        const double v = buffer[begin];
        const bool none = std::isnan(v);
        to[g] = none ? missing : v;
        if (origin != nullptr) origin[g] = none ? kNoRow : l.members[begin] + 1;
        continue;
      }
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
        if (origin != nullptr) origin[g] = best < 0 ? kNoRow : l.members[best] + 1;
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

void collapse(const double *x, int64_t rows, int64_t columns, const Memberships &memberships,
              int32_t groups, CollapseMode mode, double missing, double *out, int32_t *source) {
  const std::vector<int32_t> &joins = memberships.group;
  Layout l;
  l.start.assign(static_cast<size_t>(groups) + 1, 0);
  for (int32_t g : joins) l.start[g + 1]++;
  for (int32_t g = 0; g < groups; g++) l.start[g + 1] += l.start[g];
  l.members.resize(joins.size());
  l.from.resize(joins.size());
  l.to.resize(joins.size());
  {
    std::vector<int32_t> at(l.start.begin(), l.start.end() - 1);
    for (int64_t i = 0; i < rows; i++) {
      for (int32_t k = memberships.start[i]; k < memberships.start[i + 1]; k++) {
        int32_t place = at[joins[k]]++;
        l.members[place] = static_cast<int32_t>(i);
        l.from[k] = static_cast<int32_t>(i);
        l.to[k] = place;
      }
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
