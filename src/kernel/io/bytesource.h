// Bytes under a LineStream's line splitting.
//
// Internal to the module (not exported, not in the public headers).
//
// A LineStream over a file or a pipe takes its bytes from a ByteSource and
// finds the lines in them itself: the raw file is one source, a decoder
// over another source (gzip, bzip2, xz, zstd) is another, and whatever
// source lies beneath, the lines, line ends, NUL warnings, counts and
// errors above it are the same.
#ifndef NORVELIO_KERNEL_IO_BYTESOURCE_H
#define NORVELIO_KERNEL_IO_BYTESOURCE_H

#include <cstddef>
#include <exception>
#include <memory>

namespace norvelio {

// What a thread does while its read waits for input (every 50 ms) or takes
// a long stretch of it (every megabyte): on R's thread the readers look at
// interrupts and the time limit there, on a worker thread the owner's wish
// to stop.  A hook may throw; the read it interrupts is then abandoned, and
// the stream is fit only to be closed.  Each thread has its own hook, none
// by default; a scope sets one for its span and puts the one before back.
using ReadCheckpoint = void (*)(void *data);

class ReadCheckpointScope {
 public:
  ReadCheckpointScope(ReadCheckpoint hook, void *data);
  ~ReadCheckpointScope();
  ReadCheckpointScope(const ReadCheckpointScope &) = delete;
  ReadCheckpointScope &operator=(const ReadCheckpointScope &) = delete;

 private:
  ReadCheckpoint hook_;
  void *data_;
};

// Runs this thread's hook, if it has one.
void readCheckpoint();

// Thrown by a worker's hook when its owner asks it to stop: the worker
// ends its read, and nobody reports it.
class ReadStopped : public std::exception {
 public:
  const char *what() const noexcept override { return "read stopped"; }
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads up to capacity (at least 1) bytes into buffer and returns how
  // many; 0 only at the end of the input or on a failure.  A failure does
  // not end the call: the bytes before it are returned first, and from
  // then on read returns 0 and failure() says what went wrong.  Memory
  // that cannot be had, and misuse, go to die as everywhere in the kernel.
  virtual size_t read(char *buffer, size_t capacity) = 0;

  // Null while nothing failed; else the text the line source reports
  // through die once the lines before the failure have been handed out.
  virtual const char *failure() const = 0;

  // Bytes taken from the file so far (compressed bytes for a decoder),
  // for progress and interrupt checks; the size of the whole file is
  // known to the stream.
  virtual unsigned long long consumed() const = 0;

  // True when the bytes given are not the file's own (a decoder): the
  // file's size then says nothing of the text's.
  virtual bool decodes() const { return false; }

  // True when every byte given so far has passed the checks its format
  // makes: a compressed member's check values come at the member's end, so
  // a decoder in the middle of one has given bytes that may yet prove
  // damaged.  Bytes that are not decoded are always checked.
  virtual bool checked() const { return true; }
};

}  // namespace norvelio

#endif
