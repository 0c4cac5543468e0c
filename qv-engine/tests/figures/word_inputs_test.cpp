// Word inputs of the prefix figures: which texts are words, the cursor over the named inputs, the
// evenly spread prefix lengths and the prefix labels.
#include "figures/word_inputs.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace qv::figures {
namespace word_inputs_test {
namespace {

TEST(WordInputs, EvenPositions) {
  using P = std::vector<std::size_t>;
  struct Case {
    std::size_t n, k;
    P positions;
  };
  // The expected values fit 1 + i * (n - 1) / (k - 1), rounded down: for n = 5, k = 4 the steps 1,
  // 2.33, 3.67, 5 give 1, 2, 3, 5. With k at or above n each length appears once, and with k of 0
  // or 1 only the full length n is left.
  const Case cases[] = {
      {10, 4, P{1, 4, 7, 10}}, {5, 5, P{1, 2, 3, 4, 5}}, {3, 8, P{1, 2, 3}}, {7, 1, P{7}}, {3, 3, P{1, 2, 3}},
      {4, 3, P{1, 2, 4}},      {2, 5, P{1, 2}},          {5, 4, P{1, 2, 3, 5}}, {7, 0, P{7}},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_even_positions(c.n, c.k), c.positions) << c.n << " " << c.k;
  const P forty = figures_even_positions(100, 40);
  EXPECT_EQ(forty.size(), 40u);
  EXPECT_EQ(forty.back(), 100u);
}

TEST(WordInputs, WordTexts) {
  struct Case {
    std::string text;
    bool word;
  };
  // Spaces count towards the three-character minimum, so three blanks pass, while a digit, a
  // hyphen or a malformed UTF-8 byte refuses the whole text. The longest accepted run of letters
  // is 400.
  const Case cases[] = {
      {"ab", false},          {"abc", true},          {"two words", true}, {"abc1", false},
      {"well-known", false},  {"\u00E9t\u00E9 \u03B1\u03B2", true}, {"   ", true},      {std::string(400, 'a'), true},
      {std::string(401, 'a'), false}, {"ab\xff", false},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_is_word_text(c.text), c.word) << c.text;
}

TEST(WordInputs, PrefixLabels) {
  const std::vector<std::size_t> positions = {2, 5, 8};
  // The prefix of length 8 is shortened to two dots and its last four characters, while the one of
  // length 5 still fits whole.
  EXPECT_EQ(figures_row_prefix_labels(positions, "abcdefgh"), (std::vector<std::string>{"ab", "abcde", "..efgh"}));
  // Characters, not bytes.
  const std::vector<std::size_t> one = {2};
  EXPECT_EQ(figures_column_prefix_labels(one, "\u00E9t\u00E9"), (std::vector<std::string>{"\u00E9t"}));
}

TEST(WordInputs, CursorHandsOutAtMostTheWantedWords) {
  std::deque<std::string> symbols = {"n", "w1", "bad", "w2", "w3"};
  FigureContext context;
  std::vector<engine::NamedInput> named;
  for (const std::string& symbol : symbols) {
    FigureInput input;
    input.symbol = symbol;
    input.type = symbol == "n" ? "number" : "text";
    context.inputs.push_back(input);
  }
  // Every value holds a string, even the one for "n", so only the declared type "number" can rule
  // that input out.
  auto text = [](const char* t) { return engine::InputValue(std::in_place_index<1>, std::string(t)); };
  named.push_back({"n", text("abc")});  // not a text input
  named.push_back({"w1", text("first")});
  named.push_back({"bad", text("x2y")});
  named.push_back({"w2", text("second one")});
  named.push_back({"w3", text("third")});
  named.push_back({"other", text("nothing")});  // no figure input of that symbol
  context.named_inputs = named;
  // Starts at the first input and asks for two words at most.
  WordInputCursor cursor{0, 2};
  const auto first = figures_next_word_input(cursor, context);
  const auto second = figures_next_word_input(cursor, context);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->name, "w1");
  EXPECT_EQ(second->name, "w2");
  // The space counts too: 6 + 1 + 3.
  EXPECT_EQ(second->characters, 10u);
  // "w3" would qualify as a word, but two have already been handed out.
  EXPECT_FALSE(figures_next_word_input(cursor, context));
}

}  // namespace
}  // namespace word_inputs_test
}  // namespace qv::figures
