// The CHIP probe annotation file: one rule for every reader of it.
//
// A header line, then one line per probe set; every TAB ends a field.  The
// header fixes the number of fields every data line must have, at least 3
// (a file without any line counts as a header of no field).  Of each line
// the first three fields are kept: the probe set, its gene symbol and its
// gene title; the fields after them are dropped.  A data line of another
// number of fields ends the read.
//
// The loop: read(lines, sink) takes the header from lines.next(), then
// splits the data lines a batch at a time through lines.batchesAhead(parse,
// take): parse(line, length, slot) may run on another thread than the one
// that calls read, and keeps the rows of its batch in slot; take(slot) hands
// them to the sink on the calling thread.  A gene symbol or title met
// before is found by the parser (RepeatFinder), so that a sink that makes
// one object per distinct text takes the one it made then.
//
// The sink (the one reading the rows out):
//   void start();                            before the first batch
//   void take(const chip::Row *rows, size_t n);  each batch, in file order
//   void finish(int rows);                   after the last, with the count
// A fault of the input is a FormatError with the reader's whole message
// (it names no file); the sink then sees no finish().
//
// No R here: the R routine, the kernel tests and the fuzz target drive the
// same loop with their own sinks.
#ifndef NORVELIO_FORMATS_CHIP_H
#define NORVELIO_FORMATS_CHIP_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fields.h"
#include "rules.h"
#include "text_table.h"

namespace norvelio {
namespace chip {

constexpr int kKept = 3;
// The kept columns' names, in their order.
extern const char *const kColumnNames[kKept];

// A data line's kept texts, pointing into the line, and where its symbol
// and title were first met: their places in the sequence of every kept
// text of the file (3 * row + column), or -1 for a text met here first or
// not looked up.
struct Row {
  TextSpan id, symbol, title;
  int64_t symbolFirst = -1, titleFirst = -1;
};

// The number of fields of a line, and its first three in kept (empty, at
// the line's end, when there are fewer).  The line is split in place.
int keptFields(char *line, size_t length, TextSpan kept[kKept]);

// The faults, as FormatError.
[[noreturn]] void tooFewColumns();
[[noreturn]] void wrongColumns(int lineNumber, int fields, int headerFields);

template <typename Lines, typename Sink>
void read(Lines &lines, Sink &sink) {
  int headerFields = 0;
  size_t length;
  if (char *header = lines.next(&length)) {
    TextSpan kept[kKept];
    headerFields = keptFields(header, length, kept);
  }
  if (headerFields < kKept) tooFewColumns();

  std::vector<Row> batches[2];
  for (std::vector<Row> &b : batches) b.reserve(Lines::kAheadLines);
  int n = 0;  // lines accepted: read by the parser only, until the end
  RepeatFinder symbolsSeen, titlesSeen;
  auto parse = [&](char *line, size_t length, int slot) {
    Row row;
    int fields = keptFields(line, length, &row.id);
    // n + 2 is the line's number in the file: the header and the lines
    // accepted so far stand before it.
    if (fields != headerFields) wrongColumns(n + 2, fields, headerFields);
    row.symbolFirst = symbolsSeen.firstOf(row.symbol.text, static_cast<size_t>(row.symbol.length),
                                          3 * int64_t{n} + 1);
    row.titleFirst = titlesSeen.firstOf(row.title.text, static_cast<size_t>(row.title.length),
                                        3 * int64_t{n} + 2);
    n++;
    batches[slot].push_back(row);
  };
  auto take = [&](int slot) {
    sink.take(batches[slot].data(), batches[slot].size());
    batches[slot].clear();
  };
  sink.start();
  lines.batchesAhead(parse, take);
  sink.finish(n);
}

}  // namespace chip
}  // namespace norvelio

#endif
