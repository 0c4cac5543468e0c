// The reader's empty answers: nothing is read and nothing ranks until the reader lands. The length
// limit is the reader's own and is kept, so an overlong question already gets its real answer.
#include "ask/ask.hpp"

#include <algorithm>

namespace qv::ask {

namespace {

constexpr std::size_t kMaxQuestionCharacters = 2000;

std::size_t count_scalar_values(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

json::JsonValue answer_object(std::string_view outcome, std::string_view message) {
  json::JsonValue answer = json::JsonValue::object();
  answer.append_member("capability", json::JsonValue());
  answer.append_member("outcome", json::JsonValue::string(std::string(outcome)));
  answer.append_member("message", json::JsonValue::string(std::string(message)));
  answer.append_member("alternatives", json::JsonValue::array());
  answer.append_member("needs", json::JsonValue::array());
  answer.append_member("answer", json::JsonValue());
  return answer;
}

}  // namespace

json::JsonValue ask_question(std::string_view question) {
  if (count_scalar_values(question) > kMaxQuestionCharacters)
    return answer_object("INVALID_INPUT", "The question is too long to read.");
  return answer_object("OUT_OF_SCOPE", "");
}

std::string ask_rank(std::string_view, std::size_t) { return "[]"; }

}  // namespace qv::ask
