// The line finder: a block stream's bytes come from its ByteSource into
// one block, where its lines are found and handed out in place, and the
// readers' calls (linesource.h) over it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
extern char **environ;
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bytesource.h"
#include "decode.h"
#include "diagnostics/allocseam.h"
#include "linefinder.h"
#include "linesource.h"
#include "memorysource.h"
#include "norvelIO/alloc.h"
#include "norvelIO/format.h"
#include "norvelIO/linestream.h"
#include "norvelIO/log.h"
#include "norvelIO/warnbuf.h"

namespace norvelio {
namespace linefinder {
namespace {

// A file, pipe or device read in blocks; a terminal is read a line at a
// time, so that each line is handed out as soon as it is typed.  Anything
// but a regular file may keep a read waiting without end (a stalled pipe,
// a FIFO without a writer): it is read only once poll says it has bytes,
// and while it waits the thread's checkpoint runs every 50 ms.  Windows
// has no poll for pipes: there every read blocks until bytes come or the
// writer ends, and the checkpoint runs between reads only, so that an
// interrupt is seen once the stalled command writes or ends.
class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(FILE *fp) : fp_(fp), fd_(fileno(fp)), terminal_(isatty(fd_) != 0) {
#ifdef _WIN32
    waits_ = false;
#else
    struct stat st;
    waits_ = !terminal_ && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode));
#endif
  }

  size_t read(char *buffer, size_t capacity) override {
    if (failure_[0] != '\0') return 0;
    if (terminal_) return readTerminal(buffer, capacity);
    for (;;) {
      if (waits_ && !readable()) continue;
      ssize_t got = readSome(buffer, capacity);
      if (got >= 0) {
        consumed_ += static_cast<size_t>(got);
        return static_cast<size_t>(got);
      }
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
        readCheckpoint();
        continue;
      }
      // A failed read is never taken for the end of a short file.
      snprintf(failure_, sizeof failure_, "getLine: read error: %s", strerror(errno));
      return 0;
    }
  }
  const char *failure() const override { return failure_[0] != '\0' ? failure_ : nullptr; }
  unsigned long long consumed() const override { return consumed_; }

 private:
  static constexpr int kWaitMilliseconds = 50;

#ifdef _WIN32
  // The C runtime's read takes an unsigned count.
  ssize_t readSome(char *buffer, size_t capacity) {
    return ::read(fd_, buffer, static_cast<unsigned>(capacity < INT_MAX ? capacity : INT_MAX));
  }
  bool readable() { return true; }
#else
  ssize_t readSome(char *buffer, size_t capacity) { return ::read(fd_, buffer, capacity); }

  // False when 50 ms went by (or a signal came) without a byte to read.
  bool readable() {
    struct pollfd p = {fd_, POLLIN, 0};
    int ready = poll(&p, 1, kWaitMilliseconds);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;  // read() reports a failure
    readCheckpoint();
    return false;
  }
#endif

  size_t readTerminal(char *buffer, size_t capacity) {
    size_t got = 0;
    int c;
    while (got < capacity && (c = getc(fp_)) != EOF) {
      buffer[got++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    if (got < capacity && ferror(fp_))
      snprintf(failure_, sizeof failure_, "getLine: read error: %s", strerror(errno != 0 ? errno : EIO));
    consumed_ += got;
    return got;
  }

  FILE *fp_;
  int fd_;
  bool terminal_;
  bool waits_;
  unsigned long long consumed_ = 0;
  char failure_[256] = "";
};

bool readsBlocks(const LineStream *ls) {
  return ls->nextLine == nextLineFile || ls->nextLine == nextLinePipe ||
         ls->nextLine == nextLineMemory;
}

}  // namespace

LineStream *newRecord() {
  qlx_allocCnt++;
  void *memory = qlx_mallocs(sizeof(Record));
  Record *r = new (memory) Record;
  LineStream *ls = &r->ls;
  ls->fp = nullptr;
  ls->line = nullptr;
  ls->lineSize = 0;
  ls->wordIter = nullptr;
  ls->count = 0;
  ls->status = 0;
  ls->nextLine = nullptr;
  ls->bufferString = nullptr;
  ls->bufferLine = nullptr;
  ls->back = 0;
  return ls;
}

void freeRecord(LineStream *ls) {
  Record *r = recordOf(ls);
  r->~Record();
  free(r);
  qlx_allocCnt--;
}

void releaseLine(LineStream *ls) {
  if (ls->line != nullptr) {
    free(ls->line);
    qlx_allocCnt--;
    ls->line = nullptr;
  }
}

void releaseBlocks(Record *r) {
  if (r->block != nullptr) {
    free(r->block);
    qlx_allocCnt--;
    r->block = nullptr;
  }
  if (r->source) r->consumed = r->source->consumed();
  r->source.reset();
  r->begin = r->end = 0;
}

void closeFile(LineStream *ls) {
  if (ls->fp == stdin)
    clearerr(stdin);
  else
    fclose(ls->fp);
  ls->fp = nullptr;
}

namespace {

#ifndef _WIN32
// Ends the shell's process group at once: asked to end, then made to when
// the shell has not within a fifth of a second (whatever else of the group
// is left then goes too).  The shell's wait status.
int endCommandNow(pid_t pid) {
  int status = 0;
  kill(-pid, SIGTERM);
  for (int tries = 0; tries < 20; tries++) {
    pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) {
      kill(-pid, SIGKILL);  // what the shell started and left running
      return status;
    }
    usleep(10000);
  }
  kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Waits for the shell to end once its output has.  It may go on after
// closing its output: it is then waited for as a read waits, the thread's
// checkpoint running, and a throw from there ends it at once.  The
// shell's wait status.
int waitCommand(pid_t pid) {
  int status = 0;
  try {
    for (useconds_t pause = 1000;; pause = pause < 50000 ? 2 * pause : pause) {
      pid_t ended = waitpid(pid, &status, WNOHANG);
      if (ended == pid || (ended < 0 && errno != EINTR)) return status;
      if (ended == 0) {
        readCheckpoint();
        usleep(pause);
      }
    }
  } catch (...) {
    endCommandNow(pid);
    throw;
  }
}
#endif

}  // namespace

void closePipe(LineStream *ls, bool early) {
#ifndef _WIN32
  Record *r = recordOf(ls);
  if (r->commandPid > 0) {
    const pid_t pid = static_cast<pid_t>(r->commandPid);
    r->commandPid = 0;
    fclose(ls->fp);
    ls->fp = nullptr;
    ls->status = early ? endCommandNow(pid) : waitCommand(pid);
    return;
  }
#endif
  (void)early;
  ls->status = pclose(ls->fp);
  ls->fp = nullptr;
}

namespace {

// The input is exhausted: every buffer is released and the file or pipe
// closed, after the source (whose worker may be reading the file) is gone.
void finish(LineStream *ls) {
  releaseBlocks(recordOf(ls));
  if (ls->fp != nullptr) {
    if (ls->nextLine == nextLinePipe)
      closePipe(ls);
    else
      closeFile(ls);
  }
  releaseLine(ls);
}

}  // namespace

FILE *openForReading(const char *fileName) {
#ifndef _WIN32
  // A FIFO is opened without waiting for its writer; Windows has none
  // among its files.
  struct stat named;
  const bool fifo = stat(fileName, &named) == 0 && S_ISFIFO(named.st_mode);
  int fd = open(fileName, O_RDONLY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
  if (fd < 0) return nullptr;
  FILE *fp = nullptr;
  struct stat st;
  if (fifo && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    // errno says why
  } else if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
  } else {
    fp = fdopen(fd, "r");
  }
  if (fp == nullptr) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return fp;
#else
  // "b": Windows would otherwise turn CR LF into LF and stop at a ^Z;
  // "N": the file is kept from the commands the process starts.
  FILE *fp = fopen(fileName, "rbN");
  struct stat st;
  if (fp != nullptr && fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(fp);
    errno = EISDIR;
    return nullptr;
  }
  return fp;
#endif
}

namespace {

constexpr size_t kCheckpointBytes = size_t(1) << 20;

// A line longer than any stream hands out: a reader's stream says which
// line of which input (a file of one endless line, a device).
[[noreturn]] void tooLong(const Record *r) {
  if (r->name.empty()) die("getLine: realloc");
  die("'%s': line %lld is longer than %zu bytes, the longest line norvelIO reads", r->name.c_str(),
      static_cast<long long>(r->ls.count) + 1, kLongestLine);
}

// A reader's stream takes the NUL bytes out of the n bytes just read at p,
// before any line is looked for, so that a run of them costs no memory (a
// read of /dev/zero stays where it is); returns how many bytes are left.
// The line of the first is counted from the lines before it.
size_t dropNulBytes(Record *r, char *p, size_t n) {
  char *to = static_cast<char *>(memchr(p, '\0', n));
  if (to == nullptr) return n;
  if (r->nuls == 0) {
    const char *from = r->block + r->begin;
    bool anyBreak = r->lineEnds == LineEnds::kAnyBreak;
    if (r->lineEnds == LineEnds::kUndecided) {  // the first line end before the NUL decides
      const char *q = from;
      while (q < to && *q != '\n' && *q != '\r') q++;
      anyBreak = q + 1 < to && *q == '\r' && q[1] != '\n';
    }
    long long line = static_cast<long long>(r->ls.count) + 1;
    for (const char *q = from; q < to; q++)
      if (*q == '\n' || (anyBreak && *q == '\r' && q + 1 < to && q[1] != '\n')) line++;
    r->firstNulLine = line;
  }
  const char *end = p + n;
  for (const char *from = to; from < end; from++)
    if (*from != '\0') *to++ = *from;
  size_t kept = static_cast<size_t>(to - p);
  r->nuls += n - kept;
  return kept;
}

// Makes room after the unfinished line [begin, end): the line moves to the
// start of the block, which doubles when the line already fills it.  Then
// reads as much as fits.
void refill(Record *r) {
  if (r->block == nullptr) {
    qlx_allocCnt++;
    r->block = static_cast<char *>(qlx_mallocs(r->capacity));
  }
  size_t pending = r->end - r->begin;
  if (r->begin > 0) {
    memmove(r->block, r->block + r->begin, pending);
    r->begin = 0;
    r->end = pending;
  }
  if (r->end + 1 >= r->capacity) {
    if (r->capacity > kLongestLine) tooLong(r);
    size_t grownSize = r->capacity * 2;
    char *grown = static_cast<char *>(heapRealloc(r->block, grownSize));
    if (grown == nullptr) die("getLine: realloc");
    r->block = grown;
    r->capacity = grownSize;
  }
  size_t got = r->source->read(r->block + r->end, r->capacity - 1 - r->end);
  if (got == 0) r->drained = true;
  r->end += r->dropNuls ? dropNulBytes(r, r->block + r->end, got) : got;
  // A line without end (a device, a file of one huge line) comes in
  // through here alone: the thread looks up from it every megabyte.
  r->sinceCheckpoint += got;
  if (r->sinceCheckpoint >= kCheckpointBytes) {
    r->sinceCheckpoint = 0;
    readCheckpoint();
  }
}

// The line of n bytes at start, whose last ending bytes are its line end:
// those are cut off (a NUL written in their place).  Every NUL byte of the
// line is reported; a reader's stream, which took them out as they came
// in, says so (noNuls) and is not searched for them.
Line cut(char *start, size_t n, size_t ending, bool noNuls = false) {
  if (n > kLongestLine) die("getLine: realloc");
  Line line;
  line.start = start;
  line.raw = n;
  line.kept = n - ending;
  line.text = line.kept;
  char *nul = noNuls ? nullptr : static_cast<char *>(memchr(start, '\0', n));
  if (nul != nullptr) {
    if (static_cast<size_t>(nul - start) < line.text) line.text = static_cast<size_t>(nul - start);
    for (char *p = nul; p != nullptr;
         p = static_cast<char *>(memchr(p + 1, '\0', static_cast<size_t>(start + n - p - 1))))
      warn("getLine: read a NULL character");
  }
  start[line.kept] = '\0';
  return line;
}

// The start of a reader's input, once enough of it is in the block: a
// byte-order mark is dropped and the line ends are decided.  False while
// more bytes are needed.
bool settleStart(Record *r) {
  char *start = r->block + r->begin;
  size_t pending = r->end - r->begin;
  if (r->dropMark) {
    static const char kMark[] = "\xEF\xBB\xBF";
    if (pending < 3 && !r->drained && memcmp(start, kMark, pending) == 0) return false;
    if (pending >= 3 && memcmp(start, kMark, 3) == 0) {
      r->begin += 3;
      start += 3;
      pending -= 3;
    }
    r->dropMark = false;
  }
  if (r->lineEnds == LineEnds::kUndecided) {
    size_t i = r->searched;
    while (i < pending && start[i] != '\n' && start[i] != '\r') i++;
    if (i == pending || (start[i] == '\r' && i + 1 == pending)) {
      r->searched = i;
      if (!r->drained) return false;
    }
    bool loneCr = i < pending && start[i] == '\r' && (i + 1 == pending || start[i + 1] != '\n');
    r->lineEnds = loneCr ? LineEnds::kAnyBreak : LineEnds::kNewline;
  }
  return true;
}

// The next complete line already in the block.
bool takeBuffered(Record *r, Line *line) {
  if (r->block == nullptr) return false;
  if ((r->dropMark || r->lineEnds == LineEnds::kUndecided) && !settleStart(r)) return false;
  char *start = r->block + r->begin;
  size_t pending = r->end - r->begin;
  if (pending == 0) return false;
  char *newline = static_cast<char *>(memchr(start + r->searched, '\n', pending - r->searched));
  if (r->lineEnds == LineEnds::kNewline) {
    if (newline == nullptr) {
      r->searched = pending;
      return false;
    }
    size_t n = static_cast<size_t>(newline - start) + 1;
    r->begin += n;
    r->searched = 0;
    *line = cut(start, n, n >= 2 && start[n - 2] == '\r' ? 2 : 1, r->dropNuls);
    return true;
  }
  // Any break: the first CR or LF ends the line, a LF right after a CR
  // going with it.
  size_t before = newline != nullptr ? static_cast<size_t>(newline - start) : pending;
  char *cr = static_cast<char *>(memchr(start + r->searched, '\r', before - r->searched));
  if (cr == nullptr && newline == nullptr) {
    r->searched = pending;
    return false;
  }
  size_t n, ending;
  if (cr == nullptr) {
    n = before + 1;
    ending = 1;
  } else {
    size_t at = static_cast<size_t>(cr - start);
    if (at + 1 == pending && !r->drained) {  // its LF may follow
      r->searched = at;
      return false;
    }
    bool pair = at + 1 < pending && start[at + 1] == '\n';
    ending = pair ? 2 : 1;
    n = at + ending;
  }
  r->begin += n;
  r->searched = 0;
  *line = cut(start, n, ending, r->dropNuls);
  return true;
}

}  // namespace

namespace {

// A command that failed gave part of its output at most, perhaps none.
void commandSucceeded(const LineStream *ls) {
  const int status = ls->status;
  if (status == 0) return;
  const char *name = recordOf(ls)->name.c_str();
#ifndef _WIN32
  if (status > 0 && WIFSIGNALED(status)) die("'%s': its command was ended by signal %d", name, WTERMSIG(status));
  if (status > 0 && WIFEXITED(status)) die("'%s': its command failed (exit status %d)", name, WEXITSTATUS(status));
#endif
  die("'%s': its command failed (exit status %d)", name, status);
}

}  // namespace

bool takeLine(LineStream *ls, Line *line) {
  Record *r = recordOf(ls);
  if (!inputOpen(ls)) return false;
  for (;;) {
    if (takeBuffered(r, line)) return true;
    if (r->drained) {
      if (const char *failure = r->source->failure()) die("%s", failure);
      if (r->block != nullptr && (r->dropMark || r->lineEnds == LineEnds::kUndecided)) settleStart(r);
      size_t pending = r->end - r->begin;
      if (pending == 0) {
        finish(ls);
        if (r->commandMustSucceed) commandSucceeded(ls);
        // Said after the stream is closed: the warning may end the call.
        if (r->nuls > 0) {
          r->dropNuls = false;
          warn("'%s': %llu NUL byte%s dropped, the first on line %lld", r->name.c_str(), r->nuls,
               r->nuls == 1 ? "" : "s", r->firstNulLine);
          r->nuls = 0;
        }
        return false;
      }
      // A last line without a line end keeps every byte.
      char *start = r->block + r->begin;
      r->begin = r->end;
      r->searched = 0;
      *line = cut(start, pending, r->cutLastCr && start[pending - 1] == '\r' ? 1 : 0, r->dropNuls);
      return true;
    }
    refill(r);
  }
}

namespace {

char *nextLineBlocks(LineStream *ls) {
  Line line;
  if (!takeLine(ls, &line)) return nullptr;
  fitLineBuffer(&ls->line, &ls->lineSize, line.raw);
  memcpy(ls->line, line.start, line.kept + 1);
  ls->count++;
  return ls->line;
}

}  // namespace

char *nextLineFile(LineStream *ls) {
  if (ls == nullptr) die("nextLineFile: NULL LineStream");
  return nextLineBlocks(ls);
}

char *nextLinePipe(LineStream *ls) {
  if (ls == nullptr) die("nextLinePipe: NULL LineStream");
  return nextLineBlocks(ls);
}

char *nextLineMemory(LineStream *ls) {
  if (ls == nullptr) die("nextLineMemory: NULL LineStream");
  return nextLineBlocks(ls);
}

LineStream *blockStream(LineStream *ls, FILE *fp, char *(*nextLine)(LineStream *)) {
  Record *r = recordOf(ls);
  ls->fp = fp;
  ls->nextLine = nextLine;
  try {
    r->source.reset(new FileBytes(fp));
  } catch (...) {
    freeRecord(ls);
    throw;
  }
#ifdef _WIN32
  // Windows' struct stat holds 32 bits of the size: its 64-bit form.
  struct _stat64 st;
  if (_fstat64(fileno(fp), &st) == 0 && S_ISREG(st.st_mode)) r->inputSize = st.st_size;
#else
  struct stat st;
  if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode)) r->inputSize = st.st_size;
#endif
  return ls;
}

}  // namespace linefinder

using namespace linefinder;

/* --- The readers' calls -------------------------------------------------- */

char *lsNext(LineStream *ls, size_t *length) {
  if (ls != nullptr && ls->bufferString == nullptr && readsBlocks(ls)) {
    Line line;
    if (!takeLine(ls, &line)) {
      *length = 0;
      return nullptr;
    }
    ls->count++;
    *length = line.text;
    return line.start;
  }
  char *line = ls_nextLine(ls);
  *length = line != nullptr ? strlen(line) : 0;
  return line;
}

char *lsNextBuffered(LineStream *ls, size_t *length) {
  *length = 0;
  if (ls == nullptr || ls->bufferString != nullptr || !readsBlocks(ls) || !inputOpen(ls))
    return nullptr;
  Line line;
  if (!takeBuffered(recordOf(ls), &line)) return nullptr;
  ls->count++;
  *length = line.text;
  return line.start;
}

namespace {

// The readers' rules for every source: a byte-order mark and NUL bytes
// dropped, the line ends found from the content.
void takeReadersRules(Record *r) {
  r->dropMark = true;
  r->dropNuls = true;
  r->lineEnds = LineEnds::kUndecided;
}

// Names the stream and decodes its bytes by what they begin with; a stream
// whose decoder cannot be made is closed.
LineStream *decodedByContent(LineStream *ls, const char *name) {
  Record *r = recordOf(ls);
  try {
    r->name = name;
    r->source = decodeByContent(std::move(r->source), name);
  } catch (...) {
    lsClose(ls);
    throw;
  }
  return ls;
}

}  // namespace

LineStream *lsOpenInput(const char *fileName) {
  LineStream *ls = ls_createFromFile(fileName);
  if (ls == nullptr) return nullptr;
  takeReadersRules(recordOf(ls));
  return decodedByContent(ls, fileName);
}

namespace {

#ifndef _WIN32
constexpr int kCommandPipeBytes = 1 << 20;

// Runs command as popen does (/bin/sh -c), in a process group of its own,
// its standard output a pipe read through the stream returned, its shell
// kept in *pid so that a stream closed early can end it.  Null with errno
// set when it cannot be started.
FILE *startCommand(const char *command, pid_t *pid) {
  int fds[2];
  // Other commands started meanwhile must not hold the pipe open: both
  // ends are close-on-exec from their making where the system can (the
  // command's own end is its standard output, which dup2 leaves open).
#ifdef __linux__
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
#else
  if (pipe(fds) != 0) return nullptr;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#endif
#ifdef F_SETPIPE_SZ
  // A larger pipe wakes the reader and the command far less often than
  // the 64 KB it has by default (where the system allows it).
  fcntl(fds[0], F_SETPIPE_SZ, kCommandPipeBytes);
#endif
  posix_spawn_file_actions_t actions;
  int error = posix_spawn_file_actions_init(&actions);
  if (error == 0) {
    // dup2 leaves the copy open across exec; the pipe's own ends close.
    error = posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    if (error == 0 && (error = posix_spawnattr_init(&attributes)) == 0) {
      // A process group of its own, so that ending it ends what it started.
      error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
      if (error == 0) error = posix_spawnattr_setpgroup(&attributes, 0);
      const char *argv[] = {"sh", "-c", command, nullptr};
      if (error == 0)
        error = posix_spawn(pid, "/bin/sh", &actions, &attributes, const_cast<char **>(argv), environ);
      posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  close(fds[1]);
  FILE *fp = error == 0 ? fdopen(fds[0], "r") : nullptr;
  if (fp == nullptr) {
    if (error == 0) {
      error = errno;
      endCommandNow(*pid);
    }
    close(fds[0]);
    errno = error;
  }
  return fp;
}
#endif

}  // namespace

LineStream *lsOpenCommand(const char *command) {
#ifdef _WIN32
  LineStream *ls = ls_createFromPipe(command);
  if (ls == nullptr) return nullptr;
#else
  if (command == nullptr) die("lsOpenCommand: no command given");
  LineStream *ls = newRecord();
  pid_t pid = 0;
  FILE *fp = startCommand(command, &pid);
  if (fp == nullptr) {
    int error = errno;
    freeRecord(ls);
    warnAdd("lsOpenCommand", stringPrintBuf("'%s': %s", command, strerror(error)));
    return nullptr;
  }
  ls->status = -2;
  recordOf(ls)->commandPid = pid;
  try {
    ls = blockStream(ls, fp, nextLinePipe);
  } catch (...) {
    fclose(fp);
    endCommandNow(pid);
    throw;
  }
#endif
  Record *r = recordOf(ls);
  takeReadersRules(r);
  r->commandMustSucceed = true;
  return decodedByContent(ls, command);
}

namespace {

// Windows' off_t has 32 bits: its own call takes the whole offset.
int seekTo(FILE *fp, long long offset) {
#ifdef _WIN32
  return _fseeki64(fp, offset, SEEK_SET);
#else
  return fseeko(fp, static_cast<off_t>(offset), SEEK_SET);
#endif
}

}  // namespace

LineStream *lsOpenInputAt(const char *fileName, long long offset) {
  LineStream *ls = lsOpenInput(fileName);
  if (ls == nullptr || offset == 0) return ls;
  // Nothing is read before the first line is asked for: the file's own
  // reads start here.
  if (offset < 0 || ls->fp == stdin || seekTo(ls->fp, offset) != 0) {
    int error = offset < 0 ? EINVAL : errno;
    lsClose(ls);
    warnAdd("lsOpenInputAt", stringPrintBuf("'%s': %s", fileName, strerror(error)));
    return nullptr;
  }
  Record *r = recordOf(ls);
  if (r->inputSize >= 0) r->inputSize = r->inputSize > offset ? r->inputSize - offset : 0;
  return ls;
}

void lsClose(LineStream *ls) {
  if (ls == nullptr) return;
  if (readsBlocks(ls) && ls->fp != nullptr) {
    releaseBlocks(recordOf(ls));
    if (ls->nextLine == nextLinePipe)
      closePipe(ls, true);
    else
      closeFile(ls);
  }
  ls_destroy_func(ls);
}

namespace {

// A readers' stream over the bytes of the spans, taken as they are.
LineStream *memoryStream(std::vector<ByteSpan> spans) {
  long long size = 0;
  for (const ByteSpan &s : spans) {
    if (s.data == nullptr && s.size > 0) die("lsOpenBytes: no bytes given");
    size += static_cast<long long>(s.size);
  }
  LineStream *ls = newRecord();
  Record *r = recordOf(ls);
  ls->nextLine = nextLineMemory;
  takeReadersRules(r);
  r->inputSize = size;
  try {
    r->source.reset(new MemoryBytes(std::move(spans)));
  } catch (...) {
    freeRecord(ls);
    throw;
  }
  return ls;
}

}  // namespace

LineStream *lsOpenBytes(const char *data, size_t size, const char *name) {
  return lsOpenBytes(std::vector<ByteSpan>{{data, size}}, name);
}

LineStream *lsOpenBytes(std::vector<ByteSpan> spans, const char *name) {
  return decodedByContent(memoryStream(std::move(spans)), name);
}

LineStream *lsOpenSource(std::unique_ptr<ByteSource> source, const char *name) {
  if (source == nullptr) die("lsOpenSource: no source given");
  LineStream *ls = newRecord();
  ls->nextLine = nextLineMemory;
  takeReadersRules(recordOf(ls));
  recordOf(ls)->source = std::move(source);
  return decodedByContent(ls, name);
}

LineStream *lsOpenText(const char *text, size_t length) {
  if (text == nullptr) die("ls_createFromBuffer: NULL buffer");
  LineStream *ls = memoryStream(std::vector<ByteSpan>{{text, length}});
  recordOf(ls)->cutLastCr = true;
  recordOf(ls)->name = "text";
  return ls;
}

namespace {
thread_local ReadCheckpoint checkpointHook = nullptr;
thread_local void *checkpointData = nullptr;
}  // namespace

ReadCheckpointScope::ReadCheckpointScope(ReadCheckpoint hook, void *data)
    : hook_(checkpointHook), data_(checkpointData) {
  checkpointHook = hook;
  checkpointData = data;
}

ReadCheckpointScope::~ReadCheckpointScope() {
  checkpointHook = hook_;
  checkpointData = data_;
}

void readCheckpoint() {
  if (checkpointHook != nullptr) checkpointHook(checkpointData);
}

void lsSettle(LineStream *ls) {
  if (ls == nullptr || !readsBlocks(ls) || !inputOpen(ls)) return;
  Record *r = recordOf(ls);
  if (!r->source->decodes()) return;
  constexpr size_t kScratch = size_t(1) << 16;
  std::unique_ptr<char, void (*)(void *)> scratch(nullptr, free);
  size_t sinceCheckpoint = 0;
  for (;;) {
    if (const char *failure = r->source->failure()) die("%s", failure);
    if (r->drained || r->source->checked()) return;
    if (!scratch) {
      scratch.reset(static_cast<char *>(heapMalloc(kScratch)));
      if (!scratch) die("getLine: realloc");
    }
    size_t got = r->source->read(scratch.get(), kScratch);
    if (got == 0) r->drained = true;
    sinceCheckpoint += got;
    if (sinceCheckpoint >= kCheckpointBytes) {
      sinceCheckpoint = 0;
      readCheckpoint();
    }
  }
}

unsigned long long lsBytesRead(const LineStream *ls) {
  if (ls == nullptr) return 0;
  const Record *r = recordOf(ls);
  return r->source ? r->source->consumed() : r->consumed;
}

long long lsInputSize(const LineStream *ls) { return ls == nullptr ? -1 : recordOf(ls)->inputSize; }

long long lsTextSize(const LineStream *ls) {
  if (ls == nullptr) return -1;
  const Record *r = recordOf(ls);
  // Only a regular file has a size; asking the source first would make it
  // look at the input's first bytes before the reader reads.
  if (r->inputSize < 0) return -1;
  return r->source && r->source->decodes() ? -1 : r->inputSize;
}

void lsBlockSizeSet(LineStream *ls, size_t bytes) {
  Record *r = recordOf(ls);
  if (r->block == nullptr) r->capacity = bytes < 2 ? 2 : bytes;
}

}  // namespace norvelio
