#include "reader.h"

namespace norvelio {

int splitFields(char *line, size_t length, Tabs tabs, Array *spans) {
  FieldCursor fields(line, length);
  int n = 0;
  while (!fields.done()) {
    TextSpan field = fields.next();
    if (tabs == Tabs::kRuns && field.length == 0) continue;
    storeValue(spans, n++, field);
  }
  return n;
}

}  // namespace norvelio
