// The program tools/mingw.sh links the R-free layers into for Windows, so
// that every object's references must resolve: it copies the lines of an
// input (decoded by what it begins with) to a file written through the
// sink (compressed by its name), the two roads that differ on Windows.
#include <cstdio>

#include "io/linesource.h"
#include "io/sink.h"
#include "norvelIO/linestream.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s input output\n", argv[0]);
    return 2;
  }
  try {
    LineStream *in = norvelio::lsOpenInput(argv[1]);
    if (in == nullptr) return 1;
    norvelio::Sink out(argv[2], "text");
    size_t length;
    while (const char *line = norvelio::lsNext(in, &length)) {
      out.put(line, length);
      out.put('\n');
    }
    norvelio::lsClose(in);
    out.commit();
  } catch (...) {
    return 1;
  }
  return 0;
}
