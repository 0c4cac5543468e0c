// The answer's context rules: tracked quantities, the display output, the summary and the inputs
// note, each as a table of cases.
#include "figures/answer_context.hpp"

#include <gtest/gtest.h>

namespace qv::figures {
namespace answer_context_test {
namespace {

// Small answers written as JSON text go through the rules that choose which quantities a figure
// follows and how its headline and inputs note are worded. The helper builds one answer entry, and
// malformed JSON throws there, so a typo in a table cannot pass as an empty value. The summary
// cases run the tracked-quantity selection first and hand its result on, so a change to that
// selection can fail both tables. The inputs-note cases need no answer, just named inputs and,
// where given, their declared types.
AnswerValue value(std::string symbol, std::string_view json, std::string unit = "") {
  return AnswerValue{std::move(symbol), std::move(unit), "", json::json_parse(json).value()};
}

TEST(FiguresAnswerContext, TrackedQuantities) {
  struct Case {
    const char* name;
    std::vector<AnswerValue> values;
    std::string primary;
    std::vector<TrackedQuantity> tracked;
  };
  // The second member of an expected entry is a zero-based list index, with nullopt for a plain
  // number, and the order of entries counts. List length and followed entries have separate
  // limits: six entries are accepted but cut to the first four, while seven give nothing rather
  // than a shortened list. In the factor case 100 / 1 exceeds 30, whereas 5 / 2 = 2.5 keeps both.
  const Case cases[] = {
      {"two numbers without unit: the primary only", {value("a", "2"), value("b", "5")}, "b", {{"b", std::nullopt}}},
      {"a shared unit: both", {value("a", "2", "m"), value("b", "5", "m")}, "a", {{"a", std::nullopt}, {"b", std::nullopt}}},
      {"a shared unit beyond a factor 30: the primary only",
       {value("a", "1", "m"), value("b", "100", "m")},
       "a",
       {{"a", std::nullopt}}},
      {"unit 1 is no unit", {value("a", "1", "1"), value("b", "2", "1")}, "a", {{"a", std::nullopt}}},
      {"at most three", {value("a", "1", "m"), value("b", "2", "m"), value("c", "3", "m"), value("d", "4", "m")}, "a",
       {{"a", std::nullopt}, {"b", std::nullopt}, {"c", std::nullopt}}},
      {"a zero companion is skipped", {value("a", "1", "m"), value("b", "0", "m")}, "a", {{"a", std::nullopt}}},
      {"no primary number: the first", {value("M", "[[1]]"), value("t", "5")}, "M", {{"t", std::nullopt}}},
      {"a list of three", {value("x", "[1, 2, 3]")}, "x", {{"x", 0}, {"x", 1}, {"x", 2}}},
      {"a list of six keeps four", {value("x", "[1, 2, 3, 4, 5, 6]")}, "x", {{"x", 0}, {"x", 1}, {"x", 2}, {"x", 3}}},
      {"a list of seven is not followed", {value("x", "[1, 2, 3, 4, 5, 6, 7]")}, "x", {}},
      {"the primary list first", {value("y", "[1, 2]"), value("x", "[3]")}, "x", {{"x", 0}}},
      {"nothing numeric", {value("s", "\"text\""), value("m", "[[1, 2]]")}, "s", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_tracked_quantities(c.values, c.primary), c.tracked) << c.name;
}

TEST(FiguresAnswerContext, DisplayOutput) {
  // The true/false value is chosen although a number stands before it.
  EXPECT_EQ(figures_display_output(std::vector{value("d", "1"), value("ok", "true")}), "ok");
  // All three values are texts and the first two are passed over, so simply taking the first text
  // would fail here.
  EXPECT_EQ(figures_display_output(std::vector{value("x_exact", "\"1/3\""), value("normal_form", "\"a\""), value("c", "\"b\"")}),
            "c");
  EXPECT_FALSE(figures_display_output(std::vector{value("d", "1")}));
}

TEST(FiguresAnswerContext, Summary) {
  struct Case {
    const char* name;
    std::vector<AnswerValue> values;
    std::string primary;
    std::string summary;
  };
  // With 40 characters the phrase "name = 1" is 44 long, over the 34 allowed beside another. In
  // the cut case 44 characters and a separator of 3 leave 17 of the 64, filled by 14 characters of
  // the list phrase and three dots.
  const std::string long_name(40, 'n');
  const Case cases[] = {
      {"one number", {value("det", "-2")}, "det", "det = -2"},
      {"two short phrases", {value("det", "-2"), value("rank", "2")}, "det", "det = -2;  rank = 2"},
      {"a list and a number", {value("x", "[1, 2]"), value("n", "3")}, "x", "x = [1, 2];  n = 3"},
      {"61 characters or more: the number first, cut to 64",
       {value("x", "[1.2345, 2.3456, 3.4567, 4.5678, 5]"), value(long_name, "3")},
       "x",
       std::string(long_name) + " = 3;  x = [1.234, 2...."},
      {"a main phrase over 34 characters stands alone",
       {value(long_name, "1"), value("b", "2")},
       long_name,
       long_name + " = 1"},
      {"no phrase for the primary: the first tracked", {value("M", "[[1]]"), value("t", "5")}, "M", "t = 5"},
      {"a matrix only", {value("M", "[[1]]")}, "M", ""},
  };
  for (const Case& c : cases) {
    // det and rank have no unit, so det alone is tracked, yet the expected summary shows both:
    // figures_summary also draws on the answer values themselves.
    const std::vector<TrackedQuantity> tracked = figures_tracked_quantities(c.values, c.primary);
    EXPECT_EQ(figures_summary(c.values, c.primary, tracked), c.summary) << c.name;
  }
}

TEST(FiguresAnswerContext, InputsNote) {
  // No inputs give an empty note, without the " Your inputs:" lead, so it can be appended to a
  // caption unconditionally.
  EXPECT_EQ(figures_inputs_note({}), "");
  std::vector<engine::NamedInput> inputs{{"A", engine::InputValue(std::string("[[1, 2], [3, 4]]"))},
                                         {"k", engine::InputValue(std::int64_t{3})},
                                         {"v", engine::InputValue(json::json_parse("[1, 2]").value())},
                                         {"s", engine::InputValue(std::string(40, 'x'))}};
  // The 40 letters are cut to 25 plus three dots, 28 characters in all; the fourth dot ends the
  // sentence. A list passed as JSON is noted as "(list)", while the matrix passed as text keeps
  // its text.
  EXPECT_EQ(figures_inputs_note(inputs),
            " Your inputs: A = [[1, 2], [3, 4]], k = 3, v = (list), s = " + std::string(25, 'x') + "....");
  // Six more inputs make ten, and the note ends at e3, the eighth; e4 and e5 are dropped without a
  // mark.
  for (int i = 0; i < 6; ++i) inputs.push_back({"e" + std::to_string(i), engine::InputValue(2.5)});
  EXPECT_TRUE(figures_inputs_note(inputs).ends_with("e3 = 2.5."));
}

// A vector or matrix input is noted as it was read, whatever separators and line breaks were typed;
// one that does not read, or an input of another type, keeps its text.
TEST(FiguresAnswerContext, InputsNoteShowsVectorsAndMatricesAsRead) {
  std::vector<FigureInput> declared(4);
  declared[0].symbol = "A", declared[0].type = "matrix";
  declared[1].symbol = "v", declared[1].type = "vector";
  declared[2].symbol = "w", declared[2].type = "vector";
  declared[3].symbol = "t", declared[3].type = "text";
  const std::vector<engine::NamedInput> inputs{{"A", engine::InputValue(std::string("1 2\n3 4"))},
                                               {"v", engine::InputValue(std::string("3, 0"))},
                                               {"w", engine::InputValue(std::string("1, x"))},
                                               {"t", engine::InputValue(std::string("1, 2"))}};
  // "1, 2" would read as a vector, but t is declared as text and so stays as typed.
  EXPECT_EQ(figures_inputs_note(inputs, declared), " Your inputs: A = [[1, 2], [3, 4]], v = [3, 0], w = 1, x, t = 1, 2.");
  // A value longer than 28 characters ends after its last whole item that leaves room for "..."
  // and the brackets still open, which it closes: no number is cut, no bracket left open.
  const std::vector<engine::NamedInput> three{{"A", engine::InputValue(std::string("2 0 1; 1 3 2; 1 1 1"))}};
  // In full the matrix takes 33 characters. Two whole rows, the dots and the closing bracket take
  // 27.
  EXPECT_EQ(figures_inputs_note(three, declared), " Your inputs: A = [[2, 0, 1], [1, 3, 2], ...].");
  const std::vector<engine::NamedInput> poisson{
      {"f", engine::InputValue(std::string("[[0, 1, 0, 2], [1, 3, 1, 0], [0, 1, 4, 1], [2, 0, 1, 5]]"))},
      {"h", engine::InputValue(std::string("0.2"))}};
  // Neither f nor h is declared, so cutting at whole items does not depend on a declared type. The
  // cut falls inside the second row, and both open brackets are closed: 27 characters, where one
  // more item would make 30.
  EXPECT_EQ(figures_inputs_note(poisson, declared), " Your inputs: f = [[0, 1, 0, 2], [1, 3, ...]], h = 0.2.");
}

}  // namespace
}  // namespace answer_context_test
}  // namespace qv::figures
