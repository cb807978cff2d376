// textFillG.  Input: width and first-line extra as signed bytes, a byte
// choosing the break characters (none, or 1 to 3 bytes that may begin with
// a space), the text.  No byte other than white space is lost or repeated,
// and no line begins with a space or a tab.

#include <cctype>

#include "fuzz_support.h"

namespace {

std::string withoutWhite(const std::string &s) {
  std::string r;
  for (unsigned char c : s)
    if (!isspace(c)) r += static_cast<char>(c);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input input(data, size);
  int width = static_cast<int8_t>(input.byte());
  int extra = static_cast<int8_t>(input.byte());
  uint8_t choice = input.byte();
  std::string breaks = input.bytes(choice % 4, '-');
  std::string text = input.text();
  fuzz::Balance balance;
  bool returned = fuzz::guarded([&] {
    Array *lines = textFillG(width, extra, text.c_str(), choice % 4 ? breaks.c_str() : nullptr);
    std::vector<std::string> got = fuzz::elements(lines);
    FUZZ_CHECK(!got.empty());
    std::string joined;
    for (const std::string &line : got) {
      FUZZ_CHECK(line.empty() || (line[0] != ' ' && line[0] != '\t'));
      FUZZ_CHECK(line.find('\n') == std::string::npos);
      joined += line;
    }
    FUZZ_CHECK(withoutWhite(joined) == withoutWhite(text));
    textDestroyFunc(lines);
  });
  FUZZ_CHECK(returned);
  balance.check();
  return 0;
}
