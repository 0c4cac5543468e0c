// The entry points of the worked explanations: filling a template from an answer, and the display
// text of one answer value. The explanations are not built yet: until they are, both give their
// empty outcome (no template fills, no value has a display text).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace qv::explain {

// The template with its placeholders filled from the explanation answer object
// {"inputs": {symbol: {"value", "unit"}}, "outputs": {symbol: {"value", "unit"}}}, or the reason it
// cannot be filled (a placeholder naming a symbol the object does not hold as an object entry).
// For now every template fails, so no explanation is ever produced.
std::expected<std::string, std::string> explain_fill(std::string_view template_text,
                                                     const json::JsonValue& answer_object);

// The display text of one answer value, or none when the value has no display form (callers then
// show its compact JSON). For now always none.
std::optional<std::string> explain_format_value(const json::JsonValue& value);

}  // namespace qv::explain
