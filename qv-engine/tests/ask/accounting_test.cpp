// The account of a question's tokens: the symbols a question binds to lists, the courtesy phrases
// and Markdown marks of the closed table, the question without them, and the run of words that
// nothing explains, as the doubt names it.
#include "ask/accounting.hpp"
#include "ask/account.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::ask {
namespace accounting_test {
namespace {

std::string texts_where(const Tokens& tokens, const std::vector<bool>& flags) {
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (flags[i]) out += (out.empty() ? "" : " ") + tokens[i].text;
  return out;
}

std::string joined(const Tokens& tokens) {
  std::string out;
  for (const Token& t : tokens) out += std::string(out.empty() || !t.after_space ? "" : " ") + t.text;
  return out;
}

TEST(Accounting, SymbolsBoundToAListWhateverTheirLetter) {
  const struct {
    const char* question;
    std::vector<std::string> bound;
  } kCases[] = {
      {"Find the trace of (M)^2 for M = [[1, 2], [3, 4]].", {"M"}},
      {"Let S be [[1]] and X: [1, 2]; where N is [3, 4]", {"S", "X", "N"}},
      {"Find A1 = [1, 2] and the matrix = [[1]]", {"A1"}},  // "matrix" is a word, no symbol
      {"A is [[1]] but a is [1]", {"A"}},                    // the article "a" binds by a sign only
      {"a = [1, 2] and k = 3", {"a"}},                       // a number binds no list
      {"Let S be the matrix [[1]]; X is a vector [1]", {"S", "X"}},  // its kind said before the value
      {"Let S be the rank [[1]]", {}},
  };
  for (const auto& c : kCases) EXPECT_EQ(bound_list_symbols(tokenize(c.question)), c.bound) << c.question;
}

TEST(Accounting, CourtesyPhrasesAndTheParenthesesAroundOne) {
  const struct {
    const char* question;
    const char* own;  // a word of the capability; nullptr: none
    const char* courtesy;
  } kCases[] = {
      {"Find the adjugate of [[1, 2], [3, 4]] now.", nullptr, "now"},
      {"Could you find it step by step (show the steps)?", nullptr, "Could you step by step ( show the steps )"},
      {"I need the trace for me, exactly and numerically, please", nullptr, "I need for me exactly numerically , please"},
      {"Show the steps of a step", nullptr, "Show the steps"},  // one step is no manner
      {"Differentiate the data numerically now", "numerically", "now"},
      // The comma before a phrase that closes the sentence goes with it; one that leads on stays.
      {"Compute the inverse of [[2, 5], [1, 3]], please.", nullptr, ", please"},
      {"Now, find it, now, then it, step by step", nullptr, "Now , now , step by step"},
      {"Hi! Find the trace, thanks.", nullptr, "Hi ! , thanks"},  // a greeting is as neutral, with its sign
      {"Hey there! Good morning, find it. Thanks a lot!", nullptr, "Hey there ! Good morning , Thanks a lot"},
      {"Exercise 3. Quick question: find it for my homework, if possible", nullptr,
       "Exercise 3 . Quick question : for my homework , if possible"},
      {"Find it as well as the rest", nullptr, "as well"},
  };
  for (const auto& c : kCases) {
    const Tokens tokens = tokenize(c.question);
    const auto own = [&](const Token& t) { return c.own != nullptr && t.lower == c.own; };
    EXPECT_EQ(texts_where(tokens, courtesy_tokens(tokens, own)), c.courtesy) << c.question;
  }
}

TEST(Accounting, MarkdownMarksAroundATokenAndTheQuestionWithoutThem) {
  const struct {
    const char* question;
    std::size_t at;      // the token they wrap
    std::size_t marks;   // on each side
    const char* plain;   // without_neutral_marks
  } kCases[] = {
      {"Find the trace of `[[3, 1], [4, 2]]`.", 5, 1, "Find the trace of [[3, 1], [4, 2]]."},
      {"Find the trace of **[[3, 1], [4, 2]]** now.", 6, 2, "Find the trace of [[3, 1], [4, 2]]."},
      {"Find *A* please", 2, 1, "Find A"},
      {"Find **A* please", 3, 0, "Find **A*"},     // unequal runs are no emphasis
      {"Find 2 * A * 3", 3, 0, "Find 2 * A * 3"},  // signs with blanks are a product
  };
  for (const auto& c : kCases) {
    const Tokens tokens = tokenize(c.question);
    ASSERT_LT(c.at, tokens.size()) << c.question;
    EXPECT_EQ(markdown_marks_around(tokens, c.at, c.at + 1), c.marks) << c.question;
    EXPECT_EQ(joined(without_neutral_marks(tokens, [](const Token&) { return false; })), c.plain) << c.question;
  }
}

TEST(Accounting, TheDoubtNamesTheRunThatNothingExplains) {
  const struct {
    const char* question;
    const char* doubt;  // nullptr: none
  } kCases[] = {
      {"Find the trace of A = [[1, 2], [3, 4]] after it is inverted.", "'after it is inverted' is not read"},
      {"Find the trace of [[1, 2], [3, 4]] with its first row doubled.", "'with its first row doubled' is not read"},
      {"Kindly find the trace of [[1, 2]].", nullptr},
      {"Find the trace of [[1, 2]]. Now square it.", "'Now square it' is not read"},
      {"Square the matrix [[1, 2]] and find its trace.", "'Square' is not read"},
      {"Find the trace of [[1, 2]] and the trace of that.", "'and the trace of that' is not read"},
      {"If A = [[1, 2]], find the trace of A.", nullptr},
      {"Find the trace of [[1, 2]], then find it again.", nullptr},
      {"Find the trace of [[1, 2]] unless it is zero.", "'unless it is zero' is not read"},
      {"Find the trace of the square matrix [[1, 2]]. Good luck with the exam.", nullptr},
      {"Find the trace of [[1, 2]]. My teacher wants the rows swapped.", "'My teacher wants the rows swapped' is not read"},
      {"Could you find the trace of the 2 x 2 matrix [[1, 2]] for me, step by step?", nullptr},
      {"Find the trace of [[1, 2]] (a square matrix).", nullptr},
  };
  for (const auto& c : kCases) {
    const Tokens tokens = tokenize(c.question);
    const std::vector<bool> courtesy = courtesy_tokens(tokens, [](const Token&) { return false; });
    const auto capability = [](const Token& t) { return t.lower == "trace" || t.lower == "square"; };
    const std::vector<std::pair<std::size_t, std::size_t>> values;
    const std::optional<std::string> doubt = leftover_doubt(tokens, account_tokens(tokens, {values, capability, courtesy}));
    if (c.doubt == nullptr) EXPECT_FALSE(doubt.has_value()) << c.question << ": " << doubt.value_or("");
    else EXPECT_EQ(doubt.value_or("<none>"), c.doubt) << c.question;
  }
}

TEST(Accounting, TheClosingMannerPhraseStandsRightAfterTheLastValue) {
  const struct {
    const char* question;
    const char* phrase;  // "" when none
    bool unit;
  } kCases[] = {
      {"Compute the rank of [[1, 2], [2, 4]] using Gaussian elimination.", "using Gaussian elimination", false},
      {"Find the inverse of [[4, 7], [2, 6]] via Gauss-Jordan elimination", "via Gauss-Jordan elimination", false},
      {"Find the rank of [[1, 2], [2, 4]] by row reduction?", "by row reduction", false},
      {"Find the angle between [1, 0] and [1, 1] in degrees.", "in degrees", true},
      {"Find the angle between [1, 0] and [1, 1] in whole degrees.", "", false},  // "in" and one word
      {"Find the trace of [[1, 2], [3, 4]] with the power method.", "", false},    // "with" also changes
      {"Find the trace of [[1, 2], [3, 4]] using its transpose.", "", false},      // a pronoun, an operation
      {"Find the trace of [[1, 2], [3, 4]] and then square it.", "", false},
      {"Using Gaussian elimination, find the rank of [[1, 2], [2, 4]].", "", false},  // not after the value
      {"Find the rank using Gaussian elimination.", "", false},
  };
  for (const auto& c : kCases) {
    const Tokens tokens = tokenize(c.question);
    const auto phrase = closing_manner_phrase(tokens);
    const std::string said =
        phrase ? joined(Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(phrase->from),
                               tokens.begin() + static_cast<std::ptrdiff_t>(phrase->to)))
               : "";
    EXPECT_EQ(said, c.phrase) << c.question;
    if (phrase) {
      EXPECT_EQ(phrase->unit, c.unit) << c.question;
    }
  }
}

TEST(Accounting, ATokenNamesAListInputByItsSymbolInAnyCase) {
  pack::Procedure procedure;
  for (const auto& [symbol, type] : {std::pair{"A", "matrix"}, {"a", "vector"}, {"k", "number"}, {"E", "edges"}}) {
    pack::InputDecl input;
    input.symbol = symbol;
    input.type = type;
    procedure.inputs.push_back(std::move(input));
  }
  const Tokens plain = tokenize("a matrix A and k and e");
  EXPECT_TRUE(names_list_input(procedure, plain, plain[2]));   // "A"
  EXPECT_FALSE(names_list_input(procedure, plain, plain[0]));  // the article
  EXPECT_FALSE(names_list_input(procedure, plain, plain[4]));  // a number input
  EXPECT_FALSE(names_list_input(procedure, plain, plain[6]));  // edges are no list named by its symbol
  const Tokens given = tokenize("a = [1, 2]; find a");
  EXPECT_TRUE(names_list_input(procedure, given, given.back()));
}

}  // namespace
}  // namespace accounting_test
}  // namespace qv::ask
