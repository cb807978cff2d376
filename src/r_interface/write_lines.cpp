// c_write_lines(lines, file, kind): a character vector written through the
// writers' sink, each element a line ended by a newline, the bytes as R
// holds them.  The callers (the GRP, GMX, CLS and RNK writers) have made
// the lines and checked that none holds a line end; kind names the format
// in the sink's messages.

#include <cstring>

#include "arguments.h"
#include "boundary.h"
#include "holders.h"
#include "output.h"
#include "routines.h"

extern "C" SEXP c_write_lines(SEXP lines, SEXP file, SEXP kind) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyAsChar(file));
    TextCopy kindName(copyAsChar(kind));
    const R_xlen_t n = Rf_xlength(lines);
    Sink out(fileName.get(), kindName.get());
    letRInterruptBetweenBlocks(&out);
    for (R_xlen_t i = 0; i < n; i++) {
      SEXP line = STRING_ELT(lines, i);
      out.put(R_CHAR(line), static_cast<size_t>(LENGTH(line)));
      out.put('\n');
    }
    out.commit();
    return R_NilValue;
  });
}
