// Form matching token by token, the values slot references produce, the comparison of read values
// with documented ones, and the reading of the pack's forms with their slots and unit masks.
#include "ask/forms.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ask_test_support.hpp"
#include "ask/text_ops.hpp"

namespace qv::ask {
namespace forms_test {
namespace {

DocumentedForm literal_form(const char* question) {
  DocumentedForm form;
  form.tokens = tokenize(question);
  form.unit_mask.assign(form.tokens.size(), 0);
  form.outcome = "SOLVED";
  form.key = "k";
  return form;
}

TEST(FormMatch, ComparesWordsSymbolsAndGroups) {
  const struct {
    const char* form;
    const char* question;
    bool matches;
  } cases[] = {
      {"Find the determinant of B", "find the determinant of B", true},
      {"Find the determinant of B", "Find the determinant of b", false},
      {"Find the determinant of B", "Find the DETERMINANT of B", false},
      {"Find the determinant of A", "Find the determinant of a", true},
      {"Find [[1,2],[3,4]]", "Find [[1, 2], [3, 4]]", true},
      {"Find [[1,2],[3,4]]", "Find [[1, 2], [3, 5]]", false},
      // Other blanks in a group match only when they write the same numbers.
      {"Find [1 2; 3 4]", "Find [1  2;3 4]", true},
      {"Find [1 2; 3 4]", "Find [12; 3 4]", false},
      {"Find [1 2; 3 4]", "Find [1 2; 34]", false},
      {"Find [1 -2]", "Find [1-2]", false},
      {"Find (1, 2)", "Find (1,2)", true},
      {"Find x", "Find x now", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(form_match(literal_form(c.form), tokenize(c.question)).has_value(), c.matches) << c.question;
  DocumentedForm masked = literal_form("It takes 3 day");
  masked.unit_mask[3] = 1;
  EXPECT_FALSE(form_match(masked, tokenize("It takes 3 Day")).has_value());
  EXPECT_TRUE(form_match(literal_form("It takes 3 day"), tokenize("It takes 3 Day")).has_value());
}

// The value a one-slot form reads at token 1 of "x <value>".
std::optional<json::JsonValue> read_at_slot(ValueReading reading, const char* form_value, const char* question_value) {
  DocumentedForm form = literal_form((std::string("x ") + form_value).c_str());
  DocumentedInput& input = form.inputs.emplace_back();
  input.symbol = "s";
  input.expected = SlotReference{std::move(reading), 1, {}};
  const auto inputs = form_match(form, tokenize(std::string("x ") + question_value));
  if (!inputs) return std::nullopt;
  return input_value_to_json(inputs->front().value);
}

TEST(FormMatch, SlotsProduceTheirValues) {
  const struct {
    ValueReading reading;
    const char* form_value;
    const char* question_value;
    const char* read;  // compact JSON, nullptr: no match
  } cases[] = {
      {PlainNumber{true}, "2", "2.5", nullptr},
      {PlainNumber{true}, "2", "1e16", nullptr},
      {PlainNumber{true}, "2", "3", "3"},
      {PlainNumber{true}, "2", "3.0", "3"},
      {PlainNumber{false}, "2", "3", "3.0"},
      {Percent{}, "2", "15", "0.15"},
      {TextWithUnit{"", true}, "2", "+5", "\"-5\""},
      {TextWithUnit{"", true}, "2", "-5", "\"5\""},
      {TextWithUnit{"kg", true}, "2", "+5", "\"-5 kg\""},
      {ListElement{2, true}, "[1, 2, 3]", "[1, 2, 7]", "7"},
      {ListElement{2, true}, "[1, 2, 3]", "[1, 9, 7]", nullptr},
      {ListElement{2, true}, "[1, 2, 3]", "[1, 2]", nullptr},
      {WholeList{}, "[[1, 2], [3, 4]]", "[5, 6]", nullptr},
      {WholeList{}, "[[1, 2], [3, 4]]", "[[5, 6], [7, 8]]", "[[5,6],[7,8]]"},
      {ListText{true}, "[[1, 2], [3, 4]]", "[5 6; 7 8]", "\"[[5, 6], [7, 8]]\""},
      {ListText{false}, "[1 2; 3 4]", "[[5, 6], [7, 8]]", "\"5, 6; 7, 8\""},
      {ListText{false}, "(1, 2)", "(3, 4)", "\"3, 4\""},
  };
  for (const auto& c : cases) {
    const auto read = read_at_slot(c.reading, c.form_value, c.question_value);
    if (c.read == nullptr) {
      EXPECT_FALSE(read.has_value()) << c.question_value;
    } else {
      ASSERT_TRUE(read.has_value()) << c.question_value;
      EXPECT_EQ(json::json_write(*read), c.read) << c.question_value;
    }
  }
}

TEST(ExpectedValuesMatch, NumbersListsAndTexts) {
  const auto parse = [](const char* text) { return *json::json_parse(text); };
  const struct {
    const char* read;
    const char* expected;
    bool match;
  } cases[] = {
      {"0.3000001", "0.3", true},
      {"1", "1.000002", false},
      {R"("[1, 2]")", "[1, 2]", true},
      {R"("1, 2")", "[1, 2]", true},
      {R"("2 4; 6 8")", R"("[[2, 4], [6, 8]]")", true},
      {R"("x = 1")", R"("x=1.0000000001")", true},
      {R"("X = 1")", R"("x = 1")", false},
      {"true", "true", true},
      {"2", "2.0", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(expected_values_match(parse(c.read), parse(c.expected), false), c.match) << c.read << " " << c.expected;
  EXPECT_TRUE(expected_values_match(parse(R"({"si": 5})"), parse(R"({"si": 5.000001})"), true));
  EXPECT_FALSE(expected_values_match(parse("5"), parse("5"), true));
  EXPECT_FALSE(json_values_equal(parse("2"), parse("2.0")));
  EXPECT_TRUE(json_values_equal(parse(R"({"a": 1, "b": 2})"), parse(R"({"b": 2, "a": 1})")));
}

TEST(LooksLikeSymbol, ShortWordsAndInnerCapitals) {
  for (const char* word : {"B", "x", "b1", "xT", "QR"}) EXPECT_TRUE(looks_like_symbol(tokenize(word)[0])) << word;
  for (const char* word : {"A", "I", "the", "matrix", "Find"}) EXPECT_FALSE(looks_like_symbol(tokenize(word)[0])) << word;
}

TEST(DocumentedFormRead, SlotsUnitMasksAndRefusals) {
  const pack::Pack& pack = testing::fixture_pack();
  ASSERT_EQ(pack.forms.size(), 5u);
  // The rectangle's lengths are written with a unit: both slots are confirmed and the unit marked.
  const auto rectangle = documented_form_read(pack.forms[0], pack);
  ASSERT_TRUE(rectangle.has_value());
  ASSERT_EQ(rectangle->inputs.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<SlotReference>(rectangle->inputs[0].expected));
  EXPECT_TRUE(std::holds_alternative<SlotReference>(rectangle->inputs[1].expected));
  std::string masked;
  for (std::size_t i = 0; i < rectangle->tokens.size(); ++i)
    if (rectangle->unit_mask[i]) masked += rectangle->tokens[i].text;
  EXPECT_EQ(masked, "mm");
  // A vector documented as text and one as a list; only u changes in the variant.
  const auto dot = documented_form_read(pack.forms[1], pack);
  ASSERT_TRUE(dot.has_value());
  EXPECT_TRUE(std::holds_alternative<SlotReference>(dot->inputs[0].expected));
  EXPECT_TRUE(std::holds_alternative<json::JsonValue>(dot->inputs[1].expected));
  // The same vector written twice: the variant that changes the first shows it is u's, and v, whose
  // text is still written at two places, gets no slot.
  const auto twice = documented_form_read(pack.forms[2], pack);
  ASSERT_TRUE(twice.has_value());
  ASSERT_EQ(twice->inputs.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<SlotReference>(twice->inputs[0].expected));
  EXPECT_TRUE(std::holds_alternative<json::JsonValue>(twice->inputs[1].expected));
  const auto refused = documented_form_read(pack.forms[3], pack);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->outcome, "INVALID_INPUT");
  EXPECT_TRUE(refused->key.empty() && refused->inputs.empty());
  EXPECT_FALSE(documented_form_read(pack.forms[4], pack).has_value()) << "a solved form without key";
}

// An interval written as one group holds both ends: each element is its input's slot, although the
// upper end's value also stands alone in the polynomial (the 2 of "x - 2").
TEST(DocumentedFormRead, AGroupOfTwoInputsKeepsItsElementSlots) {
  const auto entry = json::json_parse(R"({"q": "Use bisection on x^3 - x - 2 on [1, 2].", "outcome": "SOLVED",
      "key": "k", "inputs": {"a": 1.0, "b": 2.0, "c": "1.0, 0.0, -1.0, -2.0"},
      "checks": [{"q": "Use bisection on x^3 - x - 2 on [2, 2].", "inputs": {"a": 2.0, "b": 2.0, "c": "1.0, 0.0, -1.0, -2.0"}},
                 {"q": "Use bisection on x^3 - x - 2 on [1, 3].", "inputs": {"a": 1.0, "b": 3.0, "c": "1.0, 0.0, -1.0, -2.0"}}]})");
  ASSERT_TRUE(entry.has_value());
  const auto form = documented_form_read(*entry, testing::fixture_pack());
  ASSERT_TRUE(form.has_value());
  ASSERT_EQ(form->inputs.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<SlotReference>(form->inputs[0].expected));
  EXPECT_TRUE(std::holds_alternative<SlotReference>(form->inputs[1].expected));
  EXPECT_TRUE(std::holds_alternative<json::JsonValue>(form->inputs[2].expected));
  const auto read = form_match(*form, tokenize("Use bisection on x^3 - x - 2 on [0.5, 5]"));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 3u);
  EXPECT_EQ(json::json_write(input_value_to_json((*read)[0].value)), "0.5");
  EXPECT_EQ(json::json_write(input_value_to_json((*read)[1].value)), "5.0");
}

// A value written at two places pairs with two inputs: the variant that changes one of them, and
// only the input it names, shows which input the token holds (the 2 of "2-point" is n, not the
// upper limit). The other input's text stays written twice, so it is no slot.
TEST(DocumentedFormRead, AVariantTellsApartAValueWrittenTwice) {
  const auto entry = json::json_parse(R"({"q": "Use 2-point quadrature to integrate x^3 from 0 to 2.", "outcome": "SOLVED",
      "key": "k", "inputs": {"a": 0.0, "b": 2.0, "n": 2.0},
      "checks": [{"q": "Use 3-point quadrature to integrate x^3 from 0 to 2.", "inputs": {"a": 0.0, "b": 2.0, "n": 3.0}},
                 {"q": "Use 2-point quadrature to integrate x^3 from 1 to 2.", "inputs": {"a": 1.0, "b": 2.0, "n": 2.0}}]})");
  ASSERT_TRUE(entry.has_value());
  const auto form = documented_form_read(*entry, testing::fixture_pack());
  ASSERT_TRUE(form.has_value());
  ASSERT_EQ(form->inputs.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<SlotReference>(form->inputs[0].expected));
  EXPECT_TRUE(std::holds_alternative<json::JsonValue>(form->inputs[1].expected));
  EXPECT_TRUE(std::holds_alternative<SlotReference>(form->inputs[2].expected));
  const auto read = form_match(*form, tokenize("Use 5-point quadrature to integrate x^3 from 0.5 to 2"));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 3u);
  EXPECT_EQ(json::json_write(input_value_to_json((*read)[0].value)), "0.5");
  EXPECT_EQ(json::json_write(input_value_to_json((*read)[2].value)), "5.0");
  // Without the variant that names n, neither 2 is a slot.
  const auto only_a = json::json_parse(R"([{"q": "Use 2-point quadrature to integrate x^3 from 1 to 2.",
      "inputs": {"a": 1.0, "b": 2.0, "n": 2.0}}])");
  ASSERT_TRUE(only_a.has_value());
  auto rebuilt = json::json_parse(R"({"q": "Use 2-point quadrature to integrate x^3 from 0 to 2.", "outcome": "SOLVED",
      "key": "k", "inputs": {"a": 0.0, "b": 2.0, "n": 2.0}, "checks": )" + json::json_write(*only_a) + "}");
  ASSERT_TRUE(rebuilt.has_value());
  const auto plain = documented_form_read(*rebuilt, testing::fixture_pack());
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(std::holds_alternative<json::JsonValue>(plain->inputs[1].expected));
  EXPECT_TRUE(std::holds_alternative<json::JsonValue>(plain->inputs[2].expected));
}

// The inputs a form entry, read with its checks, gives a question through form_match (compact
// JSON object), or "none" when the question does not match it.
std::string read_by_entry(const char* entry_json, const char* question) {
  const json::JsonValue entry = *json::json_parse(entry_json);
  const auto form = documented_form_read(entry, testing::fixture_pack());
  if (!form) return "unusable";
  const Tokens tokens = tokenize(question);
  const auto [start, end] = question_trim_span(tokens);
  const auto inputs = form_match(*form, std::span<const Token>(tokens).subspan(start, end - start));
  if (!inputs) return "none";
  json::JsonValue object = json::JsonValue::object();
  for (const auto& input : *inputs) object.append_member(input.name, input_value_to_json(input.value));
  return json::json_write(object);
}

TEST(DocumentedFormRead, NegatedNumbersGroupsPolynomialsAndValuesWrittenTwice) {
  // A number documented with the opposite sign of the one written reads negated at its slot.
  const char* clockwise = R"({"q": "Turn (1, 1) clockwise by 45 degrees.", "outcome": "SOLVED", "key": "vector_dot",
      "inputs": {"v": "1, 1", "angle": -45.0},
      "checks": [{"q": "Turn (1, 1) clockwise by 46 degrees.", "inputs": {"v": "1, 1", "angle": -46.0}},
                 {"q": "Turn (2, 1) clockwise by 45 degrees.", "inputs": {"v": "2, 1", "angle": -45.0}}]})";
  // The negated way never competes with a number written as documented: k keeps its slot at 2.
  const char* plain_first = R"({"q": "Add 2 to -2.", "outcome": "SOLVED", "key": "vector_dot", "inputs": {"k": 2},
      "checks": [{"q": "Add 3 to -2.", "inputs": {"k": 3}}]})";
  // Two groups, each the whole vector of its own input, though v is also the first column of both.
  const char* own_groups = R"({"q": "Find the angle between (1, 0) and (1, 1).", "outcome": "SOLVED", "key": "vector_dot",
      "inputs": {"u": "1, 0", "v": "1, 1"},
      "checks": [{"q": "Find the angle between (2, 0) and (1, 1).", "inputs": {"u": "2, 0", "v": "1, 1"}},
                 {"q": "Find the angle between (1, 0) and (1, 2).", "inputs": {"u": "1, 0", "v": "1, 2"}}]})";
  // Points whose columns are the inputs, no group being an input of its own, keep reading by column.
  const char* columns = R"({"q": "Fit the points (1, 3) and (2, 4).", "outcome": "SOLVED", "key": "vector_dot",
      "inputs": {"x": "1, 2", "y": "3, 4"},
      "checks": [{"q": "Fit the points (1, 3) and (5, 4).", "inputs": {"x": "1, 5", "y": "3, 4"}},
                 {"q": "Fit the points (1, 3) and (2, 6).", "inputs": {"x": "1, 2", "y": "3, 6"}}]})";
  const char* polynomial = R"({"q": "Find a root of x^3 - 2x - 5 with x0 = 2.", "outcome": "SOLVED", "key": "vector_dot",
      "inputs": {"c": "1.0, 0.0, -2.0, -5.0", "x0": 2.0},
      "checks": [{"q": "Find a root of x^3 - 3x - 5 with x0 = 2.", "inputs": {"c": "1.0, 0.0, -3.0, -5.0", "x0": 2.0}},
                 {"q": "Find a root of x^3 - 2x - 5 with x0 = 3.", "inputs": {"c": "1.0, 0.0, -2.0, -5.0", "x0": 3.0}}]})";
  const char* twice = R"({"q": "Use 2-point quadrature from 0 to 2.", "outcome": "SOLVED", "key": "vector_dot",
      "inputs": {"n": 2.0, "b": 2.0},
      "checks": [{"q": "Use 3-point quadrature from 0 to 2.", "inputs": {"n": 3.0, "b": 2.0}},
                 {"q": "Use 2-point quadrature from 0 to 3.", "inputs": {"n": 2.0, "b": 3.0}}]})";
  const struct {
    const char* entry;
    const char* question;
    const char* read;
  } cases[] = {
      {clockwise, "Turn (3, 1) clockwise by 30 degrees.", R"({"v":"3, 1","angle":-30.0})"},
      {clockwise, "Turn (3, 1) clockwise by -30 degrees.", R"({"v":"3, 1","angle":30.0})"},
      {clockwise, "Turn (3, 1) counterclockwise by 30 degrees.", "none"},
      {plain_first, "Add 7 to -2.", R"({"k":7})"},
      {plain_first, "Add 2 to -7.", "none"},
      {own_groups, "Find the angle between (2, 0) and (1, 2).", R"({"u":"2, 0","v":"1, 2"})"},
      {own_groups, "Find the angle between (1, 1) and (1, 1).", R"({"u":"1, 1","v":"1, 1"})"},
      {columns, "Fit the points (7, 8) and (9, 10).", R"({"x":"7, 9","y":"8, 10"})"},
      // The polynomial is one slot over its tokens; the 2 after "x0 =" is x0's although the
      // polynomial writes a 2 too.
      {polynomial, "Find a root of x^3 - 4x + 7 with x0 = 2.", R"({"c":"1.0, 0.0, -4.0, 7.0","x0":2.0})"},
      {polynomial, "Find a root of x^3 - 2x - 5 with x0 = 9.", R"({"c":"1.0, 0.0, -2.0, -5.0","x0":9.0})"},
      {polynomial, "Find a root of x^3 - 2x - 5 with x1 = 9.", "none"},
      // n and b are both 2: the variants tell that n is the 2 of "2-point" and b the last one.
      {twice, "Use 5-point quadrature from 0 to 2.", R"({"n":5.0,"b":2.0})"},
      {twice, "Use 2-point quadrature from 0 to 7.", R"({"n":2.0,"b":7.0})"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_by_entry(c.entry, c.question), c.read) << c.question;
}

}  // namespace
}  // namespace forms_test
}  // namespace qv::ask
