// ns per value of the number conversions on the values of an expression
// matrix (6 decimals) and on read counts, each text NUL-terminated in one
// buffer as a line split in place leaves it.
//
// Usage: numconv_bench [values] [rounds]   (defaults 2000000 and 7)

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "text/numconv.h"

namespace {

// Text i is lengths[i] bytes at offset starts[i]. Offsets are kept rather than pointers because
// buffer may move as it grows: adding "7.1" and then "12" gives starts 0 and 4, lengths 3 and 2.
struct Texts {
  std::string buffer;
  std::vector<size_t> starts;
  std::vector<size_t> lengths;
  void add(const char *text) {
    starts.push_back(buffer.size());
    lengths.push_back(strlen(text));
    buffer += text;
    // The converters that get only a pointer stop at this NUL; without it a number would run on
    // into the next text.
    buffer += '\0';
  }
};

// Times convert over all the texts once per round and returns the fastest round's mean, since
// interference from the rest of the system only adds time. Convert is a template parameter, so the
// compiler can inline each lambda into the loop.
template <typename Convert>
double nsPerValue(const Texts &t, int rounds, double *checksum, Convert convert) {
  const char *base = t.buffer.data();
  size_t n = t.starts.size();
  double best = 1e300;
  for (int r = 0; r < rounds; r++) {
    double sum = 0;
    auto start = std::chrono::steady_clock::now();
    // Summing uses every result, so the compiler cannot drop the conversions as dead code.
    for (size_t i = 0; i < n; i++) sum += convert(base + t.starts[i], t.lengths[i]);
    auto stop = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(stop - start).count() / static_cast<double>(n);
    if (ns < best) best = ns;
    *checksum = sum;
  }
  return best;
}

}  // namespace

int main(int argc, char **argv) {
  size_t n = argc > 1 ? strtoul(argv[1], nullptr, 10) : 2000000;
  int rounds = argc > 2 ? atoi(argv[2]) : 7;

  // Log-scale expression values around 7, some below 0, and read counts.
  std::mt19937_64 engine(20240611);
  // Both distributions draw in turn from the one fixed-seed engine, so a repeated run of the same
  // build with the same count times the same texts.
  std::normal_distribution<double> level(7.0, 2.5);
  std::lognormal_distribution<double> count(5.0, 2.0);
  Texts values, counts;
  char text[64];
  for (size_t i = 0; i < n; i++) {
    snprintf(text, sizeof text, "%.6f", level(engine));
    values.add(text);
    // The cast drops the fraction: a draw of 148.9 is written as "148".
    snprintf(text, sizeof text, "%d", static_cast<int>(count(engine)));
    counts.add(text);
  }

  struct Row {
    const char *what;
    double ns;
    double checksum;
  };
  std::vector<Row> rows;
  double sum;
  double ns;

  ns = nsPerValue(values, rounds, &sum, [](const char *s, size_t) { return atof(s); });
  rows.push_back({"atof, 6 decimals", ns, sum});
  ns = nsPerValue(values, rounds, &sum, [](const char *s, size_t len) {
    double v = 0;
    std::from_chars(s, s + len, v);
    return v;
  });
  rows.push_back({"std::from_chars, 6 decimals", ns, sum});
  ns = nsPerValue(values, rounds, &sum, [](const char *s, size_t) { return norvelio::parseDouble(s); });
  rows.push_back({"parseDouble(s), 6 decimals", ns, sum});
  ns = nsPerValue(values, rounds, &sum, [](const char *s, size_t) {
    // v is read only when parseDecimalPrefix reports success; otherwise the whole text goes
    // through parseDouble.
    double v;
    const char *end;
    return norvelio::parseDecimalPrefix(s, &v, &end) ? v : norvelio::parseDouble(s);
  });
  rows.push_back({"parseDecimalPrefix (in place), 6 decimals", ns, sum});
  ns = nsPerValue(counts, rounds, &sum, [](const char *s, size_t) { return static_cast<double>(atoi(s)); });
  rows.push_back({"atoi, read counts", ns, sum});
  ns = nsPerValue(counts, rounds, &sum,
                  [](const char *s, size_t) { return static_cast<double>(norvelio::parseInt(s)); });
  rows.push_back({"parseInt(s), read counts", ns, sum});

  printf("%zu values, best of %d rounds\n\n", n, rounds);
  printf("| conversion | ns/value | checksum |\n| --- | ---: | ---: |\n");
  // Rows over the same texts should show matching checksums; a differing one means a converter
  // read some value differently.
  for (const Row &r : rows) printf("| %s | %.1f | %.6g |\n", r.what, r.ns, r.checksum);
  return 0;
}
