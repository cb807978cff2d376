// Decoding byte sources: one read loop over a block of compressed bytes,
// shared by a small class per library, and the choice by magic number.

#include "decode.h"

#include <bzlib.h>
#include <lzma.h>
#ifdef NORVELIO_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif
#ifdef NORVELIO_HAVE_ZSTD
// ZSTD_createDStream_advanced, so that the decoder's memory comes through
// the kernel's allocation seam like every other library's here.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>
#endif

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "diagnostics/allocseam.h"
#include "readahead.h"
#include "norvelIO/log.h"

namespace norvelio {
namespace {

// The most bytes one library call is asked to write: the libraries count
// their output in 32 bits.
constexpr size_t kLargestStep = size_t(1) << 30;

enum class Format { Gzip, Bzip2, Xz, Zstd };

const char *formatName(Format format) {
  switch (format) {
    case Format::Gzip: return "gzip";
    case Format::Bzip2: return "bzip2";
    case Format::Xz: return "xz";
    case Format::Zstd: return "zstd";
  }
  return "?";
}

constexpr size_t kLongestMagic = 6;

size_t magicLength(Format format) {
  switch (format) {
    case Format::Gzip: return 2;
    case Format::Bzip2: return 4;
    case Format::Xz: return 6;
    case Format::Zstd: return 4;
  }
  return 0;
}

// Whether byte i of p agrees with the format's magic number.  A zstd input
// begins with a frame (28 B5 2F FD) or a skippable frame (5? 2A 4D 18), so
// its later bytes depend on the first.
bool magicByte(Format format, const unsigned char *p, size_t i) {
  static const unsigned char gzip[] = {0x1f, 0x8b};
  static const unsigned char xz[] = {0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00};
  static const unsigned char zstdFrame[] = {0x28, 0xb5, 0x2f, 0xfd};
  static const unsigned char zstdSkippable[] = {0x50, 0x2a, 0x4d, 0x18};
  switch (format) {
    case Format::Gzip: return p[i] == gzip[i];
    case Format::Bzip2: return i < 3 ? p[i] == "BZh"[i] : p[i] >= '1' && p[i] <= '9';
    case Format::Xz: return p[i] == xz[i];
    case Format::Zstd:
      if (i == 0) return p[0] == 0x28 || (p[0] & 0xf0) == 0x50;
      return p[i] == (p[0] == 0x28 ? zstdFrame[i] : zstdSkippable[i]);
  }
  return false;
}

enum class Fit { Whole, Beginning, Other };

// How the n bytes at p stand to the format's magic number: they begin
// with all of it, they are a beginning of it (fewer bytes than the magic
// number has), or they differ from it.
Fit magicFit(Format format, const unsigned char *p, size_t n) {
  size_t length = magicLength(format);
  size_t k = n < length ? n : length;
  for (size_t i = 0; i < k; i++)
    if (!magicByte(format, p, i)) return Fit::Other;
  return k == length ? Fit::Whole : Fit::Beginning;
}

// --- The read loop ----------------------------------------------------------

// A decoder holds one block of compressed bytes, block_[pos_, len_), read
// from the source beneath, and has the library decode from it straight
// into the caller's buffer.  Between two streams (and before the first) it
// looks at the next bytes itself: the end of the input, the magic number
// of another stream of its kind, or a failure.
class Decoder : public ByteSource {
 public:
  ~Decoder() override { free(block_); }
  Decoder(const Decoder &) = delete;
  Decoder &operator=(const Decoder &) = delete;

  size_t read(char *buffer, size_t capacity) final;
  const char *failure() const final { return failure_; }
  unsigned long long consumed() const final { return inner_->consumed(); }
  bool decodes() const final { return true; }
  bool checked() const final { return between_ || ended_; }

 protected:
  // The source's first bytes, already read from it, start the block.
  Decoder(std::unique_ptr<ByteSource> inner, const char *name, Format format,
          const unsigned char *head, size_t headLength)
      : inner_(std::move(inner)), name_(name), format_(format) {
    block_ = static_cast<unsigned char *>(heapMalloc(kDecodeBlockSize));
    if (block_ == nullptr) outOfMemory();
    memcpy(block_, head, headLength);
    len_ = headLength;
  }

  enum class Step { More, StreamEnd, Failed };

  // Starts the library's stream at the next byte of the block: a first
  // stream, or another after one that ended.
  virtual void beginStream() = 0;
  // One library call over the bytes of the block, writing at most capacity
  // bytes at out: adds the bytes written to *written and takes the bytes
  // used from the block.  Failed once it has called corrupt or truncated.
  virtual Step decode(char *out, size_t capacity, size_t *written) = 0;

  const unsigned char *input() const { return block_ + pos_; }
  size_t available() const { return len_ - pos_; }
  void take(size_t n) { pos_ += n; }

  void corrupt(const char *reason) {
    fail("'%s' is corrupt: %s (%s)", name_.c_str(), reason, formatName(format_));
  }
  void truncated() {
    fail("'%s' is truncated: the %s data ends before the end of its stream", name_.c_str(),
         formatName(format_));
  }
  void fail(const char *format, ...) __attribute__((format(printf, 2, 3)));
  [[noreturn]] void outOfMemory() {
    die("%s decoder: not enough memory for '%s'", formatName(format_), name_.c_str());
  }

 private:
  bool fill(size_t n);
  bool startStream();

  std::unique_ptr<ByteSource> inner_;
  std::string name_;
  Format format_;
  unsigned char *block_ = nullptr;
  size_t pos_ = 0;
  size_t len_ = 0;
  bool atEnd_ = false;     // the source beneath has given its last byte
  bool between_ = true;    // no stream begun yet, or the last one ended
  bool ended_ = false;     // every stream decoded
  const char *failure_ = nullptr;
  char message_[4096];
};

void Decoder::fail(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(message_, sizeof message_, format, args);
  va_end(args);
  failure_ = message_;
}

// Reads from the source beneath until the block holds n bytes (at most a
// block) past pos_ or the source has ended.  False when the source failed:
// its failure is then this source's.
bool Decoder::fill(size_t n) {
  if (n > kDecodeBlockSize) n = kDecodeBlockSize;
  while (available() < n && !atEnd_) {
    if (pos_ > 0) {
      memmove(block_, block_ + pos_, available());
      len_ -= pos_;
      pos_ = 0;
    }
    size_t got = inner_->read(reinterpret_cast<char *>(block_) + len_, kDecodeBlockSize - len_);
    if (got == 0) {
      if (inner_->failure() != nullptr) {
        failure_ = inner_->failure();
        return false;
      }
      atEnd_ = true;
    }
    len_ += got;
  }
  return true;
}

// At a stream boundary: true when another stream begins (and the library
// is ready for it); false at the end of the input, or with the failure
// set.  Zero bytes between and after xz streams are its stream padding, in
// fours.
bool Decoder::startStream() {
  size_t zeros = 0;
  if (format_ == Format::Xz) {
    for (;;) {
      if (available() == 0 && !fill(1)) return false;
      size_t k = 0;
      while (k < available() && input()[k] == 0) k++;
      take(k);
      zeros += k;
      if (available() > 0 || atEnd_) break;
    }
  }
  if (!fill(magicLength(format_))) return false;
  if (zeros % 4 != 0) {
    fail("'%s' has data after the end of its %s stream", name_.c_str(), formatName(format_));
    return false;
  }
  if (available() == 0) {
    ended_ = true;
    return false;
  }
  switch (magicFit(format_, input(), available())) {
    case Fit::Whole:
      beginStream();
      return true;
    case Fit::Beginning:  // the input ends within a magic number
      truncated();
      return false;
    case Fit::Other:
      break;
  }
  fail("'%s' has data after the end of its %s stream", name_.c_str(), formatName(format_));
  return false;
}

size_t Decoder::read(char *buffer, size_t capacity) {
  if (ended_ || failure_ != nullptr) return 0;
  if (capacity > kLargestStep) capacity = kLargestStep;
  size_t written = 0;
  while (written < capacity) {
    if (between_) {
      if (!startStream()) break;
      between_ = false;
    }
    if (available() == 0 && !fill(1)) break;
    size_t before = pos_;
    size_t had = written;
    Step step = decode(buffer + written, capacity - written, &written);
    if (step == Step::Failed) break;
    if (step == Step::StreamEnd) {
      // A read ends at the end of a stream, whose check has passed: the
      // bytes given are then known whole (checked()).
      between_ = true;
      if (written > 0) break;
      continue;
    }
    if (written > had) break;
    if (pos_ == before) {
      // Nothing decoded and nothing taken: the library needs bytes that
      // the block does not hold yet.
      if (atEnd_) {
        truncated();
        break;
      }
      if (available() == kDecodeBlockSize)
        die("%s decoder: no progress on a full block of '%s'", formatName(format_), name_.c_str());
      if (!fill(available() + 1)) break;
    }
  }
  return written;
}

// --- gzip -----------------------------------------------------------------

// Both roads report the same three reasons, whatever words their library
// has for them.
const char kGzipHeader[] = "invalid member header";
const char kGzipData[] = "invalid deflate data";
const char kGzipCheck[] = "a check value does not match the data";

#ifdef NORVELIO_HAVE_ISAL

// The member header is read here, and ISA-L inflates the deflate data and
// checks the trailer: its own header reader misjudges the header's CRC-16
// when the header arrives in pieces.
class GzipDecoder final : public Decoder {
 public:
  GzipDecoder(std::unique_ptr<ByteSource> inner, const char *name, const unsigned char *head,
              size_t headLength)
      : Decoder(std::move(inner), name, Format::Gzip, head, headLength) {}
  ~GzipDecoder() override { free(state_); }

 private:
  // Parts of a member header (RFC 1952), in order; each optional part is
  // skipped when its flag is off.
  enum Part { kFixed, kExtraLength, kExtra, kName, kComment, kHeaderCrc, kData };
  static constexpr unsigned kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08,
                            kFlagComment = 0x10, kFlagsReserved = 0xe0;

  void beginStream() override {
    if (state_ == nullptr) {
      state_ = static_cast<inflate_state *>(heapCalloc(1, sizeof *state_));
      if (state_ == nullptr) outOfMemory();
    }
    part_ = kFixed;
    partLength_ = 10;
    got_ = 0;
    headerCrc_ = 0;
  }

  // Takes header bytes from the block: false when the header is invalid
  // (the failure set), true when it is read or the block has run out.
  bool readHeader() {
    while (part_ != kData && available() > 0) {
      const unsigned char *p = input();
      size_t n = available();
      size_t k = 0;
      if (part_ == kName || part_ == kComment) {
        while (k < n && p[k] != 0) k++;
        if (k < n) {
          k++;  // the terminating zero
          got_ = partLength_;
        }
      } else {
        k = partLength_ - got_ < n ? partLength_ - got_ : n;
        if (part_ != kExtra) memcpy(bytes_ + got_, p, k);
        got_ += k;
      }
      if (part_ != kHeaderCrc) headerCrc_ = crc32_gzip_refl(headerCrc_, p, k);
      take(k);
      if (got_ < partLength_) break;
      if (!endPart()) return false;
    }
    return true;
  }

  // The current part is complete: checks it and moves to the next one.
  bool endPart() {
    switch (part_) {
      case kFixed:
        flags_ = bytes_[3];
        if (bytes_[2] != 8 || (flags_ & kFlagsReserved) != 0) {
          corrupt(kGzipHeader);
          return false;
        }
        break;
      case kExtraLength:
        extraLength_ = bytes_[0] | unsigned(bytes_[1]) << 8;
        break;
      case kHeaderCrc:
        if ((bytes_[0] | unsigned(bytes_[1]) << 8) != (headerCrc_ & 0xffff)) {
          corrupt(kGzipCheck);
          return false;
        }
        break;
      default:
        break;
    }
    for (;;) {
      part_ = static_cast<Part>(part_ + 1);
      got_ = 0;
      switch (part_) {
        case kExtraLength:
          partLength_ = 2;
          if (flags_ & kFlagExtra) return true;
          break;
        case kExtra:
          partLength_ = extraLength_;
          if ((flags_ & kFlagExtra) && extraLength_ > 0) return true;
          break;
        case kName:
          partLength_ = 1;
          if (flags_ & kFlagName) return true;
          break;
        case kComment:
          partLength_ = 1;
          if (flags_ & kFlagComment) return true;
          break;
        case kHeaderCrc:
          partLength_ = 2;
          if (flags_ & kFlagHeaderCrc) return true;
          break;
        default:
          isal_inflate_init(state_);
          state_->crc_flag = ISAL_GZIP_NO_HDR_VER;  // deflate data, then the trailer checked
          return true;
      }
    }
  }

  Step decode(char *out, size_t capacity, size_t *written) override {
    if (part_ != kData) {
      if (!readHeader()) return Step::Failed;
      if (part_ != kData) return Step::More;
    }
    size_t given = available();
    state_->next_in = const_cast<uint8_t *>(input());
    state_->avail_in = static_cast<uint32_t>(given);
    state_->next_out = reinterpret_cast<uint8_t *>(out);
    state_->avail_out = static_cast<uint32_t>(capacity);
    int status = isal_inflate(state_);
    take(given - state_->avail_in);
    switch (status) {
      case ISAL_DECOMP_OK:
        break;
      case ISAL_INCORRECT_CHECKSUM:
        *written += capacity - state_->avail_out;
        corrupt(kGzipCheck);
        return Step::Failed;
      default:
        // Invalid blocks, symbols and distances.  What the failing call
        // wrote is dropped: ISA-L may have written bytes of the bad match,
        // which depend on how the input was cut into calls.
        corrupt(kGzipData);
        return Step::Failed;
    }
    *written += capacity - state_->avail_out;
    return state_->block_state == ISAL_BLOCK_FINISH ? Step::StreamEnd : Step::More;
  }

  inflate_state *state_ = nullptr;
  Part part_ = kFixed;
  size_t partLength_ = 0;  // bytes of the part (1 for the zero-terminated ones)
  size_t got_ = 0;         // bytes of the part taken so far
  unsigned char bytes_[10];
  unsigned flags_ = 0;
  unsigned extraLength_ = 0;
  uint32_t headerCrc_ = 0;
};

#else

void *zlibAlloc(void *, uInt items, uInt size) {
  return heapMalloc(static_cast<size_t>(items) * size);
}
void zlibFree(void *, void *block) { free(block); }

// zlib's words for a fault in a member's header or its check values; every
// other fault is in the deflate data.
const char *zlibReason(const char *message) {
  static const char *const header[] = {"incorrect header check", "unknown compression method",
                                       "unknown header flags set"};
  static const char *const check[] = {"incorrect data check", "incorrect length check",
                                      "header crc mismatch"};
  if (message == nullptr) return kGzipData;
  for (const char *m : header)
    if (strcmp(message, m) == 0) return kGzipHeader;
  for (const char *m : check)
    if (strcmp(message, m) == 0) return kGzipCheck;
  return kGzipData;
}

class GzipDecoder final : public Decoder {
 public:
  GzipDecoder(std::unique_ptr<ByteSource> inner, const char *name, const unsigned char *head,
              size_t headLength)
      : Decoder(std::move(inner), name, Format::Gzip, head, headLength) {}
  ~GzipDecoder() override {
    if (live_) inflateEnd(&z_);
  }

 private:
  void beginStream() override {
    if (live_) {
      inflateReset(&z_);
      return;
    }
    memset(&z_, 0, sizeof z_);
    z_.zalloc = zlibAlloc;
    z_.zfree = zlibFree;
    int status = inflateInit2(&z_, 15 + 16);  // a gzip member, up to a 32 KB window
    if (status == Z_MEM_ERROR) outOfMemory();
    if (status != Z_OK) die("gzip decoder: inflateInit2 failed (%d)", status);
    live_ = true;
  }

  Step decode(char *out, size_t capacity, size_t *written) override {
    size_t given = available();
    z_.next_in = const_cast<Bytef *>(input());
    z_.avail_in = static_cast<uInt>(given);
    z_.next_out = reinterpret_cast<Bytef *>(out);
    z_.avail_out = static_cast<uInt>(capacity);
    int status = inflate(&z_, Z_NO_FLUSH);
    take(given - z_.avail_in);
    *written += capacity - z_.avail_out;
    switch (status) {
      case Z_OK:
      case Z_BUF_ERROR:  // no progress: more input is needed
        return Step::More;
      case Z_STREAM_END:
        return Step::StreamEnd;
      case Z_MEM_ERROR:
        outOfMemory();
      case Z_DATA_ERROR:
        corrupt(zlibReason(z_.msg));
        return Step::Failed;
      case Z_NEED_DICT:
        corrupt(kGzipData);
        return Step::Failed;
    }
    die("gzip decoder: inflate failed (%d)", status);
  }

  z_stream z_;
  bool live_ = false;
};

#endif

// --- bzip2 ------------------------------------------------------------------

void *bzip2Alloc(void *, int items, int size) {
  return heapMalloc(static_cast<size_t>(items) * static_cast<size_t>(size));
}
void bzip2Free(void *, void *block) { free(block); }

class Bzip2Decoder final : public Decoder {
 public:
  Bzip2Decoder(std::unique_ptr<ByteSource> inner, const char *name, const unsigned char *head,
               size_t headLength)
      : Decoder(std::move(inner), name, Format::Bzip2, head, headLength) {}
  ~Bzip2Decoder() override {
    if (live_) BZ2_bzDecompressEnd(&bz_);
  }

 private:
  // libbz2 has no reset: each stream gets a fresh decompressor.
  void beginStream() override {
    if (live_) {
      BZ2_bzDecompressEnd(&bz_);
      live_ = false;
    }
    memset(&bz_, 0, sizeof bz_);
    bz_.bzalloc = bzip2Alloc;
    bz_.bzfree = bzip2Free;
    int status = BZ2_bzDecompressInit(&bz_, 0, 0);
    if (status == BZ_MEM_ERROR) outOfMemory();
    if (status != BZ_OK) die("bzip2 decoder: BZ2_bzDecompressInit failed (%d)", status);
    live_ = true;
  }

  Step decode(char *out, size_t capacity, size_t *written) override {
    size_t given = available();
    bz_.next_in = reinterpret_cast<char *>(const_cast<unsigned char *>(input()));
    bz_.avail_in = static_cast<unsigned>(given);
    bz_.next_out = out;
    bz_.avail_out = static_cast<unsigned>(capacity);
    int status = BZ2_bzDecompress(&bz_);
    take(given - bz_.avail_in);
    *written += capacity - bz_.avail_out;
    switch (status) {
      case BZ_OK:
        return Step::More;
      case BZ_STREAM_END:
        return Step::StreamEnd;
      case BZ_MEM_ERROR:
        outOfMemory();
      case BZ_DATA_ERROR:
        corrupt("a block fails its integrity check");
        return Step::Failed;
      case BZ_DATA_ERROR_MAGIC:
        corrupt("invalid stream header");
        return Step::Failed;
    }
    die("bzip2 decoder: BZ2_bzDecompress failed (%d)", status);
  }

  bz_stream bz_;
  bool live_ = false;
};

// --- xz ---------------------------------------------------------------------

void *xzAlloc(void *, size_t items, size_t size) {
  // liblzma asks for items of 1 byte; a product that wraps fails the call.
  if (size != 0 && items > SIZE_MAX / size) return nullptr;
  return heapMalloc(items * size);
}
void xzFree(void *, void *block) { free(block); }

// The concatenation of streams and their padding is read by the loop (as
// for the other formats), so that data after the last stream is told from
// a corrupt stream.
class XzDecoder final : public Decoder {
 public:
  XzDecoder(std::unique_ptr<ByteSource> inner, const char *name, const unsigned char *head,
            size_t headLength)
      : Decoder(std::move(inner), name, Format::Xz, head, headLength) {
    xz_.allocator = &allocator_;
  }
  ~XzDecoder() override { lzma_end(&xz_); }

 private:
  void beginStream() override {
    // On a stream that ended, the decoder is set up again in its memory.
    lzma_ret status = lzma_stream_decoder(&xz_, UINT64_MAX, 0);
    if (status == LZMA_MEM_ERROR) outOfMemory();
    if (status != LZMA_OK) die("xz decoder: lzma_stream_decoder failed (%d)", status);
  }

  Step decode(char *out, size_t capacity, size_t *written) override {
    size_t given = available();
    xz_.next_in = input();
    xz_.avail_in = given;
    xz_.next_out = reinterpret_cast<uint8_t *>(out);
    xz_.avail_out = capacity;
    lzma_ret status = lzma_code(&xz_, LZMA_RUN);
    take(given - xz_.avail_in);
    *written += capacity - xz_.avail_out;
    switch (status) {
      case LZMA_OK:
        return Step::More;
      case LZMA_STREAM_END:
        return Step::StreamEnd;
      case LZMA_MEM_ERROR:
        outOfMemory();
      case LZMA_BUF_ERROR:  // no progress twice: the input has run out
        truncated();
        return Step::Failed;
      case LZMA_FORMAT_ERROR:
        corrupt("invalid stream header");
        return Step::Failed;
      case LZMA_OPTIONS_ERROR:
        corrupt("unsupported or invalid stream options");
        return Step::Failed;
      case LZMA_DATA_ERROR:
        corrupt("invalid compressed data");
        return Step::Failed;
      default:
        break;
    }
    die("xz decoder: lzma_code failed (%d)", status);
  }

  lzma_allocator allocator_ = {xzAlloc, xzFree, nullptr};
  lzma_stream xz_ = LZMA_STREAM_INIT;
};

// --- zstd -------------------------------------------------------------------

#ifdef NORVELIO_HAVE_ZSTD

void *zstdAlloc(void *, size_t size) { return heapMalloc(size); }
void zstdFree(void *, void *block) { free(block); }

// ZSTD_decompressStream stops at the end of each frame (returning 0 once
// the frame is flushed), which is where the loop looks at what follows.
class ZstdDecoder final : public Decoder {
 public:
  ZstdDecoder(std::unique_ptr<ByteSource> inner, const char *name, const unsigned char *head,
              size_t headLength)
      : Decoder(std::move(inner), name, Format::Zstd, head, headLength) {}
  ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }

 private:
  void beginStream() override {
    if (stream_ == nullptr) {
      ZSTD_customMem memory = {zstdAlloc, zstdFree, nullptr};
      stream_ = ZSTD_createDStream_advanced(memory);
      if (stream_ == nullptr) outOfMemory();
    }
    ZSTD_DCtx_reset(stream_, ZSTD_reset_session_only);
  }

  Step decode(char *out, size_t capacity, size_t *written) override {
    ZSTD_inBuffer in = {input(), available(), 0};
    ZSTD_outBuffer output = {out, capacity, 0};
    size_t status = ZSTD_decompressStream(stream_, &output, &in);
    take(in.pos);
    *written += output.pos;
    if (!ZSTD_isError(status)) return status == 0 ? Step::StreamEnd : Step::More;
    switch (ZSTD_getErrorCode(status)) {
      case ZSTD_error_memory_allocation:
        outOfMemory();
      case ZSTD_error_frameParameter_windowTooLarge:
        corrupt("a frame needs a larger window than the decoder allows (128 MB)");
        break;
      default:
        corrupt(ZSTD_getErrorName(status));
        break;
    }
    return Step::Failed;
  }

  ZSTD_DStream *stream_ = nullptr;
};

#endif

// --- Sources that do not decode ---------------------------------------------

// The raw bytes: the ones read to look for a magic number, then the rest.
class PassThrough final : public ByteSource {
 public:
  PassThrough(std::unique_ptr<ByteSource> inner, std::string head, bool innerDone)
      : inner_(std::move(inner)), head_(std::move(head)), innerDone_(innerDone) {}
  size_t read(char *buffer, size_t capacity) override {
    if (pos_ < head_.size()) {
      size_t n = head_.size() - pos_ < capacity ? head_.size() - pos_ : capacity;
      memcpy(buffer, head_.data() + pos_, n);
      pos_ += n;
      return n;
    }
    return innerDone_ ? 0 : inner_->read(buffer, capacity);
  }
  const char *failure() const override { return inner_->failure(); }
  unsigned long long consumed() const override { return inner_->consumed(); }
  bool decodes() const override { return inner_->decodes(); }
  bool checked() const override { return inner_->checked(); }

 private:
  std::unique_ptr<ByteSource> inner_;
  std::string head_;
  size_t pos_ = 0;
  bool innerDone_;  // the source ended (or failed) within the first bytes
};

// An input this source cannot give: no bytes, and the reason.
class Refused final : public ByteSource {
 public:
  Refused(std::unique_ptr<ByteSource> inner, const char *format, ...)
      __attribute__((format(printf, 3, 4)))
      : inner_(std::move(inner)) {
    va_list args;
    va_start(args, format);
    vsnprintf(message_, sizeof message_, format, args);
    va_end(args);
  }
  size_t read(char *, size_t) override { return 0; }
  const char *failure() const override { return message_; }
  unsigned long long consumed() const override { return inner_->consumed(); }

 private:
  std::unique_ptr<ByteSource> inner_;
  char message_[4096];
};

// Reads the first bytes of source into head, up to limit, for as long as
// more() says they may still begin something that matters.  True when the
// source ended (or failed) among them.
template <typename More>
bool readHead(ByteSource *source, std::string *head, size_t limit, More &&more) {
  char chunk[512];
  while (head->size() < limit && more(*head)) {
    size_t want = limit - head->size() < sizeof chunk ? limit - head->size() : sizeof chunk;
    size_t got = source->read(chunk, want);
    if (got == 0) return true;
    head->append(chunk, got);
  }
  return false;
}

// --- Text encodings -------------------------------------------------------------

// UTF-16 text (as spreadsheets save "Unicode Text") decoded to UTF-8.  Its
// byte-order mark is gone already; a lone surrogate or a last odd byte
// fails the input, after the text before it.
class Utf16Decoder final : public ByteSource {
 public:
  Utf16Decoder(std::unique_ptr<ByteSource> inner, const char *name, bool bigEndian)
      : inner_(std::move(inner)), name_(name), bigEndian_(bigEndian) {}

  size_t read(char *buffer, size_t capacity) override {
    size_t written = 0;
    while (written < capacity) {
      if (pendingPos_ < pendingLength_) {
        buffer[written++] = pending_[pendingPos_++];
        continue;
      }
      if (failure_ != nullptr) break;
      size_t have = length_ - pos_;
      bool whole = have >= 4 || (have >= 2 && !isHighSurrogate(unit(pos_)));
      if (!whole && !atEnd_) {
        if (written > 0) break;  // what is decoded goes out before a wait for more
        fill();
        continue;
      }
      if (have < 2) {
        if (innerFailure_ != nullptr)
          failure_ = innerFailure_;
        else if (have == 1)
          fail("the text ends within a character");
        break;
      }
      unsigned long codePoint = unit(pos_);
      size_t used = 2;
      if (isHighSurrogate(codePoint)) {
        unsigned low = have >= 4 ? unit(pos_ + 2) : 0;
        if (low < 0xdc00 || low > 0xdfff) {
          fail("a lone surrogate");
          break;
        }
        codePoint = 0x10000 + ((codePoint - 0xd800) << 10) + (low - 0xdc00);
        used = 4;
      } else if (codePoint >= 0xdc00 && codePoint <= 0xdfff) {
        fail("a lone surrogate");
        break;
      }
      pos_ += used;
      encode(codePoint);
    }
    return written;
  }
  const char *failure() const override { return failure_; }
  unsigned long long consumed() const override { return inner_->consumed(); }
  bool decodes() const override { return true; }
  bool checked() const override { return inner_->checked(); }

 private:
  static bool isHighSurrogate(unsigned long u) { return u >= 0xd800 && u <= 0xdbff; }
  unsigned unit(size_t at) const {
    unsigned a = block_[at], b = block_[at + 1];
    return bigEndian_ ? a << 8 | b : b << 8 | a;
  }
  void encode(unsigned long c) {
    pendingPos_ = 0;
    if (c < 0x80) {
      pending_[0] = static_cast<char>(c);
      pendingLength_ = 1;
    } else if (c < 0x800) {
      pending_[0] = static_cast<char>(0xc0 | c >> 6);
      pending_[1] = static_cast<char>(0x80 | (c & 0x3f));
      pendingLength_ = 2;
    } else if (c < 0x10000) {
      pending_[0] = static_cast<char>(0xe0 | c >> 12);
      pending_[1] = static_cast<char>(0x80 | (c >> 6 & 0x3f));
      pending_[2] = static_cast<char>(0x80 | (c & 0x3f));
      pendingLength_ = 3;
    } else {
      pending_[0] = static_cast<char>(0xf0 | c >> 18);
      pending_[1] = static_cast<char>(0x80 | (c >> 12 & 0x3f));
      pending_[2] = static_cast<char>(0x80 | (c >> 6 & 0x3f));
      pending_[3] = static_cast<char>(0x80 | (c & 0x3f));
      pendingLength_ = 4;
    }
  }
  // Moves the unread bytes to the front and reads more after them.
  void fill() {
    memmove(block_, block_ + pos_, length_ - pos_);
    length_ -= pos_;
    pos_ = 0;
    size_t got = inner_->read(reinterpret_cast<char *>(block_) + length_, sizeof block_ - length_);
    if (got == 0) {
      atEnd_ = true;
      innerFailure_ = inner_->failure();
    }
    length_ += got;
  }
  void fail(const char *reason) {
    snprintf(message_, sizeof message_, "'%s' is corrupt: %s (UTF-16%s)", name_.c_str(), reason,
             bigEndian_ ? "BE" : "LE");
    failure_ = message_;
  }

  std::unique_ptr<ByteSource> inner_;
  std::string name_;
  bool bigEndian_;
  unsigned char block_[1 << 16];
  size_t pos_ = 0, length_ = 0;
  bool atEnd_ = false;
  char pending_[4];
  size_t pendingPos_ = 0, pendingLength_ = 0;
  const char *innerFailure_ = nullptr;
  const char *failure_ = nullptr;
  char message_[4096];
};

enum class Encoding { kOther, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

// The byte-order mark at the start of head.  FF FE may begin UTF-32LE's
// mark too: maybe says whether more bytes could still tell.
Encoding markOf(const std::string &head, bool *maybe) {
  static const struct {
    const char *mark;
    size_t length;
    Encoding encoding;
  } kMarks[] = {{"\xff\xfe\0\0", 4, Encoding::kUtf32Le},
                {"\0\0\xfe\xff", 4, Encoding::kUtf32Be},
                {"\xff\xfe", 2, Encoding::kUtf16Le},
                {"\xfe\xff", 2, Encoding::kUtf16Be}};
  *maybe = false;
  for (const auto &m : kMarks) {
    size_t k = head.size() < m.length ? head.size() : m.length;
    if (memcmp(head.data(), m.mark, k) != 0) continue;
    if (k < m.length) {
      *maybe = true;
      continue;
    }
    return m.encoding;
  }
  return Encoding::kOther;
}

// The text of source in UTF-8: UTF-16 with its byte-order mark is
// decoded, UTF-32 refused, anything else given as it is.
std::unique_ptr<ByteSource> textOf(std::unique_ptr<ByteSource> source, const char *name) {
  std::string head;
  bool ended = readHead(source.get(), &head, 4, [](const std::string &h) {
    bool maybe;
    markOf(h, &maybe);
    return maybe;
  });
  bool maybe;
  Encoding encoding = markOf(head, &maybe);
  switch (encoding) {
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      head.erase(0, 2);
      return std::make_unique<Utf16Decoder>(
          std::make_unique<PassThrough>(std::move(source), std::move(head), ended), name,
          encoding == Encoding::kUtf16Be);
    case Encoding::kUtf32Le:
    case Encoding::kUtf32Be:
      return std::make_unique<Refused>(std::move(source),
                                       "'%s' is UTF-32 text, which norvelIO does not read: save it "
                                       "as UTF-8 (or UTF-16)",
                                       name);
    case Encoding::kOther:
      break;
  }
  return std::make_unique<PassThrough>(std::move(source), std::move(head), ended);
}

// The compressed format a file's name says it holds (by its last
// extension, in any case), or false.
bool formatOfName(const char *name, Format *format) {
  static const struct {
    const char *extension;
    Format format;
  } kExtensions[] = {{".gz", Format::Gzip},   {".gzip", Format::Gzip}, {".bgz", Format::Gzip},
                     {".bz2", Format::Bzip2}, {".xz", Format::Xz},     {".zst", Format::Zstd},
                     {".zstd", Format::Zstd}};
  size_t n = strlen(name);
  for (const auto &e : kExtensions) {
    size_t k = strlen(e.extension);
    if (n > k && strcasecmp(name + n - k, e.extension) == 0) {
      *format = e.format;
      return true;
    }
  }
  return false;
}

// Whether bytes hold a control character that text does not (all but TAB,
// line ends and form feed): the sign of a binary file.
bool looksBinary(const std::string &bytes) {
  for (unsigned char c : bytes)
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7f) return true;
  return false;
}

constexpr size_t kTextSniff = 512;

// The source that gives the decompressed bytes of raw, chosen by its first
// bytes.  They are read only as long as they may still begin a magic
// number, so that a line typed or piped in short is not held back.
constexpr Format kFormats[] = {Format::Gzip, Format::Bzip2, Format::Xz, Format::Zstd};

// The format whose whole magic number the n bytes at p begin with, or false.
bool formatOfContent(const unsigned char *p, size_t n, Format *format) {
  for (Format f : kFormats) {
    if (magicFit(f, p, n) == Fit::Whole) {
      *format = f;
      return true;
    }
  }
  return false;
}

std::unique_ptr<ByteSource> decompressed(std::unique_ptr<ByteSource> raw, const char *name) {
  std::string head;
  bool rawDone = readHead(raw.get(), &head, kLongestMagic, [&](const std::string &h) {
    for (Format f : kFormats)
      if (magicFit(f, reinterpret_cast<const unsigned char *>(h.data()), h.size()) == Fit::Beginning)
        return true;
    return h.empty();
  });
  const unsigned char *p = reinterpret_cast<const unsigned char *>(head.data());
  size_t n = head.size();
  Format found;
  if (formatOfContent(p, n, &found)) {
    switch (found) {
      case Format::Gzip: return readAhead(std::make_unique<GzipDecoder>(std::move(raw), name, p, n));
      case Format::Bzip2: return readAhead(std::make_unique<Bzip2Decoder>(std::move(raw), name, p, n));
      case Format::Xz: return readAhead(std::make_unique<XzDecoder>(std::move(raw), name, p, n));
      case Format::Zstd:
#ifdef NORVELIO_HAVE_ZSTD
        return readAhead(std::make_unique<ZstdDecoder>(std::move(raw), name, p, n));
#else
        return std::make_unique<Refused>(
            std::move(raw), "'%s' is compressed with zstd, and this build of norvelIO has no zstd support",
            name);
#endif
    }
  }
  // A name that says compressed, over bytes that are not: a file cut short
  // within its magic number, or one whose magic number is damaged, would
  // otherwise pass for a short text.  Plain text under such a name (as some
  // downloads are saved) is read as text.
  Format named;
  if (raw->failure() == nullptr && formatOfName(name, &named)) {
    if (!rawDone) {
      rawDone = readHead(raw.get(), &head, kTextSniff, [](const std::string &) { return true; });
      p = reinterpret_cast<const unsigned char *>(head.data());
      n = head.size();
    }
    if (raw->failure() == nullptr) {
      if (rawDone && magicFit(named, p, n) != Fit::Other)
        return std::make_unique<Refused>(
            std::move(raw), "'%s' is truncated: the %s data ends before the end of its stream", name,
            formatName(named));
      if (looksBinary(head))
        return std::make_unique<Refused>(std::move(raw), "'%s' is corrupt: %s (%s)", name,
                                         named == Format::Gzip ? kGzipHeader : "invalid stream header",
                                         formatName(named));
    }
  }
  return std::make_unique<PassThrough>(std::move(raw), std::move(head), rawDone);
}

// Decides what raw holds at its first read, so that the wait for a pipe's
// first bytes happens where the reader looks up for interrupts.
class ByContent final : public ByteSource {
 public:
  ByContent(std::unique_ptr<ByteSource> raw, const char *name) : raw_(std::move(raw)), name_(name) {}
  size_t read(char *buffer, size_t capacity) override {
    ByteSource *source = decided();
    return source != nullptr ? source->read(buffer, capacity) : 0;
  }
  const char *failure() const override {
    return chosen_ ? chosen_->failure() : raw_ ? raw_->failure() : nullptr;
  }
  // While the first bytes are looked at (a checkpoint may ask), the raw
  // source counts; after a throw there, nothing does.
  unsigned long long consumed() const override {
    return chosen_ ? chosen_->consumed() : raw_ ? raw_->consumed() : deciding_ ? deciding_->consumed() : 0;
  }
  bool decodes() const override {
    ByteSource *source = decided();
    return source != nullptr && source->decodes();
  }
  bool checked() const override { return !chosen_ || chosen_->checked(); }

 private:
  // Null once a throw ended the choice: the stream is then only closed.
  ByteSource *decided() const {
    if (!chosen_ && raw_) {
      deciding_ = raw_.get();
      try {
        chosen_ = textOf(decompressed(std::move(raw_), name_.c_str()), name_.c_str());
      } catch (...) {
        deciding_ = nullptr;
        throw;
      }
      deciding_ = nullptr;
    }
    return chosen_.get();
  }

  mutable std::unique_ptr<ByteSource> raw_;
  std::string name_;
  mutable std::unique_ptr<ByteSource> chosen_;
  mutable ByteSource *deciding_ = nullptr;
};

}  // namespace

const char *compressionOf(const unsigned char *p, size_t n) {
  Format format;
  return formatOfContent(p, n, &format) ? formatName(format) : nullptr;
}

std::unique_ptr<ByteSource> decodeByContent(std::unique_ptr<ByteSource> raw, const char *name) {
  if (raw == nullptr) die("decodeByContent: no source given");
  if (name == nullptr) die("decodeByContent: no name given");
  return std::make_unique<ByContent>(std::move(raw), name);
}

}  // namespace norvelio
