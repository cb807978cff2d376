// The output sink: see sink.h.

#include "sink.h"

#include <bzlib.h>
#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#endif
#ifdef NORVELIO_HAVE_ZSTD
#include <zstd.h>
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "diagnostics/allocseam.h"
#include "io/bytesource.h"
#include "norvelIO/log.h"

namespace norvelio {

// --- The system calls, behind the test seam ---------------------------------

#ifdef NORVELIO_TESTING
namespace {
int sinkCallsCounted = 0;
int sinkCallToFail = 0;
int sinkCallError = ENOSPC;
}  // namespace
void failSinkCall(int n, int error) {
  sinkCallsCounted = 0;
  sinkCallToFail = n;
  sinkCallError = error;
}
int sinkCallsSeen() { return sinkCallsCounted; }
static bool callFails() {
  if (++sinkCallsCounted != sinkCallToFail) return false;
  errno = sinkCallError;
  return true;
}
#else
static inline bool callFails() { return false; }
#endif

namespace {

// The file is kept from the commands the process starts; on Windows with
// _O_NOINHERIT, and written in binary mode, its bytes as they are.
#ifdef _WIN32
constexpr int kOpenFlags = _O_NOINHERIT | _O_BINARY;
#else
constexpr int kOpenFlags = O_CLOEXEC;
#endif

int openFile(const char *path, int flags, mode_t mode) {
  if (callFails()) return -1;
  int fd;
  do fd = open(path, flags | kOpenFlags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t writeSome(int fd, const char *p, size_t n) {
  if (callFails()) return -1;
  return write(fd, p, n);
}

int closeFile(int fd) {
  // The descriptor is gone whatever close answers: never closed twice.
  if (callFails()) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return close(fd) == 0 || errno == EINTR ? 0 : -1;
}

int renameFile(const char *from, const char *to) {
  if (callFails()) return -1;
#ifdef _WIN32
  // Windows' rename refuses a target that exists: the file is moved over
  // it instead.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0) return 0;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return -1;
#else
  return rename(from, to);
#endif
}

// A write to a FIFO, a terminal or a socket whose reader has gone answers
// EPIPE and raises SIGPIPE, on which R's handler would leave the call by a
// long jump: the signal is held for the write, and one the write raised is
// taken back before it is let through.  (Where the system can turn the
// signal off for one descriptor, the descriptor says so instead.)
#ifndef _WIN32
ssize_t writeWithoutSigpipe(int fd, const char *p, size_t n) {
#if defined(F_SETNOSIGPIPE)
  return writeSome(fd, p, n);
#else
  sigset_t pipeSignal, before, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  ssize_t k = writeSome(fd, p, n);
  int error = errno;
  if (k < 0 && error == EPIPE && !alreadyPending) {
    struct timespec none = {0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return k;
#endif
}
#endif

#ifndef _WIN32
void pause50ms() {
  struct timespec step = {0, 50 * 1000 * 1000};
  nanosleep(&step, nullptr);
}
#endif

// --- Names ------------------------------------------------------------------

bool endsWith(const char *name, size_t n, const char *suffix) {
  size_t k = strlen(suffix);
  return n >= k && strncasecmp(name + n - k, suffix, k) == 0;
}

#ifndef _WIN32
bool startsWith(const std::string &s, const char *prefix) {
  return s.compare(0, strlen(prefix), prefix) == 0;
}
#endif

// The folder of a path ("." for a bare name, "/" for a file in the root).
std::string folderOf(const std::string &path) {
  size_t slash = path.rfind('/');
#ifdef _WIN32
  size_t back = path.rfind('\\');
  if (back != std::string::npos && (slash == std::string::npos || back > slash)) slash = back;
#endif
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder of a path as the user would look for it: absolute where the
// system can say.
std::string shownFolderOf(const std::string &path) {
  std::string folder = folderOf(path);
#ifndef _WIN32
  char *resolved = realpath(folder.c_str(), nullptr);
  if (resolved != nullptr) {
    folder = resolved;
    free(resolved);
  }
#endif
  return folder;
}

// Why a link may not be followed: the kernel's protected-links rule.  In a
// folder that anyone may write to and whose sticky bit is set, a link is
// followed only when it belongs to the follower or to the folder's owner.
struct RefusedLink {
  std::string link, folder;
  long owner = -1;
};

// The file a chain of symbolic links ends at, dangling or not.  Fails
// with errno after too many links (a loop), or with *refused filled for a
// link the protected-links rule refuses.  A link's relative target is
// taken from the link's own folder.  Windows' C runtime sees no links:
// there the path is the file (a link made there is replaced by the new
// file).
bool followLinks(const std::string &path, std::string *end, bool *throughSystem,
                 RefusedLink *refused) {
#ifdef _WIN32
  (void)throughSystem;
  (void)refused;
  *end = path;
  return true;
#else
  std::string at = path;
  for (int hop = 0; hop < 40; hop++) {
    // The system's own folders hold the process's descriptors and devices
    // (/dev/stdout, /proc/self/fd/1): what they lead to is written in place.
    if (startsWith(at, "/proc/") || startsWith(at, "/dev/")) *throughSystem = true;
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *end = at;
      return true;
    }
    struct stat folder;
    const std::string folderName = folderOf(at);
    if (st.st_uid != geteuid() && stat(folderName.c_str(), &folder) == 0 &&
        (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) && st.st_uid != folder.st_uid) {
      refused->link = at;
      refused->folder = shownFolderOf(at);
      refused->owner = static_cast<long>(st.st_uid);
      errno = EACCES;
      return false;
    }
    char link[PATH_MAX];
    ssize_t k = readlink(at.c_str(), link, sizeof link - 1);
    if (k <= 0) {
      *end = at;
      return true;
    }
    std::string next(link, static_cast<size_t>(k));
    size_t slash = at.rfind('/');
    at = next[0] == '/' || slash == std::string::npos ? next : at.substr(0, slash + 1) + next;
  }
  errno = ELOOP;
  return false;
#endif
}

// A hash of the machine's name, in the new files' names: a process id is
// judged only on the machine that gave it (a folder may be shared).
const char *hostTag() {
  static char tag[9];
  static std::once_flag once;
  std::call_once(once, [] {
    char host[256] = "";
#ifndef _WIN32
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
#else
    DWORD size = sizeof host;
    if (!GetComputerNameA(host, &size)) host[0] = '\0';
#endif
    uint32_t h = 2166136261u;  // FNV-1a
    for (const char *p = host; *p != '\0'; p++) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(h));
  });
  return tag;
}

long processId() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

// The beginning every new file beside target has: its folder, a dot, the
// target's name (cut within NAME_MAX) and a dot.
std::string newFilePrefix(const std::string &target, std::string *folder) {
  size_t slash = target.rfind('/');
  *folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.size() > 200) base.resize(200);  // the name stays within NAME_MAX
  return "." + base + ".";
}

constexpr int kRandomLetters = 8;

// A new file's name: the prefix, then "<pid>-<host>-<random>".
std::string newFileName(const std::string &target, long pid, const char *random) {
  std::string folder;
  const std::string prefix = newFilePrefix(target, &folder);
  char tail[64];
  snprintf(tail, sizeof tail, "%ld-%s-%s", pid, hostTag(), random);
  return folder + prefix + tail;
}

// A name for the new file, in the folder of target and unlike any other.
std::string besideName(const std::string &target) {
  static std::atomic<unsigned> counter{0};
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
               (static_cast<uint64_t>(processId()) << 40) ^
               (uint64_t(++counter) * 0x9e3779b97f4a7c15ULL);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  char random[kRandomLetters + 1];
  for (int i = 0; i < kRandomLetters; i++) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 29;
    random[i] = kLetters[x % 62];
  }
  random[kRandomLetters] = '\0';
  return newFileName(target, processId(), random);
}

#ifndef _WIN32
// The process id in a name of another process's new file beside the same
// target ("<pid>-<host>-<random>" after the prefix, this machine's host),
// or -1 when the name is not one.
long newFileOwner(const char *name, const std::string &prefix) {
  if (strncmp(name, prefix.c_str(), prefix.size()) != 0) return -1;
  const char *p = name + prefix.size();
  long pid = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; p++, digits++) {
    if (digits == 10) return -1;
    pid = pid * 10 + (*p - '0');
  }
  if (digits == 0 || *p++ != '-' || strncmp(p, hostTag(), 8) != 0) return -1;
  p += 8;
  if (*p++ != '-') return -1;
  for (int i = 0; i < kRandomLetters; i++, p++)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'))) return -1;
  return *p == '\0' ? pid : -1;
}
#endif

// Removes the new files beside target that processes of this machine,
// since ended, left (a process killed where no handler runs).  Only
// regular files of exactly that name are removed, and only when their
// process no longer exists; whatever cannot be looked at is left.
void removeLeftovers(const std::string &target) {
#ifdef _WIN32
  (void)target;
#else
  std::string folder;
  const std::string prefix = newFilePrefix(target, &folder);
  DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const long self = processId();
  while (struct dirent *entry = readdir(dir)) {
    long pid = newFileOwner(entry->d_name, prefix);
    if (pid <= 0 || pid == self || pid > INT_MAX) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string path = folder + entry->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  }
  closedir(dir);
#endif
}

// --- The new files ------------------------------------------------------------

// The new files standing, for their removal at exit and by the signal
// handlers.  A fixed table in static memory, each slot's state changed
// atomically, so that a handler that interrupts a sink anywhere reads
// only whole names and never memory that is freed.  Each slot keeps the
// process that made its file: a child forked meanwhile (parallel's
// workers) that exits or is ended leaves its parent's files alone.  A new
// file that finds no free slot (more than kSlots writes at once) is
// removed by its sink alone.
constexpr int kSlots = 64;
constexpr size_t kSlotPath = 4096;
enum SlotState { kFree, kFilling, kLive };
struct LiveFile {
  std::atomic<int> state{kFree};
  long owner;
  char path[kSlotPath];
};
LiveFile liveFiles[kSlots];

void removeLiveFiles() {
  const long self = processId();
  for (LiveFile &f : liveFiles)
    if (f.state.load(std::memory_order_acquire) == kLive && f.owner == self) unlink(f.path);
}

#ifndef _WIN32
// The handlers of the signals that end a process politely: the new files
// go, then the signal goes on as it would have.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};
struct sigaction handlerBefore[sizeof kEndingSignals / sizeof kEndingSignals[0]];

void onEndingSignal(int signal, siginfo_t *info, void *context) {
  int savedErrno = errno;
  removeLiveFiles();
  for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; i++) {
    if (kEndingSignals[i] != signal) continue;
    const struct sigaction &before = handlerBefore[i];
    if (before.sa_flags & SA_SIGINFO) {
      before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler == SIG_DFL) {
      // Blocked while this runs: it arrives, under the default handler,
      // as this returns, and ends the process as it would have.
      sigaction(signal, &before, nullptr);
      raise(signal);
    } else if (before.sa_handler != SIG_IGN) {
      before.sa_handler(signal);
    }
  }
  errno = savedErrno;
}
#endif

void installHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    atexit(removeLiveFiles);
#ifndef _WIN32
    for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; i++) {
      struct sigaction before;
      if (sigaction(kEndingSignals[i], nullptr, &before) != 0) continue;
      // A signal the process ignores does not end it: nothing to do.
      if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) continue;
      handlerBefore[i] = before;
      struct sigaction mine;
      memset(&mine, 0, sizeof mine);
      mine.sa_sigaction = onEndingSignal;
      mine.sa_flags = SA_SIGINFO | SA_RESTART;
      sigemptyset(&mine.sa_mask);
      sigaction(kEndingSignals[i], &mine, nullptr);
    }
#endif
  });
}

// The slot that now holds path, or -1 when none is free (or the name is
// too long for one).
int addLive(const std::string &path) {
  installHandlers();
  if (path.size() >= kSlotPath) return -1;
  for (int i = 0; i < kSlots; i++) {
    int expected = kFree;
    if (!liveFiles[i].state.compare_exchange_strong(expected, kFilling)) continue;
    memcpy(liveFiles[i].path, path.c_str(), path.size() + 1);
    liveFiles[i].owner = processId();
    liveFiles[i].state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

void removeLive(int *slot) {
  if (*slot >= 0) liveFiles[*slot].state.store(kFree, std::memory_order_release);
  *slot = -1;
}

constexpr size_t kEncodedBlock = size_t(1) << 18;
// The libraries count their input in unsigned int: larger pieces go in parts.
constexpr size_t kLargestPiece = size_t(1) << 30;

}  // namespace

#ifdef NORVELIO_TESTING
std::string sinkNewFileName(const char *target, long pid, const char *random) {
  return newFileName(target, pid, random);
}
#endif

Compression compressionForName(const char *name) {
  size_t n = strlen(name);
  if (endsWith(name, n, ".gz")) return Compression::kGzip;
  if (endsWith(name, n, ".bz2")) return Compression::kBzip2;
  if (endsWith(name, n, ".xz")) return Compression::kXz;
  if (endsWith(name, n, ".zst")) return Compression::kZstd;
  return Compression::kNone;
}

// --- Encoders ---------------------------------------------------------------

// A compressor between the block and the file: its output collects in a
// block of its own, handed to the file whenever it is full.
class Encoder {
 public:
  explicit Encoder(Sink *sink) : sink_(sink) {
    out_ = static_cast<char *>(heapMalloc(kEncodedBlock));
    if (out_ == nullptr) sink_->failWrite("not enough memory to compress");
  }
  virtual ~Encoder() { free(out_); }
  Encoder(const Encoder &) = delete;
  Encoder &operator=(const Encoder &) = delete;

  // Compresses n bytes; finish ends the stream after them.
  void encode(const char *p, size_t n, bool finish) {
    do {
      size_t piece = n < kLargestPiece ? n : kLargestPiece;
      encodePiece(p, piece, finish && piece == n);
      p += piece;
      n -= piece;
    } while (n > 0);
  }

 protected:
  virtual void encodePiece(const char *p, size_t n, bool finish) = 0;
  void emit(size_t n) {
    if (n > 0) sink_->writeOut(out_, n);
  }
  [[noreturn]] void failed(const char *library, int status) {
    char reason[96];
    snprintf(reason, sizeof reason, "%s compression failed (%d)", library, status);
    sink_->failWrite(reason);
  }
  [[noreturn]] void failed(const char *reason) { sink_->failWrite(reason); }

  Sink *sink_;
  char *out_;
};

namespace {

class GzipEncoder final : public Encoder {
 public:
  explicit GzipEncoder(Sink *sink) : Encoder(sink) {
    // 15 + 16: a gzip header and trailer around the deflate stream.
    int status = deflateInit2(&z_, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) failed("gzip", status);
    live_ = true;
  }
  ~GzipEncoder() override {
    if (live_) deflateEnd(&z_);
  }

 private:
  void encodePiece(const char *p, size_t n, bool finish) override {
    z_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(p));
    z_.avail_in = static_cast<uInt>(n);
    int flush = finish ? Z_FINISH : Z_NO_FLUSH;
    do {
      z_.next_out = reinterpret_cast<Bytef *>(out_);
      z_.avail_out = static_cast<uInt>(kEncodedBlock);
      int status = deflate(&z_, flush);
      if (status == Z_STREAM_ERROR) failed("gzip", status);
      emit(kEncodedBlock - z_.avail_out);
    } while (z_.avail_out == 0);
  }

  z_stream z_{};
  bool live_ = false;
};

class Bzip2Encoder final : public Encoder {
 public:
  explicit Bzip2Encoder(Sink *sink) : Encoder(sink) {
    int status = BZ2_bzCompressInit(&bz_, 9, 0, 0);
    if (status != BZ_OK) failed("bzip2", status);
    live_ = true;
  }
  ~Bzip2Encoder() override {
    if (live_) BZ2_bzCompressEnd(&bz_);
  }

 private:
  void encodePiece(const char *p, size_t n, bool finish) override {
    bz_.next_in = const_cast<char *>(p);
    bz_.avail_in = static_cast<unsigned>(n);
    for (;;) {
      bz_.next_out = out_;
      bz_.avail_out = static_cast<unsigned>(kEncodedBlock);
      int status = BZ2_bzCompress(&bz_, finish ? BZ_FINISH : BZ_RUN);
      if (status != BZ_RUN_OK && status != BZ_FINISH_OK && status != BZ_STREAM_END)
        failed("bzip2", status);
      emit(kEncodedBlock - bz_.avail_out);
      if (finish ? status == BZ_STREAM_END : bz_.avail_in == 0) return;
    }
  }

  bz_stream bz_{};
  bool live_ = false;
};

class XzEncoder final : public Encoder {
 public:
  explicit XzEncoder(Sink *sink) : Encoder(sink) {
    lzma_ret status = lzma_easy_encoder(&xz_, 6, LZMA_CHECK_CRC64);
    if (status != LZMA_OK) failed("xz", status);
  }
  ~XzEncoder() override { lzma_end(&xz_); }

 private:
  void encodePiece(const char *p, size_t n, bool finish) override {
    xz_.next_in = reinterpret_cast<const uint8_t *>(p);
    xz_.avail_in = n;
    for (;;) {
      xz_.next_out = reinterpret_cast<uint8_t *>(out_);
      xz_.avail_out = kEncodedBlock;
      lzma_ret status = lzma_code(&xz_, finish ? LZMA_FINISH : LZMA_RUN);
      emit(kEncodedBlock - xz_.avail_out);
      if (status == LZMA_STREAM_END) return;
      if (status != LZMA_OK) failed("xz", status);
      if (!finish && xz_.avail_in == 0 && xz_.avail_out != 0) return;
    }
  }

  lzma_stream xz_ = LZMA_STREAM_INIT;
};

#ifdef NORVELIO_HAVE_ZSTD
class ZstdEncoder final : public Encoder {
 public:
  explicit ZstdEncoder(Sink *sink) : Encoder(sink) {
    stream_ = ZSTD_createCCtx();
    if (stream_ == nullptr) failed("not enough memory to compress");
    ZSTD_CCtx_setParameter(stream_, ZSTD_c_compressionLevel, 3);
    ZSTD_CCtx_setParameter(stream_, ZSTD_c_checksumFlag, 1);
  }
  ~ZstdEncoder() override { ZSTD_freeCCtx(stream_); }

 private:
  void encodePiece(const char *p, size_t n, bool finish) override {
    ZSTD_inBuffer in = {p, n, 0};
    for (;;) {
      ZSTD_outBuffer output = {out_, kEncodedBlock, 0};
      size_t status = ZSTD_compressStream2(stream_, &output, &in, finish ? ZSTD_e_end : ZSTD_e_continue);
      if (ZSTD_isError(status)) failed(ZSTD_getErrorName(status));
      emit(output.pos);
      if (finish ? status == 0 : in.pos == in.size) return;
    }
  }

  ZSTD_CCtx *stream_ = nullptr;
};
#endif

// A target whose links cannot be followed: too many of them (error), or a
// link refused by the protected-links rule (refused filled).
[[noreturn]] void refuseTarget(const char *target, int error, const RefusedLink &link) {
  if (link.owner < 0) die("File '%s' cannot be created for writing: %s", target, strerror(error));
  die("File '%s' cannot be written through the symbolic link '%s': the link belongs to "
      "another user (uid %ld) and lies in '%s', a folder anyone may write to, where such a "
      "link may lead anywhere; it is refused, as the system refuses to follow it. Remove the "
      "link, or write to a file of your own",
      target, link.link.c_str(), link.owner, link.folder.c_str());
}

#ifndef _WIN32
// Gives the file open on fd the owner and group of st where the process may
// give them (the group alone when the owner cannot be, nothing when neither
// can), and its permission bits; 0, or the errno of a mode that cannot be set.
int keepOwnerAndMode(int fd, const struct stat &st) {
  if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    int ignored = fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    (void)ignored;
  }
  return fchmod(fd, st.st_mode & 07777) != 0 ? errno : 0;
}
#endif

}  // namespace

// --- Writers of their own files --------------------------------------------

std::string sinkFinalTarget(const char *target) {
  std::string end;
  bool throughSystem = false;
  RefusedLink link;
  if (!followLinks(target, &end, &throughSystem, &link)) refuseTarget(target, errno, link);
  return end;
}

int sinkKeepOwner(const char *from, const char *to) {
#ifdef _WIN32
  (void)from;
  (void)to;
  return 0;
#else
  struct stat st;
  // A target gone meanwhile (another process moved it) has nothing to keep.
  if (stat(from, &st) != 0) return errno == ENOENT ? 0 : errno;
  int fd = open(to, O_RDONLY | O_NOFOLLOW | kOpenFlags);
  if (fd < 0) return errno;
  int error = keepOwnerAndMode(fd, st);
  close(fd);
  return error;
#endif
}

int sinkProbeSpace(const char *folder, size_t bytes) {
  std::string path = std::string(folder) + "/.norvelIO-probe-" + std::to_string(processId());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0600);
  if (fd < 0) return errno;
  int error = 0;
  static const char zeros[1 << 16] = {0};
  for (size_t done = 0; done < bytes && error == 0;) {
    size_t n = bytes - done < sizeof zeros ? bytes - done : sizeof zeros;
    auto put = write(fd, zeros, static_cast<unsigned>(n));
    if (put < 0) {
      if (errno != EINTR) error = errno;
    } else {
      done += static_cast<size_t>(put);
    }
  }
#ifndef _WIN32
  // A file system that reserves space lazily (a quota, a network folder)
  // may refuse only when the data reach the disk.
  if (error == 0 && fsync(fd) != 0) error = errno;
#endif
  close(fd);
  unlink(path.c_str());
  return error;
}

namespace {

}  // namespace

// --- The sink ---------------------------------------------------------------

Sink::Sink(const char *target, const char *kind) : target_(target), kind_(kind) {
  if (strcmp(target, "-") == 0) {
    openStandardOutput();
  } else {
    struct stat st;
    bool exists = stat(target, &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) refuse(EISDIR);
    bool throughSystem = false;
    RefusedLink link;
    if (!followLinks(target_, &final_, &throughSystem, &link)) refuseTarget(target, errno, link);
    if (exists) {
      // Decided once, from what the target is: a device, a pipe or a
      // socket, or a file reached through a descriptor of this process
      // (whose links cannot be followed by name), is written where it is.
      // A regular file is always replaced whole, even when another process
      // replaces or moves it meanwhile: the rename then puts this writer's
      // whole file there, and the last writer wins.
      inPlace_ = !S_ISREG(st.st_mode) || throughSystem;
      if (!inPlace_ && access(final_.c_str(), W_OK) != 0 && errno != ENOENT) refuse(errno);
    }
    if (inPlace_)
      openInPlace(target, S_ISREG(st.st_mode));
    else
      openBeside(exists);
    if (!inPlace_) {
#ifndef _WIN32
      // Windows keeps no owner and group of a file here, and of its mode
      // only read-only, which a target being replaced cannot have.
      if (exists) {
        int error = keepOwnerAndMode(fd_, st);
        if (error != 0) failWrite(strerror(error));
      }
#endif
    }
  }

  begin_ = static_cast<char *>(heapMalloc(kBlockSize));
  if (begin_ == nullptr) failWrite("not enough memory");
  at_ = begin_;
  end_ = begin_ + kBlockSize;

  // A constructor that throws runs no destructor: the block is freed here
  // when the encoder cannot be made (no memory, no zstd in this build).
  try {
    makeEncoder(target);
  } catch (...) {
    free(begin_);
    begin_ = nullptr;
    throw;
  }
}

void Sink::refuse(int error) {
  die("File '%s' cannot be created for writing: %s", target_.c_str(), strerror(error));
}

// The standard output, through a descriptor of its own (closing it leaves
// the process's standard output open), after whatever the process's
// stdio holds for it, so that the text lands in its order.
void Sink::openStandardOutput() {
  inPlace_ = true;
  // Every stream of the process, R's console output (C's standard output)
  // among them; the module names no standard stream of its own.
  fflush(nullptr);
  if (callFails()) {
    fd_ = -1;
  } else {
#ifdef _WIN32
    fd_ = _dup(1);
    if (fd_ >= 0) _setmode(fd_, _O_BINARY);
#else
    fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
#endif
  }
  if (fd_ < 0)
    die("Error writing %s to the standard output: %s", kind_.c_str(),
        errno == EBADF ? "the standard output is closed" : strerror(errno));
#ifndef _WIN32
  // A descriptor shared with the rest of the process stays blocking: each
  // write takes no more than a pipe takes without waiting, once poll says
  // there is room; a regular file takes anything at once.
  struct stat st;
  waits_ = true;
  pieceLimit_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? SIZE_MAX : PIPE_BUF;
#ifdef F_SETNOSIGPIPE
  fcntl(fd_, F_SETNOSIGPIPE, 1);
#endif
#endif
}

// A device, FIFO or descriptor's file, opened where it is.  The open
// description is the sink's own: it does not wait, and the writes wait
// for room instead, with the checkpoint between steps; a FIFO without a
// reader is opened again every 50 ms until one comes.
void Sink::openInPlace(const char *path, bool truncate) {
  writing_ = target_;
#ifdef _WIN32
  fd_ = openFile(path, O_WRONLY | (truncate ? O_TRUNC : 0), 0666);
#else
  for (;;) {
    fd_ = openFile(path, O_WRONLY | O_NONBLOCK | (truncate ? O_TRUNC : 0), 0666);
    if (fd_ >= 0 || errno != ENXIO) break;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISFIFO(st.st_mode)) {
      errno = ENXIO;
      break;
    }
    // No reader yet; the checkpoint may end the wait by throwing.
    pause50ms();
    readCheckpoint();
  }
  waits_ = true;
#ifdef F_SETNOSIGPIPE
  if (fd_ >= 0) fcntl(fd_, F_SETNOSIGPIPE, 1);
#endif
#endif
  if (fd_ < 0) {
    int error = errno;
    writing_.clear();
    refuse(error);
  }
}

// The new file beside the target, in its folder.
void Sink::openBeside(bool exists) {
  removeLeftovers(final_);
  for (int attempt = 0; fd_ < 0; attempt++) {
    writing_ = besideName(final_);
    fd_ = openFile(writing_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd_ >= 0) break;
    int error = errno;
    if (error == EEXIST && attempt < 100) continue;
    writing_.clear();
    if (error == EACCES || error == EPERM || error == EROFS) {
      // The folder, not the file: say so, and why it matters.
      const std::string folder = shownFolderOf(final_);
      if (exists)
        die("File '%s' cannot be replaced whole: the new file is written beside it, in its folder "
            "'%s', and renamed over it once complete, and that folder cannot be written to (%s)",
            target_.c_str(), folder.c_str(), strerror(error));
      die("File '%s' cannot be created: its folder '%s' cannot be written to (%s)", target_.c_str(),
          folder.c_str(), strerror(error));
    }
    refuse(error);
  }
  slot_ = addLive(writing_);
}

void Sink::makeEncoder(const char *target) {
  switch (compressionForName(target)) {
    case Compression::kNone:
      break;
    case Compression::kGzip:
      encoder_.reset(new GzipEncoder(this));
      break;
    case Compression::kBzip2:
      encoder_.reset(new Bzip2Encoder(this));
      break;
    case Compression::kXz:
      encoder_.reset(new XzEncoder(this));
      break;
    case Compression::kZstd:
#ifdef NORVELIO_HAVE_ZSTD
      encoder_.reset(new ZstdEncoder(this));
      break;
#else
      failWrite("this build of norvelIO has no zstd support");
#endif
  }
}

Sink::~Sink() {
  discard();
  free(begin_);
}

void Sink::discard() noexcept {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  // Out of the registry before the name goes, so that no handler removes
  // a file of that name made later by someone else.
  removeLive(&slot_);
  if (!inPlace_ && !writing_.empty()) unlink(writing_.c_str());
  writing_.clear();
  encoder_.reset();
}

void Sink::failWrite(const char *reason) {
  // The reason may live in the encoder, which discard() frees.
  char text[256];
  snprintf(text, sizeof text, "%s", reason);
  discard();
  if (target_ == "-") die("Error writing %s to the standard output: %s", kind_.c_str(), text);
  die("Error writing %s file '%s': %s", kind_.c_str(), target_.c_str(), text);
}

void Sink::writeOut(const char *p, size_t n) {
  if (waits_) return writeWaiting(p, n);
  while (n > 0) {
    ssize_t k = writeSome(fd_, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      failWrite(strerror(errno));
    }
    if (k == 0) failWrite("no byte could be written");
    p += k;
    n -= static_cast<size_t>(k);
  }
}

// The writes of a target written in place that may have to wait for its
// reader: each waits for room in steps of 50 ms, the checkpoint between
// them.
void Sink::writeWaiting(const char *p, size_t n) {
#ifdef _WIN32
  (void)p;
  (void)n;
#else
  while (n > 0) {
    struct pollfd ready = {fd_, POLLOUT, 0};
    int seen = poll(&ready, 1, 50);
    if (seen <= 0) {
      if (seen < 0 && errno != EINTR) failWrite(strerror(errno));
      readCheckpoint();
      continue;
    }
    ssize_t k = writeWithoutSigpipe(fd_, p, n < pieceLimit_ ? n : pieceLimit_);
    if (k < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      failWrite(strerror(errno));
    }
    if (k == 0) failWrite("no byte could be written");
    p += k;
    n -= static_cast<size_t>(k);
  }
#endif
}

void Sink::spill() {
  size_t n = static_cast<size_t>(at_ - begin_);
  if (n == 0) return;
  at_ = begin_;
  if (encoder_)
    encoder_->encode(begin_, n, false);
  else
    writeOut(begin_, n);
  readCheckpoint();
}

void Sink::makeRoom(size_t n) {
  if (fd_ < 0) failWrite("the file is closed");
  spill();
  size_t capacity = static_cast<size_t>(end_ - begin_);
  if (n <= capacity) return;
  // A piece larger than the block: the block grows to hold it.
  size_t grown = capacity;
  while (grown < n) grown *= 2;
  char *larger = static_cast<char *>(heapRealloc(begin_, grown));
  if (larger == nullptr) failWrite("not enough memory");
  begin_ = at_ = larger;
  end_ = larger + grown;
}

void Sink::commit() {
  if (fd_ < 0) failWrite("the file is closed");
  size_t n = static_cast<size_t>(at_ - begin_);
  at_ = begin_;
  if (encoder_)
    encoder_->encode(begin_, n, true);
  else
    writeOut(begin_, n);
  encoder_.reset();
  // No fsync before the rename: the sink guards against a failure of the
  // call or of the process, and the old file is replaced only by a file
  // whose every write and close succeeded.  Waiting for the disk as well
  // (a guard against a crash of the machine) costs a large write a tenth
  // of its time and more on a busy disk.
  int fd = fd_;
  fd_ = -1;
  if (closeFile(fd) != 0) failWrite(strerror(errno));
  if (!inPlace_ && renameFile(writing_.c_str(), final_.c_str()) != 0) failWrite(strerror(errno));
  removeLive(&slot_);
  writing_.clear();
}

}  // namespace norvelio
