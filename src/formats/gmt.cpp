// The GMT line: see gmt.h.

#include "gmt.h"

#include "rules.h"

namespace norvelio {
namespace gmt {
namespace {

// Stops at the first offending byte, so "a\r\n" gives kCarriageReturn, not kLineFeed. An empty
// field gives kNone, which is why nameFault and geneFault test the length themselves. The cases
// must stay the same bytes as in breaksField.
Fault bytesFault(Field f) {
  for (size_t k = 0; k < f.length; k++) {
    switch (f.text[k]) {
      case '\t':
        return Fault::kTab;
      case '\n':
        return Fault::kLineFeed;
      case '\r':
        return Fault::kCarriageReturn;
      default:
        break;
    }
  }
  return Fault::kNone;
}

}  // namespace

const char *faultText(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      break;
    case Fault::kEmpty:
      return "is empty";
    case Fault::kTab:
      return "contains a TAB";
    case Fault::kLineFeed:
      return "contains a line end (LF)";
    case Fault::kCarriageReturn:
      return "contains a line end (CR)";
    case Fault::kByteOrderMark:
      return "begins with a byte-order mark, which readers drop at the start of a file";
    case Fault::kUtf16Mark:
      return "begins with the bytes of a UTF-16 byte-order mark (FF FE or FE FF), by which readers "
             "would take the file for UTF-16 text";
  }
  // Reached through the break of kNone.
  return "is fine";
}

// A mark matters only at the start of the file, so later names skip that test. It runs before the
// byte scan: a first name with both a mark and a TAB is reported for its mark.
Fault nameFault(Field name, bool firstSet) {
  if (name.length == 0) return Fault::kEmpty;
  if (firstSet) {
    switch (byteOrderMarkOf(name.text, name.length)) {
      case ByteOrderMark::kNone: break;
      case ByteOrderMark::kUtf8: return Fault::kByteOrderMark;
      case ByteOrderMark::kUtf16: return Fault::kUtf16Mark;
    }
  }
  return bytesFault(name);
}

Fault descriptionFault(Field description) { return bytesFault(description); }

Fault geneFault(Field gene) { return gene.length == 0 ? Fault::kEmpty : bytesFault(gene); }

}  // namespace gmt
}  // namespace norvelio
