// CLS: categorical and continuous files read through the room's loop
// (cls::read) into a plain sink, and every disagreement between the lines
// reported with its line, in the text and as the fault's line.

#include "formats/cls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats_support.h"

namespace {

using norvelio::ClsReader;

constexpr double kMissing = -12345.5;  // stands for the caller's NA

// Reads text through cls::read into cls, as the sink is given it; every
// fault carries the line its text names, and a read that fails gives the
// sink nothing.
std::string feed(ClsReader &cls, const std::string &text) {
  KeepFinished<ClsReader> sink{&cls};
  int64_t line = -1;
  std::string fault = readText(
      text, [&](TextLines &lines) { norvelio::cls::read(lines, sink, cls.missing()); }, false, &line);
  EXPECT_EQ(line, lineNamed(fault)) << fault;
  EXPECT_EQ(sink.finishes, fault.empty() ? 1 : 0);
  return fault;
}

struct Categorical {
  const char *name;
  const char *text;
  std::vector<std::string> classes;
  std::vector<int32_t> labels;
};

class ClsCategorical : public ::testing::TestWithParam<Categorical> {};

TEST_P(ClsCategorical, ReadsClassesInNameOrderAndEachLabel) {
  ClsReader cls(kMissing);
  ASSERT_EQ(feed(cls, GetParam().text), "");
  EXPECT_FALSE(cls.continuous());
  EXPECT_EQ(cls.classes, GetParam().classes);
  EXPECT_EQ(cls.labels, GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ClsCategorical,
    ::testing::Values(
        Categorical{"names", "4 2 1\n# ALL AML\nALL AML AML ALL\n", {"ALL", "AML"}, {0, 1, 1, 0}},
        // The names line sets the order, not the order labels first appear in.
        Categorical{"order_of_names", "3 2 1\n# B A\nA A B\n", {"B", "A"}, {1, 1, 0}},
        Categorical{"hash_without_space", "2 2 1\n#MUT WT\nWT MUT\n", {"MUT", "WT"}, {1, 0}},
        // Numbers count the names from 0, whatever order they first appear in.
        Categorical{"numbers", "5 3 1\n# x y z\n1 0 2 1 0\n", {"x", "y", "z"}, {1, 0, 2, 1, 0}},
        // Class names that are numbers are matched as names first.
        Categorical{"numeric_names", "3 2 1\n# 1 0\n0 1 1\n", {"1", "0"}, {1, 0, 0}},
        Categorical{"tabs_padding_blank_lines",
                    "3\t2\t1\t\t\t\n\n#\tN\tS\t\t\n N\tS S \n\n\n", {"N", "S"}, {0, 1, 1}},
        Categorical{"unused_class", "2 3 1\n# a b c\nc a\n", {"a", "b", "c"}, {2, 0}},
        Categorical{"no_samples", "0 1 1\n# a\n", {"a"}, {}}),
    [](const ::testing::TestParamInfo<Categorical> &info) { return std::string(info.param.name); });

struct Broken {
  const char *name;
  const char *text;
  const char *error;
};

class ClsBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(ClsBroken, IsAFormatErrorNamingItsLine) {
  ClsReader cls(kMissing);
  EXPECT_EQ(feed(cls, GetParam().text), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ClsBroken,
    ::testing::Values(
        Broken{"text_before_counts", "hihihi35 2 1\n# A B\n",
               "line 1: the first line must hold the numbers of samples and classes and 1 (as '48 2 1'), "
               "or '#numeric'; found 'hihihi35 2 1'"},
        Broken{"third_count_not_1", "3 2 2\n# A B\nA B A\n",
               "line 1: the first line must hold the numbers of samples and classes and 1 (as '48 2 1'), "
               "or '#numeric'; found '3 2 2'"},
        Broken{"too_few_labels", "3 2 1\n# A B\nA B\n", "line 3: 2 labels, while line 1 declares 3 samples"},
        Broken{"too_many_labels", "\n3 2 1\n# A B\n\nA B A B\n",
               "line 5: 4 labels, while line 2 declares 3 samples"},
        Broken{"names_count", "3 3 1\n# A B\nA B A\n", "line 2: 2 class names, while line 1 declares 3 classes"},
        Broken{"names_without_hash", "3 2 1\nA B\nA B A\n",
               "line 2: the class names line must begin with '#'; found 'A B'"},
        Broken{"class_twice", "2 2 1\n# A A\nA A\n", "line 2: class 'A' is named twice"},
        Broken{"label_names_no_class", "3 2 1\n# A B\nA C B\n",
               "line 3: label 'C' of sample 2 is neither a class name of line 2 nor a class number from 0 to 1"},
        Broken{"number_out_of_range", "3 2 1\n# A B\n0 1 2\n",
               "line 3: label '2' of sample 3 is neither a class name of line 2 nor a class number from 0 to 1"},
        Broken{"labels_twice", "2 2 1\n# A B\nA B\nB A\n", "line 4: text after the labels line (line 3): 'B A'"},
        Broken{"ends_before_labels", "2 2 1\n# A B\n", "line 3: the file ends before the labels line"},
        Broken{"ends_before_names", "2 2 1\n", "line 2: the file ends before the class names line"},
        Broken{"empty", "", "line 1: the file ends before its first line of counts"},
        Broken{"profile_wrong_length", "#numeric\n#a\n1 2 3\n#b\n1 2\n",
               "line 5: profile 'b' has 2 values, while the first profile has 3"},
        Broken{"profile_without_values", "#numeric\n#a\n#b\n1 2\n", "line 3: profile 'a' (line 2) has no line of values"},
        Broken{"values_without_profile", "#numeric\n1 2\n",
               "line 2: a profile must begin with a line '#' and its name, not '1 2'"},
        Broken{"ends_before_values", "#numeric\n#a\n1\n#b\n",
               "line 5: the file ends before the values of profile 'b' (line 4)"}),
    [](const ::testing::TestParamInfo<Broken> &info) { return std::string(info.param.name); });

TEST(ClsContinuous, ReadsProfilesWithMissingAndNotNumbersCounted) {
  ClsReader cls(kMissing);
  ASSERT_EQ(feed(cls, "#NUMERIC\n#HER2 score\n0.6672640000000001 -1e-3\t+2 \n\n#b\nNA  1.5abc  inf\n"), "");
  ASSERT_TRUE(cls.continuous());
  EXPECT_EQ(cls.profiles, (std::vector<std::string>{"HER2 score", "b"}));
  ASSERT_EQ(cls.samples, 3);
  ASSERT_EQ(cls.values.size(), 6u);
  EXPECT_EQ(cls.values[0], 0.6672640000000001);
  EXPECT_EQ(cls.values[1], -1e-3);
  EXPECT_EQ(cls.values[2], 2.0);
  EXPECT_EQ(cls.values[3], kMissing);  // "NA": missing, not counted
  EXPECT_EQ(cls.values[4], kMissing);  // not a number: missing, never 1.5
  EXPECT_TRUE(std::isinf(cls.values[5]));
  EXPECT_EQ(cls.notNumbers.count, 1);
  EXPECT_EQ(cls.notNumbers.line, 6);
  EXPECT_EQ(cls.notNumbers.text, "1.5abc");
  EXPECT_EQ(cls.report(), "1 value is not a number and read as NA (first: line 6, '1.5abc')");
}

TEST(ClsContinuous, NoProfileIsAnEmptyMatrix) {
  ClsReader cls(kMissing);
  ASSERT_EQ(feed(cls, "#numeric\n"), "");
  EXPECT_TRUE(cls.continuous());
  EXPECT_TRUE(cls.profiles.empty());
  EXPECT_EQ(cls.samples, 0);
}

// Every class name the writer takes reads back as itself from the names
// line and as the one sample's label, and none it refuses does.
TEST(ClsWriter, RefusesExactlyTheClassNamesThatDoNotReadBack) {
  for (const std::string &name : writerTexts()) {
    ClsReader cls(kMissing);
    bool back = feed(cls, crAsLineEnd("1 1 1\n# " + name + "\n" + name)).empty() &&
                cls.classes == std::vector<std::string>{name} && cls.labels == std::vector<int32_t>{0};
    EXPECT_EQ(norvelio::clsClassFault(name.data(), name.size()) == norvelio::TextFault::kNone, back)
        << "'" << name << "'";
  }
}

// Every profile name the writer takes reads back as itself; of those it
// refuses, only the empty name and a name holding a TAB (the separator of
// the other CLS lines) would.
TEST(ClsWriter, RefusesTheProfileNamesThatDoNotReadBack) {
  for (const std::string &name : writerTexts()) {
    ClsReader cls(kMissing);
    bool back = feed(cls, crAsLineEnd("#numeric\n#" + name + "\n1")).empty() &&
                cls.profiles == std::vector<std::string>{name};
    bool taken = norvelio::clsProfileFault(name.data(), name.size()) == norvelio::TextFault::kNone;
    EXPECT_EQ(taken, back && !name.empty() && name.find('\t') == std::string::npos) << "'" << name << "'";
  }
}

}  // namespace
