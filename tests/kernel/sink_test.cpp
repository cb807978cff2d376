// The writers' sink: round trips of every compression through pieces of
// every size (one larger than a block among them), each of its system
// calls failing in turn, an exception from the checkpoint, memory that
// cannot be had, the exit of the process part-way and its end by a
// signal: after each the old target is whole and nothing is left beside
// it.  Also permissions kept, links followed (and refused where another
// user may have planted them), devices and FIFOs written in place and
// waited on, the standard output, descriptors kept from commands,
// leftovers of dead processes removed, refused targets.  Built twice,
// like the decoders (see CMakeLists.txt): without libzstd a ".zst" target
// is refused.

#include "io/sink.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/allocseam.h"
#include "io/bytesource.h"
#include "io/decode.h"
#include "io/linesource.h"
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
    norvelio::ReadCheckpointScope interrupt([](void *) { throw std::runtime_error("interrupted"); },
                                            nullptr);
    Sink sink(target.c_str(), "GCT");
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
          // A pause after each block widens the time a reader could see
          // the file part-written.
          norvelio::ReadCheckpointScope pause([](void *) { usleep(200); }, nullptr);
          Sink sink(target.c_str(), "GMT");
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

// --- Waiting in place, descriptors, signals, leftovers, links ---------------

// A checkpoint that throws at its n-th call, counting its calls.
struct Stopper {
  static int calls;
  static int stopAt;
  static void at(void *) {
    if (++calls == stopAt) throw std::runtime_error("interrupted");
  }
};
int Stopper::calls = 0;
int Stopper::stopAt = 0;

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

TEST_F(SinkTest, AFifoIsWaitedOnAtTheCheckpointAndItsReaderMayGo) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = sampleText(3 * Sink::kBlockSize);

  // No reader: the open waits, the checkpoint runs every 50 ms, and the
  // checkpoint's throw ends the wait.
  Stopper::calls = 0;
  Stopper::stopAt = 4;
  auto started = std::chrono::steady_clock::now();
  {
    norvelio::ReadCheckpointScope stop(&Stopper::at, nullptr);
    EXPECT_THROW(writeThrough(fifo, text), std::runtime_error);
  }
  EXPECT_EQ(Stopper::calls, 4);
  EXPECT_LT(secondsSince(started), 2.0);

  // A reader that never reads: the writes wait for room, and the
  // checkpoint ends them as well.
  int idle = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(idle, 0);
  Stopper::calls = 0;
  Stopper::stopAt = 5;
  started = std::chrono::steady_clock::now();
  {
    norvelio::ReadCheckpointScope stop(&Stopper::at, nullptr);
    EXPECT_THROW(writeThrough(fifo, text), std::runtime_error);
  }
  EXPECT_EQ(Stopper::calls, 5);
  EXPECT_LT(secondsSince(started), 2.0);
  close(idle);

  // A reader that comes late and reads slowly gets the whole text.
  std::string got;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int fd = open(fifo.c_str(), O_RDONLY);
    char buffer[1 << 16];
    for (ssize_t k; (k = read(fd, buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<size_t>(k));
      if (got.size() < (size_t(1) << 20)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(fd);
  });
  writeThrough(fifo, text);
  reader.join();
  EXPECT_EQ(got, text);

  // A reader that goes away: a write error, not SIGPIPE (which would end
  // this program).
  int leaving = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(leaving, 0);
  std::string message = dieMessage([&] {
    Sink sink(fifo.c_str(), "GMT");
    close(leaving);
    sink.put(text.data(), text.size());
    sink.commit();
  });
  EXPECT_EQ(message, "Error writing GMT file '" + fifo + "': Broken pipe");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"fifo"});
}

// What a command the process starts holds open: the targets of its
// descriptors, as the command itself lists them.
std::string heldByACommand(const TempDir &dir) {
  const std::string out = dir / "held.txt";
  std::string command = "for f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + out + "'; true";
  EXPECT_EQ(system(command.c_str()), 0);
  std::string held = readFile(out);
  unlink(out.c_str());
  return held;
}

TEST_F(SinkTest, NoDescriptorReachesACommandTheProcessStarts) {
  if (access("/proc/self/fd", R_OK) != 0) GTEST_SKIP() << "no /proc/self/fd here";
  TempDir dir;
  const std::string input = dir / "input.gmt";
  writeFile(input, sampleText(1000));
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int fifoReader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // the test's own
  ASSERT_GE(fifoReader, 0);
  // A reader's file, a sink's new file and a FIFO written in place, all
  // open while the command runs.
  LineStream *ls = ls_createFromFile(input.c_str());
  ASSERT_NE(ls, nullptr);
  size_t length;
  ASSERT_NE(norvelio::lsNext(ls, &length), nullptr);
  {
    Sink beside((dir / "t.gmt").c_str(), "GMT");
    Sink inPlace(fifo.c_str(), "GMT");
    const std::string held = heldByACommand(dir);
    EXPECT_NE(held.find("/dev/"), std::string::npos) << held;  // the listing works
    EXPECT_EQ(held.find(input), std::string::npos) << held;
    EXPECT_EQ(held.find(beside.writingTo()), std::string::npos) << held;
    EXPECT_EQ(held.find(fifo), std::string::npos) << held;
  }
  norvelio::lsClose(ls);
  close(fifoReader);
}

// A child that writes through a sink, says so, and waits to be ended by
// a signal.
pid_t writerWaitingForASignal(const std::string &target, int *ready) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    norvelio::AbandonScope scope;
    try {
      Sink sink(target.c_str(), "GMT");
      sink.put(sampleText(2 * Sink::kBlockSize).c_str());
      if (write(fds[1], "w", 1) != 1) _exit(3);
      for (;;) pause();
    } catch (...) {
      _exit(4);
    }
  }
  close(fds[1]);
  *ready = fds[0];
  return child;
}

class SinkSignal : public KernelTest, public ::testing::WithParamInterface<int> {};

TEST_P(SinkSignal, RemovesTheNewFileAndEndsTheProcessAsTheSignalWould) {
  TempDir dir;
  writeFile(dir / "t.gmt", "old\n");
  int ready = -1;
  pid_t child = writerWaitingForASignal(dir / "t.gmt", &ready);
  ASSERT_GT(child, 0);
  char c;
  ASSERT_EQ(read(ready, &c, 1), 1);
  close(ready);
  EXPECT_EQ(dir.entries().size(), 2u);  // the new file stands beside the target
  ASSERT_EQ(kill(child, GetParam()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
  EXPECT_EQ(readFile(dir / "t.gmt"), "old\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.gmt"});
}

INSTANTIATE_TEST_SUITE_P(Signals, SinkSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

// The handlers are installed once per process, with its first new file:
// what they do with a handler that was there before is seen in a fresh
// process (a death test that runs this program again), in a folder the
// two processes share through the environment.
const char *sharedFolder = nullptr;
std::string newFileSeen;

void exitSayingWhetherTheNewFileStands(int) { _exit(access(newFileSeen.c_str(), F_OK) == 0 ? 8 : 7); }

TEST(SinkHandlers, ChainToTheHandlerBeforeAndLeaveAnIgnoredSignalIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::unique_ptr<TempDir> made;
  sharedFolder = getenv("NORVELIO_SINK_TEST_FOLDER");
  if (sharedFolder == nullptr) {
    made.reset(new TempDir);
    setenv("NORVELIO_SINK_TEST_FOLDER", (*made / ".").c_str(), 1);
    sharedFolder = getenv("NORVELIO_SINK_TEST_FOLDER");
  }
  const std::string target = std::string(sharedFolder) + "/t.gmt";
  writeFile(target, "old\n");
  // A handler of the program's own: it runs after the new file is gone.
  EXPECT_EXIT(
      {
        signal(SIGTERM, exitSayingWhetherTheNewFileStands);
        norvelio::AbandonScope scope;
        Sink sink(target.c_str(), "GMT");
        newFileSeen = sink.writingTo();
        sink.put("new\n");
        raise(SIGTERM);
        _exit(9);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(readFile(target), "old\n");
  // An ignored signal: the write goes on and its file replaces the target.
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        norvelio::AbandonScope scope;
        Sink sink(target.c_str(), "GMT");
        sink.put("new\n");
        raise(SIGHUP);
        sink.commit();
        _exit(readFile(target) == "new\n" ? 0 : 9);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile(target), "new\n");
  if (made) {
    unsetenv("NORVELIO_SINK_TEST_FOLDER");
    EXPECT_EQ(made->entries(), std::vector<std::string>{"t.gmt"});
  }
}

TEST_F(SinkTest, AForkedChildLeavesItsParentsNewFileAlone) {
  TempDir dir;
  writeFile(dir / "t.gmt", "old\n");
  Sink sink((dir / "t.gmt").c_str(), "GMT");
  sink.put("new\n");
  // A child that exits (its exit handlers run) and one ended by SIGTERM.
  for (int ending = 0; ending < 2; ending++) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (ending == 1) raise(SIGTERM);
      exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(ending == 0 ? WIFEXITED(status) : WIFSIGNALED(status)) << status;
    EXPECT_EQ(dir.entries().size(), 2u);
  }
  sink.commit();
  EXPECT_EQ(readFile(dir / "t.gmt"), "new\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.gmt"});
}

TEST_F(SinkTest, LeftoversOfDeadProcessesGoAndNothingElse) {
  TempDir dir;
  const std::string target = dir / "t.gmt";
  writeFile(target, "old\n");
  // A process killed where no handler runs (SIGKILL) leaves its new file.
  int ready = -1;
  pid_t child = writerWaitingForASignal(target, &ready);
  ASSERT_GT(child, 0);
  char c;
  ASSERT_EQ(read(ready, &c, 1), 1);
  close(ready);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  std::vector<std::string> left = dir.entries();
  ASSERT_EQ(left.size(), 2u);
  const std::string leftover = left[0] == "t.gmt" ? left[1] : left[0];
  EXPECT_EQ(leftover, norvelio::sinkNewFileName("t.gmt", child, leftover.substr(leftover.size() - 8).c_str()));

  // Names that are not a dead process's new file of this target stay:
  // this process's own, a living one's, another target's, a name with more
  // or less after it, another machine's, a folder, a link.
  const std::string dead = std::to_string(child);
  const std::vector<std::string> kept = {
      norvelio::sinkNewFileName("t.gmt", getpid(), "abcdEFGH"),
      norvelio::sinkNewFileName("t.gmt", 1, "abcdEFGH"),  // the first process lives
      norvelio::sinkNewFileName("u.gmt", child, "abcdEFGH"),
      norvelio::sinkNewFileName("t.gmt", child, "abcdEFGH") + ".x",
      norvelio::sinkNewFileName("t.gmt", child, "abcdEFG"),
      "." + std::string("t.gmt.") + dead + "-00000000-abcdEFGH",
  };
  for (const std::string &name : kept) writeFile(dir / name, "x");
  const std::string folder = norvelio::sinkNewFileName("t.gmt", child, "folder00");
  ASSERT_EQ(mkdir((dir / folder).c_str(), 0700), 0);
  const std::string link = norvelio::sinkNewFileName("t.gmt", child, "link0000");
  ASSERT_EQ(symlink("t.gmt", (dir / link).c_str()), 0);

  writeThrough(target, "new\n");
  EXPECT_EQ(readFile(target), "new\n");
  std::vector<std::string> expected = kept;
  expected.push_back("t.gmt");
  expected.push_back(folder);
  expected.push_back(link);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.entries(), expected);
  rmdir((dir / folder).c_str());
}

TEST_F(SinkTest, AFolderThatCannotBeWrittenToIsNamed) {
  TempDir dir;
  writeFile(dir / "t.gmt", "old\n");
  char *real = realpath((dir / ".").c_str(), nullptr);
  const std::string folder = real;
  free(real);
  // The new file's creation refused, as in a folder without write
  // permission or on a read-only file system.
  for (int error : {EACCES, EROFS}) {
    norvelio::failSinkCall(1, error);
    std::string message = dieMessage([&] { writeThrough(dir / "t.gmt", "new\n"); });
    EXPECT_EQ(message, "File '" + (dir / "t.gmt") +
                           "' cannot be replaced whole: the new file is written beside it, in its "
                           "folder '" + folder + "', and renamed over it once complete, and that "
                           "folder cannot be written to (" + strerror(error) + ")");
    norvelio::failSinkCall(1, error);
    message = dieMessage([&] { writeThrough(dir / "new.gmt", "new\n"); });
    norvelio::failSinkCall(0);
    EXPECT_EQ(message, "File '" + (dir / "new.gmt") + "' cannot be created: its folder '" + folder +
                           "' cannot be written to (" + strerror(error) + ")");
  }
  EXPECT_EQ(readFile(dir / "t.gmt"), "old\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.gmt"});
  // The same from the system itself, where the test does not run as root.
  if (geteuid() != 0) {
    chmod((dir / ".").c_str(), 0555);
    std::string message = dieMessage([&] { writeThrough(dir / "t.gmt", "new\n"); });
    chmod((dir / ".").c_str(), 0755);
    EXPECT_NE(message.find("folder '" + folder + "'"), std::string::npos) << message;
    EXPECT_EQ(readFile(dir / "t.gmt"), "old\n");
  }
}

TEST_F(SinkTest, AnotherUsersLinkInASharedStickyFolderIsRefused) {
  TempDir dir;
  ASSERT_EQ(chmod((dir / ".").c_str(), 01777), 0);
  writeFile(dir / "t.gmt", "old\n");
  ASSERT_EQ(symlink("t.gmt", (dir / "mine").c_str()), 0);
  ASSERT_EQ(symlink("t.gmt", (dir / "theirs").c_str()), 0);
  // Another user's link: only a process that may give files away can make
  // one here.
  if (lchown((dir / "theirs").c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give a link away";
  char *real = realpath((dir / ".").c_str(), nullptr);
  const std::string folder = real;
  free(real);
  EXPECT_EQ(dieMessage([&] { writeThrough(dir / "theirs", "new\n"); }),
            "File '" + (dir / "theirs") + "' cannot be written through the symbolic link '" +
                (dir / "theirs") + "': the link belongs to another user (uid 65534) and lies in '" +
                folder + "', a folder anyone may write to, where such a link may lead anywhere; it "
                "is refused, as the system refuses to follow it. Remove the link, or write to a "
                "file of your own");
  EXPECT_EQ(readFile(dir / "t.gmt"), "old\n");
  // The writer's own link is followed; so is another user's link where the
  // folder is not shared, or belongs to the link's owner.
  writeThrough(dir / "mine", "mine\n");
  EXPECT_EQ(readFile(dir / "t.gmt"), "mine\n");
  ASSERT_EQ(chmod((dir / ".").c_str(), 0755), 0);
  writeThrough(dir / "theirs", "not shared\n");
  EXPECT_EQ(readFile(dir / "t.gmt"), "not shared\n");
  ASSERT_EQ(chmod((dir / ".").c_str(), 01777), 0);
  ASSERT_EQ(chown((dir / ".").c_str(), 65534, 65534), 0);
  writeThrough(dir / "theirs", "their folder\n");
  EXPECT_EQ(readFile(dir / "t.gmt"), "their folder\n");
  ASSERT_EQ(chown((dir / ".").c_str(), geteuid(), getegid()), 0);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"mine", "t.gmt", "theirs"}));
}

TEST_F(SinkTest, TheStandardOutputIsWrittenAndNoFileNamedDash) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = sampleText(2 * Sink::kBlockSize + 5);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    if (dup2(fds[1], STDOUT_FILENO) < 0 || chdir((dir / ".").c_str()) != 0) _exit(3);
    norvelio::AbandonScope scope;
    try {
      // What stdio holds comes first.
      printf("before\n");
      writeThrough("-", text);
      // The process's standard output stays open.
      if (write(STDOUT_FILENO, "after\n", 6) != 6) _exit(5);
      _exit(0);
    } catch (...) {
      _exit(4);
    }
  }
  close(fds[1]);
  std::string got;
  char buffer[1 << 16];
  for (ssize_t k; (k = read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(k));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(got, "before\n" + text + "after\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
  // A standard output that is closed, or whose reader has gone.
  int closed = dup(STDOUT_FILENO);
  ASSERT_GE(closed, 0);
  fflush(stdout);
  close(STDOUT_FILENO);
  std::string message = dieMessage([] { writeThrough("-", "x\n"); });
  dup2(closed, STDOUT_FILENO);
  close(closed);
  EXPECT_EQ(message, "Error writing GMT to the standard output: the standard output is closed");
}

}  // namespace
