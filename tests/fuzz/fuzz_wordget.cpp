// The word getter.  Input: one byte n, n % 4 separator bytes (possibly
// none), the line.  Every byte of the line, quotes and backslashes
// included, comes out in exactly one token, in order; wordGetF gives the
// tokens of wordGet that hold a byte other than white space.

#include <cctype>
#include <cstring>

#include "fuzz_support.h"

namespace {

bool hasNonWhite(const std::string &s) {
  for (unsigned char c : s)
    if (!isspace(c)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The first wordSet allocates the two process-wide buffers for good.
  fuzz::guarded([] { wordSet("", " "); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input input(data, size);
  std::string separators = input.bytes(input.byte() % 4, ' ');
  std::string line = input.text();
  fuzz::Balance balance;
  bool returned = fuzz::guarded([&] {
    std::vector<std::string> tokens;
    wordSet(line.c_str(), separators.c_str());
    for (char *token = wordGet(); token != nullptr; token = wordGet()) {
      FUZZ_CHECK(token[0] != '\0');
      tokens.emplace_back(token);
    }
    std::string joined;
    for (const std::string &t : tokens) joined += t;
    FUZZ_CHECK(joined == line);
    std::string message;
    FUZZ_CHECK(!fuzz::guarded([] { wordGet(); }, &message));
    FUZZ_CHECK(message == "wordGet: no line to get from; use wordSet() first");

    wordSet(line.c_str(), separators.c_str());
    for (const std::string &t : tokens) {
      if (!hasNonWhite(t)) continue;
      char *token = wordGetF();
      FUZZ_CHECK(token != nullptr && t == token);
    }
    FUZZ_CHECK(wordGetF() == nullptr);
  });
  FUZZ_CHECK(returned);
  balance.check();
  return 0;
}
