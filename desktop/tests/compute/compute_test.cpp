// The compute bridge: the request text byte for byte, and compute_request on solved, refused and
// failing requests.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "compute/compute.hpp"
#include "data/model_document.hpp"

namespace qv::compute {
namespace {

FormInput row(std::string symbol, std::string value, std::string kind_unit = "1", std::string unit = "") {
  FormInput input;
  input.symbol = std::move(symbol);
  input.label = "label of " + input.symbol;
  input.kind_unit = std::move(kind_unit);
  input.value_type = "number";
  input.value_text = std::move(value);
  input.unit_text = std::move(unit);
  return input;
}

ComputeRequest request(std::string key, std::vector<FormInput> rows, std::optional<std::string> target = {}) {
  ComputeRequest r;
  r.key = std::move(key);
  r.rows = std::move(rows);
  r.target = std::move(target);
  return r;
}

TEST(ComputeRequestText, IsTheCompactRequestInFormOrder) {
  struct Case {
    const char* name;
    ComputeRequest request;
    std::string text;
  };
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compute_request_text(c.request), c.text);
  }
}

TEST(ComputeRequest, SolvesTheDeterminantWorkedExample) {
  FormInput a = row("A", "[[1, 2], [3, 4]]");
  a.label = "a 2 x 2 matrix";
  a.value_type = "matrix";
  const ComputeResult result = compute_request(compute_installed_linear_algebra(), request("determinant_2x2", {a}));
  EXPECT_EQ(result.answer.outcome, "SOLVED") << result.answer.message;
  EXPECT_TRUE(result.solved);
  EXPECT_EQ(result.request_text, R"({"key":"determinant_2x2","inputs":{"A":"[[1, 2], [3, 4]]"},"target":null})");
  ASSERT_EQ(result.answer.rows.size(), 1u);
  const ResultRow& det = result.answer.rows[0];
  EXPECT_EQ(det.symbol, "det");
  EXPECT_EQ(det.meaning, "the determinant ad - bc");
  // The engine carries the exact result as -2.0. Until value formatting exists the shown text is
  // the value's JSON text too.
  EXPECT_EQ(det.shown, "-2.0");
  EXPECT_EQ(det.full, "-2.0");
  EXPECT_EQ(det.unit, "");
  EXPECT_EQ(result.answer.heading, "Determinant of a 2 x 2 matrix: ad - bc (exact decimal arithmetic)");
  EXPECT_EQ(result.answer.assumptions, std::vector<std::string>{"A is 2 x 2"});
  EXPECT_FALSE(result.answer.explanation.has_value());
  EXPECT_GE(result.answer.elapsed_ms, 0.0);
}

TEST(ComputeRequest, RefusalsAreShownAsTheEngineGivesThem) {
  struct Case {
    const char* name;
    ComputeRequest request;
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
  const Case cases[] = {
      {"the linear-algebra entry", compute_installed_linear_algebra(), "the minor M_ij"},
      {"another model id", InstalledModel{"other_model", &la::la_get_model, &data::data_model_document_text}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComputeResult result = compute_request(
        c.model, request("minor_cofactor", {row("A", "[[1, 2], [3, 4]]"), row("i", "1"), row("j", "2")}));
    ASSERT_EQ(result.answer.outcome, "SOLVED") << result.answer.message;
    ASSERT_EQ(result.answer.rows.size(), 2u);
    EXPECT_EQ(result.answer.rows[0].symbol, "minor");
    EXPECT_EQ(result.answer.rows[0].meaning, c.meaning);
    EXPECT_EQ(result.answer.rows[0].full, "3.0");
    EXPECT_EQ(result.answer.rows[1].full, "-3.0");
  }
}

const la::Model& broken_model() { throw la::ModelBuildFailure(la::ModelBuildError{"the bundled model data is valid: x"}); }
const la::Model& failing_model() { throw std::runtime_error("out of luck"); }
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
    EXPECT_EQ(result.request_text, R"({"key":"determinant_2x2","inputs":{"A":"[[1]]"},"target":null})");
  }
}

}  // namespace
}  // namespace qv::compute
