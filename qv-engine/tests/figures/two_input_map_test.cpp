// The two-input map over the library pack's point classifier: grid sizes from the budget, cells,
// ring and legend, and the maps that are not drawn.
#include "figures/two_input_map.hpp"

#include <gtest/gtest.h>

#include "golden.hpp"
#include "library_pack.hpp"

namespace qv::figures {
namespace two_input_map_test {
namespace {

using testing::LibraryAnswer;
using testing::text_input;

bool has(std::string_view body, std::string_view what) { return body.find(what) != std::string_view::npos; }

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

SweepSpec wide_spec(std::string symbol, double current, std::optional<std::string> label_output) {
  SweepSpec spec;
  spec.input_symbol = symbol;
  spec.label = std::move(symbol);
  spec.current = current;
  spec.wide = true;
  spec.label_output = std::move(label_output);
  return spec;
}

TEST(TwoInputMap, ClassesOverAGrid) {
  const LibraryAnswer answer("classify", {text_input("a", "1"), text_input("b", "1")});
  const SweepSpec a = wide_spec("a", 1, "kind");
  const SweepSpec b = wide_spec("b", 1, std::nullopt);
  FigureBudget budget = answer.budget(25);  // a grid of 5 x 5
  const auto content = figures_two_input_map(budget, answer.context, a, b);
  ASSERT_TRUE(content);
  EXPECT_EQ(budget.samples_taken, 25u);
  EXPECT_EQ(content->title, "Where the point lies over a and b");
  EXPECT_EQ(content->caption,
            "Where the point lies for 25 5 x 5 combinations of a and b around your inputs (the other inputs as "
            "entered); the ring marks your inputs, which give inside. Blank cells admit no answer.");
  EXPECT_EQ(count(content->body, "<rect class=\"qvp-b"), 25u + 3u);  // cells and three legend swatches
  EXPECT_TRUE(has(content->body, ">inside</text>") && has(content->body, ">right</text>") &&
              has(content->body, ">left</text>"));
  EXPECT_TRUE(has(content->body, "<circle class=\"qvp-k\""));
  std::vector<Figure> figures;
  figures_push_document(" Your inputs: a = 1, b = 1.", "classify", figures, content);
  testing::expect_golden("two_input_map.svg", figures[0].svg);
}

TEST(TwoInputMap, GridSidesFromTheBudget) {
  const LibraryAnswer answer("classify", {text_input("a", "1"), text_input("b", "1")});
  const SweepSpec a = wide_spec("a", 1, "kind");
  const SweepSpec b = wide_spec("b", 1, std::nullopt);
  struct Case {
    std::uint64_t samples;
    std::uint64_t solves;  // the grid, or none (the current value among 5 sweep values gives 5 x 5 at 60)
  };
  for (const Case c : {Case{24, 0}, Case{25, 25}, Case{60, 25}, Case{300, 121}}) {
    FigureBudget budget = answer.budget(c.samples);
    const auto content = figures_two_input_map(budget, answer.context, a, b);
    EXPECT_EQ(content.has_value(), c.solves > 0) << c.samples;
    EXPECT_EQ(budget.samples_taken, c.solves) << c.samples;
  }
}

TEST(TwoInputMap, NotDrawn) {
  const LibraryAnswer answer("classify", {text_input("a", "1"), text_input("b", "1")});
  // Without a label output no cell is ever recorded.
  FigureBudget none = answer.budget();
  EXPECT_FALSE(figures_two_input_map(none, answer.context, wide_spec("a", 1, std::nullopt), wide_spec("b", 1, "kind")));
  // Near the origin every point is inside: one text only.
  SweepSpec small_a = wide_spec("a", 0.1, "kind");
  small_a.wide = false;
  SweepSpec small_b = wide_spec("b", 0.1, std::nullopt);
  small_b.wide = false;
  FigureBudget one_text = answer.budget();
  EXPECT_FALSE(figures_two_input_map(one_text, answer.context, small_a, small_b));
  // Far to the left most points are refused: fewer than 8 answered.
  SweepSpec refused = wide_spec("a", -60, "kind");
  refused.step = 1.0;
  FigureBudget blank = answer.budget(25);
  EXPECT_FALSE(figures_two_input_map(blank, answer.context, refused, wide_spec("b", 1, std::nullopt)));
}

}  // namespace
}  // namespace two_input_map_test
}  // namespace qv::figures
