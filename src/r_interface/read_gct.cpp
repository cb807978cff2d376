// The GCT reader: an expression matrix, from a file or from text in memory.
//
// c_read_gct reads GCT 1.2 as it always has (GctDialect::kPlain).  c_gct_read,
// behind read_gct() and read_gct_chunked(), reads 1.2 and 1.3 with every
// count checked, and also:
//   - the metadata of 1.3, one character vector per field typed by the
//     format's rule (or left as text for the R side to type);
//   - rows and columns on request: a value outside the selection is never
//     converted or stored, and the matrix holds the selected rows and
//     columns once each, in file order (the R side orders and repeats them
//     as asked);
//   - chunks: blocks of rows handed to an R function as they are read.
//
// The GCT room (formats/gct.h) holds the text rules (GctParser), the
// selection (GctSelection), the growth policy and the reading loop
// (GctReader); here are the request, unpacked from R in one place, and
// MatrixSink, the R objects the loop fills: the matrix, grown or made
// whole as the growth policy says, its names and metadata, the chunks.
// Since rows are filled in file order and the count of data lines must
// equal the declared number of rows, every row of a returned matrix was
// written by exactly one line.  Nothing is allocated on the word of the
// dimension line alone: the columns are known from the header line itself.

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../formats/gct.h"
#include "../formats/rules.h"
#include "boundary.h"
#include "input.h"
#include "r_shapes.h"
#include "reader.h"
#include "routines.h"
#include "text/numconv.h"

namespace norvelio {
namespace {

// The field's values (a character vector, NA where missing) as its type
// says.
SEXP typed(SEXP texts, MetaType type) {
  if (type == MetaType::kText || type == MetaType::kNone) return texts;
  R_xlen_t n = Rf_xlength(texts);
  Rf_protect(texts);
  SEXP out = Rf_allocVector(type == MetaType::kInteger ? INTSXP : REALSXP, n);
  Rf_unprotect(1);
  for (R_xlen_t i = 0; i < n; i++) {
    SEXP t = STRING_ELT(texts, i);
    if (type == MetaType::kInteger)
      INTEGER(out)[i] = t == NA_STRING ? NA_INTEGER : parseInt(R_CHAR(t));
    else
      REAL(out)[i] = t == NA_STRING ? NA_REAL : parseDouble(R_CHAR(t));
  }
  return out;
}

// The metadata fields (a named list) as a data frame with the ids as row
// names, made unique when they repeat; runs in R.
SEXP dataFrame(SEXP fields, SEXP ids) {
  Rf_protect(fields);
  SEXP rowNames = ids;
  if (Rf_xlength(ids) == 0) {
    rowNames = Rf_allocVector(INTSXP, 0);
  } else if (Rf_any_duplicated(ids, FALSE) != 0) {
    SEXP call = Rf_protect(Rf_lang2(Rf_install("make.unique"), ids));
    rowNames = Rf_eval(call, R_BaseEnv);
    Rf_unprotect(1);
  }
  Rf_protect(rowNames);
  Rf_setAttrib(fields, R_ClassSymbol, Rf_mkString("data.frame"));
  Rf_setAttrib(fields, R_RowNamesSymbol, rowNames);
  Rf_unprotect(2);
  return fields;
}

// How the metadata of 1.3 is read: not at all, typed by the format's rule,
// or as text for the R side to type as the caller names.
enum class MetaRequest { kNone, kTyped, kText };

// What the caller asked for.
struct Request {
  GctDialect dialect = GctDialect::kPlain;
  SEXP file = R_NilValue;  // the input as R/input.R resolved it, or NULL
  SEXP text = R_NilValue;  // or text in memory
  bool keepDesc = false;
  MetaRequest meta = MetaRequest::kTyped;
  SEXP rows = R_NilValue;  // NULL, 1-based positions or ids, as R gave them
  SEXP cols = R_NilValue;
  int chunkRows = 0;  // 0: the whole matrix at once
  SEXP callback = R_NilValue;
  // The result (and each chunk) as a piece, list(matrix, kept_rows,
  // kept_cols), or the bare matrix.
  bool pieces = false;

  bool keepsMeta() const { return meta != MetaRequest::kNone; }
  MetaType typeOf(MetaType parsed) const { return meta == MetaRequest::kText ? MetaType::kText : parsed; }
};

// A list's element names; runs in R.
void named(SEXP list, std::initializer_list<const char *> names) {
  SEXP n = Rf_protect(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(names.size())));
  R_xlen_t i = 0;
  for (const char *name : names) SET_STRING_ELT(n, i++, Rf_mkChar(name));
  Rf_setAttrib(list, R_NamesSymbol, n);
  Rf_unprotect(1);
}

// The rows or columns asked for (NULL, 1-based positions or ids) as the
// room takes them; runs in R.
GctWanted wanted(SEXP x) {
  GctWanted w;
  if (x == R_NilValue) return w;
  const R_xlen_t n = Rf_xlength(x);
  if (TYPEOF(x) == STRSXP) {
    w.by = GctWanted::By::kIds;
    w.ids.reserve(static_cast<size_t>(n));
    for (R_xlen_t i = 0; i < n; i++) {
      SEXP id = STRING_ELT(x, i);
      w.ids.emplace_back(R_CHAR(id), static_cast<size_t>(LENGTH(id)));
    }
  } else {
    w.by = GctWanted::By::kPositions;
    SEXP at = Rf_protect(Rf_coerceVector(x, INTSXP));
    w.positions.assign(INTEGER(at), INTEGER(at) + n);
    Rf_unprotect(1);
  }
  return w;
}

// The rows or columns the file does not have, as the routine's result:
// list(missing, missing_arg, file_count), the missing ones as the caller
// gave them (wanted); runs in R.  The R side words every selection error
// the same way.
SEXP missingResult(const GctMissing &m, SEXP wanted) {
  const R_xlen_t n = static_cast<R_xlen_t>(m.unknown.size());
  const bool ids = TYPEOF(wanted) == STRSXP;
  SEXP out = Rf_protect(Rf_allocVector(VECSXP, 3));
  SEXP missing = Rf_allocVector(ids ? STRSXP : INTSXP, n);
  SET_VECTOR_ELT(out, 0, missing);
  for (R_xlen_t k = 0; k < n; k++) {
    R_xlen_t i = static_cast<R_xlen_t>(m.unknown[static_cast<size_t>(k)]);
    if (ids)
      SET_STRING_ELT(missing, k, STRING_ELT(wanted, i));
    else
      INTEGER(missing)[k] = TYPEOF(wanted) == INTSXP ? INTEGER(wanted)[i] : static_cast<int>(REAL(wanted)[i]);
  }
  SET_VECTOR_ELT(out, 1, Rf_mkString(m.argument));
  SET_VECTOR_ELT(out, 2, Rf_ScalarInteger(m.fileCount));
  named(out, {"missing", "missing_arg", "file_count"});
  Rf_unprotect(1);
  return out;
}

// A piece of the result: list(matrix, kept_rows, kept_cols), with the file
// positions of the matrix's `rows` rows (the last kept) and of its columns
// when they were selected, else NULL; runs in R.  What the R side needs to
// order a selection goes beside the matrix, not on it: a matrix handed back
// unchanged is never copied.
SEXP piece(SEXP matrix, const GctSelection &selection, int rows) {
  SEXP out = Rf_protect(Rf_allocVector(VECSXP, 3));
  SET_VECTOR_ELT(out, 0, matrix);
  if (selection.selectsRows()) {
    SEXP kept = Rf_allocVector(INTSXP, rows);
    SET_VECTOR_ELT(out, 1, kept);
    const std::vector<int> &all = selection.keptRows();
    memcpy(INTEGER(kept), all.data() + (all.size() - static_cast<size_t>(rows)), sizeof(int) * static_cast<size_t>(rows));
  }
  if (selection.selectsColumns()) {
    const std::vector<int> &columns = selection.keptColumns();
    SEXP kept = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(columns.size()));
    SET_VECTOR_ELT(out, 2, kept);
    if (!columns.empty()) memcpy(INTEGER(kept), columns.data(), sizeof(int) * columns.size());
  }
  named(out, {"matrix", "kept_rows", "kept_cols"});
  Rf_unprotect(1);
  return out;
}

// The name, description (1.2) or row metadata (1.3) of a kept data line,
// set in R with its batch.
struct RowTexts {
  int row;    // in the current matrix
  int first;  // its first span in the batch's spans
};

// The R objects of a read: the current matrix (the whole result, or one
// chunk) with its names and metadata.  Values go straight into its cells;
// the texts of a batch's kept rows are set when the batch goes to R.
class MatrixSink {
 public:
  MatrixSink(const Request &request, const GctParser &parser, GctSelection *selection, InputLines *lines)
      : request_(request), parser_(parser), selection_(selection), lines_(lines),
        inputBytes_(lsTextSize(lines->stream())), spans_(uArrayCreate(1024, sizeof(TextSpan))) {}

  // The texts of the batch's kept rows (an Array of TextSpan).
  Array *spans() const { return spans_.get(); }

  // The sink of the room's loop (GctReader in formats/gct.h).
  void negativeDimension(int value);
  // The header line's fields: the kept column ids and the row-metadata
  // names; the first matrix of rows rows is made.
  void header(const TextSpan *field, int rows);
  // The column-metadata line `index`, for the kept columns.
  void columnMeta(const TextSpan *field, int index);

  // Whether the rows read go anywhere (not once the last chunk went).
  bool open() const { return cells_ != nullptr; }
  // The cells of the next row, growing the matrix when it is full.
  double *nextRow() {
    if (outRow_ == capacity_) grow();
    return cells_ + outRow_;
  }
  long long stride() const { return capacity_; }
  // The next row is kept, its texts at spans()[first]; true when it filled
  // the matrix.
  bool keep(int first) {
    batch_.push_back({outRow_, first});
    return ++outRow_ == matrixRows_;
  }
  int rowsHeld() const { return outRow_; }

  // The texts of the batch's kept rows into the R vectors; runs in R.
  void flush();
  // The piece of the rows held to the callback; then a matrix for the
  // next `rows` rows (none when 0).
  void chunk(int rows);
  // The matrix of the rows held, with its names, metadata and warnings.
  SEXP result(const std::string &notNumbers, const std::string &shortRows);

 private:
  void start(int rows);
  void grow();
  void growColumnMeta();
  SEXP matrix(int rows);
  SEXP bareMatrix(int rows);

  const Request &request_;
  const GctParser &parser_;
  GctSelection *selection_;
  InputLines *lines_;
  const long long inputBytes_;  // the size of the text, -1 when unknown
  ArrayHolder spans_;

  Preserved matrix_, rowNames_, descriptions_, columnNames_, rowMetaValues_, columnMetaValues_;
  Preserved rowMetaNames_, columnMetaNames_;
  double *cells_ = nullptr;  // null while there is no matrix
  int matrixRows_ = 0;       // the rows it is to hold
  int capacity_ = 0;         // the rows it has room for (<= matrixRows_)
  int outRow_ = 0;
  std::vector<RowTexts> batch_;
};

void MatrixSink::header(const TextSpan *field, int rows) {
  const int first = parser_.firstColumn();
  const int columns = parser_.columns();
  const int rowMeta = parser_.rowMeta();
  rcall([&] {
    columnNames_.set(Rf_allocVector(STRSXP, selection_->outColumns()));
    for (int j = 0; j < columns; j++)
      if (selection_->outOf(j) >= 0) SET_STRING_ELT(columnNames_, selection_->outOf(j), charsxp(field[first + j]));
    if (parser_.version13() && request_.keepsMeta()) {
      rowMetaNames_.set(Rf_allocVector(STRSXP, rowMeta));
      for (int f = 0; f < rowMeta; f++) SET_STRING_ELT(rowMetaNames_, f, charsxp(field[1 + f]));
      // The column-metadata lines are only declared: room for them grows
      // as they come.
      columnMetaNames_.set(Rf_allocVector(STRSXP, 0));
      columnMetaValues_.set(Rf_allocVector(VECSXP, 0));
    }
  });
  start(rows);
}

// The matrix of the next rows rows, with its texts: whole when the input
// can hold a byte for each of its cells, which any complete file does;
// else with room for a first few rows, to grow as they come.
void MatrixSink::start(int rows) {
  matrixRows_ = rows;
  outRow_ = 0;
  const int outColumns = selection_->outColumns();
  capacity_ = gctFirstRoom(rows, outColumns, inputBytes_);
  const int n = capacity_;
  const int rowMeta = parser_.rowMeta();
  const bool v13 = parser_.version13();
  rcall([&] {
    rowNames_.set(Rf_allocVector(STRSXP, n));
    if (request_.keepDesc && !v13) descriptions_.set(Rf_allocVector(STRSXP, n));
    if (v13 && request_.keepsMeta()) {
      rowMetaValues_.set(Rf_allocVector(VECSXP, rowMeta));
      for (int f = 0; f < rowMeta; f++) SET_VECTOR_ELT(rowMetaValues_, f, Rf_allocVector(STRSXP, n));
    }
    matrix_.set(Rf_allocMatrix(REALSXP, n, outColumns));
    cells_ = REAL(matrix_);
  });
}

// More room as the growth policy says.  The rows read so far and their
// texts are kept; texts of rows still in the batch are set later, at their
// rows, in the new vectors.
void MatrixSink::grow() {
  const int n = gctGrownRoom(capacity_, matrixRows_, lsInputSize(lines_->stream()),
                             lsBytesRead(lines_->stream()), parser_.dataLines());
  const int old = capacity_;
  // Rows beyond the matrix's are passed over before they come here.
  if (n <= old) fail("GCT reader: no room for row %d of %d", outRow_ + 1, matrixRows_);
  const int outColumns = selection_->outColumns();
  const int rowMeta = parser_.rowMeta();
  const bool rowMetaKept = parser_.version13() && request_.keepsMeta();
  rcall([&] {
    SEXP m = Rf_protect(Rf_allocMatrix(REALSXP, n, outColumns));
    for (int j = 0; j < outColumns; j++)
      memcpy(REAL(m) + static_cast<R_xlen_t>(j) * n, cells_ + static_cast<R_xlen_t>(j) * old,
             sizeof(double) * static_cast<size_t>(old));
    matrix_.set(m);
    Rf_unprotect(1);
    cells_ = REAL(matrix_);
    rowNames_.set(Rf_xlengthgets(rowNames_, n));
    if (descriptions_.get() != nullptr) descriptions_.set(Rf_xlengthgets(descriptions_, n));
    if (rowMetaKept)
      for (int f = 0; f < rowMeta; f++)
        SET_VECTOR_ELT(rowMetaValues_, f, Rf_xlengthgets(VECTOR_ELT(rowMetaValues_, f), n));
  });
  capacity_ = n;
}

void MatrixSink::negativeDimension(int value) {
  // The plain dialect's negative dimension meets R's own error, as it
  // always did.
  rcall([&] { Rf_allocVector(STRSXP, value); });
}

void MatrixSink::columnMeta(const TextSpan *field, int index) {
  if (!request_.keepsMeta()) return;
  if (index == Rf_xlength(columnMetaNames_)) growColumnMeta();
  const int columns = parser_.columns();
  const int outColumns = selection_->outColumns();
  const GctSelection &kept = *selection_;
  const TextSpan *value = field + parser_.firstMetaValue();
  rcall([&] {
    SET_STRING_ELT(columnMetaNames_, index, charsxp(field[0]));
    SEXP values = Rf_allocVector(STRSXP, outColumns);
    SET_VECTOR_ELT(columnMetaValues_, index, values);
    for (int j = 0; j < columns; j++) {
      if (kept.outOf(j) < 0) continue;
      const TextSpan &v = value[j];
      SET_STRING_ELT(values, kept.outOf(j), isMissingMeta(v) ? NA_STRING : charsxp(v));
    }
  });
}

// Room for more column-metadata lines, doubling up to the declared
// number, which is reached exactly when all of them are there.
void MatrixSink::growColumnMeta() {
  const long long declared = parser_.columnMeta();
  const long long doubled = 2 * Rf_xlength(columnMetaNames_);
  const R_xlen_t n = doubled < 16 ? (declared < 16 ? declared : 16) : doubled < declared ? doubled : declared;
  rcall([&] {
    columnMetaNames_.set(Rf_xlengthgets(columnMetaNames_, n));
    columnMetaValues_.set(Rf_xlengthgets(columnMetaValues_, n));
  });
}

void MatrixSink::flush() {
  const TextSpan *span = values<TextSpan>(spans_.get());
  const bool v13 = parser_.version13();
  const int rowMeta = parser_.rowMeta();
  for (const RowTexts &t : batch_) {
    const TextSpan *s = span + t.first;
    SET_STRING_ELT(rowNames_, t.row, charsxp(s[0]));
    if (!v13) {
      if (request_.keepDesc) SET_STRING_ELT(descriptions_, t.row, charsxp(s[1]));
    } else if (request_.keepsMeta()) {
      for (int f = 0; f < rowMeta; f++) {
        const TextSpan &v = s[1 + f];
        SET_STRING_ELT(VECTOR_ELT(rowMetaValues_, f), t.row, isMissingMeta(v) ? NA_STRING : charsxp(v));
      }
    }
  }
  batch_.clear();
  spans_->count = 0;
}

// The matrix of the first `rows` rows with its names and metadata, as a
// piece when the request asks for pieces; runs in R.
SEXP MatrixSink::matrix(int rows) {
  SEXP m = Rf_protect(bareMatrix(rows));
  SEXP out = request_.pieces ? piece(m, *selection_, rows) : m;
  Rf_unprotect(1);
  return out;
}

SEXP MatrixSink::bareMatrix(int rows) {
  SEXP m = matrix_;
  if (rows < capacity_) {  // the last chunk: only the rows read
    const int outColumns = selection_->outColumns();
    m = Rf_allocMatrix(REALSXP, rows, outColumns);
    for (int j = 0; j < outColumns; j++)
      memcpy(REAL(m) + static_cast<R_xlen_t>(j) * rows, cells_ + static_cast<R_xlen_t>(j) * capacity_,
             sizeof(double) * static_cast<size_t>(rows));
  }
  Rf_protect(m);
  auto shorten = [&](SEXP x) { return rows < capacity_ ? Rf_xlengthgets(x, rows) : x; };
  auto attach = [&](const char *name, SEXP value) {
    Rf_protect(value);
    Rf_setAttrib(m, Rf_install(name), value);
    Rf_unprotect(1);
  };
  SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(dimnames, 0, shorten(rowNames_));
  SET_VECTOR_ELT(dimnames, 1, columnNames_);
  Rf_dimnamesgets(m, dimnames);
  Rf_unprotect(1);
  const bool v13 = parser_.version13();
  if (request_.keepDesc && !v13) attach("desc", shorten(descriptions_));
  if (v13 && request_.keepsMeta()) {
    const int rowMeta = parser_.rowMeta();
    const int columnMeta = parser_.columnMeta();
    SEXP rdesc = Rf_protect(Rf_allocVector(VECSXP, rowMeta));
    for (int f = 0; f < rowMeta; f++)
      SET_VECTOR_ELT(rdesc, f, typed(shorten(VECTOR_ELT(rowMetaValues_, f)),
                                     request_.typeOf(parser_.rowMetaTypes[f])));
    Rf_setAttrib(rdesc, R_NamesSymbol, rowMetaNames_);
    attach("rdesc", dataFrame(rdesc, VECTOR_ELT(Rf_getAttrib(m, R_DimNamesSymbol), 0)));
    SEXP cdesc = Rf_protect(Rf_allocVector(VECSXP, columnMeta));
    for (int f = 0; f < columnMeta; f++)
      SET_VECTOR_ELT(cdesc, f, typed(VECTOR_ELT(columnMetaValues_, f),
                                     request_.typeOf(parser_.columnMetaTypes[f])));
    Rf_setAttrib(cdesc, R_NamesSymbol, columnMetaNames_);
    attach("cdesc", dataFrame(cdesc, columnNames_));
    Rf_unprotect(2);
  }
  Rf_unprotect(1);
  return m;
}

void MatrixSink::chunk(int rows) {
  rcall([&] {
    flush();
    SEXP chunk = Rf_protect(matrix(outRow_));
    SEXP call = Rf_protect(Rf_lang2(request_.callback, chunk));
    Rf_eval(call, R_GlobalEnv);
    Rf_unprotect(2);
  });
  if (rows > 0) start(rows);
  else cells_ = nullptr, matrixRows_ = 0, capacity_ = 0, outRow_ = 0;
}

// One warning for the values that were not numbers and one for the rows
// short of values.
SEXP MatrixSink::result(const std::string &notNumbers, const std::string &shortRows) {
  SEXP m = rcall([&] {
    if (request_.chunkRows != 0) return R_NilValue;
    flush();
    return matrix(outRow_);
  });
  if (!notNumbers.empty()) warnAfter(notNumbers);
  if (!shortRows.empty()) warnAfter(shortRows);
  return m;
}

SEXP readGct(const Request &request) {
  if (request.file == R_NilValue && request.text == R_NilValue)
    fail("Either 'filename' or 'pchr' must be non-NULL");
  if (request.file != R_NilValue && request.text != R_NilValue)
    fail("Only one of 'filename' and 'pchr' can be not NULL");
  InputLines lines(request.text != R_NilValue ? openText(request.text, "pchr")
                                              : openInput(request.file, "filename"));
  GctParser parser(request.dialect, request.keepsMeta(), NA_REAL);
  GctWanted rows, cols;
  rcall([&] {
    rows = wanted(request.rows);
    cols = wanted(request.cols);
  });
  GctSelection selection(std::move(rows), std::move(cols));
  MatrixSink sink(request, parser, &selection, &lines);
  GctReader<InputLines, MatrixSink> reader(parser, selection, sink, request.chunkRows);
  try {
    reader.read(lines);
  } catch (const FormatError &e) {
    // Damage in a compressed file reads as a format fault before the
    // decoder's check fails: that failure is the one reported.
    lines.settle();
    failFormat(e);
  } catch (const GctMissing &missing) {
    lines.settle();
    return rcall([&] { return missingResult(missing, missing.argument[0] == 'r' ? request.rows : request.cols); });
  }
  return sink.result(parser.notNumbersWarning(), parser.shortRowsWarning());
}

// The request of c_gct_read, a named list made by R/read_gct.R:
// file, text, keep_desc, rows, cols, meta ("none", "typed" or "text"),
// chunk_rows (NULL: the whole matrix) and callback.
Request gctRequest(SEXP list) {
  Request request;
  request.dialect = GctDialect::kCurrent;
  request.pieces = true;
  const char *meta = nullptr;
  rcall([&] {
    auto element = [&](const char *name) {
      SEXP names = Rf_getAttrib(list, R_NamesSymbol);
      for (R_xlen_t i = 0; i < Rf_xlength(list); i++)
        if (strcmp(R_CHAR(STRING_ELT(names, i)), name) == 0) return VECTOR_ELT(list, i);
      return R_NilValue;
    };
    request.file = element("file");
    request.text = element("text");
    request.keepDesc = Rf_asLogical(element("keep_desc")) == TRUE;
    request.rows = element("rows");
    request.cols = element("cols");
    SEXP m = element("meta");
    if (TYPEOF(m) == STRSXP && XLENGTH(m) == 1) meta = R_CHAR(STRING_ELT(m, 0));
    SEXP chunkRows = element("chunk_rows");
    request.chunkRows = chunkRows == R_NilValue ? 0 : Rf_asInteger(chunkRows);
    request.callback = element("callback");
  });
  if (meta != nullptr && strcmp(meta, "none") == 0)
    request.meta = MetaRequest::kNone;
  else if (meta != nullptr && strcmp(meta, "typed") == 0)
    request.meta = MetaRequest::kTyped;
  else if (meta != nullptr && strcmp(meta, "text") == 0)
    request.meta = MetaRequest::kText;
  else
    fail("'meta' must be \"none\", \"typed\" or \"text\"");
  if (request.chunkRows < 0 || request.chunkRows == NA_INTEGER) fail("'chunk_rows' must be a positive number");
  return request;
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_gct(SEXP filename, SEXP pchr, SEXP keepDesc) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    int keep = rcall([&] { return Rf_asLogical(keepDesc); });
    if (keep == NA_LOGICAL) fail("'keep.desc' must be TRUE or FALSE");
    Request request;
    request.file = filename;
    request.text = pchr;
    request.keepDesc = keep != 0;
    return readGct(request);
  });
}

// c_gct_read: read_gct() and read_gct_chunked(), one request (gctRequest)
// in.  The result is the piece of the whole matrix, list(matrix, kept_rows,
// kept_cols), or, in chunks, NULL after each chunk's piece went to the
// callback; or, when rows or columns asked for are not in the file,
// list(missing, missing_arg, file_count).
extern "C" SEXP c_gct_read(SEXP request) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    if (TYPEOF(request) != VECSXP) fail("the request must be a named list");
    return readGct(gctRequest(request));
  });
}

// c_meta_column: one metadata field of text (a GCTX dataset of strings) typed
// by the rule the GCT reader types its fields with.
extern "C" SEXP c_meta_column(SEXP v) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    if (TYPEOF(v) != STRSXP) fail("a metadata field must be a character vector");
    return rcall([&] {
      R_xlen_t n = XLENGTH(v);
      MetaType type = MetaType::kNone;
      SEXP texts = Rf_protect(Rf_allocVector(STRSXP, n));
      for (R_xlen_t i = 0; i < n; i++) {
        SEXP s = STRING_ELT(v, i);
        TextSpan t{R_CHAR(s), LENGTH(s)};
        if (s == NA_STRING || isMissingMeta(t)) {
          SET_STRING_ELT(texts, i, NA_STRING);
          continue;
        }
        SET_STRING_ELT(texts, i, s);
        widenMetaType(&type, t);
      }
      SEXP out = typed(texts, type);
      Rf_unprotect(1);
      return out;
    });
  });
}
