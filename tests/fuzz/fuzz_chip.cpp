// The CHIP room's reading loop (formats/chip.h) over any text, in batches
// of a size the first byte picks, with a sink that checks what it is
// handed: every repeat the parser points to is the text it stands for,
// and the count given at the end is the number of rows taken.  An input
// either ends in one of the room's two faults or reads a row per data
// line; the rows written back as a three-column file read back the same.

#include <string>
#include <vector>

#include "formats/chip.h"
#include "fuzz_support.h"
#include "../kernel/formats_support.h"

namespace {

struct Sink {
  std::vector<std::string> kept;
  int rows = -1;
  void start() {}
  void take(const norvelio::chip::Row *r, size_t n) {
    for (size_t i = 0; i < n; i++) {
      kept.emplace_back(r[i].id.text, static_cast<size_t>(r[i].id.length));
      add(r[i].symbol, r[i].symbolFirst);
      add(r[i].title, r[i].titleFirst);
    }
  }
  void finish(int n) { rows = n; }
  void add(norvelio::TextSpan t, int64_t first) {
    std::string text(t.text, static_cast<size_t>(t.length));
    if (first >= 0) {
      FUZZ_CHECK(first < static_cast<int64_t>(kept.size()));
      FUZZ_CHECK(kept[static_cast<size_t>(first)] == text);
    }
    kept.push_back(text);
  }
};

// False when the room refused the text.
bool read(const std::string &text, int batch, Sink *sink) {
  TextLines lines(text, true, batch);
  try {
    norvelio::chip::read(lines, *sink);
  } catch (const norvelio::FormatError &e) {
    std::string fault = e.what();
    FUZZ_CHECK(fault == "CHIP file must contain at least 3 columns\n" || fault.compare(0, 5, "Line ") == 0);
    return false;
  }
  FUZZ_CHECK(sink->rows >= 0 && sink->kept.size() == 3 * static_cast<size_t>(sink->rows));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  const int batch = 1 + in.byte() % 8;
  Sink sink;
  if (!read(in.rest(), batch, &sink)) return 0;

  std::string again = "ProbeSetID\tGeneSymbol\tGeneTitle\n";
  for (size_t i = 0; i < sink.kept.size(); i += 3)
    again += sink.kept[i] + "\t" + sink.kept[i + 1] + "\t" + sink.kept[i + 2] + "\n";
  Sink back;
  FUZZ_CHECK(read(again, 3, &back));
  FUZZ_CHECK(back.kept == sink.kept);
  return 0;
}
