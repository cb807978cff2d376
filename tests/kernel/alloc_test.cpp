// Checked allocation and system helpers.

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel_test.h"

namespace {

using AllocTest = KernelTest;

// The helpers do not touch qlx_allocCnt, so plain free without lowering it is the right release
// here.
TEST_F(AllocTest, HelpersLeaveTheCounterToTheCaller) {
  int before = qlx_allocCnt;
  void *p = qlx_mallocs(10);
  char *s = qlx_strdups("abc");
  void *z = qlx_callocs(4, 8);
  EXPECT_EQ(qlx_allocCnt, before);
  EXPECT_STREQ(s, "abc");
  EXPECT_EQ(std::string(static_cast<char *>(z), 32), std::string(32, '\0'));
  free(p);
  free(s);
  free(z);
}

TEST_F(AllocTest, ExhaustedMemoryIsReported) {
  // SIZE_MAX / 4 times 4 is SIZE_MAX - 3: the product does not overflow, so both requests fail for
  // their size.
  EXPECT_EQ(dieMessage([] { qlx_mallocs(SIZE_MAX / 2); }),
            "qlx_mallocs(" + std::to_string(SIZE_MAX / 2) + ")");
  EXPECT_EQ(dieMessage([] { qlx_callocs(SIZE_MAX / 4, 4); }),
            "qlx_callocs(" + std::to_string(SIZE_MAX / 4) + ",4)");
}

TEST_F(AllocTest, StrcpysCopiesUpToTheLimitAndReportsBeyond) {
  // The limit of 5 leaves out the terminating NUL, so the target needs 6 bytes. The message quotes
  // only the first 50 of the 60 characters.
  char to[6];
  memset(to, 'z', sizeof to);
  EXPECT_EQ(qlx_strcpysFunc(to, "abcde", 5), to);
  EXPECT_STREQ(to, "abcde");
  std::string longText(60, 'q');
  EXPECT_EQ(dieMessage([&] { qlx_strcpysFunc(to, longText.c_str(), 5); }),
            "qlx_strcpys: overflow: toLengthMax=5, strlen(from)=60, from='" +
                std::string(50, 'q') + "...'");
}

TEST_F(AllocTest, StrmcpyAlwaysTerminates) {
  char to[4];
  memset(to, 'z', sizeof to);
  // Here the limit counts the NUL: 4 keeps "abc", and 1 leaves an empty text. The second call
  // shows the unused rest being zeroed.
  qlx_strmcpyI(to, "abcdef", 4);
  EXPECT_EQ(std::string(to, 4), std::string("abc\0", 4));
  qlx_strmcpyI(to, "a", 4);
  EXPECT_EQ(std::string(to, 4), std::string("a\0\0\0", 4));
  qlx_strmcpyI(to, "abc", 1);
  EXPECT_STREQ(to, "");
}

TEST_F(AllocTest, S0fAndSystem) {
  const char *text = "x";
  EXPECT_EQ(s0f(text), text);
  EXPECT_STREQ(s0f(nullptr), "(null)");
  EXPECT_EQ(qlx_system("true", 0), 0);
  // A nonzero second argument returns the raw wait status instead of dying, so it takes the W
  // macros to find the 3.
  int status = qlx_system("exit 3", 1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_EQ(dieMessage([] { qlx_system("exit 3", 0); }),
            "system(exit 3) exit status " + std::to_string(status) + ".");
}

}  // namespace
