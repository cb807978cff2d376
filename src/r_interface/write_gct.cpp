// c_write_gct: a numeric matrix to a GCT file of version 1.2 or 1.3, through
// the writers' sink: the file is replaced only once the whole of it is
// written, and compressed as its name asks (".gz", ".bz2", ".xz", ".zst").
//
// Every double is written as the shortest text that converts back to the
// same bits; NA, NaN and the infinities are spelled so that the reader gives
// them back.  Every text is checked before the file is opened: a TAB or line
// end inside one would move the fields or lines after it, and a line that
// begins with '#' would be read as a comment, so such a text is refused,
// naming its row or column, and the file is left as it was.
//
// The lines are assembled in the sink's block, numbers formatted straight
// into it; the block is handed on when the next field might not fit.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "arguments.h"
#include "boundary.h"
#include "double_text.h"
#include "holders.h"
#include "output.h"
#include "routines.h"

namespace norvelio {
namespace {

inline char *putInt(char *at, int v) {
  if (v == NA_INTEGER) {
    memcpy(at, "NA", 2);
    return at + 2;
  }
  return std::to_chars(at, at + kNumberRoom, v).ptr;
}

// The beginning of a text for a message: TABs and line ends shown as \t,
// \n and \r, cut after kShown bytes.
class Shown {
 public:
  explicit Shown(SEXP text) {
    const char *p = R_CHAR(text);
    size_t n = static_cast<size_t>(LENGTH(text));
    char *at = text_;
    for (size_t k = 0; k < n && k < kShown; k++) {
      char c = p[k];
      if (c == '\t' || c == '\n' || c == '\r') {
        *at++ = '\\';
        c = c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
      }
      *at++ = c;
    }
    if (n > kShown) at = stpcpy(at, "...");
    *at = '\0';
  }
  const char *get() const { return text_; }

 private:
  static constexpr size_t kShown = 60;
  char text_[2 * kShown + 4];
};

bool breaksLine(SEXP text) {
  const char *p = R_CHAR(text);
  for (int k = 0, n = LENGTH(text); k < n; k++)
    if (p[k] == '\t' || p[k] == '\n' || p[k] == '\r') return true;
  return false;
}

// A field of metadata: a character, integer or double vector of one value
// per row or column, and its name.
struct Field {
  SEXP values;
  SEXP name;  // CHARSXP
};

struct Metadata {
  int count = 0;
  SEXP columns = R_NilValue;  // a list of vectors
  SEXP names = R_NilValue;
  Field field(int k) const { return {VECTOR_ELT(columns, k), STRING_ELT(names, k)}; }
};

// What the writer is given, taken in one step and checked after it.
struct Arguments {
  SEXP values = R_NilValue;
  int type = NILSXP;
  bool hasDim = false;
  int rows = 0;
  int cols = 0;
  SEXP rowIds = R_NilValue;
  SEXP colIds = R_NilValue;
  SEXP desc = R_NilValue;
  bool version13 = false;
  bool versionKnown = false;
  Metadata rowMeta;
  Metadata colMeta;
};

void takeMetadata(SEXP list, Metadata *meta) {
  if (list == R_NilValue) return;
  meta->columns = list;
  meta->count = TYPEOF(list) == VECSXP ? Rf_length(list) : -1;
  meta->names = Rf_getAttrib(list, R_NamesSymbol);
}

// Refuses a metadata list whose shape is not one named vector per field, of
// one value per row (or column).
void checkMetadata(const Metadata &meta, R_xlen_t length, const char *what) {
  if (meta.columns == R_NilValue) return;
  if (meta.count < 0) failAs(Failure::kArgument, "the %s metadata must be a list of vectors", what);
  if (TYPEOF(meta.names) != STRSXP || Rf_length(meta.names) != meta.count)
    failAs(Failure::kArgument, "the %s metadata must be a list with a name for every field", what);
  for (int k = 0; k < meta.count; k++) {
    SEXP values = VECTOR_ELT(meta.columns, k);
    int type = TYPEOF(values);
    if (type != STRSXP && type != INTSXP && type != REALSXP)
      failAs(Failure::kArgument,
             "%s-metadata field %d must be a character, integer or double vector", what, k + 1);
    if (Rf_xlength(values) != length)
      failAs(Failure::kArgument, "%s-metadata field %d has %ld values for %ld %ss", what, k + 1,
             static_cast<long>(Rf_xlength(values)), static_cast<long>(length), what);
  }
}

// The checks of the texts of one side (rows or columns): ids, metadata
// field names and values.  A text that begins a line (a row id, the name
// of a column-metadata field) must not begin with '#'.
void checkTexts(SEXP ids, int n, const Metadata &meta, const char *what, bool idsBeginLines,
                bool fieldNamesBeginLines, SEXP desc) {
  for (int k = 0; k < meta.count; k++) {
    SEXP name = STRING_ELT(meta.names, k);
    if (name == NA_STRING)
      failAs(Failure::kArgument, "%s-metadata field %d: its name is NA", what, k + 1);
    if (breaksLine(name))
      failAs(Failure::kArgument, "%s-metadata field %d ('%s'): its name contains a TAB or newline",
             what, k + 1, Shown(name).get());
    if (fieldNamesBeginLines && R_CHAR(name)[0] == '#')
      failAs(Failure::kArgument,
             "%s-metadata field %d ('%s'): its name begins with '#', which marks a comment line",
             what, k + 1, Shown(name).get());
  }
  for (int i = 0; i < n; i++) {
    SEXP id = STRING_ELT(ids, i);
    int number = i + 1;
    if (id == NA_STRING) failAs(Failure::kArgument, "%s %d: its id is NA", what, number);
    if (breaksLine(id))
      failAs(Failure::kArgument, "%s %d ('%s'): its id contains a TAB or newline", what, number,
             Shown(id).get());
    if (idsBeginLines && R_CHAR(id)[0] == '#')
      failAs(Failure::kArgument, "%s %d ('%s'): its id begins with '#', which marks a comment line",
             what, number, Shown(id).get());
    if (desc != R_NilValue) {
      SEXP d = STRING_ELT(desc, i);
      if (d != NA_STRING && breaksLine(d))
        failAs(Failure::kArgument, "%s %d ('%s'): its description contains a TAB or newline", what,
               number, Shown(id).get());
    }
    for (int k = 0; k < meta.count; k++) {
      Field f = meta.field(k);
      if (TYPEOF(f.values) != STRSXP) continue;
      SEXP value = STRING_ELT(f.values, i);
      if (value != NA_STRING && breaksLine(value))
        failAs(Failure::kArgument,
               "%s %d ('%s'): its value of %s-metadata field '%s' contains a TAB or newline", what,
               number, Shown(id).get(), what, Shown(f.name).get());
    }
  }
}

void putText(Sink &out, SEXP text) {
  if (text == NA_STRING)
    out.put("NA", 2);
  else
    out.put(R_CHAR(text), static_cast<size_t>(LENGTH(text)));
}

// A TAB and the value i of a metadata field.
void putMetadataValue(Sink &out, SEXP values, R_xlen_t i) {
  switch (TYPEOF(values)) {
    case STRSXP:
      out.put('\t');
      putText(out, STRING_ELT(values, i));
      return;
    case INTSXP: {
      char *at = out.room(kNumberRoom);
      *at++ = '\t';
      out.advance(putInt(at, INTEGER(values)[i]));
      return;
    }
    default: {
      char *at = out.room(kNumberRoom);
      *at++ = '\t';
      out.advance(putDouble(at, REAL(values)[i]));
    }
  }
}

// A row's values, each after a TAB, then the line end.
void putRowValues(Sink &out, const Arguments &a, int row) {
  const R_xlen_t stride = a.rows;
  if (a.type == REALSXP) {
    const double *cell = REAL(a.values) + row;
    for (int j = 0; j < a.cols; j++, cell += stride) {
      char *at = out.room(kNumberRoom);
      *at++ = '\t';
      out.advance(putDouble(at, *cell));
    }
  } else {
    const int *cell = INTEGER(a.values) + row;
    for (int j = 0; j < a.cols; j++, cell += stride) {
      char *at = out.room(kNumberRoom);
      *at++ = '\t';
      out.advance(putInt(at, *cell));
    }
  }
  out.put('\n');
}

void putCounts(Sink &out, std::initializer_list<int> counts) {
  char *at = out.room(kNumberRoom * counts.size());
  bool first = true;
  for (int n : counts) {
    if (!first) *at++ = '\t';
    first = false;
    at = std::to_chars(at, at + kNumberRoom, n).ptr;
  }
  *at++ = '\n';
  out.advance(at);
}

void writeVersion12(Sink &out, const Arguments &a) {
  out.put("#1.2\n");
  putCounts(out, {a.rows, a.cols});
  out.put("Name\tDescription");
  for (int j = 0; j < a.cols; j++) {
    out.put('\t');
    putText(out, STRING_ELT(a.colIds, j));
  }
  out.put('\n');
  for (int i = 0; i < a.rows; i++) {
    SEXP id = STRING_ELT(a.rowIds, i);
    putText(out, id);
    out.put('\t');
    putText(out, a.desc != R_NilValue ? STRING_ELT(a.desc, i) : id);
    // The reader passes over a data line of fewer than three fields: without
    // columns, a TAB after the description makes the third.
    if (a.cols == 0) out.put('\t');
    putRowValues(out, a, i);
  }
}

void writeVersion13(Sink &out, const Arguments &a) {
  out.put("#1.3\n");
  putCounts(out, {a.rows, a.cols, a.rowMeta.count, a.colMeta.count});
  out.put("id", 2);
  for (int k = 0; k < a.rowMeta.count; k++) {
    out.put('\t');
    putText(out, STRING_ELT(a.rowMeta.names, k));
  }
  for (int j = 0; j < a.cols; j++) {
    out.put('\t');
    putText(out, STRING_ELT(a.colIds, j));
  }
  out.put('\n');
  // A column-metadata line has a filler where the row metadata stand.
  for (int k = 0; k < a.colMeta.count; k++) {
    Field f = a.colMeta.field(k);
    putText(out, f.name);
    for (int r = 0; r < a.rowMeta.count; r++) out.put("\tna", 3);
    for (int j = 0; j < a.cols; j++) putMetadataValue(out, f.values, j);
    out.put('\n');
  }
  for (int i = 0; i < a.rows; i++) {
    putText(out, STRING_ELT(a.rowIds, i));
    for (int k = 0; k < a.rowMeta.count; k++)
      putMetadataValue(out, VECTOR_ELT(a.rowMeta.columns, k), i);
    putRowValues(out, a, i);
  }
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_write_gct(SEXP x, SEXP file, SEXP version, SEXP desc, SEXP rdesc,
                            SEXP cdesc) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    TextCopy fileName(copyAsChar(file));
    Arguments a;
    rcall([&] {
      a.values = x;
      a.type = TYPEOF(x);
      SEXP dim = Rf_getAttrib(x, R_DimSymbol);
      a.hasDim = TYPEOF(dim) == INTSXP && Rf_length(dim) == 2;
      if (a.hasDim) {
        a.rows = INTEGER(dim)[0];
        a.cols = INTEGER(dim)[1];
        SEXP dimnames = Rf_getAttrib(x, R_DimNamesSymbol);
        if (TYPEOF(dimnames) == VECSXP && Rf_length(dimnames) == 2) {
          a.rowIds = VECTOR_ELT(dimnames, 0);
          a.colIds = VECTOR_ELT(dimnames, 1);
        }
      }
      if (TYPEOF(version) == STRSXP && Rf_length(version) == 1 &&
          STRING_ELT(version, 0) != NA_STRING) {
        const char *v = R_CHAR(STRING_ELT(version, 0));
        a.versionKnown = strcmp(v, "1.2") == 0 || strcmp(v, "1.3") == 0;
        a.version13 = strcmp(v, "1.3") == 0;
      }
      a.desc = desc;
      takeMetadata(rdesc, &a.rowMeta);
      takeMetadata(cdesc, &a.colMeta);
    });

    if (a.type != REALSXP && a.type != INTSXP)
      failAs(Failure::kArgument, "'x' must be a double or integer matrix");
    if (!a.hasDim) failAs(Failure::kArgument, "'x' must be a matrix");
    if (!a.versionKnown) failAs(Failure::kArgument, "'version' must be \"1.2\" or \"1.3\"");
    // A side without ids is refused unless it has no rows or columns at all.
    auto idsMissing = [](SEXP ids, int n) {
      return ids == R_NilValue ? n > 0 : TYPEOF(ids) != STRSXP || Rf_xlength(ids) != n;
    };
    if (idsMissing(a.rowIds, a.rows))
      failAs(Failure::kArgument, "'x' must have row names (the row ids)");
    if (idsMissing(a.colIds, a.cols))
      failAs(Failure::kArgument, "'x' must have column names (the column ids)");
    if (a.rowIds == R_NilValue) a.rowIds = R_BlankScalarString;  // never read: no rows
    if (a.colIds == R_NilValue) a.colIds = R_BlankScalarString;
    if (a.desc != R_NilValue && (TYPEOF(a.desc) != STRSXP || Rf_xlength(a.desc) != a.rows))
      failAs(Failure::kArgument, "'desc' must be a character vector of one description per row");
    checkMetadata(a.rowMeta, a.rows, "row");
    checkMetadata(a.colMeta, a.cols, "column");

    // The texts are checked before the file is opened: a refused text
    // leaves the file as it was.
    if (a.version13) {
      checkTexts(a.rowIds, a.rows, a.rowMeta, "row", true, false, R_NilValue);
      checkTexts(a.colIds, a.cols, a.colMeta, "column", false, true, R_NilValue);
    } else {
      Metadata none;
      checkTexts(a.rowIds, a.rows, none, "row", true, false, a.desc);
      checkTexts(a.colIds, a.cols, none, "column", false, false, R_NilValue);
    }

    Sink out(fileName.get(), "GCT");
    letRInterruptBetweenBlocks(&out);
    if (a.version13)
      writeVersion13(out, a);
    else
      writeVersion12(out, a);
    out.commit();
    return R_NilValue;
  });
}
