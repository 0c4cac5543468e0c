// Every documented form of the installed pack and every one of its variants, asked in words: a
// solved form and each variant read as their capability with the documented inputs (and not left
// ambiguous or incomplete), a refused form answered with its documented refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/ask.hpp"
#include "ask/forms.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

namespace qv::la {
namespace {

struct Asked {
  std::string question;
  std::string key;  // empty for a refused form
  std::string outcome;
  const json::JsonValue* inputs;
};

std::vector<Asked> documented_questions(const Model& model) {
  std::vector<Asked> asked;
  for (const json::JsonValue& form : model.forms) {
    const std::string key(json::json_string_member(form, "key"));
    const std::string outcome(json::json_string_member(form, "outcome"));
    asked.push_back({std::string(json::json_string_member(form, "q")), key, outcome, form.find("inputs")});
    if (const json::JsonValue* checks = form.find("checks"); checks != nullptr && checks->is_array())
      for (const json::JsonValue& check : checks->items())
        asked.push_back({std::string(json::json_string_member(check, "q")), key, outcome, check.find("inputs")});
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

TEST(AskDocumentedForms, EveryFormAndVariantReadsAsDocumented) {
  const Model& model = la_get_model();
  const std::vector<Asked> questions = documented_questions(model);
  ASSERT_FALSE(questions.empty());
  std::size_t misread = 0;
  for (const Asked& asked : questions) {
    const std::string failure = misreading(model, asked);
    if (failure.empty()) continue;
    ++misread;
    ADD_FAILURE() << asked.question << "\n  " << failure;
  }
  EXPECT_EQ(misread, 0u) << "of " << questions.size() << " documented questions";
}

}  // namespace
}  // namespace qv::la
