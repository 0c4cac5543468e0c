// The choice chart and the letter-shift chart over the library pack.
#include "figures/choice_chart.hpp"

#include <gtest/gtest.h>

#include "figures/letter_shift.hpp"
#include "golden.hpp"
#include "library_pack.hpp"

namespace qv::figures {
namespace choice_chart_test {
namespace {

using testing::LibraryAnswer;
using testing::text_input;

// Finds the literal text anywhere in the body, so callers put the delimiters into it: ">1</text>"
// matches a whole label 1 and not the end of 21.
bool has(std::string_view body, std::string_view what) { return body.find(what) != std::string_view::npos; }

TEST(ChoiceChart, EveryChoiceOfTheFirstChoiceInput) {
  const LibraryAnswer answer("choose", {text_input("mode", "fast"), text_input("strict", "true"), text_input("k", "2")});
  // The chart counts its solves in this object, so each chart call in these tests gets a fresh
  // budget; a reused one would carry earlier samples into the count.
  FigureBudget budget = answer.budget();
  const auto content = figures_choice_chart(budget, answer.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(budget.samples_taken, 2u);  // fast is the answer itself
  EXPECT_EQ(content->title, "The time taken (in all) for each choice of the method");
  EXPECT_EQ(content->caption,
            "The time taken (in all) for every choice of mode, every other input as you entered it (highlighted: "
            "your choice). fast: 12; exact: 14; slow: 16.");
  std::vector<Figure> figures;
  figures_push_document(" Your inputs: mode = fast, strict = true, k = 2.", "choose", figures, content);
  testing::expect_golden("choice_chart.svg", figures[0].svg);
}

TEST(ChoiceChart, AFlatInputIsPassedOverAndBooleansCompareTrimmedInLowerCase) {
  // With k at 0 the chart passes over mode, which the test above charts at k = 2, and draws strict
  // instead. The padded, capitalised " True " must still be recognised as the choice "true".
  const LibraryAnswer answer("choose", {text_input("mode", "exact"), text_input("strict", " True "), text_input("k", "0")});
  FigureBudget budget = answer.budget();
  const auto content = figures_choice_chart(budget, answer.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "The time taken (in all) for each choice of strict checking");
  EXPECT_TRUE(has(content->caption, "true: 10; false: 0."));
  // The highlighted bar is the first category, "true".
  EXPECT_TRUE(has(content->body, "<rect class=\"qvp-b\" x=\""));
  // The quote that closes the class name keeps the two searches apart: a qvp-b4 bar cannot satisfy
  // the check for qvp-b. Both kinds of bar have to be present.
  EXPECT_TRUE(has(content->body, "<rect class=\"qvp-b4\" x=\""));
}

TEST(ChoiceChart, NothingWithoutTrackedQuantityOrBudget) {
  LibraryAnswer answer("choose", {text_input("mode", "fast"), text_input("strict", "false"), text_input("k", "2")});
  // One sample left: the method's three choices need two solves, the boolean's two only one.
  FigureBudget small = answer.budget(1);
  const auto content = figures_choice_chart(small, answer.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "The time taken (in all) for each choice of strict checking");
  // One sample in total shows that passing over the method cost nothing: the choice is dropped
  // before any of its solves is run, which leaves the single sample for strict.
  EXPECT_EQ(small.samples_taken, 1u);
  // Without a tracked quantity there is nothing to plot, and the zero count below shows that this
  // is settled before any solve, even with budget to spare.
  answer.context.tracked.clear();
  FigureBudget budget = answer.budget();
  EXPECT_FALSE(figures_choice_chart(budget, answer.context));
  EXPECT_EQ(budget.samples_taken, 0u);
}

TEST(LetterShift, ShiftsOfEachLetter) {
  const LibraryAnswer answer("shift", {text_input("plain", "a-b c"), text_input("k", "1")});
  const auto content = figures_letter_shift(answer.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "How far each letter of plain moves");
  EXPECT_EQ(content->caption,
            "For each letter of plain and the same position of cipher: how many places along the alphabet (A to Z, "
            "wrapping round) it moved.");
  // A label is the plain letter followed by its cipher letter. With k = 1, "a-b c" gives ab, bc
  // and cd, so the hyphen and the blank get no pair of their own.
  for (const char* label : {">ab</text>", ">bc</text>", ">cd</text>"}) EXPECT_TRUE(has(content->body, label)) << label;
  std::vector<Figure> figures;
  figures_push_document("", "shift", figures, content);
  testing::expect_golden("letter_shift.svg", figures[0].svg);

  // Shifts are counted forwards only: a to z is 25 places, and b to a is 0 - 1, which wraps to 25.
  // None may be shown as one step back.
  const LibraryAnswer back("shift", {text_input("plain", "abc"), text_input("k", "25")});
  const auto wrapped = figures_letter_shift(back.context);
  ASSERT_TRUE(wrapped);
  EXPECT_TRUE(has(wrapped->body, ">az</text>"));
  EXPECT_TRUE(has(wrapped->body, ">25</text>"));
  EXPECT_FALSE(has(wrapped->body, ">1</text>"));

  const LibraryAnswer long_text("shift", {text_input("plain", std::string(50, 'q')), text_input("k", "3")});
  const auto first40 = figures_letter_shift(long_text.context);
  ASSERT_TRUE(first40);
  EXPECT_TRUE(first40->caption.ends_with(" it moved (first 40 letters)."));

  // A single letter makes no chart, although its shift is well defined.
  const LibraryAnswer one("shift", {text_input("plain", "a"), text_input("k", "3")});
  EXPECT_FALSE(figures_letter_shift(one.context));
}

}  // namespace
}  // namespace choice_chart_test
}  // namespace qv::figures
