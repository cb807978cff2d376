// The output sink of the text writers: a file replaced whole or not at all.
//
// Internal to the module (not exported, not in the public headers).
//
// A Sink writes beside its target: a new file in the target's folder,
// named after it, takes every byte; commit() checks that everything reached
// it (every write, and the close) and only then renames it over the
// target.  On any other road (a failed write, a full disk, an exception
// thrown by the writer or by the thread's checkpoint, such as an R error
// or an interrupt) the destructor removes the new file and the target
// stays exactly as it was.  A new file still standing when the process
// exits, or when it is ended by SIGTERM or SIGHUP, is removed then (see
// "The new files" below).
//
// The target:
//   - "-" is the standard output: written in place, no file of that name
//     is made;
//   - a symbolic link is followed to the file it names (a chain of links,
//     a dangling one included), and that file is replaced; the link stays.
//     A link in a folder that anyone may write to and whose sticky bit is
//     set (the system's temporary folder) is refused unless it belongs to
//     the writer or to the folder's owner, as the kernel's protected-links
//     rule refuses it to an ordinary open: another user could otherwise
//     point it at any file the writer may replace;
//   - an existing file keeps its permission bits (and, where the process
//     may set them, its owner and group); a file that cannot be written to
//     is refused, as opening it for writing would be; a file in a folder
//     where no new file can be made is refused, naming the folder, since
//     the new file is made there;
//   - a new file gets the permissions a newly created file gets (0666
//     less the umask);
//   - an existing target that is not a regular file (a device such as
//     /dev/null or /dev/stdout, a FIFO) cannot be replaced: it is written
//     in place, every write still checked.  A FIFO without a reader, or one
//     whose reader is slow, is waited on in steps of 50 ms with the
//     thread's checkpoint between them (io/bytesource.h), where the R
//     writers let R act on an interrupt or a time limit; a reader that
//     goes away is a write error ("Broken pipe"), not a signal.
//
// The new files: each is named ".<target's name>.<pid>-<host>-<random>"
// (host: a hash of the machine's name) and registered while it stands.
// Handlers of SIGTERM and SIGHUP, installed with the first new file and
// kept from then on, remove every registered file, then hand the signal to
// the handler that was there before (the default one ends the process as
// the signal would); a signal the process ignored stays ignored, and its
// new files stay, since the write goes on.  SIGKILL cannot be caught:
// each sink that replaces a target removes, from the target's folder, the
// new files of that target left by processes of this machine that no
// longer exist.  Windows has neither these signals nor the check of a
// process: there the new file of a process ended from outside stays.
//
// The bytes are compressed by the target's name (the name as given, its
// case ignored): ".gz" gzip (zlib, level 6), ".bz2" bzip2 (libbz2, 900k
// blocks), ".xz" xz (liblzma, preset 6, CRC64), ".zst" zstd (libzstd,
// level 3, with a checksum; a build without libzstd refuses such a
// target); any other name is written as it is.
//
// Writing: the writer assembles its text in the sink's block: room(n) gives
// the write position with at least n bytes free (handing the block on when
// it has less, and growing it for a piece larger than a block), advance()
// moves the position past what was written there; put() copies.  Every
// block handed on is followed by the thread's checkpoint.
//
// Every descriptor the sink opens is kept from the commands the process
// starts (close-on-exec).
//
// Failures go to die, naming the target as the caller gave it:
//   File '<target>' cannot be created for writing: <reason>
//   File '<target>' cannot be replaced whole: ... its folder '<folder>' ...
//   File '<target>' is a symbolic link ... refused
//   Error writing <kind> file '<target>': <reason>
//   Error writing <kind> to the standard output: <reason>
// where kind is the caller's name of the format ("GMT", "GCT").
#ifndef NORVELIO_KERNEL_IO_SINK_H
#define NORVELIO_KERNEL_IO_SINK_H

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace norvelio {

enum class Compression { kNone, kGzip, kBzip2, kXz, kZstd };

// The compression a target's name asks for.
Compression compressionForName(const char *name);

class Encoder;

class Sink {
 public:
  static constexpr size_t kBlockSize = size_t(1) << 20;

  // Opens the new file beside target (or target itself, when it cannot be
  // replaced); kind names the format in messages.
  Sink(const char *target, const char *kind);
  // Without a commit: the new file is removed, the target untouched.
  ~Sink();
  Sink(const Sink &) = delete;
  Sink &operator=(const Sink &) = delete;

  // The write position, with at least n bytes of room after it.
  char *room(size_t n) {
    if (static_cast<size_t>(end_ - at_) < n) makeRoom(n);
    return at_;
  }
  void advance(char *to) { at_ = to; }
  void put(char c) {
    *room(1) = c;
    at_++;
  }
  void put(const char *text, size_t n) {
    memcpy(room(n), text, n);
    at_ += n;
  }
  void put(const char *text) { put(text, strlen(text)); }

  // Ends the stream, writes what is left, closes the new file and renames
  // it over the target.  After a failure the sink holds nothing.
  void commit();

  // The file the bytes go to now (for tests and messages): the new file's
  // path, or the target itself when it is written in place.
  const char *writingTo() const { return writing_.c_str(); }

 private:
  void makeRoom(size_t n);
  void spill();
  void discard() noexcept;
  [[noreturn]] void failWrite(const char *reason);
  [[noreturn]] void refuse(int error);
  void openInPlace(const char *path, bool truncate);
  void openStandardOutput();
  void openBeside(bool exists);
  void writeWaiting(const char *p, size_t n);
  // The encoder the target's name asks for (none for plain text).
  void makeEncoder(const char *target);

  friend class Encoder;
  void writeOut(const char *p, size_t n);

  std::string target_;   // as the caller gave it, for messages
  std::string kind_;
  std::string final_;    // the file replaced: the target, its links followed
  std::string writing_;  // the new file, or final_ when written in place
  bool inPlace_ = false;
  // In place on a FIFO, a terminal or the standard output: each write
  // waits for room with the checkpoint between steps; a descriptor that
  // may block takes at most pieceLimit_ bytes a write.
  bool waits_ = false;
  size_t pieceLimit_ = SIZE_MAX;
  int fd_ = -1;
  int slot_ = -1;  // the new file's place in the registry, -1 when none
  std::unique_ptr<Encoder> encoder_;
  char *begin_ = nullptr;
  char *at_ = nullptr;
  char *end_ = nullptr;
};

// For a writer that makes its own file (the HDF5 writer) by the sink's rules:
// sinkFinalTarget() is the file a write to target replaces, through its
// symbolic links, refusing a link as a Sink does (through die, with the
// sink's message); sinkKeepOwner() gives `to` the owner, group (where the
// process may) and permission bits of `from`, as a Sink gives its new file
// those of the target it replaces, and returns 0 (also when `from` is gone)
// or the errno of a mode that cannot be set.  On Windows no link is
// followed and nothing is kept.
std::string sinkFinalTarget(const char *target);
int sinkKeepOwner(const char *from, const char *to);
// Whether folder takes `bytes` more: writes that many zeros to a new file
// there (and removes it); 0, or the errno of the refusal (ENOSPC, EDQUOT).
// It names the cause of a failed write whose library says only that it
// failed.
int sinkProbeSpace(const char *folder, size_t bytes);

#ifdef NORVELIO_TESTING
// Test controls of the sink's system calls (the creation of its file, each
// write, the close and the rename).  failSinkCall(n, error):
// of the calls from now on, the n-th fails with error (1: the next one),
// every other succeeds; 0: none fails.  Either call restarts the count that
// sinkCallsSeen() reports.
void failSinkCall(int n, int error = ENOSPC);
int sinkCallsSeen();
// The name a new file beside target gets in a process of the given id on
// this machine (the random part aside: it is given).
std::string sinkNewFileName(const char *target, long pid, const char *random);
#endif

}  // namespace norvelio

#endif
