// The tokeniser, the stop words, the word stem and the content words.
#include "ask/tokens.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qv::ask {
namespace tokens_test {
namespace {

// Feeds fixed strings to the tokeniser, the stemmer, the stop-word check, the content-word reader
// and two text helpers, and compares the results with values written out by hand. Expected holds
// just the kind and text of a token, so the big table says nothing about number, lower, typed or
// after_space; later tests check those fields. kinds_and_texts cuts a token list down to that
// shape, and PrintTo makes a failed comparison readable. The tests share no changing state and can
// run in any order.
struct Expected {
  TokenKind kind;
  std::string text;
  bool operator==(const Expected&) const = default;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Expected. The
// kind prints as its enum number.
void PrintTo(const Expected& e, std::ostream* os) { *os << static_cast<int>(e.kind) << ":" << e.text; }

std::vector<Expected> kinds_and_texts(const Tokens& tokens) {
  std::vector<Expected> out;
  for (const Token& t : tokens) out.push_back({t.kind, t.text});
  return out;
}

constexpr TokenKind W = TokenKind::Word, N = TokenKind::Number, G = TokenKind::Group, S = TokenKind::Symbol;

TEST(Tokenize, CutsTextsIntoTokens) {
  // A bracketed list becomes one Group only if it is closed and holds numbers; otherwise its
  // pieces come out as separate tokens. One number in parentheses stays three tokens, while "<5>"
  // is a group. Group text is respaced, so "( 1 ,2.5 )" gives "(1, 2.5)". A minus joins the number
  // after "=" or at the start, but is a symbol after a number or word: "x=-3" ends in -3, "5-3"
  // gives 5, -, 3.
  const struct {
    const char* text;
    std::vector<Expected> tokens;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"Find the determinant of [[1, 2], [3, 4]].",
       {{W, "Find"}, {W, "the"}, {W, "determinant"}, {W, "of"}, {G, "[[1, 2], [3, 4]]"}, {S, "."}}},
      {"[1, 2", {{S, "["}, {N, "1"}, {S, ","}, {N, "2"}}},
      {"[[1,2],[3,4]", {{S, "["}, {G, "[1,2]"}, {S, ","}, {G, "[3,4]"}}},
      {"(1,2)", {{G, "(1, 2)"}}},
      {"( 1 ,2.5 )", {{G, "(1, 2.5)"}}},
      {"(3)", {{S, "("}, {N, "3"}, {S, ")"}}},
      {"(x, 2)", {{S, "("}, {W, "x"}, {S, ","}, {N, "2"}, {S, ")"}}},
      {"(1, 2,)", {{S, "("}, {N, "1"}, {S, ","}, {N, "2"}, {S, ","}, {S, ")"}}},
      {"x=-3", {{W, "x"}, {S, "="}, {N, "-3"}}},
      {"5-3", {{N, "5"}, {S, "-"}, {N, "3"}}},
      {"-.5", {{N, "-.5"}}},
      {"2e3x 2e 1.5.2 3.", {{N, "2"}, {W, "e3x"}, {N, "2"}, {W, "e"}, {N, "1.5"}, {N, ".2"}, {N, "3"}, {S, "."}}},
      {"A≤B 3×4", {{W, "A"}, {S, "<"}, {S, "="}, {W, "B"}, {N, "3"}, {S, "*"}, {N, "4"}}},
      {"'tis don't well-known x-2", {{S, "'"}, {W, "tis"}, {W, "don't"}, {W, "well-known"}, {W, "x"}, {S, "-"}, {N, "2"}}},
      {"x² ²", {{W, "x²"}, {S, "²"}}},
      // A vector in angle brackets is one list of numbers, as in parentheses, and may hold one.
      {"<3,4> ⟨ 1 , -2.5 ⟩ -<5>", {{G, "<3, 4>"}, {G, "⟨1, -2.5⟩"}, {S, "-"}, {G, "<5>"}}},
      {"<1, 2x> <> x <= 3", {{S, "<"}, {N, "1"}, {S, ","}, {N, "2"}, {W, "x"}, {S, ">"}, {S, "<"}, {S, ">"},
                              {W, "x"}, {S, "<"}, {S, "="}, {N, "3"}}},
      {"a < 3 and b > 2", {{W, "a"}, {S, "<"}, {N, "3"}, {W, "and"}, {W, "b"}, {S, ">"}, {N, "2"}}},
      {"a − b", {{W, "a"}, {S, "-"}, {W, "b"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(kinds_and_texts(tokenize(c.text)), c.tokens) << c.text;
}

TEST(Tokenize, NumbersLowerCaseAndSpacing) {
  // 1e400 is past the range of a double, about 1.8e308, so it stays one number token whose value
  // is infinity.
  const Tokens big = tokenize("1e400 2E3");
  // ASSERT stops the test here, because indexing a shorter list below would be undefined.
  ASSERT_EQ(big.size(), 2u);
  EXPECT_TRUE(std::isinf(big[0].number));
  EXPECT_EQ(big[1].lower, "2e3");
  EXPECT_EQ(big[1].number, 2000.0);
  const Tokens spaced = tokenize("a(b");
  ASSERT_EQ(spaced.size(), 3u);
  // The first token counts as following a space although nothing stands before it.
  EXPECT_TRUE(spaced[0].after_space);
  EXPECT_FALSE(spaced[1].after_space);
  EXPECT_FALSE(spaced[2].after_space);
  // A word carries NaN as its number. NaN is unequal to itself, so this needs isnan rather than a
  // comparison.
  EXPECT_TRUE(std::isnan(spaced[0].number));
}

TEST(Tokenize, ASignWrittenPlainlyKeepsTheSignTyped) {
  // "×" and "·" both read as "*", the sign typed kept to tell a cross from a dot; past a "≤",
  // which is read as two characters, the sign typed is still the one at its place.
  const Tokens signs = tokenize("u × v · w ≤ x * y ⋅ z");
  // Six letters and six signs: "≤" fills positions 5 and 6, which shifts what follows by one.
  ASSERT_EQ(signs.size(), 12u);
  // Zero means that no other sign was typed; the plain "*" at position 8 has zero too.
  const std::pair<std::size_t, char32_t> typed[] = {{1, U'×'}, {3, U'·'}, {5, 0}, {6, 0}, {8, 0}, {10, U'⋅'}};
  for (const auto& [at, sign] : typed) EXPECT_EQ(signs[at].typed, sign) << at;
  EXPECT_EQ(signs[1].text, "*");
  EXPECT_EQ(signs[0].typed, 0u);  // a word keeps none
}

TEST(Tokenize, StopsAtItsLimits) {
  // The word is cut at 2000 letters, and the other 500 do not form a second token.
  const Tokens one = tokenize(std::string(2500, 'a'));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].text.size(), 2000u);
  std::string words;
  // 500 words take 1000 characters, below the 2000 of the check above, so it is the count of 400
  // tokens that ends this one.
  for (int i = 0; i < 500; ++i) words += "w ";
  EXPECT_EQ(tokenize(words).size(), 400u);
  // Brackets never closed, however deep, end as symbols.
  EXPECT_EQ(tokenize(std::string(1999, '[')).size(), 400u);
}

TEST(WordStem, CanonicalForms) {
  // A final "s" is dropped, but not from "axis", "gauss" or "radius". "entries" turns into
  // "entry", while the short "ties" becomes "tie". A lone Greek letter is spelled out, yet "λx"
  // stays as it is.
  const struct {
    const char* word;
    const char* stem;
  } cases[] = {
      {"matrices", "matrice"}, {"entries", "entry"}, {"times", "times"}, {"axis", "axis"}, {"is", "is"},
      {"δ", "delta"},          {"µ", "mu"},          {"ties", "tie"},    {"radius", "radius"}, {"gauss", "gauss"},
      {"bus", "bus"},          {"eigenvalues", "eigenvalue"}, {"", ""}, {"λx", "λx"},
  };
  for (const auto& c : cases) EXPECT_EQ(word_stem(c.word), c.stem) << c.word;
}

TEST(ContentWords, DropsStopWordsAndSplitsHyphens) {
  // A hyphenated word gives its whole form first and then its parts, with the plural ending
  // removed in both.
  EXPECT_EQ(content_words("Find the least-squares line"),
            (std::vector<std::string>{"least-square", "least", "square", "line"}));
  EXPECT_EQ(content_words("What's the value of it's trace?"), std::vector<std::string>{"trace"});
  EXPECT_TRUE(content_words("   ").empty());
  EXPECT_TRUE(is_stop_word("what's"));
  EXPECT_FALSE(is_stop_word("matrix"));
}

TEST(TextHelpers, FirstCharactersAndSplits) {
  // The count is in characters: two "é" take four bytes in UTF-8, and a cut by bytes would return
  // one.
  EXPECT_EQ(text_first_chars("ééé", 2), "éé");
  EXPECT_EQ(text_first_chars("ab", 5), "ab");
  // Empty pieces are kept, also after the last comma, so three commas give four pieces.
  EXPECT_EQ(split_at_char("1,,2,", ','), (std::vector<std::string_view>{"1", "", "2", ""}));
}

}  // namespace
}  // namespace tokens_test
}  // namespace qv::ask
