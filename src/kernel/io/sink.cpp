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
#include <windows.h>
#endif
#ifdef NORVELIO_HAVE_ZSTD
#include <zstd.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "diagnostics/allocseam.h"
#include "norvelIO/log.h"

namespace norvelio {

// --- The system calls, behind the test seam ---------------------------------

#ifdef NORVELIO_TESTING
namespace {
int sinkCallsCounted = 0;
int sinkCallToFail = 0;
}  // namespace
void failSinkCall(int n) {
  sinkCallsCounted = 0;
  sinkCallToFail = n;
}
int sinkCallsSeen() { return sinkCallsCounted; }
static bool callFails() {
  if (++sinkCallsCounted != sinkCallToFail) return false;
  errno = ENOSPC;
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
    close(fd);
    errno = ENOSPC;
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

// The file a chain of symbolic links ends at, dangling or not; false
// after too many links (a loop).  A link's relative target is taken from
// the link's own folder.  Windows' C runtime sees no links: there the
// path is the file (a link made there is replaced by the new file).
bool followLinks(const std::string &path, std::string *end, bool *throughSystem) {
#ifdef _WIN32
  (void)throughSystem;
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

// A name for the new file, in the folder of target and unlike any other.
std::string besideName(const std::string &target) {
  static unsigned counter = 0;
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.size() > 200) base.resize(200);  // the name stays within NAME_MAX
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
               (static_cast<uint64_t>(getpid()) << 40) ^ (uint64_t(++counter) * 0x9e3779b97f4a7c15ULL);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = folder + "." + base + ".";
  for (int i = 0; i < 8; i++) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 29;
    name += kLetters[x % 62];
  }
  return name;
}

// --- The clean-up at exit ---------------------------------------------------

Sink *liveSinks = nullptr;

void removeLiveFiles() {
  for (Sink *s = liveSinks; s != nullptr; s = s->nextLive) {
    const char *name = s->writingTo();
    // In-place targets are not the sink's to remove.
    if (name[0] != '\0') unlink(name);
  }
}

void addLive(Sink *s) {
  static bool registered = false;
  if (!registered) registered = atexit(removeLiveFiles) == 0;
  s->nextLive = liveSinks;
  if (liveSinks != nullptr) liveSinks->previousLive = s;
  liveSinks = s;
}

void removeLive(Sink *s) {
  if (s->previousLive != nullptr)
    s->previousLive->nextLive = s->nextLive;
  else if (liveSinks == s)
    liveSinks = s->nextLive;
  if (s->nextLive != nullptr) s->nextLive->previousLive = s->previousLive;
  s->nextLive = s->previousLive = nullptr;
}

constexpr size_t kEncodedBlock = size_t(1) << 18;
// The libraries count their input in unsigned int: larger pieces go in parts.
constexpr size_t kLargestPiece = size_t(1) << 30;

}  // namespace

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

}  // namespace

// --- The sink ---------------------------------------------------------------

Sink::Sink(const char *target, const char *kind) : target_(target), kind_(kind) {
  auto refuse = [&](int error) {
    die("File '%s' cannot be created for writing: %s", target_.c_str(), strerror(error));
  };
  struct stat st;
  bool exists = stat(target, &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) refuse(EISDIR);
  bool throughSystem = false;
  if (!followLinks(target_, &final_, &throughSystem)) refuse(errno);
  if (exists) {
    // Decided once, from what the target is: a device, a pipe or a socket,
    // or a file reached through a descriptor of this process (whose links
    // cannot be followed by name), is written where it is.  A regular file
    // is always replaced whole, even when another process replaces or
    // moves it meanwhile: the rename then puts this writer's whole file
    // there, and the last writer wins.
    inPlace_ = !S_ISREG(st.st_mode) || throughSystem;
    if (!inPlace_ && access(final_.c_str(), W_OK) != 0 && errno != ENOENT) refuse(errno);
  }

  if (inPlace_) {
    writing_ = target_;
    fd_ = openFile(target, O_WRONLY | (S_ISREG(st.st_mode) ? O_TRUNC : 0), 0666);
    if (fd_ < 0) refuse(errno);
  } else {
    for (int attempt = 0; fd_ < 0; attempt++) {
      writing_ = besideName(final_);
      fd_ = openFile(writing_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
        int error = errno;
        writing_.clear();
        refuse(error);
      }
    }
    addLive(this);
#ifndef _WIN32
    // Windows keeps no owner and group of a file here, and of its mode
    // only read-only, which a target being replaced cannot have.
    if (exists) {
      // Owner and group only where the process may give them: the group
      // alone when the owner cannot be, nothing when neither can.
      if (fchown(fd_, st.st_uid, st.st_gid) != 0) {
        int ignored = fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
        (void)ignored;
      }
      if (fchmod(fd_, st.st_mode & 07777) != 0) failWrite(strerror(errno));
    }
#endif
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
  if (!inPlace_ && !writing_.empty()) unlink(writing_.c_str());
  writing_.clear();
  removeLive(this);
  encoder_.reset();
}

void Sink::failWrite(const char *reason) {
  // The reason may live in the encoder, which discard() frees.
  char text[256];
  snprintf(text, sizeof text, "%s", reason);
  discard();
  die("Error writing %s file '%s': %s", kind_.c_str(), target_.c_str(), text);
}

void Sink::writeOut(const char *p, size_t n) {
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

void Sink::spill() {
  size_t n = static_cast<size_t>(at_ - begin_);
  if (n == 0) return;
  at_ = begin_;
  if (encoder_)
    encoder_->encode(begin_, n, false);
  else
    writeOut(begin_, n);
  if (hook_ != nullptr) hook_(hookContext_);
}

void Sink::makeRoom(size_t n) {
  if (fd_ < 0) die("Error writing %s file '%s': the file is closed", kind_.c_str(), target_.c_str());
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
  if (fd_ < 0) die("Error writing %s file '%s': the file is closed", kind_.c_str(), target_.c_str());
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
  writing_.clear();
  removeLive(this);
}

}  // namespace norvelio
