// The one line path of file and pipe streams and of the readers' streams
// over memory: lines, line ends, NUL warnings, read errors and growth, the
// same through ls_nextLine (a copy in the line buffer) and through lsNext /
// lsNextBuffered (in place), whatever the size of the read block; and the
// stream's count, end and status after either.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/allocseam.h"
#include "io/bytesource.h"
#include "io/linesource.h"
#include "kernel_test.h"
#include "temp_file.h"

namespace {

using norvelio::lsBlockSizeSet;
using norvelio::lsNext;
using norvelio::lsNextBuffered;
using testsupport::TempFile;

const std::string kNulWarning = "WARNING: getLine: read a NULL character\n";

// The console output since the last call: shows each warning in its place
// between the lines.
std::string consoleStep() {
  std::string printed = testsupport::errConsole();
  testsupport::clearConsoles();
  return printed;
}

enum class Road { kPublic, kInPlace, kBatched };
const Road kRoads[] = {Road::kPublic, Road::kInPlace, Road::kBatched};

// Every line of the file in brackets, each warning before the line it
// belongs to.  kBatched takes the lines already read with lsNextBuffered
// after each lsNext and checks that a batch's lines all still hold their
// texts at its end.
std::string trace(LineStream *ls, size_t blockSize, Road road) {
  lsBlockSizeSet(ls, blockSize);
  std::string out;
  if (road == Road::kPublic) {
    char *line;
    while ((line = ls_nextLine(ls)) != nullptr) out += consoleStep() + "[" + line + "]";
  } else {
    char *line;
    size_t length;
    while ((line = lsNext(ls, &length)) != nullptr) {
      std::vector<std::pair<const char *, std::string>> batch;
      do {
        EXPECT_EQ(line[length] == '\0' || strlen(line) == length, true);
        batch.emplace_back(line, std::string(line, length));
        out += consoleStep() + "[" + batch.back().second + "]";
      } while (road == Road::kBatched && (line = lsNextBuffered(ls, &length)) != nullptr);
      for (const auto &held : batch)
        EXPECT_EQ(std::string(held.first, held.second.size()), held.second) << "a line of the batch moved";
    }
    EXPECT_EQ(lsNext(ls, &length), nullptr) << "the end stays the end";
  }
  EXPECT_EQ(ls_isEof(ls), 1);
  ls_destroy_func(ls);
  return out + consoleStep() + "<end>";
}

std::string trace(const char *path, size_t blockSize, Road road, bool forReaders = false) {
  return trace(forReaders ? norvelio::lsOpenInput(path) : ls_createFromFile(path), blockSize, road);
}

// What a file's lines are, stated independently of the reader: split after
// each newline; a CR right before the newline goes with it; a last piece
// without a newline is a line as it stands; a line's text ends at its first
// NUL, and each NUL byte is one warning.
std::string expectedTrace(const std::string &bytes) {
  std::string out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t newline = bytes.find('\n', at);
    size_t stop = newline == std::string::npos ? bytes.size() : newline;
    std::string line = bytes.substr(at, stop - at);
    if (newline != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    for (char c : bytes.substr(at, stop - at)) if (c == '\0') out += kNulWarning;
    out += "[" + line.substr(0, line.find('\0')) + "]";
    at = newline == std::string::npos ? bytes.size() : newline + 1;
  }
  return out + "<end>";
}

class LineSourceTest : public KernelTest {};

struct Input {
  const char *id;
  std::string bytes;
  std::string lines;  // the trace
};
void PrintTo(const Input &c, std::ostream *os) { *os << c.id; }

const Input kInputs[] = {
    {"empty", "", "<end>"},
    {"single newline", "\n", "[]<end>"},
    {"no final newline", "a\nb", "[a][b]<end>"},
    {"final newline", "a\n", "[a]<end>"},
    {"empty lines", "a\n\n\nb\n\n", "[a][][][b][]<end>"},
    {"CR LF", "a\r\nb\r\n", "[a][b]<end>"},
    {"CR inside and at the end", "a\rb\r\nc\r", "[a\rb][c\r]<end>"},
    {"CR CR LF", "a\r\r\n", "[a\r]<end>"},
    {"CR only", "\r", "[\r]<end>"},
    {"NUL bytes", std::string("a\0b\n\0\0\nc\0\r\n\0\0", 13),
     kNulWarning + "[a]" + kNulWarning + kNulWarning + "[]" + kNulWarning + "[c]" + kNulWarning +
         kNulWarning + "[]<end>"},
    {"long line", std::string(5000, 'x') + "\n" + std::string(3, 'y'),
     "[" + std::string(5000, 'x') + "][yyy]<end>"},
};

class LineSourceInputs : public LineSourceTest, public ::testing::WithParamInterface<Input> {};

TEST_P(LineSourceInputs, LinesEndsAndWarningsOnEveryRoadAndBlockSize) {
  TempFile file(GetParam().bytes);
  ASSERT_EQ(expectedTrace(GetParam().bytes), GetParam().lines) << "the model agrees with the table";
  // Block sizes that cut lines, line ends (a CR from its LF) and NUL runs
  // at every place, and the usual size.
  for (Road road : kRoads)
    for (size_t blockSize : {size_t(2), size_t(3), size_t(4), size_t(7), size_t(64), size_t(1) << 18})
      EXPECT_EQ(trace(file.path(), blockSize, road), GetParam().lines)
          << "block size " << blockSize << ", road " << static_cast<int>(road);
}

INSTANTIATE_TEST_SUITE_P(Inputs, LineSourceInputs, ::testing::ValuesIn(kInputs));

// Random texts of the bytes that matter, in random block sizes.
TEST_F(LineSourceTest, RandomInputs) {
  std::mt19937 rng(20240611);
  const char alphabet[] = {'a', 'b', '\t', '\n', '\n', '\r', '\0'};
  for (int round = 0; round < 300; round++) {
    std::string bytes(rng() % 400, ' ');
    for (char &c : bytes) c = alphabet[rng() % sizeof alphabet];
    TempFile file(bytes);
    size_t blockSize = 2 + rng() % 40;
    Road road = kRoads[round % 3];
    ASSERT_EQ(trace(file.path(), blockSize, road), expectedTrace(bytes))
        << "round " << round << ", block size " << blockSize;
  }
}

TEST_F(LineSourceTest, LinesMayBeChangedInPlace) {
  TempFile file("ab\tc\nd\te\n");
  LineStream *ls = ls_createFromFile(file.path());
  lsBlockSizeSet(ls, 4);
  size_t length;
  char *line = lsNext(ls, &length);
  ASSERT_EQ(length, 4u);
  line[2] = '\0';
  EXPECT_STREQ(line, "ab");
  EXPECT_STREQ(lsNext(ls, &length), "d\te");
  ls_destroy_func(ls);
}

// Both roads read one stream: the lines follow each other, the count is
// every line, and the end closes the file.
TEST_F(LineSourceTest, RoadsShareTheStreamsCountAndEnd) {
  TempFile file("1\n2\n3\n4\n5\n");
  LineStream *ls = ls_createFromFile(file.path());
  size_t length;
  EXPECT_STREQ(lsNext(ls, &length), "1");
  EXPECT_STREQ(ls_nextLine(ls), "2");
  EXPECT_STREQ(lsNextBuffered(ls, &length), "3");
  EXPECT_STREQ(ls_nextLine(ls), "4");
  EXPECT_EQ(ls_lineCountGet(ls), 4);
  EXPECT_EQ(ls_isEof(ls), 0);
  EXPECT_STREQ(lsNext(ls, &length), "5");
  EXPECT_EQ(lsNext(ls, &length), nullptr);
  EXPECT_EQ(ls_lineCountGet(ls), 5);
  EXPECT_EQ(ls_isEof(ls), 1);
  EXPECT_EQ(ls->fp, nullptr);
  EXPECT_EQ(ls->line, nullptr);
  ls_destroy_func(ls);
}

// A pipe read in place ends with its command's status; a buffer and a
// stream in back-buffer mode go through ls_nextLine; lsNextBuffered never
// reads.
TEST_F(LineSourceTest, EverySourceThroughLsNext) {
  LineStream *pipe = ls_createFromPipe("printf 'a\\nb\\r\\n'; exit 3");
  size_t length;
  EXPECT_EQ(lsNextBuffered(pipe, &length), nullptr) << "nothing read yet";
  EXPECT_STREQ(lsNext(pipe, &length), "a");
  EXPECT_EQ(pipe->status, -2);
  EXPECT_STREQ(lsNext(pipe, &length), "b");
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(lsNext(pipe, &length), nullptr);
  EXPECT_EQ(WEXITSTATUS(pipe->status), 3);
  EXPECT_EQ(ls_lineCountGet(pipe), 2);
  ls_destroy_func(pipe);

  char text[] = "x\r\ny";
  LineStream *buffer = ls_createFromBuffer(text);
  EXPECT_STREQ(lsNext(buffer, &length), "x");
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(lsNextBuffered(buffer, &length), nullptr);
  EXPECT_STREQ(lsNext(buffer, &length), "y");
  EXPECT_EQ(lsNext(buffer, &length), nullptr);
  ls_destroy_func(buffer);

  TempFile file("p\nq\n");
  LineStream *backed = ls_createFromFile(file.path());
  ls_bufferSet(backed, 1);
  EXPECT_STREQ(lsNext(backed, &length), "p");
  ls_back(backed, 1);
  EXPECT_STREQ(lsNext(backed, &length), "p");
  EXPECT_STREQ(lsNext(backed, &length), "q");
  EXPECT_EQ(lsNext(backed, &length), nullptr);
  ls_destroy_func(backed);

  EXPECT_EQ(dieMessage([&] { lsNext(nullptr, &length); }), "ls_nextLine: invalid LineStream");
}

// The readers' streams: a byte-order mark at the very start is dropped, and
// an input whose first line ends with a lone CR breaks lines at CR, LF and
// CR LF alike; everything else reads as from ls_createFromFile.
TEST_F(LineSourceTest, ReadersDropAByteOrderMarkAndReadClassicMacLineEnds) {
  const struct {
    std::string bytes, lines;
  } cases[] = {
      {"\xEF\xBB\xBF" "a\tb\nc\n", "[a\tb][c]<end>"},
      {"\xEF\xBB\xBF", "<end>"},
      {"\xEF\xBB", "[\xEF\xBB]<end>"},
      {"\xEF\xBB" "x\n", "[\xEF\xBBx]<end>"},
      {"a\n\xEF\xBB\xBF" "b\n", "[a][\xEF\xBB\xBF" "b]<end>"},
      {"a\rb\rc", "[a][b][c]<end>"},
      {"a\rb\r\nc\r", "[a][b][c]<end>"},
      {"\xEF\xBB\xBF" "x\ry\r", "[x][y]<end>"},
      {"\r\r", "[][]<end>"},
      {"x\r", "[x]<end>"},
      {"a\r\nb\rc\n", "[a][b\rc]<end>"},
      {"a\nb\rc", "[a][b\rc]<end>"},
      {"", "<end>"},
  };
  for (const auto &c : cases) {
    TempFile file(c.bytes);
    // The same bytes from a file, as a file's content in memory and as a
    // text in memory.
    for (Road road : kRoads)
      for (size_t blockSize : {size_t(2), size_t(3), size_t(5), size_t(1) << 18}) {
        EXPECT_EQ(trace(file.path(), blockSize, road, true), c.lines)
            << testing::PrintToString(c.bytes) << ", block size " << blockSize;
        EXPECT_EQ(trace(norvelio::lsOpenBytes(c.bytes.data(), c.bytes.size(), "bytes"), blockSize, road),
                  c.lines)
            << "bytes " << testing::PrintToString(c.bytes) << ", block size " << blockSize;
        EXPECT_EQ(trace(norvelio::lsOpenText(c.bytes.data(), c.bytes.size()), blockSize, road), c.lines)
            << "text " << testing::PrintToString(c.bytes) << ", block size " << blockSize;
      }
  }
}

// A file's content in memory reads as the file does, NUL bytes and all; a
// compressed one is decoded, its failure naming the input as given.
TEST_F(LineSourceTest, BytesInMemoryReadAsTheFile) {
  const unsigned char packed[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x02, 0x03, 0x4b, 0xe4, 0x4a, 0xe2, 0x02, 0x00,
                                  0x97, 0x2a, 0x57, 0x18, 0x04, 0x00, 0x00, 0x00};
  const std::string gzip(reinterpret_cast<const char *>(packed), sizeof packed);
  const std::string inputs[] = {gzip, std::string("a\0b\r\n\nc\r", 8), "a\nb\r", std::string(70000, 'x')};
  for (const std::string &bytes : inputs) {
    TempFile file(bytes);
    for (Road road : kRoads) {
      std::string expected = trace(file.path(), 5, road, true);
      // A warning names the input: the file, or the name the bytes were given.
      auto named = [&](const std::string &name) {
        std::string text = expected;
        for (size_t at; (at = text.find(file.path())) != std::string::npos;)
          text.replace(at, std::string(file.path()).size(), name);
        return text;
      };
      EXPECT_EQ(trace(norvelio::lsOpenBytes(bytes.data(), bytes.size(), "in memory"), 5, road),
                named("in memory"))
          << testing::PrintToString(bytes.substr(0, 20));
      // The same bytes in pieces (as a connection gives them, in blocks),
      // empty pieces included, cut at every few bytes.
      for (size_t piece : {size_t(1), size_t(3), size_t(7), size_t(4096)}) {
        std::vector<norvelio::ByteSpan> spans{{bytes.data(), 0}};
        for (size_t at = 0; at < bytes.size(); at += piece)
          spans.push_back({bytes.data() + at, std::min(piece, bytes.size() - at)});
        EXPECT_EQ(trace(norvelio::lsOpenBytes(spans, "in pieces"), 5, road), named("in pieces"))
            << testing::PrintToString(bytes.substr(0, 20)) << ", pieces of " << piece;
      }
    }
  }
  LineStream *ls = norvelio::lsOpenBytes(gzip.data(), gzip.size(), "x.gz");
  EXPECT_EQ(norvelio::lsInputSize(ls), static_cast<long long>(gzip.size()));
  EXPECT_EQ(norvelio::lsTextSize(ls), -1) << "a decoded input's size says nothing of its text";
  ls_destroy_func(ls);
  ls = norvelio::lsOpenBytes("a\nb", 3, "plain");
  EXPECT_EQ(norvelio::lsTextSize(ls), 3);
  ls_destroy_func(ls);

  const std::string truncated = gzip.substr(0, 14);
  ls = norvelio::lsOpenBytes(truncated.data(), truncated.size(), "http://host/x.gz");
  size_t length;
  std::string message = dieMessage([&] {
    while (lsNext(ls, &length) != nullptr) {
    }
  });
  EXPECT_EQ(message.find("'http://host/x.gz' is truncated"), 0u) << message;
  ls_destroy_func(ls);
}

// Text in memory splits as ls_createFromBuffer splits it (where neither a
// byte-order mark nor a lone CR ending the first line is met), its last
// line losing a final CR too; the text is left as it was, and a count, the
// end and ls_skipStatusGet behave as for a file.
TEST_F(LineSourceTest, TextInMemorySplitsAsTheBufferSource) {
  const std::string texts[] = {"", "\n", "a", "a\n", "a\n\n", "a\r\nb\r", "a\nb\r", "a\nb\r\r",
                               "\t\n\r\n"};
  for (const std::string &text : texts) {
    std::string buffer = text;
    LineStream *reference = ls_createFromBuffer(&buffer[0]);
    std::string expected;
    while (char *line = ls_nextLine(reference)) expected += "[" + std::string(line) + "]";
    ls_destroy_func(reference);
    for (Road road : kRoads)
      EXPECT_EQ(trace(norvelio::lsOpenText(text.data(), text.size()), 2, road), expected + "<end>")
          << testing::PrintToString(text);
  }
  const std::string text = "p\nq\nr";
  LineStream *ls = norvelio::lsOpenText(text.data(), text.size());
  EXPECT_STREQ(ls_nextLine(ls), "p");
  EXPECT_EQ(ls_isEof(ls), 0);
  EXPECT_EQ(ls_skipStatusGet(ls), 0);
  EXPECT_EQ(ls_isEof(ls), 1);
  EXPECT_EQ(ls_nextLine(ls), nullptr);
  EXPECT_EQ(ls_lineCountGet(ls), 1);
  ls_destroy_func(ls);
  EXPECT_EQ(text, "p\nq\nr");
}

// A regular file's size bounds its text only when it is read as it is.
TEST_F(LineSourceTest, TextSizeIsKnownOnlyForFilesReadAsTheyAre) {
  const unsigned char packed[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x02, 0x03, 0x4b, 0xe4, 0x4a, 0xe2, 0x02, 0x00,
                                  0x97, 0x2a, 0x57, 0x18, 0x04, 0x00, 0x00, 0x00};
  TempFile plain("a\nb\n");
  TempFile gzip(std::string(reinterpret_cast<const char *>(packed), sizeof packed));
  const struct {
    const char *path;
    long long inputSize, textSize;
  } cases[] = {{plain.path(), 4, 4}, {gzip.path(), sizeof packed, -1}};
  for (const auto &c : cases) {
    LineStream *ls = norvelio::lsOpenInput(c.path);
    EXPECT_EQ(norvelio::lsInputSize(ls), c.inputSize) << c.path;
    EXPECT_EQ(norvelio::lsTextSize(ls), c.textSize) << c.path;
    std::string lines;
    size_t length;
    while (char *line = lsNext(ls, &length)) lines += "[" + std::string(line, length) + "]";
    EXPECT_EQ(lines, "[a][b]");
    ls_destroy_func(ls);
  }
  EXPECT_EQ(norvelio::lsTextSize(nullptr), -1);
}

// The start of the process's own memory is a regular file whose read fails
// with EIO.
TEST_F(LineSourceTest, AReadErrorIsReportedOnEveryRoad) {
  for (Road road : kRoads) {
    LineStream *ls = ls_createFromFile("/proc/self/mem");
    ASSERT_NE(ls, nullptr);
    size_t length;
    std::string message =
        dieMessage([&] { road == Road::kPublic ? ls_nextLine(ls) : lsNext(ls, &length); });
    EXPECT_EQ(message, "getLine: read error: Input/output error");
    ls_destroy_func(ls);
  }
}

TEST_F(LineSourceTest, FailedAllocations) {
  TempFile file(std::string(100, 'x') + "\n");
  size_t length;
  for (Road road : {Road::kPublic, Road::kInPlace}) {
    // The first read allocates the block; a line longer than the block
    // grows it.
    LineStream *ls = ls_createFromFile(file.path());
    lsBlockSizeSet(ls, 8);
    norvelio::failAllocation(1);
    std::string message = dieMessage([&] { road == Road::kPublic ? ls_nextLine(ls) : lsNext(ls, &length); });
    norvelio::failAllocation(0);
    EXPECT_EQ(message.rfind("qlx_mallocs(", 0), 0u) << message;
    qlx_allocCnt--;  // a failed counted allocation keeps its raise of the count
    norvelio::failAllocation(2);
    message = dieMessage([&] { road == Road::kPublic ? ls_nextLine(ls) : lsNext(ls, &length); });
    norvelio::failAllocation(0);
    EXPECT_EQ(message, "getLine: realloc");
    ls_destroy_func(ls);
  }
}

}  // namespace

namespace {

// The lines of a reader's stream (lsOpenInput) on the road given, and
// what was printed, each warning with the file's name as <f>.
std::string readerTrace(const TempFile &file, size_t blockSize, Road road) {
  LineStream *ls = norvelio::lsOpenInput(file.path());
  lsBlockSizeSet(ls, blockSize);
  std::string out;
  size_t length;
  char *line;
  while ((line = road == Road::kPublic ? ls_nextLine(ls) : lsNext(ls, &length)) != nullptr)
    out += "[" + std::string(line, road == Road::kPublic ? strlen(line) : length) + "]";
  norvelio::lsClose(ls);
  std::string printed = consoleStep();
  for (size_t at; (at = printed.find(file.path())) != std::string::npos;)
    printed.replace(at, strlen(file.path()), "<f>");
  return out + printed;
}

// The readers' streams take NUL bytes out of a line and keep the rest of
// it, wherever the block boundaries fall, and say so once at the end with
// the count and the first NUL's line.
TEST_F(LineSourceTest, ReadersDropNulBytesAndSayItOnce) {
  const struct {
    std::string bytes, lines;
  } cases[] = {
      {std::string("a\0b\tc\nd\n", 8), "[ab\tc][d]WARNING: '<f>': 1 NUL byte dropped, the first on line 1\n"},
      {std::string("x\ny\r\n\0\0\0\nz\0", 11),
       "[x][y][][z]WARNING: '<f>': 4 NUL bytes dropped, the first on line 3\n"},
      {std::string("p\rq\0\rr", 6), "[p][q][r]WARNING: '<f>': 1 NUL byte dropped, the first on line 2\n"},
      {std::string("\0\0\0", 3), "WARNING: '<f>': 3 NUL bytes dropped, the first on line 1\n"},
      {"no NUL\n", "[no NUL]"},
  };
  for (const auto &c : cases) {
    TempFile file(c.bytes);
    for (Road road : {Road::kPublic, Road::kInPlace})
      for (size_t blockSize : {size_t(2), size_t(3), size_t(1) << 18})
        EXPECT_EQ(readerTrace(file, blockSize, road), c.lines)
            << testing::PrintToString(c.bytes) << ", block size " << blockSize;
  }
}

// A FIFO whose writer stays, for as long as the test wants.
class Fifo {
 public:
  Fifo() {
    char dir[] = "/tmp/norvelio-fifo-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = dir;
    path_ = dir_ + "/fifo";
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  }
  ~Fifo() {
    release();
    if (writer_.joinable()) writer_.join();
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  // Writes once a reader opens the FIFO, then holds it open until
  // release() (at the latest after 20 s).
  // bytes written times times, then tail.
  void write(std::string bytes, size_t times = 1, std::string tail = "") {
    writer_ = std::thread([this, bytes, times, tail] {
      int fd = open(path_.c_str(), O_WRONLY);
      if (fd < 0) return;
      for (size_t i = 0; i <= times; i++) {
        const std::string &b = i < times ? bytes : tail;
        for (size_t at = 0; at < b.size();) {
          ssize_t n = ::write(fd, b.data() + at, b.size() - at);
          if (n <= 0) break;
          at += static_cast<size_t>(n);
        }
      }
      std::unique_lock<std::mutex> lock(mutex_);
      released_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; });
      writerClosed_ = true;
      close(fd);
    });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    released_.notify_all();
  }
  bool writerClosed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writerClosed_;
  }
  const char *path() const { return path_.c_str(); }

 private:
  std::string dir_, path_;
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
  bool writerClosed_ = false;
};

// A line that arrives in many small reads (a pipe gives at most 64 KB at a
// time) is searched for its end once, not once per read: 128 MB in one
// line takes a fraction of a second of processor time, where searching it
// again after every read would take many seconds.
TEST_F(LineSourceTest, ALongLineInSmallReadsIsSearchedOnce) {
  const size_t kPiece = size_t(1) << 20, kPieces = 128;
  Fifo fifo;
  fifo.write(std::string(kPiece, 'x'), kPieces, "\n");
  LineStream *ls = norvelio::lsOpenInput(fifo.path());
  // Processor time, not the clock's: a loaded machine delays the writer.
  std::clock_t started = std::clock();
  size_t length;
  char *line = lsNext(ls, &length);
  double seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(length, kPiece * kPieces);
  EXPECT_EQ(line[length - 1], 'x');
  norvelio::lsClose(ls);
  fifo.release();
  EXPECT_LT(seconds, 3.0);
}

// A hook that counts its calls and throws at the n-th.
struct CountingHook {
  int calls = 0;
  int throwAt;
  static void run(void *self) {
    CountingHook *h = static_cast<CountingHook *>(self);
    if (++h->calls == h->throwAt) throw std::runtime_error("interrupted");
  }
};

// A reader stops where it is: lsClose reads nothing more of a FIFO whose
// writer goes on (ls_destroy_func would read on until the writer closed),
// while ls_destroy_func still reads a pipe to its end for native callers.
TEST_F(LineSourceTest, CloseReadsNoFurther) {
  Fifo fifo;
  fifo.write("a\nb\n");
  LineStream *ls = norvelio::lsOpenInput(fifo.path());
  size_t length;
  EXPECT_STREQ(lsNext(ls, &length), "a");
  norvelio::lsClose(ls);
  EXPECT_FALSE(fifo.writerClosed()) << "the close waited for the writer";
  fifo.release();

  LineStream *pipe = ls_createFromPipe("printf 'a\\nb\\n'; sleep 0.3");
  EXPECT_STREQ(lsNext(pipe, &length), "a");
  auto started = std::chrono::steady_clock::now();
  ls_destroy_func(pipe);
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0.2)
      << "the pipe was not read to its end";
}

// While a read waits for input (a FIFO with no writer yet, or one that
// writes nothing) the thread's checkpoint runs, and a throw from it leaves
// the read; a device that never ends (/dev/zero, all NUL bytes) reaches the
// checkpoint every megabyte and holds no growing line.  Opening the FIFO
// does not wait for a writer.
TEST_F(LineSourceTest, WaitingAndEndlessReadsReachTheCheckpoint) {
  for (bool writer : {false, true}) {
    Fifo fifo;
    if (writer) fifo.write("");
    LineStream *ls = norvelio::lsOpenInput(fifo.path());
    ASSERT_NE(ls, nullptr);
    CountingHook hook{0, 3};
    {
      norvelio::ReadCheckpointScope scope(&CountingHook::run, &hook);
      size_t length;
      EXPECT_THROW(lsNext(ls, &length), std::runtime_error);
    }
    EXPECT_EQ(hook.calls, 3);
    norvelio::lsClose(ls);
    fifo.release();
  }
  LineStream *zero = norvelio::lsOpenInput("/dev/zero");
  CountingHook hook{0, 40};
  {
    norvelio::ReadCheckpointScope scope(&CountingHook::run, &hook);
    size_t length;
    EXPECT_THROW(lsNext(zero, &length), std::runtime_error);
  }
  EXPECT_GE(norvelio::lsBytesRead(zero), 39ull << 20);
  norvelio::lsClose(zero);
  // The hook belongs to its scope only.
  norvelio::readCheckpoint();
  EXPECT_EQ(hook.calls, 40);
}

// A file read from a place within it (where an R connection holds it
// open) reads as the bytes from there read in memory, decoded by content
// alike; its size is what is left.  A place a file cannot be read from is
// a failure to open it.
TEST_F(LineSourceTest, AFileReadFromAPlaceReadsAsItsBytesFromThere) {
  const unsigned char packed[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x02, 0x03, 0x4b, 0xe4, 0x4a, 0xe2, 0x02, 0x00,
                                  0x97, 0x2a, 0x57, 0x18, 0x04, 0x00, 0x00, 0x00};
  const std::string skipped = "skipped\n";
  const std::string tails[] = {std::string(reinterpret_cast<const char *>(packed), sizeof packed),
                               std::string("a\0b\r\n\nc\r", 8), "\xef\xbb\xbf" "a\rb\r", ""};
  for (const std::string &tail : tails) {
    TempFile file(skipped + tail);
    for (Road road : kRoads)
      EXPECT_EQ(trace(norvelio::lsOpenInputAt(file.path(), static_cast<long long>(skipped.size())), 5, road),
                trace(norvelio::lsOpenBytes(tail.data(), tail.size(), file.path()), 5, road))
          << testing::PrintToString(tail);
  }
  TempFile plain(skipped + "a\nb\n");
  LineStream *ls = norvelio::lsOpenInputAt(plain.path(), 2);
  EXPECT_EQ(norvelio::lsInputSize(ls), static_cast<long long>(skipped.size() + 4 - 2));
  EXPECT_EQ(norvelio::lsTextSize(ls), static_cast<long long>(skipped.size() + 4 - 2));
  ls_destroy_func(ls);

  Fifo fifo;
  EXPECT_EQ(norvelio::lsOpenInputAt(fifo.path(), 3), nullptr);
  EXPECT_EQ(norvelio::lsOpenInputAt(plain.path(), -1), nullptr);
  EXPECT_EQ(warnCount("lsOpenInputAt", nullptr), 2);
  EXPECT_EQ(warnCount(nullptr, nullptr), 2);
  warnReset();
  rebaseCounters();  // the message buffer of the failures lives on
}

// A command's output reads as the same bytes from a file would, decoded by
// content; a command that fails is a failed read once its lines are out;
// a stream closed before the output's end ends the command and what it
// started at once, even when it does not end when asked to; a command that
// goes on after closing its output is waited for as a read waits.
TEST_F(LineSourceTest, ACommandsOutputReadsAsAFileAndEndsWithTheStream) {
  for (Road road : kRoads) {
    EXPECT_EQ(trace(norvelio::lsOpenCommand("printf 'a\\r\\nb'"), 5, road),
              trace(norvelio::lsOpenBytes("a\r\nb", 4, "text"), 5, road));
    EXPECT_EQ(trace(norvelio::lsOpenCommand("printf 'x\\ny\\n' | gzip -c"), 5, road),
              trace(norvelio::lsOpenBytes("x\ny\n", 4, "text"), 5, road));
  }
  const struct {
    const char *command, *message;
  } failures[] = {{"printf 'a\\n'; exit 4", "'printf 'a\\n'; exit 4': its command failed (exit status 4)"},
                  {"printf 'a\\n'; kill -9 $$", "'printf 'a\\n'; kill -9 $$': its command was ended by signal 9"}};
  for (const auto &failure : failures) {
    LineStream *ls = norvelio::lsOpenCommand(failure.command);
    size_t length;
    EXPECT_STREQ(lsNext(ls, &length), "a");
    EXPECT_EQ(dieMessage([&] { lsNext(ls, &length); }), failure.message);
    norvelio::lsClose(ls);
  }
  for (const char *command : {"sleep 30", "trap '' TERM; sleep 30 & sleep 30", "exec >&-; sleep 30", "yes"}) {
    LineStream *ls = norvelio::lsOpenCommand(command);
    ASSERT_NE(ls, nullptr);
    CountingHook hook{0, 2};
    if (strcmp(command, "yes") == 0) hook.throwAt = 40;
    {
      norvelio::ReadCheckpointScope scope(&CountingHook::run, &hook);
      size_t length;
      EXPECT_THROW(while (lsNext(ls, &length) != nullptr) {}, std::runtime_error) << command;
    }
    auto started = std::chrono::steady_clock::now();
    norvelio::lsClose(ls);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 5.0) << command;
  }
  FILE *ps = popen("ps -o args= -u $(id -u) | grep -c '^sleep 30$'", "r");
  int left = -1;
  ASSERT_EQ(fscanf(ps, "%d", &left), 1);
  pclose(ps);
  EXPECT_EQ(left, 0);
}

}  // namespace
