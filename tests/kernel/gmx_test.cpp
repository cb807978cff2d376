// GMX: the cell rules of the name row and the rows below it, and the
// room's loop (gmx::read) over whole files into a plain sink.

#include <string>
#include <utility>
#include <vector>

#include "formats/gmx.h"
#include "formats_support.h"
#include "kernel_test.h"

namespace {

// Checks how GMX text becomes gene sets on three levels: gmxNames on a first line, gmxCells on a
// later line, and gmx::read over whole files. The two line functions run from tables that give the
// expected problem, column and texts, and the writer test holds the gmx...Fault checks to what
// these same functions read back. For whole files, readText passes TextLines to gmx::read, which
// drives a SetsSink through start, take and finish; the sink's record is then compared with the
// table. Spans become owned strings before they are compared.
std::vector<std::string> texts(const std::vector<norvelio::TextSpan> &spans) {
  std::vector<std::string> out;
  for (const norvelio::TextSpan &s : spans) out.emplace_back(s.text, static_cast<size_t>(s.length));
  return out;
}

// column counts from 1 and is 0 when there is no problem; names is left empty on a fault, since
// the test does not compare it then.
struct NameCase {
  const char *id;
  std::string line;
  norvelio::GmxProblem problem;
  int column;
  std::vector<std::string> names;
};
// GoogleTest finds this overload through the type's namespace and prints the id in failure
// messages instead of the struct's raw bytes.
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.id; }

// Empty cells at the end are padding, but one before a later name is a fault: in "A\t\tC\t" the
// last tab is dropped and the gap between A and C gives kEmptyName at column 2. A row without text
// is kNoNames at column 1.
const std::vector<NameCase> kNameCases = {
    {"Names", "A\tB\tC", norvelio::GmxProblem::kNone, 0, {"A", "B", "C"}},
    {"TrailingPadding", "A\tB\t\t\t", norvelio::GmxProblem::kNone, 0, {"A", "B"}},
    {"OneName", "eps", norvelio::GmxProblem::kNone, 0, {"eps"}},
    {"EmptyRow", "", norvelio::GmxProblem::kNoNames, 1, {}},
    {"TabsOnly", "\t\t", norvelio::GmxProblem::kNoNames, 1, {}},
    {"LeadingEmpty", "\tA", norvelio::GmxProblem::kEmptyName, 1, {}},
    {"InnerEmpty", "A\t\tC\t", norvelio::GmxProblem::kEmptyName, 2, {}},
    {"SpacesAreText", "A\t \tC", norvelio::GmxProblem::kNone, 0, {"A", " ", "C"}},
};

class GmxNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(GmxNameTest, NameRow) {
  const NameCase &c = GetParam();
  // gmxNames takes a writable pointer, which the const table row cannot give; the copy also stays
  // alive while texts reads the spans.
  std::string line = c.line;
  std::vector<norvelio::TextSpan> names;
  norvelio::GmxFault fault = norvelio::gmxNames(&line[0], line.size(), &names);
  EXPECT_EQ(fault.problem, c.problem);
  EXPECT_EQ(fault.column, c.column);
  if (c.problem == norvelio::GmxProblem::kNone) EXPECT_EQ(texts(names), c.names);
}

// The id becomes the end of the test's name, so ids must be unique within the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, GmxNameTest, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase> &info) { return info.param.id; });

struct CellCase {
  const char *id;
  std::string line;
  int columns;
  norvelio::GmxProblem problem;
  int column;
  std::vector<std::string> cells;  // or, on a fault, the text found
};
void PrintTo(const CellCase &c, std::ostream *os) { *os << c.id; }

// A short row is filled with empty cells up to columns, and empty cells past that are dropped.
// With 2 columns, "a\tb\t\tstray" passes over the empty third cell and faults at column 4, where
// the text stands.
const std::vector<CellCase> kCellCases = {
    {"Full", "a\tb\tc", 3, norvelio::GmxProblem::kNone, 0, {"a", "b", "c"}},
    {"Short", "a", 3, norvelio::GmxProblem::kNone, 0, {"a", "", ""}},
    {"EmptyLine", "", 2, norvelio::GmxProblem::kNone, 0, {"", ""}},
    {"PaddedInside", "\tb\t", 3, norvelio::GmxProblem::kNone, 0, {"", "b", ""}},
    {"EmptyBeyond", "a\tb\t\t\t", 2, norvelio::GmxProblem::kNone, 0, {"a", "b"}},
    {"TextBeyond", "a\tb\t\tstray", 2, norvelio::GmxProblem::kBeyondNames, 4, {"stray"}},
    {"TextBeyondOne", "\tg2", 1, norvelio::GmxProblem::kBeyondNames, 2, {"g2"}},
};

class GmxCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(GmxCellTest, Row) {
  const CellCase &c = GetParam();
  std::string line = c.line;
  std::vector<norvelio::TextSpan> cells;
  norvelio::GmxFault fault = norvelio::gmxCells(&line[0], line.size(), c.columns, &cells);
  EXPECT_EQ(fault.problem, c.problem);
  EXPECT_EQ(fault.column, c.column);
  if (c.problem == norvelio::GmxProblem::kNone) {
    EXPECT_EQ(texts(cells), c.cells);
  } else {
    // A fault must carry the offending text, so a fault row in the table needs its first cells
    // entry.
    EXPECT_EQ(std::string(fault.cell.text, static_cast<size_t>(fault.cell.length)), c.cells[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, GmxCellTest, ::testing::ValuesIn(kCellCases),
                         [](const ::testing::TestParamInfo<CellCase> &info) { return info.param.id; });

// Every name, description and gene the writer takes reads back as itself
// from its cell, and none it refuses does: a name from the name row, a
// description or gene from a row below (an empty gene cell is padding).
TEST(GmxWriter, RefusesExactlyTheCellsThatDoNotReadBack) {
  using norvelio::TextFault;
  for (const std::string &text : writerTexts()) {
    std::vector<std::string> lines = linesOf(text);
    std::string row = lines[0];
    std::vector<norvelio::TextSpan> cells;
    // A fault converts to true, hence the negation. The comparison with a one-element list also
    // catches a text that splits: "a\tb" reads without fault but as two names.
    bool nameBack = lines.size() == 1 && !norvelio::gmxNames(&row[0], row.size(), &cells) &&
                    texts(cells) == std::vector<std::string>{text};
    // The row is taken afresh because gmxNames had write access to it.
    row = lines[0];
    bool cellBack = lines.size() == 1 && !norvelio::gmxCells(&row[0], row.size(), 1, &cells) &&
                    texts(cells) == std::vector<std::string>{text};
    // Comparing two bools tests both directions: refusing a text that reads back fails just as
    // accepting one that does not.
    EXPECT_EQ(norvelio::gmxNameFault(text.data(), text.size()) == TextFault::kNone, nameBack) << "'" << text << "'";
    EXPECT_EQ(norvelio::gmxDescriptionFault(text.data(), text.size()) == TextFault::kNone, cellBack)
        << "'" << text << "'";
    // An empty text reads back as the cell "" when there is one column, yet it would be no gene,
    // so it is excluded here.
    EXPECT_EQ(norvelio::gmxGeneFault(text.data(), text.size()) == TextFault::kNone, cellBack && !text.empty())
        << "'" << text << "'";
  }
}

// Keeps the genes it is given by set, with the names and descriptions.
struct SetsSink {
  std::vector<std::string> names, descriptions;
  std::vector<std::vector<std::string>> genes;  // by column, as given
  // Genes wait here as pairs of 0-based column and text, because the sink learns the number of
  // sets in finish.
  std::vector<std::pair<int, std::string>> given;
  int starts = 0, finishes = 0;
  void start() { starts++; }
  void take(const norvelio::TextSpan *g, const int *columns, size_t n) {
    for (size_t i = 0; i < n; i++) given.emplace_back(columns[i], std::string(g[i].text, static_cast<size_t>(g[i].length)));
  }
  void finish(const std::vector<std::string> &n, const std::vector<std::string> &d) {
    finishes++;
    names = n;
    descriptions = d;
    genes.assign(n.size(), {});
    // at() throws on a column outside the named sets, so a wrong index fails the test instead of
    // writing out of bounds.
    for (const auto &g : given) genes.at(static_cast<size_t>(g.first)).push_back(g.second);
  }
};

struct GmxFile {
  const char *id;
  std::string text;
  std::vector<std::string> names, descriptions;
  std::vector<std::vector<std::string>> genes;  // when read
  std::string fault;                            // else the FormatError's text
  int64_t line;                                 // and its line
};
void PrintTo(const GmxFile &c, std::ostream *os) { *os << c.id; }

const std::vector<GmxFile> kGmxFiles = {
    {"Empty", "", {}, {}, {}, "", 0},
    {"NamesOnly", "A\tB\t", {"A", "B"}, {"", ""}, {{}, {}}, "", 0},
    // Rows across batches (TextLines hands out 4), a short set, a blank line.
    {"Sets", "A\tB\nup\tdown\na1\tb1\na2\t\n\na3\nx\tb2\t\t",
     {"A", "B"}, {"up", "down"}, {{"a1", "a2", "a3", "x"}, {"b1", "b2"}}, "", 0},
    {"NoNames", "\t\nd\ng", {}, {}, {}, "line 1: no set names (the first line names the sets)", 1},
    {"EmptyName", "A\t\tC\nd", {}, {}, {}, "line 1: set 2 (column 2) has an empty name", 1},
    {"BeyondNames", "A\nd\ng\n\ng2\t" + std::string(50, 'x'), {}, {}, {},
     "line 5: '" + std::string(37, 'x') + "...' in column 2, beyond the 1 named set", 5},
    {"BeyondNamesInDescriptions", "A\tB\nd\te\tf", {}, {}, {},
     "line 2: 'f' in column 3, beyond the 2 named sets", 2},
};

class GmxReadTest : public ::testing::TestWithParam<GmxFile> {};

TEST_P(GmxReadTest, SetsByColumnOrTheFaultWithItsLine) {
  const GmxFile &c = GetParam();
  SetsSink sink;
  // No table row expects -1, so the check below passes only if readText sets the line.
  int64_t line = -1;
  std::string fault = readText(c.text, [&](TextLines &lines) { norvelio::gmx::read(lines, sink); }, false, &line);
  EXPECT_EQ(fault, c.fault);
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(sink.starts, 1);
  // finish marks a complete read, so it must not be called after a fault, while start is expected
  // once either way.
  EXPECT_EQ(sink.finishes, c.fault.empty() ? 1 : 0);
  if (!c.fault.empty()) return;
  EXPECT_EQ(sink.names, c.names);
  EXPECT_EQ(sink.descriptions, c.descriptions);
  EXPECT_EQ(sink.genes, c.genes);
}

INSTANTIATE_TEST_SUITE_P(Files, GmxReadTest, ::testing::ValuesIn(kGmxFiles),
                         [](const ::testing::TestParamInfo<GmxFile> &info) { return info.param.id; });

}  // namespace
