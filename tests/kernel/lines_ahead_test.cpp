// Lines read ahead in batches: every line once, in input order, copied
// whole, whatever its length; the batches within their bounds; a failure
// met while filling a batch handed to the owning thread with that batch,
// after every batch before it.

#include "formats/lines_ahead.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/linesource.h"
#include "kernel_test.h"

namespace {

using norvelio::AheadBatch;
using norvelio::LinesAhead;

struct Taken {
  std::vector<std::string> lines;
  std::vector<int> batchLines;
  std::string failure;  // what the last batch raised
  size_t bytes = 0;
};

// Reads input through LinesAhead as the readers do; parse throws at the
// line numbered failAt (from 0).
Taken takeAll(const std::string &input, long failAt = -1) {
  LineStream *ls = norvelio::lsOpenBytes(input.data(), input.size(), "memory");
  std::vector<std::string> parsed[2];
  long seen = 0;  // on the thread filling the batches only
  const LinesAhead::Parse parse = [&](char *line, size_t length, int slot) {
    if (seen++ == failAt) throw std::runtime_error("parse failed");
    EXPECT_EQ(line[length], '\0');
    parsed[slot].emplace_back(line, length);
  };
  const LinesAhead::NoRoom noRoom = [](size_t) { throw std::bad_alloc(); };
  Taken taken;
  {
    LinesAhead ahead(ls, parse, noRoom);
    try {
      ahead.run(
          [&](AheadBatch &b, int slot) {
            if (b.thrown) b.thrown.raise();
            EXPECT_LE(b.lines, LinesAhead::kLines);
            EXPECT_EQ(static_cast<size_t>(b.lines), parsed[slot].size());
            taken.batchLines.push_back(b.lines);
            taken.bytes += b.bytes;
            for (std::string &line : parsed[slot]) taken.lines.push_back(std::move(line));
            parsed[slot].clear();
          },
          [] {});
    } catch (const std::runtime_error &e) {
      taken.failure = e.what();
    }
  }
  norvelio::lsClose(ls);
  return taken;
}

std::vector<std::string> linesOf(int count, size_t longAt, size_t longLength) {
  std::vector<std::string> lines;
  for (int k = 0; k < count; k++)
    lines.push_back(static_cast<size_t>(k) == longAt ? std::string(longLength, 'x') : "line " + std::to_string(k));
  return lines;
}

std::string joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

TEST_F(KernelTest, LinesAheadEveryLineOnceInOrder) {
  // Enough lines for the worker to fill many batches, and a line longer
  // than a batch's room, which makes a batch of its own.
  std::vector<std::string> lines = linesOf(3 * LinesAhead::kLines + 17, 5000, LinesAhead::kBytes + 10);
  Taken taken = takeAll(joined(lines));
  EXPECT_EQ(taken.failure, "");
  EXPECT_EQ(taken.lines, lines);
  EXPECT_EQ(taken.bytes, joined(lines).size());
  EXPECT_NE(std::find(taken.batchLines.begin(), taken.batchLines.end(), 1), taken.batchLines.end());
  EXPECT_GT(taken.batchLines.size(), 4u);
}

TEST_F(KernelTest, LinesAheadShortAndEmptyInputs) {
  Taken one = takeAll("a\nb");
  EXPECT_EQ(one.lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(one.batchLines, std::vector<int>{2});
  Taken none = takeAll("");
  EXPECT_TRUE(none.lines.empty());
  EXPECT_EQ(none.batchLines, std::vector<int>{0});
}

// The failure comes after every batch before the one it ended.
TEST_F(KernelTest, LinesAheadFailureAfterTheBatchesBefore) {
  std::vector<std::string> lines = linesOf(4 * LinesAhead::kLines, SIZE_MAX, 0);
  const long failAt = 2 * LinesAhead::kLines + 5;
  Taken taken = takeAll(joined(lines), failAt);
  EXPECT_EQ(taken.failure, "parse failed");
  ASSERT_EQ(taken.lines.size(), static_cast<size_t>(2 * LinesAhead::kLines));
  EXPECT_EQ(taken.lines.back(), lines[2 * LinesAhead::kLines - 1]);
}

}  // namespace
