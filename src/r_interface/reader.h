// The readers' one driver: lines from a LineStream, split into fields in
// place, handed to R a batch at a time.
//
//   InputLines lines(ls_createFromFile(name));   // owns the stream
//   lines.batches(parse, toR);
//
// parse(line, length) runs on every line, outside R (it may call the kernel
// and fail()); after each batch of up to kBatchLines lines, toR() runs
// once, inside one rcall(), while every line of the batch is still valid.  R is
// given the chance to act on an interrupt (and on setTimeLimit) after
// every kInterruptBytes bytes of input, whatever the lengths of the lines,
// and every 50 ms while a read waits for its input (a pipe, a FIFO).
//
// batchesAhead(parse, toR) reads the same lines into the same
// batches, but reads and parses them on a worker thread while R takes the
// batch before: see there.
#ifndef NORVELIO_R_READER_H
#define NORVELIO_R_READER_H

#include <cstring>
#include <functional>
#include <string>

#include "../formats/fields.h"
#include "../formats/lines_ahead.h"
#include "../formats/rules.h"
#include "boundary.h"
#include "holders.h"
#include "io/bytesource.h"
#include "input.h"
#include "io/linesource.h"
#include "norvelIO/array.h"
#include "norvelIO/linestream.h"

namespace norvelio {

// A reader that stops early (an error, an interrupt) reads no further.
using LineStreamHolder = Holder<LineStream, lsClose>;

class InputLines {
 public:
  static constexpr int kBatchLines = 256;
  // The most lines of a batch read ahead.
  static constexpr int kAheadLines = LinesAhead::kLines;
  static constexpr size_t kInterruptBytes = size_t(1) << 20;

  // Takes the stream (null when it could not be opened: the first read
  // reports why).  A progress bar is shown when the R option
  // norvelIO.progress is TRUE (the R functions set it for the call).
  explicit InputLines(LineStream *ls);
  ~InputLines();
  InputLines(const InputLines &) = delete;
  InputLines &operator=(const InputLines &) = delete;

  LineStream *stream() const { return stream_.get(); }
  // The number of the line last handed out (0 before the first).
  int lineNumber() const { return ls_lineCountGet(stream_.get()); }

  // The next line in place and the length of its text; null at the end.
  char *next(size_t *length) {
    char *line = lsNext(stream_.get(), length);
    if (line != nullptr) count(*length);
    return line;
  }

  template <typename Parse, typename ToR>
  void batches(Parse &&parse, ToR &&toR) {
    size_t length;
    char *line;
    try {
      while ((line = next(&length)) != nullptr) {
        int lines = 0;
        do {
          parse(line, length);
          lines++;
        } while (lines < kBatchLines && (line = nextBuffered(&length)) != nullptr);
        rcall(toR);
      }
    } catch (const RoutineError &) {
      settle();
      throw;
    }
  }

  // A format error found in decoded text may be the damage of a compressed
  // member whose check comes at the member's end, however far that is: the
  // decoder's failure is then the first failure, and it is the one
  // reported.  Reads on, discarding the text, until the member holding
  // the text read so far has been checked (reporting its failure through
  // die), and returns at once when the input is not a compressed file (a
  // pipe or a URL is never waited on).
  void settle();

  // The batches of batches(), read and parsed a batch ahead of R: while
  // toR(slot) takes one batch into R on this thread, a worker thread reads
  // the next lines and runs parse(line, length, slot) on them, the two
  // batches taking turns in slots 0 and 1.  Each line parse is given is a
  // copy that stays valid until toR of its batch has returned.
  //
  // parse keeps what it finds per slot, and touches nothing that toR
  // touches but its slot's state, which toR reads only after the
  // batch is handed over; what it keeps for the end is read once every
  // batch has been through toR.  It must not call R.  toR(slot) runs as in
  // batches().
  //
  // The results are those of batches(): the same batches in the same
  // order; a warning the kernel gives while reading a batch is given on
  // this thread before its toR; an error met in a batch (a die, fail())
  // reaches this thread after every batch before it went through toR, and
  // the batch's own toR does not run.  Interrupts are looked at by the
  // amount of input taken, and while waiting for the worker.  A file whose
  // lines fit in one batch is read without a worker; so is any file when
  // no thread can be started.
  template <typename Parse, typename ToR>
  void batchesAhead(Parse &&parse, ToR &&toR) {
    runAhead(std::function<void(char *, size_t, int)>(std::forward<Parse>(parse)),
             std::function<void(int)>(std::forward<ToR>(toR)));
  }

 private:
  void runAhead(std::function<void(char *, size_t, int)> parse, std::function<void(int)> toR);
  static void atCheckpoint(void *self);
  void checkInterrupt(unsigned long long bytesRead);
  char *nextBuffered(size_t *length) {
    char *line = lsNextBuffered(stream_.get(), length);
    if (line != nullptr) count(*length);
    return line;
  }
  void count(size_t length) {
    sinceCheck_ += length + 1;
    if (sinceCheck_ < kInterruptBytes) return;
    sinceCheck_ = 0;
    checkInterrupt(lsBytesRead(stream_.get()));
  }
  void showProgress(unsigned long long bytesRead);

  LineStreamHolder stream_;
  ReadCheckpointScope checkpoint_;
  size_t sinceCheck_ = 0;
  bool progress_ = false;
  double started_ = 0;     // seconds on a monotonic clock
  double lastShown_ = -1;  // when the bar was last drawn; -1: never
};

// A room's fault of the input as the routine's format failure: the room's
// text after `prefix` (what and which file, "CLS file 'x', ", when the
// room's text does not say it), on the room's line.
[[noreturn]] inline void failFormat(const FormatError &e, const std::string &prefix = std::string()) {
  failAtLine(e.line(), (prefix + e.what()).c_str());
}

// Runs a room's reading loop over lines, read(); a fault of the input ends
// the routine (failFormat).  The fault may be the damage of a compressed
// block whose check comes later: that failure is then the one reported.
template <typename Read>
void readRoom(InputLines &lines, const std::string &prefix, Read &&read) {
  try {
    read();
  } catch (const FormatError &e) {
    lines.settle();
    failFormat(e, prefix);
  }
}

// The whole routine of a reader whose room's texts name no file: opens
// `file`, runs the room's loop read(lines, sink) into a Sink (a
// SinkResult, r_shapes.h), and returns the value it made.  The file is
// named before the room's texts: a fault of the input is
// "<kind> file '<name>', " and the room's text, on the room's line; the
// sink's warning "<kind> file '<name>': " and its text.
template <typename Sink, typename Read>
SEXP readRoutine(SEXP file, const char *kind, Read &&read) {
  return routine([&]() -> SEXP {
    InputLines lines(openInput(file, "file"));
    const std::string named = std::string(kind) + " file '" + inputName(file, "file") + "'";
    Sink sink;
    readRoom(lines, named + ", ", [&] { read(lines, sink); });
    if (!sink.warning.empty()) warnAfter(named + ": " + sink.warning);
    return sink.value;
  });
}

}  // namespace norvelio

#endif
