// TextArray: ownership and counting of its strings, clone, join, find.

#include <string>
#include <vector>

#include "kernel_test.h"

namespace {

// A TextArray of counted copies; nullptr entries stay null.
Array *makeText(const std::vector<const char *> &items) {
  Array *t = uArrayCreate(static_cast<int>(items.size()), sizeof(char *));
  for (const char *item : items) {
    char *copy = nullptr;
    if (item != nullptr) {
      qlx_allocCnt++;
      copy = qlx_strdups(item);
    }
    *static_cast<char **>(uArray(t, t->count)) = copy;
  }
  return t;
}

std::vector<std::string> contents(const Array *t) {
  std::vector<std::string> out;
  for (int i = 0; i < t->count; i++) {
    const char *e = reinterpret_cast<char **>(t->data)[i];
    out.push_back(e != nullptr ? e : "<null>");
  }
  return out;
}

using TextArrayTest = KernelTest;

TEST_F(TextArrayTest, ClearReleasesEachStringAndKeepsTheCapacity) {
  Array *t = makeText({"a", nullptr, "b"});
  int before = qlx_allocCnt;
  int capacity = t->capacity;
  textClear(t);
  EXPECT_EQ(qlx_allocCnt, before - 2);
  EXPECT_EQ(t->count, 0);
  EXPECT_EQ(t->capacity, capacity);
  for (int i = 0; i < capacity; i++) EXPECT_EQ(reinterpret_cast<char **>(t->data)[i], nullptr);
  // Still usable.
  qlx_allocCnt++;
  *static_cast<char **>(uArray(t, 0)) = qlx_strdups("again");
  EXPECT_EQ(contents(t), std::vector<std::string>{"again"});
  textDestroyFunc(t);
}

TEST_F(TextArrayTest, DestroyReleasesStringsAndTheArray) {
  int arrays = arrayNumber();
  Array *t = makeText({"x", "y", nullptr});
  textDestroyFunc(t);
  EXPECT_EQ(arrayNumber(), arrays);
  textDestroyFunc(nullptr);
  EXPECT_EQ(arrayNumber(), arrays);
}

TEST_F(TextArrayTest, CloneCopiesEveryStringSeparately) {
  Array *t = makeText({"x", nullptr, "y"});
  int before = qlx_allocCnt;
  Array *c = textClone(t);
  EXPECT_EQ(qlx_allocCnt, before + 2);
  EXPECT_EQ(contents(c), (std::vector<std::string>{"x", "<null>", "y"}));
  EXPECT_EQ(c->capacity, 3);
  char **orig = reinterpret_cast<char **>(t->data), **copy = reinterpret_cast<char **>(c->data);
  EXPECT_NE(orig[0], copy[0]);
  EXPECT_NE(orig[2], copy[2]);
  textDestroyFunc(t);
  EXPECT_EQ(contents(c), (std::vector<std::string>{"x", "<null>", "y"}));
  textDestroyFunc(c);
}

TEST_F(TextArrayTest, CloneOfEmptyAndOfNull) {
  EXPECT_EQ(textClone(nullptr), nullptr);
  Array *t = uArrayCreate(8, sizeof(char *));
  int arrays = arrayNumber();
  Array *c = textClone(t);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, t);
  EXPECT_EQ(arrayNumber(), arrays + 1);
  EXPECT_EQ(c->count, 0);
  EXPECT_EQ(c->capacity, 1);
  EXPECT_EQ(c->elementSize, static_cast<int>(sizeof(char *)));
  textDestroyFunc(c);
  textDestroyFunc(t);
}

TEST_F(TextArrayTest, JoinTable) {
  struct Case {
    std::vector<const char *> items;
    const char *separator;
    std::string joined;
  };
  const Case cases[] = {
      {{"a", "b", "c"}, ", ", "a, b, c"},
      {{}, ", ", ""},
      {{"only"}, ", ", "only"},
      {{"", "", ""}, "-", "--"},
      {{"a", "b"}, "", "ab"},
  };
  Array *s = stringCreate(0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.joined);
    stringCpy(s, "stale text");
    Array *t = makeText(c.items);
    textJoin(s, c.separator, t);
    EXPECT_EQ(std::string(s->data), c.joined);
    EXPECT_EQ(s->count, static_cast<int>(c.joined.size()) + 1);
    textDestroyFunc(t);
  }
  uArrayDestroy(s);
}

TEST_F(TextArrayTest, FindTable) {
  Array *t = makeText({"Gene", "gene", "x", "gene"});
  EXPECT_EQ(textFind(t, "gene"), 1);  // the first of two equal elements
  EXPECT_EQ(textFind(t, "Gene"), 0);
  EXPECT_EQ(textFind(t, "GENE"), -1);
  EXPECT_EQ(textFind(t, "x"), 2);
  EXPECT_EQ(textFind(t, "ge"), -1);
  EXPECT_EQ(textFind(t, ""), -1);
  textDestroyFunc(t);
  Array *empty = uArrayCreate(1, sizeof(char *));
  EXPECT_EQ(textFind(empty, ""), -1);
  textDestroyFunc(empty);
}

}  // namespace
