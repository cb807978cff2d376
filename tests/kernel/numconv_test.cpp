// Number conversion: parseDouble and parseInt against the runtime's atof
// and atoi, bit for bit, over generated corpora of tricky texts (fixed
// seeds), in the NUL-terminated and the bounded form.

#include "text/numconv.h"

#include <cfloat>
#include <cinttypes>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel_test.h"

namespace {

using Corpus = std::vector<std::string>;

// Every draw goes through the raw engine, so a corpus is the same on
// every standard library.
struct Draw {
  // The standard fixes the output sequence of this engine for a given seed, but not the algorithms
  // of its distributions, so the helpers below use plain arithmetic instead.
  std::mt19937_64 engine;
  explicit Draw(uint64_t seed) : engine(seed) {}
  uint64_t bits() { return engine(); }
  // Gives 0 to n - 1; n must be above zero, since it is the divisor. The slight bias of the
  // remainder does not matter for test texts.
  int below(int n) { return static_cast<int>(engine() % static_cast<uint64_t>(n)); }
  // Both ends are included: between(-1, 3) adds 0 to 4 to -1 and gives -1 to 3. lo must not exceed
  // hi.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }
  char digit() { return static_cast<char>('0' + below(10)); }
  // The first digit may be 0, so the number of significant digits can be smaller than n.
  std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += digit();
    return s;
  }
  // Takes the array by reference, so its length N is deduced. An entry listed several times is
  // drawn that much more often.
  template <typename T, size_t N>
  const T &pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }
};

// The attribute lets the compiler check arguments against the format. It stands on a separate
// declaration because GCC does not accept it in this place on a definition.
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...) {
  // The longest text made here has 800 decimals and fits with room to spare; anything over 2047
  // characters would be cut without notice.
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Repeated entries set the odds: three in six draws give no sign, two a minus and one a plus.
const char *const kSigns[] = {"", "", "", "-", "-", "+"};
// The six white space characters of the C locale, some combined, then four entries that are not
// white space there. A conversion must stop at the latter before it reaches the number.
const char *const kSpaces[] = {" ", "  ", "\t", "\n", "\v", "\f", "\r", " \t\r\n",
                               "\xa0", "\x1c", "\x85", "_"};
// Some tails continue the number, such as "e0" or "E5x". Others only look as if they did: after
// "e+" without a digit the number ends before the e.
const char *const kTails[] = {"",  "abc", "e",   "E",  "e+", "e-",  "e+x", "E5x", ".",
                              "..", "x",  " 1",  "\t7", "-", "+",   "0x",  "p3",  "nan",
                              ",5", "e0", "e-0", "e+09", "E-", "\x80", "f", "d"};

// A decimal of 1 to 40 significant digits, the point anywhere (or absent),
// optionally with an exponent from one of the ranges where rounding is hard.
std::string randomDecimal(Draw &d) {
  std::string s = d.pick(kSigns);
  if (d.chance(10)) s += std::string(static_cast<size_t>(d.between(1, 5)), '0');
  // The first digit is 1 to 9, so the length of this string is the true count of significant
  // digits.
  std::string digits = std::string(1, static_cast<char>('1' + d.below(9))) + d.digits(d.between(0, 39));
  // -1 means no point, 0 a point in front, and the full length a point at the end. The digits 1234
  // give "12.34" for 2 and "1234." for 4.
  int point = d.between(-1, static_cast<int>(digits.size()));
  if (point < 0) {
    s += digits;
  } else if (point == 0 && d.chance(50)) {
    s += "." + digits;
  } else if (point == 0) {
    // Up to 11 zeros after the point move the first significant digit away from it, as in
    // "0.0001234".
    s += "0." + std::string(static_cast<size_t>(d.below(12)), '0') + digits;
  } else {
    s += digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  if (d.chance(55)) {
    static const int kRanges[][2] = {{-30, 30},   {280, 330},   {-345, -290}, {-400, 400},
                                     {-22, 22},   {-330, -300}, {300, 310},   {15, 25}};
    const int(&range)[2] = d.pick(kRanges);
    // Taking off the digit count keeps an integer near the drawn power of ten. For 20 digits and a
    // draw of 308 the exponent is 288, and the value lies between 1e307 and 1e308.
    int e = d.between(range[0], range[1]) - static_cast<int>(digits.size());
    s += d.chance(50) ? "e" : "E";
    if (e >= 0 && d.chance(30)) s += "+";
    if (e < 0) s += "-";
    // Leading zeros in the exponent must not change it: "e-005" means the same as "e-5".
    if (d.chance(10)) s += "00";
    s += std::to_string(std::abs(e));
  }
  return s;
}

// A finite double with uniformly random bits: every binade, subnormals
// included, with its sign.
double randomFinite(Draw &d) {
  // Infinities and NaNs are the patterns whose 11 exponent bits are all ones, one in 2048, so the
  // loop rarely repeats.
  for (;;) {
    uint64_t b = d.bits();
    double x;
    memcpy(&x, &b, sizeof x);
    if (std::isfinite(x)) return x;
  }
}

Corpus plainDecimals() {
  Draw d(0x6e6f7276656c01);
  Corpus c;
  for (int i = 0; i < 120000; i++) c.push_back(randomDecimal(d));
  return c;
}

// The values of an expression matrix: 6 decimals, magnitudes 1e-4 to 1e6.
Corpus sixDecimals() {
  Draw d(0x6e6f7276656c02);
  Corpus c;
  for (int i = 0; i < 60000; i++) {
    // Drawing the exponent, from -4 to 6 in steps of 0.001, spreads the values evenly over the
    // magnitudes. Drawing the value itself would leave almost no small ones.
    double v = std::pow(10.0, d.between(-4000, 6000) / 1000.0) * (d.chance(30) ? -1 : 1);
    c.push_back(format("%.6f", v));
  }
  for (int i = 0; i < 20000; i++) {
    // Here the digits are spread evenly instead. The zero padding matters: 5 and 42 give
    // "5.000042", not "5.42".
    c.push_back(format("%s%d.%06d", d.chance(30) ? "-" : "", d.below(100000), d.below(1000000)));
  }
  return c;
}

// Shortest and longer printings of random doubles, in %g, %e and %a form.
Corpus printedDoubles() {
  Draw d(0x6e6f7276656c03);
  Corpus c;
  for (int i = 0; i < 25000; i++) {
    double x = randomFinite(d);
    // 17 significant digits identify a double uniquely. The next two lines print fewer or more
    // than that, so the text may lie beside the double it came from.
    c.push_back(format("%.17g", x));
    c.push_back(format("%.*g", d.between(1, 16), x));
    c.push_back(format("%.*e", d.between(0, 30), x));
    if (d.chance(20)) c.push_back(format("%a", x));
  }
  // Places where the format changes: the largest value, both ends of the subnormal range, 1.0
  // where the spacing halves below it, and 2^53, beyond which not every integer has a double.
  const double boundaries[] = {DBL_MAX,       DBL_MIN,       DBL_TRUE_MIN, DBL_EPSILON,
                               DBL_MIN - DBL_TRUE_MIN, 1.0,  0.1,          9007199254740992.0};
  for (double b : boundaries) {
    double x = b;
    for (int k = 0; k < 50; k++) {
      for (int p = 1; p <= 40; p++) c.push_back(format("%.*e", p, x));
      // Steps to the next double towards zero. Starting from DBL_TRUE_MIN this reaches 0 at once
      // and stays there.
      x = std::nextafter(x, 0.0);
    }
  }
  return c;
}

// Exact midpoints between neighbouring doubles, and decimals just below
// and above them.  A long double holds the midpoint exactly and glibc
// prints it exactly.
Corpus halfways() {
  Draw d(0x6e6f7276656c04);
  Corpus c;
  // Makes up to four texts from one midpoint: the exact decimal, a copy cut short, that copy with
  // its last digit raised, and the exact decimal with a further digit. They fall on both sides of
  // the tie, so a reader that ignores late digits rounds some of them wrongly.
  auto add = [&](long double mid) {
    // A midpoint between doubles needs at most 768 significant digits, so 800 decimals show it in
    // full.
    std::string exact = format("%.800Le", mid);
    size_t e = exact.find('e');
    std::string mantissa = exact.substr(0, e), exponent = exact.substr(e);
    // With the trailing zeros gone, a 1 appended below comes directly after the last significant
    // digit. A mantissa of zeros shrinks to "1.", which is still a valid number.
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    c.push_back(mantissa + exponent);
    int keep = d.between(17, 30);
    // The 2 counts the leading digit and the point, so keep decimals remain. With keep at 17 the
    // text has 18 significant digits, unless the mantissa was shorter.
    std::string shortMantissa = mantissa.substr(0, std::min(mantissa.size(), static_cast<size_t>(keep + 2)));
    c.push_back(shortMantissa + exponent);
    // A final 9 would need a carry, so it is left out. The length test keeps the point of a text
    // like "1." from being raised as if it were a digit.
    if (shortMantissa.back() != '9' && shortMantissa.size() > 2) {
      shortMantissa.back() = static_cast<char>(shortMantissa.back() + 1);
      c.push_back(shortMantissa + exponent);
    }
    c.push_back(mantissa + "1" + exponent);
  };
  for (int i = 0; i < 8000; i++) {
    double x = std::fabs(randomFinite(d));
    // Above DBL_MAX comes infinity, so there is no finite midpoint to print; the overflow limit is
    // added by hand below.
    if (x == DBL_MAX) continue;
    // The cast has to come before the addition. In double the sum would be rounded, and for the
    // largest values it would overflow.
    add((static_cast<long double>(x) + std::nextafter(x, INFINITY)) / 2);
  }
  // Runs from 1 to 1e22, the powers of ten that a double holds exactly, and takes the midpoint on
  // either side.
  for (double x = 1.0; x < 1e23; x *= 10) {
    add((static_cast<long double>(x) + std::nextafter(x, INFINITY)) / 2);
    add((static_cast<long double>(x) + std::nextafter(x, 0.0)) / 2);
  }
  // Doubles next to DBL_MAX are 2^971 apart, so adding 2^970 gives the point where rounding turns
  // to infinity.
  add(static_cast<long double>(DBL_MAX) + std::ldexp(1.0L, 970));  // rounds to inf
  add(static_cast<long double>(DBL_TRUE_MIN) / 2);                  // rounds to 0
  // The midpoint between the largest subnormal and the smallest normal double.
  add(static_cast<long double>(DBL_MIN) - static_cast<long double>(DBL_TRUE_MIN) / 2);
  return c;
}

// Texts with far more digits than a double can hold, where a reader must neither lose the late
// digits nor miscount the places it skips.
Corpus longMantissas() {
  Draw d(0x6e6f7276656c05);
  Corpus c;
  for (int i = 0; i < 6000; i++) {
    std::string s = d.pick(kSigns);
    switch (d.below(4)) {
      case 0:  // 17 digits, many zeros, a final 1
        // The last 1 can come more than 600 places after the start and still count, because it
        // puts the value above a tie.
        s += d.digits(17) + std::string(static_cast<size_t>(d.between(1, 600)), '0') + "1";
        break;
      case 1:  // many fraction zeros before the digits
        // The zeros alone push the value to the subnormal range or below. An exponent drawn
        // further down can bring it back to an ordinary size.
        s += "0." + std::string(static_cast<size_t>(d.between(280, 800)), '0') + d.digits(d.between(1, 30));
        break;
      case 2:  // a long integer
        // 20 to 401 digits, so without an exponent the longer ones exceed the range of a double.
        s += std::string(1, static_cast<char>('1' + d.below(9))) + d.digits(d.between(19, 400));
        break;
      default:  // a long fraction
        s += d.digits(d.between(1, 5)) + "." + d.digits(d.between(30, 700));
    }
    if (d.chance(40)) s += "e" + std::to_string(d.between(-700, 400));
    c.push_back(s);
  }
  return c;
}

// Exponents too long for an integer type, and a sweep across both ends of the double range. A
// reader must bound the exponent while it collects the digits, not after.
Corpus extremeExponents() {
  Draw d(0x6e6f7276656c06);
  Corpus c;
  // The zero mantissas have to give zero, with their sign, however large the exponent is.
  const char *const mantissas[] = {"1", "0", "-0", "9.99", ".1", "0.0", "123456789012345678901234"};
  for (const char *m : mantissas) {
    for (int n = 1; n <= 30; n++) {
      // A 1 and n - 1 zeros, so the exponent reaches 10^29; from 20 digits on it no longer fits a
      // signed 64-bit integer.
      std::string big = "1" + std::string(static_cast<size_t>(n - 1), '0');
      for (const char *sign : {"", "+", "-"}) c.push_back(std::string(m) + "e" + sign + big);
      c.push_back(std::string(m) + "e" + d.digits(n));
      // Up to 30 zeros before the 5 still mean an exponent of -5, so the length of the exponent
      // says nothing about its size.
      c.push_back(std::string(m) + "e-" + std::string(static_cast<size_t>(n), '0') + "5");
    }
  }
  // The sweep has no gaps, so it meets the exponents where results become subnormal, zero or
  // infinite.
  for (int e = -350; e <= 330; e++) {
    c.push_back("1e" + std::to_string(e));
    c.push_back(d.digits(20) + "e" + std::to_string(e));
    c.push_back("0." + d.digits(d.between(1, 22)) + "e" + std::to_string(e));
  }
  return c;
}

// Hexadecimal texts: fixed ones at the edges of grammar and range, then random ones.
Corpus hexForms() {
  Draw d(0x6e6f7276656c07);
  // Incomplete forms fall back to the part that is valid: "0x" gives 0 and stops at the x. At the
  // lower limit 0x1p-1075 is a tie that rounds to 0, while 0x1.8p-1075 rounds up to the smallest
  // subnormal.
  Corpus c = {"0x", "0X", "-0x", "+0x", "0x.", "0x.p1", "0xp1", "0xg", "0x1p", "0x1p+", "0x1P-",
              "0x1p3", "0X1.8P-2", "0x.8", "0x1.fffffffffffffp1023", "0x1.fffffffffffff8p1023",
              "0x1p1024", "0x1p-1074", "0x1p-1075", "0x1.8p-1075", "0x1p-1076", "0x0.0000000000001p-1022",
              "00x1p3", "0x0", "0x-1", " 0x10", "0x1e3", "0xAbCdEfp-4"};
  const char hex[] = "0123456789abcdefABCDEF";
  for (int i = 0; i < 20000; i++) {
    std::string s = d.pick(kSigns);
    s += d.chance(50) ? "0x" : "0X";
    // May add no digit at all, which leaves a bare prefix. Up to 19 digits are 76 bits, more than
    // the 53 of a double, so many of the texts need rounding.
    for (int k = d.below(20); k > 0; k--) s += hex[d.below(22)];
    if (d.chance(40)) {
      s += ".";
      for (int k = d.below(16); k > 0; k--) s += hex[d.below(22)];
    }
    if (d.chance(70)) {
      s += d.chance(50) ? "p" : "P";
      // 1000 to 1030 surrounds the overflow at 2^1024, and -1080 to -1015 covers the subnormal
      // exponents and the step to zero.
      static const int kRanges[][2] = {{-20, 20}, {1000, 1030}, {-1080, -1015}, {-2000, 2000}};
      const int(&range)[2] = d.pick(kRanges);
      int e = d.between(range[0], range[1]);
      s += (e < 0 ? "-" : (d.chance(30) ? "+" : "")) + std::to_string(std::abs(e));
    }
    s += d.pick(kTails);
    c.push_back(s);
  }
  return c;
}

// Texts that are no plain decimal: inf and nan spellings, empty texts,
// lone signs and points, doubled signs, each with signs, spaces and tails.
Corpus oddities() {
  const char *const cores[] = {
      "",        "-",        "+",        ".",       "-.",        "+.",       "e5",        ".e5",
      "-e",      "0",        "-0",       "00",      "0.",        ".0",       "0e",        "1e",
      "1e+",     "1e-",      "1e+5",     "1ee5",    "1.2.3",     "--1",      "+-1",       "-+1",
      "- 1",     "inf",      "INF",      "Inf",     "iNf",       "infinity", "INFINITY",  "Infinity",
      "infinit", "infinityx", "in",      "i",       "nan",       "NaN",      "NAN",       "nAn",
      "nan()",   "nan(123)", "nan(abc_1)", "nan(",  "nan(12",    "nan(0x7ff)", "nan( )",  "nan(-1)",
      "na",      "n",        "NA",       "Na",      "1.",        "1..",      "1.e5",      ".5",
      "-.5e-3",  "12abc",    "0.0e0",    "1e0000000000000000000005", "1,5", "\xef\xbc\x91",
      "9007199254740993", "9007199254740992.5", "2.2250738585072011e-308",
      "2.2250738585072012e-308", "4.9406564584124654e-324", "2.4703282292062327e-324",
      "2.4703282292062328e-324", "1.7976931348623157e308", "1.7976931348623158e308",
      "1.7976931348623159e308", "179769313486231580793728971405301e276"};
  Corpus c;
  for (const char *core : cores) {
    // One core gives 3 x 4 x 6 = 72 texts. Joining can change the meaning: the tail "5" turns "1e"
    // into a complete "1e5", and the sign "-" turns "-0" into "--0".
    for (const char *sign : {"", "-", "+"}) {
      for (const char *space : {"", " ", "\t\n", "\xa0"}) {
        for (const char *tail : {"", "x", "5", ".5", "e5", " 7"}) {
          c.push_back(std::string(space) + sign + core + tail);
        }
      }
    }
  }
  return c;
}

// Prefixes of white space (and bytes that are no white space in the C
// locale) and trailing junk on ordinary numbers.
Corpus junkAndSpace() {
  Draw d(0x6e6f7276656c08);
  Corpus c;
  for (int i = 0; i < 30000; i++) {
    std::string s;
    if (d.chance(50)) {
      for (int k = d.between(1, 3); k > 0; k--) s += d.pick(kSpaces);
    }
    // The shift by 0 to 63 keeps the sign and gives integers of very different lengths, down to 0
    // and -1.
    s += d.chance(70) ? randomDecimal(d) : std::to_string(static_cast<int64_t>(d.bits()) >> d.below(64));
    s += d.pick(kTails);
    // Two tails can form something new together, such as "." and "e0", which complete the number
    // instead of ending it.
    if (d.chance(10)) s += d.pick(kTails);
    c.push_back(s);
  }
  return c;
}

// Integers of every length, near the limits of int and long.
Corpus integers() {
  Draw d(0x6e6f7276656c09);
  Corpus c;
  const int64_t anchors[] = {0,        INT_MAX,  INT_MIN,           UINT_MAX, int64_t(1) << 32,
                             LONG_MAX, LONG_MIN, int64_t(1) << 53, 1000000000, 9999999999};
  for (int64_t a : anchors) {
    for (int k = -3; k <= 3; k++) {
      int64_t v;
      // Skips sums beyond int64_t, as LONG_MAX + 1 would be; the texts just outside that range
      // follow below as strings.
      if (__builtin_add_overflow(a, k, &v)) continue;
      // A negative value with a sign in front gives a doubled sign such as "--3", which no
      // conversion accepts.
      for (const char *sign : {"", "-", "+"}) c.push_back(sign + std::to_string(v));
    }
  }
  // These lie beyond long, starting one past either limit, so the result depends on how the
  // runtime treats overflow.
  for (const char *over : {"9223372036854775808", "-9223372036854775809", "18446744073709551616",
                           "99999999999999999999999", "-99999999999999999999999"}) {
    c.push_back(over);
  }
  for (int i = 0; i < 50000; i++) {
    std::string s;
    if (d.chance(10)) s += d.pick(kSpaces);
    s += d.pick(kSigns);
    if (d.chance(10)) s += std::string(static_cast<size_t>(d.between(1, 15)), '0');
    // Up to 25 digits, so the texts range from small values to ones that no 64-bit integer holds.
    s += d.digits(d.between(1, 25));
    if (d.chance(30)) s += d.pick(kTails);
    c.push_back(s);
  }
  return c;
}

// Holds a function rather than the texts, so a corpus is built when its test runs and not while
// tests are being registered.
struct NamedCorpus {
  const char *name;
  Corpus (*make)();
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
const NamedCorpus kCorpora[] = {
    {"PlainDecimals", plainDecimals}, {"SixDecimals", sixDecimals},
    {"PrintedDoubles", printedDoubles}, {"Halfways", halfways},
    {"LongMantissas", longMantissas}, {"ExtremeExponents", extremeExponents},
    {"HexForms", hexForms},           {"Oddities", oddities},
    {"JunkAndSpace", junkAndSpace},   {"Integers", integers},
};

// Comparing bits tells -0.0 from 0.0, which == does not, and lets a NaN match an identical NaN,
// which == refuses.
uint64_t bitsOf(double x) {
  uint64_t b;
  memcpy(&b, &x, sizeof b);
  return b;
}

// Makes a text printable for a failure message: bytes outside printable ASCII, quotes and
// backslashes appear as \x codes, and after 120 bytes the rest becomes an ellipsis.
std::string shown(const std::string &s) {
  std::string out = "\"";
  // The loop variable is unsigned so that a byte like 0xa0 prints as \xa0 and not sign-extended as
  // \xffffffa0.
  for (unsigned char ch : s.substr(0, 120)) {
    if (ch >= 0x20 && ch < 0x7f && ch != '"' && ch != '\\') {
      out += static_cast<char>(ch);
    } else {
      out += format("\\x%02x", ch);
    }
  }
  return out + (s.size() > 120 ? "...\"" : "\"");
}

// Records mismatches and reports the first few of them.
class Mismatches {
 public:
  void check(const std::string &text, double ours, double runtime, const char *form) {
    if (bitsOf(ours) == bitsOf(runtime)) return;
    // The count goes on after the eighth report, so the total given at the end is complete without
    // flooding the output.
    if (count_++ < 8) {
      ADD_FAILURE() << form << " of " << shown(text) << ": " << format("%a", ours)
                    << ", the runtime gives " << format("%a", runtime);
    }
  }
  void check(const std::string &text, int ours, int runtime, const char *form) {
    if (ours == runtime) return;
    if (count_++ < 8) {
      ADD_FAILURE() << form << " of " << shown(text) << ": " << ours << ", the runtime gives "
                    << runtime;
    }
  }
  // The final verdict falls when the object goes out of scope, so it has to live inside the test
  // body.
  ~Mismatches() { EXPECT_EQ(count_, 0) << "texts converted differently from the runtime"; }

 private:
  long count_ = 0;
};

// The readers' prefix form, whenever it takes a text: the value atof gives
// and the place where strtod stops.
void checkPrefix(const std::string &s, Mismatches &m) {
  double value;
  const char *end;
  // Refusing a text is allowed here, since the caller can turn to parseDouble;
  // DecimalPrefixTakesPlainDecimalsOnly states which texts must be taken.
  if (!norvelio::parseDecimalPrefix(s.c_str(), &value, &end)) return;
  char *runtimeEnd;
  double runtime = strtod(s.c_str(), &runtimeEnd);
  m.check(s, value, runtime, "parseDecimalPrefix");
  if (end != runtimeEnd)
    ADD_FAILURE() << "parseDecimalPrefix of " << shown(s) << " stops at " << (end - s.c_str())
                  << ", strtod at " << (runtimeEnd - s.c_str());
}

class NumconvCorpusTest : public KernelTest, public ::testing::WithParamInterface<NamedCorpus> {};

// One generation of the corpus serves every form: atof against
// parseDouble, atoi against parseInt, strtod against the prefix form.
TEST_P(NumconvCorpusTest, EveryFormGivesWhatTheRuntimeGives) {
  Mismatches m;
  for (const std::string &s : GetParam().make()) {
    m.check(s, norvelio::parseDouble(s.c_str()), atof(s.c_str()), "parseDouble");
    m.check(s, norvelio::parseInt(s.c_str()), atoi(s.c_str()), "parseInt");
    checkPrefix(s, m);
  }
}

// This also covers the parameterized test further down, because an instantiation applies to the
// whole suite whatever the order of definition.
INSTANTIATE_TEST_SUITE_P(Corpora, NumconvCorpusTest, ::testing::ValuesIn(kCorpora),
                         [](const ::testing::TestParamInfo<NamedCorpus> &info) {
                           return std::string(info.param.name);
                         });

// The readers' own reading of their fields, stated once as values.
struct KnownDouble {
  const char *text;
  double value;
};

using NumconvTest = KernelTest;

TEST_F(NumconvTest, KnownDecimalValues) {
  const KnownDouble cases[] = {
      {"12abc", 12.0},       {"1e", 1.0},         {"1e+", 1.0},        {".5", 0.5},
      {"-.5e-3", -0.0005},   {"0x1p3", 8.0},      {"  +7", 7.0},       {"infinity", INFINITY},
      {"-inf", -INFINITY},   {"1e400", INFINITY}, {"1e-400", 0.0},     {"", 0.0},
      {"NA", 0.0},           {"-", 0.0},          {"-0", -0.0},        {"12.345678", 12.345678},
      {"4.9406564584124654e-324", DBL_TRUE_MIN},  {"1.7976931348623157e308", DBL_MAX},
      {"0.1", 0.1},          {"1e3", 1000.0},
  };
  for (const KnownDouble &c : cases)
    EXPECT_EQ(bitsOf(norvelio::parseDouble(c.text)), bitsOf(c.value)) << shown(c.text);
  // Only NaN itself is asked for, since the bits may depend on the text in the parentheses.
  EXPECT_TRUE(std::isnan(norvelio::parseDouble("nan(123)")));
}

// Reading stops at the first character that is no digit, so "1e3" gives 1. A value beyond int
// keeps its low 32 bits: 99999999999 - 23 x 2^32 = 1215752191.
TEST_F(NumconvTest, KnownIntegerValues) {
  const struct {
    const char *text;
    int value;
  } cases[] = {{"12.7", 12},   {"1e3", 1},       {" -42x", -42},           {"+5", 5},
               {"", 0},        {"NA", 0},        {"-", 0},                 {"2147483647", INT_MAX},
               {"-2147483648", INT_MIN}, {"0000000000000000000000012", 12}, {"\t\n 3", 3}, {"99999999999", 1215752191}};
  for (const auto &c : cases) EXPECT_EQ(norvelio::parseInt(c.text), c.value) << shown(c.text);
}

}  // namespace

// Which texts the prefix form takes, and where it stops; the rest is left
// to parseDouble.
TEST_F(NumconvTest, DecimalPrefixTakesPlainDecimalsOnly) {
  struct Case {
    const char *text;
    bool taken;
    int stop;
  };
  // stop is an offset from the start of the text: 8 in "7.123456\t1" is the place of the tab, and
  // 1 in "1e+\t" leaves out the unfinished exponent. 9007199254740993 is 2^53 + 1, which no double
  // holds, and 10^23 has no exact double either, unlike 10^22.
  const Case cases[] = {
      {"7.123456\t1", true, 8}, {"-0.5", true, 4},     {"12.", true, 3},
      {".25\t", true, 3},       {"1e5x", true, 3},     {"1e+\t", true, 1},
      {"2E-3", true, 4},        {"-0.000", true, 6},   {"123456789012345.5", true, 17},
      {"12345678901234567890", false, 0},             {"1e23", false, 0},
      {"1234567890123456789", false, 0},
      {"9007199254740993", false, 0},                 {"NA", false, 0},
      {"", false, 0},           {"\t5", false, 0},     {"-", false, 0},
      {".", false, 0},          {"0x1p3", false, 0},   {" 5", false, 0},
      {"+5", false, 0},         {"inf", false, 0},
  };
  for (const Case &c : cases) {
    double value = 0;
    const char *end = nullptr;
    bool taken = norvelio::parseDecimalPrefix(c.text, &value, &end);
    EXPECT_EQ(taken, c.taken) << c.text;
    // After a refusal there is no value or end to compare, and a text taken wrongly has already
    // been reported above.
    if (!taken || !c.taken) continue;
    EXPECT_EQ(end - c.text, c.stop) << c.text;
    EXPECT_EQ(bitsOf(value), bitsOf(strtod(c.text, nullptr))) << c.text;
  }
}

// --- Value fields ------------------------------------------------------------

namespace {

using norvelio::FieldValue;

// A field as the readers hand it out: NUL-terminated where its TAB stood.
FieldValue doubleField(const std::string &s, double *value) {
  return norvelio::readDoubleField(s.c_str(), s.size(), value);
}
FieldValue intField(const std::string &s, int *value) {
  return norvelio::readIntField(s.c_str(), s.size(), value);
}

// True also when p already stands at the NUL, so a number without trailing space passes.
bool onlySpaceFrom(const char *p) {
  while (norvelio::isFieldSpace(*p)) p++;
  return *p == '\0';
}

// What the runtime calls a whole-field number, less the forms the rule
// turns away: hexadecimal and nan(...).
bool runtimeReadsWhole(const std::string &s) {
  // strtod would read these forms. Nothing valid is lost, since no decimal, infinity or plain nan
  // contains an x or an opening parenthesis.
  if (s.find_first_of("xX(") != std::string::npos) return false;
  const char *p = s.c_str();
  while (norvelio::isFieldSpace(*p)) p++;
  if (*p == '\0') return false;
  char *end;
  strtod(p, &end);
  // end equal to p means that strtod found no number at all; otherwise only white space may follow
  // it.
  return end != p && onlySpaceFrom(end);
}

}  // namespace

// Every text of every corpus: a number exactly when strtod reads all of it
// (white space around it aside, no hexadecimal, no nan payload), with
// strtod's value to the bit; a count only when it is that number and whole.
TEST_P(NumconvCorpusTest, ValueFieldsAreNumbersOnlyWhenWhollyOne) {
  long wrong = 0;
  for (const std::string &s : GetParam().make()) {
    // strtod would stop at an inner NUL, while the field functions are given the full length, so
    // the two could not be compared.
    if (s.find('\0') != std::string::npos) continue;
    double value = 0;
    FieldValue kind = doubleField(s, &value);
    bool missing = kind == FieldValue::kMissing;
    bool expectNumber = runtimeReadsWhole(s) && !missing;
    // Fails if the kind is wrong, or if the kind is right but the value differs in any bit.
    if ((kind == FieldValue::kNumber) != expectNumber ||
        (expectNumber && bitsOf(value) != bitsOf(strtod(s.c_str(), nullptr)))) {
      if (wrong++ < 8) ADD_FAILURE() << "readDoubleField of " << shown(s) << ": kind " << static_cast<int>(kind)
                                     << ", value " << format("%a", value);
    }
    int whole = 0;
    FieldValue intKind = intField(s, &whole);
    if (intKind == FieldValue::kNumber) {
      double runtime = strtod(s.c_str(), nullptr);
      // An accepted count must match strtod exactly, and INT_MIN must not be handed out as a
      // count. Refused texts pass here; CountFieldsHoldTheWholeNumberTheTextMeans lists which ones
      // must be refused.
      if (kind != FieldValue::kNumber || runtime != static_cast<double>(whole) || whole == INT_MIN) {
        if (wrong++ < 8) ADD_FAILURE() << "readIntField of " << shown(s) << " gives " << whole;
      }
    } else if (intKind == FieldValue::kMissing && !missing) {
      if (wrong++ < 8) ADD_FAILURE() << "readIntField calls " << shown(s) << " missing";
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Sorts fields into three kinds. The spelling matters for a missing value: "NA", "na" and "Na"
// count as missing, "nA" does not, and white space around the text makes no difference.
TEST_F(NumconvTest, ValueFieldKinds) {
  const struct {
    const char *text;
    FieldValue kind;
    double value;
  } cases[] = {
      {"", FieldValue::kMissing, 0},         {"NA", FieldValue::kMissing, 0},
      {"na", FieldValue::kMissing, 0},       {"Na", FieldValue::kMissing, 0},
      {"  ", FieldValue::kMissing, 0},       {" NA\r", FieldValue::kMissing, 0},
      {"nA", FieldValue::kNotNumber, 0},     {"N/A", FieldValue::kNotNumber, 0},
      {"#N/A", FieldValue::kNotNumber, 0},   {"NULL", FieldValue::kNotNumber, 0},
      {"-", FieldValue::kNotNumber, 0},      {"+", FieldValue::kNotNumber, 0},
      {".", FieldValue::kNotNumber, 0},      {"\"1.5\"", FieldValue::kNotNumber, 0},
      {"1.5abc", FieldValue::kNotNumber, 0}, {"1,5", FieldValue::kNotNumber, 0},
      {"0x1A", FieldValue::kNotNumber, 0},   {"1e", FieldValue::kNotNumber, 0},
      {"1e+", FieldValue::kNotNumber, 0},    {"--1", FieldValue::kNotNumber, 0},
      {"+-1", FieldValue::kNotNumber, 0},    {"1 2", FieldValue::kNotNumber, 0},
      {"nan(1)", FieldValue::kNotNumber, 0}, {"infin", FieldValue::kNotNumber, 0},
      {"1.5", FieldValue::kNumber, 1.5},     {" 1.5 ", FieldValue::kNumber, 1.5},
      {"+7", FieldValue::kNumber, 7},        {"-0.25", FieldValue::kNumber, -0.25},
      {"1.", FieldValue::kNumber, 1},        {".5", FieldValue::kNumber, 0.5},
      {"1e3", FieldValue::kNumber, 1000},    {"-2E-2", FieldValue::kNumber, -0.02},
      {"1e400", FieldValue::kNumber, INFINITY}, {"Inf", FieldValue::kNumber, INFINITY},
      {"-inf", FieldValue::kNumber, -INFINITY}, {"INFINITY", FieldValue::kNumber, INFINITY},
      {"0.1000000000000000055511151231257827", FieldValue::kNumber, 0.1},
  };
  for (const auto &c : cases) {
    // -99 is not among the expected values, so finding it afterwards shows that a field which is
    // no number left the variable alone.
    double value = -99;
    EXPECT_EQ(doubleField(c.text, &value), c.kind) << shown(c.text);
    if (c.kind == FieldValue::kNumber) EXPECT_EQ(bitsOf(value), bitsOf(c.value)) << shown(c.text);
    if (c.kind != FieldValue::kNumber) EXPECT_EQ(value, -99) << shown(c.text) << " set a value";
  }
  // NaN is checked apart from the table because its bit pattern is not fixed by the spelling.
  double nan = 0;
  EXPECT_EQ(doubleField("NaN", &nan), FieldValue::kNumber);
  EXPECT_TRUE(std::isnan(nan));
}

// The text's exact value decides, not its form or its nearest double. "1200e-2" is 12, while
// "12.0000000000000000001" is refused although strtod would round it to 12.
TEST_F(NumconvTest, CountFieldsHoldTheWholeNumberTheTextMeans) {
  const struct {
    const char *text;
    FieldValue kind;
    int value;
  } cases[] = {
      {"42", FieldValue::kNumber, 42},           {" -7 ", FieldValue::kNumber, -7},
      {"+8", FieldValue::kNumber, 8},            {"-0", FieldValue::kNumber, 0},
      {"1e3", FieldValue::kNumber, 1000},        {"12.0", FieldValue::kNumber, 12},
      {"1.2e1", FieldValue::kNumber, 12},        {"1200e-2", FieldValue::kNumber, 12},
      {"0.5e1", FieldValue::kNumber, 5},         {"2147483647", FieldValue::kNumber, INT_MAX},
      {"-2147483647", FieldValue::kNumber, -INT_MAX}, {"000000000000000000012", FieldValue::kNumber, 12},
      {"2.147483647e9", FieldValue::kNumber, INT_MAX}, {"0e999999999999999999999", FieldValue::kNumber, 0},
      {"1000000000000000000000e-21", FieldValue::kNumber, 1},
      {"12.7", FieldValue::kNotNumber, 0},       {"1e-3", FieldValue::kNotNumber, 0},
      {"12.0000000000000000001", FieldValue::kNotNumber, 0},
      {"2147483648", FieldValue::kNotNumber, 0}, {"-2147483648", FieldValue::kNotNumber, 0},
      {"1e10", FieldValue::kNotNumber, 0},       {"99999999999", FieldValue::kNotNumber, 0},
      {"1e99999999999999999999", FieldValue::kNotNumber, 0},
      {"inf", FieldValue::kNotNumber, 0},        {"NaN", FieldValue::kNotNumber, 0},
      {"0x10", FieldValue::kNotNumber, 0},       {"12abc", FieldValue::kNotNumber, 0},
      {"", FieldValue::kMissing, 0},             {"NA", FieldValue::kMissing, 0},
  };
  for (const auto &c : cases) {
    int value = -99;
    EXPECT_EQ(intField(c.text, &value), c.kind) << shown(c.text);
    // One check for both outcomes: the expected count after success, the untouched -99 otherwise.
    EXPECT_EQ(value, c.kind == FieldValue::kNumber ? c.value : -99) << shown(c.text);
  }
  // A long mantissa makes up for a large exponent, and the other way round.
  int value = 0;
  // 10^200000 is far beyond the range of a double, yet with e-200000 the value is exactly 1, so
  // digits and exponent must be weighed together.
  EXPECT_EQ(intField("1" + std::string(200000, '0') + "e-200000", &value), FieldValue::kNumber);
  EXPECT_EQ(value, 1);
  // The 5 stands at decimal place 200000, and the exponent moves it just in front of the point.
  EXPECT_EQ(intField("0." + std::string(199999, '0') + "5e200000", &value), FieldValue::kNumber);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(intField("1" + std::string(200000, '0') + "e-199999", &value), FieldValue::kNumber);
  EXPECT_EQ(value, 10);
  // One power further down the value is 0.1, which is no longer whole.
  EXPECT_EQ(intField("1" + std::string(200000, '0') + "e-200001", &value), FieldValue::kNotNumber);
}
