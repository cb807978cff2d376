// The RNK reader of the formats layer (formats/rnk.h) under every header
// and duplicates rule (control byte first), through the room's reading
// loop (rnk::read) over lines as the line source hands them out.  An input
// either ends in a FormatError that carries the line its text names, or
// gives a list that keeps the policy: non-empty, distinct names, no missing
// metric, decreasing order; the list written back with every digit reads
// back the same, in the same order.

#include <cmath>
#include <cstring>
#include <set>

#include "formats/rnk.h"
#include "fuzz_support.h"
#include "../kernel/formats_support.h"

namespace {

// Lines of the input as the readers' line source hands them on, by rnk's
// rules, into rnk as the loop's sink is given it; false when the loop
// refused them.
bool readAll(norvelio::RnkReader &rnk, const std::string &text) {
  KeepFinished<norvelio::RnkReader> sink{&rnk};
  int64_t line = -1;
  std::string fault = readText(
      text, [&](TextLines &lines) { norvelio::rnk::read(lines, sink, rnk.headerRule(), rnk.duplicatesRule()); }, true,
      &line);
  FUZZ_CHECK(fault.empty() || (line > 0 && line == lineNamed(fault)));
  FUZZ_CHECK(sink.finishes == (fault.empty() ? 1 : 0));
  return fault.empty();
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
