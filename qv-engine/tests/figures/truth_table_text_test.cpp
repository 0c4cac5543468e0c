// The row texts of the truth-table figure: bit strings, substituted formulas, rewritten assignment
// lists in the user's own style, assignment items and the row an answer's object names.
#include <gtest/gtest.h>

#include "figures/truth_table.hpp"

namespace qv::figures {
namespace truth_table_text_test {
namespace {

json::JsonValue parse(std::string_view text) {
  auto value = json::json_parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::JsonValue();
}

TEST(TruthTableText, BitStrings) {
  EXPECT_EQ(figures_bit_string(5, 3), "101");
  EXPECT_EQ(figures_bit_string(2, 4), "0010");
  EXPECT_EQ(figures_bit_string(7, 0), "");
  EXPECT_EQ(figures_bit_string(6, 2), "10");  // the low bits only
}

TEST(TruthTableText, AssignmentsRewrittenInTheirOwnStyle) {
  struct Case {
    const char* text;
    std::uint32_t row;
    const char* rewritten;
  };
  const Case cases[] = {
      {"A = 1, B = 0", 0, "A = 0, B = 0"},
      {"A = 1, B = 0", 1, "A = 0, B = 1"},
      {"A = 1, B = 0", 3, "A = 1, B = 1"},
      {"p: True; q: F", 1, "p: False; q: T"},
      {"x=TRUE y=false", 1, "x=FALSE y=true"},
      {"x=t\ty=FALSE ", 2, "x=t\ty=FALSE "},
      {"a=tRUE", 0, "a=false"},
  };
  for (const Case& c : cases) {
    const auto pairs = figures_read_assignment(c.text);
    ASSERT_TRUE(pairs) << c.text;
    EXPECT_EQ(figures_rewrite_assignment(c.text, *pairs, c.row), c.rewritten) << c.text << " row " << c.row;
  }
}

TEST(TruthTableText, FormulasSubstituted) {
  const std::string text = "(a and not B) -> a";
  const auto scan = figures_scan_formula(text);
  ASSERT_TRUE(scan);
  ASSERT_EQ(scan->variables, (std::vector<std::string>{"B", "a"}));
  EXPECT_EQ(figures_substitute_variables(text, scan->occurrences, scan->variables, 1, "1", "0"),
            "(1 and not 0) -> 1");
  EXPECT_EQ(figures_substitute_variables(text, scan->occurrences, scan->variables, 2, "true", "false"),
            "(false and not true) -> false");
  // An occurrence whose name is not among the variables counts as false.
  const std::string other = "c or a";
  const auto other_scan = figures_scan_formula(other);
  ASSERT_TRUE(other_scan);
  EXPECT_EQ(figures_substitute_variables(other, other_scan->occurrences, scan->variables, 3, "1", "0"), "0 or 1");
  EXPECT_EQ(figures_assignment_items(scan->variables, 2), (std::vector<std::string>{"B = 1", "a = 0"}));
}

TEST(TruthTableText, RingRows) {
  const std::vector<std::string> vars = {"A", "B", "C"};
  struct Case {
    const char* json;
    std::optional<std::uint32_t> row;
  };
  const Case cases[] = {
      {R"({"A": true, "B": false, "C": true})", 5},
      {R"({"B": 1})", 2},
      {R"({"C": 2.5, "A": 0})", 1},
      {R"({"A": true, "D": true})", std::nullopt},  // a key that is no variable
      {R"({"A": "yes"})", std::nullopt},
      {R"({"A": null})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"A": 1, "B": 1, "C": 1, "A": 0})", std::nullopt},  // more members than variables
      {R"([1, 0, 1])", std::nullopt},
      {R"(1e999)", std::nullopt},
      {R"({"A": 1e999})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_ring_row(parse(c.json), vars), c.row) << c.json;
}

}  // namespace
}  // namespace truth_table_text_test
}  // namespace qv::figures
