#include "reader.h"

#include <R_ext/Print.h>

#include <chrono>

namespace norvelio {

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double kQuietSeconds = 2.0;    // a read shorter than this shows no bar
constexpr double kRedrawSeconds = 0.25;  // the bar is drawn again at most this often
constexpr int kBarWidth = 40;

}  // namespace

InputLines::InputLines(LineStream *ls) : stream_(ls) {
  // Only a file of known size can say how far the read has come.
  if (ls == nullptr || lsInputSize(ls) <= 0) return;
  progress_ = rcall([] {
    SEXP option = Rf_GetOption1(Rf_install("norvelIO.progress"));
    return TYPEOF(option) == LGLSXP && XLENGTH(option) == 1 && LOGICAL(option)[0] == TRUE;
  });
  started_ = now();
}

InputLines::~InputLines() {
  // The bar goes when the read ends, whichever way.
  if (lastShown_ >= 0) REprintf("\r%*s\r", kBarWidth + 16, "");
}

void InputLines::showProgress() {
  double t = now();
  if (t - started_ < kQuietSeconds || t - lastShown_ < kRedrawSeconds) return;
  lastShown_ = t;
  long long size = lsInputSize(stream_.get());
  double done = static_cast<double>(lsBytesRead(stream_.get())) / static_cast<double>(size);
  if (done > 1) done = 1;
  int filled = static_cast<int>(done * kBarWidth);
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; i++) bar[i] = i < filled ? '=' : ' ';
  bar[kBarWidth] = '\0';
  REprintf("\r[%s] %3d%%", bar, static_cast<int>(done * 100));
}

int splitFields(char *line, size_t length, Tabs tabs, Array *spans) {
  FieldCursor fields(line, length);
  int n = 0;
  while (!fields.done()) {
    TextSpan field = fields.next();
    if (tabs == Tabs::kRuns && field.length == 0) continue;
    storeValue(spans, n++, field);
  }
  return n;
}

}  // namespace norvelio
