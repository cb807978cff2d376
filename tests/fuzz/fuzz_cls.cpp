// The CLS room's reading loop (cls::read, formats/cls.h) over lines as the
// line source hands them out.  An input either ends in a FormatError that
// carries the line its text names, or gives a phenotype whose parts agree; a categorical one written back
// in the format reads back the same, and so does a continuous one written
// with every digit.

#include <cmath>
#include <cstring>

#include "formats/cls.h"
#include "fuzz_support.h"
#include "../kernel/formats_support.h"

namespace {

constexpr double kMissing = -1.25e-300;

// Lines of the input as the readers' line source hands them on, into cls
// as the loop's sink is given it; false when the loop refused them.
bool readAll(norvelio::ClsReader &cls, const std::string &text) {
  KeepFinished<norvelio::ClsReader> sink{&cls};
  int64_t line = -1;
  std::string fault = readText(
      text, [&](TextLines &lines) { norvelio::cls::read(lines, sink, kMissing); }, true, &line);
  FUZZ_CHECK(fault.empty() || (line > 0 && line == lineNamed(fault)));
  FUZZ_CHECK(sink.finishes == (fault.empty() ? 1 : 0));
  return fault.empty();
}

bool same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  norvelio::ClsReader cls(kMissing);
  if (!readAll(cls, in.rest())) return 0;
  std::string again;
  if (cls.continuous()) {
    FUZZ_CHECK(cls.samples >= 0);
    FUZZ_CHECK(cls.values.size() == cls.profiles.size() * static_cast<size_t>(cls.samples));
    FUZZ_CHECK(cls.notNumbers.count <= static_cast<int64_t>(cls.values.size()));
    again = "#numeric\n";
    for (size_t p = 0; p < cls.profiles.size(); p++) {
      again += "#" + cls.profiles[p] + "\n";
      for (int64_t s = 0; s < cls.samples; s++) {
        double v = cls.values[p * static_cast<size_t>(cls.samples) + static_cast<size_t>(s)];
        char number[40];
        if (v == kMissing)
          strcpy(number, "NA");
        else
          snprintf(number, sizeof number, "%.17g", v);
        again += std::string(s > 0 ? " " : "") + number;
      }
      again += "\n";
    }
  } else {
    for (int32_t label : cls.labels) FUZZ_CHECK(label >= 0 && static_cast<size_t>(label) < cls.classes.size());
    again = std::to_string(cls.labels.size()) + " " + std::to_string(cls.classes.size()) + " 1\n#";
    for (const std::string &c : cls.classes) again += " " + c;
    again += "\n";
    for (size_t i = 0; i < cls.labels.size(); i++) again += (i > 0 ? " " : "") + cls.classes[cls.labels[i]];
    again += "\n";
  }
  norvelio::ClsReader back(kMissing);
  // A profile name written back may read as a blank line or as the
  // "#numeric" mark; nothing else may fail.
  bool read = readAll(back, again);
  if (!read) {
    FUZZ_CHECK(cls.continuous());
    return 0;
  }
  FUZZ_CHECK(back.continuous() == cls.continuous());
  FUZZ_CHECK(back.classes == cls.classes);
  FUZZ_CHECK(back.labels == cls.labels);
  FUZZ_CHECK(back.profiles == cls.profiles);
  FUZZ_CHECK(back.values.size() == cls.values.size());
  for (size_t i = 0; i < cls.values.size(); i++) FUZZ_CHECK(same(back.values[i], cls.values[i]));
  return 0;
}
