/*
 * Turns data lines into rows of a Batch, one call of line() per line, while the parser keeps what
 * spans batches: the row number, the places of annotations and the first bad number. A field that
 * is no number does not stop the read: it becomes the missing value and is tallied for the warning
 * summary() builds after the last line. A line with too few fields throws.
 */
#include "varnex.h"

#include "text/numconv.h"

namespace norvelio {
namespace varnex {

const char *const kNumberNames[kNumbers] = {"RPKM_MultiMap", "ReadCount_MultiMap", "RPKM_UniqMap",
                                            "ReadCount_UniqMap", "MultiProp", "AllMappingReads"};

namespace {
constexpr int kFields = 1 + kNumbers;  // the identifier and the six numbers
}  // namespace

// place: the field's place in its line, from 1.
void Parser::notNumber(const TextSpan &field, int place) {
  // Every bad field is counted, but only the first is described.
  if (notNumbers_++ > 0) return;
  firstNotNumberLine_ = rows_ + 2;  // the header is line 1, every later line a row
  firstNotNumberField_ = place;
  constexpr int kShown = 80;
  firstNotNumber_ = field.length <= kShown ? std::string(field.text, static_cast<size_t>(field.length))
                                           : std::string(field.text, kShown) + "...";
}

double Parser::level(const TextSpan &field, int place) {
  double value;
  FieldValue kind = readDoubleField(field.text, static_cast<size_t>(field.length), &value);
  if (kind == FieldValue::kNumber) return value;
  if (kind == FieldValue::kNotNumber) notNumber(field, place);
  // A missing field arrives here too, uncounted, so it never adds to the warning.
  return missing_.level;
}

int Parser::count(const TextSpan &field, int place) {
  int value;
  FieldValue kind = readIntField(field.text, static_cast<size_t>(field.length), &value);
  if (kind == FieldValue::kNumber) return value;
  if (kind == FieldValue::kNotNumber) notNumber(field, place);
  return missing_.count;
}

void Parser::line(char *line, size_t length, Batch *batch) {
  FieldCursor fields(line, length);
  TextSpan numeric[kFields];
  int n = 0;
  // Stops after seven fields, leaving the cursor at the first annotation.
  for (; n < kFields && !fields.done(); n++) numeric[n] = fields.next();
  if (n < kFields) {
    char text[64];
    snprintf(text, sizeof text, "Input file must contain no less than %d columns", kFields);
    // Thrown before anything is pushed, so the batch holds whole rows only.
    throw FormatError(text, rows_ + 2);  // after the header and the rows before it
  }
  // For c = 3, a count, the field is numeric[4] and its place in the line is 5.
  for (int c = 0; c < kNumbers; c++) {
    if (isCount(c))
      batch->counts.push_back(count(numeric[1 + c], 2 + c));
    else
      batch->levels.push_back(level(numeric[1 + c], 2 + c));
  }

  // The identifier gets a -1 so that texts and firsts stay the same length and match index by
  // index.
  batch->texts.push_back(numeric[0]);
  batch->firsts.push_back(-1);
  int lineAnnotations = 0;
  for (; !fields.done(); lineAnnotations++) {
    TextSpan annotation = fields.next();
    batch->texts.push_back(annotation);
    batch->firsts.push_back(lineAnnotations < kTrackedColumns
                                ? annotationsSeen_[lineAnnotations].firstOf(
                                      annotation.text, static_cast<size_t>(annotation.length),
                                      annotationsRead_)
                                : -1);
    // Advances for untracked columns too, but not for identifiers: if the first row has two
    // annotations, they get places 0 and 1, and the next row starts at 2.
    annotationsRead_++;
  }
  if (lineAnnotations > annotationColumns_) annotationColumns_ = lineAnnotations;
  batch->annotations.push_back(lineAnnotations);
  // Must come last: the line numbers above are rows_ + 2 with the current row not yet counted.
  rows_++;
}

Summary Parser::summary() const {
  Summary s;
  s.rows = rows_;
  s.annotationColumns = annotationColumns_;
  // The test also guards the name lookup below: with no bad field the place is still 0, and the
  // index would be -2. Place 4 gives index 2, RPKM_UniqMap.
  if (notNumbers_ > 0)
    s.warning = std::to_string(notNumbers_) + (notNumbers_ == 1 ? " value is" : " values are") +
                " not a number, or in a count column not a whole number an R integer "
                "holds, and read as NA; the first, line " +
                std::to_string(firstNotNumberLine_) + ", column " + std::to_string(firstNotNumberField_) +
                " (" + kNumberNames[firstNotNumberField_ - 2] + "): '" + firstNotNumber_ + "'";
  return s;
}

}  // namespace varnex
}  // namespace norvelio
