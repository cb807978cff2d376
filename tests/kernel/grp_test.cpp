// GRP: what each line of a GRP file holds, and the room's loop (grp::read)
// over whole files into a plain sink.

#include <string>
#include <vector>

#include "formats/grp.h"
#include "formats_support.h"
#include "kernel_test.h"

namespace {

// Checks how a GRP line is classed and how whole files become a list of genes. grpLine runs on
// single lines from a table and reports a gene, a line to skip or two columns; the writer test
// uses it again to hold grpGeneFault to the genes that read back unchanged. For whole files,
// readText passes TextLines to grp::read, which drives a GeneSink through start, take and finish,
// and a two-column line ends the read with its line number and no finish.
struct GrpCase {
  const char *id;
  std::string line;
  norvelio::GrpLine kind;
  std::string gene;  // for kGene
};
void PrintTo(const GrpCase &c, std::ostream *os) { *os << c.id; }

// A '#' starts a comment only as the line's first byte, so " #x" is the gene "#x". Spaces and tabs
// around the text are dropped, and a tab counts as a column break just between two texts: "\t  MYC
// \t\t" is MYC, but " a \t b " is kColumns.
const std::vector<GrpCase> kGrpCases = {
    {"Gene", "TP53", norvelio::GrpLine::kGene, "TP53"},
    {"Comment", "#TP53", norvelio::GrpLine::kSkip, ""},
    {"CommentOnlyAtStart", " #x", norvelio::GrpLine::kGene, "#x"},
    {"HashInside", "a#b", norvelio::GrpLine::kGene, "a#b"},
    {"Empty", "", norvelio::GrpLine::kSkip, ""},
    {"SpacesAndTabs", " \t \t", norvelio::GrpLine::kSkip, ""},
    {"PaddedGene", "\t  MYC \t\t", norvelio::GrpLine::kGene, "MYC"},
    {"InnerSpaceKept", " a b ", norvelio::GrpLine::kGene, "a b"},
    {"TwoColumns", "a\tb", norvelio::GrpLine::kColumns, ""},
    {"TwoColumnsPadded", " a \t b ", norvelio::GrpLine::kColumns, ""},
    {"SignatureId", "CPC006_A549_6H:BRD-U88459701-000-01-8:10", norvelio::GrpLine::kGene,
     "CPC006_A549_6H:BRD-U88459701-000-01-8:10"},
};

class GrpLineTest : public ::testing::TestWithParam<GrpCase> {};

TEST_P(GrpLineTest, Kind) {
  const GrpCase &c = GetParam();
  // The null start value shows whether grpLine set the span; the ASSERT_NE below stops before a
  // string is built from null.
  norvelio::TextSpan gene{nullptr, -1};
  norvelio::GrpLine kind = norvelio::grpLine(c.line.data(), c.line.size(), &gene);
  EXPECT_EQ(kind, c.kind);
  if (c.kind == norvelio::GrpLine::kGene) {
    ASSERT_NE(gene.text, nullptr);
    EXPECT_EQ(std::string(gene.text, static_cast<size_t>(gene.length)), c.gene);
    // The gene lies inside the line.
    EXPECT_GE(gene.text, c.line.data());
    EXPECT_LE(gene.text + gene.length, c.line.data() + c.line.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, GrpLineTest, ::testing::ValuesIn(kGrpCases),
                         [](const ::testing::TestParamInfo<GrpCase> &info) { return info.param.id; });

// Every gene the writer takes reads back as itself from its line, and none
// it refuses does.
TEST(GrpWriter, RefusesExactlyTheGenesThatDoNotReadBack) {
  for (const std::string &gene : writerTexts()) {
    std::vector<std::string> genes;
    bool columns = false;
    for (const std::string &line : linesOf(gene)) {
      norvelio::TextSpan got{nullptr, 0};
      norvelio::GrpLine kind = norvelio::grpLine(line.data(), line.size(), &got);
      if (kind == norvelio::GrpLine::kGene) genes.emplace_back(got.text, static_cast<size_t>(got.length));
      // Once set, this stays set for the remaining lines, since a two-column line adds nothing to
      // genes that would show it.
      columns = columns || kind == norvelio::GrpLine::kColumns;
    }
    // Exactly one gene equal to the input must come back: " a" fails because it returns as "a",
    // and "#a" because it is skipped.
    bool back = !columns && genes == std::vector<std::string>{gene};
    EXPECT_EQ(norvelio::grpGeneFault(gene.data(), gene.size()) == norvelio::TextFault::kNone, back)
        << "'" << gene << "'";
  }
}

// Keeps the genes it is given, and counts the calls.
struct GeneSink {
  std::vector<std::string> genes;
  int starts = 0, batches = 0, finishes = 0;
  void start() { starts++; }
  void take(const norvelio::TextSpan *g, size_t n) {
    batches++;
    // The texts are copied, so the sink does not rely on the spans after take returns.
    for (size_t i = 0; i < n; i++) genes.emplace_back(g[i].text, static_cast<size_t>(g[i].length));
  }
  void finish() { finishes++; }
};

struct GrpFile {
  const char *id;
  std::string text;
  std::vector<std::string> genes;  // when read
  std::string fault;               // else the FormatError's text
  int64_t line;                    // and its line
};
void PrintTo(const GrpFile &c, std::ostream *os) { *os << c.id; }

const std::vector<GrpFile> kGrpFiles = {
    {"Empty", "", {}, "", 0},
    // More lines than a batch (TextLines hands out 4), comments and blank
    // lines among them.
    {"AcrossBatches", "#set\nA\n\nB \n #C\n\t\nD\nE\nF\nA", {"A", "B", "#C", "D", "E", "F", "A"}, "", 0},
    {"TwoColumns", "A\n#x\tz\nB\n\nC\tD\nE", {}, "line 5: a TAB between two texts; a GRP file holds one gene per line", 5},
    {"TwoColumnsFirst", "a\tb", {}, "line 1: a TAB between two texts; a GRP file holds one gene per line", 1},
};

class GrpReadTest : public ::testing::TestWithParam<GrpFile> {};

TEST_P(GrpReadTest, GenesInFileOrderOrTheFaultWithItsLine) {
  const GrpFile &c = GetParam();
  GeneSink sink;
  int64_t line = -1;
  std::string fault = readText(c.text, [&](TextLines &lines) { norvelio::grp::read(lines, sink); }, false, &line);
  EXPECT_EQ(fault, c.fault);
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(sink.starts, 1);
  EXPECT_EQ(sink.finishes, c.fault.empty() ? 1 : 0);
  // Genes are not compared after a fault, because the sink may already hold some from before it.
  if (c.fault.empty()) EXPECT_EQ(sink.genes, c.genes);
}

INSTANTIATE_TEST_SUITE_P(Files, GrpReadTest, ::testing::ValuesIn(kGrpFiles),
                         [](const ::testing::TestParamInfo<GrpFile> &info) { return info.param.id; });

}  // namespace
