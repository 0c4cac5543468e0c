// The bounded edit distance: plain Levenshtein for the search's ranking, a swap of neighbours as
// one edit for mending a typed word, and none once the distance is past its bound.
#include "ask/spelling.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace qv::ask {
namespace spelling_test {
namespace {

TEST(Spelling, BoundedEditDistanceCountsASwapAsOneEditOnlyWhenAsked) {
  const struct {
    std::string_view a, b;
    std::size_t bound;
    std::optional<std::size_t> plain, with_swaps;
  } kCases[] = {
      {"sqaure", "square", 2, 2, 1},         // one swap
      {"mtehod", "method", 1, std::nullopt, 1},
      {"kitten", "sitting", 3, 3, 3},         // no swap to take
      {"kitten", "sitting", 2, std::nullopt, std::nullopt},
      {"ca", "abc", 3, 3, 3},                 // a swap and an insertion do not share a letter
      {"matrix", "matrix", 0, 0, 0},
      {"", "abc", 3, 3, 3},
      {"abcdef", "badcfe", 3, std::nullopt, 3},  // three swaps side by side
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(bounded_edit_distance(c.a, c.b, c.bound, EditSwaps::TwoEdits), c.plain) << c.a << " " << c.b;
    EXPECT_EQ(bounded_edit_distance(c.a, c.b, c.bound, EditSwaps::OneEdit), c.with_swaps) << c.a << " " << c.b;
    EXPECT_EQ(bounded_edit_distance(c.b, c.a, c.bound, EditSwaps::OneEdit), c.with_swaps) << c.b << " " << c.a;
  }
}

TEST(Spelling, TheNoteNamesEveryMendedWordInOneSentence) {
  EXPECT_EQ(mended_words_note({}), "");
  EXPECT_EQ(mended_words_note({{"sqaure", "square"}}), "Read 'sqaure' as 'square'.");
  EXPECT_EQ(mended_words_note({{"Facotr", "Factor"}, {"mtehod", "method"}, {"ponits", "points"}}),
            "Read 'Facotr' as 'Factor', 'mtehod' as 'method' and 'ponits' as 'points'.");
}

}  // namespace
}  // namespace spelling_test
}  // namespace qv::ask
