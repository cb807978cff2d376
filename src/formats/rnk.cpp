#include "rnk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "diagnostics/abandon.h"
#include "fields.h"
#include "radix_sort.h"
#include "summary.h"
#include "text/numconv.h"

namespace norvelio {

TextFault rnkNameFault(const char *text, size_t length) {
  if (holdsAny(text, length, "\t\r\n")) return TextFault::kSeparator;
  size_t spaces = 0;
  while (spaces < length && text[spaces] == ' ') spaces++;
  if (spaces == length) return TextFault::kEmpty;
  if (rnkComment(text, length)) return TextFault::kComment;
  if (spaces > 0 || text[length - 1] == ' ') return TextFault::kSpaces;
  return TextFault::kNone;
}

bool RnkReader::line(const char *text, size_t length, Span *kept) {
  lineNumber_++;
  if (rnkComment(text, length)) return false;
  const char *tab = findTab(text, length);
  if (tab == nullptr) {
    if (trimmed(text, length).length == 0) return false;
    formatError(lineNumber_, "no TAB between a gene and its metric: '%.*s'",
                static_cast<int>(std::min<size_t>(length, 80)), text);
  }
  // A name with no blank at either end, as nearly all are, needs no
  // trimming; one that trims to nothing may stand in a blank line.
  Span name{text, static_cast<size_t>(tab - text)};
  if (name.length == 0 || name.text[0] == ' ' || tab[-1] == ' ') {
    name = trimmed(name.text, name.length);
    if (name.length == 0 && trimmed(text, length).length == 0) return false;
  }
  const char *end = text + length;
  double value = 0;
  FieldValue kind;
  Span metric;
  // The usual metric, a plain decimal that ends the line, is read in the
  // same pass that finds its end.
  const char *first = tab + 1, *stop;
  while (first < end && *first == ' ') first++;
  if (parseDecimalPrefix(first, &value, &stop) && stop == end) {
    kind = FieldValue::kNumber;
    metric = {tab + 1, static_cast<size_t>(end - tab - 1)};
  } else {
    const char *metricEnd = static_cast<const char *>(memchr(tab + 1, '\t', static_cast<size_t>(end - tab - 1)));
    if (metricEnd == nullptr) {
      metricEnd = end;
    } else if (trimmed(metricEnd, static_cast<size_t>(end - metricEnd)).length > 0) {
      formatError(lineNumber_, "more than a gene and its metric: '%.*s'",
                  static_cast<int>(std::min<size_t>(length, 80)), text);
    }
    metric = {tab + 1, static_cast<size_t>(metricEnd - tab - 1)};
    kind = readDoubleField(metric.text, metric.length, &value);
  }

  if (!seenData_) {
    seenData_ = true;
    if (header_ == Header::kYes || (header_ == Header::kAuto && kind == FieldValue::kNotNumber)) {
      hasHeader_ = true;
      headerName_.assign(name.text, name.length);
      Span m = trimmed(metric.text, metric.length);
      headerMetric_.assign(m.text, m.length);
      return false;
    }
  }
  if (name.length == 0) {
    Span m = trimmed(metric.text, metric.length);
    emptyNames.add(lineNumber_, m.text, m.length);
    return false;
  }
  if (kind == FieldValue::kNotNumber) {
    Span m = trimmed(metric.text, metric.length);
    notNumbers.add(lineNumber_, m.text, m.length);
    return false;
  }
  if (kind == FieldValue::kMissing || std::isnan(value)) {
    missing.add(lineNumber_, name.text, name.length);
    return false;
  }
  names_.append(name.text, name.length);
  nameStart_.push_back(names_.size());
  if (std::isinf(value)) infinite.add(lineNumber_, name.text, name.length);
  values_.push_back(value);
  noteLine(static_cast<int32_t>(values_.size() - 1), lineNumber_);
  if (kept != nullptr) *kept = name;
  return true;
}

void RnkReader::noteLine(int32_t entry, int64_t line) {
  if (lineRuns_.empty() || line - lineRuns_.back().line != entry - lineRuns_.back().entry)
    lineRuns_.push_back({entry, line});
}

int64_t RnkReader::lineOf(int32_t entry) const {
  auto run = std::upper_bound(lineRuns_.begin(), lineRuns_.end(), entry,
                              [](int32_t e, const LineRun &r) { return e < r.entry; });
  --run;  // the first entry, 0, begins a run
  return run->line + (entry - run->entry);
}

namespace {

// A key whose unsigned order is the decreasing order of the values.  The
// increasing order flips every bit of a negative number and the sign bit
// of a positive one: done with a mask, as a choice between the two would
// be mispredicted for half of a list of signed metrics.
inline uint64_t decreasingKey(double v) {
  if (v == 0) v = 0;  // -0 ranks with 0
  uint64_t u;
  memcpy(&u, &v, sizeof u);
  const uint64_t negative = 0 - (u >> 63);  // all ones or none
  return ~(u ^ (negative | (uint64_t(1) << 63)));
}

// Orders the entries by decreasing value, equal values in their order.
// The radix sort takes the high halves of the keys only (sign, exponent and
// the first 20 bits of the mantissa: three passes where the whole keys take
// six); a run of equal high halves, values within a millionth of each other
// or equal, is then ordered by the whole keys, stably.
void sortDecreasing(const double *values, std::vector<int32_t> *order) {
  const size_t n = order->size();
  std::vector<uint32_t> high(n);
  for (size_t i = 0; i < n; i++) high[i] = static_cast<uint32_t>(decreasingKey(values[(*order)[i]]) >> 32);
  radixSort(&high, order);
  auto before = [values](int32_t a, int32_t b) { return decreasingKey(values[a]) < decreasingKey(values[b]); };
  for (size_t a = 0; a < n;) {
    size_t b = a + 1;
    while (b < n && high[b] == high[a]) b++;
    int32_t *run = order->data() + a;
    const size_t m = b - a;
    bool sorted = true;
    for (size_t i = 1; i < m && sorted; i++) sorted = !before(run[i], run[i - 1]);
    if (!sorted) std::stable_sort(run, run + m, before);
    a = b;
  }
}

}  // namespace

// For each entry, the entry its name was first met in (itself when new):
// the entries ordered by a hash of their names (a radix sort, stable, so in
// file order among equal hashes), then each run of equal hashes split by
// the names themselves.  Sorting reads the memory in order, where looking
// each name up in a table would reach all over it.  The hash is R's own:
// the sort takes its low 16 bits, then the 6 above them (two passes, where
// all 32 take three; the top bits of the hash of a short text vary
// little), so that the same order serves for making the names
// (byNameHash()); a run of equal keys is split by the whole hash first.
std::vector<int32_t> RnkReader::firstOfEachName() {
  const size_t n = values_.size();
  std::vector<int32_t> first(n);
  std::vector<uint32_t> hash(n), key(n);
  std::vector<int32_t> &order = byNameHash_;
  order.resize(n);
  for (size_t k = 0; k < n; k++) {
    Span t = entryName(static_cast<int32_t>(k));
    const uint32_t h = tableHash(t.text, t.length);
    hash[k] = h;
    key[k] = ((h & 0xFFFF) << 6) | ((h >> 16) & 0x3F);
    order[k] = static_cast<int32_t>(k);
    first[k] = static_cast<int32_t>(k);
  }
  radixSort(&key, &order, 22);
  for (size_t a = 0; a < n;) {
    size_t b = a + 1;
    while (b < n && key[b] == key[a]) b++;
    if (b - a > 1) {
      // Names whose keys agree (many, when a hostile file makes djb2
      // collide): sorted by the whole hash and the bytes, stably, equal
      // names stand together in the order of their lines, at n log n
      // comparisons for a run of n.
      int32_t *run = order.data() + a;
      auto before = [&](int32_t x, int32_t y) {
        if (hash[x] != hash[y]) return hash[x] < hash[y];
        Span u = entryName(x), t = entryName(y);
        int c = memcmp(u.text, t.text, std::min(u.length, t.length));
        return c != 0 ? c < 0 : u.length < t.length;
      };
      std::stable_sort(run, run + (b - a), before);
      for (size_t i = 1; i < b - a; i++)
        if (!before(run[i - 1], run[i])) first[run[i]] = first[run[i - 1]];
    }
    a = b;
  }
  return first;
}

namespace {

// A thread that is joined however its scope is left.
struct JoinedThread {
  std::thread thread;
  ~JoinedThread() { join(); }
  void join() {
    if (thread.joinable()) thread.join();
  }
};

// Below this many entries a second thread costs more than it saves.
constexpr int32_t kThreadedEntries = 16384;

}  // namespace

void RnkReader::finish() {
  const int32_t n = static_cast<int32_t>(values_.size());
  // The entries ordered by their metrics, on a second thread while this one
  // finds the names met again: unless a merge changes metrics, the result
  // is that order less the lines merged.
  std::vector<int32_t> byValue(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; k++) byValue[k] = k;
  WorkerFailure sortFailed;
  JoinedThread sorter;
  auto sortByValue = [&] { sortFailed.run([&] { sortDecreasing(values_.data(), &byValue); }); };
  if (n >= kThreadedEntries) {
    try {
      sorter.thread = std::thread(sortByValue);
    } catch (const std::system_error &) {
      sortByValue();
    }
  } else {
    sortByValue();
  }
  const std::vector<int32_t> first = firstOfEachName();
  sorter.join();
  if (sortFailed) sortFailed.raise();
  bool merged = false;
  for (int32_t k = 0; k < n; k++) {
    if (first[k] == k) continue;
    merged = true;
    Span t = entryName(k);
    duplicates.add(lineOf(k), t.text, t.length);
    if (duplicates_ == Duplicates::kError)
      formatError(lineOf(k), "gene '%.*s' is ranked again (first on line %lld)",
                  static_cast<int>(std::min<size_t>(t.length, 80)), t.text,
                  static_cast<long long>(lineOf(first[k])));
  }
  for (int32_t k = 0; k < n && merged; k++) {
    int32_t f = first[k];
    if (duplicates_ == Duplicates::kMax && values_[k] > values_[f]) values_[f] = values_[k];
    if (duplicates_ == Duplicates::kMin && values_[k] < values_[f]) values_[f] = values_[k];
  }
  if (merged && duplicates_ == Duplicates::kMean) {
    // Each name's metrics in line order, then their mean.
    std::vector<int32_t> count(static_cast<size_t>(n), 0), start(static_cast<size_t>(n) + 1, 0);
    for (int32_t k = 0; k < n; k++) count[first[k]]++;
    for (int32_t k = 0; k < n; k++) start[k + 1] = start[k] + count[k];
    std::vector<double> grouped(static_cast<size_t>(n));
    std::vector<int32_t> at(start.begin(), start.end() - 1);
    for (int32_t k = 0; k < n; k++) grouped[at[first[k]]++] = values_[k];
    for (int32_t k = 0; k < n; k++) {
      if (count[k] < 2) continue;
      values_[k] = meanOf(grouped.data() + start[k], static_cast<size_t>(count[k]));
      if (std::isnan(values_[k])) {
        Span t = entryName(k);
        undefinedMeans.add(lineOf(k), t.text, t.length);
      }
    }
  }
  order_.clear();
  order_.reserve(static_cast<size_t>(n));
  if (!merged || duplicates_ == Duplicates::kFirst) {
    for (int32_t k : byValue)
      if (first[k] == k) order_.push_back(k);
  } else {
    for (int32_t k = 0; k < n; k++)
      if (first[k] == k && !std::isnan(values_[k])) order_.push_back(k);
    sortDecreasing(values_.data(), &order_);
  }
  place_.assign(static_cast<size_t>(n), -1);
  for (size_t i = 0; i < order_.size(); i++) place_[order_[i]] = static_cast<int32_t>(i);
}

namespace {
void sentence(std::string *out, const Tally &t, const char *one, const char *many, const char *what) {
  if (t.count == 0) return;
  if (!out->empty()) out->append("; ");
  char head[160];
  snprintf(head, sizeof head, "%lld %s", static_cast<long long>(t.count), t.count == 1 ? one : many);
  out->append(head);
  snprintf(head, sizeof head, " (first: line %lld, %s '", static_cast<long long>(t.line), what);
  out->append(head);
  out->append(t.text, 0, 80);
  out->append("')");
}
}  // namespace

std::string RnkReader::report() const {
  std::string out;
  sentence(&out, emptyNames, "line without a gene name dropped", "lines without a gene name dropped",
           "metric");
  sentence(&out, missing, "missing metric dropped", "missing metrics dropped", "gene");
  sentence(&out, notNumbers, "metric not a number, read as NA and dropped",
           "metrics not numbers, read as NA and dropped", "text");
  const char *rule = duplicates_ == Duplicates::kFirst  ? "the first kept"
                     : duplicates_ == Duplicates::kMean ? "their mean kept"
                     : duplicates_ == Duplicates::kMax  ? "the largest kept"
                                                        : "the smallest kept";
  std::string one = std::string("line repeats a gene, ") + rule;
  std::string many = std::string("lines repeat a gene, ") + rule;
  sentence(&out, duplicates, one.c_str(), many.c_str(), "gene");
  sentence(&out, infinite, "infinite metric kept", "infinite metrics kept", "gene");
  sentence(&out, undefinedMeans, "gene with both infinities among its metrics has no mean, dropped",
           "genes with both infinities among their metrics have no mean, dropped", "gene");
  return out;
}

}  // namespace norvelio
