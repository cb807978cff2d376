// Shared fixture and helpers for the kernel tests.
#ifndef NORVELIO_TEST_KERNEL_TEST_H
#define NORVELIO_TEST_KERNEL_TEST_H

#include <gtest/gtest.h>

#include <string>

#include "console.h"
#include "diagnostics/abandon.h"
#include "norvelIO/norvelIO.h"

// Checks that a test gives back every counted block and every Array it
// created, and starts each test with empty consoles.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::clearConsoles();
    allocBefore_ = qlx_allocCnt;
    arraysBefore_ = arrayNumber();
  }
  void TearDown() override {
    EXPECT_EQ(qlx_allocCnt, allocBefore_) << "counted blocks leaked";
    EXPECT_EQ(arrayNumber(), arraysBefore_) << "Arrays leaked";
  }
  // For tests that knowingly create process-wide buffers.
  void rebaseCounters() {
    allocBefore_ = qlx_allocCnt;
    arraysBefore_ = arrayNumber();
  }

 private:
  int allocBefore_ = 0;
  int arraysBefore_ = 0;
};

// Runs f, which must end in die; returns the message die was given (""
// and a test failure when f returns normally).
template <typename F>
std::string dieMessage(F &&f) {
  try {
    f();
  } catch (const norvelio::Abandoned &e) {
    return e.what();
  }
  ADD_FAILURE() << "expected die";
  return "";
}

#endif
