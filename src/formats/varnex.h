// The RNA-seq expression table: one rule for every reader of it.
//
// A header line that is never looked at, then one line per feature: its
// identifier, six number fields and any number of annotations; every TAB
// ends a field.  A line of fewer than seven fields ends the read.  The six
// numbers are, in order, a level, a count, a level, a count, a proportion
// and a count (kNumberNames).  A level or proportion reads by the readers'
// number rule (readDoubleField), a count as a whole number an R integer
// holds (readIntField): a missing field, and one that is not such a
// number, is missing; the second kind is counted, and the count and the
// first of them are said in one warning (Summary::warning).
//
// The loop: read(lines, sink, missing) takes the header from lines.next(),
// then splits and converts the data lines a batch at a time through
// lines.batchesAhead(parse, take): parse(line, length, slot) may run on
// another thread than the one that calls read, and keeps its batch in
// slot; take(slot) hands the batch to the sink on the calling thread.  An
// annotation met before in its column (among the first kTrackedColumns)
// is found by the parser, so that a sink that makes one object per
// distinct text takes the one it made then.
//
// The sink:
//   void start();                        before the first batch
//   void take(const varnex::Batch &b);   each batch, in file order
//   void finish(const varnex::Summary &s);  after the last
// A fault of the input is a FormatError with the reader's whole message
// (it names no file); the sink then sees no finish().
//
// No R here: the R routine, the kernel tests and the fuzz target drive the
// same loop with their own sinks.
#ifndef NORVELIO_FORMATS_VARNEX_H
#define NORVELIO_FORMATS_VARNEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fields.h"
#include "rules.h"
#include "text_table.h"

namespace norvelio {
namespace varnex {

constexpr int kNumbers = 6;
// The number columns' names, in their order; the levels and the
// proportion are at the even places, the counts at the odd ones.
extern const char *const kNumberNames[kNumbers];
inline bool isCount(int column) { return column % 2 == 1; }

// The annotation columns whose repeats are looked for.
constexpr int kTrackedColumns = 64;

// The values a missing number takes, as the sink wants them.
struct Missing {
  double level;
  int count;
};

// A batch of rows: for each row its identifier and annotations, one after
// another in texts (pointing into the lines), with where each annotation
// was first met (its place among every annotation of the file, or -1: met
// here first or not looked up; -1 for every identifier); its number of
// annotations in annotations; and its six numbers, the levels and the
// proportion in levels and the counts in counts, three a row each.
struct Batch {
  std::vector<TextSpan> texts;
  std::vector<int64_t> firsts;
  std::vector<int> annotations;
  std::vector<double> levels;
  std::vector<int> counts;
  void clear() {
    texts.clear();
    firsts.clear();
    annotations.clear();
    levels.clear();
    counts.clear();
  }
};

// What the whole table came to.
struct Summary {
  int rows = 0;
  int annotationColumns = 0;  // the most annotations of a row
  std::string warning;        // the fields that were not numbers; "" when none
};

// The state of one read, kept by the parser: a line at a time into a batch.
class Parser {
 public:
  explicit Parser(Missing missing) : missing_(missing) {}
  Parser(const Parser &) = delete;
  Parser &operator=(const Parser &) = delete;

  void line(char *line, size_t length, Batch *batch);
  Summary summary() const;

 private:
  double level(const TextSpan &field, int place);
  int count(const TextSpan &field, int place);
  void notNumber(const TextSpan &field, int place);

  const Missing missing_;
  int rows_ = 0;
  int annotationColumns_ = 0;
  int64_t annotationsRead_ = 0;
  RepeatFinder annotationsSeen_[kTrackedColumns];
  long long notNumbers_ = 0;
  int firstNotNumberLine_ = 0, firstNotNumberField_ = 0;
  std::string firstNotNumber_;
};

template <typename Lines, typename Sink>
void read(Lines &lines, Sink &sink, Missing missing) {
  Parser parser(missing);
  Batch batches[2];
  for (Batch &b : batches) {
    b.texts.reserve(4 * Lines::kAheadLines);
    b.firsts.reserve(4 * Lines::kAheadLines);
    b.annotations.reserve(Lines::kAheadLines);
    b.levels.reserve(3 * Lines::kAheadLines);
    b.counts.reserve(3 * Lines::kAheadLines);
  }
  sink.start();
  size_t length;
  if (lines.next(&length) != nullptr) {  // the header
    lines.batchesAhead([&](char *line, size_t n, int slot) { parser.line(line, n, &batches[slot]); },
                       [&](int slot) {
                         sink.take(batches[slot]);
                         batches[slot].clear();
                       });
  }
  sink.finish(parser.summary());
}

}  // namespace varnex
}  // namespace norvelio

#endif
