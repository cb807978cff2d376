// Reading a byte source ahead of its reader, on a thread of its own.
//
// Internal to the module (not exported, not in the public headers).
//
// Decoding a compressed input costs about as much as parsing its text.
// readAhead puts a decoder on a worker thread that fills a few blocks
// ahead of the line source, so that the two overlap.  What the reader
// sees is exactly what the source alone would give: the same bytes in the
// same order, its failure once every byte before it has been handed out,
// and an exception or a die of the source raised on the reader's thread at
// the same point of the bytes.  The worker never calls R: on it die only
// throws (see diagnostics/abandon.h), and the reader's thread reports.
#ifndef NORVELIO_KERNEL_IO_READAHEAD_H
#define NORVELIO_KERNEL_IO_READAHEAD_H

#include <cstddef>
#include <memory>

#include "bytesource.h"

namespace norvelio {

// Wraps source.  The first bytes are read on the caller's thread, so a
// small input never starts a thread; past them the worker starts.  When no
// thread or no buffer can be had, the source is read on the caller's
// thread to the end.
std::unique_ptr<ByteSource> readAhead(std::unique_ptr<ByteSource> source);

// How many bytes are read on the caller's thread before the worker starts
// (1 MB unless changed); tests set 0 to have the worker read everything.
void readAheadAfterSet(size_t bytes);

}  // namespace norvelio

#endif
