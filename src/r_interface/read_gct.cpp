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
// Three parts, each with one job, and a driver between them:
//   GctParser (formats/gct.h)  the text: what each line is, its fields and
//                              values, every count checked, the warnings;
//   Selection                  the rows and columns asked for, and where
//                              each kept value goes;
//   MatrixSink                 the R objects: the matrix, grown or made
//                              whole, its names and metadata, the chunks.
// Since rows are filled in file order and the count of data lines must
// equal the declared number of rows, every row of a returned matrix was
// written by exactly one line.
//
// Nothing is allocated on the word of the dimension line alone: the
// columns are known from the header line itself, and the matrix is made
// whole at once only when the input is known to be large enough to hold
// it; otherwise it grows as rows arrive (a pipe, a compressed file, a
// /proc file, a file that grows while it is read, a line that lies), so
// that a lie costs what the input holds.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "../formats/gct.h"
#include "../formats/rules.h"
#include "boundary.h"
#include "input.h"
#include "reader.h"
#include "routines.h"
#include "text/numconv.h"

namespace norvelio {
namespace {

// A matrix that is grown starts with room for this many cells.
constexpr long long kFirstCells = 1 << 16;
// A growing matrix takes all the rows its header declares once they are at
// most this many times the rows read.
constexpr long long kDeclaredReach = 8;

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

SEXP charsxp(const TextSpan &t) { return Rf_mkCharLenCE(t.text, t.length, CE_NATIVE); }

// What the caller asked for.
struct Request {
  GctDialect dialect = GctDialect::kPlain;
  bool keepDesc = false;
  bool meta = true;
  bool metaText = false;  // the metadata as text, for the caller to type
  SEXP rows = R_NilValue;  // NULL, 1-based positions or ids
  SEXP cols = R_NilValue;
  int chunkRows = 0;  // 0: the whole matrix at once
  SEXP callback = R_NilValue;
  SEXP info = R_NilValue;  // an environment for kept_rows and kept_cols
};

// Rows or columns asked for that the file does not have: the elements of
// `wanted` at `unknown`.  The R side, which words every selection error the
// same way, finds them in the info environment as `missing`, with the
// argument's name (`missing_arg`) and the file's number of rows or columns
// (`file_count`).
[[noreturn]] void selectionMissing(SEXP info, const char *argument, SEXP wanted,
                                   const std::vector<R_xlen_t> &unknown, int fileCount) {
  if (info != R_NilValue) {
    rcall([&] {
      R_xlen_t n = static_cast<R_xlen_t>(unknown.size());
      SEXP missing = Rf_protect(Rf_allocVector(TYPEOF(wanted) == STRSXP ? STRSXP : INTSXP, n));
      for (R_xlen_t k = 0; k < n; k++) {
        R_xlen_t i = unknown[static_cast<size_t>(k)];
        if (TYPEOF(wanted) == STRSXP)
          SET_STRING_ELT(missing, k, STRING_ELT(wanted, i));
        else
          INTEGER(missing)[k] = TYPEOF(wanted) == INTSXP ? INTEGER(wanted)[i] : static_cast<int>(REAL(wanted)[i]);
      }
      Rf_defineVar(Rf_install("missing"), missing, info);
      SEXP name = Rf_protect(Rf_mkString(argument));
      Rf_defineVar(Rf_install("missing_arg"), name, info);
      SEXP count = Rf_protect(Rf_ScalarInteger(fileCount));
      Rf_defineVar(Rf_install("file_count"), count, info);
      Rf_unprotect(3);
    });
  }
  failAs(Failure::kArgument, "%zu of the %s asked for %s not in the file", unknown.size(),
         argument, unknown.size() == 1 ? "is" : "are");
}

// The 1-based positions of at (an integer vector) among count: those in
// range, from 0, into *positions; the indices of the others (NA, out of
// range) into *unknown.
void sortPositions(SEXP at, int count, std::vector<int> *positions, std::vector<R_xlen_t> *unknown) {
  const R_xlen_t n = Rf_xlength(at);
  for (R_xlen_t i = 0; i < n; i++) {
    int p = INTEGER(at)[i];
    if (p == NA_INTEGER || p < 1 || p > count)
      unknown->push_back(i);
    else
      positions->push_back(p - 1);
  }
}

// The rows and columns asked for: which file columns are read and where
// each goes, which rows are kept, and what the R side needs to put them in
// the order asked.
class Selection {
 public:
  Selection(SEXP rows, SEXP cols, SEXP info) : rows_(rows), cols_(cols), info_(info) {}

  // Rows on request: by position, known once the file's rows are; by id,
  // found as the lines come (the first row of each id, as R's subsetting
  // by name takes it).
  void rows(int fileRows);
  // Columns on request, by position or id, among the file's columns named
  // by *names; the matrix keeps each once, in file order, and *names
  // becomes theirs.
  void columns(int fileColumns, Preserved *names);

  bool rowWanted(const TextSpan &id, int row);
  void kept(int row) {
    if (!selectsRows_) return;
    INTEGER(keptRows_)[keptRowCount_++] = row + 1;
    rowsFound_++;
  }
  // Ids asked for that no row carried.
  void checkRowsFound(int fileRows);

  // The rows to read of a file of fileRows rows, and how many of them
  // came among dataLines lines.
  int rowsToRead(int fileRows) const { return selectsRows_ ? rowsWanted_ : fileRows; }
  int rowsRead(int dataLines) const { return selectsRows_ ? rowsFound_ : dataLines; }
  int outColumns() const { return outColumns_; }
  // The matrix column of file column j, -1 when it is not read.
  int outOf(int j) const { return columnOut_[j]; }
  GctCells cells(double *row, long long stride) const {
    return {row, stride, columnOut_.data(), skipRun_.data()};
  }
  // The file positions of the last `rows` kept rows and of the kept
  // columns into info; runs in R.
  void describe(int rows) const;

 private:
  const SEXP rows_, cols_, info_;
  // The output column of each file column (-1: not read); unselected
  // columns from each one on.
  std::vector<int> columnOut_;
  std::vector<int> skipRun_;
  int outColumns_ = 0;
  bool selectsRows_ = false;
  std::vector<int> positionsWanted_;  // 0-based, ascending, once each
  size_t nextPosition_ = 0;           // the first not yet passed
  std::unordered_map<std::string, bool> rowById_;  // found yet?
  int rowsWanted_ = 0;
  int rowsFound_ = 0;
  Preserved keptRows_;  // INTSXP: file positions of the kept rows
  int keptRowCount_ = 0;
  Preserved keptColumns_;
};

void Selection::rows(int fileRows) {
  if (rows_ == R_NilValue) return;
  selectsRows_ = true;
  SEXP wanted = rows_;
  if (TYPEOF(wanted) == STRSXP) {
    rcall([&] {
      R_xlen_t n = Rf_xlength(wanted);
      for (R_xlen_t i = 0; i < n; i++) {
        SEXP id = STRING_ELT(wanted, i);
        if (id == NA_STRING) continue;
        rowById_.emplace(std::string(R_CHAR(id), static_cast<size_t>(LENGTH(id))), false);
      }
    });
    rowsWanted_ = static_cast<int>(rowById_.size());
  } else {
    std::vector<R_xlen_t> unknown;
    rcall([&] {
      SEXP at = Rf_protect(Rf_coerceVector(wanted, INTSXP));
      sortPositions(at, fileRows, &positionsWanted_, &unknown);
      Rf_unprotect(1);
    });
    std::sort(positionsWanted_.begin(), positionsWanted_.end());
    positionsWanted_.erase(std::unique(positionsWanted_.begin(), positionsWanted_.end()), positionsWanted_.end());
    rowsWanted_ = static_cast<int>(positionsWanted_.size());
    if (!unknown.empty()) selectionMissing(info_, "rows", wanted, unknown, fileRows);
  }
  rcall([&] { keptRows_.set(Rf_allocVector(INTSXP, rowsWanted_)); });
}

void Selection::columns(int fileColumns, Preserved *names) {
  columnOut_.assign(static_cast<size_t>(fileColumns), 0);
  outColumns_ = fileColumns;
  if (cols_ == R_NilValue) {
    for (int j = 0; j < fileColumns; j++) columnOut_[j] = j;
    return;
  }
  std::vector<int> positions;
  std::vector<R_xlen_t> unknown;
  SEXP wanted = cols_;
  R_xlen_t n = rcall([&] { return Rf_xlength(wanted); });
  positions.reserve(static_cast<size_t>(n));
  unknown.reserve(static_cast<size_t>(n));
  rcall([&] {
    SEXP at = TYPEOF(wanted) == STRSXP ? Rf_protect(Rf_match(*names, wanted, NA_INTEGER))
                                       : Rf_protect(Rf_coerceVector(wanted, INTSXP));
    sortPositions(at, fileColumns, &positions, &unknown);
    Rf_unprotect(1);
  });
  if (!unknown.empty()) selectionMissing(info_, "cols", wanted, unknown, fileColumns);
  outColumns_ = gctColumnMap(fileColumns, positions, &columnOut_, &skipRun_);
  rcall([&] {
    SEXP kept = Rf_protect(Rf_allocVector(STRSXP, outColumns_));
    keptColumns_.set(Rf_allocVector(INTSXP, outColumns_));
    for (int j = 0; j < fileColumns; j++) {
      if (columnOut_[j] < 0) continue;
      SET_STRING_ELT(kept, columnOut_[j], STRING_ELT(*names, j));
      INTEGER(keptColumns_)[columnOut_[j]] = j + 1;
    }
    names->set(kept);
    Rf_unprotect(1);
  });
}

bool Selection::rowWanted(const TextSpan &id, int row) {
  if (!selectsRows_) return true;
  if (TYPEOF(rows_) != STRSXP) {
    // Rows come in ascending order.
    while (nextPosition_ < positionsWanted_.size() && positionsWanted_[nextPosition_] < row) nextPosition_++;
    return nextPosition_ < positionsWanted_.size() && positionsWanted_[nextPosition_] == row;
  }
  auto found = rowById_.find(std::string(id.text, static_cast<size_t>(id.length)));
  if (found == rowById_.end() || found->second) return false;
  found->second = true;
  return true;
}

void Selection::checkRowsFound(int fileRows) {
  if (!selectsRows_ || rowsFound_ >= rowsWanted_) return;
  SEXP wanted = rows_;
  R_xlen_t n = rcall([&] { return Rf_xlength(wanted); });
  std::vector<R_xlen_t> unknown;
  unknown.reserve(static_cast<size_t>(n));
  std::string id;
  for (R_xlen_t i = 0; i < n; i++) {
    SEXP text = STRING_ELT(wanted, i);  // a character vector without NA
    id.assign(R_CHAR(text), static_cast<size_t>(LENGTH(text)));
    auto found = rowById_.find(id);
    if (found != rowById_.end() && !found->second) unknown.push_back(i);
  }
  selectionMissing(info_, "rows", wanted, unknown, fileRows);
}

// What the R side needs to order a selection goes beside the matrix, not
// on it: a matrix handed back unchanged is never copied.
void Selection::describe(int rows) const {
  if (info_ == R_NilValue) return;
  if (rows_ != R_NilValue) {
    SEXP kept = Rf_protect(Rf_allocVector(INTSXP, rows));
    memcpy(INTEGER(kept), INTEGER(keptRows_) + (keptRowCount_ - rows), sizeof(int) * static_cast<size_t>(rows));
    Rf_defineVar(Rf_install("kept_rows"), kept, info_);
    Rf_unprotect(1);
  }
  if (cols_ != R_NilValue) Rf_defineVar(Rf_install("kept_cols"), keptColumns_, info_);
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
  MatrixSink(const Request &request, const GctParser &parser, Selection *selection, InputLines *lines)
      : request_(request), parser_(parser), selection_(selection), lines_(lines),
        inputBytes_(lsTextSize(lines->stream())), spans_(uArrayCreate(1024, sizeof(TextSpan))) {}

  // The texts of the batch's kept rows (an Array of TextSpan).
  Array *spans() const { return spans_.get(); }

  // The header line's fields: the column ids and row-metadata names; the
  // first matrix of rows rows is made.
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
  void rowsToR();
  // The matrix of the rows held to the callback; then a matrix for the
  // next `rows` rows (none when 0).
  void emitChunk(int rows);
  // The matrix of the rows held, with its names, metadata and warnings.
  SEXP result(const std::string &notNumbers, const std::string &shortRows);

 private:
  void start(int rows);
  void grow();
  void growColumnMeta();
  SEXP matrix(int rows);

  const Request &request_;
  const GctParser &parser_;
  Selection *selection_;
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
    columnNames_.set(Rf_allocVector(STRSXP, columns));
    for (int j = 0; j < columns; j++) SET_STRING_ELT(columnNames_, j, charsxp(field[first + j]));
    if (parser_.version13() && request_.meta) {
      rowMetaNames_.set(Rf_allocVector(STRSXP, rowMeta));
      for (int f = 0; f < rowMeta; f++) SET_STRING_ELT(rowMetaNames_, f, charsxp(field[1 + f]));
      // The column-metadata lines are only declared: room for them grows
      // as they come.
      columnMetaNames_.set(Rf_allocVector(STRSXP, 0));
      columnMetaValues_.set(Rf_allocVector(VECSXP, 0));
    }
  });
  selection_->columns(columns, &columnNames_);
  if (request_.chunkRows > 0 && rows > request_.chunkRows) rows = request_.chunkRows;
  start(rows);
}

// The matrix of the next rows rows, with its texts: whole when the input
// can hold a byte for each of its cells, which any complete file does;
// else with room for a first few rows, to grow as they come.
void MatrixSink::start(int rows) {
  matrixRows_ = rows;
  outRow_ = 0;
  const int outColumns = selection_->outColumns();
  const long long width = outColumns > 0 ? outColumns : 1;
  if (inputBytes_ >= 0 && static_cast<long long>(rows) * width <= inputBytes_) {
    capacity_ = rows;
  } else {
    long long first = kFirstCells / width;
    capacity_ = first < 1 ? 1 : first < rows ? static_cast<int>(first) : rows;
  }
  const int n = capacity_;
  const int rowMeta = parser_.rowMeta();
  const bool v13 = parser_.version13();
  rcall([&] {
    rowNames_.set(Rf_allocVector(STRSXP, n));
    if (request_.keepDesc && !v13) descriptions_.set(Rf_allocVector(STRSXP, n));
    if (v13 && request_.meta) {
      rowMetaValues_.set(Rf_allocVector(VECSXP, rowMeta));
      for (int f = 0; f < rowMeta; f++) SET_VECTOR_ELT(rowMetaValues_, f, Rf_allocVector(STRSXP, n));
    }
    matrix_.set(Rf_allocMatrix(REALSXP, n, outColumns));
    cells_ = REAL(matrix_);
  });
}

// Room for twice the rows, or, when the file says its size (a compressed
// file), for twice as many as it holds at the rate of the rows read so far
// (the bytes read run ahead of the rows, so the rate is low at first); at
// most the rows the matrix is to hold.  When those are at most
// kDeclaredReach times the rows read, room for all of them at once: an
// input of unknown size (a pipe) whose header is true then copies less
// than half its matrix in growing, where doubling all the way copies more
// than the whole.  A complete file thus grows its matrix once, and one
// that lies costs at most kDeclaredReach times what it holds.  The rows
// read so far and their texts are kept; texts of rows still in the batch
// are set later, at their rows, in the new vectors.
void MatrixSink::grow() {
  long long wanted = 2LL * capacity_;
  if (matrixRows_ <= kDeclaredReach * static_cast<long long>(capacity_)) wanted = matrixRows_;
  const long long size = lsInputSize(lines_->stream());
  const unsigned long long read = lsBytesRead(lines_->stream());
  if (size > 0 && read > 0) {
    const double rate = static_cast<double>(parser_.dataLines()) / static_cast<double>(read);
    const double projected = 2 * rate * static_cast<double>(size) + 16;
    if (projected > static_cast<double>(wanted))
      wanted = projected < static_cast<double>(matrixRows_) ? static_cast<long long>(projected) : matrixRows_;
  }
  const int n = wanted < matrixRows_ ? static_cast<int>(wanted) : matrixRows_;
  const int old = capacity_;
  // Rows beyond the matrix's are passed over before they come here.
  if (n <= old) fail("GCT reader: no room for row %d of %d", outRow_ + 1, matrixRows_);
  const int outColumns = selection_->outColumns();
  const int rowMeta = parser_.rowMeta();
  const bool rowMetaKept = parser_.version13() && request_.meta;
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

void MatrixSink::columnMeta(const TextSpan *field, int index) {
  if (index == Rf_xlength(columnMetaNames_)) growColumnMeta();
  const int columns = parser_.columns();
  const int outColumns = selection_->outColumns();
  const Selection &kept = *selection_;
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

void MatrixSink::rowsToR() {
  const TextSpan *span = values<TextSpan>(spans_.get());
  const bool v13 = parser_.version13();
  const int rowMeta = parser_.rowMeta();
  for (const RowTexts &t : batch_) {
    const TextSpan *s = span + t.first;
    SET_STRING_ELT(rowNames_, t.row, charsxp(s[0]));
    if (!v13) {
      if (request_.keepDesc) SET_STRING_ELT(descriptions_, t.row, charsxp(s[1]));
    } else if (request_.meta) {
      for (int f = 0; f < rowMeta; f++) {
        const TextSpan &v = s[1 + f];
        SET_STRING_ELT(VECTOR_ELT(rowMetaValues_, f), t.row, isMissingMeta(v) ? NA_STRING : charsxp(v));
      }
    }
  }
  batch_.clear();
  spans_->count = 0;
}

// The matrix of the first `rows` rows with its names and, for the R side,
// what it needs to finish the result; runs in R.
SEXP MatrixSink::matrix(int rows) {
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
  if (v13 && request_.meta) {
    const int rowMeta = parser_.rowMeta();
    const int columnMeta = parser_.columnMeta();
    SEXP rdesc = Rf_protect(Rf_allocVector(VECSXP, rowMeta));
    for (int f = 0; f < rowMeta; f++)
      SET_VECTOR_ELT(rdesc, f, typed(shorten(VECTOR_ELT(rowMetaValues_, f)),
                                     request_.metaText ? MetaType::kText : parser_.rowMetaTypes[f]));
    Rf_setAttrib(rdesc, R_NamesSymbol, rowMetaNames_);
    attach("rdesc", dataFrame(rdesc, VECTOR_ELT(Rf_getAttrib(m, R_DimNamesSymbol), 0)));
    SEXP cdesc = Rf_protect(Rf_allocVector(VECSXP, columnMeta));
    for (int f = 0; f < columnMeta; f++)
      SET_VECTOR_ELT(cdesc, f, typed(VECTOR_ELT(columnMetaValues_, f),
                                     request_.metaText ? MetaType::kText : parser_.columnMetaTypes[f]));
    Rf_setAttrib(cdesc, R_NamesSymbol, columnMetaNames_);
    attach("cdesc", dataFrame(cdesc, columnNames_));
    Rf_unprotect(2);
  }
  selection_->describe(rows);
  Rf_unprotect(1);
  return m;
}

void MatrixSink::emitChunk(int rows) {
  rcall([&] {
    rowsToR();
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
    rowsToR();
    return matrix(outRow_);
  });
  if (!notNumbers.empty()) warnAfter(notNumbers);
  if (!shortRows.empty()) warnAfter(shortRows);
  return m;
}

// The driver: each line to the parser, then, as the parser says what it
// was, to the selection and the sink.  A format fault becomes the
// routine's error where it is met, so that the reader settles its input
// as it does for any error.
class GctRead {
 public:
  GctRead(const Request &request, InputLines *lines)
      : request_(request), lines_(lines), parser_(request.dialect, request.meta, NA_REAL),
        selection_(request.rows, request.cols, request.info), sink_(request, parser_, &selection_, lines) {}

  void line(char *text, size_t length) {
    try {
      take(text, length, ls_lineCountGet(lines_->stream()));
    } catch (const FormatError &e) {
      fail("%s", e.what());
    }
  }
  void rowsToR() { sink_.rowsToR(); }
  SEXP finish();

 private:
  void take(char *text, size_t length, int number);
  void dataLine(char *text, size_t length, int number);
  void nextChunk();

  const Request &request_;
  InputLines *lines_;
  GctParser parser_;
  Selection selection_;
  MatrixSink sink_;
};

void GctRead::take(char *text, size_t length, int number) {
  switch (parser_.line(text, length, number)) {
    case GctParser::Line::kSkipped:
      return;
    case GctParser::Line::kDimensions: {
      const int rows = parser_.rows(), columns = parser_.columns();
      selection_.rows(rows);
      if (rows >= 0 && columns >= 0) return;
      // A negative dimension of the plain dialect meets R's own error, as
      // it always did.
      rcall([&] { Rf_allocVector(STRSXP, columns < 0 ? columns : rows); });
      fail("The 2nd line of GCT declares a negative dimension");
    }
    case GctParser::Line::kHeader:
      sink_.header(parser_.fields(), selection_.rowsToRead(parser_.rows()));
      return;
    case GctParser::Line::kColumnMeta:
      if (request_.meta) sink_.columnMeta(parser_.fields(), parser_.columnMetaIndex());
      return;
    case GctParser::Line::kData:
      dataLine(text, length, number);
      return;
  }
}

// A data line's texts wait in the sink's spans for their batch to go to R;
// its values go straight into the matrix, when the row is kept.
void GctRead::dataLine(char *text, size_t length, int number) {
  FieldCursor fields(text, length);
  Array *spans = sink_.spans();
  const int first = spans->count;
  const int row = parser_.rowTexts(&fields, number, spans);
  if (row < 0) return;
  const TextSpan id = values<TextSpan>(spans)[first];
  const bool wanted = sink_.open() && selection_.rowWanted(id, row);
  if (!wanted) spans->count = first;
  double *cells = wanted ? sink_.nextRow() : nullptr;
  parser_.rowValues(fields, selection_.cells(cells, sink_.stride()), row, id, number);
  if (!wanted) return;
  selection_.kept(row);
  if (sink_.keep(first) && request_.chunkRows > 0) nextChunk();
}

void GctRead::nextChunk() {
  const int rows = parser_.rows();
  const int remaining = selection_.rowsToRead(rows) - selection_.rowsRead(parser_.dataLines());
  sink_.emitChunk(remaining < request_.chunkRows ? remaining : request_.chunkRows);
}

SEXP GctRead::finish() {
  try {
    parser_.finish(ls_lineCountGet(lines_->stream()));
  } catch (const FormatError &e) {
    fail("%s", e.what());
  }
  selection_.checkRowsFound(parser_.rows());
  if (request_.chunkRows > 0 && sink_.rowsHeld() > 0) sink_.emitChunk(0);
  const std::string notNumbers = parser_.notNumbersWarning();
  const std::string shortRows = parser_.shortRowsWarning();
  return sink_.result(notNumbers, shortRows);
}

SEXP readGct(const Request &request, SEXP filename, SEXP pchr) {
  if (filename == R_NilValue && pchr == R_NilValue)
    fail("Either 'filename' or 'pchr' must be non-NULL");
  if (filename != R_NilValue && pchr != R_NilValue)
    fail("Only one of 'filename' and 'pchr' can be not NULL");
  InputLines lines(pchr != R_NilValue ? openText(pchr, "pchr") : openInput(filename, "filename"));
  GctRead gct(request, &lines);
  lines.batches([&](char *line, size_t length) { gct.line(line, length); }, [&] { gct.rowsToR(); });
  return gct.finish();
}

}  // namespace
}  // namespace norvelio

extern "C" SEXP c_read_gct(SEXP filename, SEXP pchr, SEXP keepDesc) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    int keep = rcall([&] { return Rf_asLogical(keepDesc); });
    if (keep == NA_LOGICAL) fail("'keep.desc' must be TRUE or FALSE");
    Request request;
    request.keepDesc = keep != 0;
    return readGct(request, filename, pchr);
  });
}

extern "C" SEXP c_gct_read(SEXP filename, SEXP pchr, SEXP keepDesc, SEXP rows, SEXP cols,
                           SEXP meta, SEXP chunkRows, SEXP callback, SEXP info) {
  using namespace norvelio;
  return routine([&]() -> SEXP {
    Request request;
    request.dialect = GctDialect::kCurrent;
    rcall([&] {
      request.keepDesc = Rf_asLogical(keepDesc) == TRUE;
      // meta = "text": the metadata untyped, for types the caller names.
      request.metaText = TYPEOF(meta) == STRSXP;
      request.meta = request.metaText || Rf_asLogical(meta) == TRUE;
      request.chunkRows = chunkRows == R_NilValue ? 0 : Rf_asInteger(chunkRows);
    });
    request.rows = rows;
    request.cols = cols;
    request.callback = callback;
    if (info != R_NilValue && TYPEOF(info) != ENVSXP) fail("'info' must be an environment");
    request.info = info;
    if (request.chunkRows < 0 || request.chunkRows == NA_INTEGER) fail("'chunk_rows' must be a positive number");
    return readGct(request, filename, pchr);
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
