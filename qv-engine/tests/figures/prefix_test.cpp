// The prefix figures over the library pack's word procedures: the prefix curve of one word, the grid
// of two, and when each is left out.
#include "figures/prefix.hpp"

#include <gtest/gtest.h>

#include "golden.hpp"
#include "library_pack.hpp"

namespace qv::figures {
namespace prefix_test {
namespace {

using testing::LibraryAnswer;
using testing::text_input;

// Solves the word capabilities of the library pack, hands their contexts to the prefix figure and
// checks the samples spent, the words of the figure and its drawing. A single text input gives a
// curve and two give a grid. Each check uses its own budget, because the expected sample counts
// start from zero, and the finished content goes through figures_push_document before its SVG is
// compared with the golden file.
bool has(std::string_view body, std::string_view what) { return body.find(what) != std::string_view::npos; }

TEST(PrefixFigure, CurveOfOneWord) {
  const LibraryAnswer answer("word_score", {text_input("w", "hello")});
  FigureBudget budget = answer.budget();
  const auto content = figures_prefix_figure(budget, answer.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(budget.samples_taken, 4u);  // the whole word is the answer itself
  EXPECT_EQ(content->title, "The score of the word for growing prefixes of w");
  EXPECT_EQ(content->caption,
            "The score of the word for the first 1, 2, ... letters of w; the last point is your full input (score = "
            "2).");
  EXPECT_TRUE(has(content->body, "your full input"));
  EXPECT_TRUE(has(content->body, "Length of the prefix of w"));
  std::vector<Figure> figures;
  figures_push_document(" Your inputs: w = hello.", "word-score", figures, content);
  testing::expect_golden("prefix_curve.svg", figures[0].svg);

  // Each letter is a vowel, so the score rises by 1 per letter and the curve is never flat; the
  // word is long enough that not every length can be sampled.
  const LibraryAnswer vowels("word_score", {text_input("w", std::string(60, 'a') + std::string(40, 'e'))});
  FigureBudget forty = vowels.budget();
  ASSERT_TRUE(figures_prefix_figure(forty, vowels.context));
  EXPECT_EQ(forty.samples_taken, 39u);  // 40 lengths, the last 100
}

TEST(PrefixFigure, GridOfTwoWords) {
  const LibraryAnswer answer("word_pair", {text_input("a", "kitten"), text_input("b", "sitting")});
  FigureBudget budget = answer.budget();
  const auto content = figures_prefix_figure(budget, answer.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(budget.samples_taken, 41u);  // 6 x 7 cells, the last the answer itself
  EXPECT_EQ(content->title, "The letters in common for the prefixes of a and b");
  EXPECT_EQ(content->caption,
            "Each cell: the letters in common for the first letters of a (row, its last letters shown) and of b "
            "(column); the bottom-right cell is your full input.");
  EXPECT_TRUE(has(content->body, ">kitten</text>"));
  // This is the column label for the first five letters of sitting.
  EXPECT_TRUE(has(content->body, ">sitti</text>"));
  std::vector<Figure> figures;
  figures_push_document("", "word-pair", figures, content);
  testing::expect_golden("prefix_grid.svg", figures[0].svg);

  FigureBudget eight = answer.budget(8);  // floor(sqrt(8)) = 2: no grid
  EXPECT_FALSE(figures_prefix_figure(eight, answer.context));
  // The figure is given up before any solve, so the whole allowance is still there.
  EXPECT_EQ(eight.samples_taken, 0u);
}

TEST(PrefixFigure, NothingToGrow) {
  // No letter here scores, so each prefix gives 0, and a curve that never changes is left out.
  const LibraryAnswer flat("word_score", {text_input("w", "xyz")});
  FigureBudget budget = flat.budget();
  EXPECT_FALSE(figures_prefix_figure(budget, flat.context));
  const LibraryAnswer short_word("word_score", {text_input("w", "ab")});
  FigureBudget other = short_word.budget();
  EXPECT_FALSE(figures_prefix_figure(other, short_word.context));
  // Zero samples show that two letters are ruled out by length, before the scores are looked at.
  EXPECT_EQ(other.samples_taken, 0u);
}

}  // namespace
}  // namespace prefix_test
}  // namespace qv::figures
