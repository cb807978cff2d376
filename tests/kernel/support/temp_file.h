// A temporary file holding exactly the given bytes, removed at the end.
#ifndef NORVELIO_TEST_TEMP_FILE_H
#define NORVELIO_TEST_TEMP_FILE_H

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testsupport {

class TempFile {
 public:
  explicit TempFile(const std::string &bytes) {
    // mkstemp writes the final name over the X's, so this must be a writable array, and path_ is
    // set only afterwards.
    char name[] = "/tmp/norvelio-test-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    path_ = name;
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      // No destructor runs when a constructor throws, so the descriptor and the file are released
      // here.
      close(fd);
      unlink(name);
      throw std::runtime_error("write failed");
    }
    close(fd);
  }
  ~TempFile() { unlink(path_.c_str()); }
  // A copy would unlink the path while the other object still uses it.
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;
  const char *path() const { return path_.c_str(); }

 private:
  std::string path_;
};

}  // namespace testsupport

#endif
