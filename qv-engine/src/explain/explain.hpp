// The worked explanations: a capability's template filled from an answer, and the display text of
// one answer value. Both are pure: a template that cannot be filled, or a value without a display
// form, gives nothing and no message.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace qv::explain {

// One placeholder {kind:name} as read after its opening brace; length covers kind, colon, name and
// the closing brace (not the opening brace). kind is one of "in", "out", "val", "unit"; name is an
// ASCII identifier.
struct Placeholder {
  std::string_view kind;
  std::string_view name;
  std::size_t length = 0;
};

// The placeholder that starts right after an opening brace, or none: exactly a kind, a colon, an
// identifier and a closing brace, with nothing else (no blanks) between them.
std::optional<Placeholder> explain_read_placeholder(std::string_view after_brace);

// The template with every placeholder filled from the explain context
// {"inputs": {symbol: {"value", "unit"}}, "outputs": {symbol: {"value", "unit"}}}, or none when any
// placeholder cannot be given a text (so a half-filled sentence is never shown). {in:X} reads the
// inputs, {out:X} the outputs, {val:X} and {unit:X} the outputs and then the inputs; a value is
// followed by its unit unless that is empty or "1"; {unit:X} fails on an empty unit. Text that only
// resembles a placeholder is copied unchanged. The values of one sentence (up to a full stop and
// white space) share the rule of explain_format_value for their floats.
std::optional<std::string> explain_fill(std::string_view template_text, const json::JsonValue& context);

// The display text of one answer value, or none when it (or anything inside it) has none: null has
// none; booleans are "yes"/"no"; an integer's text is kept exactly ("-0" becomes "0"); a float is
// written with all its digits when it is whole and below 10^15 in magnitude (1234567.0 is
// "1234567"), else to 6 significant digits, a negative zero as "-0"; a text is itself; a list is
// "[a, b]"; {"re", "im"} is a complex number "1 - 2i" whose parts follow the same rule (none unless
// both parts are numbers); any other object "{k: v, ...}". A value holding one float written to six
// digits writes all its floats so ([1e+06, 0.5], not [1000000, 0.5]); explain_fill applies the
// same rule to each sentence of a template.
std::optional<std::string> explain_format_value(const json::JsonValue& value);

}  // namespace qv::explain
