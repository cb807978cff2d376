// Decoding byte sources: detection by magic number and pass-through, round
// trips of each format through sources that give their bytes one at a time
// or in large blocks, several streams in a row, truncated and corrupt
// inputs, data after the last stream, a failing or throwing source beneath,
// files written by the command-line compressors, and memory that cannot be
// had.  Built twice (see CMakeLists.txt): the tests that differ between the
// builds look at NORVELIO_HAVE_ISAL and NORVELIO_HAVE_ZSTD, and every
// expected failure text is the same on both gzip roads.

#include "io/decode.h"
#include "io/linesource.h"
#include "io/readahead.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#ifdef NORVELIO_HAVE_ZSTD
#include <zstd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/allocseam.h"
#include "kernel_test.h"
#include "memory_source.h"

namespace {

using norvelio::ByteSource;
using norvelio::decodeByContent;
using testsupport::MemorySource;

// --- Sources and decoding helpers -------------------------------------------


using Decoded = testsupport::Drained;

Decoded drain(ByteSource &source, size_t readSize) { return testsupport::drain(source, {readSize}); }

Decoded decode(const std::string &input, const char *name, size_t chunk = SIZE_MAX,
               size_t readSize = 1 << 16) {
  auto source = decodeByContent(std::make_unique<MemorySource>(input, chunk), name);
  return drain(*source, readSize);
}

// Lines of a gene-set file, the same for the same size and seed.
std::string sampleText(size_t size, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::string text;
  int set = 0;
  while (text.size() < size) {
    text += "SET_" + std::to_string(set++) + "\thttp://example.org/" + std::to_string(random() % 1000);
    for (int genes = 3 + random() % 20; genes > 0; genes--)
      text += "\tG" + std::to_string(random() % 30000);
    text += '\n';
  }
  text.resize(size);
  return text;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// --- Compressors --------------------------------------------------------------

struct GzipHeader {
  std::string name, comment, extra;
  bool headerCrc = false;
};

std::string gzipOf(const std::string &text, int level = 6, const GzipHeader *header = nullptr) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  gz_header h{};
  if (header != nullptr) {
    h.name = (Bytef *)(header->name.empty() ? nullptr : header->name.c_str());
    h.comment = (Bytef *)(header->comment.empty() ? nullptr : header->comment.c_str());
    h.extra = (Bytef *)(header->extra.empty() ? nullptr : header->extra.data());
    h.extra_len = static_cast<uInt>(header->extra.size());
    h.hcrc = header->headerCrc;
    h.os = 3;
    deflateSetHeader(&z, &h);
  }
  std::string out(deflateBound(&z, text.size()) + 1024, '\0');
  z.next_in = (Bytef *)text.data();
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = (Bytef *)&out[0];
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string bzip2Of(const std::string &text, int blockSize = 9) {
  unsigned size = static_cast<unsigned>(text.size() + text.size() / 100 + 600);
  std::string out(size, '\0');
  if (BZ2_bzBuffToBuffCompress(&out[0], &size, const_cast<char *>(text.data()),
                               static_cast<unsigned>(text.size()), blockSize, 0, 0) != BZ_OK)
    throw std::runtime_error("BZ2_bzBuffToBuffCompress");
  out.resize(size);
  return out;
}

std::string xzOf(const std::string &text, lzma_check check = LZMA_CHECK_CRC64) {
  std::string out(lzma_stream_buffer_bound(text.size()), '\0');
  size_t pos = 0;
  if (lzma_easy_buffer_encode(1, check, nullptr, (const uint8_t *)text.data(), text.size(),
                              (uint8_t *)&out[0], &pos, out.size()) != LZMA_OK)
    throw std::runtime_error("lzma_easy_buffer_encode");
  out.resize(pos);
  return out;
}

#ifdef NORVELIO_HAVE_ZSTD
std::string zstdOf(const std::string &text, bool checksum = true) {
  ZSTD_CCtx *c = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, checksum ? 1 : 0);
  std::string out(ZSTD_compressBound(text.size()), '\0');
  size_t n = ZSTD_compress2(c, &out[0], out.size(), text.data(), text.size());
  ZSTD_freeCCtx(c);
  if (ZSTD_isError(n)) throw std::runtime_error("ZSTD_compress2");
  out.resize(n);
  return out;
}
// A skippable frame holding payload.
std::string zstdSkippable(const std::string &payload, unsigned char variant = 0) {
  std::string frame = {char(0x50 | variant), 0x2a, 0x4d, 0x18};
  uint32_t n = static_cast<uint32_t>(payload.size());
  for (int i = 0; i < 4; i++) frame += char((n >> (8 * i)) & 0xff);
  return frame + payload;
}
#endif

struct Codec {
  const char *format;
  const char *name;  // the input's name in messages
  std::function<std::string(const std::string &)> compress;
};

void PrintTo(const Codec &c, std::ostream *os) { *os << c.format; }

std::vector<Codec> codecs() {
  std::vector<Codec> c = {
      {"gzip", "x.gmt.gz", [](const std::string &t) { return gzipOf(t); }},
      {"bzip2", "x.gmt.bz2", [](const std::string &t) { return bzip2Of(t); }},
      {"xz", "x.gmt.xz", [](const std::string &t) { return xzOf(t); }},
  };
#ifdef NORVELIO_HAVE_ZSTD
  c.push_back({"zstd", "x.gmt.zst", [](const std::string &t) { return zstdOf(t); }});
#endif
  return c;
}

size_t magicLength(const Codec &c) {
  return strcmp(c.format, "gzip") == 0 ? 2 : strcmp(c.format, "xz") == 0 ? 6 : 4;
}

std::string truncatedText(const Codec &c) {
  return std::string("'") + c.name + "' is truncated: the " + c.format +
         " data ends before the end of its stream";
}
std::string trailingText(const Codec &c) {
  return std::string("'") + c.name + "' has data after the end of its " + c.format + " stream";
}
std::string corruptPrefix(const Codec &c) { return std::string("'") + c.name + "' is corrupt: "; }

bool startsWith(const std::string &s, const std::string &prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

class DecodeTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    MemorySource::live = 0;
  }
  void TearDown() override {
    EXPECT_EQ(MemorySource::live, 0) << "a source beneath was not released";
    KernelTest::TearDown();
  }
};

// --- Pass-through -------------------------------------------------------------

struct PlainCase {
  const char *id;
  std::string bytes;
};
void PrintTo(const PlainCase &c, std::ostream *os) { *os << c.id; }

const PlainCase kPlainCases[] = {
    {"Empty", ""},
    {"OneByte", "a"},
    {"FiveBytes", "ab\ncd"},
    {"BzAlone", "BZ"},
    {"BzhAlone", "BZh"},
    {"BzhNotADigit", "BZh0 is not bzip2\n"},
    {"BzhLetter", "BZhx\tgenes\n"},
    {"GzipFirstByteAlone", "\x1f"},
    {"GzipFirstByteThenText", "\x1f" "abc\n"},
    {"XzMagicShort", std::string("\xfd" "7zXZ", 5)},
    {"XzMagicWrongLastByte", "\xfd" "7zXZ!rest\n"},
    {"ZstdMagicShort", "\x28\xb5\x2f"},
    {"ZstdSkippableShort", "\x50\x2a\x4d"},
    {"ZstdLikeText", "(\xb5/x"},
    {"Lines", "SET\tdesc\tA\tB\n"},
    {"Large", sampleText(3 << 20, 7)},
};

class PassThroughTest : public DecodeTest, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(PassThroughTest, GivesTheRawBytes) {
  const PlainCase &c = GetParam();
  for (size_t chunk : {size_t(1), size_t(3), SIZE_MAX}) {
    if (chunk < 8 && c.bytes.size() > 100000) continue;
    for (size_t readSize : {size_t(1), size_t(5), size_t(1) << 20}) {
      SCOPED_TRACE("chunk " + std::to_string(chunk) + ", read " + std::to_string(readSize));
      Decoded d = decode(c.bytes, "plain.gmt", chunk, readSize);
      EXPECT_EQ(d.bytes, c.bytes);
      EXPECT_EQ(d.failure, "");
      EXPECT_EQ(d.consumed, c.bytes.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Decode, PassThroughTest, ::testing::ValuesIn(kPlainCases),
                         [](const auto &info) { return std::string(info.param.id); });

// --- Round trips ----------------------------------------------------------------

struct RoundTripCase {
  Codec codec;
  size_t size;
};
void PrintTo(const RoundTripCase &c, std::ostream *os) { *os << c.codec.format << c.size; }

std::vector<RoundTripCase> roundTripCases() {
  std::vector<RoundTripCase> cases;
  for (const Codec &c : codecs())
    for (size_t size : {size_t(0), size_t(5), size_t(70000), size_t(3) << 20})
      cases.push_back({c, size});
  return cases;
}

class RoundTripTest : public DecodeTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Sources that give one byte at a time make the libraries stop anywhere in
// a header, a block or a trailer; large reads cross many blocks.
TEST_P(RoundTripTest, DecodesToTheText) {
  const RoundTripCase &c = GetParam();
  std::string text = sampleText(c.size);
  std::string packed = c.codec.compress(text);
  struct Way {
    size_t chunk, readSize;
  };
  std::vector<Way> ways = {{SIZE_MAX, 1 << 16}, {SIZE_MAX, 1 << 22}, {4093, 777}};
  if (c.size <= 100000) {
    ways.push_back({1, 1 << 16});
    ways.push_back({1, 1});
    ways.push_back({2, 3});
  }
  for (const Way &w : ways) {
    SCOPED_TRACE("chunk " + std::to_string(w.chunk) + ", read " + std::to_string(w.readSize));
    Decoded d = decode(packed, c.codec.name, w.chunk, w.readSize);
    EXPECT_EQ(d.failure, "");
    EXPECT_EQ(d.bytes.size(), text.size());
    EXPECT_TRUE(d.bytes == text) << "decoded bytes differ from the text";
    EXPECT_EQ(d.consumed, packed.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Decode, RoundTripTest, ::testing::ValuesIn(roundTripCases()),
                         [](const auto &info) {
                           return std::string(info.param.codec.format) + "_" +
                                  std::to_string(info.param.size);
                         });

// --- Several streams ---------------------------------------------------------------

class StreamsTest : public DecodeTest, public ::testing::WithParamInterface<Codec> {};

// Three streams, the middle one empty, and a large one after them: one
// text, whether a stream boundary falls within a read or a block.
TEST_P(StreamsTest, ConcatenatedStreamsDecodeAsOneText) {
  const Codec &c = GetParam();
  std::vector<std::string> texts = {sampleText(1000, 1), "", sampleText(20000, 2),
                                    sampleText(700000, 3)};
  std::string packed, text;
  for (const std::string &t : texts) {
    packed += c.compress(t);
    text += t;
  }
  for (size_t chunk : {size_t(1), size_t(5), size_t(100000), SIZE_MAX}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    Decoded d = decode(packed, c.name, chunk, chunk == 1 ? 4096 : 1 << 16);
    EXPECT_EQ(d.failure, "");
    EXPECT_TRUE(d.bytes == text) << "got " << d.bytes.size() << " bytes of " << text.size();
  }
}

// --- Data after the last stream --------------------------------------------------

TEST_P(StreamsTest, DataAfterTheLastStreamFails) {
  const Codec &c = GetParam();
  std::string text = sampleText(5000);
  std::string packed = c.compress(text);
  const std::string magicStart(c.compress("").substr(0, 1));
  struct After {
    const char *id;
    std::string bytes;
  };
  std::vector<After> afters = {
      {"text", "SET\tdesc\tA\n"},
      {"one byte", "x"},
      {"zero byte", std::string(1, '\0')},
      {"first byte of the magic then other", magicStart + "zzzzzzz"},
  };
  if (strcmp(c.format, "xz") != 0) afters.push_back({"four zero bytes", std::string(4, '\0')});
  for (const After &a : afters) {
    for (size_t chunk : {size_t(1), SIZE_MAX}) {
      SCOPED_TRACE(std::string(a.id) + ", chunk " + std::to_string(chunk));
      Decoded d = decode(packed + a.bytes, c.name, chunk);
      EXPECT_EQ(d.failure, trailingText(c));
      EXPECT_TRUE(d.bytes == text) << "every byte of the stream comes before the failure";
    }
  }
}

// The input ends within the magic number of a next stream: that stream is
// truncated.
TEST_P(StreamsTest, InputEndingWithinAMagicNumberIsTruncated) {
  const Codec &c = GetParam();
  std::string text = sampleText(3000);
  std::string packed = c.compress(text);
  std::string next = c.compress("more");
  for (size_t k = 1; k < (strcmp(c.format, "gzip") == 0 ? 2u : 4u); k++) {
    SCOPED_TRACE(std::to_string(k) + " bytes of the next magic number");
    Decoded d = decode(packed + next.substr(0, k), c.name, 1);
    EXPECT_EQ(d.failure, truncatedText(c));
    EXPECT_TRUE(d.bytes == text);
  }
}

// --- Truncated and corrupt inputs -----------------------------------------------

TEST_P(StreamsTest, TruncatedInputFailsAfterAPrefixOfTheText) {
  const Codec &c = GetParam();
  std::string text = sampleText(300000, 9);
  std::string packed = c.compress(text) + c.compress(sampleText(4000, 10));
  size_t first = c.compress(text).size();
  // From just after the magic number to one byte short, through the first
  // stream's trailer and the second stream's header.
  std::vector<size_t> ends = {6, 7, 12, 30, packed.size() / 3, first - 9, first - 4, first - 1,
                              first + 6, first + 12, packed.size() - 5, packed.size() - 1};
  for (size_t end : ends) {
    for (size_t chunk : {size_t(1), SIZE_MAX}) {
      if (chunk == 1 && end > 100000) continue;
      SCOPED_TRACE("cut at " + std::to_string(end) + " of " + std::to_string(packed.size()) +
                   ", chunk " + std::to_string(chunk));
      Decoded d = decode(packed.substr(0, end), c.name, chunk);
      EXPECT_EQ(d.failure, truncatedText(c));
      EXPECT_TRUE(startsWith(text + sampleText(4000, 10), d.bytes))
          << "the bytes before the failure are a prefix of the text";
    }
  }
}

// A changed byte in the header, in the data or in the check values: the
// decoded bytes stop (at the latest at the end of the stream) and the input
// is named corrupt.
TEST_P(StreamsTest, CorruptInputFails) {
  const Codec &c = GetParam();
  std::string text = sampleText(200000, 4);
  std::string packed = c.compress(text);
  for (size_t at : {size_t(10), packed.size() / 4, packed.size() / 2, packed.size() - 3}) {
    for (unsigned char flip : {0x01, 0x80, 0xff}) {
      std::string bad = packed;
      bad[at] = char(bad[at] ^ flip);
      SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(flip));
      Decoded d = decode(bad, c.name);
      EXPECT_TRUE(startsWith(d.failure, corruptPrefix(c))) << d.failure;
    }
  }
}

// A failure of the source beneath, wherever it falls, is passed on as it
// is, after a prefix of the text.
TEST_P(StreamsTest, FailureOfTheSourceBeneathPassesThrough) {
  const Codec &c = GetParam();
  std::string text = sampleText(100000, 5);
  std::string packed = c.compress(text);
  for (size_t at : {size_t(0), size_t(1), size_t(3), size_t(6), packed.size() / 2,
                    packed.size() - 1}) {
    for (size_t chunk : {size_t(1), SIZE_MAX}) {
      SCOPED_TRACE("fails at " + std::to_string(at) + ", chunk " + std::to_string(chunk));
      auto raw = std::make_unique<MemorySource>(packed, chunk);
      raw->failAt(at, "read error on x: Input/output error");
      auto source = decodeByContent(std::move(raw), c.name);
      Decoded d = drain(*source, 1 << 16);
      EXPECT_EQ(d.failure, "read error on x: Input/output error");
      if (at < magicLength(c))  // too short to be told from plain text
        EXPECT_EQ(d.bytes, packed.substr(0, at));
      else
        EXPECT_TRUE(startsWith(text, d.bytes));
      EXPECT_EQ(d.consumed, at);
    }
  }
}

// An exception from the source beneath leaves through read (or through
// decodeByContent while it looks at the first bytes), and the decoder and
// its source are released.
TEST_P(StreamsTest, ExceptionOfTheSourceBeneathLeavesNothing) {
  const Codec &c = GetParam();
  std::string packed = c.compress(sampleText(300000, 6));
  for (size_t at : {size_t(0), size_t(2), size_t(6), size_t(300), packed.size() / 2}) {
    SCOPED_TRACE("throws at " + std::to_string(at));
    bool thrown = false;
    try {
      auto raw = std::make_unique<MemorySource>(packed, 100);
      raw->throwAt(at);
      auto source = decodeByContent(std::move(raw), c.name);
      drain(*source, 1 << 16);
    } catch (const std::runtime_error &) {
      thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(MemorySource::live, 0);
  }
}

// Decoded on a worker thread from the first byte (as large inputs are):
// the same text, and the same failures after the same bytes.
TEST_P(StreamsTest, DecodedAheadOnAWorker) {
  const Codec &c = GetParam();
  std::string text = sampleText(2500000, 12) + sampleText(30000, 13);
  std::string packed = c.compress(sampleText(2500000, 12)) + c.compress(sampleText(30000, 13));
  norvelio::readAheadAfterSet(0);
  struct Case {
    const char *id;
    std::string input;
    std::string failure;
  };
  std::vector<Case> cases = {{"whole", packed, ""},
                             {"truncated", packed.substr(0, packed.size() - 1), truncatedText(c)},
                             {"data after", packed + "SET\tdesc\tA\n", trailingText(c)}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.id);
    Decoded d = decode(k.input, c.name, 70000, 1 << 18);
    EXPECT_EQ(d.failure, k.failure);
    if (k.failure.empty() || k.id == std::string("data after"))
      EXPECT_TRUE(d.bytes == text) << "got " << d.bytes.size() << " bytes of " << text.size();
    else
      EXPECT_TRUE(startsWith(text, d.bytes));
    EXPECT_EQ(d.consumed, k.input.size());
  }
  norvelio::readAheadAfterSet(size_t(1) << 20);
}

// A decoder's bytes are checked at the end of their stream (its check
// values): never within the first stream, always once a stream has ended
// after them, and a read stops at a stream's end so that the reader can
// tell.  On a worker reading ahead, the reader learns it as soon as the
// worker has passed that end.
TEST_P(StreamsTest, CheckedAtEachStreamsEnd) {
  const Codec &c = GetParam();
  std::string first = sampleText(1500000, 14), second = sampleText(600000, 15);
  std::string packed = c.compress(first) + c.compress(second);
  for (size_t after : {size_t(0), SIZE_MAX}) {
    SCOPED_TRACE(after == 0 ? "ahead" : "in place");
    norvelio::readAheadAfterSet(after);
    auto source = decodeByContent(std::make_unique<MemorySource>(packed, 70000), c.name);
    std::string buffer(1 << 16, '\0');
    size_t total = 0;
    bool checkedInFirst = false, checkedAtFirstsEnd = false;
    while (size_t got = source->read(&buffer[0], buffer.size())) {
      total += got;
      if (total < first.size() && source->checked()) checkedInFirst = true;
      if (total == first.size() && source->checked()) checkedAtFirstsEnd = true;
    }
    EXPECT_EQ(source->failure(), nullptr);
    EXPECT_EQ(total, first.size() + second.size());
    EXPECT_TRUE(source->checked());
    if (after == SIZE_MAX) {
      EXPECT_FALSE(checkedInFirst);
      EXPECT_TRUE(checkedAtFirstsEnd);
    }
  }
  norvelio::readAheadAfterSet(size_t(1) << 20);
}

// The index of a byte of the check values at the end of one stream: the
// CRC-32 of gzip's trailer, bzip2's stream CRC, the CRC-32 of xz's index
// (before its 12-byte footer), zstd's content checksum.
size_t checkByteOf(const Codec &c, size_t size) {
  if (strcmp(c.format, "gzip") == 0) return size - 8;
  if (strcmp(c.format, "bzip2") == 0) return size - 2;
  if (strcmp(c.format, "xz") == 0) return size - 13;
  return size - 1;
}

// A reader that met a fault in the text settles the stream: it reads on to
// the end of the stream the text came in, however far, and a check that
// fails there is the failure reported; a stream that checks out, or an
// input that is not decoded, returns with nothing said.
TEST_P(StreamsTest, SettleReadsOnToTheStreamsCheck) {
  const Codec &c = GetParam();
  std::string packed = c.compress(sampleText(3000000, 16));
  std::string damaged = packed;
  damaged[checkByteOf(c, damaged.size())] ^= 0x10;
  std::string plain = sampleText(3000000, 16);
  struct Case {
    const char *id;
    const std::string &input;
    bool fails;
  };
  for (const Case &k : {Case{"intact", packed, false}, Case{"damaged", damaged, true}, Case{"plain", plain, false}}) {
    SCOPED_TRACE(k.id);
    LineStream *ls = norvelio::lsOpenBytes(k.input.data(), k.input.size(), &k.input == &plain ? "x.gmt" : c.name);
    size_t length = 0;
    ASSERT_NE(norvelio::lsNext(ls, &length), nullptr);
    std::string message;
    try {
      norvelio::lsSettle(ls);
    } catch (const norvelio::Abandoned &e) {
      message = e.what();
    }
    if (k.fails)
      EXPECT_NE(message.find(std::string("'") + c.name + "' is corrupt: "), std::string::npos) << message;
    else
      EXPECT_EQ(message, "");
    // text read as it is is not settled: its next line is still there
    if (&k.input == &plain) EXPECT_NE(norvelio::lsNext(ls, &length), nullptr);
    norvelio::lsClose(ls);
  }
}

std::vector<Codec> streamCodecs() { return codecs(); }

INSTANTIATE_TEST_SUITE_P(Decode, StreamsTest, ::testing::ValuesIn(streamCodecs()),
                         [](const auto &info) { return std::string(info.param.format); });

// --- gzip in particular -----------------------------------------------------------

// Header fields in every combination, bgzip's blocks (each a member with
// its size in an extra field, the last one empty) and stored blocks.
TEST_F(DecodeTest, GzipHeadersAndBgzipBlocks) {
  std::string text = sampleText(150000, 11);
  std::vector<GzipHeader> headers = {
      {"sets.gmt", "", "", false},
      {"", "a comment", "", false},
      {"", "", std::string("AB\x04\0xyzw", 8), false},
      {"sets.gmt", "c", std::string("BC\x02\0\x10\x20", 6), true},
  };
  for (const GzipHeader &h : headers) {
    for (int level : {0, 1, 9}) {
      std::string packed = gzipOf(text, level, &h);
      for (size_t chunk : {size_t(1), SIZE_MAX}) {
        SCOPED_TRACE("level " + std::to_string(level) + ", name '" + h.name + "', chunk " +
                     std::to_string(chunk));
        Decoded d = decode(packed, "x.gz", chunk);
        EXPECT_EQ(d.failure, "");
        EXPECT_TRUE(d.bytes == text);
      }
    }
  }
  // bgzip: members of at most 64 KB of text, then an empty member.
  std::string bgzf;
  for (size_t at = 0; at < text.size(); at += 65280) {
    GzipHeader h{"", "", std::string("BC\x02\0\0\0", 6), false};
    bgzf += gzipOf(text.substr(at, 65280), 6, &h);
  }
  GzipHeader eofHeader{"", "", std::string("BC\x02\0\x1b\0", 6), false};
  bgzf += gzipOf("", 6, &eofHeader);
  for (size_t chunk : {size_t(1), size_t(70000), SIZE_MAX}) {
    Decoded d = decode(bgzf, "x.bgz", chunk);
    EXPECT_EQ(d.failure, "");
    EXPECT_TRUE(d.bytes == text);
  }
}

// The same faults give the same text on both gzip roads: the table is
// checked in the build with ISA-L and in the build without it.
TEST_F(DecodeTest, GzipFaultsHaveOneTextOnBothRoads) {
  std::string text = sampleText(40000, 12);
  std::string packed = gzipOf(text);  // no name: the deflate data starts at byte 10
  GzipHeader hcrc{"n", "", "", true};
  std::string withHeaderCrc = gzipOf(text, 6, &hcrc);
  auto with = [](std::string s, size_t at, unsigned char value) {
    s[at] = char(value);
    return s;
  };
  const std::string header = "'x.gz' is corrupt: invalid member header (gzip)";
  const std::string data = "'x.gz' is corrupt: invalid deflate data (gzip)";
  const std::string check = "'x.gz' is corrupt: a check value does not match the data (gzip)";
  struct Fault {
    const char *id;
    std::string bytes;
    std::string failure;
  };
  size_t n = packed.size();
  std::vector<Fault> faults = {
      {"method not deflate", with(packed, 2, 7), header},
      {"reserved flag", with(packed, 3, 0x20), header},
      {"block type 3", with(packed, 10, 0x07), data},
      {"crc", with(packed, n - 8, packed[n - 8] ^ 1), check},
      {"length", with(packed, n - 1, packed[n - 1] ^ 0x40), check},
      {"header crc", with(withHeaderCrc, 12, withHeaderCrc[12] ^ 1), check},
      {"second member's method", packed + with(packed, 2, 9), header},
      {"second member's crc", packed + with(packed, n - 6, packed[n - 6] ^ 4), check},
  };
  for (const Fault &f : faults) {
    for (size_t chunk : {size_t(1), SIZE_MAX}) {
      SCOPED_TRACE(std::string(f.id) + ", chunk " + std::to_string(chunk));
      Decoded d = decode(f.bytes, "x.gz", chunk);
      EXPECT_EQ(d.failure, f.failure);
      EXPECT_TRUE(startsWith(text + text, d.bytes));
    }
  }
}

// --- xz in particular ---------------------------------------------------------------

// Stream padding is zero bytes in fours, after a stream or between two.
TEST_F(DecodeTest, XzStreamPadding) {
  std::string a = sampleText(3000, 1), b = sampleText(5000, 2);
  std::string xa = xzOf(a), xb = xzOf(b);
  const std::string pad4(4, '\0'), pad8(8, '\0');
  Codec xz = codecs()[2];
  struct Case {
    const char *id;
    std::string bytes, text, failure;
  };
  std::vector<Case> cases = {
      {"four after", xa + pad4, a, ""},
      {"eight between", xa + pad8 + xb, a + b, ""},
      {"four between and after", xa + pad4 + xb + pad4, a + b, ""},
      {"three after", xa + std::string(3, '\0'), a, trailingText(xz)},
      {"six between", xa + std::string(6, '\0') + xb, a, trailingText(xz)},
      {"four then text", xa + pad4 + "x", a, trailingText(xz)},
      {"other checks", xzOf(a, LZMA_CHECK_NONE) + xzOf(b, LZMA_CHECK_SHA256) + xzOf(a, LZMA_CHECK_CRC32),
       a + b + a, ""},
  };
  for (const Case &c : cases) {
    for (size_t chunk : {size_t(1), SIZE_MAX}) {
      SCOPED_TRACE(std::string(c.id) + ", chunk " + std::to_string(chunk));
      Decoded d = decode(c.bytes, xz.name, chunk);
      EXPECT_EQ(d.failure, c.failure);
      EXPECT_TRUE(d.bytes == c.text);
    }
  }
}

// --- zstd in particular ---------------------------------------------------------------

#ifdef NORVELIO_HAVE_ZSTD
// Skippable frames first (as the parallel zstd writes them), between and
// after frames; frames without a checksum; a checksum that does not match.
TEST_F(DecodeTest, ZstdFramesAndSkippableFrames) {
  std::string a = sampleText(100000, 1), b = sampleText(3000, 2);
  std::string bytes = zstdSkippable("abcd") + zstdOf(a) + zstdSkippable("", 15) + zstdOf(b, false) +
                      zstdSkippable(std::string(300, 'q'), 3);
  for (size_t chunk : {size_t(1), size_t(7), SIZE_MAX}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    Decoded d = decode(bytes, "x.zst", chunk);
    EXPECT_EQ(d.failure, "");
    EXPECT_TRUE(d.bytes == a + b);
  }
  std::string bad = zstdOf(a);
  bad[bad.size() - 2] ^= 1;
  Decoded d = decode(bad, "x.zst");
  EXPECT_EQ(d.failure, "'x.zst' is corrupt: Restored data doesn't match checksum (zstd)");
}
#else
TEST_F(DecodeTest, ZstdInputIsRefusedWithoutZstdSupport) {
  std::string frame = readFile(NORVELIO_TEST_DATA "/decode/sets.gmt.zst");
  std::string skippable = readFile(NORVELIO_TEST_DATA "/decode/sets.pzstd.gmt.zst");
  for (const std::string &bytes : {frame, skippable, std::string("\x28\xb5\x2f\xfd")}) {
    Decoded d = decode(bytes, "x.gmt.zst");
    EXPECT_EQ(d.bytes, "");
    EXPECT_EQ(d.failure,
              "'x.gmt.zst' is compressed with zstd, and this build of norvelIO has no zstd support");
  }
}
#endif

// --- Files written by the command-line compressors ---------------------------------

// gzip -9, bzip2, xz and zstd (and the parallel zstd, which starts with a
// skippable frame) on a small gene-set file; their concatenation with
// themselves as several streams.
TEST_F(DecodeTest, FilesOfTheCommandLineCompressors) {
  std::string text = readFile(NORVELIO_TEST_DATA "/decode/sets.gmt");
  std::vector<std::string> files = {"sets.gmt.gz", "sets.gmt.bz2", "sets.gmt.xz"};
#ifdef NORVELIO_HAVE_ZSTD
  files.push_back("sets.gmt.zst");
  files.push_back("sets.pzstd.gmt.zst");
#endif
  for (const std::string &file : files) {
    std::string packed = readFile(NORVELIO_TEST_DATA "/decode/" + file);
    for (size_t chunk : {size_t(1), SIZE_MAX}) {
      SCOPED_TRACE(file + ", chunk " + std::to_string(chunk));
      Decoded d = decode(packed, file.c_str(), chunk);
      EXPECT_EQ(d.failure, "");
      EXPECT_EQ(d.bytes, text);
      d = decode(packed + packed, file.c_str(), chunk);
      EXPECT_EQ(d.failure, "");
      EXPECT_EQ(d.bytes, text + text);
    }
  }
}

// --- Memory that cannot be had -------------------------------------------------------

// Each allocation of a decoder (its block, the library's state, the
// library's tables as it meets them) is failed in turn: each failure is
// reported through die naming the decoder and the input, and nothing is
// left behind.
TEST_F(DecodeTest, MemoryFailuresNameTheDecoder) {
  std::string text = sampleText(100000, 8);
  for (const Codec &c : codecs()) {
    std::string packed = c.compress(text) + c.compress(text);
    std::string expected = std::string(c.format) + " decoder: not enough memory for '" + c.name + "'";
    int failures = 0;
    for (int failAt = 1;; failAt++) {
      SCOPED_TRACE(std::string(c.format) + ", allocation " + std::to_string(failAt));
      std::string message;
      Decoded d;
      norvelio::failAllocation(failAt);
      try {
        auto source = decodeByContent(std::make_unique<MemorySource>(packed, 1000), c.name);
        d = drain(*source, 1 << 16);
      } catch (const norvelio::Abandoned &e) {
        message = e.what();
      }
      int seen = norvelio::allocationsSeen();
      norvelio::failAllocation(0);
      if (message.empty()) {
        EXPECT_LT(seen, failAt) << "an allocation failed without a report";
        EXPECT_EQ(d.failure, "");
        EXPECT_TRUE(d.bytes == text + text);
        break;
      }
      EXPECT_EQ(message, expected);
      failures++;
      ASSERT_LT(failAt, 1000);
    }
    EXPECT_GE(failures, 2) << c.format << ": the block and the library's state at least";
    testsupport::clearConsoles();
  }
}



// --- Text encodings and names that say compressed ------------------------------------

// UTF-16 in either byte order, with its byte-order mark (as spreadsheets
// save "Unicode Text"), gives the same UTF-8 as the text itself, plain or
// compressed; a lone surrogate or a last odd byte fails after the text
// before it; UTF-32 is refused by name.  Every way of cutting the input
// into pieces gives the same.
TEST_F(DecodeTest, Utf16IsDecodedToUtf8) {
  // ASCII, two- and three-byte characters, and one beyond the BMP (a
  // surrogate pair).
  const std::string text = "SET\tdésc\tA\tβ\n" "G\t漢\t\xF0\x9F\xA7\xAC\n";
  const std::u16string units = u"SET\tdésc\tA\tβ\nG\t漢\t\U0001F9EC\n";
  auto utf16 = [](const std::u16string &u, bool bigEndian) {
    std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (char16_t c : u) {
      char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xff);
      bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
  };
  for (bool bigEndian : {false, true}) {
    std::string bytes = utf16(units, bigEndian);
    const std::string order = bigEndian ? "BE" : "LE";
    SCOPED_TRACE(order);
    for (size_t chunk : {size_t(1), size_t(3), SIZE_MAX})
      for (size_t readSize : {size_t(1), size_t(2), size_t(5), size_t(1) << 16}) {
        Decoded d = decode(bytes, "x.gmt", chunk, readSize);
        EXPECT_EQ(d.failure, "");
        EXPECT_EQ(d.bytes, text) << "chunk " << chunk << ", read " << readSize;
      }
    Decoded packed = decode(gzipOf(bytes), "x.gmt.gz");
    EXPECT_EQ(packed.bytes, text);
    // Faults, after the text before them.
    std::u16string lone = u"ab";
    lone += char16_t(0xd83e);
    lone += u"c";
    Decoded d = decode(utf16(lone, bigEndian), "x.gmt", 1, 1);
    EXPECT_EQ(d.bytes, "ab");
    EXPECT_EQ(d.failure, "'x.gmt' is corrupt: a lone surrogate (UTF-16" + order + ")");
    d = decode(utf16(u"ab", bigEndian) + "c", "x.gmt");
    EXPECT_EQ(d.bytes, "ab");
    EXPECT_EQ(d.failure, "'x.gmt' is corrupt: the text ends within a character (UTF-16" + order + ")");
  }
  // The mark alone is an empty text; FF FE 00 00 is UTF-32's mark.
  EXPECT_EQ(decode("\xff\xfe", "x.gmt").bytes, "");
  EXPECT_EQ(decode("\xfe\xff", "x.gmt").failure, "");
  for (std::string mark : {std::string("\xff\xfe\0\0", 4), std::string("\0\0\xfe\xff", 4)}) {
    Decoded d = decode(mark + "a\0\0\0", "x.gmt", 1);
    EXPECT_EQ(d.bytes, "");
    EXPECT_EQ(d.failure, "'x.gmt' is UTF-32 text, which norvelIO does not read: save it as UTF-8 (or UTF-16)");
  }
}

// A name that says compressed over bytes that are not: cut within the magic
// number (or empty) is truncated, a damaged magic number before binary
// bytes is corrupt, and plain text is read as text.  Without such a name,
// the same bytes pass through.
TEST_F(DecodeTest, NamesThatSayCompressedAreHeldToIt) {
  std::string gz = gzipOf(sampleText(2000, 3));
  std::string damaged = gz;
  damaged[0] = '\x1e';
  std::string bz = bzip2Of("x\n");
  bz[1] = 'Y';
  const struct {
    const char *name;
    std::string bytes;
    std::string failure;  // '%s' for the name; "" when read as it is
  } cases[] = {
      {"x.gmt.gz", "", "'%s' is truncated: the gzip data ends before the end of its stream"},
      {"x.GZ", "\x1f", "'%s' is truncated: the gzip data ends before the end of its stream"},
      {"x.gmt.gz", gz.substr(0, 2), "'%s' is truncated: the gzip data ends before the end of its stream"},
      {"x.gmt.gz", damaged, "'%s' is corrupt: invalid member header (gzip)"},
      {"x.gmt.bz2", "BZ", "'%s' is truncated: the bzip2 data ends before the end of its stream"},
      {"x.gmt.bz2", bz, "'%s' is corrupt: invalid stream header (bzip2)"},
      {"x.xz", std::string("\xfd" "7zX", 4), "'%s' is truncated: the xz data ends before the end of its stream"},
      {"x.gmt.gz", "SET\tdesc\tA\n", ""},
      {"x.gmt", damaged, ""},
      {"x.gmt", "", ""},
  };
  for (const auto &c : cases) {
    for (size_t chunk : {size_t(1), SIZE_MAX}) {
      SCOPED_TRACE(std::string(c.name) + " " + testing::PrintToString(c.bytes.substr(0, 8)));
      Decoded d = decode(c.bytes, c.name, chunk);
      if (c.failure.empty()) {
        EXPECT_EQ(d.failure, "");
        EXPECT_EQ(d.bytes, c.bytes);
      } else {
        EXPECT_EQ(d.bytes, "");
        char expected[256];
        snprintf(expected, sizeof expected, c.failure.c_str(), c.name);
        EXPECT_EQ(d.failure, expected);
      }
    }
  }
}

}  // namespace
