// The RNA-seq table room's reading loop (formats/varnex.h) over any text,
// in batches of a size the first byte picks, with a sink that checks what
// it is handed: each batch's texts, numbers and annotation counts agree,
// every repeated annotation the parser points to is the text it stands
// for, and the summary counts the rows and the widest row taken.  An input
// either ends in the room's one fault or reads; the table written back
// with every digit reads back the same.

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "formats/varnex.h"
#include "fuzz_support.h"
#include "../kernel/formats_support.h"

namespace {

namespace varnex = norvelio::varnex;

struct Sink {
  std::vector<std::string> ids, annotations;
  std::vector<int> widths;
  std::vector<double> levels;
  std::vector<int> counts;
  varnex::Summary summary;
  bool finished = false;
  void start() {}
  void take(const varnex::Batch &b) {
    const size_t rows = b.annotations.size();
    FUZZ_CHECK(b.levels.size() == 3 * rows && b.counts.size() == 3 * rows);
    FUZZ_CHECK(b.firsts.size() == b.texts.size());
    size_t t = 0;
    for (int n : b.annotations) {
      FUZZ_CHECK(t < b.texts.size() && b.firsts[t] == -1);
      ids.push_back(text(b.texts[t++]));
      for (int k = 0; k < n; k++, t++) {
        FUZZ_CHECK(t < b.texts.size());
        std::string s = text(b.texts[t]);
        if (b.firsts[t] >= 0) {
          FUZZ_CHECK(b.firsts[t] < static_cast<int64_t>(annotations.size()));
          FUZZ_CHECK(annotations[static_cast<size_t>(b.firsts[t])] == s);
        }
        annotations.push_back(s);
      }
      widths.push_back(n);
    }
    FUZZ_CHECK(t == b.texts.size());
    levels.insert(levels.end(), b.levels.begin(), b.levels.end());
    counts.insert(counts.end(), b.counts.begin(), b.counts.end());
  }
  void finish(const varnex::Summary &s) {
    summary = s;
    finished = true;
  }
  static std::string text(norvelio::TextSpan s) { return std::string(s.text, static_cast<size_t>(s.length)); }
};

bool read(const std::string &text, int batch, Sink *sink) {
  TextLines lines(text, true, batch);
  try {
    varnex::read(lines, *sink, {NAN, INT_MIN});
  } catch (const norvelio::FormatError &e) {
    FUZZ_CHECK(strcmp(e.what(), "Input file must contain no less than 7 columns") == 0);
    return false;
  }
  FUZZ_CHECK(sink->finished);
  FUZZ_CHECK(sink->summary.rows == static_cast<int>(sink->ids.size()));
  int widest = 0;
  for (int w : sink->widths) widest = w > widest ? w : widest;
  FUZZ_CHECK(sink->summary.annotationColumns == widest);
  return true;
}

std::string number(double v) {
  if (std::isnan(v)) return "";
  char text[40];
  snprintf(text, sizeof text, "%.17g", v);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  const int batch = 1 + in.byte() % 8;
  Sink sink;
  if (!read(in.rest(), batch, &sink)) return 0;

  std::string again = "header\n";
  size_t a = 0;
  for (size_t r = 0; r < sink.ids.size(); r++) {
    again += sink.ids[r];
    for (int c = 0; c < varnex::kNumbers; c++) {
      const int k = static_cast<int>(3 * r) + c / 2;
      again += "\t" + (varnex::isCount(c) ? (sink.counts[k] == INT_MIN ? "" : std::to_string(sink.counts[k]))
                                          : number(sink.levels[k]));
    }
    for (int k = 0; k < sink.widths[r]; k++) again += "\t" + sink.annotations[a++];
    again += "\n";
  }
  Sink back;
  FUZZ_CHECK(read(again, 5, &back));
  FUZZ_CHECK(back.ids == sink.ids && back.annotations == sink.annotations && back.widths == sink.widths);
  FUZZ_CHECK(back.counts == sink.counts);
  FUZZ_CHECK(back.levels.size() == sink.levels.size());
  for (size_t k = 0; k < back.levels.size(); k++)
    FUZZ_CHECK(back.levels[k] == sink.levels[k] || (std::isnan(back.levels[k]) && std::isnan(sink.levels[k])));
  return 0;
}
