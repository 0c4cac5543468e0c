// Helpers of the tests that ask whole questions: writing a question from a template, a phrase
// before its closing sentence mark, the first value of a solved answer, a table of questions with
// the capability and first value each must answer with, and how many of the questions the
// sanitizer build asks.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "ask/ask.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

namespace qv::la::ask_question_support {

// The sanitizer build, some ten times slower at reading questions, asks every fourth question.
#ifdef __SANITIZE_ADDRESS__
inline constexpr std::size_t kQuestionStride = 4;
#else
inline constexpr std::size_t kQuestionStride = 1;
#endif

// `text` with every `what` replaced by `with`.
inline std::string replaced(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
  return text;
}

// The question with `text` before its closing sentence mark.
inline std::string closed_with(const std::string& q, std::string_view text) {
  std::size_t end = q.size();
  while (end > 0 && (q[end - 1] == '.' || q[end - 1] == '?' || q[end - 1] == '!')) --end;
  return q.substr(0, end) + std::string(text) + q.substr(end);
}

// The first result value of a solved answer as JSON text; empty when the answer is not solved.
inline std::string first_value(const json::JsonValue& answer) {
  const json::JsonValue* result = answer.find("answer");
  if (json::json_string_member(answer, "outcome") != "SOLVED" || result == nullptr) return {};
  const json::JsonValue* values = result->find("values");
  if (values == nullptr || !values->is_array() || values->items().empty()) return {};
  return json::json_write(values->items()[0].items()[1]);
}

// A question and what it must answer: the capability, and its first output value as JSON.
struct AnswerCase {
  const char* question;
  const char* capability;
  const char* first_value;
};

// Asks each case's question and expects its capability and first value.
inline void expect_answers(std::span<const AnswerCase> cases) {
  const Model& model = la_get_model();
  for (const AnswerCase& c : cases) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    EXPECT_EQ(json::json_string_member(answer, "capability"), c.capability) << c.question << ": " << json::json_write(answer);
    EXPECT_EQ(first_value(answer), c.first_value) << c.question << ": " << json::json_write(answer);
  }
}

}  // namespace qv::la::ask_question_support
