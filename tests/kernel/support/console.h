// Capture of the three R console functions for the kernel test binary.
#ifndef NORVELIO_TEST_CONSOLE_H
#define NORVELIO_TEST_CONSOLE_H

#include <string>

namespace testsupport {

// Everything written with REprintf/REvprintf (error console) and Rprintf
// (output console) since the last clearConsoles().
const std::string &errConsole();
const std::string &outConsole();
void clearConsoles();

}  // namespace testsupport

#endif
