// The LineStream over a buffer and over a file, and getLine, on the same
// bytes.  Input: one control byte (bit 0: back-buffer mode; the other bits
// choose after which lines ls_back is called), then the text, NUL bytes
// included (the buffer source ends at the first one).

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "fuzz_support.h"

namespace {

// Lines as the buffer source delivers them: one final newline ignored,
// every line loses one final carriage return.
std::vector<std::string> bufferLines(const std::string &text) {
  std::vector<std::string> lines;
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  if (text.empty()) return lines;
  size_t start = 0;
  for (;;) {
    size_t end = t.find('\n', start);
    std::string line = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Raw lines as getLine stores them: each up to and including its newline.
std::vector<std::string> rawLines(const std::string &bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Lines as the file source delivers them, as C texts.
std::string fileLine(std::string raw) {
  if (raw.size() >= 2 && raw.compare(raw.size() - 2, 2, "\r\n") == 0)
    raw.resize(raw.size() - 2);
  else if (!raw.empty() && raw.back() == '\n')
    raw.pop_back();
  return raw.substr(0, raw.find('\0'));
}

size_t warningsFor(const std::string &bytes) {
  size_t n = 0;
  for (char c : bytes) n += c == '\0';
  return n;
}

size_t occurrences(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Reads a stream to its end, pushing lines back where control says, and
// compares with the expected lines.
void readAll(LineStream *ls, const std::vector<std::string> &expected, uint8_t control) {
  const bool backMode = control & 1;
  if (backMode) ls_bufferSet(ls, 1);
  size_t i = 0;
  for (char *line = ls_nextLine(ls); line != nullptr; line = ls_nextLine(ls)) {
    FUZZ_CHECK(i < expected.size() && expected[i] == line);
    FUZZ_CHECK(ls_lineCountGet(ls) == static_cast<int>(i + 1));
    if (backMode && (control >> (1 + i % 7) & 1)) {
      ls_back(ls, 1);
      char *again = ls_nextLine(ls);
      FUZZ_CHECK(again != nullptr && expected[i] == again);
      FUZZ_CHECK(ls_lineCountGet(ls) == static_cast<int>(i + 1));
    }
    i++;
  }
  FUZZ_CHECK(i == expected.size());
  FUZZ_CHECK(ls_isEof(ls) == 1);
  FUZZ_CHECK(ls_nextLine(ls) == nullptr);
  if (backMode) {
    ls_back(ls, 1);
    FUZZ_CHECK(ls_nextLine(ls) == nullptr);
  }
}

fuzz::MemoryFile *file = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  file = new fuzz::MemoryFile("linestream");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input input(data, size);
  uint8_t control = input.byte();
  std::string bytes = input.rest();
  std::string text = bytes.substr(0, bytes.find('\0'));
  fuzz::Balance balance;
  bool returned = fuzz::guarded([&] {
    // Buffer source.
    std::string buffer = text;
    LineStream *ls = ls_createFromBuffer(&buffer[0]);
    readAll(ls, bufferLines(text), control);
    ls_destroy_func(ls);

    // getLine on its own buffer, and on a caller's buffer of the smallest
    // size.
    std::vector<std::string> raw = rawLines(bytes);
    if (!bytes.empty()) {
    FILE *fp = fmemopen(&bytes[0], bytes.size(), "r");
    FUZZ_CHECK(fp != nullptr);
    char *line = nullptr;
    int lineSize = 0;
    for (int pass = 0; pass < 2; pass++) {
      if (pass == 1) {
        rewind(fp);
        free(line);
        qlx_allocCnt--;
        lineSize = 2;
        qlx_allocCnt++;
        line = static_cast<char *>(qlx_mallocs(2));
      }
      testsupport::clearConsoles();
      int previousSize = lineSize;
      for (const std::string &expected : raw) {
        int n = getLine(fp, &line, &lineSize);
        FUZZ_CHECK(static_cast<size_t>(n) == expected.size());
        FUZZ_CHECK(memcmp(line, expected.data(), expected.size()) == 0 && line[n] == '\0');
        FUZZ_CHECK(lineSize >= n + 2 && lineSize >= previousSize);
        previousSize = lineSize;
      }
      FUZZ_CHECK(getLine(fp, &line, &lineSize) == 0);
      FUZZ_CHECK(occurrences(testsupport::errConsole(), "getLine: read a NULL character") ==
                 warningsFor(bytes));
    }
    fclose(fp);
    free(line);
    qlx_allocCnt--;
    }

    // File source.
    file->hold(bytes);
    std::vector<std::string> expected;
    for (const std::string &r : raw) expected.push_back(fileLine(r));
    ls = ls_createFromFile(file->name());
    FUZZ_CHECK(ls != nullptr);
    readAll(ls, expected, control);
    ls_destroy_func(ls);
  });
  FUZZ_CHECK(returned);
  balance.check();
  return 0;
}
