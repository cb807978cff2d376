// Decoding byte sources: the bytes of a compressed input, decoded while it
// is read.
//
// Internal to the module (not exported, not in the public headers).
//
// decodeByContent looks at the first bytes of a source and, when they are
// the magic number of a compressed format, puts a decoder over it:
//   gzip   1F 8B                  zlib, or ISA-L's inflate where the build
//                                 has it (NORVELIO_HAVE_ISAL); both give the
//                                 same bytes and the same failures
//   bzip2  "BZh" and a digit 1-9  libbz2
//   xz     FD 37 7A 58 5A 00      liblzma
//   zstd   28 B5 2F FD, or a      libzstd (NORVELIO_HAVE_ZSTD); a build
//          skippable frame        without it fails such an input with a
//          5? 2A 4D 18            message saying so
// Anything else, an empty input and an input shorter than a magic number
// included, passes through: the source gives exactly the raw bytes.  The
// name of the input decides only against a plain reading: a name ending in
// .gz, .gzip, .bgz, .bz2, .xz, .zst or .zstd over bytes that are empty or
// a beginning of that format's magic number fails as truncated, and over
// bytes that are no magic number and hold a control character in their
// first 512 (a damaged magic number) as corrupt; plain text under such a
// name passes through.
//
// Over the decompressed bytes, a UTF-16 byte-order mark (FF FE, FE FF)
// makes the text UTF-16, given as UTF-8 without its mark; a UTF-32 mark
// (FF FE 00 00, 00 00 FE FF) fails the input:
//   '<name>' is UTF-32 text, which norvelIO does not read: save it as
//     UTF-8 (or UTF-16)
//   '<name>' is corrupt: a lone surrogate (UTF-16LE)   (or UTF-16BE)
//   '<name>' is corrupt: the text ends within a character (UTF-16LE)
//
// The first bytes are read at the first read (or the first call of
// decodes()), not when the source is made, and only as many as may still
// begin a magic number or a mark: a pipe's first short line is not held
// back, and the wait for it happens where the reader looks up from reads.
//
// A decoder reads the compressed bytes from the source beneath in blocks of
// kDecodeBlockSize into one buffer and decodes them straight into the
// caller's buffer; its memory is that block and the library's own state.
// Streams of the same kind one after another (gzip members as bgzip writes
// them or `cat a.gz b.gz` makes them, bzip2 streams as the parallel bzip2
// writes them, xz streams with their zero padding, zstd frames and
// skippable frames) decode as their concatenation.
//
// Failures, each reported through failure() once the bytes decoded before
// it have been handed out, with the input's name between quotes:
//   '<name>' is truncated: the <format> data ends before the end of its stream
//   '<name>' is corrupt: <reason> (<format>)
//   '<name>' has data after the end of its <format> stream
//     (anything after a complete stream that does not begin another one
//     of the same kind, zero bytes included; xz allows its own padding)
//   '<name>' is compressed with zstd, and this build of norvelIO has no
//     zstd support
// A failure of the source beneath is passed on as its own text.  Memory the
// libraries cannot have is reported through die as "<format> decoder: not
// enough memory for '<name>'".
//
// consumed() is the source beneath's: the bytes taken from the file, which
// for a decoder are compressed bytes.  Everything a source holds is freed
// by its destructor, on every road (an exception thrown by the source
// beneath included).
#ifndef NORVELIO_KERNEL_IO_DECODE_H
#define NORVELIO_KERNEL_IO_DECODE_H

#include <cstddef>
#include <memory>

#include "bytesource.h"

namespace norvelio {

constexpr size_t kDecodeBlockSize = size_t(1) << 18;

// The source that gives the decoded bytes of raw (or raw's bytes when they
// are not compressed).  name is the input as the user gave it ("-" for
// standard input), used in messages and in the check of names above.
std::unique_ptr<ByteSource> decodeByContent(std::unique_ptr<ByteSource> raw, const char *name);

// The compressed format whose whole magic number (above) the n bytes at p
// begin with, "gzip", "bzip2", "xz" or "zstd"; null when none: the choice
// decodeByContent makes, for a caller that holds the first bytes itself.
const char *compressionOf(const unsigned char *p, size_t n);

}  // namespace norvelio

#endif
