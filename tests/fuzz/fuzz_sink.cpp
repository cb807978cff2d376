// The writers' sink on any bytes.  Input: three control bytes, then the
// bytes to write.
//   byte 0, bits 0-2: the form (plain, .gz, .bz2, .xz, .zst, plain again);
//           bits 3-7: which of the sink's system calls fails (0: none)
//   byte 1: the pieces handed to the sink are at most 1 << (bits 0-3)
//           bytes; bit 4: room/advance instead of put
//   byte 2, bits 0-4: the bytes are written 1 << bits times over, so that
//           blocks fill and spill (up to 1.5 times the sink's block)
// Whatever the bytes and wherever a call fails, the target holds either
// its old content or exactly the bytes written, as a reader decodes it,
// and nothing else is left in its folder.

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "diagnostics/allocseam.h"
#include "fuzz_support.h"
#include "io/decode.h"
#include "io/sink.h"

namespace {

class StringSource : public norvelio::ByteSource {
 public:
  explicit StringSource(std::string data) : data_(std::move(data)) {}
  size_t read(char *buffer, size_t capacity) override {
    size_t n = std::min(capacity, data_.size() - pos_);
    memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  const char *failure() const override { return nullptr; }
  unsigned long long consumed() const override { return pos_; }

 private:
  std::string data_;
  size_t pos_ = 0;
};

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string decoded(const std::string &path) {
  auto source = norvelio::decodeByContent(std::make_unique<StringSource>(readFile(path)), "fuzz");
  std::string bytes;
  char buffer[1 << 16];
  for (size_t n; (n = source->read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  FUZZ_CHECK(source->failure() == nullptr);
  return bytes;
}

int entries(const std::string &dir) {
  int n = 0;
  DIR *d = opendir(dir.c_str());
  while (struct dirent *e = readdir(d)) n += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
  closedir(d);
  return n;
}

// A folder of its own for each input, removed at its end.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/norvelio-fuzz-sink-XXXXXX";
    if (mkdtemp(name) == nullptr) abort();
    path_ = name;
  }
  ~Folder() { rmdir(path_.c_str()); }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input input(data, size);
  uint8_t form = input.byte(), pieces = input.byte(), repeat = input.byte();
  std::string bytes = input.rest();
  static const char *const kEndings[] = {"", ".gz", ".bz2", ".xz", ".zst", ""};
  const char *ending = kEndings[(form & 7) % 6];
#ifndef NORVELIO_HAVE_ZSTD
  if (strcmp(ending, ".zst") == 0) ending = ".gz";
#endif
  Folder folder;
  std::string target = folder.path() + "/target" + ending;
  {
    std::ofstream(target, std::ios::binary) << "old content";
  }
  // A text that begins with a letter: the reader takes a byte-order mark or
  // a compressed format's magic number at the start for what it says (a
  // UTF-16 text is given as UTF-8), and the check is of the bytes.
  std::string whole = bytes.empty() ? "" : "x";
  const size_t longest = norvelio::Sink::kBlockSize * 3 / 2;
  for (long k = 1L << (repeat & 31); k > 0 && !bytes.empty() && whole.size() < longest; k--) whole += bytes;
  size_t most = size_t(1) << (pieces & 15);

  fuzz::Balance balance;
  norvelio::failSinkCall(form >> 3);
  bool returned = fuzz::guarded([&] {
    norvelio::Sink sink(target.c_str(), "GMT");
    for (size_t at = 0; at < whole.size();) {
      size_t n = std::min(most, whole.size() - at);
      if (pieces & 16) {
        char *p = sink.room(n);
        memcpy(p, whole.data() + at, n);
        sink.advance(p + n);
      } else {
        sink.put(whole.data() + at, n);
      }
      at += n;
    }
    sink.commit();
  });
  norvelio::failSinkCall(0);
  balance.check();
  if (returned)
    FUZZ_CHECK(decoded(target) == whole);
  else
    FUZZ_CHECK(readFile(target) == "old content");
  FUZZ_CHECK(entries(folder.path()) == 1);
  unlink(target.c_str());
  return 0;
}
