// The assignment-list reader and the formula scanner, table by table: what each accepts, the spans
// it reports, and every way a text is refused.
#include "figures/boolean_readers.hpp"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::figures {
namespace boolean_readers_test {
namespace {

// A pair as "name=value" with the value cut from the scanned text by its span.
std::vector<std::string> pair_texts(std::string_view text, const std::vector<AssignmentPair>& pairs) {
  std::vector<std::string> out;
  for (const AssignmentPair& pair : pairs) {
    // Spans are byte offsets with an exclusive end. A start beyond the text makes substr throw, so
    // a bad span fails the test instead of reading outside the text.
    out.push_back(pair.name + "=" + std::string(text.substr(pair.value_start, pair.value_end - pair.value_start)));
  }
  return out;
}

// Each row is checked twice over: first whether the reader accepts the text at all, then whether
// names and value spans, cut out again by pair_texts, give the expected pairs in text order.
TEST(BooleanReaders, AssignmentLists) {
  struct Case {
    const char* name;
    std::string text;
    // nullopt marks a text the reader must refuse as a whole; no row expects a partial list.
    std::optional<std::vector<std::string>> pairs;
  };
  // Letters and digits extend a value but an underscore ends it. So "A=1_b=0" gives two pairs,
  // while in "A=1B=0" the value runs on to "1B", which is no truth value, and the whole text is
  // refused.
  const Case cases[] = {
      {"comma list", "A=1, B=0", std::vector<std::string>{"A=1", "B=0"}},
      {"colons and semicolons", "x: True; y: f", std::vector<std::string>{"x=True", "y=f"}},
      {"white space alone separates", "p = TRUE q = false", std::vector<std::string>{"p=TRUE", "q=false"}},
      {"underscore names and separators around", " ,_a1=t;\n\tb_=F ,", std::vector<std::string>{"_a1=t", "b_=F"}},
      {"an underscore begins the next name", "A=1_b=0", std::vector<std::string>{"A=1", "_b=0"}},
      {"six pairs", "a=1 b=1 c=1 d=1 e=1 f=1", std::vector<std::string>{"a=1", "b=1", "c=1", "d=1", "e=1", "f=1"}},
      {"case makes names distinct", "a=1 A=0", std::vector<std::string>{"a=1", "A=0"}},
      {"repeated name", "A=1, A=0", std::nullopt},
      {"seven pairs", "a=1 b=1 c=1 d=1 e=1 f=1 g=1", std::nullopt},
      {"a value that is no truth value", "A = 2", std::nullopt},
      {"yes is no value word", "A = yes", std::nullopt},
      {"a name without value", "A", std::nullopt},
      {"a name and its sign only", "A =", std::nullopt},
      {"empty", "", std::nullopt},
      {"separators only", " , ;, ", std::nullopt},
      {"value run swallows the next name", "A=1B=0", std::nullopt},
      {"vertical tab is no separator", "A=1\vB=0", std::nullopt},
      {"a digit cannot begin a name", "1=A", std::nullopt},
      {"a formula", "A and B", std::nullopt},
      {"over 400 bytes", "A=1" + std::string(398, ' '), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto pairs = figures_read_assignment(c.text);
    // ASSERT ends the test on a mismatch, so c.pairs is known to hold a list when it is
    // dereferenced below.
    ASSERT_EQ(pairs.has_value(), c.pairs.has_value()) << c.name;
    if (pairs) {
      EXPECT_EQ(pair_texts(c.text, *pairs), *c.pairs) << c.name;
    }
  }
  // Exactly 400 bytes still reads.
  EXPECT_TRUE(figures_read_assignment("A=1" + std::string(397, ' ')).has_value());
  // Counted in bytes, B is at 5, its sign at 6 and "false" fills 7 to 11, so the span is 7 to 12
  // with the end exclusive.
  const auto spans = figures_read_assignment("A=1, B=false");
  ASSERT_TRUE(spans);
  EXPECT_EQ((*spans)[1].value_start, 7u);
  EXPECT_EQ((*spans)[1].value_end, 12u);
}

// Both loops are needed: a function that answered true to everything would pass the first one
// alone.
TEST(BooleanReaders, ValueWordsMeaningTrue) {
  for (const char* word : {"true", "TRUE", "True", "1", "t", "T"}) EXPECT_TRUE(figures_assignment_value_true(word)) << word;
  for (const char* word : {"false", "FALSE", "0", "f", "F"}) EXPECT_FALSE(figures_assignment_value_true(word)) << word;
}

TEST(BooleanReaders, Formulas) {
  struct Case {
    const char* name;
    std::string text;
    // The distinct names in byte order, not in order of appearance; nullopt marks a refusal.
    std::optional<std::vector<std::string>> variables;
    // Counts each appearance of a variable, repeats included, but no constants or operator words:
    // "x1 && x2 || x1" has 2 variables and 3 occurrences. Refused rows leave it at 0, and it is
    // not compared for them.
    std::size_t occurrences = 0;
  };
  using V = std::vector<std::string>;
  // The scanner recognises tokens and does not check grammar: "((A xor B)" and "x ->" are
  // accepted. What the rows do demand is at least one variable and one operator, so "A" and "true
  // and 0" are both refused.
  const Case cases[] = {
      {"words", "p and not q", V{"p", "q"}, 2},
      {"arrows and negation signs", "(A -> B) <-> (\u00ACB -> \u00ACA)", V{"A", "B"}, 4},
      {"byte order puts capitals first", "b or A or B", V{"A", "B", "b"}, 3},
      {"names with digits and doubled symbols", "x1 && x2 || x1", V{"x1", "x2"}, 3},
      {"a constant digit", "1 & A", V{"A"}, 1},
      {"a constant word in capitals", "TRUE or A", V{"A"}, 1},
      {"unbalanced parentheses", "((A xor B)", V{"A", "B"}, 2},
      {"keywords in any case", "A NAND B Implies c", V{"A", "B", "c"}, 3},
      {"the Unicode operators", "a \u2227 b \u2228 c \u2295 d \u21D2 e \u21D4 a \u2192 b \u2194 c", V{"a", "b", "c", "d", "e"}, 8},
      {"ASCII operators", "!a ^ ~b | c => d <=> a", V{"a", "b", "c", "d"}, 5},
      {"t and f are variables here", "t or f", V{"f", "t"}, 2},
      {"two operator words and a variable", "not not x", V{"x"}, 1},
      {"a dangling arrow", "x ->", V{"x"}, 1},
      {"no-break space between tokens", "a\u00A0and\u3000b", V{"a", "b"}, 2},
      {"a single variable", "A", std::nullopt},
      {"two variables without operator", "A B", std::nullopt},
      {"plus", "A + B", std::nullopt},
      {"a lone equals sign", "A = B", std::nullopt},
      {"greater or equal", "A >= B", std::nullopt},
      {"a comma", "nand(A, B)", std::nullopt},
      {"a constant followed by a digit", "10 & A", std::nullopt},
      {"a constant followed by a point", "0.5 or A", std::nullopt},
      {"a constant followed by a letter", "1a & A", std::nullopt},
      {"the digit 2", "2 & A", std::nullopt},
      {"a lone minus", "A - B", std::nullopt},
      {"a lone less-than", "A < B", std::nullopt},
      {"a Greek letter", "\u03B1 and b", std::nullopt},
      {"an accented letter", "caf\u00E9 and b", std::nullopt},
      {"another arrow", "a \u21D0 b", std::nullopt},
      {"operators and constants only", "true and 0", std::nullopt},
      {"seven variables", "a and b and c and d and e and f and g", std::nullopt},
      {"over 400 bytes", "a and b" + std::string(394, ' '), std::nullopt},
      {"ill-formed bytes", "a and \xff", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto scan = figures_scan_formula(c.text);
    ASSERT_EQ(scan.has_value(), c.variables.has_value()) << c.name;
    if (!scan) continue;
    EXPECT_EQ(scan->variables, *c.variables) << c.name;
    EXPECT_EQ(scan->occurrences.size(), c.occurrences) << c.name;
    for (const VariableOccurrence& occurrence : scan->occurrences) {
      // Offsets count bytes, not characters. In the row with negation signs, each sign takes two
      // bytes in UTF-8, so the second B spans 16 to 17.
      EXPECT_EQ(c.text.substr(occurrence.start, occurrence.end - occurrence.start), occurrence.name) << c.name;
    }
  }
  // 7 bytes and 393 spaces make exactly 400, the longest text accepted; the table's row with 394
  // is one byte over.
  EXPECT_TRUE(figures_scan_formula("a and b" + std::string(393, ' ')).has_value());
}

}  // namespace
}  // namespace boolean_readers_test
}  // namespace qv::figures

namespace qv::figures {
namespace boolean_readers_test {
namespace {

// Texts made of the readers' own characters, in random order: whatever either reader accepts must
// keep its invariants (spans inside the text that spell what they claim, distinct names, sorted
// variables), and nothing may crash.
TEST(BooleanReaders, InvariantsOnMixedTexts) {
  // Pieces are joined without spaces, so neighbours can fuse: "a" followed by "and" becomes the
  // single word "aand".
  const std::vector<std::string> pieces = {"a",  "A",  "b", "x1", "_", "0", "1", "2",  " ", "\t", "\v", "=", ":",
                                           ",",  ";",  "-", ">",  "<", "(", ")", "&",  "|", "!",  ".", "and",
                                           "or", "tRuE", "f", "\u00AC", "\u2227", "\u2192", "\u03B1", "\xff"};
  // The fixed seed lets a failing round come back when the same build runs again.
  std::mt19937 random(20201);
  std::size_t assignments = 0;
  std::size_t formulas = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      // Lengths run from 0 to 11, so the empty text is tried too.
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    } else {
      // Lists of pairs, some of them broken.
      static const char* const names[] = {"a", "A", "b", "x1", "_c", "d", "e", "f"};
      static const char* const signs[] = {"=", " = ", ":", ": ", "=="};
      static const char* const values[] = {"1", "0", "t", "F", "true", "TRUE", "2", "yes", "1b"};
      // The empty separator fuses a value with the next name: "t" before "b" becomes "tb", but
      // before "_c" the value still ends at the underscore.
      static const char* const separators[] = {", ", ";", " ", "", "\v", "\n"};
      // Up to seven pairs, one more than the readers' tables accept.
      const int count = 1 + static_cast<int>(random() % 7);
      for (int i = 0; i < count; ++i) {
        // Each modulus must equal the length of its array: a larger one reads past the end, a
        // smaller one leaves entries unused.
        text += std::string(names[random() % 8]) + signs[random() % 5] + values[random() % 9] + separators[random() % 6];
      }
    }
    // Both readers get every text, whichever way it was built.
    if (const auto pairs = figures_read_assignment(text)) {
      ++assignments;
      ASSERT_LE(pairs->size(), kBooleanVariablesMax);
      for (std::size_t i = 0; i < pairs->size(); ++i) {
        const AssignmentPair& pair = (*pairs)[i];
        // Strictly less, so an accepted value has at least one byte; with the next check, the
        // whole span lies inside the text.
        ASSERT_LT(pair.value_start, pair.value_end);
        ASSERT_LE(pair.value_end, text.size());
        for (std::size_t j = 0; j < i; ++j) ASSERT_NE((*pairs)[j].name, pair.name) << text;
      }
    }
    if (const auto scan = figures_scan_formula(text)) {
      ++formulas;
      ASSERT_FALSE(scan->variables.empty());
      ASSERT_LE(scan->variables.size(), kBooleanVariablesMax);
      ASSERT_TRUE(std::is_sorted(scan->variables.begin(), scan->variables.end()));
      // Looks at neighbours only, which rules out all duplicates because the list was just found
      // sorted.
      ASSERT_EQ(std::adjacent_find(scan->variables.begin(), scan->variables.end()), scan->variables.end());
      for (const VariableOccurrence& occurrence : scan->occurrences) {
        ASSERT_LE(occurrence.end, text.size());
        ASSERT_EQ(text.substr(occurrence.start, occurrence.end - occurrence.start), occurrence.name) << text;
        // The binary search also relies on that order.
        ASSERT_TRUE(std::binary_search(scan->variables.begin(), scan->variables.end(), occurrence.name));
      }
    }
  }
  // The mix reaches both readers' accepting paths.
  EXPECT_GT(assignments, 20u);
  // Without these lower bounds, a mix that both readers always refused would skip every check in
  // the loop and still pass.
  EXPECT_GT(formulas, 200u);
}

}  // namespace
}  // namespace boolean_readers_test
}  // namespace qv::figures
