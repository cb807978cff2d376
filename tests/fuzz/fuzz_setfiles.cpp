// GRP and GMX: each line of the input checked against a plain reference
// written here (grpLine on every line, gmxNames on the first, gmxCells on
// the rest with the first line's number of names), and the rooms' reading
// loops (grp::read, gmx::read) over the whole input into plain sinks, whose
// genes, sets and faults, with their lines, must be what the references
// make of the same lines.

#include <cstring>
#include <utility>

#include "formats/gmx.h"
#include "formats/grp.h"
#include "fuzz_support.h"
#include "../kernel/formats_support.h"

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

// The gene of a line, "" for none; *columns when the line holds two.
std::string checkGrp(const std::string &line, bool *columns) {
  norvelio::TextSpan gene{nullptr, 0};
  norvelio::GrpLine kind = norvelio::grpLine(line.data(), line.size(), &gene);
  size_t b = line.find_first_not_of(" \t");
  std::string trimmed = b == std::string::npos ? "" : line.substr(b, line.find_last_not_of(" \t") - b + 1);
  *columns = false;
  if (!line.empty() && line[0] == '#') {
    FUZZ_CHECK(kind == norvelio::GrpLine::kSkip);
  } else if (trimmed.empty()) {
    FUZZ_CHECK(kind == norvelio::GrpLine::kSkip);
  } else if (trimmed.find('\t') != std::string::npos) {
    FUZZ_CHECK(kind == norvelio::GrpLine::kColumns);
    *columns = true;
  } else {
    FUZZ_CHECK(kind == norvelio::GrpLine::kGene);
    FUZZ_CHECK(text(gene) == trimmed);
    return trimmed;
  }
  return "";
}

// What a file of sets came to: its sets, or the line of its fault.
struct Sets {
  std::vector<std::string> names, descriptions;
  std::vector<std::vector<std::string>> genes;  // by column
  int64_t faultLine = 0;
};

// The GMX reference over the lines; each row checked against gmxNames and
// gmxCells on the way.
Sets checkGmx(const std::vector<std::string> &lines) {
  Sets sets;
  int columns = 0;
  std::vector<norvelio::TextSpan> spans;
  for (size_t n = 0; n < lines.size(); n++) {
    std::vector<std::string> cells = cellsOf(lines[n]);
    std::string copy = lines[n];
    if (n == 0) {
      while (!cells.empty() && cells.back().empty()) cells.pop_back();
      norvelio::GmxFault fault = norvelio::gmxNames(&copy[0], copy.size(), &spans);
      if (cells.empty()) {
        FUZZ_CHECK(fault.problem == norvelio::GmxProblem::kNoNames);
        sets.faultLine = 1;
        return sets;
      }
      for (size_t k = 0; k < cells.size(); k++) {
        if (cells[k].empty()) {
          FUZZ_CHECK(fault.problem == norvelio::GmxProblem::kEmptyName);
          FUZZ_CHECK(fault.column == static_cast<int>(k) + 1);
          sets.faultLine = 1;
          return sets;
        }
      }
      FUZZ_CHECK(!fault);
      FUZZ_CHECK(spans.size() == cells.size());
      for (size_t k = 0; k < cells.size(); k++) FUZZ_CHECK(text(spans[k]) == cells[k]);
      columns = static_cast<int>(cells.size());
      sets.names = cells;
      sets.descriptions.assign(cells.size(), "");
      sets.genes.assign(cells.size(), {});
      continue;
    }
    norvelio::GmxFault fault = norvelio::gmxCells(&copy[0], copy.size(), columns, &spans);
    for (size_t k = static_cast<size_t>(columns); k < cells.size(); k++) {
      if (!cells[k].empty()) {
        FUZZ_CHECK(fault.problem == norvelio::GmxProblem::kBeyondNames);
        FUZZ_CHECK(fault.column == static_cast<int>(k) + 1);
        FUZZ_CHECK(text(fault.cell) == cells[k]);
        sets.faultLine = static_cast<int64_t>(n) + 1;
        return sets;
      }
    }
    FUZZ_CHECK(!fault);
    FUZZ_CHECK(spans.size() == static_cast<size_t>(columns));
    for (size_t k = 0; k < spans.size(); k++) {
      std::string cell = k < cells.size() ? cells[k] : std::string();
      FUZZ_CHECK(text(spans[k]) == cell);
      if (n == 1)
        sets.descriptions[k] = cell;
      else if (!cell.empty())
        sets.genes[k].push_back(cell);
    }
  }
  return sets;
}

struct GeneSink {
  std::vector<std::string> genes;
  int finishes = 0;
  void start() {}
  void take(const norvelio::TextSpan *g, size_t n) {
    for (size_t i = 0; i < n; i++) genes.push_back(text(g[i]));
  }
  void finish() { finishes++; }
};

struct SetsSink {
  Sets sets;
  std::vector<std::pair<int, std::string>> given;
  int finishes = 0;
  void start() {}
  void take(const norvelio::TextSpan *g, const int *columns, size_t n) {
    for (size_t i = 0; i < n; i++) given.emplace_back(columns[i], text(g[i]));
  }
  void finish(const std::vector<std::string> &names, const std::vector<std::string> &descriptions) {
    finishes++;
    sets.names = names;
    sets.descriptions = descriptions;
    sets.genes.assign(names.size(), {});
    for (const auto &g : given) {
      FUZZ_CHECK(g.first >= 0 && static_cast<size_t>(g.first) < names.size());
      sets.genes[static_cast<size_t>(g.first)].push_back(g.second);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  // The lines as TextLines hands them out: '\n' ends a line, and nothing
  // follows the last one.
  std::vector<std::string> lines;
  for (size_t at = 0; at < input.size();) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    lines.push_back(input.substr(at, end - at));
    at = end + 1;
  }

  std::vector<std::string> genes;
  int64_t grpFault = 0;
  for (size_t n = 0; n < lines.size(); n++) {
    bool columns = false;
    std::string gene = checkGrp(lines[n], &columns);
    if (columns && grpFault == 0) grpFault = static_cast<int64_t>(n) + 1;
    if (!gene.empty() && grpFault == 0) genes.push_back(gene);
  }
  GeneSink grp;
  int64_t line = -1;
  std::string fault = readText(input, [&](TextLines &l) { norvelio::grp::read(l, grp); }, false, &line);
  FUZZ_CHECK(line == grpFault);
  FUZZ_CHECK(fault.empty() == (grpFault == 0));
  FUZZ_CHECK(line == lineNamed(fault));
  if (grpFault == 0) FUZZ_CHECK(grp.finishes == 1 && grp.genes == genes);

  Sets expected = checkGmx(lines);
  SetsSink gmx;
  fault = readText(input, [&](TextLines &l) { norvelio::gmx::read(l, gmx); }, false, &line);
  FUZZ_CHECK(line == expected.faultLine);
  FUZZ_CHECK(fault.empty() == (expected.faultLine == 0));
  FUZZ_CHECK(line == lineNamed(fault));
  if (expected.faultLine == 0) {
    FUZZ_CHECK(gmx.finishes == 1);
    FUZZ_CHECK(gmx.sets.names == expected.names);
    FUZZ_CHECK(gmx.sets.descriptions == expected.descriptions);
    FUZZ_CHECK(gmx.sets.genes == expected.genes);
  }
  return 0;
}
