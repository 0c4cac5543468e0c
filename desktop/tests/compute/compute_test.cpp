// The compute bridge: the request text byte for byte, the typed answer inputs, compute_request on
// solved, refused and failing requests, and the explanation templates tried in turn.
#include <gtest/gtest.h>

#include <expected>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "compute/compute.hpp"
#include "data/model_document.hpp"
#include "data/model_document_text.hpp"
#include "json/json.hpp"

namespace qv::compute {
namespace compute_test {
namespace {

// Exercises the way from form rows to a shown answer: the request text, the typed inputs kept
// beside it, the call into the engine and the explanation made from the result. The helpers row
// and request build the form side with defaults for a plain number, and the tests override just
// what they examine. Most tests are tables of cases, compared with exact JSON text, so member
// order and number spelling count. The explanation tests swap in a recording filler whose shared
// state has to be reset before a case, and the failure tests swap in model accessors that throw.
data::FormInput row(std::string symbol, std::string value, std::string kind_unit = "1", std::string unit = "") {
  data::FormInput input;
  input.symbol = std::move(symbol);
  input.label = "label of " + input.symbol;
  input.kind_unit = std::move(kind_unit);
  input.value_type = "number";
  input.value_text = std::move(value);
  input.unit_text = std::move(unit);
  return input;
}

// Without a target the request text ends in "target":null; with one, the row of that symbol is not
// sent as an input.
data::ComputeRequest request(std::string key, std::vector<data::FormInput> rows,
                             std::optional<std::string> target = {}) {
  data::ComputeRequest r;
  r.key = std::move(key);
  r.rows = std::move(rows);
  r.target = std::move(target);
  return r;
}

TEST(ComputeRequestText, IsTheCompactRequestInFormOrder) {
  struct Case {
    const char* name;
    data::ComputeRequest request;
    std::string text;
  };
  // Trimming covers Unicode blanks as well as ASCII ones: row z has a no-break space before its 5
  // and an ideographic space after it. A unit counts only for a real kind, so "m" on kind "1"
  // vanishes, while " 2 " with " km " on kind "m" becomes "2 km".
  const Case cases[] = {
      {"no rows", request("determinant_2x2", {}), R"({"key":"determinant_2x2","inputs":{},"target":null})"},
      {"matrix stays text, rows keep form order",
       request("k", {row("b", "[1, 2]"), row("A", "[[1, 2], [3, 4]]")}),
       R"({"key":"k","inputs":{"b":"[1, 2]","A":"[[1, 2], [3, 4]]"},"target":null})"},
      {"values trimmed, blank rows left out",
       request("k", {row("x", "  007 \t"), row("y", "   "), row("z", "\u00a05\u3000")}),
       R"({"key":"k","inputs":{"x":"007","z":"5"},"target":null})"},
      {"target row left out even with a value", request("k", {row("x", "1"), row("y", "2")}, "y"),
       R"({"key":"k","inputs":{"x":"1"},"target":"y"})"},
      {"unit of a pure number ignored", request("k", {row("x", "2", "1", "m"), row("y", "3", "", "s")}),
       R"({"key":"k","inputs":{"x":"2","y":"3"},"target":null})"},
      {"unit of a real kind joined by one blank", request("k", {row("d", " 2 ", "m", " km ")}),
       R"({"key":"k","inputs":{"d":"2 km"},"target":null})"},
      {"blank unit of a real kind gives the bare value", request("k", {row("d", "2", "m", "  ")}),
       R"({"key":"k","inputs":{"d":"2"},"target":null})"},
      {"texts escaped", request("k\"", {row("x", "a\\b")}), R"({"key":"k\"","inputs":{"x":"a\\b"},"target":null})"},
      // Overlong forms of a blank (C0 A0, E0 80 A0) are malformed bytes, not white space: they stay,
      // and the writer turns each byte into U+FFFD.
      {"malformed UTF-8 is not trimmed", request("k", {row("x", "\xC0\xA0" "5" "\xE0\x80\xA0")}),
       R"({"key":"k","inputs":{"x":")" "\xEF\xBF\xBD\xEF\xBF\xBD" "5" "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       R"("},"target":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compute_request_text(c.request), c.text);
  }
}

TEST(ComputeBuildRequest, AnswerInputsCarryTheTypedValue) {
  struct Case {
    const char* name;
    std::string value_type;
    std::string value;
    // A value that could not be read as its type stays a JSON string, so the expected text then
    // includes the quotes: 1e400 gives "1e400" in quotes, not a number.
    std::string typed;  // the compact JSON of the answer input's "value"
  };
  // Whole numbers stay integers without leading zeros, and a point or exponent gives a float, so
  // 1e3 becomes 1000.0. The 2^53 rows mark the border for number rows: 9007199254740993 has no
  // double and turns into the float 9007199254740992.0, while 9007199254740994 has one and keeps
  // its digits. Integer rows skip the double and lose nothing.
  const Case cases[] = {
      {"leading zeros and spaces", "number", " 007 ", "7"},
      {"negative zero stays negative", "number", "-0", "-0"},
      {"all zeros keep one", "integer", "-000", "-0"},
      {"plus dropped", "number", "+5", "5"},
      {"digits beyond 64 bits", "integer", "0123456789012345678901234567890", "123456789012345678901234567890"},
      // A number row is computed with its double: a whole number that no double holds is that double.
      {"whole number no double holds", "number", "9007199254740993", "9007199254740992.0"},
      {"negative whole number no double holds", "number", "-0123456789012345678901234567890",
       "-1.2345678901234568e+29"},
      {"whole number a double holds beyond 2^53", "number", "9007199254740994", "9007199254740994"},
      {"whole number of 15 digits", "number", "999999999999999", "999999999999999"},
      {"an integer row keeps every digit", "integer", "9007199254740993", "9007199254740993"},
      {"exponent", "number", "1e3", "1000.0"},
      {"shortest form", "number", "2.50", "2.5"},
      {"bare point before", "number", "-.5", "-0.5"},
      {"bare point after", "number", "+1.", "1.0"},
      {"negative float zero", "number", "-0.0", "-0.0"},
      {"exponent without digits", "number", "1e", R"("1e")"},
      {"mantissa without digits", "number", ".e1", R"(".e1")"},
      {"two signs", "number", "+-1", R"("+-1")"},
      {"overflows to infinity", "number", "1e400", R"("1e400")"},
      {"infinity by name", "number", "inf", R"("inf")"},
      {"digit separator", "number", "1_000", R"("1_000")"},
      {"vector as read", "vector", "[1, 2]", "[1.0,2.0]"},
      {"vector without brackets", "vector", "3, 0", "[3.0,0.0]"},
      {"matrix by rows", "matrix", "1 2; 3 4", "[[1.0,2.0],[3.0,4.0]]"},
      {"matrix as nested lists", "matrix", "[[1.5, -2], [0, 1e3]]", "[[1.5,-2.0],[0.0,1000.0]]"},
      {"a vector that does not read stays text", "vector", "1, x", R"("1, x")"},
      {"boolean row, any case", "boolean", "TRUE", "true"},
      {"boolean row, false", "boolean", "fAlSe", "false"},
      {"boolean row, a number", "boolean", "1", "1"},
      {"boolean row, another word", "boolean", "yes", R"("yes")"},
      {"true in a number row", "number", "true", R"("true")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data::FormInput input = row("x", c.value);
    input.value_type = c.value_type;
    const BuiltRequest built = compute_build_request(request("k", {input}));
    // The request carries the trimmed text whatever the type; only the answer inputs are typed.
    const std::string_view value = c.value;
    // Trims blanks only, which is enough for this table, and needs a value with at least one other
    // character. For " 007 " the first and last positions are 1 and 3, so three characters are
    // kept.
    const std::string trimmed(value.substr(value.find_first_not_of(' '), value.find_last_not_of(' ') -
                                                                              value.find_first_not_of(' ') + 1));
    // The value is pasted in without JSON escaping, so a case added to the table must not contain
    // quotes or backslashes.
    EXPECT_EQ(built.text, R"({"key":"k","inputs":{"x":")" + trimmed + R"("},"target":null})");
    EXPECT_EQ(json::json_write(built.answer_inputs), R"({"x":{"value":)" + c.typed + R"(,"unit":""}})");
  }
}

TEST(ComputeBuildRequest, AnswerInputsFollowTheRequestsRows) {
  // Covers the rules for leaving rows out together: t is the target and blank has no value, so
  // neither appears in either map. The second n replaces the 3 of the first but stays in its
  // position after d.
  const BuiltRequest built = compute_build_request(
      request("k", {row("d", "2", "m", " km "), row("n", "3", "1", "m"), row("t", "4"), row("blank", "  "),
                    row("n", "6")},
              "t"));
  // A symbol given twice keeps its first place and takes the later value, in both maps.
  EXPECT_EQ(built.text, R"({"key":"k","inputs":{"d":"2 km","n":"6"},"target":"t"})");
  // Here the unit is a member of its own instead of being joined to the value: " km " is trimmed
  // to "km", and n has an empty unit because its kind is the pure number.
  EXPECT_EQ(json::json_write(built.answer_inputs), R"({"d":{"value":2,"unit":"km"},"n":{"value":6,"unit":""}})");
}

TEST(ComputeRequest, SolvesTheDeterminantWorkedExample) {
  data::FormInput a = row("A", "[[1, 2], [3, 4]]");
  a.label = "a 2 x 2 matrix";
  // The matrix type affects only the typed answer input; the request still carries the matrix as
  // the text that was entered.
  a.value_type = "matrix";
  const ComputeResult result = compute_request(compute_installed_linear_algebra(), request("determinant_2x2", {a}));
  EXPECT_EQ(result.answer.outcome, "SOLVED") << result.answer.message;
  EXPECT_TRUE(result.solved);
  EXPECT_EQ(result.request_text, R"({"key":"determinant_2x2","inputs":{"A":"[[1, 2], [3, 4]]"},"target":null})");
  // Has to stop the test on a wrong count, since the first row is accessed next.
  ASSERT_EQ(result.answer.rows.size(), 1u);
  const ResultRow& det = result.answer.rows[0];
  EXPECT_EQ(det.symbol, "det");
  EXPECT_EQ(det.meaning, "the determinant ad - bc");
  // The engine carries the exact result as -2.0; the card shows it to 6 significant digits and the
  // copy keeps every digit of the JSON text.
  EXPECT_EQ(det.shown, "-2");
  EXPECT_EQ(det.full, "-2.0");
  EXPECT_EQ(det.unit, "");
  EXPECT_EQ(result.answer.heading, "Determinant of a 2 x 2 matrix: ad - bc (exact decimal arithmetic)");
  EXPECT_EQ(result.answer.assumptions, std::vector<std::string>{"A is 2 x 2"});
  // The short template fills first.
  EXPECT_EQ(result.answer.explanation,
            "The determinant of the matrix is -2, calculated as the difference between the product of the "
            "diagonal entries and the product of the off-diagonal entries.");
  // The elapsed time differs from run to run, so only its sign can be checked.
  EXPECT_GE(result.answer.elapsed_ms, 0.0);
}

// The outcomes differ by cause: an unknown key or an unreadable matrix is INVALID_INPUT, while a
// blank row is left out of the request, so the engine sees no matrix at all and answers
// NEEDS_INPUT.
TEST(ComputeRequest, RefusalsAreShownAsTheEngineGivesThem) {
  struct Case {
    const char* name;
    data::ComputeRequest request;
    std::string outcome;
    std::string message;  // empty: any message that is not empty
  };
  const Case cases[] = {
      {"unknown key", request("no_such_capability", {row("A", "[[1]]")}), "INVALID_INPUT",
       "unknown capability 'no_such_capability'"},
      {"malformed matrix", request("determinant_2x2", {row("A", "[[1, 2], [3")}), "INVALID_INPUT", ""},
      {"all rows blank", request("determinant_2x2", {row("A", " ")}), "NEEDS_INPUT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComputeResult result = compute_request(compute_installed_linear_algebra(), c.request);
    EXPECT_EQ(result.answer.outcome, c.outcome);
    if (c.message.empty())
      EXPECT_FALSE(result.answer.message.empty());
    else
      EXPECT_EQ(result.answer.message, c.message);
    EXPECT_FALSE(result.solved);
    // A refusal carries an outcome and a message but no result: rows, heading, assumptions and
    // explanation all stay empty.
    EXPECT_TRUE(result.answer.rows.empty());
    EXPECT_TRUE(result.answer.heading.empty());
    EXPECT_TRUE(result.answer.assumptions.empty());
    EXPECT_FALSE(result.answer.explanation.has_value());
  }
}

// Meanings come from the model document only for the entry that carries it.
TEST(ComputeRequest, OutputMeaningsComeFromTheDocumentOfTheEntry) {
  struct Case {
    const char* name;
    InstalledModel model;
    std::string meaning;
  };
  // The two entries share the model accessor and the document function and differ in the id alone,
  // so the empty meaning in the second case can come only from the id.
  const Case cases[] = {
      {"the linear-algebra entry", compute_installed_linear_algebra(), "the minor M_ij"},
      {"another model id", InstalledModel{"other_model", &la::la_get_model, &data::data_model_document_text}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComputeResult result = compute_request(
        c.model, request("minor_cofactor", {row("A", "[[1, 2], [3, 4]]"), row("i", "1"), row("j", "2")}));
    // The foreign id must still solve: it costs the answer its meanings, not its values.
    ASSERT_EQ(result.answer.outcome, "SOLVED") << result.answer.message;
    ASSERT_EQ(result.answer.rows.size(), 2u);
    EXPECT_EQ(result.answer.rows[0].symbol, "minor");
    EXPECT_EQ(result.answer.rows[0].meaning, c.meaning);
    // Striking row 1 and column 2 from [[1, 2], [3, 4]] leaves 3, the minor; the cofactor takes
    // the sign of (-1)^(1+2), hence -3.
    EXPECT_EQ(result.answer.rows[0].full, "3.0");
    EXPECT_EQ(result.answer.rows[1].full, "-3.0");
  }
}

// A filler that fails on a template naming {missing} and otherwise echoes it, counting its calls and
// keeping what it was given last.
struct FillCalls {
  int count = 0;
  std::vector<std::string> templates;
  std::string answer_object;
};
// Shared by the whole file because echo_fill is a plain function with no state of its own. A test
// sets it back to {} before a case, or the counts and templates of the previous case would add up.
FillCalls fill_calls;

std::optional<std::string> echo_fill(std::string_view text, const json::JsonValue& answer_object) {
  // Recorded before the failure check, so a template that cannot be filled still counts as tried.
  ++fill_calls.count;
  fill_calls.templates.emplace_back(text);
  // Written out as text at once, because the object is only borrowed for the duration of the call.
  fill_calls.answer_object = json::json_write(answer_object);
  if (text.find("{missing}") != std::string_view::npos) return std::nullopt;
  // The brackets show that an explanation went through the filler and is not the raw template.
  return "[" + std::string(text) + "]";
}

TEST(ComputeExplanation, TriesTheShortTemplateThenTheStandardOne) {
  struct Case {
    const char* name;
    const char* short_form;  // nullptr: absent
    const char* standard;
    std::optional<std::string> explanation;
    std::vector<std::string> tried;
  };
  // An empty template is treated like an absent one and never reaches the filler. When no template
  // can be filled, the result is no explanation, not an empty text.
  const Case cases[] = {
      {"short fills", "short", "standard", "[short]", {"short"}},
      {"short fails", "short {missing}", "standard", "[standard]", {"short {missing}", "standard"}},
      {"short absent", nullptr, "standard", "[standard]", {"standard"}},
      {"short empty", "", "standard", "[standard]", {"standard"}},
      {"both fail", "{missing} too", "{missing}", std::nullopt, {"{missing} too", "{missing}"}},
      {"neither present", nullptr, "", std::nullopt, {}},
  };
  // Keeps absent and empty apart: nullptr gives no template, while "" gives a template that is
  // present but empty.
  const auto text = [](const char* t) { return t ? std::optional<std::string>(t) : std::nullopt; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill_calls = {};
    const data::Explain templates{text(c.standard), text(c.short_form), {}, {}};
    // An empty answer object will do, since echo_fill looks only at the template's text.
    EXPECT_EQ(compute_explanation(templates, json::JsonValue::object(), &echo_fill), c.explanation);
    // The list of tried templates proves the order, and also that the standard one is left alone
    // once the short one has filled.
    EXPECT_EQ(fill_calls.templates, c.tried);
  }
}

// A case replaces both templates when every output it names shows its text; a form puts an output
// value in the words that fit the sentence, in the case's templates as in the general ones.
TEST(ComputeExplanation, CasesAndFormsFollowTheOutputs) {
  data::Explain templates{"Standard {out:n}.", "There are {out:n} items, {out:ok}.", {}, {}};
  // The forms are keyed by the shown text of an output, not its JSON: the boolean false shows as
  // "no" and so reads "not fine".
  templates.forms["ok"] = {{"yes", "all fine"}, {"no", "not fine"}};
  // A case lists the outputs and shown texts it requires, followed by its own two templates, one
  // of them absent here.
  templates.cases.push_back({{{"n", "0"}}, std::nullopt, "There is nothing, {out:ok}."});
  templates.cases.push_back({{{"n", "1"}, {"ok", "yes"}}, std::nullopt, "There is one item, {out:ok}."});
  struct Case {
    const char* name;
    const char* outputs;
    std::optional<std::string> explanation;
  };
  // The value 0.0 meets the condition "0" because its shown text is compared. With n = 1 and ok =
  // false the second case holds only in part, so the general template gives "There are 1 items,
  // not fine." In the last row the first case applies but its template needs ok, which the outputs
  // lack; the result is none, although the general "Standard {out:n}." could have been filled.
  const Case cases[] = {
      {"general templates, form filled", R"({"n": {"value": 5}, "ok": {"value": false}})", "There are 5 items, not fine."},
      {"a value without a form", R"({"n": {"value": 5}, "ok": {"value": "maybe"}})", "There are 5 items, maybe."},
      {"the first case that holds", R"({"n": {"value": 0.0}, "ok": {"value": true}})", "There is nothing, all fine."},
      {"every named output must hold", R"({"n": {"value": 1}, "ok": {"value": false}})", "There are 1 items, not fine."},
      {"a case with both", R"({"n": {"value": 1}, "ok": {"value": true}})", "There is one item, all fine."},
      {"a case whose templates fail gives none", R"({"n": {"value": 0}})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json::JsonValue object = json::JsonValue::object();
    // Placeholders such as {out:n} are looked up under the "outputs" member, so the parsed outputs
    // are wrapped in it as in a full answer object.
    object.append_member("outputs", json::json_parse(c.outputs).value());
    EXPECT_EQ(compute_explanation(templates, object, &explain::explain_fill), c.explanation);
  }
}

// The answer object holds the typed inputs and the engine's outputs; only a solved answer of the
// linear-algebra entry is explained.
TEST(ComputeRequest, ExplainsFromTheTypedInputsAndTheOutputs) {
  // Taken from the bundled document so that the expected text follows its wording. Both assertions
  // below guard the dereferences in the loop.
  const data::Explain* templates = data::data_model_document(0).find_explain("minor_cofactor");
  ASSERT_NE(templates, nullptr);
  ASSERT_TRUE(templates->short_form.has_value());
  struct Case {
    const char* name;
    InstalledModel model;
    std::string row_index;
    bool solved;
    bool explained;
  };
  // The index " 001 " must reach the filler as the number 1. Index 9 lies outside a 2 x 2 matrix,
  // so the engine refuses it. The foreign id solves but has no explanation.
  const Case cases[] = {
      {"solved", compute_installed_linear_algebra(), " 001 ", true, true},
      {"refused", compute_installed_linear_algebra(), "9", false, false},
      {"another model id", InstalledModel{"other_model", &la::la_get_model, &data::data_model_document_text},
       "1", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill_calls = {};
    const ComputeResult result =
        compute_request(c.model,
                        request("minor_cofactor", {row("A", "[[1, 2], [3, 4]]", "1", "m"), row("i", c.row_index),
                                                   row("j", "+2.0")}),
                        &echo_fill);
    EXPECT_EQ(result.solved, c.solved) << result.answer.message;
    if (!c.explained) {
      EXPECT_FALSE(result.answer.explanation.has_value());
      // The filler is not even called, which is stronger than its result being dropped.
      EXPECT_EQ(fill_calls.count, 0);
      continue;
    }
    EXPECT_EQ(result.answer.explanation, "[" + *templates->short_form + "]");
    // One call means the short template was enough and the standard one was not tried.
    EXPECT_EQ(fill_calls.count, 1);
    // Shows the typing at work: A was built as a number row, its text does not read as one and so
    // stays a string, and its "m" is dropped because the kind is "1". The index i becomes the
    // integer 1, while "+2.0" becomes the float 2.0.
    EXPECT_EQ(fill_calls.answer_object,
              R"({"inputs":{"A":{"value":"[[1, 2], [3, 4]]","unit":""},"i":{"value":1,"unit":""},)"
              R"("j":{"value":2.0,"unit":""}},)"
              R"("outputs":{"minor":{"value":3.0,"unit":""},"cofactor":{"value":-3.0,"unit":""}}})");
  }
}

// These three stand in for the model accessor and throw instead of returning, so no model is ever
// built. The thrown type decides the message: a build failure and a standard exception pass their
// text on, and the int below has none to give.
const la::Model& broken_model() { throw la::ModelBuildFailure(la::ModelBuildError{"the bundled model data is valid: x"}); }
const la::Model& failing_model() { throw std::runtime_error("out of luck"); }
// An int is not a std::exception, so only a handler for everything can stop it.
const la::Model& failing_oddly() { throw 42; }

TEST(ComputeRequest, InternalFailuresBecomeAnInternalErrorAnswer) {
  struct Case {
    const char* name;
    const la::Model& (*accessor)();
    std::string message;
  };
  const Case cases[] = {
      {"model build failure", &broken_model, "the model could not be built: the bundled model data is valid: x"},
      {"standard exception", &failing_model, "the computation failed: out of luck"},
      {"anything else", &failing_oddly, "the computation failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComputeResult result =
        compute_request(InstalledModel{"linear_algebra", c.accessor, &data::data_model_document_text},
                        request("determinant_2x2", {row("A", "[[1]]")}));
    EXPECT_EQ(result.answer.outcome, "INTERNAL_ERROR");
    EXPECT_EQ(result.answer.message, c.message);
    EXPECT_FALSE(result.solved);
    // The request text is kept even when the computation fails, so it can still be seen what was
    // asked.
    EXPECT_EQ(result.request_text, R"({"key":"determinant_2x2","inputs":{"A":"[[1]]"},"target":null})");
  }
}

}  // namespace
}  // namespace compute_test
}  // namespace qv::compute
