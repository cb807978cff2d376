// RNK: a ranked gene list, one gene and its metric per line.
//
// The text rules, as read here:
// - a line is split at its first TAB: the gene's name before it, the
//   metric after it; further TAB-separated fields must be empty (the
//   padding spreadsheets add), and a line without a TAB is an error;
// - lines that begin with '#' are comments; blank lines (spaces and TABs
//   only) are passed over;
// - the first other line is a header when its metric field is neither a
//   number nor missing (Header::kAuto), always (kYes) or never (kNo);
// - names lose the spaces around them; the metric follows the number rule
//   of text/numconv.h.
//
// The policy applied at finish(), each case counted in the report with its
// first line:
// - a line with an empty name is dropped;
// - a missing metric ("", "NA", NaN) is dropped, and so is a metric that is
//   not a number (counted apart);
// - an infinite metric is kept;
// - a name met again is an error (Duplicates::kError), or its lines make
//   one entry at the place of the first: the first line's metric, or the
//   mean, largest or smallest of their metrics (a name whose lines hold
//   both infinities has no mean, and is dropped);
// - the entries are ordered by decreasing metric, equal metrics in the
//   order of their lines.
//
// The loop: read(lines, sink, header, duplicates) hands every line of
// lines.batches(parse, take) to an RnkReader, applies the policy at the
// end, and hands the list to the sink:
//   void finish(const RnkReader &list);
// After a FormatError the sink sees no finish().
//
// No R here: the R routine, the kernel tests and the fuzz target drive the
// same loop with their own sinks.
#ifndef NORVELIO_FORMATS_RNK_H
#define NORVELIO_FORMATS_RNK_H

#include <cstdint>
#include <string>
#include <vector>

#include "rules.h"
#include "text_index.h"

namespace norvelio {

// A line that begins with '#' is a comment.
inline bool rnkComment(const char *text, size_t length) { return length > 0 && text[0] == '#'; }

// What keeps a gene's name from reading back as itself on its line: a TAB
// or line end (kSeparator); nothing but spaces, a line without a name
// (kEmpty); a '#' first, a comment (kComment); spaces around it (kSpaces).
TextFault rnkNameFault(const char *text, size_t length);

class RnkReader {
 public:
  enum class Header { kAuto, kYes, kNo };
  enum class Duplicates { kError, kFirst, kMean, kMax, kMin };

  RnkReader(Header header, Duplicates duplicates) : header_(header), duplicates_(duplicates) {}
  Header headerRule() const { return header_; }
  Duplicates duplicatesRule() const { return duplicates_; }

  // Takes the next line of the file (its text, without its line end, a
  // NUL after it); may throw FormatError.  True when the line is kept as an entry, the next of
  // entries(): *name is then its name within text.
  bool line(const char *text, size_t length, Span *name = nullptr);
  // Applies the policy; may throw FormatError (the first line that repeats
  // a name, under kError).  The entries below are valid after it.
  void finish();

  // The result: size() genes in decreasing order, the i-th being the
  // kept line entry(i).
  size_t size() const { return order_.size(); }
  int32_t entry(size_t i) const { return order_[i]; }
  Span name(size_t i) const { return entryName(order_[i]); }
  double value(size_t i) const { return values_[order_[i]]; }
  // The kept lines, in file order (merged lines included), and the place
  // of each in the result (-1 for a line merged into an earlier one).
  size_t entries() const { return values_.size(); }
  int32_t placeOf(size_t k) const { return place_[k]; }
  // The kept lines ordered by the low 16 bits of their names' tableHash()
  // (text_index.h), then by the 6 bits above them: the order in which R
  // makes their names fastest.
  const std::vector<int32_t> &byNameHash() const { return byNameHash_; }
  Span entryName(int32_t k) const {
    return {names_.data() + nameStart_[k], nameStart_[k + 1] - nameStart_[k]};
  }

  // The header line's two fields, when the file had one.
  bool hasHeader() const { return hasHeader_; }
  const std::string &headerName() const { return headerName_; }
  const std::string &headerMetric() const { return headerMetric_; }

  // What the policy met.  duplicates counts the lines merged into an
  // earlier line of the same name; its text is that name.
  Tally emptyNames, missing, notNumbers, infinite, duplicates;
  // Under Duplicates::kMean, the names whose lines hold both infinities:
  // their mean is undefined, and they are dropped.  Its text is the name.
  Tally undefinedMeans;
  // One sentence per kind met, for the caller's warning; empty when none.
  std::string report() const;

 private:
  Header header_;
  Duplicates duplicates_;
  int64_t lineNumber_ = 0;
  bool seenData_ = false;  // past the place of the header
  bool hasHeader_ = false;
  std::string headerName_, headerMetric_;
  // The kept lines: their names one after another, where each begins
  // (with the end after the last), and metric.
  std::string names_;
  std::vector<size_t> nameStart_{0};
  std::vector<double> values_;
  // Their line numbers, wanted only for what the policy reports: kept as
  // the entries where a run of consecutive lines begins, a few for a
  // usual file, rather than one per entry.
  struct LineRun {
    int32_t entry;
    int64_t line;
  };
  std::vector<LineRun> lineRuns_;
  void noteLine(int32_t entry, int64_t line);
  int64_t lineOf(int32_t entry) const;
  std::vector<int32_t> order_;
  std::vector<int32_t> place_;

  std::vector<int32_t> byNameHash_;
  std::vector<int32_t> firstOfEachName();
};

namespace rnk {

template <typename Lines, typename Sink>
void read(Lines &lines, Sink &sink, RnkReader::Header header, RnkReader::Duplicates duplicates) {
  RnkReader parser(header, duplicates);
  lines.batches([&](char *line, size_t length) { parser.line(line, length); }, [] {});
  parser.finish();
  sink.finish(static_cast<const RnkReader &>(parser));
}

}  // namespace rnk
}  // namespace norvelio

#endif
