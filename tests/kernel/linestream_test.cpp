// LineStream: the line ends of each source, the line buffer's sizes, NUL
// bytes, back-buffer mode, counts and end of input, pipes and their status,
// failed opens through the warning buffer, ls_cat, and the raw getLine.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel_test.h"
#include "temp_file.h"

namespace {

using testsupport::TempFile;

// Reads in binary mode, so the bytes compare exactly. A file that can't be opened gives an empty
// string, the same as an empty file.
std::string readFile(const char *path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every line of the stream, then checks that the end stays the end.
std::vector<std::string> drainLines(LineStream *ls) {
  // Each line is copied into a std::string, because the returned pointer is into storage that the
  // stream overwrites or frees later. The copy stops at the first NUL byte. The stream must be
  // unread when passed in, since its line count is compared with the number of lines collected
  // here. It stays open as an object, and the caller still has to destroy it.
  std::vector<std::string> lines;
  char *line;
  while ((line = ls_nextLine(ls)) != nullptr) lines.push_back(line);
  EXPECT_EQ(ls_nextLine(ls), nullptr) << "a read after the end must return null again";
  EXPECT_EQ(ls_isEof(ls), 1);
  EXPECT_EQ(ls_lineCountGet(ls), static_cast<int>(lines.size()));
  return lines;
}

class LineStreamTest : public KernelTest {
 protected:
  // The order matters: the warm-up open comes first, then its warning is dropped, and the base
  // class starts last, when the message Stringa already exists.
  void SetUp() override {
    // The first failed open creates the process-wide message Stringa; make
    // sure it exists so that every test can balance the live-Array count.
    ls_createFromFile("/nonexistent-dir/warm-up");
    // Without this the warm-up's own warning would still be held, and tests that expect exactly
    // one warning would count two.
    warnReset();
    KernelTest::SetUp();
  }
  // Warnings a test leaves behind are dropped before the base class finishes, so they can't reach
  // the next test's counts or die messages.
  void TearDown() override {
    warnReset();
    KernelTest::TearDown();
  }
};

// --- Line ends of the three sources -----------------------------------------

struct LineEndCase {
  // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char *id;
  std::string input;
  std::vector<std::string> fileLines;    // file and pipe
  std::vector<std::string> bufferLines;  // buffer
};

// The two expectations differ just where a CR ends the input with no newline after it. For
// "a\nx\r" a file or pipe keeps the CR and gives "x\r", while a buffer drops it and gives "x".
// Elsewhere one CR directly before a newline goes with it: "a\r\r\n" leaves "a\r". A newline at
// the very end starts no further empty line.
const LineEndCase kLineEndCases[] = {
    {"Empty", "", {}, {}},
    {"NoFinalNewline", "a\nb", {"a", "b"}, {"a", "b"}},
    {"OneLine", "a\n", {"a"}, {"a"}},
    {"EmptySecondLine", "a\n\n", {"a", ""}, {"a", ""}},
    {"OnlyNewline", "\n", {""}, {""}},
    {"EmptyLineInside", "a\n\nb", {"a", "", "b"}, {"a", "", "b"}},
    {"CrLf", "a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
    {"CrInsideLine", "a\rb\n", {"a\rb"}, {"a\rb"}},
    {"FinalCrWithoutNewline", "a\nx\r", {"a", "x\r"}, {"a", "x"}},
    {"LoneCr", "\r", {"\r"}, {""}},
    {"CrCrLf", "a\r\r\n", {"a\r"}, {"a\r"}},
};

class LineEndTest : public LineStreamTest, public ::testing::WithParamInterface<LineEndCase> {};

// Reading past the end closes the file and frees the line buffer, which is why both pointers are
// null while the stream object still exists.
TEST_P(LineEndTest, File) {
  const LineEndCase &c = GetParam();
  TempFile file(c.input);
  LineStream *ls = ls_createFromFile(file.path());
  ASSERT_NE(ls, nullptr);
  EXPECT_EQ(ls->status, 0);
  EXPECT_EQ(drainLines(ls), c.fileLines);
  EXPECT_EQ(ls->fp, nullptr);
  EXPECT_EQ(ls->line, nullptr);
  ls_destroy_func(ls);
}

// The status is -2 as long as the command has not been waited for. Reaching the end replaces it
// with the wait status, so the W macros apply only after draining.
TEST_P(LineEndTest, Pipe) {
  const LineEndCase &c = GetParam();
  TempFile file(c.input);
  std::string command = std::string("cat ") + file.path();
  LineStream *ls = ls_createFromPipe(command.c_str());
  ASSERT_NE(ls, nullptr);
  EXPECT_EQ(ls->status, -2);
  EXPECT_EQ(drainLines(ls), c.fileLines);
  EXPECT_TRUE(WIFEXITED(ls->status));
  EXPECT_EQ(WEXITSTATUS(ls->status), 0);
  ls_destroy_func(ls);
}

// The input is copied into a writable vector because the stream writes into the text it is given.
// The added NUL marks the end of the text. At the end wordIter is null, the buffer's counterpart
// of the closed file pointer.
TEST_P(LineEndTest, Buffer) {
  const LineEndCase &c = GetParam();
  std::vector<char> buffer(c.input.begin(), c.input.end());
  buffer.push_back('\0');
  LineStream *ls = ls_createFromBuffer(buffer.data());
  ASSERT_NE(ls, nullptr);
  EXPECT_EQ(drainLines(ls), c.bufferLines);
  EXPECT_EQ(ls->wordIter, nullptr);
  ls_destroy_func(ls);
}

INSTANTIATE_TEST_SUITE_P(Sources, LineEndTest, ::testing::ValuesIn(kLineEndCases),
                         [](const ::testing::TestParamInfo<LineEndCase> &info) {
                           return std::string(info.param.id);
                         });

// Each newline is overwritten by a NUL, and no text is moved. The 6 bytes a, newline, newline, b,
// newline, NUL become a, NUL, NUL, b, NUL, NUL. The caller's buffer therefore has to be writable
// and outlive the stream's use of it.
TEST_F(LineStreamTest, BufferIsSplitInPlace) {
  char buffer[] = "a\n\nb\n";
  LineStream *ls = ls_createFromBuffer(buffer);
  EXPECT_EQ(drainLines(ls), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("a\0\0b\0\0", 6));
  ls_destroy_func(ls);
}

// --- The line buffer ----------------------------------------------------------

struct SizeCase {
  int lineLength;  // bytes before the newline
  int size;        // line buffer size after reading it
};

// Sizes are 80 plus a multiple of 1024, and the line with its newline may fill at most size - 2
// bytes. So 77 + 1 = 78 fits in 80, but 78 + 1 = 79 needs 80 + 1024 = 1104. For 5000, 5001 bytes
// need five steps: 80 + 5 * 1024 = 5200.
const SizeCase kSizeCases[] = {
    {0, 80}, {77, 80}, {78, 1104}, {1101, 1104}, {1102, 2128}, {2000, 2128}, {5000, 5200},
};

class LineSizeTest : public LineStreamTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LineSizeTest, FileLineGrowsInStepsOf1024) {
  const SizeCase &c = GetParam();
  std::string text;
  // Changing letters make a byte lost, doubled or moved when the buffer grows visible in the
  // comparison.
  for (int i = 0; i < c.lineLength; i++) text += static_cast<char>('a' + i % 26);
  TempFile file(text + "\nz\n");
  LineStream *ls = ls_createFromFile(file.path());
  EXPECT_EQ(ls_nextLine(ls), text);
  EXPECT_EQ(ls->lineSize, c.size);
  EXPECT_STREQ(ls_nextLine(ls), "z");
  EXPECT_EQ(ls->lineSize, c.size) << "the buffer never shrinks";
  ls_destroy_func(ls);
}

// A line of 77 bytes returns 78, so even an empty line returns 1. That leaves 0 free to mean the
// end of input, where the buffer holds an empty string.
TEST_P(LineSizeTest, GetLineStoresTheNewlineAndCountsIt) {
  const SizeCase &c = GetParam();
  std::string text(static_cast<size_t>(c.lineLength), 'q');
  TempFile file(text + "\n");
  FILE *fp = fopen(file.path(), "r");
  // A null buffer with size 0 makes getLine allocate one itself and count it in qlx_allocCnt.
  char *buffer = nullptr;
  int size = 0;
  EXPECT_EQ(getLine(fp, &buffer, &size), c.lineLength + 1);
  EXPECT_EQ(std::string(buffer), text + "\n");
  EXPECT_EQ(size, c.size);
  EXPECT_EQ(getLine(fp, &buffer, &size), 0);
  EXPECT_STREQ(buffer, "");
  fclose(fp);
  free(buffer);
  // Plain free() does not touch the counter, so the allocation getLine counted is taken back by
  // hand. Without this the count would stay one too high.
  qlx_allocCnt--;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LineSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase> &info) {
                           return "Length" + std::to_string(info.param.lineLength);
                         });

// The counter is read first and must be unchanged afterwards: malloc() here bypasses it, and
// getLine only enlarges the existing block. So no decrement follows the free(), unlike where
// getLine made the buffer. The new size is 4 + 1024 = 1028.
TEST_F(LineStreamTest, GetLineUsesTheCallersBufferAndCountsOnlyItsOwn) {
  TempFile file("abcdef\n");
  FILE *fp = fopen(file.path(), "r");
  int before = qlx_allocCnt;
  char *buffer = static_cast<char *>(malloc(4));
  int size = 4;
  // A buffer of 4 holds 2 bytes of a line; the third grows it to 1028.
  EXPECT_EQ(getLine(fp, &buffer, &size), 7);
  EXPECT_EQ(size, 1028);
  EXPECT_STREQ(buffer, "abcdef\n");
  EXPECT_EQ(qlx_allocCnt, before) << "growing a buffer is not an allocation";
  fclose(fp);
  free(buffer);
  EXPECT_EQ(dieMessage([] { getLine(stdin, nullptr, nullptr); }), "getLine() without buffer");
}

TEST_F(LineStreamTest, NulBytesAreWarnedStoredAndCounted) {
  // The explicit length 10 is needed because the text holds NUL bytes, at which a plain C string
  // would end.
  TempFile file(std::string("a\0b\nc\0\0\nd\n", 10));
  FILE *fp = fopen(file.path(), "r");
  char *buffer = nullptr;
  int size = 0;
  EXPECT_EQ(getLine(fp, &buffer, &size), 4);
  EXPECT_EQ(std::string(buffer, 4), std::string("a\0b\n", 4));
  fclose(fp);
  free(buffer);
  qlx_allocCnt--;
  EXPECT_EQ(testsupport::errConsole(), "WARNING: getLine: read a NULL character\n");

  testsupport::clearConsoles();
  LineStream *ls = ls_createFromFile(file.path());
  // As text a line ends at its first NUL.
  EXPECT_EQ(drainLines(ls), (std::vector<std::string>{"a", "c", "d"}));
  ls_destroy_func(ls);
  std::string once = "WARNING: getLine: read a NULL character\n";
  // One warning is printed for each NUL byte, not for each line: one from the first line and two
  // from the second.
  EXPECT_EQ(testsupport::errConsole(), once + once + once);
}

// --- Back-buffer mode ---------------------------------------------------------

TEST_F(LineStreamTest, BackDeliversTheLastLineOnceMore) {
  char buffer[] = "one\ntwo\nthree";
  LineStream *ls = ls_createFromBuffer(buffer);
  ls_bufferSet(ls, 1);
  ls_back(ls, 1);
  EXPECT_STREQ(ls_nextLine(ls), "") << "nothing read yet: an empty line";
  EXPECT_STREQ(ls_nextLine(ls), "one");
  EXPECT_STREQ(ls_nextLine(ls), "two");
  ls_back(ls, 1);
  char *again = ls_nextLine(ls);
  EXPECT_STREQ(again, "two");
  EXPECT_EQ(again, ls->bufferString->data) << "the copy is delivered";
  EXPECT_EQ(ls_lineCountGet(ls), 2);
  EXPECT_STREQ(ls_nextLine(ls), "three");
  EXPECT_EQ(ls_nextLine(ls), nullptr);
  ls_back(ls, 1);
  EXPECT_EQ(ls_nextLine(ls), nullptr) << "after the end ls_back gives null again";
  EXPECT_EQ(ls_nextLine(ls), nullptr);
  EXPECT_EQ(ls_lineCountGet(ls), 3);
  ls_destroy_func(ls);
}

// Destroying the stream here has to cope with a line buffer already freed at the end of the file
// while back-buffer mode is still on.
TEST_F(LineStreamTest, BackBufferOnAFileSurvivesTheLineBuffer) {
  TempFile file("first\nsecond\n");
  LineStream *ls = ls_createFromFile(file.path());
  ls_bufferSet(ls, 1);
  EXPECT_STREQ(ls_nextLine(ls), "first");
  EXPECT_STREQ(ls_nextLine(ls), "second");
  EXPECT_EQ(ls_nextLine(ls), nullptr);  // frees the line buffer
  EXPECT_EQ(ls->line, nullptr);
  ls_destroy_func(ls);
}

struct MisuseCase {
  const char *id;
  // A plain function pointer, so the lambdas in the table can't capture anything.
  void (*run)(LineStream *);
  const char *message;
};

// Messages are compared whole, so changing a text in the library means changing it here. The cases
// that ask for two lines back or call ls_back twice turn the mode on first; otherwise the
// complaint about a missing ls_bufferSet() would be expected instead.
const MisuseCase kMisuseCases[] = {
    {"BufferSetTwice", [](LineStream *ls) { ls_bufferSet(ls, 1); ls_bufferSet(ls, 1); },
     "ls_bufferSet() more than once or too late"},
    {"BufferSetTooLate", [](LineStream *ls) { ls_nextLine(ls); ls_bufferSet(ls, 1); },
     "ls_bufferSet() more than once or too late"},
    {"BufferSetTwoLines", [](LineStream *ls) { ls_bufferSet(ls, 2); },
     "ls_bufferSet() sorry, not yet implemented"},
    {"BackWithoutBufferSet", [](LineStream *ls) { ls_back(ls, 1); },
     "ls_back() without preceeding ls_bufferSet()"},
    {"BackTwice", [](LineStream *ls) { ls_bufferSet(ls, 1); ls_back(ls, 1); ls_back(ls, 1); },
     "ls_back() twice in a row"},
    {"BackTwoLines", [](LineStream *ls) { ls_bufferSet(ls, 1); ls_back(ls, 2); },
     "ls_back: sorry, not yet implemented"},
};

class MisuseTest : public LineStreamTest, public ::testing::WithParamInterface<MisuseCase> {};

// dieMessage returns the text and the test goes on, so the stream must still be fit to be
// destroyed after the refused call.
TEST_P(MisuseTest, IsReportedThroughDie) {
  char buffer[] = "x\ny";
  LineStream *ls = ls_createFromBuffer(buffer);
  EXPECT_EQ(dieMessage([&] { GetParam().run(ls); }), GetParam().message);
  ls_destroy_func(ls);
}

INSTANTIATE_TEST_SUITE_P(BackBuffer, MisuseTest, ::testing::ValuesIn(kMisuseCases),
                         [](const ::testing::TestParamInfo<MisuseCase> &info) {
                           return std::string(info.param.id);
                         });

TEST_F(LineStreamTest, NullArgumentsAreReported) {
  EXPECT_EQ(dieMessage([] { ls_createFromFile(nullptr); }), "ls_createFromFile: no file name given");
  EXPECT_EQ(dieMessage([] { ls_createFromPipe(nullptr); }), "ls_createFromPipe: no command given");
  EXPECT_EQ(dieMessage([] { ls_createFromBuffer(nullptr); }), "ls_createFromBuffer: NULL buffer");
  EXPECT_EQ(dieMessage([] { ls_nextLine(nullptr); }), "ls_nextLine: invalid LineStream");
  // Unlike the calls above, destroying a null stream is accepted without a message.
  ls_destroy_func(nullptr);
}

// --- Failed opens -------------------------------------------------------------

TEST_F(LineStreamTest, MissingFileIsAWarningAndANullStream) {
  // The %s in the name would be expanded or garbled if the name were ever used as a format string.
  const char *missing = "/nonexistent-dir/100%s.gmt";
  EXPECT_EQ(ls_createFromFile(missing), nullptr);
  // A null argument matches anything, so this counts all held warnings. The next check shows that
  // part of the message is enough to match.
  EXPECT_EQ(warnCount(nullptr, nullptr), 1);
  EXPECT_EQ(warnCount("ls_createFromFile", "'/nonexistent-dir/100%s.gmt': "), 1);
  EXPECT_STREQ(warnReport(),
               "ls_createFromFile\t'/nonexistent-dir/100%s.gmt': No such file or directory\n");
  EXPECT_EQ(testsupport::errConsole(), "") << "the failure itself prints nothing";

  // The report lists every warning still held, a percent sign literally.
  EXPECT_EQ(ls_createFromFile("/nonexistent-dir/second"), nullptr);
  // Copied before the die call, because the comparison needs the text as it was then. With
  // warnings held, die reports them in place of its own "ls_nextLine: invalid LineStream". The
  // report already ends in a newline, so the console text ends in two.
  std::string report = warnReport();
  EXPECT_EQ(dieMessage([] { ls_nextLine(nullptr); }), report);
  EXPECT_EQ(testsupport::errConsole(), "PROBLEM: " + report + "\n");
}

// Uses plain TEST on purpose of need: the fixture's warm-up would create the Stringa before the
// first count. The second failed open must add no Array. Without the fixture, the warnings have to
// be reset by hand.
TEST(LineStreamFailureBuffer, FirstFailedOpenCreatesTheMessageStringaOnce) {
  int arrays = arrayNumber();
  EXPECT_EQ(ls_createFromFile("/nonexistent-dir/a"), nullptr);
  int afterFirst = arrayNumber();
  EXPECT_LE(afterFirst - arrays, 1);  // 1 unless an earlier test already failed an open
  EXPECT_EQ(ls_createFromFile("/nonexistent-dir/b"), nullptr);
  EXPECT_EQ(arrayNumber(), afterFirst);
  warnReset();
}

// On Linux fopen() opens a directory for reading without error and only the reads fail, so success
// of fopen() alone is not enough to accept a name.
TEST_F(LineStreamTest, DirectoryIsAWarningNotAnEmptyFile) {
  EXPECT_EQ(ls_createFromFile("/tmp"), nullptr);
  EXPECT_STREQ(warnReport(), "ls_createFromFile\t'/tmp': Is a directory\n");
}

// A failed read ends input as the end of the file does; it must be told
// apart and reported, never taken for a short or empty file.
TEST_F(LineStreamTest, ReadErrorIsReportedNotTakenForTheEnd) {
  FILE *directory = fopen("/tmp", "r");
  ASSERT_NE(directory, nullptr);
  char *line = nullptr;
  int size = 0;
  EXPECT_EQ(dieMessage([&] { getLine(directory, &line, &size); }),
            "getLine: read error: Is a directory");
  fclose(directory);
  free(line);
  // getLine had already allocated and counted its buffer when the read failed, so the caller still
  // owns it and corrects the count.
  qlx_allocCnt--;

  // Reading the start of the process's own memory fails with EIO.
  LineStream *ls = ls_createFromFile("/proc/self/mem");
  // The open succeeds here, so the error can only show up in the first ls_nextLine. The failed
  // read does not count as a line.
  ASSERT_NE(ls, nullptr);
  EXPECT_EQ(dieMessage([&] { ls_nextLine(ls); }), "getLine: read error: Input/output error");
  EXPECT_EQ(ls_lineCountGet(ls), 0);
  ls_destroy_func(ls);
}

TEST_F(LineStreamTest, UnreadableFileIsAWarning) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempFile file("a\n");
  chmod(file.path(), 0);
  EXPECT_EQ(ls_createFromFile(file.path()), nullptr);
  EXPECT_EQ(warnCount("ls_createFromFile", nullptr), 1);
}

// --- Pipes --------------------------------------------------------------------

TEST_F(LineStreamTest, SkipStatusGetReadsThePipeAndReturnsItsStatus) {
  // The doubled backslashes leave the newline escapes for printf to interpret. Skipping reads the
  // remaining output, so all 3 lines are counted, and the command's exit code 3 arrives inside a
  // wait status.
  LineStream *ls = ls_createFromPipe("printf 'a\\nb\\nc\\n'; exit 3");
  ASSERT_NE(ls, nullptr);
  EXPECT_EQ(ls->status, -2);
  EXPECT_EQ(ls_isEof(ls), 0);
  int status = ls_skipStatusGet(ls);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ls_lineCountGet(ls), 3);
  EXPECT_EQ(ls_isEof(ls), 1);
  EXPECT_EQ(ls_nextLine(ls), nullptr);
  ls_destroy_func(ls);
}

TEST_F(LineStreamTest, UnreadStreamsAreReleased) {
  TempFile file("a\nb\nc\n");
  ls_destroy_func(ls_createFromFile(file.path()));
  LineStream *read = ls_createFromFile(file.path());
  EXPECT_STREQ(ls_nextLine(read), "a");
  ls_destroy_func(read);
  // The command's whole output is read, so it ends normally.
  LineStream *pipe = ls_createFromPipe("seq 1 100000");
  EXPECT_STREQ(ls_nextLine(pipe), "1");
  ls_destroy_func(pipe);
  char buffer[] = "x\ny";
  LineStream *buffered = ls_createFromBuffer(buffer);
  ls_bufferSet(buffered, 1);
  EXPECT_STREQ(ls_nextLine(buffered), "x");
  ls_destroy_func(buffered);
}

// --- Skipping, end of input, standard input -----------------------------------

TEST_F(LineStreamTest, EndIsSeenOnlyOnceReached) {
  TempFile empty("");
  LineStream *ls = ls_createFromFile(empty.path());
  // Even an empty file is not at its end until a read has found nothing.
  EXPECT_EQ(ls_isEof(ls), 0);
  EXPECT_EQ(ls_nextLine(ls), nullptr);
  EXPECT_EQ(ls_isEof(ls), 1);
  EXPECT_EQ(ls_lineCountGet(ls), 0);
  ls_destroy_func(ls);

  TempFile file("a\nb\n");
  ls = ls_createFromFile(file.path());
  EXPECT_STREQ(ls_nextLine(ls), "a");
  EXPECT_EQ(ls_skipStatusGet(ls), 0);
  EXPECT_EQ(ls_isEof(ls), 1);
  // Contrast with a pipe, where skipping reads on and counts the rest.
  EXPECT_EQ(ls_lineCountGet(ls), 1) << "a file is closed without reading on";
  EXPECT_EQ(ls_nextLine(ls), nullptr);
  ls_destroy_func(ls);

  char buffer[] = "a\nb";
  ls = ls_createFromBuffer(buffer);
  EXPECT_EQ(ls_skipStatusGet(ls), 0);
  EXPECT_EQ(ls_isEof(ls), 1);
  EXPECT_EQ(ls_nextLine(ls), nullptr);
  ls_destroy_func(ls);
}

TEST_F(LineStreamTest, StandardInputIsUsedButNeverClosed) {
  LineStream *ls = ls_createFromFile("-");
  ASSERT_NE(ls, nullptr);
  EXPECT_EQ(ls->fp, stdin);
  EXPECT_EQ(ls_skipStatusGet(ls), 0);
  EXPECT_EQ(ls->fp, nullptr);
  ls_destroy_func(ls);
  // F_GETFD fails with -1 on a closed descriptor. The stream drops its pointer to stdin, but the
  // descriptor must remain usable for the rest of the process.
  EXPECT_NE(fcntl(fileno(stdin), F_GETFD), -1) << "standard input was closed";
  // "--" and "-x" are ordinary names.
  EXPECT_EQ(ls_createFromFile("--"), nullptr);
  EXPECT_EQ(warnCount("ls_createFromFile", "'--'"), 1);
}

// --- ls_cat -------------------------------------------------------------------

TEST_F(LineStreamTest, CatToConsoleFileAndNowhere) {
  // ls_cat writes lines, not raw bytes: the CR before the newline disappears, and the last line
  // gains a newline it did not have.
  char toConsole[] = "a\r\nb";
  LineStream *ls = ls_createFromBuffer(toConsole);
  ls_cat(ls, "-");
  EXPECT_EQ(testsupport::outConsole(), "a\nb\n");
  ls_destroy_func(ls);

  TempFile in("x\r\ny\n\nz");
  TempFile out("old content\n");
  ls = ls_createFromFile(in.path());
  ls_bufferSet(ls, 1);
  EXPECT_STREQ(ls_nextLine(ls), "x");
  // "x" has already been read, so it appears in the output only because ls_back hands it out
  // again. The old content of the target is replaced.
  ls_back(ls, 1);
  ls_cat(ls, out.path());
  EXPECT_EQ(readFile(out.path()), "x\ny\n\nz\n") << "back-buffer mode is honoured";
  ls_destroy_func(ls);

  ls = ls_createFromFile(in.path());
  // A null target still reads to the end, so the 4 lines are counted though nothing is written.
  ls_cat(ls, nullptr);
  EXPECT_EQ(ls_lineCountGet(ls), 4);
  EXPECT_EQ(ls_isEof(ls), 1);
  ls_destroy_func(ls);

  char other[] = "q";
  ls = ls_createFromBuffer(other);
  EXPECT_EQ(dieMessage([&] { ls_cat(ls, "/nonexistent-dir/out.txt"); }),
            "No such file or directory: in ls_cat(/nonexistent-dir/out.txt)");
  ls_destroy_func(ls);
}

// --- stripNlGetLength ---------------------------------------------------------

TEST_F(LineStreamTest, StripNlRemovesOneNewline) {
  struct {
    const char *in;
    int length;
    const char *out;
  } cases[] = {{"", 0, ""}, {"\n", 0, ""}, {"abc", 3, "abc"}, {"a\n", 1, "a"},
               {"a\n\n", 2, "a\n"}, {"a\r\n", 2, "a\r"}, {"a\r", 2, "a\r"}};
  for (const auto &c : cases) {
    std::string text = c.in;
    EXPECT_EQ(stripNlGetLength(&text[0]), c.length) << c.in;
    // Compared through c_str() because the function shortens the text by writing a NUL; the
    // std::string still has its old size.
    EXPECT_STREQ(text.c_str(), c.out);
  }
}

}  // namespace
