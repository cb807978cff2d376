// The RNK reader of the formats layer (formats/rnk.h) under every header
// and duplicates rule (control byte first), fed line by line as the line
// source hands lines out.  An input either ends in a FormatError or gives
// a list that keeps the policy: non-empty, distinct names, no missing
// metric, decreasing order; the list written back with every digit reads
// back the same, in the same order.

#include <cmath>
#include <cstring>
#include <set>

#include "formats/rnk.h"
#include "fuzz_support.h"

namespace {

bool readAll(norvelio::RnkReader &rnk, const std::string &text) {
  try {
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      line.resize(strlen(line.c_str()));
      rnk.line(line.c_str(), line.size());
      at = end + 1;
    }
    rnk.finish();
  } catch (const norvelio::FormatError &e) {
    FUZZ_CHECK(strncmp(e.what(), "line ", 5) == 0);
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using norvelio::RnkReader;
  fuzz::Input in(data, size);
  uint8_t control = in.byte();
  const RnkReader::Header header = static_cast<RnkReader::Header>(control % 3);
  const RnkReader::Duplicates rule = static_cast<RnkReader::Duplicates>((control / 3) % 5);
  RnkReader rnk(header, rule);
  if (!readAll(rnk, in.rest())) return 0;

  std::set<std::string> seen;
  std::string again;
  bool comment = false;
  for (size_t i = 0; i < rnk.size(); i++) {
    std::string name(rnk.name(i).text, rnk.name(i).length);
    double v = rnk.value(i);
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(seen.insert(name).second);
    FUZZ_CHECK(!std::isnan(v));
    if (i > 0) FUZZ_CHECK(rnk.value(i - 1) >= v);
    comment = comment || name[0] == '#';
    char number[40];
    snprintf(number, sizeof number, "%.17g", v);
    again += name + "\t" + number + "\n";
  }
  // A name that begins with '#' (it had spaces before it) would be written
  // as a comment.
  if (comment) return 0;
  RnkReader back(RnkReader::Header::kNo, RnkReader::Duplicates::kError);
  FUZZ_CHECK(readAll(back, again));
  FUZZ_CHECK(back.size() == rnk.size());
  for (size_t i = 0; i < rnk.size(); i++) {
    FUZZ_CHECK(back.name(i).length == rnk.name(i).length);
    FUZZ_CHECK(memcmp(back.name(i).text, rnk.name(i).text, rnk.name(i).length) == 0);
    double a = back.value(i), b = rnk.value(i);
    FUZZ_CHECK(a == b);
  }
  FUZZ_CHECK(back.report().empty() || back.infinite.count > 0);
  return 0;
}
