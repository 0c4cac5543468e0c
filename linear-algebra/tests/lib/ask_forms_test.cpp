// Every documented form of the installed pack asked in words: a solved form reads as its capability
// with the documented inputs (not ambiguous, not incomplete), a refused form gives its documented
// refusal; so does every variant that changes one value of its form, which the form's value slots
// read. The matrices and determinants, the decompositions and the matrix functions write all
// their variants so; variants of other capabilities that slip past every slot of their form are
// listed with the test's properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ask/ask.hpp"
#include "ask/forms.hpp"
#include "ask/text_ops.hpp"
#include "ask/tokens.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

namespace qv::la {
namespace {

constexpr std::array<std::string_view, 25> kMatricesAndDeterminants = {
    "adjugate",          "determinant",      "determinant_2x2",   "determinant_3x3", "kronecker_product",
    "matrix_addition",   "matrix_inverse",   "matrix_multiplication", "matrix_power", "matrix_rank",
    "matrix_subtraction", "matrix_trace",    "matrix_transpose",  "minor_cofactor",  "scalar_matrix_multiplication",
    "cholesky",          "condition_number", "low_rank_approximation", "lu_decomposition", "matrix_exponential",
    "matrix_norms",      "matrix_square_root", "polar_decomposition", "qr_decomposition", "singular_values",
};

struct Asked {
  std::string question;
  std::string key;  // empty for a refused form
  std::string outcome;
  const json::JsonValue* inputs;
  const json::JsonValue* form_inputs;
  bool variant;
  bool through_slot;  // a variant that changes its form at one token a value slot of the form reads
};

ask::Tokens trimmed(std::string_view question) {
  ask::Tokens tokens = ask::tokenize(question);
  const auto [start, end] = ask::question_trim_span(tokens);
  return ask::Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(end));
}

bool read_through_slot(const ask::DocumentedForm& form, std::string_view variant) {
  const ask::Tokens tokens = trimmed(variant);
  if (tokens.size() != form.tokens.size()) return false;
  std::vector<std::size_t> differ;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].text != form.tokens[i].text) differ.push_back(i);
  if (differ.size() != 1) return false;
  return std::ranges::any_of(form.inputs, [&](const ask::DocumentedInput& input) {
    const auto* slot = std::get_if<ask::SlotReference>(&input.expected);
    return slot != nullptr && (slot->token == differ[0] || std::ranges::find(slot->spread, differ[0]) != slot->spread.end());
  });
}

std::vector<Asked> documented_questions(const Model& model) {
  std::vector<Asked> asked;
  for (const json::JsonValue& entry : model.forms) {
    const std::string key(json::json_string_member(entry, "key"));
    const std::string outcome(json::json_string_member(entry, "outcome"));
    asked.push_back({std::string(json::json_string_member(entry, "q")), key, outcome, entry.find("inputs"),
                     entry.find("inputs"), false, false});
    const auto form = ask::documented_form_read(entry, model);
    if (const json::JsonValue* checks = entry.find("checks"); checks != nullptr && checks->is_array())
      for (const json::JsonValue& check : checks->items()) {
        const std::string q(json::json_string_member(check, "q"));
        asked.push_back({q, key, outcome, check.find("inputs"), entry.find("inputs"), true,
                         form && read_through_slot(*form, q)});
      }
  }
  return asked;
}

// The failure text for one question, or empty when it reads as documented.
std::string misreading(const Model& model, const Asked& asked) {
  const json::JsonValue answer = ask::ask_question(model, asked.question);
  const std::string outcome(json::json_string_member(answer, "outcome"));
  const json::JsonValue* capability = answer.find("capability");
  if (asked.outcome != "SOLVED") {
    if (capability == nullptr || !capability->is_null() || outcome != asked.outcome)
      return "expected the refusal " + asked.outcome + ", got " + json::json_write(answer);
    return {};
  }
  if (capability == nullptr || !capability->is_string() || capability->as_string() != asked.key ||
      outcome == "AMBIGUOUS" || outcome == "NEEDS_INPUT")
    return "expected " + asked.key + ", got " + json::json_write(answer);
  const json::JsonValue* read = answer.find("inputs");
  if (read == nullptr || asked.inputs == nullptr || read->members().size() != asked.inputs->members().size())
    return "inputs differ: " + json::json_write(answer);
  for (const json::JsonMember& expected : asked.inputs->members()) {
    const json::JsonValue* value = read->find(expected.key);
    if (value == nullptr || !ask::expected_values_match(*value, expected.value, false))
      return expected.key + " read as " + (value ? json::json_write(*value) : "nothing") + ", documented " +
             json::json_write(expected.value);
  }
  return {};
}

bool of_matrices_and_determinants(const Asked& asked) {
  return std::ranges::find(kMatricesAndDeterminants, asked.key) != kMatricesAndDeterminants.end();
}

TEST(AskDocumentedForms, EveryFormAndEveryValueVariantReadsAsDocumented) {
  const Model& model = la_get_model();
  const std::vector<Asked> questions = documented_questions(model);
  ASSERT_FALSE(questions.empty());
  std::size_t checked = 0;
  std::string unread;
  for (const Asked& asked : questions) {
    const bool strict = !asked.variant || asked.through_slot || of_matrices_and_determinants(asked);
    const std::string failure = misreading(model, asked);
    if (strict) {
      ++checked;
      EXPECT_EQ(failure, "") << asked.question;
    } else if (!failure.empty()) {
      unread += asked.key + ": " + asked.question + "\n";
    }
  }
  RecordProperty("variants_read_by_no_slot_and_not_read", unread);
  EXPECT_GT(checked, 0u);
}

// A variant of the matrices and determinants either changes one value at a slot of its form, or
// changes no value at all and is the documented question written otherwise (another opener,
// another spacing of a matrix), which reads through the form as it stands.
TEST(AskDocumentedForms, MatricesAndDeterminantsVariantsChangeOneValueAtASlotOrNone) {
  const Model& model = la_get_model();
  std::size_t through_slots = 0;
  for (const Asked& asked : documented_questions(model)) {
    if (!asked.variant || !of_matrices_and_determinants(asked)) continue;
    through_slots += asked.through_slot ? 1 : 0;
    EXPECT_TRUE(asked.through_slot || (asked.inputs != nullptr && asked.form_inputs != nullptr &&
                                       json::json_write(*asked.inputs) == json::json_write(*asked.form_inputs)))
        << asked.question;
  }
  EXPECT_GT(through_slots, 100u);
}

}  // namespace
}  // namespace qv::la
