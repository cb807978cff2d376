// The GMT line rule on any line.  Input: the line's bytes.  The set a line
// splits into has a name and no field with a TAB, only its description
// may be empty, and the fields lie in order inside the line; a set whose
// fields the writer accepts, written by the rule, splits back into the same
// fields.

#include <string>
#include <vector>

#include "formats/gmt.h"
#include "fuzz_support.h"

namespace gmt = norvelio::gmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string line(reinterpret_cast<const char *>(data), size);
  std::vector<gmt::Field> fields;
  int n = gmt::splitLine(line.data(), line.size(), [&](gmt::Field f) { fields.push_back(f); });
  FUZZ_CHECK(n == static_cast<int>(fields.size()));
  FUZZ_CHECK(n == 0 || n >= 2);
  const char *after = line.data();
  std::vector<std::string> texts;
  for (int i = 0; i < n; i++) {
    const gmt::Field &f = fields[i];
    FUZZ_CHECK(f.text >= after && f.text + f.length <= line.data() + line.size());
    FUZZ_CHECK(memchr(f.text, '\t', f.length) == nullptr);
    FUZZ_CHECK(f.length > 0 || i == 1);
    after = f.text + f.length;
    texts.emplace_back(f.text, f.length);
  }
  if (n == 0) return 0;

  bool writable = gmt::nameFault(fields[0], true) == gmt::Fault::kNone &&
                  gmt::descriptionFault(fields[1]) == gmt::Fault::kNone;
  for (int i = 2; i < n; i++) writable = writable && gmt::geneFault(fields[i]) == gmt::Fault::kNone;
  if (!writable) return 0;
  std::string written = texts[0];
  for (int i = 1; i < n; i++) written += "\t" + texts[i];
  if (gmt::endsWithTab(texts[1].size(), static_cast<size_t>(n - 2))) written += "\t";
  std::vector<std::string> again;
  gmt::splitLine(written.data(), written.size(), [&](gmt::Field f) { again.emplace_back(f.text, f.length); });
  FUZZ_CHECK(again == texts);
  return 0;
}
