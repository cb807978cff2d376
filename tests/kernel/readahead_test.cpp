// Reading ahead on a worker thread: the reader gets exactly what the source
// gives, in order, across the worker's blocks, with the worker started at
// the first byte or part-way; a failure, an exception or a die of the
// source reaches the reader after exactly the bytes before it, on the
// reader's thread; a reader that stops early stops the worker.

#include "io/readahead.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kernel_test.h"
#include "memory_source.h"

namespace {

using norvelio::readAhead;
using testsupport::drain;
using testsupport::MemorySource;

constexpr size_t kMB = size_t(1) << 20;

std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char &c : bytes) c = static_cast<char>(random());
  return bytes;
}

class ReadAheadTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    MemorySource::live = 0;
  }
  void TearDown() override {
    norvelio::readAheadAfterSet(kMB);
    EXPECT_EQ(MemorySource::live, 0) << "the source was not released";
    KernelTest::TearDown();
  }
};

// Sizes around the worker's 1 MB blocks; reads smaller, equal and larger
// than a block; the worker from the first byte, after a few bytes, after
// two blocks, and never.
TEST_F(ReadAheadTest, GivesTheBytesInOrder) {
  std::string data = randomBytes(5 * kMB + 12345, 1);
  for (size_t after : {size_t(0), size_t(7), 2 * kMB, SIZE_MAX}) {
    for (size_t size : {size_t(0), size_t(1), kMB - 1, kMB, kMB + 1, 4 * kMB, data.size()}) {
      for (std::vector<size_t> reads :
           {std::vector<size_t>{1 << 18}, {3 * kMB}, {1, 777, 65536}}) {
        SCOPED_TRACE("after " + std::to_string(after) + ", size " + std::to_string(size) +
                     ", read " + std::to_string(reads.back()));
        norvelio::readAheadAfterSet(after);
        auto source = readAhead(std::make_unique<MemorySource>(data.substr(0, size), 100003));
        testsupport::Drained r = drain(*source, reads);
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(r.bytes.size(), size);
        EXPECT_TRUE(r.bytes == data.substr(0, size)) << "bytes differ";
        EXPECT_EQ(r.consumed, size);
      }
    }
  }
}

// Where the source fails, throws or dies: at the start, within the first
// block, at and around a block boundary, near the end.
const std::vector<size_t> kEndPoints = {0, 1, kMB - 1, kMB, kMB + 1, 3 * kMB + 17};

TEST_F(ReadAheadTest, FailureComesAfterTheBytesBeforeIt) {
  std::string data = randomBytes(4 * kMB, 2);
  for (size_t after : {size_t(0), 2 * kMB}) {
    for (size_t at : kEndPoints) {
      SCOPED_TRACE("after " + std::to_string(after) + ", fails at " + std::to_string(at));
      norvelio::readAheadAfterSet(after);
      auto raw = std::make_unique<MemorySource>(data, 65536);
      raw->failAt(at, "getLine: read error: Input/output error");
      auto source = readAhead(std::move(raw));
      testsupport::Drained r = drain(*source, {1 << 18});
      EXPECT_EQ(r.failure, "getLine: read error: Input/output error");
      EXPECT_TRUE(r.bytes == data.substr(0, at)) << "got " << r.bytes.size() << " bytes";
      EXPECT_EQ(r.consumed, at);
    }
  }
}

// An exception or a die of the source on the worker reaches the reader
// once it has had every byte before it: the exception as it was thrown,
// the die as a die of the reader's thread, printed once, by that thread.
TEST_F(ReadAheadTest, ExceptionsAndDieReachTheReaderAtTheirPlace) {
  std::string data = randomBytes(4 * kMB, 3);
  norvelio::readAheadAfterSet(0);
  for (size_t at : kEndPoints) {
    for (bool dies : {false, true}) {
      SCOPED_TRACE(std::string(dies ? "dies" : "throws") + " at " + std::to_string(at));
      testsupport::clearConsoles();
      auto raw = std::make_unique<MemorySource>(data, 65536);
      if (dies)
        raw->dieAt(at, "xz decoder: not enough memory for 'big.gct.xz'");
      else
        raw->throwAt(at);
      auto source = readAhead(std::move(raw));
      std::string got;
      std::vector<char> buffer(100000);
      std::string caught;
      try {
        for (size_t n; (n = source->read(buffer.data(), buffer.size())) > 0;)
          got.append(buffer.data(), n);
        ADD_FAILURE() << "the source's end was not raised";
      } catch (const norvelio::Abandoned &e) {
        caught = std::string("die: ") + e.what();
      } catch (const std::runtime_error &e) {
        caught = std::string("exception: ") + e.what();
      }
      EXPECT_EQ(caught, dies ? "die: xz decoder: not enough memory for 'big.gct.xz'"
                             : "exception: the source beneath throws");
      EXPECT_TRUE(got == data.substr(0, at)) << "got " << got.size() << " bytes";
      EXPECT_EQ(testsupport::errConsole(),
                dies ? "PROBLEM: xz decoder: not enough memory for 'big.gct.xz'\n" : "");
    }
  }
  testsupport::clearConsoles();
}

// A reader that stops early (an error or an interrupt above it) releases
// the source while the worker waits for room or is still reading.
TEST_F(ReadAheadTest, ReleasedPartWay) {
  std::string data = randomBytes(12 * kMB, 4);
  norvelio::readAheadAfterSet(0);
  for (size_t taken : {size_t(0), size_t(1), 5 * kMB}) {
    SCOPED_TRACE("released after " + std::to_string(taken) + " bytes");
    auto source = readAhead(std::make_unique<MemorySource>(data, 4096));
    std::string got;
    std::vector<char> buffer(1 << 16);
    while (got.size() < taken) {
      size_t n = source->read(buffer.data(), std::min(buffer.size(), taken - got.size()));
      ASSERT_GT(n, 0u);
      got.append(buffer.data(), n);
    }
    EXPECT_TRUE(got == data.substr(0, taken));
    source.reset();
    EXPECT_EQ(MemorySource::live, 0);
  }
}

// A source that never gives a byte, waiting as a stalled pipe does: it
// runs its thread's checkpoint every few milliseconds.
class StalledSource : public norvelio::ByteSource {
 public:
  static std::atomic<int> live;
  StalledSource() { live++; }
  ~StalledSource() override { live--; }
  size_t read(char *, size_t) override {
    for (;;) {
      norvelio::readCheckpoint();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  const char *failure() const override { return nullptr; }
  unsigned long long consumed() const override { return 0; }
};
std::atomic<int> StalledSource::live{0};

// While the worker waits on a stalled source, the reader's own checkpoint
// runs (an interrupt on R's thread) and may end the read; releasing the
// source then stops the waiting worker instead of waiting for a byte.
TEST_F(ReadAheadTest, AReaderWaitingOnAStalledWorkerReachesItsCheckpoint) {
  norvelio::readAheadAfterSet(0);
  auto source = readAhead(std::make_unique<StalledSource>());
  int calls = 0;
  auto interrupt = [](void *data) {
    if (++*static_cast<int *>(data) == 3) throw std::runtime_error("interrupted");
  };
  {
    norvelio::ReadCheckpointScope scope(interrupt, &calls);
    char buffer[16];
    EXPECT_THROW(source->read(buffer, sizeof buffer), std::runtime_error);
  }
  EXPECT_EQ(calls, 3);
  source.reset();
  EXPECT_EQ(StalledSource::live, 0);
}

}  // namespace
