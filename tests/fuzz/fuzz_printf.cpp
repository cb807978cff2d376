// stringPrintf, stringAppendf and stringPrintBuf with formats of up to three
// conversions among %s, %d, %i, %x, %f, %e, %g and %c, with flags, widths,
// precisions and stars, literal text and %%, all built from the input, and
// arguments of the matching types.  Whenever the formatted text fits the
// predicted length it must come out exactly as snprintf writes it;
// otherwise the call must end in the prediction failure, leaving the
// Stringa a proper text.

#include <cstdarg>
#include <cstring>

#include "fuzz_support.h"
#include "text/format_internal.h"
#include "predict.h"

namespace {

enum Kind { kInt, kDouble, kText };

struct Argument {
  Kind kind;
  int i;
  double d;
  const char *s;
};

constexpr size_t kMaxArguments = 5;

using testsupport::predict;

template <typename... A>
void check(const std::string &format, A... a) {
  const char *f = format.c_str();
  int length = snprintf(nullptr, 0, f, a...);
  if (length < 0) {
    // The runtime cannot format it (a width beyond INT_MAX): every form must
    // refuse through die and leave its Stringa a proper one.
    Array *s = stringCreate(1);
    std::string message;
    FUZZ_CHECK(!fuzz::guarded([&] { stringPrintf(s, f, a...); }, &message));
    FUZZ_CHECK(s->count >= 1 && strlen(s->data) == static_cast<size_t>(s->count - 1));
    FUZZ_CHECK(!fuzz::guarded([&] { stringAppendf(s, f, a...); }, &message));
    FUZZ_CHECK(!fuzz::guarded([&] { stringPrintBuf(f, a...); }, &message));
    uArrayDestroy(s);
    return;
  }
  std::string expected(static_cast<size_t>(length) + 1, '\0');
  snprintf(&expected[0], expected.size(), f, a...);
  expected.resize(static_cast<size_t>(length));
  const int predicted = predict(f, a...);
  const bool fits = length <= predicted;

  Array *s = stringCreate(1);
  stringCpy(s, "old text");
  std::string message;
  int r = -1;
  bool returned = fuzz::guarded([&] { r = stringPrintf(s, f, a...); }, &message);
  FUZZ_CHECK(returned == fits);
  if (fits) {
    FUZZ_CHECK(r == length && s->count == length + 1);
    FUZZ_CHECK(memcmp(s->data, expected.data(), expected.size() + 1) == 0);
  } else {
    FUZZ_CHECK(message.rfind("stringPrintf(): result length prediction failed.", 0) == 0);
    FUZZ_CHECK(s->count >= 1 && strlen(s->data) == static_cast<size_t>(s->count - 1));
  }

  stringCpy(s, "ab");
  returned = fuzz::guarded([&] { r = stringAppendf(s, f, a...); }, &message);
  FUZZ_CHECK(returned == fits);
  if (fits) {
    FUZZ_CHECK(r == length && s->count == length + 3);
    FUZZ_CHECK(memcmp(s->data, ("ab" + expected).data(), expected.size() + 3) == 0);
  } else {
    FUZZ_CHECK(message == "stringAppendf(): oops");
    FUZZ_CHECK(s->count == 3 && strcmp(s->data, "ab") == 0);
  }
  uArrayDestroy(s);

  const char *buffer = nullptr;
  returned = fuzz::guarded([&] { buffer = stringPrintBuf(f, a...); }, &message);
  FUZZ_CHECK(returned == fits);
  if (fits)
    FUZZ_CHECK(memcmp(buffer, expected.data(), expected.size() + 1) == 0);
  else
    FUZZ_CHECK(message == "stringPrintBuf(): oops");
}

// Passes the arguments with their own types, one more on each level.
template <typename... A>
void call(const std::string &format, const std::vector<Argument> &args, A... a) {
  constexpr size_t taken = sizeof...(A);
  if constexpr (taken >= kMaxArguments) {
    check(format, a...);
  } else {
    if (taken == args.size()) {
      check(format, a...);
      return;
    }
    const Argument &next = args[taken];
    switch (next.kind) {
      case kInt: call(format, args, a..., next.i); break;
      case kDouble: call(format, args, a..., next.d); break;
      case kText: call(format, args, a..., next.s); break;
    }
  }
}

int smallInt(fuzz::Input &in) { return static_cast<int8_t>(in.byte()) % 64; }

int anyInt(fuzz::Input &in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v = v << 8 | in.byte();
  return static_cast<int>(v);
}

double anyDouble(fuzz::Input &in) {
  static const double special[] = {0.0, -0.0, 1.0, -1.5, 0.1, 1e-300, 123456.789, 1e17,
                                   1e30, -1e300, 5e-324, 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0};
  uint8_t b = in.byte();
  if (b < 128) return special[b % (sizeof special / sizeof special[0])];
  uint64_t bits = 0;
  for (int i = 0; i < 8; i++) bits = bits << 8 | in.byte();
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  std::vector<std::string> texts;
  texts.reserve(kMaxArguments);
  std::vector<Argument> args;
  std::string format;
  int conversions = in.byte() % 4;
  for (int c = 0; c < conversions; c++) {
    std::string literal = in.bytes(in.byte() % 4, '_');
    for (char &ch : literal)
      if (ch == '%') ch = '_';
    format += literal;
    uint8_t shape = in.byte();
    if (shape % 8 == 0) {
      format += "%%";
      continue;
    }
    static const char letters[] = "sdixfegc";
    char letter = letters[in.byte() % 8];
    Kind kind = letter == 's' ? kText : strchr("feg", letter) ? kDouble : kInt;
    uint8_t flags = in.byte();
    uint8_t w = in.byte();
    uint8_t pr = letter == 'c' ? 0 : in.byte();
    const int stars = (w % 4 == 2) + (pr % 4 == 2);
    // The arguments must fit before any byte of the conversion is written.
    if (args.size() + stars + 1 > kMaxArguments) break;
    format += '%';
    static const char flagSet[] = "-+ 0";
    for (int i = 0; i < 4; i++)
      if (flags >> i & 1) {
        // '0' with %s or %c, and '+' or ' ' with them, are undefined.
        if (letter == 's' || letter == 'c') {
          if (flagSet[i] == '-') format += '-';
        } else {
          format += flagSet[i];
        }
      }
    if (w % 4 == 1) format += std::to_string(w / 4 % 40);
    if (w % 4 == 2) format += '*';
    if (pr % 4 == 1) format += "." + std::to_string(pr / 4 % 40);
    if (pr % 4 == 2) format += ".*";
    if (pr % 4 == 3) format += '.';
    for (int i = 0; i < stars; i++) args.push_back({kInt, smallInt(in), 0, nullptr});
    format += letter;
    Argument value{kind, 0, 0, nullptr};
    if (kind == kInt) value.i = letter == 'c' ? 'a' + in.byte() % 26 : anyInt(in);
    if (kind == kDouble) value.d = anyDouble(in);
    if (kind == kText) {
      uint8_t n = in.byte();
      texts.push_back(in.bytes(n % 48, '.'));
      value.s = n == 255 ? nullptr : texts.back().c_str();
    }
    args.push_back(value);
  }
  std::string tail = in.text();
  for (char &ch : tail)
    if (ch == '%') ch = '_';
  format += tail;

  fuzz::Balance balance;
  // The print buffer, once made, lives for the process.
  static bool bufferMade = false;
  if (!bufferMade) {
    fuzz::guarded([] { stringPrintBuf("%s", ""); });
    bufferMade = true;
    balance = fuzz::Balance();
  }
  call(format, args);
  balance.check();
  return 0;
}
