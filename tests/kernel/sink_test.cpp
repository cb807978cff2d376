// The writers' sink: round trips of every compression through pieces of
// every size (one larger than a block among them), each of its system
// calls failing in turn, an exception from the block hook, memory that
// cannot be had, and the exit of the process part-way: after each the old
// target is whole and nothing is left beside it.  Also permissions kept,
// links followed, devices written in place, refused targets.  Built twice,
// like the decoders (see CMakeLists.txt): without libzstd a ".zst" target
// is refused.

#include "io/sink.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/allocseam.h"
#include "io/decode.h"
#include "kernel_test.h"
#include "memory_source.h"

namespace {

using norvelio::Sink;

// A folder of its own, removed with what is in it (no subfolders).
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/norvelio-sink-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~TempDir() {
    for (const std::string &e : entries()) unlink((path_ + "/" + e).c_str());
    rmdir(path_.c_str());
  }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }
  // The names in the folder, hidden ones included, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR *d = opendir(path_.c_str());
    if (d == nullptr) return names;
    while (struct dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What a reader gets of the file: its bytes decoded by their content.
std::string decoded(const std::string &path) {
  auto source = norvelio::decodeByContent(std::make_unique<testsupport::MemorySource>(readFile(path)),
                                          path.c_str());
  testsupport::Drained d = testsupport::drain(*source, {1 << 16});
  EXPECT_EQ(d.failure, "") << path;
  return d.bytes;
}

// Lines of text, the same for the same size.
std::string sampleText(size_t size) {
  std::mt19937 random(7);
  std::string text;
  while (text.size() < size) {
    text += "SET_" + std::to_string(random() % 100000) + "\tdescription";
    for (unsigned g = random() % 40; g > 0; g--) text += "\tG" + std::to_string(random() % 5000);
    text += '\n';
  }
  return text;
}

// The text through a sink, in pieces of the sizes given in turn, by room
// and advance or by put.
void writeThrough(const std::string &target, const std::string &text,
                  std::vector<size_t> pieces = {1, 7, 4096, Sink::kBlockSize + 3, 65536}) {
  Sink sink(target.c_str(), "GMT");
  size_t at = 0;
  for (size_t i = 0; at < text.size(); i++) {
    size_t n = std::min(pieces[i % pieces.size()], text.size() - at);
    if (i % 2 == 0) {
      char *p = sink.room(n);
      memcpy(p, text.data() + at, n);
      sink.advance(p + n);
    } else {
      sink.put(text.data() + at, n);
    }
    at += n;
  }
  sink.commit();
}

// Bytes no compressor can shrink.
std::string randomBytes(size_t size) {
  std::mt19937 random(11);
  std::string bytes(size, '\0');
  for (char &c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string modeOf(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "missing";
  char text[8];
  snprintf(text, sizeof text, "%04o", st.st_mode & 07777);
  return text;
}

struct Form {
  const char *ending;
  std::string magic;
};

void PrintTo(const Form &form, std::ostream *os) { *os << (form.ending[0] ? form.ending : "plain"); }

std::vector<Form> forms() {
  std::vector<Form> f = {{"", ""},
                         {".gz", "\x1f\x8b"},
                         {".bz2", "BZh"},
                         {".xz", std::string("\xfd" "7zXZ\0", 6)},
                         {".GZ", "\x1f\x8b"}};
#ifdef NORVELIO_HAVE_ZSTD
  f.push_back({".zst", "\x28\xb5\x2f\xfd"});
#endif
  return f;
}

class SinkForm : public KernelTest, public ::testing::WithParamInterface<Form> {};

TEST_P(SinkForm, RoundTripsThroughPiecesOfEverySize) {
  TempDir dir;
  std::string target = dir / (std::string("sets.gmt") + GetParam().ending);
  std::string text = sampleText(Sink::kBlockSize * 3 / 2);
  writeThrough(target, text);
  EXPECT_EQ(readFile(target).compare(0, GetParam().magic.size(), GetParam().magic), 0);
  EXPECT_EQ(decoded(target), text);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"sets.gmt" + std::string(GetParam().ending)});
  // Nothing at all is a file of nothing (an empty stream when compressed).
  writeThrough(target, "");
  EXPECT_EQ(decoded(target), "");
  if (GetParam().magic.empty()) EXPECT_EQ(readFile(target), "");
}

TEST_P(SinkForm, EachFailingCallLeavesTheOldFileAndNothingElse) {
  TempDir dir;
  std::string name = std::string("sets.gmt") + GetParam().ending;
  std::string target = dir / name;
  writeFile(target, "old content\n");
  // More than one write whatever the form: text beyond two blocks, or
  // compressed output beyond two of the encoder's blocks.
  std::string text = GetParam().magic.empty() ? sampleText(Sink::kBlockSize * 5 / 2)
                                              : randomBytes(size_t(700) << 10);
  int failures = 0;
  for (int n = 1;; n++) {
    norvelio::failSinkCall(n);
    bool died = false;
    try {
      writeThrough(target, text);
    } catch (const norvelio::Abandoned &e) {
      died = true;
      std::string message = e.what();
      EXPECT_NE(message.find("'" + target + "'"), std::string::npos) << message;
      EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    }
    norvelio::failSinkCall(0);
    if (!died) break;
    failures++;
    ASSERT_EQ(readFile(target), "old content\n") << "call " << n;
    ASSERT_EQ(dir.entries(), std::vector<std::string>{name}) << "call " << n;
  }
  // The creation, at least two writes, the close and the rename.
  EXPECT_GE(failures, 5);
  EXPECT_EQ(decoded(target), text);
}

INSTANTIATE_TEST_SUITE_P(Forms, SinkForm, ::testing::ValuesIn(forms()),
                         [](const ::testing::TestParamInfo<Form> &info) {
                           std::string e = info.param.ending;
                           return e.empty() ? std::string("plain")
                                            : e.substr(1) + (e == ".GZ" ? "_upper" : "");
                         });

class SinkTest : public KernelTest {};

TEST_F(SinkTest, AnExceptionOrMissingMemoryAbandonsTheWrite) {
  TempDir dir;
  std::string target = dir / "m.gct.gz";
  writeFile(target, "old content\n");
  {
    Sink sink(target.c_str(), "GCT");
    sink.setBlockHook([](void *) { throw std::runtime_error("interrupted"); }, nullptr);
    EXPECT_THROW(
        {
          for (int i = 0; i < 300000; i++) sink.put("row\t1.5\t2.25\n");
        },
        std::runtime_error);
  }
  EXPECT_EQ(readFile(target), "old content\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"m.gct.gz"});

  // The block and the compressors' own memory (the libraries allocate
  // through their own defaults): each allocation of the sink failing in turn.
  for (int n = 1; n <= 2; n++) {
    norvelio::failAllocation(n);
    std::string message = dieMessage([&] { writeThrough(target, "a\tb\n"); });
    norvelio::failAllocation(0);
    EXPECT_NE(message.find("not enough memory"), std::string::npos) << message;
    EXPECT_EQ(readFile(target), "old content\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"m.gct.gz"});
  }
}

TEST_F(SinkTest, KeepsPermissionsAndFollowsLinks) {
  TempDir dir;
  std::string target = dir / "t.gmt";
  writeFile(target, "old\n");
  chmod(target.c_str(), 0604);
  writeThrough(target, "new\n");
  EXPECT_EQ(readFile(target), "new\n");
  EXPECT_EQ(modeOf(target), "0604");

  // A new file gets what creating it would give.
  mode_t mask = umask(022);
  writeThrough(dir / "fresh.gmt", "x\n");
  umask(mask);
  EXPECT_EQ(modeOf(dir / "fresh.gmt"), "0644");

  // A chain of links, relative and absolute: the file at its end is
  // replaced, each link stays.
  ASSERT_EQ(symlink("t.gmt", (dir / "first").c_str()), 0);
  ASSERT_EQ(symlink((dir / "first").c_str(), (dir / "second").c_str()), 0);
  writeThrough(dir / "second", "through links\n");
  EXPECT_EQ(readFile(target), "through links\n");
  EXPECT_EQ(modeOf(target), "0604");
  struct stat st;
  ASSERT_EQ(lstat((dir / "second").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // A dangling link: the file it names is created.
  ASSERT_EQ(symlink("later.gmt", (dir / "dangling").c_str()), 0);
  writeThrough(dir / "dangling", "later\n");
  EXPECT_EQ(readFile(dir / "later.gmt"), "later\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dangling", "first", "fresh.gmt", "later.gmt",
                                                      "second", "t.gmt"}));
  // A loop of links is refused.
  ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
  EXPECT_NE(dieMessage([&] { writeThrough(dir / "loop", "x"); })
                .find("cannot be created for writing: Too many levels of symbolic links"),
            std::string::npos);
}

TEST_F(SinkTest, DevicesAreWrittenInPlaceAndBadTargetsRefused) {
  writeThrough("/dev/null", sampleText(Sink::kBlockSize + 10));
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(dieMessage([] { writeThrough("/dev/full", "a\n"); }),
              "Error writing GMT file '/dev/full': No space left on device");
    EXPECT_EQ(dieMessage([] { writeThrough("/dev/full", sampleText(Sink::kBlockSize * 2)); }),
              "Error writing GMT file '/dev/full': No space left on device");
  }
  TempDir dir;
  EXPECT_EQ(dieMessage([&] { writeThrough(dir / ".", "a"); }),
            "File '" + (dir / ".") + "' cannot be created for writing: Is a directory");
  EXPECT_EQ(dieMessage([&] { writeThrough(dir / "missing/x.gmt", "a"); }),
            "File '" + (dir / "missing/x.gmt") + "' cannot be created for writing: No such file or directory");
  if (geteuid() != 0) {  // root may write anywhere
    writeFile(dir / "locked", "old\n");
    chmod((dir / "locked").c_str(), 0444);
    EXPECT_EQ(dieMessage([&] { writeThrough(dir / "locked", "a"); }),
              "File '" + (dir / "locked") + "' cannot be created for writing: Permission denied");
    EXPECT_EQ(readFile(dir / "locked"), "old\n");
  }
#ifndef NORVELIO_HAVE_ZSTD
  EXPECT_EQ(dieMessage([&] { writeThrough(dir / "x.zst", "a"); }),
            "Error writing GMT file '" + (dir / "x.zst") +
                "': this build of norvelIO has no zstd support");
#endif
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

TEST_F(SinkTest, TheNewFileGoesWhenTheProcessExitsBeforeTheCommit) {
  TempDir dir;
  writeFile(dir / "t.gmt", "old\n");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    norvelio::AbandonScope scope;
    try {
      Sink *sink = new Sink((dir / "t.gmt").c_str(), "GMT");
      sink->put(sampleText(Sink::kBlockSize * 2).c_str());
      exit(dir.entries().size() == 2 ? 0 : 3);  // the new file stood beside the old one
    } catch (...) {
      _exit(4);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(dir / "t.gmt"), "old\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.gmt"});
}

// Two writers and a process that moves other files over the target, all at
// once: whatever happens to the target between the sink's looks at it, a
// regular file is never written in place, so a reader only ever sees one
// whole file, never an empty or cut one.
TEST_F(SinkTest, RacingWritersAndRenamesNeverLeaveACutFile) {
  TempDir dir;
  const std::string target = dir / "t.gmt";
  // Each text spans several writes of the sink, so that a file written in
  // place would be seen cut.
  const std::string texts[] = {std::string(3 * Sink::kBlockSize / 2, 'a'),
                               std::string(3 * Sink::kBlockSize / 2, 'b'),
                               std::string("c\n")};
  writeFile(target, texts[2]);
  constexpr int kRounds = 200;
  std::vector<pid_t> children;
  for (int w = 0; w < 3; w++) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child != 0) {
      children.push_back(child);
      continue;
    }
    norvelio::AbandonScope scope;
    try {
      for (int round = 0; round < kRounds; round++) {
        if (w < 2) {
          Sink sink(target.c_str(), "GMT");
          // A pause after each block widens the time a reader could see
          // the file part-written.
          sink.setBlockHook([](void *) { usleep(200); }, nullptr);
          sink.put(texts[w].data(), texts[w].size());
          sink.commit();
        } else {  // plain mv of whole files over the target
          for (int k = 0; k < 20; k++) {
            const std::string moved = dir / ("moved" + std::to_string(k));
            writeFile(moved, texts[2]);
            if (rename(moved.c_str(), target.c_str()) != 0) _exit(5);
          }
        }
      }
      _exit(0);
    } catch (...) {
      _exit(4);
    }
  }
  int cut = 0, reads = 0;
  for (bool running = true; running;) {
    std::string seen = readFile(target);
    reads++;
    if (seen != texts[0] && seen != texts[1] && seen != texts[2]) cut++;
    running = false;
    for (pid_t child : children) running = running || waitpid(child, nullptr, WNOHANG) == 0;
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(cut, 0) << "of " << reads << " reads";
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.gmt"});
}

}  // namespace
