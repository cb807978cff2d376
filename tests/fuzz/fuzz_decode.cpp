// The decoding sources on any bytes, compressed-looking or not.  Input: one
// control byte (bits 0-3: the source beneath gives at most 1 << bits bytes
// a read; bits 4-7: the reads ask for at most 1 << (bits + 4) bytes), then
// the bytes.  Whatever the bytes, a source never writes past what a read
// asks for, stays at its end once there, passes plain text (without a
// UTF-16 or UTF-32 mark) through as it is, names the input in every
// failure, and gives back everything it holds;
// read in pieces or whole, the same input gives the same failure and one
// decoded text a beginning of the other.

#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "io/decode.h"
#include "io/memorysource.h"

namespace {

struct Result {
  std::string bytes, failure;
};

Result decodeAll(const std::string &data, size_t chunk, size_t readSize) {
  Result r;
  auto raw = std::make_unique<norvelio::MemoryBytes>(data.data(), data.size(), chunk);
  auto source = norvelio::decodeByContent(std::move(raw), "fuzz.in");
  // A guard byte after the reader's room shows a write past it.
  std::string buffer(readSize + 1, '\x5a');
  for (;;) {
    size_t n = source->read(&buffer[0], readSize);
    FUZZ_CHECK(n <= readSize);
    FUZZ_CHECK(buffer[readSize] == '\x5a');
    if (n == 0) break;
    r.bytes.append(buffer, 0, n);
    FUZZ_CHECK(r.bytes.size() < (size_t(1) << 28));
  }
  FUZZ_CHECK(source->read(&buffer[0], readSize) == 0);
  if (source->failure() != nullptr) r.failure = source->failure();
  FUZZ_CHECK(source->consumed() <= data.size());
  return r;
}

bool startsWith(const std::string &s, const std::string &prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input input(data, size);
  uint8_t control = input.byte();
  std::string bytes = input.rest();
  fuzz::Balance balance;
  std::string message;
  bool returned = fuzz::guarded(
      [&] {
        Result pieces = decodeAll(bytes, size_t(1) << (control & 0x0f),
                                  size_t(1) << ((control >> 4) + 4));
        Result whole = decodeAll(bytes, SIZE_MAX, size_t(1) << 20);
        FUZZ_CHECK(pieces.failure == whole.failure);
        FUZZ_CHECK(startsWith(pieces.bytes, whole.bytes) || startsWith(whole.bytes, pieces.bytes));
        if (whole.failure.empty() && pieces.failure.empty()) FUZZ_CHECK(pieces.bytes == whole.bytes);
        if (!whole.failure.empty()) FUZZ_CHECK(startsWith(whole.failure, "'fuzz.in' "));
        const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data());
        bool compressed =
            (bytes.size() >= 2 && b[0] == 0x1f && b[1] == 0x8b) ||
            (bytes.size() >= 4 && bytes.compare(0, 3, "BZh") == 0 && b[3] >= '1' && b[3] <= '9') ||
            (bytes.size() >= 6 && bytes.compare(0, 6, std::string("\xfd" "7zXZ\0", 6)) == 0) ||
            (bytes.size() >= 4 && bytes.compare(0, 4, "\x28\xb5\x2f\xfd") == 0) ||
            (bytes.size() >= 4 && (b[0] & 0xf0) == 0x50 && bytes.compare(1, 3, "\x2a\x4d\x18") == 0);
        // A UTF-16 or UTF-32 byte-order mark: decoded or refused.
        bool encoded = bytes.compare(0, 2, "\xff\xfe") == 0 || bytes.compare(0, 2, "\xfe\xff") == 0 ||
                       bytes.compare(0, 4, std::string("\0\0\xfe\xff", 4)) == 0;
        if (!compressed && !encoded) FUZZ_CHECK(whole.bytes == bytes && whole.failure.empty());
      },
      &message);
  // Memory is the only reason to die, and the fuzzer does not take it away.
  FUZZ_CHECK(returned);
  balance.check();
  return 0;
}
