// Every documented form of the installed pack asked in words: a solved form reads as its capability
// with the documented inputs (not ambiguous, not incomplete), a refused form gives its documented
// refusal; so does every variant, each of which changes one value of its form at a value slot of
// the form, or no value at all. A variant that changes a number no input is read from while it
// keeps the form's inputs asks another question than its documented reading: it is not answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ask/ask.hpp"
#include "ask/forms.hpp"
#include "ask/operations.hpp"
#include "ask/text_ops.hpp"
#include "ask/tokens.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"
#include "pack/lookup.hpp"

namespace qv::la {
namespace ask_forms_test {
namespace {

struct Asked {
  std::string question;
  std::string key;  // empty for a refused form
  std::string outcome;
  const json::JsonValue* inputs;
  const json::JsonValue* form_inputs;
  bool variant;
  bool through_slot;  // a variant that changes its form at one token a value slot of the form reads
  // A variant that changes a number of its form which no input of the form is read from, and
  // still documents the form's inputs ("u(0) = u(L) = 1" for the problem with zero boundary
  // values, "3-D" for the 2-D problem): answering it with those inputs would answer another
  // question, so it must not be answered at all.
  bool changes_an_unread_number;
};

ask::Tokens trimmed(std::string_view question) {
  ask::Tokens tokens = ask::tokenize(question);
  const auto [start, end] = ask::question_trim_span(tokens);
  return ask::Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(end));
}

// The one position at which a variant differs from its form, if there is exactly one.
std::optional<std::size_t> differing_position(const ask::DocumentedForm& form, const ask::Tokens& tokens) {
  if (tokens.size() != form.tokens.size()) return std::nullopt;
  std::vector<std::size_t> differ;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].text != form.tokens[i].text) differ.push_back(i);
  if (differ.size() != 1) return std::nullopt;
  return differ[0];
}

bool read_at_a_slot(const ask::DocumentedForm& form, std::size_t position) {
  return std::ranges::any_of(form.inputs, [&](const ask::DocumentedInput& input) {
    const auto* slot = std::get_if<ask::SlotReference>(&input.expected);
    return slot != nullptr && (slot->token == position || std::ranges::find(slot->spread, position) != slot->spread.end());
  });
}

bool read_through_slot(const ask::DocumentedForm& form, std::string_view variant) {
  const auto at = differing_position(form, trimmed(variant));
  return at && read_at_a_slot(form, *at);
}

bool changes_an_unread_number(const ask::DocumentedForm& form, std::string_view variant, const json::JsonValue* inputs,
                              const json::JsonValue* form_inputs) {
  const ask::Tokens tokens = trimmed(variant);
  const auto at = differing_position(form, tokens);
  return at && !read_at_a_slot(form, *at) && tokens[*at].kind == ask::TokenKind::Number &&
         form.tokens[*at].kind == ask::TokenKind::Number && inputs != nullptr && form_inputs != nullptr &&
         json::json_write(*inputs) == json::json_write(*form_inputs);
}

std::vector<Asked> documented_questions(const Model& model) {
  std::vector<Asked> asked;
  for (const json::JsonValue& entry : model.forms) {
    const std::string key(json::json_string_member(entry, "key"));
    const std::string outcome(json::json_string_member(entry, "outcome"));
    asked.push_back({std::string(json::json_string_member(entry, "q")), key, outcome, entry.find("inputs"),
                     entry.find("inputs"), false, false, false});
    const auto form = ask::documented_form_read(entry, model);
    if (const json::JsonValue* checks = entry.find("checks"); checks != nullptr && checks->is_array())
      for (const json::JsonValue& check : checks->items()) {
        const std::string q(json::json_string_member(check, "q"));
        asked.push_back({q, key, outcome, check.find("inputs"), entry.find("inputs"), true,
                         form && read_through_slot(*form, q),
                         form && changes_an_unread_number(*form, q, check.find("inputs"), entry.find("inputs"))});
      }
  }
  return asked;
}

// The failure text for one question, or empty when it reads as documented.
std::string misreading(const Model& model, const Asked& asked) {
  const json::JsonValue answer = ask::ask_question(model, asked.question);
  const std::string outcome(json::json_string_member(answer, "outcome"));
  const json::JsonValue* capability = answer.find("capability");
  if (asked.changes_an_unread_number) {
    if (outcome == "SOLVED" || json::json_string_member(answer, "reading") == "form")
      return "answered as its form although a number no input is read from changed: " + json::json_write(answer);
    return {};
  }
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

TEST(AskDocumentedForms, EveryFormAndEveryVariantReadsAsDocumented) {
  const Model& model = la_get_model();
  const std::vector<Asked> questions = documented_questions(model);
  ASSERT_FALSE(questions.empty());
  for (const Asked& asked : questions) EXPECT_EQ(misreading(model, asked), "") << asked.key << ": " << asked.question;
}

// A variant either changes one value at a slot of its form, or changes no value at all and is the
// documented question written otherwise (another opener, another spacing of a matrix), which
// reads through the form as it stands. A variant that changes a value the form does not read at
// a slot would be read by the general reader alone, and confirms nothing of its form.
TEST(AskDocumentedForms, VariantsChangeOneValueAtASlotOrNone) {
  const Model& model = la_get_model();
  std::size_t through_slots = 0;
  for (const Asked& asked : documented_questions(model)) {
    if (!asked.variant) continue;
    through_slots += asked.through_slot ? 1 : 0;
    EXPECT_TRUE(asked.through_slot || (asked.inputs != nullptr && asked.form_inputs != nullptr &&
                                       json::json_write(*asked.inputs) == json::json_write(*asked.form_inputs)))
        << asked.key << ": " << asked.question;
  }
  EXPECT_GT(through_slots, 100u);
}

// A number of a question as written: a run of digits, with a fraction, that no letter, digit,
// "^" or "." touches (the 0 of "x0", the 3 of "x^3" and the 2 of "2x" are no such number).
struct WrittenNumber {
  std::size_t at;
  std::size_t length;
};

std::vector<WrittenNumber> written_numbers(std::string_view q) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto touching = [&](char c) {
    return digit(c) || c == '_' || c == '^' || c == '.' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  std::vector<WrittenNumber> numbers;
  for (std::size_t i = 0; i < q.size();) {
    if (!digit(q[i]) || (i > 0 && touching(q[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < q.size() && digit(q[end])) ++end;
    if (end + 1 < q.size() && q[end] == '.' && digit(q[end + 1]))
      for (++end; end < q.size() && digit(q[end]);) ++end;
    if (end >= q.size() || !touching(q[end]) || (q[end] == '.' && (end + 1 == q.size() || !digit(q[end + 1]))))
      numbers.push_back({i, end - i});
    i = end;
  }
  return numbers;
}

// The question with its number at n written otherwise.
std::string replaced(std::string_view q, const WrittenNumber& n, std::string_view text) {
  return std::string(q.substr(0, n.at)) + std::string(text) + std::string(q.substr(n.at + n.length));
}

// Whether the answer computed a result from exactly the form's documented inputs.
bool answered_with(const json::JsonValue& answer, const std::string& key, const json::JsonValue& inputs) {
  if (answer.find("answer") == nullptr || json::json_string_member(answer, "capability") != key) return false;
  const json::JsonValue* read = answer.find("inputs");
  if (read == nullptr || read->members().size() != inputs.members().size()) return false;
  return std::ranges::all_of(inputs.members(), [&](const json::JsonMember& expected) {
    const json::JsonValue* value = read->find(expected.key);
    return value != nullptr && ask::expected_values_match(*value, expected.value, false);
  });
}

// Every documented question written with one number otherwise: another value, a blank inside a
// number or one taken out between two, or a tail glued to a number ("2^2", "2x10", "2e5e", "2-",
// "2..", and "2!" before more text than a blank). None is the documented question, so none may be answered with
// its documented values; and a number with a tail is no number, so none is answered at all.
TEST(AskDocumentedForms, ANumberWrittenOtherwiseIsNeverTheFormsOwnValues) {
  const Model& model = la_get_model();
  std::size_t asked = 0;
  for (const json::JsonValue& entry : model.forms) {
    const std::string q(json::json_string_member(entry, "q"));
    const std::string key(json::json_string_member(entry, "key"));
    const json::JsonValue* inputs = entry.find("inputs");
    const bool solved = json::json_string_member(entry, "outcome") == "SOLVED" && inputs != nullptr;
    std::vector<std::string> other_values;
    std::vector<std::string> tailed;
    for (const WrittenNumber& n : written_numbers(q)) {
      const std::string text = q.substr(n.at, n.length);
      const std::size_t point = text.find('.');
      const std::string whole = text.substr(0, point);
      other_values.push_back(replaced(q, n, std::to_string(std::stoll(whole) + 1) +
                                               (point == std::string::npos ? "" : text.substr(point))));
      if (n.length > 1) other_values.push_back(replaced(q, n, text.substr(0, 1) + " " + text.substr(1)));
      // Sentence punctuation closes the question, or one sentence of it when a blank follows
      // one mark: there it is no tail.
      const bool closes = q.find_first_not_of(".?!", n.at + n.length) == std::string::npos;
      const bool blank_follows = n.at + n.length < q.size() && q[n.at + n.length] == ' ';
      for (std::string_view tail : {"^2", "x10", "e5e", "-", "..", "!"}) {
        if ((closes && (tail == ".." || tail == "!")) || (blank_follows && tail == "!")) continue;
        tailed.push_back(replaced(q, n, text + std::string(tail)));
      }
    }
    for (std::size_t k = 1; k + 1 < q.size(); ++k)
      if (q[k] == ' ' && std::isdigit(static_cast<unsigned char>(q[k - 1])) &&
          std::isdigit(static_cast<unsigned char>(q[k + 1])))
        other_values.push_back(q.substr(0, k) + q.substr(k + 1));
    if (solved)
      for (const std::string& other : other_values) {
        ++asked;
        const json::JsonValue answer = ask::ask_question(model, other);
        EXPECT_FALSE(answered_with(answer, key, *inputs)) << q << " written as " << other << ": " << json::json_write(answer);
      }
    for (const std::string& other : tailed) {
      ++asked;
      const json::JsonValue answer = ask::ask_question(model, other);
      EXPECT_EQ(answer.find("answer"), nullptr) << q << " written as " << other << ": " << json::json_write(answer);
    }
  }
  EXPECT_GT(asked, 1000u);
}

// The lists of a question as written: each Group token's text where it stands in the question,
// with the value it reads as.
struct WrittenList {
  std::size_t at;
  std::string text;
  json::JsonValue value;
};

std::vector<WrittenList> written_lists(const std::string& q) {
  std::vector<WrittenList> lists;
  std::size_t from = 0;
  for (const ask::Token& token : ask::tokenize(q)) {
    if (token.kind != ask::TokenKind::Group) continue;
    const std::size_t at = q.find(token.text, from);
    auto value = ask::read_group_value(token.text);
    if (at == std::string::npos || !value) continue;
    lists.push_back({at, token.text, std::move(*value)});
    from = at + token.text.size();
  }
  return lists;
}

// The question with its closing sentence mark written otherwise.
std::string closed_by(const std::string& q, std::string_view mark) {
  std::size_t end = q.size();
  while (end > 0 && (q[end - 1] == '.' || q[end - 1] == '?' || q[end - 1] == '!')) --end;
  return q.substr(0, end) + std::string(mark);
}

// A spelling of the table written on a list's text: "#" as 2 ("#th" as "3rd"), "ⁿ" as "²", "@" as
// the list again; marks glued to the list, words with a blank, and a word after the list also
// after a hyphen ("[1, 2]-inverse").
std::vector<std::string> written_on(const ask::OperationSpelling& spelling, const std::string& list) {
  std::string text(spelling.written);
  const auto replace_all = [&](std::string_view from, std::string_view to) {
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  };
  replace_all("#th", "3rd");
  replace_all("#", "2");
  replace_all("ⁿ", "²");
  replace_all("@", list);
  const bool word_first = std::isalpha(static_cast<unsigned char>(text.front())) != 0;
  const bool word_last = std::isalnum(static_cast<unsigned char>(text.back())) != 0;
  switch (spelling.place) {
    case ask::SpellingPlace::Marks: return {list + text};
    case ask::SpellingPlace::After:
      if (word_first) return {list + " " + text, list + "-" + text};
      return {list + text};
    case ask::SpellingPlace::GluedBefore: return {text + list};
    case ask::SpellingPlace::Before: return {text + (word_last ? " " : "") + list};
  }
  return {};
}

// The sanitizer build, some ten times slower at reading questions, writes each spelling on every
// fourth list in turn and without the other closing mark: each spelling still meets lists of every
// kind and every list meets a quarter of the spellings.
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kSpellingStride = 4;
constexpr bool kOtherClosingMarks = false;
#else
constexpr std::size_t kSpellingStride = 1;
constexpr bool kOtherClosingMarks = true;
#endif

// Where the symbols of the list inputs of a capability stand in a question: each Word token that
// is one, with its place in the text.
std::vector<std::size_t> written_symbols(const std::string& q, const pack::Procedure& procedure) {
  std::vector<std::size_t> at;
  std::size_t from = 0;
  for (const ask::Token& token : ask::tokenize(q)) {
    const std::size_t found = q.find(token.text, from);
    if (found == std::string::npos) continue;
    from = found + token.text.size();
    if (token.is_word() && std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) {
          return (in.type == "vector" || in.type == "matrix") && in.symbol == token.text;
        }))
      at.push_back(found);
  }
  return at;
}

// Texts that are no neutral neighbourhood of any input, "$" standing for it: a bracket that wraps
// it, a mark the operation table does not know, a word that is no word of any capability. Each
// input is written with one of them in turn, so that each meets inputs of every kind.
constexpr std::string_view kNotNeutral[] = {"($)", "$^H", "thrice $"};

std::string written_as(std::string_view text, std::string_view input) {
  std::string out(text);
  out.replace(out.find('$'), 1, input);
  return out;
}

// Every documented question with each spelling of the operation table written on each of its
// lists, also with its closing mark written otherwise, and with a text that is not neutral written
// on each of its lists and on each symbol of its capability's list inputs: the question asks about
// another matrix or vector, so none is answered with the form's own values.
TEST(AskDocumentedForms, AnOperationOnAListIsNeverAnsweredAsTheListItself) {
  const Model& model = la_get_model();
  const std::span<const ask::OperationSpelling> spellings = ask::operation_spellings();
  std::size_t asked = 0, lists = 0, symbols = 0;
  const auto never_answered = [&](const std::string& q, const std::string& key, const json::JsonValue& inputs,
                                  const std::string& other) {
    ++asked;
    const json::JsonValue answer = ask::ask_question(model, other);
    EXPECT_FALSE(answered_with(answer, key, inputs)) << q << " written as " << other << ": " << json::json_write(answer);
  };
  for (const json::JsonValue& entry : model.forms) {
    const std::string q(json::json_string_member(entry, "q"));
    const std::string key(json::json_string_member(entry, "key"));
    const json::JsonValue* inputs = entry.find("inputs");
    if (json::json_string_member(entry, "outcome") != "SOLVED" || inputs == nullptr) continue;
    if (const pack::Procedure* procedure = pack::lookup_named_record(model.procedures, key))
      for (std::size_t at : written_symbols(q, *procedure)) {
        const std::size_t length = q.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_", at) - at;
        const std::string_view text = kNotNeutral[symbols++ % std::size(kNotNeutral)];
        never_answered(q, key, *inputs, q.substr(0, at) + written_as(text, q.substr(at, length)) + q.substr(at + length));
      }
    for (const WrittenList& list : written_lists(q)) {
      const std::string before = q.substr(0, list.at), after = q.substr(list.at + list.text.size());
      never_answered(q, key, *inputs, before + written_as(kNotNeutral[lists % std::size(kNotNeutral)], list.text) + after);
      constexpr std::string_view kMarks[] = {">", ":", "?", "'"};
      ++lists;
      for (std::size_t s = lists % kSpellingStride; s < spellings.size(); s += kSpellingStride)
        for (const std::string& operated : written_on(spellings[s], list.text)) {
          const std::string question = before + operated + after;
          never_answered(q, key, *inputs, question);
          if (kOtherClosingMarks) never_answered(q, key, *inputs, closed_by(question, kMarks[s % std::size(kMarks)]));
        }
    }
  }
  EXPECT_GT(asked, 10000u / (2 * kSpellingStride));
  EXPECT_GT(symbols, 50u);
}

// The reading of a question as a whole: its outcome, capability, inputs and answer.
std::string reading_of(const json::JsonValue& answer) {
  std::string text;
  for (std::string_view member : {"outcome", "capability", "inputs", "answer"})
    if (const json::JsonValue* value = answer.find(member)) text += std::string(member) + "=" + json::json_write(*value) + " ";
  return text;
}

// A vector of a documented question written in angle brackets ("<3, 4>", "⟨3, 4⟩") reads exactly
// as in square brackets: the same outcome, capability, inputs and answer.
TEST(AskDocumentedForms, AVectorInAngleBracketsReadsAsInBrackets) {
  const Model& model = la_get_model();
  std::size_t angled = 0;
  for (const json::JsonValue& entry : model.forms) {
    const std::string q(json::json_string_member(entry, "q"));
    for (const WrittenList& list : written_lists(q)) {
      if (!list.text.starts_with("[") || ask::list_depth(list.value) != 1) continue;
      const std::string before = q.substr(0, list.at), after = q.substr(list.at + list.text.size());
      const std::string inside = list.text.substr(1, list.text.size() - 2);
      const std::string bracketed = reading_of(ask::ask_question(model, q));
      for (const auto& [open, close] : {std::pair{"<", ">"}, std::pair{"⟨", "⟩"}}) {
        ++angled;
        const std::string angle = before + open + inside + close + after;
        EXPECT_EQ(reading_of(ask::ask_question(model, angle)), bracketed) << q << " written as " << angle;
      }
    }
  }
  EXPECT_GT(angled, 50u);
}

}  // namespace
}  // namespace ask_forms_test
}  // namespace qv::la
