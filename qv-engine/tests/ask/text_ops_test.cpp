// The trimmed span of a question, the unit after a number, the list reader and value equality.
#include "ask/text_ops.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace qv::ask {
namespace text_ops_test {
namespace {

// Joins the tokens of the kept span with single blanks, which makes token borders visible: "(1, 2)
// )" shows that the bracketed group is one token and the stray bracket another. The span is half
// open, so equal ends give an empty text.
std::string span_text(const char* question) {
  const Tokens tokens = tokenize(question);
  const auto [start, end] = question_trim_span(tokens);
  std::string text;
  for (std::size_t i = start; i < end; ++i) text += (text.empty() ? "" : " ") + tokens[i].text;
  return text;
}

// Openers go in a row, as with "Can you please find the", and so do closing marks, as with "?!". A
// lone "Find" is kept, but with a full stop after it nothing remains. A surplus closing bracket is
// not treated as punctuation and stays.
TEST(QuestionTrimSpan, DropsOpenersAndClosingPunctuation) {
  const struct {
    const char* question;
    const char* span;
  } cases[] = {
      {"Can you please find the determinant of [[1, 2], [3, 4]]?", "determinant of [[1, 2], [3, 4]]"},
      {"Please find the rank of A", "rank of A"},
      {"Find", "Find"},
      {"Find.", ""},
      {"What is x ?!", "x"},
      {"Compute (1, 2))", "(1, 2) )"},
      {"Check whether [[1]] is positive definite.", "[[1]] is positive definite"},
      {"List the eigenvalues of A.", "eigenvalues of A"},
  };
  for (const auto& c : cases) EXPECT_EQ(span_text(c.question), c.span) << c.question;
}

// Whether the first number of a text stands whole, and the text glued to it.
TEST(EndsNumber, ANumberGluedToWhatFollowsIsNoNumber) {
  const struct {
    const char* text;
    bool whole;
    const char* glued;
  } cases[] = {
      {"4, 5", true, "4"},          {"(4)", true, "4"},         {"4]", true, "4"},
      {"n = 4.", true, "n = 4"},    {"4?!", true, "4"},           {"4. Then", true, "4"},
      {"4", true, "4"},             {"4 x", true, "4"},           {"2^3)", false, "2^3"},
      {"0x10,", false, "0x10"},     {"6x10", false, "6x10"},      {"1e5e", false, "1e5e"},
      {"6..)", false, "6.."},       {"6.. of", false, "6.."},     {".6.)", false, ".6."},
      {"6!)", false, "6!"},         {"6-)", false, "6-"},         {"6h)", false, "6h"},
      {"2^3.", false, "2^3"},       {"3> and", true, "3"},        {"3>?", true, "3"},
      {"3:", true, "3"},            {"3: what", true, "3"},       {"3'", true, "3"},
      {"3\", and", true, "3"},      {"0.5?\"", true, "0.5"},      {"4.\" Then", true, "4"},
      {"1/2 of", false, "1/2"},     {"4?x", false, "4?x"},
  };
  for (const auto& c : cases) {
    const Tokens tokens = tokenize(c.text);
    // Skips to the first number, so "n = 4." is tested at 4. ends_number takes the position after
    // the number, which for a bare "4" is the end of the tokens, while glued_text takes the number
    // itself.
    std::size_t i = 0;
    while (i < tokens.size() && tokens[i].kind != TokenKind::Number) ++i;
    ASSERT_LT(i, tokens.size()) << c.text;
    EXPECT_EQ(ends_number(tokens, i + 1), c.whole) << c.text;
    // The glued text is compared only for numbers that do not stand whole; in the other rows that
    // column is not checked.
    if (!c.whole) {
      EXPECT_EQ(glued_text(tokens, i), c.glued) << c.text;
    }
  }
}

TEST(PoweredVariable, AWordRaisedToAPower) {
  const struct {
    const char* text;
    const char* variable;  // nullptr: none
  } cases[] = {
      {"x^3 - x on [1, 2]", "x"}, {"integrate t^2 from 0", "t"}, {"x\u00b3 - 1", "x"},
      {"2^3 and [1, 2]", nullptr}, {"x ^ y", nullptr},          {"x2 and x", nullptr},
  };
  for (const auto& c : cases) {
    const auto variable = powered_variable(tokenize(c.text));
    EXPECT_EQ(variable.has_value(), c.variable != nullptr) << c.text;
    // Both sides are tested before either is read, so a mismatch in presence is reported above
    // without dereferencing an empty result.
    if (variable && c.variable) {
      EXPECT_EQ(*variable, c.variable) << c.text;
    }
  }
}

// The caller's predicate decides which characters are marks, and they are taken from the end of
// the word: "A²ᵀ" splits into A and both marks in written order. A word made only of marks has no
// base and is not split. Marks are compared as whole code points, since each takes several bytes
// in UTF-8.
TEST(SplitTrailingMarks, TheWordBeforeItsMarks) {
  const auto digit_or_transpose = [](char32_t c) { return is_superscript_digit(c) || c == U'ᵀ'; };
  const struct {
    const char* word;
    const char* base;  // nullptr: no split
    std::u32string marks;
  } cases[] = {
      {"x³", "x", U"³"}, {"A²ᵀ", "A", U"²ᵀ"}, {"Aᵀ", "A", U"ᵀ"}, {"λ¹⁰", "λ", U"¹⁰"}, {"²", nullptr, U""}, {"A", nullptr, U""},
  };
  for (const auto& c : cases) {
    const auto marked = split_trailing_marks(c.word, digit_or_transpose);
    ASSERT_EQ(marked.has_value(), c.base != nullptr) << c.word;
    if (marked) {
      EXPECT_EQ(marked->base, c.base) << c.word;
      EXPECT_EQ(marked->marks, c.marks) << c.word;
    }
  }
}

// The span counts tokens, not characters: "m/s^2" is m, /, s, ^ and 2, hence 5. A blank ends the
// unit, so "5 m /s" gives only m with span 1.
TEST(ReadUnitAfter, TakesTheLongestUnitWrittenInOnePiece) {
  const struct {
    const char* text;
    const char* unit;  // nullptr: none
    std::size_t span;
  } cases[] = {
      {"5 m/s^2", "m/s^2", 5}, {"5 m /s", "m", 1}, {"30 %", "%", 1}, {"30 /s", nullptr, 0},
      {"2 m and", "m", 1},     {"7 [1]", nullptr, 0}, {"4 m^2", "m^2", 3},
  };
  for (const auto& c : cases) {
    const Tokens tokens = tokenize(c.text);
    // The index is that of the number, not of the unit; each text in the table starts with its
    // number.
    const auto unit = read_unit_after(tokens, 0);
    if (c.unit == nullptr) {
      EXPECT_FALSE(unit.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(unit.has_value()) << c.text;
    EXPECT_EQ(unit->text, c.unit) << c.text;
    EXPECT_EQ(unit->span, c.span) << c.text;
  }
}

// Blanks can separate entries as commas do, and a semicolon starts a new row, so "[3 8; 4 6]"
// becomes two rows. A trailing comma is tolerated but an empty last row is not. One unreadable
// entry, such as x or 1/2, refuses the whole list. 1e400 lies beyond the range of a double and
// must still come back as written.
TEST(ReadGroupValue, ReadsListsOfNumbersUpToThreeLevels) {
  const struct {
    std::string text;
    const char* value;  // compact JSON, or nullptr for none
  } cases[] = {
      {"(1, 2, 3)", "[1,2,3]"},
      {"<3, 4>", "[3,4]"},
      {"⟨1, -2.5⟩", "[1,-2.5]"},
      {"<5>", "[5]"},
      {"[1, 2,]", "[1,2]"},
      {"[+1, .5, 2.]", "[1.0,0.5,2.0]"},
      {"[1 2]", "[1,2]"},
      {"[3 8; 4 6]", "[[3,8],[4,6]]"},
      {"[1/2]", nullptr},
      {"[[[1]]]", "[[[1]]]"},
      {"[[[[1]]]]", nullptr},
      {"[1, x]", nullptr},
      {"[1e400]", "[1e400]"},
      {"[]", "[]"},
      {"[1; ]", nullptr},
  };
  for (const auto& c : cases) {
    const auto value = read_group_value(c.text);
    if (c.value == nullptr) {
      EXPECT_FALSE(value.has_value()) << c.text;
    } else {
      ASSERT_TRUE(value.has_value()) << c.text;
      EXPECT_EQ(json::json_write(*value), c.value) << c.text;
    }
  }
  // A flat list of 2001 zeros is well formed, so only its length can have it refused.
  std::string long_list = "[0";
  for (int i = 1; i < 2001; ++i) long_list += ", 0";
  EXPECT_FALSE(read_group_value(long_list + "]").has_value());
}

TEST(ValuesEqual, NumbersWithinOnePartInABillion) {
  const auto number = [](const char* text) { return json::JsonValue::number(text); };
  EXPECT_TRUE(values_equal(number("1"), number("1.0000000001")));
  EXPECT_FALSE(values_equal(number("1"), number("1.001")));
  // These differ by only 1e-301, which a fixed tolerance would accept, yet one is twice the other.
  // The comparison has to stay relative even for tiny numbers.
  EXPECT_FALSE(values_equal(number("1e-301"), number("2e-301")));
  // Even identical strings are not equal here: the comparison answers for numbers and for lists of
  // them, which it enters level by level.
  EXPECT_FALSE(values_equal(json::JsonValue::string("a"), json::JsonValue::string("a")));
  EXPECT_TRUE(values_equal(*read_group_value("[1, [2]]"), *read_group_value("[1.0, [2.0]]")));
  EXPECT_EQ(list_depth(*read_group_value("[[]]")), 2u);
  EXPECT_EQ(list_depth(*read_group_value("[]")), 1u);
}

// The coefficients a polynomial written from the question's first token gives, and its span.
std::string polynomial_read(const char* text) {
  // Reads from token 0 with x as the variable, and writes the coefficients followed by the span in
  // tokens. The cast to int only shortens the text, as the coefficients expected in the table are
  // whole.
  const auto polynomial = read_written_polynomial(tokenize(text), 0, "x");
  if (!polynomial) return "none";
  std::string out;
  for (double c : polynomial->coefficients) out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(c));
  return out + " /" + std::to_string(polynomial->span);
}

// A power that is not written gets a zero, so a coefficient's place gives its power: "x^3 - x - 2"
// reads 1 0 -1 -2. Its span is 7, from x, ^, 3, -, x, - and 2, and stops before "on".
TEST(ReadWrittenPolynomial, TermsHighestPowerFirstUpToTheFirstOtherToken) {
  const struct {
    const char* text;
    const char* read;
  } cases[] = {
      {"2x^3 - 6x^2 + 2x - 1 at x = 3", "2 -6 2 -1 /14"},
      {"x^3 - x - 2 on [1, 2]", "1 0 -1 -2 /7"},
      {"x^4 - 3x + 1", "1 0 0 -3 1 /8"},
      {"-x^2 + 4", "-1 0 4 /6"},
      {"x^2", "1 0 0 /3"},
      {"x^2 - 2 - between", "1 0 -2 /5"},  // a sign with no term after it is left out
      {"x^2 + x^2", "none"},                // a power written twice
      {"x^13 + 1", "none"},                 // above the highest power read
      {"x^1.5 + 1", "none"},
      {"2x", "none"},                       // a lone first-degree term is no polynomial
      {"3 + 4", "none"},                    // no variable
      {"y^2 + 1", "none"},                  // another variable
  };
  for (const auto& c : cases) EXPECT_EQ(polynomial_read(c.text), c.read) << c.text;
}

}  // namespace
}  // namespace text_ops_test
}  // namespace qv::ask
