// The documented questions of the polynomial, interpolation and spline capabilities: each solved
// form's inputs solve through the engine; each variant's inputs solve or meet the refusal its changed
// value calls for (a repeated abscissa, equal starting points, an empty interval); and the further
// documented questions, which no form reads, are refused with the capability's condition.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "capability_case_support.hpp"
#include "pack/pack.hpp"

namespace qv::la::test {
namespace numerical_forms_test {
namespace {

// Both loops of the test below filter the model by this set, so a change here also changes the
// expected totals of 20 forms and 98 variants. A capability whose key is absent is skipped without
// a failure.
const std::set<std::string> kKeys = {"polynomial_evaluation",
                                     "newton_root",
                                     "secant_root",
                                     "bisection_root",
                                     "linear_interpolation",
                                     "lagrange_interpolation",
                                     "newton_divided_differences",
                                     "interpolating_polynomial",
                                     "natural_cubic_spline",
                                     "clamped_cubic_spline"};

// These texts leave out the capability's name and the closing period, which refusal() adds. They
// must stay above kRefusedVariants: objects at namespace scope in one file are initialised in the
// order they are written, and that map copies these strings while it is built.
const std::string kDistinct = "the x values must be distinct";
// The secant step divides by p(x1) - p(x0), which is zero when both starts are the same, as with 3
// and 3.
const std::string kSameStart = "the two starting points must differ";
// Equal ends already break this rule: [2, 2] is refused because 2 < 2 is false.
const std::string kEmptyInterval = "the interval must have a < b";

// The variants whose changed value makes the inputs invalid, with the refusal each gets.
const std::map<std::string, std::string> kRefusedVariants = {
    {"Use the secant method to find a root of x^3 - 2x - 5 with x0 = 3 and x1 = 3.", kSameStart},
    {"Find the root of f(x) = x^2 - 2 by the secant method with x0 = 2, x1 = 2.", kSameStart},
    {"Use bisection to find the root of x^3 - x - 2 on [2, 2].", kEmptyInterval},
    {"Find the root of f(x) = x^2 - 2 between 2 and 2 by the bisection method.", kEmptyInterval},
    {"Use linear interpolation on the points (1, 0), (1, 2), (3, 3) to estimate the value at x = 2.", kDistinct},
    {"Use Lagrange interpolation through the points (1, 1), (1, 3), (2, 2) to estimate the value at x = 1.5.",
     kDistinct},
    {"Use Lagrange interpolation through the points (0, 1), (2, 3), (2, 2) to estimate the value at x = 1.5.",
     kDistinct},
    {"Interpolate the data x = (2, 2, 4), y = (1, 4, 16) with the Lagrange polynomial at 3.", kDistinct},
    {"Find the Newton divided differences for the points (2, 1), (2, 4), (4, 16).", kDistinct},
    {"Compute the divided differences of the data x = (1, 1, 3), y = (1, 2, 10).", kDistinct},
    {"Find the interpolating polynomial through the points (1, 1), (1, 3), (2, 7).", kDistinct},
    {"Find the interpolating polynomial through the points (0, 1), (2, 3), (2, 7).", kDistinct},
    {"Find the polynomial passing through the points (-1, 2), (1, 1), (1, 2).", kDistinct},
    {"Use a natural cubic spline through the points (1, 0), (1, 1), (2, 0) to estimate the value at x = 0.5.",
     kDistinct},
    {"Use a natural cubic spline through the points (0, 0), (2, 1), (2, 0) to estimate the value at x = 0.5.",
     kDistinct},
    {"Evaluate the natural cubic spline of the data x = (1, 1, 2, 3), y = (0, 1, 8, 27) at 1.5.", kDistinct},
    {"Evaluate the natural cubic spline of the data x = (0, 2, 2, 3), y = (0, 1, 8, 27) at 1.5.", kDistinct},
    {"Evaluate the natural cubic spline of the data x = (0, 1, 3, 3), y = (0, 1, 8, 27) at 1.5.", kDistinct},
    {"Use a clamped cubic spline through the points (1, 0), (1, 1), (2, 0) with end slopes 1 and -1 to estimate "
     "the value at x = 0.5.",
     kDistinct},
    {"Use a clamped cubic spline through the points (0, 0), (2, 1), (2, 0) with end slopes 1 and -1 to estimate "
     "the value at x = 0.5.",
     kDistinct},
    {"Evaluate the clamped cubic spline of x = (1, 1, 2), y = (0, 1, 8) with slope_start = 0 and slope_end = 12 at "
     "1.5.",
     kDistinct},
    {"Evaluate the clamped cubic spline of x = (0, 2, 2), y = (0, 1, 8) with slope_start = 0 and slope_end = 12 at "
     "1.5.",
     kDistinct},
};

// The documented questions that are not forms: the inputs they state and the refusal each gets.
struct RefusedReading {
  // JSON object text that solve() splices into the request as it stands, so it must be valid JSON.
  // Coefficients run from the highest power down: "1, 0, -2" is x^2 - 2.
  const char* inputs;
  // The bare condition, without the capability's name or the final period, in the form refusal()
  // takes.
  const char* message;
};

// Keys must match the documented wording exactly, since the test looks questions up by their full
// text. The numbers show why each fails: Newton on x^2 + 1 steps from 1 to 1 - 2/2 = 0, where p'
// is 0; x^2 - 2 is 2 and 7 at the ends of [2, 3]; x^3 - x changes sign over [-2, 2], from -6 to 6,
// but has the three roots -1, 0 and 1.
const std::map<std::string, RefusedReading> kRefusedQuestions = {
    {"Find the root of f(x) = x^2 + 1 by Newton's method with x0 = 1.",
     {R"({"coefficients": "1, 0, 1", "x0": 1})", "p'(x) = 0 at an iterate: Newton's method breaks down"}},
    {"Find the root of f(x) = x^2 - 2 by the secant method with x0 = 1, x1 = 1.",
     {R"({"coefficients": "1, 0, -2", "x0": 1, "x1": 1})", "the two starting points must differ"}},
    {"Use bisection to find the root of x^2 - 2 on [2, 3].",
     {R"({"coefficients": "1, 0, -2", "a": 2, "b": 3})", "p(a) and p(b) must have opposite signs"}},
    {"Use bisection to find the root of x^3 - x on [-2, 2].",
     {R"({"coefficients": "1, 0, -1, 0", "a": -2, "b": 2})", "the interval must contain exactly one root"}},
    {"Interpolate linearly in the table x = (10, 20, 30), y = (5, 9, 4) at 35.",
     {R"({"x": "10, 20, 30", "y": "5, 9, 4", "at": 35})",
      "the point must lie within the range of the x values (no extrapolation)"}},
    {"Use Lagrange interpolation through the points (1, 1), (1, 3), (2, 2) to estimate the value at x = 1.5.",
     {R"({"x": "1, 1, 2", "y": "1, 3, 2", "at": 1.5})", "the x values must be distinct"}},
};

// "SOLVED", or "INVALID_INPUT <message>", or the other outcome code.
std::string solve(const std::string& key, const std::string& inputs) {
  // The key is put between quotes without escaping, and the inputs go in unquoted because they are
  // already a JSON object.
  const std::string request = R"({"key": ")" + key + R"(", "inputs": )" + inputs + R"(, "target": null})";
  const json::JsonValue outcome = parse_json(engine_solve_json(la_get_model(), request));
  const std::string code = member_text(outcome, "outcome");
  // The message is joined on for a refusal so that one string comparison checks both the code and
  // the wording, and a failure prints the reason the engine gave.
  return code == "INVALID_INPUT" ? code + " " + member_text(outcome, "message") : code;
}

// Builds the exact string solve() returns for a refusal, so the two functions must keep the same
// layout: "INVALID_INPUT", a space, the capability's name, a colon and a space, the condition, a
// period.
std::string refusal(const std::string& key, const std::string& message) {
  return "INVALID_INPUT " + capability_name(key) + ": " + message + ".";
}

// Works in two passes whose order matters. The first runs the forms and their variants and
// collects the form questions; the second walks the procedures' documented questions and uses that
// set to tell which ones still need a refusal.
TEST(NumericalForms, EveryDocumentedQuestionSolvesOrIsRefusedAsDocumented) {
  std::set<std::string> solved_questions;
  std::set<std::string> refused_variants;
  int variants = 0;
  for (const json::JsonValue& form : la_get_model().forms) {
    const std::string key = pack::json_string_field(form, "key");
    if (!kKeys.contains(key)) continue;
    const std::string q = pack::json_string_field(form, "q");
    SCOPED_TRACE(q);
    solved_questions.insert(q);
    EXPECT_EQ(solve(key, json::json_write(*form.find("inputs"))), "SOLVED");
    for (const json::JsonValue& check : form.find("checks")->items()) {
      const std::string variant = pack::json_string_field(check, "q");
      const auto refused = kRefusedVariants.find(variant);
      // A variant missing from the table is expected to solve, so a new variant with invalid
      // inputs fails here until it gets an entry.
      const std::string expected = refused == kRefusedVariants.end() ? "SOLVED" : refusal(key, refused->second);
      // Records the table entries that were met, for the size comparison after the loop.
      if (refused != kRefusedVariants.end()) refused_variants.insert(variant);
      EXPECT_EQ(solve(key, json::json_write(*check.find("inputs"))), expected) << variant;
      ++variants;
    }
  }
  // Two forms per capability, with 98 variants between them.
  EXPECT_EQ(solved_questions.size(), 20u);
  // Fixed totals keep the test from passing on an empty or shortened model, where the loops would
  // have little or nothing to compare.
  EXPECT_EQ(variants, 98);
  // The set holds nothing but keys of the table, so equal sizes mean each entry matched a variant.
  // An entry whose wording has drifted from the model makes the set smaller and fails here.
  EXPECT_EQ(refused_variants.size(), kRefusedVariants.size());

  std::set<std::string> refused_seen;
  for (const pack::Procedure& procedure : la_get_model().procedures) {
    if (!kKeys.contains(procedure.key)) continue;
    for (const std::string& q : procedure.questions) {
      SCOPED_TRACE(q);
      // A question that is also a form was already solved in the first pass with the form's own
      // inputs.
      if (solved_questions.contains(q)) continue;
      const auto refused = kRefusedQuestions.find(q);
      // This has to be an ASSERT, which leaves the test at once, because the lines below
      // dereference the iterator. It also makes a newly documented question fail until it becomes
      // a form or gets an entry in kRefusedQuestions.
      ASSERT_NE(refused, kRefusedQuestions.end());
      refused_seen.insert(q);
      EXPECT_EQ(solve(procedure.key, refused->second.inputs), refusal(procedure.key, refused->second.message));
    }
  }
  // As with the variants, a smaller set reveals an entry that no documented question uses any
  // more.
  EXPECT_EQ(refused_seen.size(), kRefusedQuestions.size());
}

}  // namespace
}  // namespace numerical_forms_test
}  // namespace qv::la::test
