// The truth-table figure over the library pack: assignment mode with its rewritten texts, the
// Karnaugh map of five variables, formula mode with its constants, relevance and ring, budgets that
// cannot pay for the rows, and refused rows drawn as missing.
#include "figures/truth_table.hpp"

#include <gtest/gtest.h>

#include "golden.hpp"
#include "library_pack.hpp"

namespace qv::figures {
namespace truth_table_test {
namespace {

using testing::LibraryAnswer;
using testing::text_input;

// Runs the truth-table figure on answers of small library packs. The figure reads the variables
// from the input text, solves the pack again for each row it needs, and charges those solves to
// the budget, whose count the tests check. The result is a title, a caption and a body, or nothing
// when there is no table to show. Captions are compared word for word where their numbers matter,
// and two documents are compared with golden files.
bool has(std::string_view body, std::string_view what) { return body.find(what) != std::string_view::npos; }

// Counts overlapping matches too, since the search moves on by one character.
std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The first variable is the highest bit of the row number, so A = 1, B = 0 is row 2. The values 0,
// 2, 1, 3 for rows 0 to 3 make A worth 1 and B worth 2.
TEST(TruthTableFigure, AssignmentRowsAreTheAnswerForEachRewrittenText) {
  const LibraryAnswer answer("vote", {text_input("x", "A = 1, B = 0")});
  FigureBudget budget = answer.budget();
  const auto content = figures_truth_table(budget, answer.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(budget.samples_taken, 3u);  // row 2 is the answer itself
  EXPECT_EQ(content->title, "Truth table: y for every value of A, B");
  EXPECT_EQ(content->caption,
            "The weighted votes for each of the 4 assignments of 0 and 1 to A, B, each computed with that assignment "
            "as x and your other inputs as entered; 3 of 4 give a nonzero value. Ringed row: your x (A = 1, B = 0) "
            "gives y = 1.");
  // Rows 0 to 3 give 0, 2, 1 and 3; the ring is on row 2.
  EXPECT_TRUE(has(content->body, ">0</text><text class=\"qvp-t\""));
  EXPECT_EQ(count(content->body, "class=\"qvp-k\""), 1u);
  std::vector<Figure> figures;
  // The note about the inputs is passed in here; the figure's content does not carry it.
  figures_push_document(" Your inputs: x = A = 1, B = 0.", "vote", figures, content);
  testing::expect_golden("truth_table_vote.svg", figures[0].svg);
}

TEST(TruthTableFigure, FiveVariablesMakeAKarnaughMap) {
  // Each value is spelled differently, and pairs are split by semicolons, so this also covers the
  // accepted ways to write true and false. With a, c and e true the votes are 1 + 3 + 5 = 9.
  const LibraryAnswer answer("vote", {text_input("x", "a: True; b: F; c: t; d: 0; e: 1")});
  FigureBudget budget = answer.budget();
  const auto content = figures_truth_table(budget, answer.context);
  ASSERT_TRUE(content);
  // 2^5 = 32 rows, less the one that the answer already gives.
  EXPECT_EQ(budget.samples_taken, 31u);
  EXPECT_TRUE(has(content->caption, "to a, b, c, d, e (cells ordered as a Karnaugh map), each"));
  EXPECT_TRUE(has(content->caption, " Ringed cell: your x (a: True; b: F; c: t; d: 0; e: 1) gives y = 9."));
  EXPECT_TRUE(has(content->body, ">c d e</text>"));
}

TEST(TruthTableFigure, BudgetsThatCannotPayForTheRows) {
  const LibraryAnswer six("vote", {text_input("x", "a=1 b=1 c=1 d=1 e=1 f=1")});
  FigureBudget forty = six.budget(40);
  EXPECT_FALSE(figures_truth_table(forty, six.context));
  // Six variables need 63 further solves. With 40 the figure is refused before the first one, so
  // nothing is spent on a table that could not be finished.
  EXPECT_EQ(forty.samples_taken, 0u);
  FigureBudget enough = six.budget(63);
  EXPECT_TRUE(figures_truth_table(enough, six.context));

  // A budget whose time runs out after two solves leaves the last row unread.
  const LibraryAnswer two("vote", {text_input("x", "A=1 B=0")});
  FigureBudget budget = two.budget();
  const FigureBudget* self = &budget;
  // The clock follows the number of solves, not real time, so the budget runs out at the same
  // point in each run. It watches this very budget through a pointer, so the object has to stay in
  // place while the figure is made.
  budget.clock = [self] { return self->samples_taken >= 2 ? std::int64_t{1'000'000'000} : std::int64_t{0}; };
  const auto content = figures_truth_table(budget, two.context);
  ASSERT_TRUE(content);
  // Rows 0 and 1 are solved and row 2 is the answer, which leaves row 3 as the single dash.
  EXPECT_EQ(count(content->body, ">-</text>"), 1u);
  // The values read are 0, 2 and 1. The total stays 4, as the missing row is still drawn.
  EXPECT_TRUE(has(content->caption, "; 2 of 4 give a nonzero value."));
}

TEST(TruthTableFigure, NothingToShow) {
  LibraryAnswer answer("vote", {text_input("x", "A=1 B=0")});
  // With text in place of numbers, no output is left to fill a column.
  for (AnswerValue& value : answer.context.answer_values) value.value = json::JsonValue::string("many");
  FigureBudget budget = answer.budget();
  EXPECT_FALSE(figures_truth_table(budget, answer.context));
  // A text that is neither an assignment nor a formula.
  const LibraryAnswer plain("formula", {text_input("p", "a")});
  FigureBudget other = plain.budget();
  EXPECT_FALSE(figures_truth_table(other, plain.context));
}

TEST(TruthTableFigure, OneRelevantFormula) {
  const LibraryAnswer answer("formula", {text_input("p", "a and not b")});
  FigureBudget budget = answer.budget();
  const auto content = figures_truth_table(budget, answer.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "Truth table of p over a, b");
  EXPECT_EQ(content->caption,
            "Every assignment of true (1) and false (0) to a, b (4 rows), each computed with the variables of p "
            "replaced by those values. Column p: the formula's value in that row; 1 of 4 rows make it true. Ringed: "
            "model (a = 1, b = 0).");
  // The reference, one relevance solve and four rows.
  EXPECT_EQ(budget.samples_taken, 6u);
  EXPECT_TRUE(has(content->body, ">p</text>"));
  // With a single formula, its own column is enough and the answer column is not drawn.
  EXPECT_FALSE(has(content->body, ">sat</text>"));
  std::vector<Figure> figures;
  figures_push_document("", "formula", figures, content);
  testing::expect_golden("truth_table_formula.svg", figures[0].svg);
}

TEST(TruthTableFigure, ConstantsInWordsWhenDigitsAreRefused) {
  // This pack refuses digits as constants, so the rows get values only if the figure turns to
  // words for true and false.
  const LibraryAnswer answer("formula_words", {text_input("p", "a and b")});
  FigureBudget budget = answer.budget();
  const auto content = figures_truth_table(budget, answer.context);
  ASSERT_TRUE(content);
  EXPECT_TRUE(has(content->caption, "Column p: the formula's value in that row; 1 of 4 rows make it true."));
  // The closing quote keeps other classes that begin with the same letters out of the count; only
  // the row with a and b both true is left.
  EXPECT_EQ(count(content->body, "class=\"qvp-b\""), 1u);
}

TEST(TruthTableFigure, TwoRelevantFormulasAndTheAnswerColumn) {
  // p needs a or b and q needs a false, so both hold in one row alone, a = 0 and b = 1.
  const LibraryAnswer answer("formula", {text_input("p", "a or b"), text_input("q", "not a")});
  FigureBudget budget = answer.budget();
  const auto content = figures_truth_table(budget, answer.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "Truth table of p and q over a, b");
  EXPECT_TRUE(has(content->caption,
                  "Columns p, q: each formula's value in that row; column sat (whether both hold): the answer for that "
                  "row's values alone; 1 of 4 rows give true."))
      << content->caption;
  EXPECT_TRUE(has(content->body, ">p</text>") && has(content->body, ">q</text>") && has(content->body, ">sat</text>"));

  // Five variables: only the answer column is drawn, and its sentence begins the caption's second.
  const LibraryAnswer wide("formula", {text_input("p", "a or b or c"), text_input("q", "d and not e")});
  FigureBudget more = wide.budget();
  const auto map = figures_truth_table(more, wide.context);
  ASSERT_TRUE(map);
  EXPECT_TRUE(has(map->caption, "(32 cells, ordered as a Karnaugh map)"));
  EXPECT_TRUE(has(map->caption, "replaced by those values. Column sat (whether both hold): the answer"));
  // A map has one value per cell, so the separate formula columns and their sentence are dropped.
  EXPECT_FALSE(has(map->caption, "Columns"));
}

}  // namespace
}  // namespace truth_table_test
}  // namespace qv::figures
