// The documented questions of the decomposition, matrix-function and matrix-norm capabilities: the
// inputs each solved form and each of its variants expects solve through the engine, and every
// question documented as refused is refused with the capability's condition.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "capability_case_support.hpp"
#include "pack/pack.hpp"

namespace qv::la::test {
namespace decomposition_forms_test {
namespace {

const std::set<std::string> kKeys = {
    "cholesky",     "condition_number",   "low_rank_approximation", "lu_decomposition", "matrix_exponential",
    "matrix_norms", "matrix_square_root", "polar_decomposition",    "qr_decomposition", "singular_values"};

// The readings of the questions documented as refused, and the refusal each gets.
struct RefusedReading {
  const char* inputs;
  const char* message;
};

const std::map<std::string, RefusedReading> kRefused = {
    {"Find the LU decomposition of [[1, 2], [2, 4]].",
     {R"({"A": "[[1, 2], [2, 4]]"})", "A is singular: this capability factors nonsingular matrices"}},
    {"Find the Cholesky decomposition of [[1, 2], [2, 1]].",
     {R"({"A": "[[1, 2], [2, 1]]"})", "A is not positive definite (a leading principal minor is not positive)"}},
    {"Find the Cholesky decomposition of [[4, 1], [2, 3]].", {R"({"A": "[[4, 1], [2, 3]]"})", "A must be symmetric"}},
    {"Find the QR decomposition of [[1, 2], [2, 4]].",
     {R"({"A": "[[1, 2], [2, 4]]"})", "the columns of A are linearly dependent"}},
    {"Find the condition number of [[1, 2], [2, 4]].",
     {R"({"A": "[[1, 2], [2, 4]]"})", "the matrix is singular: its condition number is infinite"}},
    {"Find the polar decomposition of [[1, 2], [2, 4]].",
     {R"({"A": "[[1, 2], [2, 4]]"})", "A is singular: its polar factor is not unique"}},
    {"Find the best rank-1 approximation of [[1, 0], [0, 1]].",
     {R"({"A": "[[1, 0], [0, 1]]", "k": 1})", "sigma_k = sigma_(k+1): the best rank-k approximation is not unique"}},
    {"Find the square root of the matrix [[1, 2], [2, 1]].",
     {R"({"A": "[[1, 2], [2, 1]]"})", "A must be positive definite (a leading principal minor is not positive)"}},
};

// The condition number's worked example is one of its questions but not a form.
const std::string kConditionExample = "What is the condition number of the matrix [2 0; 0 0.5]?";

// "SOLVED", or "INVALID_INPUT <message>", or the other outcome code.
std::string solve(const std::string& key, const std::string& inputs) {
  const std::string request = R"({"key": ")" + key + R"(", "inputs": )" + inputs + R"(, "target": null})";
  const json::JsonValue outcome = parse_json(engine_solve_json(la_get_model(), request));
  const std::string code = member_text(outcome, "outcome");
  return code == "INVALID_INPUT" ? code + " " + member_text(outcome, "message") : code;
}

TEST(DecompositionForms, EveryDocumentedQuestionSolvesOrIsRefusedAsDocumented) {
  std::set<std::string> solved_questions;
  int readings = 0;
  for (const json::JsonValue& form : la_get_model().forms) {
    const std::string key = pack::json_string_field(form, "key");
    if (!kKeys.contains(key)) continue;
    const std::string q = pack::json_string_field(form, "q");
    SCOPED_TRACE(q);
    solved_questions.insert(q);
    EXPECT_EQ(solve(key, json::json_write(*form.find("inputs"))), "SOLVED");
    ++readings;
    for (const json::JsonValue& check : form.find("checks")->items()) {
      EXPECT_EQ(solve(key, json::json_write(*check.find("inputs"))), "SOLVED") << pack::json_string_field(check, "q");
      ++readings;
    }
  }
  // 15 solved forms with 52 variants between them.
  EXPECT_EQ(solved_questions.size(), 15u);
  EXPECT_EQ(readings, 15 + 52);

  std::set<std::string> refused_seen;
  for (const pack::Procedure& procedure : la_get_model().procedures) {
    if (!kKeys.contains(procedure.key)) continue;
    for (const std::string& q : procedure.questions) {
      SCOPED_TRACE(q);
      if (solved_questions.contains(q)) continue;
      if (q == kConditionExample) {
        EXPECT_EQ(solve(procedure.key, R"({"A": "[[2, 0], [0, 0.5]]"})"), "SOLVED");
        continue;
      }
      const auto refused = kRefused.find(q);
      ASSERT_NE(refused, kRefused.end());
      refused_seen.insert(q);
      EXPECT_EQ(solve(procedure.key, refused->second.inputs),
                "INVALID_INPUT " + procedure.name + ": " + refused->second.message + ".");
    }
  }
  EXPECT_EQ(refused_seen.size(), kRefused.size());
  // A refused form carries its question only: every question documented as refused is one, so the
  // reader refuses it as a documented question rather than reading it as the capability's form.
  for (const json::JsonValue& form : la_get_model().forms) {
    if (pack::json_string_field(form, "outcome") != "INVALID_INPUT") continue;
    refused_seen.erase(pack::json_string_field(form, "q"));
  }
  EXPECT_TRUE(refused_seen.empty()) << *refused_seen.begin() << " is no refused form";
}

}  // namespace
}  // namespace decomposition_forms_test
}  // namespace qv::la::test
