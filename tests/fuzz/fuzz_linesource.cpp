// The readers' line source (lsOpenInput) over a file: the lines of any
// bytes, in any read block size, closed at the end or part-way.  Input: one
// control byte (bits 0-5: the read block size; bit 6: close after the first
// line), then the file's bytes.  Plain text is compared with a model: NUL
// bytes dropped and counted in one warning, a UTF-8 byte-order mark
// dropped, lines split at LF (a CR before it going with it), or at CR, LF
// and CR LF alike when the first line ends with a lone CR.  Inputs that
// begin like a compressed or UTF-16/32 file are only read, for crashes and
// balance.

#include <cstring>

#include "fuzz_support.h"
#include "io/linesource.h"

namespace {

std::vector<std::string> modelLines(std::string text, size_t *nuls) {
  std::string kept;
  for (char c : text) kept += c != '\0' ? std::string(1, c) : std::string();
  *nuls = text.size() - kept.size();
  text = kept;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  size_t first = text.find_first_of("\r\n");
  bool anyBreak = first != std::string::npos && text[first] == '\r' &&
                  (first + 1 == text.size() || text[first + 1] != '\n');
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = anyBreak ? text.find_first_of("\r\n", start) : text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::string line = text.substr(start, end - start);
    size_t next = end + 1;
    if (anyBreak && text[end] == '\r' && next < text.size() && text[next] == '\n') next++;
    if (!anyBreak && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = next;
  }
  return lines;
}

bool modelled(const std::string &bytes) {
  if (bytes.empty()) return true;
  unsigned char c = static_cast<unsigned char>(bytes[0]);
  return !(c == 0x1f || c == 'B' || c == 0xfd || c == 0x28 || (c & 0xf0) == 0x50 || c == 0xff ||
           c == 0xfe || c == 0);
}

fuzz::MemoryFile *file = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  file = new fuzz::MemoryFile("linesource");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input input(data, size);
  uint8_t control = input.byte();
  std::string bytes = input.rest();
  fuzz::Balance balance;
  file->hold(bytes);
  testsupport::clearConsoles();
  std::vector<std::string> got;
  bool closedEarly = control & 0x40;
  fuzz::guarded([&] {
    LineStream *ls = norvelio::lsOpenInput(file->name());
    FUZZ_CHECK(ls != nullptr);
    norvelio::lsBlockSizeSet(ls, 2 + (control & 0x3f));
    try {
      size_t length;
      while (char *line = norvelio::lsNext(ls, &length)) {
        FUZZ_CHECK(line[length] == '\0');
        got.emplace_back(line, length);
        if (closedEarly) break;
      }
    } catch (...) {
      norvelio::lsClose(ls);
      throw;
    }
    norvelio::lsClose(ls);
  });
  if (modelled(bytes)) {
    size_t nuls;
    std::vector<std::string> expected = modelLines(bytes, &nuls);
    if (closedEarly && expected.size() > 1) expected.resize(1);
    FUZZ_CHECK(got == expected);
    std::string printed = testsupport::errConsole();
    if (!closedEarly || expected.empty()) {
      std::string said = nuls == 0 ? ""
                                   : "WARNING: '" + std::string(file->name()) + "': " + std::to_string(nuls) +
                                         " NUL byte" + (nuls == 1 ? "" : "s") + " dropped";
      FUZZ_CHECK(nuls == 0 ? printed.empty() : printed.compare(0, said.size(), said) == 0);
    }
  }
  balance.check();
  return 0;
}
