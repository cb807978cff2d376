// CLS: the phenotype of each sample, as classes or as numeric profiles.
//
// Categorical, three lines (fields separated by runs of spaces or TABs,
// padding at the ends ignored):
//   n k 1          the numbers of samples and classes, and 1
//   # A B ...      the k class names ("#A B" alike), in the order that
//                  says which class is compared against which
//   a b a ...      n labels: all class names, or all numbers of classes
//                  counted from 0 in the order of the names line (the
//                  first label says which)
// Continuous: a first line "#numeric", then for each profile a line
// "#name" and a line of its values, one per sample; every profile has the
// length of the first.  Values follow the number rule of text/numconv.h.
//
// Blank lines are passed over anywhere; line numbers count them.  Every
// disagreement between the lines is a FormatError naming the line.
//
// The loop: read(lines, sink, missing) hands every line of
// lines.batches(parse, take) to a ClsReader, and the phenotype, once the
// file is read, to the sink:
//   void finish(const ClsReader &cls);
// After a FormatError the sink sees no finish().
//
// No R here: the R routine, the kernel tests and the fuzz target drive the
// same loop with their own sinks.
#ifndef NORVELIO_FORMATS_CLS_H
#define NORVELIO_FORMATS_CLS_H

#include <cstdint>
#include <string>
#include <vector>

#include "rules.h"

namespace norvelio {

// What keeps a class name from reading back as itself between the blanks
// of the names line: a space, TAB or line end (kSeparator); nothing at all
// (kEmpty).
TextFault clsClassFault(const char *text, size_t length);
// What the writer refuses in a profile's name, written after the '#' of its
// line: a line end, which breaks the line, or a TAB, the separator of the
// other lines (kSeparator); nothing at all (kEmpty); spaces around it,
// which the reader drops (kSpaces).
TextFault clsProfileFault(const char *text, size_t length);

class ClsReader {
 public:
  // missing: the value a missing number of a profile reads as.
  explicit ClsReader(double missing) : missing_(missing) {}
  double missing() const { return missing_; }

  // Takes the next line (its text without its line end); may throw
  // FormatError.
  void line(const char *text, size_t length);
  // The end of the file; may throw FormatError when a part is missing.
  void finish();

  bool continuous() const { return state_ >= State::kProfileName; }

  // Categorical: the class names in their order, and each sample's class
  // as its place among them (from 0).
  std::vector<std::string> classes;
  std::vector<int32_t> labels;

  // Continuous: the profile names, and their values profile after profile,
  // `samples` each.
  std::vector<std::string> profiles;
  std::vector<double> values;
  int64_t samples = -1;
  // Values that were not numbers, read as missing.
  Tally notNumbers;
  // The sentence that says so, for the caller's warning; empty when none.
  std::string report() const;

 private:
  enum class State { kCounts, kNames, kLabels, kDone, kProfileName, kProfileValues };

  void counts(const char *text, size_t length);
  void names(const char *text, size_t length);
  void labelLine();
  void profileValues();

  double missing_;
  State state_ = State::kCounts;
  int64_t lineNumber_ = 0;
  int64_t declaredSamples_ = 0, declaredClasses_ = 0;
  int64_t countsLine_ = 0, namesLine_ = 0, profileLine_ = 0;
  std::vector<Span> fields_;
};

namespace cls {

template <typename Lines, typename Sink>
void read(Lines &lines, Sink &sink, double missing) {
  ClsReader parser(missing);
  lines.batches([&](char *line, size_t length) { parser.line(line, length); }, [] {});
  parser.finish();
  sink.finish(static_cast<const ClsReader &>(parser));
}

}  // namespace cls
}  // namespace norvelio

#endif
