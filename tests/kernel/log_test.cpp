// Messages and the log: what reaches the console, hooks, suppression,
// re-entry, the log file and the time stamp.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/abandon.h"
#include "kernel_test.h"

namespace {

// Texts received by the lettered hooks, in call order and tagged A, B or C, so one vector shows
// both which hook ran and when. SetUp empties it, so a test starts without entries from the one
// before.
std::vector<std::string> hookCalls;

// Formatting uses up args, so a hook can pass its va_list here once. Texts over 255 characters
// would be cut; the ones sent to these hooks are far shorter.
std::string formatArgs(const char *format, va_list args) {
  char buffer[256];
  vsnprintf(buffer, sizeof buffer, format, args);
  return buffer;
}
void hookA(const char *format, va_list args) { hookCalls.push_back("A:" + formatArgs(format, args)); }
void hookB(const char *format, va_list args) { hookCalls.push_back("B:" + formatArgs(format, args)); }
void hookC(const char *format, va_list args) { hookCalls.push_back("C:" + formatArgs(format, args)); }
void hookCallingRomsg(const char *, va_list) { romsg("nested %d", 9); }
void hookCallingDie(const char *, va_list) { die("inside hook"); }
int exitCalls = 0;
void countExit(void) { exitCalls++; }

class LogTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    hookCalls.clear();
    exitCalls = 0;
  }
  // Undoes suppression and the exit callback but no hook registration, so a test that registers
  // hooks has to deregister them itself before it ends.
  void TearDown() override {
    log_suppressDefaultMessages(0);
    log_registerExit(nullptr);
    KernelTest::TearDown();
  }
};

TEST_F(LogTest, DiePrintsProblemAndAbandons) {
  EXPECT_EQ(dieMessage([] { die("bad %d", 7); }), "bad 7");
  // dieMessage returns the bare text, while the console copy carries the prefix and the newline.
  EXPECT_EQ(testsupport::errConsole(), "PROBLEM: bad 7\n");
}

TEST_F(LogTest, DieAndUsageCutLongMessagesWarnDoesNot) {
  std::string longText(5000, 'x');
  dieMessage([&] { die("%s", longText.c_str()); });
  // Of the 5000 characters 4095 remain, as many as 4096 bytes hold beside a NUL. The newline still
  // follows the cut text.
  EXPECT_EQ(testsupport::errConsole(), "PROBLEM: " + longText.substr(0, 4095) + "\n");
  testsupport::clearConsoles();
  usage("%s", longText.c_str());
  EXPECT_EQ(testsupport::errConsole(), "Usage: " + longText.substr(0, 4095) + "\n");
  testsupport::clearConsoles();
  warn("%s", longText.c_str());
  EXPECT_EQ(testsupport::errConsole(), "WARNING: " + longText + "\n");
}

TEST_F(LogTest, WarnAndRomsgDefaultOutput) {
  warn("w %s", "one");
  romsg("r %d", 2);
  EXPECT_EQ(testsupport::errConsole(), "WARNING: w one\nr 2\n");
}

// A worker thread that collects its warnings prints nothing and calls no
// hook: the texts wait for the thread that owns the call, which gives them.
TEST_F(LogTest, WarningsOfACollectingWorkerWaitForTheOwner) {
  log_registerWarn(hookA);
  std::vector<std::string> texts;
  std::thread worker([&] {
    norvelio::WorkerThreadScope scope;
    // The worker writes into the owner's vector, so texts may be read only after the join below.
    norvelio::DeferredWarnings deferred(&texts);
    warn("line %d", 6000);
    warn("%s", "again");
  });
  worker.join();
  EXPECT_EQ(texts, (std::vector<std::string>{"line 6000", "again"}));
  EXPECT_TRUE(hookCalls.empty());
  EXPECT_EQ(testsupport::errConsole(), "");
  // Passing the text through "%s" keeps a percent sign in it from being taken as a conversion.
  for (const std::string &text : texts) warn("%s", text.c_str());
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"A:line 6000", "A:again"}));
  EXPECT_EQ(testsupport::errConsole(), "WARNING: line 6000\nWARNING: again\n");
  log_deregisterWarn(hookA);
}

TEST_F(LogTest, HooksRunInOrderThenDefaultOutputUnlessSuppressed) {
  log_registerWarn(hookA);
  log_registerWarn(hookB);
  warn("n=%d", 1);
  // B formats the 1 correctly after A has used up its arguments, so the hooks cannot be sharing
  // one consumed va_list.
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"A:n=1", "B:n=1"}));
  EXPECT_EQ(testsupport::errConsole(), "WARNING: n=1\n");

  testsupport::clearConsoles();
  log_suppressDefaultMessages(1);
  warn("n=%d", 2);
  // Two entries from the first warning and two from this one: suppression silences the default
  // output, not the hooks.
  EXPECT_EQ(hookCalls.size(), 4u);
  EXPECT_EQ(testsupport::errConsole(), "");

  log_suppressDefaultMessages(0);
  warn("n=%d", 3);
  EXPECT_EQ(testsupport::errConsole(), "WARNING: n=3\n");
  log_deregisterWarn(hookA);
  log_deregisterWarn(hookB);
}

TEST_F(LogTest, ReentryFromHookIsReportedAndOuterCallGoesOn) {
  log_registerRomsg(hookA);
  log_registerWarn(hookCallingRomsg);
  log_registerWarn(hookB);
  log_registerExit(countExit);
  warn("outer");
  // Hooks run before the default output, so the report about the nested call stands ahead of the
  // outer warning.
  EXPECT_EQ(testsupport::errConsole(),
            "PROBLEM: fatal reentry of log module: nested 9\nWARNING: outer\n");
  // hookB was registered after the re-entering hook and still gets the outer text. An entry
  // "A:nested 9" would mean that the nested romsg had reached its own hooks.
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"B:outer"}));  // no romsg hook ran
  EXPECT_EQ(exitCalls, 1);
  log_deregisterWarn(hookCallingRomsg);
  log_deregisterWarn(hookB);
  log_deregisterRomsg(hookA);
}

TEST_F(LogTest, HookThatDiesDoesNotLeaveReentrySet) {
  log_registerWarn(hookCallingDie);
  // die leaves warn from within the hook, so warn does not get to its normal end. The next warning
  // shows whether the re-entry state was cleared all the same.
  EXPECT_EQ(dieMessage([] { warn("x"); }), "inside hook");
  log_deregisterWarn(hookCallingDie);
  testsupport::clearConsoles();
  log_registerWarn(hookA);
  warn("after");
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"A:after"}));
  EXPECT_EQ(testsupport::errConsole(), "WARNING: after\n");
  log_deregisterWarn(hookA);
}

TEST_F(LogTest, RegistrationLimitAndDeregistrationOrder) {
  // Registration returns the new length of the list, 1 to 5 here, and the same hook may be entered
  // repeatedly.
  for (int i = 0; i < 5; i++) EXPECT_EQ(log_registerUsage(hookA), i + 1);
  EXPECT_EQ(dieMessage([] { log_registerUsage(hookA); }),
            "logRegisterHook(): too many hooks (max: 5)");
  EXPECT_EQ(log_registerDie(hookA), 1);  // the lists are independent
  log_deregisterDie(hookA);
  // One call removes one entry, so five calls empty the list and the sixth finds nothing to
  // remove.
  for (int i = 0; i < 5; i++) log_deregisterUsage(hookA);
  EXPECT_EQ(dieMessage([] { log_deregisterUsage(hookA); }),
            "logDeregisterHook(): cannot deregister unknown hook");

  log_registerRomsg(hookA);
  log_registerRomsg(hookB);
  log_registerRomsg(hookC);
  // Taking out the middle hook must keep the order of the remaining two.
  log_deregisterRomsg(hookB);
  romsg("m");
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"A:m", "C:m"}));
  log_deregisterRomsg(hookA);
  log_deregisterRomsg(hookC);
}

TEST_F(LogTest, LogOpenWithoutNameChangesNothing) {
  unsetenv("LOGFILE");
  logOpen(nullptr);
  setenv("LOGFILE", "", 1);
  logOpen(nullptr);
  logOpen("");
  unsetenv("LOGFILE");
  EXPECT_EQ(testsupport::errConsole(), "");
  EXPECT_EQ(testsupport::outConsole(), "");
  // F_GETFD gives 0 for an open descriptor without close-on-exec and -1 for a closed one.
  EXPECT_EQ(fcntl(2, F_GETFD), 0);
  EXPECT_EQ(logOpened(), 0);
}

TEST_F(LogTest, TimeStampFormat) {
  logWriteT("x\n");
  EXPECT_TRUE(std::regex_match(testsupport::errConsole(),
                               std::regex(R"(\d{4}-\d\d-\d\d_\d\d:\d\d:\d\d x\n)")))
      << testsupport::errConsole();
  testsupport::clearConsoles();
  logWrite("%s-%d", "a", 1);
  EXPECT_EQ(testsupport::errConsole(), "a-1");
}

// logOpen takes over descriptor 2 for good, so it runs in a child process.
TEST(LogFile, LogOpenAppendsStandardErrorToTheFile) {
  // mkstemp writes the chosen name over the X characters, so this must be a writable array.
  char path[] = "/tmp/norvelio_logXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // The temporary stream is flushed and closed at the end of this statement, so the old line is
    // in the file before the fork.
    std::ofstream(path) << "old\n";
  }
  pid_t pid = fork();
  if (pid == 0) {
    setenv("LOGFILE", path, 1);
    logOpen(nullptr);
    fprintf(stderr, "to the log\n");
    // _exit does not flush stdio buffers, so the text is pushed out first.
    fflush(stderr);
    // The child cannot report a test failure to the parent, so its exit status says whether the
    // output console stayed empty.
    _exit(testsupport::outConsole().empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "old\nto the log\n");
  unlink(path);
}

}  // namespace
