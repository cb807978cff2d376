#include "reader.h"

#include <R_ext/Print.h>

#include <chrono>
#include <string>

#include "diagnostics/abandon.h"
#include "norvelIO/log.h"

namespace norvelio {

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double kQuietSeconds = 2.0;    // a read shorter than this shows no bar
constexpr double kRedrawSeconds = 0.25;  // the bar is drawn again at most this often
constexpr int kBarWidth = 40;

}  // namespace

InputLines::InputLines(LineStream *ls) : stream_(ls), checkpoint_(&InputLines::atCheckpoint, this) {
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

void InputLines::showProgress(unsigned long long bytesRead) {
  double t = now();
  if (t - started_ < kQuietSeconds || t - lastShown_ < kRedrawSeconds) return;
  lastShown_ = t;
  long long size = lsInputSize(stream_.get());
  double done = static_cast<double>(bytesRead) / static_cast<double>(size);
  if (done > 1) done = 1;
  int filled = static_cast<int>(done * kBarWidth);
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; i++) bar[i] = i < filled ? '=' : ' ';
  bar[kBarWidth] = '\0';
  REprintf("\r[%s] %3d%%", bar, static_cast<int>(done * 100));
}

// A read waiting for its input, or taking a long stretch of it, gives R
// the chance to act on an interrupt.
void InputLines::atCheckpoint(void *self) {
  InputLines *lines = static_cast<InputLines *>(self);
  lines->checkInterrupt(lsBytesRead(lines->stream_.get()));
}

void InputLines::checkInterrupt(unsigned long long bytesRead) {
  rcall([] { R_CheckUserInterrupt(); });
  if (progress_) showProgress(bytesRead);
}

void InputLines::runAhead(std::function<void(char *, size_t, int)> parse,
                          std::function<void(int)> toR) {
  const LinesAhead::NoRoom noRoom = [](size_t bytes) {
    fail("Cannot allocate %zu bytes for a line of the input\n", bytes);
  };
  LinesAhead ahead(stream_.get(), parse, noRoom);
  unsigned long long lastRead = 0;
  ahead.run(
      [&](AheadBatch &b, int slot) {
        for (const std::string &text : b.warnings) warn("%s", text.c_str());
        if (b.thrown) {
          try {
            b.thrown.raise();
          } catch (const RoutineError &) {
            settle();
            throw;
          }
        }
        lastRead = b.bytesRead;
        sinceCheck_ += b.bytes;
        if (sinceCheck_ >= kInterruptBytes) {
          sinceCheck_ = 0;
          checkInterrupt(lastRead);
        }
        if (b.lines > 0) rcall([&] { toR(slot); });
      },
      [&] { checkInterrupt(lastRead); });
}

void InputLines::settle() {
  LineStream *ls = stream_.get();
  if (ls == nullptr || lsTextSize(ls) >= 0 || lsInputSize(ls) < 0) return;
  lsSettle(ls);
}

}  // namespace norvelio
