// WordIter in both modes, the TextArray builders (plain and P forms) with
// clone, join and find on their result, strField, colonDissect and
// dbseqDissect.  Input: one byte n, 1 + n % 4 separator bytes, the text.

#include <cstring>

#include "fuzz_support.h"

namespace {

// A separator closes the token being built and the end of the text closes the last one. Without
// merge, n separators give n + 1 tokens: with "," the text "a,,b" gives "a", "", "b", and an empty
// text gives one empty token. With merge empty tokens are dropped, so the same text gives "a",
// "b", and a text of separators alone gives none.
std::vector<std::string> referenceSplit(const std::string &s, const std::string &separators,
                                        bool merge) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : s) {
    if (separators.find(c) == std::string::npos) {
      token += c;
      continue;
    }
    if (!merge || !token.empty()) tokens.push_back(token);
    token.clear();
  }
  if (!merge || !token.empty()) tokens.push_back(token);
  return tokens;
}

void checkIterator(const std::string &text, const std::string &separators, int merge) {
  // The iterator ends tokens inside the buffer it is given, so it works on a copy while the
  // reference reads the untouched text.
  std::string copy = text;
  WordIter *it = wordIterCreate(&copy[0], separators.c_str(), merge);
  std::vector<std::string> expected = referenceSplit(text, separators, merge != 0);
  size_t i = 0;
  int length = -1;
  char *token;
  while ((token = wordNextG(it, &length)) != nullptr) {
    FUZZ_CHECK(i < expected.size());
    // The end itself is allowed: an empty last token points at the terminating NUL.
    FUZZ_CHECK(token >= copy.data() && token <= copy.data() + copy.size());
    FUZZ_CHECK(static_cast<size_t>(length) == expected[i].size());
    // Compares as a C string; with the length check above it shows that the token is terminated
    // exactly at its length.
    FUZZ_CHECK(expected[i] == token);
    i++;
  }
  FUZZ_CHECK(i == expected.size());
  // length started at -1, so 0 here must have been written by the call that returned null; asking
  // again must give the same end.
  FUZZ_CHECK(length == 0);
  FUZZ_CHECK(wordNextG(it, &length) == nullptr && length == 0);
  wordIterDestroy_func(it);
}

void checkBuilders(const std::string &text, const std::string &separators) {
  for (int merge = 0; merge <= 1; merge++) {
    std::vector<std::string> expected = referenceSplit(text, separators, merge != 0);
    Array *fromCopy = merge ? textStrtokP(text.c_str(), separators.c_str())
                            : textFieldtokP(text.c_str(), separators.c_str());
    std::string inPlace = text;
    Array *fromText = merge ? textStrtok(&inPlace[0], separators.c_str())
                            : textFieldtok(&inPlace[0], separators.c_str());
    FUZZ_CHECK(fuzz::elements(fromCopy) == expected);
    FUZZ_CHECK(fuzz::elements(fromText) == expected);

    Array *clone = textClone(fromCopy);
    FUZZ_CHECK(fuzz::elements(clone) == expected);
    // Created with size 1, so that the join has to grow it for longer results.
    Array *joined = stringCreate(1);
    textJoin(joined, "\x01", clone);
    std::string reference;
    for (size_t i = 0; i < expected.size(); i++) reference += (i ? "\x01" : "") + expected[i];
    FUZZ_CHECK(reference == joined->data);
    if (!expected.empty()) {
      // The middle token may have an equal one before it, and textFind must then give the earlier:
      // for "b", "b", "c" the wanted token is number 1 and the answer 0.
      const std::string &wanted = expected[expected.size() / 2];
      int first = textFind(clone, wanted.c_str());
      FUZZ_CHECK(first >= 0 && expected[first] == wanted);
      for (int i = 0; i < first; i++) FUZZ_CHECK(expected[i] != wanted);
    }
    uArrayDestroy(joined);
    textDestroyFunc(clone);
    textDestroyFunc(fromText);
    textDestroyFunc(fromCopy);
  }
}

// Only the first call passes the text; strField keeps its place between calls, so the loop runs to
// the null before another text is begun.
void checkStrField(const std::string &text, char separator) {
  std::vector<std::string> expected = referenceSplit(text, std::string(1, separator), false);
  std::string copy = text;
  size_t i = 0;
  for (char *field = strField(&copy[0], separator); field != nullptr;
       field = strField(nullptr, separator)) {
    FUZZ_CHECK(i < expected.size() && expected[i] == field);
    i++;
  }
  FUZZ_CHECK(i == expected.size());
}

// Expected of colonDissect: "a:b" and "a:\"b\"" both give "a", "b" and 1; "a:", "a:\"\"" and
// "a:b\"" set the name only and give 0; no colon, or one in front, sets neither.
void checkColon(const std::string &text) {
  Array *s1 = stringCreate(4), *s2 = stringCreate(4);
  // Marker texts show whether a string was written or left alone.
  stringCpy(s1, "untouched1");
  stringCpy(s2, "untouched2");
  int r = colonDissect(text.c_str(), s1, s2);
  size_t colon = text.find(':');
  std::string name = "untouched1", value = "untouched2";
  int expected = 0;
  if (colon != std::string::npos && colon > 0) {
    name = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    if (!rest.empty()) {
      if (rest.back() != '"') {
        value = rest;
        expected = 1;
      } else if (rest[0] == '"' && rest.size() >= 3) {
        value = rest.substr(1, rest.size() - 2);
        expected = 1;
      }
    }
  }
  FUZZ_CHECK(r == expected);
  // count includes the terminating NUL, hence the + 1.
  FUZZ_CHECK(name == s1->data && static_cast<size_t>(s1->count) == name.size() + 1);
  FUZZ_CHECK(value == s2->data && static_cast<size_t>(s2->count) == value.size() + 1);
  uArrayDestroy(s1);
  uArrayDestroy(s2);

  std::string copy = text;
  // The cut is made in place at the first colon: "db:seq" becomes "db" and the result points at
  // "seq". A colon at either end leaves the text as it was.
  char *after = dbseqDissect(&copy[0]);
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
    FUZZ_CHECK(after == nullptr && copy == text);
  } else {
    FUZZ_CHECK(after == copy.data() + colon + 1);
    FUZZ_CHECK(text.substr(0, colon) == copy.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input input(data, size);
  std::string separators = input.bytes(1 + input.byte() % 4, '\t');
  // An input that has run out gives no separators, but separators[0] is needed below.
  if (separators.empty()) separators = "\t";
  std::string text = input.text();
  fuzz::Balance balance;
  bool returned = fuzz::guarded([&] {
    checkIterator(text, separators, 1);
    checkIterator(text, separators, 0);
    checkBuilders(text, separators);
    checkStrField(text, separators[0]);
    checkColon(text);
  });
  // Comes before the balance check, since a run ended by die would leave its blocks and Arrays
  // behind.
  FUZZ_CHECK(returned);
  balance.check();
  return 0;
}
