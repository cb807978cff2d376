// The GRP and GMX line rules (src/formats), each line of the input checked
// against a plain reference written here: grpLine on every line, gmxNames
// on the first, gmxCells on the rest with the first line's number of names.

#include <cstring>

#include "formats/gmx.h"
#include "formats/grp.h"
#include "fuzz_support.h"

namespace {

std::vector<std::string> cellsOf(const std::string &line) {
  std::vector<std::string> cells(1);
  for (char c : line) {
    if (c == '\t')
      cells.emplace_back();
    else
      cells.back() += c;
  }
  return cells;
}

std::string text(const norvelio::TextSpan &s) { return std::string(s.text, static_cast<size_t>(s.length)); }

void checkGrp(const std::string &line) {
  norvelio::TextSpan gene{nullptr, 0};
  norvelio::GrpLine kind = norvelio::grpLine(line.data(), line.size(), &gene);
  size_t b = line.find_first_not_of(" \t");
  std::string trimmed = b == std::string::npos ? "" : line.substr(b, line.find_last_not_of(" \t") - b + 1);
  if (!line.empty() && line[0] == '#') {
    FUZZ_CHECK(kind == norvelio::GrpLine::kSkip);
  } else if (trimmed.empty()) {
    FUZZ_CHECK(kind == norvelio::GrpLine::kSkip);
  } else if (trimmed.find('\t') != std::string::npos) {
    FUZZ_CHECK(kind == norvelio::GrpLine::kColumns);
  } else {
    FUZZ_CHECK(kind == norvelio::GrpLine::kGene);
    FUZZ_CHECK(text(gene) == trimmed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i <= input.size(); i++) {
    if (i == input.size() || input[i] == '\n') {
      lines.push_back(input.substr(start, i - start));
      start = i + 1;
    }
  }
  int columns = 0;
  std::vector<norvelio::TextSpan> spans;
  for (size_t n = 0; n < lines.size(); n++) {
    checkGrp(lines[n]);
    std::vector<std::string> cells = cellsOf(lines[n]);
    std::string copy = lines[n];
    if (n == 0) {
      while (!cells.empty() && cells.back().empty()) cells.pop_back();
      norvelio::GmxFault fault = norvelio::gmxNames(&copy[0], copy.size(), &spans);
      if (cells.empty()) {
        FUZZ_CHECK(fault.problem == norvelio::GmxProblem::kNoNames);
        return 0;
      }
      for (size_t k = 0; k < cells.size(); k++) {
        if (cells[k].empty()) {
          FUZZ_CHECK(fault.problem == norvelio::GmxProblem::kEmptyName);
          FUZZ_CHECK(fault.column == static_cast<int>(k) + 1);
          return 0;
        }
      }
      FUZZ_CHECK(!fault);
      FUZZ_CHECK(spans.size() == cells.size());
      for (size_t k = 0; k < cells.size(); k++) FUZZ_CHECK(text(spans[k]) == cells[k]);
      columns = static_cast<int>(cells.size());
      continue;
    }
    norvelio::GmxFault fault = norvelio::gmxCells(&copy[0], copy.size(), columns, &spans);
    for (size_t k = static_cast<size_t>(columns); k < cells.size(); k++) {
      if (!cells[k].empty()) {
        FUZZ_CHECK(fault.problem == norvelio::GmxProblem::kBeyondNames);
        FUZZ_CHECK(fault.column == static_cast<int>(k) + 1);
        FUZZ_CHECK(text(fault.cell) == cells[k]);
        return 0;
      }
    }
    FUZZ_CHECK(!fault);
    FUZZ_CHECK(spans.size() == static_cast<size_t>(columns));
    for (size_t k = 0; k < spans.size(); k++)
      FUZZ_CHECK(text(spans[k]) == (k < cells.size() ? cells[k] : std::string()));
  }
  return 0;
}
