/*
 * Reads a CLS file line by line through a state machine, in one of two forms chosen by the first
 * line that is not blank. Counts lead to a line of class names and then one of labels; the
 * #numeric mark leads to pairs of a profile name line and a line of values. The caller passes the
 * lines in file order to line() and then calls finish(), which decides whether the state reached
 * is a legal end. Structural faults go to formatError with a line number, while values that are
 * not numbers are only collected in notNumbers for report().
 */
#include "cls.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/numconv.h"
#include "text_index.h"

namespace norvelio {

namespace {

// Caps the file text quoted in a message, so a 200-byte field shows its first 60 bytes; the int
// result suits the precision of %.*s, which these unterminated spans need.
constexpr int kShown = 60;
inline int shown(size_t n) { return static_cast<int>(std::min<size_t>(n, kShown)); }

// A count of the first line: digits only, below 2^31.
bool countField(const Span &s, int64_t *value) {
  // At most 10 digits keep v within int64_t, so the range test after the loop sees the true value:
  // 2147483647 passes and 2147483648 is refused.
  if (s.length == 0 || s.length > 10) return false;
  int64_t v = 0;
  for (size_t i = 0; i < s.length; i++) {
    if (s.text[i] < '0' || s.text[i] > '9') return false;
    v = v * 10 + (s.text[i] - '0');
  }
  if (v > INT32_MAX) return false;
  *value = v;
  return true;
}

// Setting bit 0x20 turns an upper-case letter into its lower-case one, so #Numeric and #NUMERIC
// match as well; the length must be exactly 8.
bool isNumericMark(Span s) {
  static const char kMark[] = "#numeric";
  if (s.length != sizeof kMark - 1) return false;
  for (size_t i = 0; i < s.length; i++)
    if ((s.text[i] | 0x20) != kMark[i] && s.text[i] != kMark[i]) return false;
  return true;
}

}  // namespace

void ClsReader::line(const char *text, size_t length) {
  // Blank lines are counted before they are skipped, so the numbers in messages match the file.
  lineNumber_++;
  Span whole = trimmed(text, length);
  if (whole.length == 0) return;
  switch (state_) {
    case State::kCounts:
      if (isNumericMark(whole)) {
        state_ = State::kProfileName;
        return;
      }
      counts(whole.text, whole.length);
      return;
    case State::kNames:
      names(whole.text, whole.length);
      return;
    case State::kLabels:
      splitBlanks(whole.text, whole.length, &fields_);
      labelLine();
      return;
    case State::kDone:
      formatError(lineNumber_, "text after the labels line (line %lld): '%.*s'",
                  static_cast<long long>(lineNumber_ - 1), shown(whole.length), whole.text);
    case State::kProfileName:
      if (whole.text[0] != '#')
        formatError(lineNumber_, "a profile must begin with a line '#' and its name, not '%.*s'",
                    shown(whole.length), whole.text);
      {
        // The name is stored before its values are read, because the messages about a bad values
        // line quote profiles.back().
        Span name = trimmed(whole.text + 1, whole.length - 1);
        profiles.emplace_back(name.text, name.length);
      }
      profileLine_ = lineNumber_;
      state_ = State::kProfileValues;
      return;
    case State::kProfileValues:
      if (whole.text[0] == '#')
        formatError(lineNumber_, "profile '%.*s' (line %lld) has no line of values",
                    shown(profiles.back().size()), profiles.back().c_str(),
                    static_cast<long long>(profileLine_));
      splitBlanks(whole.text, whole.length, &fields_);
      profileValues();
      state_ = State::kProfileName;
      return;
  }
}

void ClsReader::counts(const char *text, size_t length) {
  splitBlanks(text, length, &fields_);
  int64_t one = 0;
  // The tests run left to right and stop at the first failure, so the fields are touched only when
  // there are exactly three. The third must equal 1.
  if (fields_.size() != 3 || !countField(fields_[0], &declaredSamples_) ||
      !countField(fields_[1], &declaredClasses_) || !countField(fields_[2], &one) || one != 1)
    formatError(lineNumber_,
                "the first line must hold the numbers of samples and classes and 1 "
                "(as '48 2 1'), or '#numeric'; found '%.*s'",
                shown(length), text);
  // Without classes no label could be valid, so this is refused here; 0 samples in 0 classes is
  // accepted.
  if (declaredClasses_ == 0 && declaredSamples_ > 0)
    formatError(lineNumber_, "%lld samples in no class", static_cast<long long>(declaredSamples_));
  countsLine_ = lineNumber_;
  state_ = State::kNames;
}

void ClsReader::names(const char *text, size_t length) {
  if (text[0] != '#')
    formatError(lineNumber_, "the class names line must begin with '#'; found '%.*s'", shown(length), text);
  splitBlanks(text + 1, length - 1, &fields_);
  // The # may stand apart from the first name or touch it, since splitting starts just after it. A
  // lone # gives no names and fits a declared count of 0.
  if (static_cast<int64_t>(fields_.size()) != declaredClasses_)
    formatError(lineNumber_, "%zu class name%s, while line %lld declares %lld classes", fields_.size(),
                fields_.size() == 1 ? "" : "s", static_cast<long long>(countsLine_),
                static_cast<long long>(declaredClasses_));
  classes.clear();
  for (const Span &s : fields_) {
    // Names must be distinct because labelLine maps a name to a single class number.
    for (const std::string &c : classes)
      if (c.size() == s.length && memcmp(c.data(), s.text, s.length) == 0)
        formatError(lineNumber_, "class '%.*s' is named twice", shown(s.length), s.text);
    classes.emplace_back(s.text, s.length);
  }
  namesLine_ = lineNumber_;
  state_ = State::kLabels;
}

void ClsReader::labelLine() {
  if (static_cast<int64_t>(fields_.size()) != declaredSamples_)
    formatError(lineNumber_, "%zu label%s, while line %lld declares %lld samples", fields_.size(),
                fields_.size() == 1 ? "" : "s", static_cast<long long>(countsLine_),
                static_cast<long long>(declaredSamples_));
  // The index reaches the class texts through textOf, so classes must not change while the index
  // is in use.
  auto textOf = [&](int32_t k) { return Span{classes[k].data(), classes[k].size()}; };
  TextIndex index(classes.size());
  for (int32_t k = 0; k < static_cast<int32_t>(classes.size()); k++)
    index.findOrHold(classes[k].data(), classes[k].size(), k, textOf);
  labels.assign(fields_.size(), -1);
  // The first label says how they all are written: as class names, or as
  // class numbers.
  const bool byName = !fields_.empty() && index.find(fields_[0].text, fields_[0].length, textOf) >= 0;
  for (size_t i = 0; i < fields_.size(); i++) {
    const Span &f = fields_[i];
    int64_t number = -1;
    // Once the first label is a class name, the others must be names too. With classes named 1 and
    // 0 in that order, the labels '0 1' are read as names and give 1, 0, not 0, 1.
    if (byName)
      labels[i] = index.find(f.text, f.length, textOf);
    else if (countField(f, &number) && number < declaredClasses_)
      labels[i] = static_cast<int32_t>(number);
    // A label that matched nothing still holds a negative number here, so every entry left in
    // labels is an index into classes.
    if (labels[i] < 0)
      formatError(lineNumber_,
                  "label '%.*s' of sample %zu is neither a class name of line %lld nor a class "
                  "number from 0 to %lld",
                  shown(f.length), f.text, i + 1, static_cast<long long>(namesLine_),
                  static_cast<long long>(declaredClasses_ - 1));
  }
  state_ = State::kDone;
}

void ClsReader::profileValues() {
  int64_t n = static_cast<int64_t>(fields_.size());
  // A negative samples means no profile has been read yet; the first one fixes the number that the
  // later ones must match.
  if (samples < 0) samples = n;
  if (n != samples)
    formatError(lineNumber_, "profile '%.*s' has %lld values, while the first profile has %lld",
                shown(profiles.back().size()), profiles.back().c_str(), static_cast<long long>(n),
                static_cast<long long>(samples));
  for (const Span &f : fields_) {
    double v = missing_;
    switch (readDoubleField(f.text, f.length, &v)) {
      case FieldValue::kNumber:
        break;
      case FieldValue::kMissing:
        v = missing_;
        break;
      case FieldValue::kNotNumber:
        // A value that is no number does not end the read: it is noted with its line and stored as
        // missing_, which keeps its position.
        notNumbers.add(lineNumber_, f.text, f.length);
        v = missing_;
        break;
    }
    // Profiles lie one after another in values, samples entries each, so with 3 samples the second
    // profile starts at index 3.
    values.push_back(v);
  }
}

void ClsReader::finish() {
  switch (state_) {
    case State::kCounts:
      formatError(lineNumber_ + 1, "the file ends before its first line of counts");
    case State::kNames:
      formatError(lineNumber_ + 1, "the file ends before the class names line");
    case State::kLabels:
      // A labels line for 0 samples would be blank and line() skips blank lines, so this state is
      // a proper end when no samples are declared.
      if (declaredSamples_ > 0) formatError(lineNumber_ + 1, "the file ends before the labels line");
      labels.clear();
      state_ = State::kDone;
      return;
    case State::kProfileValues:
      formatError(lineNumber_ + 1, "the file ends before the values of profile '%.*s' (line %lld)",
                  shown(profiles.back().size()), profiles.back().c_str(),
                  static_cast<long long>(profileLine_));
    case State::kProfileName:
      // A file holding only the #numeric mark is accepted and has 0 samples.
      if (samples < 0) samples = 0;
      return;
    case State::kDone:
      return;
  }
}

// Gives an empty text when there is nothing to warn about, else one sentence with the count and
// the first such value, cut to 80 bytes.
std::string ClsReader::report() const {
  if (notNumbers.count == 0) return "";
  return std::to_string(notNumbers.count) + (notNumbers.count == 1 ? " value is" : " values are") +
         " not a number and read as NA (first: line " + std::to_string(notNumbers.line) + ", '" +
         notNumbers.text.substr(0, 80) + "')";
}

// A class name sits among others split at blanks, so it can hold no blank and cannot be empty.
TextFault clsClassFault(const char *text, size_t length) {
  if (holdsAny(text, length, " \t\r\n")) return TextFault::kSeparator;
  return length == 0 ? TextFault::kEmpty : TextFault::kNone;
}

TextFault clsProfileFault(const char *text, size_t length) {
  if (holdsAny(text, length, "\t\r\n")) return TextFault::kSeparator;
  if (length == 0) return TextFault::kEmpty;
  // A profile name has its line to itself, so inner spaces are allowed, but outer ones would be
  // lost to trimming when read back. The empty text is handled before this, as the test reads the
  // first and last bytes.
  return text[0] == ' ' || text[length - 1] == ' ' ? TextFault::kSpaces : TextFault::kNone;
}

}  // namespace norvelio
