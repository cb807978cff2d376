// The readers' rule for value fields (readDoubleField, readIntField)
// against the runtime: a field is a number exactly when strtod reads all of
// it, white space around it aside, hexadecimal and nan payloads turned
// away; its value is strtod's to the bit; a count is that number when it
// is whole and an int other than INT_MIN.  Input: the field, cut where a
// line would end it (its first NUL, TAB or newline); the field is handed
// over with one of the bytes that end a field after it.

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "text/numconv.h"

namespace {

using norvelio::FieldValue;

bool isMissingSpelling(const char *p, const char *end) {
  if (p == end) return true;
  return end - p == 2 && (memcmp(p, "NA", 2) == 0 || memcmp(p, "na", 2) == 0 || memcmp(p, "Na", 2) == 0);
}

uint64_t bitsOf(double x) {
  uint64_t b;
  memcpy(&b, &x, sizeof b);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  const char after = in.byte() % 2 == 0 ? '\0' : '\t';
  std::string field = in.rest();
  field = field.substr(0, field.find_first_of(std::string("\0\t\n", 3)));
  // The field in a buffer of its own, so that AddressSanitizer sees any
  // read past the byte that ends it.
  std::unique_ptr<char[]> buffer(new char[field.size() + 1]);
  memcpy(buffer.get(), field.data(), field.size());
  buffer[field.size()] = after;
  const char *text = buffer.get();
  const size_t length = field.size();

  const char *begin = field.c_str(), *end = begin + field.size();
  while (begin < end && norvelio::isFieldSpace(*begin)) begin++;
  while (end > begin && norvelio::isFieldSpace(end[-1])) end--;
  const bool missing = isMissingSpelling(begin, end);
  char *stop = nullptr;
  const double runtime = begin < end ? strtod(begin, &stop) : 0;
  const bool runtimeWhole = begin < end && stop == end && field.find_first_of("xX(") == std::string::npos;

  double value = -1.25;
  FieldValue kind = norvelio::readDoubleField(text, length, &value);
  FUZZ_CHECK((kind == FieldValue::kMissing) == missing);
  FUZZ_CHECK((kind == FieldValue::kNumber) == (runtimeWhole && !missing));
  if (kind == FieldValue::kNumber) FUZZ_CHECK(bitsOf(value) == bitsOf(runtime));
  else FUZZ_CHECK(bitsOf(value) == bitsOf(-1.25));

  int whole = 12345;
  FieldValue intKind = norvelio::readIntField(text, length, &whole);
  FUZZ_CHECK((intKind == FieldValue::kMissing) == missing);
  if (intKind == FieldValue::kNumber) {
    FUZZ_CHECK(kind == FieldValue::kNumber);
    FUZZ_CHECK(runtime == static_cast<double>(whole) && whole != INT_MIN);
  } else {
    FUZZ_CHECK(whole == 12345);
  }
  // A short plain decimal is exact in a double, so there its wholeness can
  // be told from strtod's value.
  if (kind == FieldValue::kNumber && end - begin <= 15 && std::isfinite(runtime) &&
      strpbrk(field.c_str(), "eEiInN") == nullptr) {
    bool fits = std::fabs(runtime) <= INT_MAX && runtime == std::floor(runtime);
    FUZZ_CHECK((intKind == FieldValue::kNumber) == fits);
  }
  return 0;
}
