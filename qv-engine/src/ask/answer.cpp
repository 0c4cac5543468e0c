// Building the answer object. Keys keep the order in which they were first set; a complete reading
// is solved with engine_solve on the caller's thread and its Outcome written under "answer".
#include "ask/answer.hpp"

#include <fmt/format.h>

#include "ask/forms.hpp"
#include "engine/solve.hpp"

namespace qv::ask {

// Turns a reading of a question into the JSON object that is returned for it. answer_build labels
// the capability, writes what was understood, and then either stops with NEEDS_INPUT or runs the
// solver and adds its outcome. answer_refusal builds a smaller object with no reading behind it,
// and answer_set changes a member of an object already built. The functions share no state: the
// pack is only read, and each object is handed back by value.
json::JsonValue json_text(std::string_view text) { return json::JsonValue::string(std::string(text)); }

// Relations are searched before procedures, so a key present in both is labelled a formula. An
// unknown key gives an empty label, which answer_build then treats as not a formula.
CapabilityLabel capability_label(const pack::Pack& pack, std::string_view key) {
  for (const pack::Relation& relation : pack.relations)
    if (relation.key == key) return {relation.name, "formula"};
  for (const pack::Procedure& procedure : pack.procedures)
    if (procedure.key == key) return {procedure.name, "procedure"};
  return {};
}

// Capability and target are null and inputs is an empty object, so a reader finds these keys here
// as in a built answer.
json::JsonValue answer_refusal(std::string_view code, std::string_view message) {
  json::JsonValue answer = json::JsonValue::object();
  answer.append_member("outcome", json_text(code));
  answer.append_member("capability", json::JsonValue());
  answer.append_member("inputs", json::JsonValue::object());
  answer.append_member("target", json::JsonValue());
  answer.append_member("message", json_text(message));
  return answer;
}

// Keeps the order of the keys and does not drop duplicates; a key the pack lacks is still listed,
// with an empty name.
json::JsonValue alternatives_build(const pack::Pack& pack, std::span<const std::string> keys) {
  json::JsonValue list = json::JsonValue::array();
  for (const std::string& key : keys) {
    json::JsonValue item = json::JsonValue::object();
    item.append_member("capability", json_text(key));
    item.append_member("name", json_text(capability_label(pack, key).name));
    list.push(std::move(item));
  }
  return list;
}

// Overwriting through the found pointer keeps the member's place in the key order; only a new key
// goes to the end.
void answer_set(json::JsonValue& answer, std::string_view key, json::JsonValue value) {
  if (json::JsonValue* existing = answer.find(key)) *existing = std::move(value);
  else answer.append_member(std::string(key), std::move(value));
}

json::JsonValue answer_build(const pack::Pack& pack, const Reading& reading, std::string_view reading_label,
                             std::span<const std::string> alternatives) {
  const CapabilityLabel label = capability_label(pack, reading.key);
  const bool formula = label.kind == "formula";
  json::JsonValue inputs = json::JsonValue::object();
  for (const engine::NamedInput& input : reading.inputs) inputs.append_member(input.name, input_value_to_json(input.value));
  const json::JsonValue target = reading.target ? json_text(*reading.target) : json::JsonValue();
  json::JsonValue request = json::JsonValue::object();
  request.append_member("key", json_text(reading.key));
  // Passed as a copy, since the same object is moved into the answer further down; moving it here
  // would leave the answer's own inputs empty.
  request.append_member("inputs", inputs);
  // Only a formula is solved for a chosen target, so a procedure's request carries null even when
  // the answer's target names one. The engine_solve call below makes the same choice, and the two
  // must agree.
  request.append_member("target", formula ? target : json::JsonValue());

  json::JsonValue answer = json::JsonValue::object();
  answer.append_member("capability", json_text(reading.key));
  answer.append_member("name", json_text(label.name));
  answer.append_member("kind", json_text(label.kind));
  answer.append_member("inputs", std::move(inputs));
  answer.append_member("target", target);
  answer.append_member("request", std::move(request));
  answer.append_member("reading", json_text(reading_label));
  if (!alternatives.empty()) answer.append_member("alternatives", alternatives_build(pack, alternatives));

  if (!reading.complete()) {
    std::vector<std::string> parts;
    // With needs "a" and "b" and one unplaced value, the message's brackets hold "it needs: a, b;
    // 1 stated value(s) could not be placed", followed by any doubts.
    if (!reading.needs.empty()) parts.push_back("it needs: " + fmt::format("{}", fmt::join(reading.needs, ", ")));
    if (reading.unplaced > 0) parts.push_back(fmt::format("{} stated value(s) could not be placed", reading.unplaced));
    parts.insert(parts.end(), reading.doubts.begin(), reading.doubts.end());
    json::JsonValue needs = json::JsonValue::array();
    for (const std::string& need : reading.needs) needs.push(json_text(need));
    answer.append_member("outcome", json_text("NEEDS_INPUT"));
    answer.append_member("needs", std::move(needs));
    answer.append_member(
        "message", json_text(fmt::format("This looks like {}, but the question could not be read completely ({}). "
                                         "Check the inputs and solve it from the form.",
                                         label.name, fmt::join(parts, "; "))));
    // Returns before the solver runs, so an incomplete reading has "needs" but no "answer" member.
    return answer;
  }
  const engine::Outcome outcome =
      engine::engine_solve(pack, reading.key, reading.inputs, formula ? reading.target : std::nullopt);
  answer.append_member("outcome", json_text(outcome.outcome));
  answer.append_member("message", json_text(outcome.outcome == "SOLVED" ? label.name + "." : outcome.message));
  // Written for outcomes other than SOLVED too, so a caller must check "outcome" rather than the
  // presence of "answer".
  answer.append_member("answer", engine::outcome_to_json(outcome));
  return answer;
}

}  // namespace qv::ask
