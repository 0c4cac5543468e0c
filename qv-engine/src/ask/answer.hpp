// The reader's answer object (AskAnswer) and its parts: a refusal, a reading built into an answer
// (solved by the engine when complete), the alternatives, and the capability's label.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ask/reading.hpp"
#include "json/json.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

struct CapabilityLabel {
  std::string name;
  std::string kind;  // "formula", "procedure" or ""
};
CapabilityLabel capability_label(const pack::Pack& pack, std::string_view key);

// {"outcome", "capability": null, "inputs": {}, "target": null, "message"}.
json::JsonValue answer_refusal(std::string_view code, std::string_view message);

json::JsonValue alternatives_build(const pack::Pack& pack, std::span<const std::string> keys);

// The answer of a reading: its capability, inputs, target and request, then either NEEDS_INPUT
// with the needs and the reasons, or the engine's outcome under "answer".
json::JsonValue answer_build(const pack::Pack& pack, const Reading& reading, std::string_view reading_label,
                             std::span<const std::string> alternatives);

// Replaces a member's value in place, or appends the member.
void answer_set(json::JsonValue& answer, std::string_view key, json::JsonValue value);

json::JsonValue json_text(std::string_view text);

}  // namespace qv::ask
