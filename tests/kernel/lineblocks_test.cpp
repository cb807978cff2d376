// LineBlocks, the readers' block reader over a file stream: for every input
// it gives the lines, the NUL warnings (in their place between the lines)
// and the errors that ls_nextLine gives on the same file, whatever the
// block size; it refuses every stream that is not a fresh regular file.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/allocseam.h"
#include "io/lineblocks.h"
#include "kernel_test.h"
#include "temp_file.h"

namespace {

using norvelio::LineBlocks;
using norvelio::lineBlocksClose;
using norvelio::lineBlocksNext;
using norvelio::lineBlocksNextBuffered;
using norvelio::lineBlocksOpen;

using testsupport::TempFile;

// The console output since the last call, then the line in brackets: a
// trace that shows each warning in its place between the lines.
std::string consoleStep() {
  std::string printed = testsupport::errConsole();
  testsupport::clearConsoles();
  return printed;
}

std::string traceLineStream(const char *path) {
  LineStream *ls = ls_createFromFile(path);
  std::string trace;
  char *line;
  while ((line = ls_nextLine(ls)) != nullptr) trace += consoleStep() + "[" + line + "]";
  ls_destroy_func(ls);
  return trace + consoleStep() + "<end>";
}

// batched: after each lineBlocksNext, takes the lines already in the
// buffer with lineBlocksNextBuffered, and checks that all the lines of such
// a batch still hold their texts at its end.
std::string traceLineBlocks(const char *path, size_t blockSize, bool batched) {
  LineStream *ls = ls_createFromFile(path);
  LineBlocks *lb = lineBlocksOpen(ls, blockSize);
  EXPECT_NE(lb, nullptr);
  std::string trace;
  char *line;
  size_t length;
  while ((line = lineBlocksNext(lb, &length)) != nullptr) {
    std::vector<std::pair<const char *, std::string>> batch;
    do {
      EXPECT_EQ(line[length], '\0') << "the text is NUL-terminated in place";
      batch.emplace_back(line, std::string(line, length));
      trace += consoleStep() + "[" + batch.back().second + "]";
    } while (batched && (line = lineBlocksNextBuffered(lb, &length)) != nullptr);
    for (const auto &held : batch)
      EXPECT_EQ(std::string(held.first, held.second.size() + 1), held.second + '\0')
          << "a line of the batch moved";
  }
  if (batched) EXPECT_EQ(lineBlocksNextBuffered(lb, &length), nullptr);
  EXPECT_EQ(lineBlocksNext(lb, &length), nullptr) << "the end stays the end";
  lineBlocksClose(lb);
  ls_destroy_func(ls);
  return trace + consoleStep() + "<end>";
}

class LineBlocksTest : public KernelTest {};

struct Input {
  const char *id;
  std::string bytes;
};
void PrintTo(const Input &c, std::ostream *os) { *os << c.id; }

const Input kInputs[] = {
    {"empty", ""},
    {"single newline", "\n"},
    {"no final newline", "a\nb"},
    {"final newline", "a\n"},
    {"empty lines", "a\n\n\nb\n\n"},
    {"CR LF", "a\r\nb\r\n"},
    {"CR inside and before the end", "a\rb\r\nc\r"},
    {"lone CR at the end of the last line", "x\r"},
    {"CR CR LF", "a\r\r\n"},
    {"CR only", "\r"},
    {"NUL bytes", std::string("a\0b\n\0\0\nc\0\r\n\0", 13)},
    {"long line", std::string(5000, 'x') + "\n" + std::string(3, 'y')},
};

class LineBlocksInputs : public LineBlocksTest, public ::testing::WithParamInterface<Input> {};

TEST_P(LineBlocksInputs, SameLinesAndWarningsAsTheLineStream) {
  TempFile file(GetParam().bytes);
  std::string expected = traceLineStream(file.path());
  // Block sizes that cut lines, line ends (a CR from its LF) and NUL runs
  // at every place, and the readers' own size.
  for (bool batched : {false, true})
    for (size_t blockSize : {size_t(2), size_t(3), size_t(4), size_t(7), size_t(64),
                             norvelio::kLineBlockSize})
      EXPECT_EQ(traceLineBlocks(file.path(), blockSize, batched), expected)
          << "block size " << blockSize << (batched ? ", batched" : "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, LineBlocksInputs, ::testing::ValuesIn(kInputs));

// Random texts of the bytes that matter, in random block sizes.
TEST_F(LineBlocksTest, RandomInputsAgreeWithTheLineStream) {
  std::mt19937 rng(20240611);
  const char alphabet[] = {'a', 'b', '\t', '\n', '\n', '\r', '\0'};
  for (int round = 0; round < 300; round++) {
    std::string bytes(rng() % 400, ' ');
    for (char &c : bytes) c = alphabet[rng() % sizeof alphabet];
    TempFile file(bytes);
    size_t blockSize = 2 + rng() % 40;
    bool batched = round % 2 == 1;
    ASSERT_EQ(traceLineBlocks(file.path(), blockSize, batched), traceLineStream(file.path()))
        << "round " << round << ", block size " << blockSize << (batched ? ", batched" : "");
  }
}

TEST_F(LineBlocksTest, LinesMayBeChangedInPlace) {
  TempFile file("ab\tc\nd\te\n");
  LineStream *ls = ls_createFromFile(file.path());
  LineBlocks *lb = lineBlocksOpen(ls, 4);
  size_t length;
  char *line = lineBlocksNext(lb, &length);
  ASSERT_EQ(length, 4u);
  line[2] = '\0';
  EXPECT_STREQ(line, "ab");
  EXPECT_STREQ(lineBlocksNext(lb, &length), "d\te");
  lineBlocksClose(lb);
  ls_destroy_func(ls);
}

// Standard input, a pipe, a buffer, a null stream, a stream already read
// from and a file that is not regular all stay with ls_nextLine.
TEST_F(LineBlocksTest, OnlyAFreshRegularFileStream) {
  TempFile file("a\nb\n");
  EXPECT_EQ(lineBlocksOpen(nullptr), nullptr);

  LineStream *input = ls_createFromFile("-");
  EXPECT_EQ(lineBlocksOpen(input), nullptr);
  ls_destroy_func(input);

  LineStream *pipe = ls_createFromPipe("printf 'a\\n'");
  EXPECT_EQ(lineBlocksOpen(pipe), nullptr);
  ls_destroy_func(pipe);

  char text[] = "a\nb";
  LineStream *buffer = ls_createFromBuffer(text);
  EXPECT_EQ(lineBlocksOpen(buffer), nullptr);
  ls_destroy_func(buffer);

  LineStream *started = ls_createFromFile(file.path());
  EXPECT_STREQ(ls_nextLine(started), "a");
  EXPECT_EQ(lineBlocksOpen(started), nullptr);
  ls_destroy_func(started);

  LineStream *device = ls_createFromFile("/dev/null");
  EXPECT_EQ(lineBlocksOpen(device), nullptr);
  ls_destroy_func(device);

  LineStream *fresh = ls_createFromFile(file.path());
  LineBlocks *lb = lineBlocksOpen(fresh);
  EXPECT_NE(lb, nullptr);
  lineBlocksClose(lb);
  ls_destroy_func(fresh);
  lineBlocksClose(nullptr);
}

// The start of the process's own memory is a regular file whose read fails
// with EIO: the same die as the line stream's.
TEST_F(LineBlocksTest, AReadErrorIsTheLineStreamsError) {
  LineStream *ls = ls_createFromFile("/proc/self/mem");
  ASSERT_NE(ls, nullptr);
  std::string expected = dieMessage([&] { ls_nextLine(ls); });
  ls_destroy_func(ls);
  EXPECT_EQ(expected, "getLine: read error: Input/output error");

  ls = ls_createFromFile("/proc/self/mem");
  LineBlocks *lb = lineBlocksOpen(ls);
  ASSERT_NE(lb, nullptr);
  size_t length;
  EXPECT_EQ(dieMessage([&] { lineBlocksNext(lb, &length); }), expected);
  lineBlocksClose(lb);
  ls_destroy_func(ls);
}

TEST_F(LineBlocksTest, FailedAllocationsLeaveNothing) {
  TempFile file(std::string(100, 'x') + "\n");
  LineStream *ls = ls_createFromFile(file.path());
  for (int failAt : {1, 2}) {
    norvelio::failAllocation(failAt);
    std::string message = dieMessage([&] { lineBlocksOpen(ls, 8); });
    norvelio::failAllocation(0);
    EXPECT_EQ(message.rfind("qlx_mallocs(", 0), 0u) << message;
    // A failed counted allocation keeps its raise of the count.
    qlx_allocCnt--;
  }
  LineBlocks *lb = lineBlocksOpen(ls, 8);
  size_t length;
  norvelio::failAllocation(1);
  EXPECT_EQ(dieMessage([&] { lineBlocksNext(lb, &length); }), "getLine: realloc");
  norvelio::failAllocation(0);
  lineBlocksClose(lb);
  ls_destroy_func(ls);
}

}  // namespace
