// Short texts of numbers, complex values, lists and inputs for captions, headlines and labels.
#include "figures/labels.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "coerce/input_value.hpp"
#include "num/float_text.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// Turns numbers, JSON answer values and typed inputs into the short strings that figures print.
// Phrases, complex values and sample lines format their numbers through figures_number, while
// typed floats keep their repr. The JSON readers return none for a value they cannot use, and
// figures_value_phrase tries them in turn: number, complex, list, then short text. Nothing here
// keeps state between calls.
constexpr std::size_t kShortTextMax = 48;
constexpr std::size_t kPhraseListMax = 400;
constexpr std::size_t kPhraseListShown = 4;

// The leading space belongs to the suffix, so callers append it directly and an absent unit leaves
// no trailing blank.
std::string unit_suffix(std::string_view unit) {
  if (unit.empty() || unit == "1") return {};
  return " " + std::string(unit);
}

}  // namespace

std::string figures_number(double x) { return num::num_format_shown(kFigureDigits, x); }

std::string figures_number_within(double x, double resolution) {
  // 17 significant digits name every double exactly.
  constexpr unsigned kDigitsMax = 17;
  // Each round reads the text back and compares it with x. For 12345.6 and a resolution of 1, 4
  // digits give 12350, off by 4.4, so 5 digits are tried and 12346 is returned. The stop at 17
  // digits ends the loop even for a resolution of 0; a non-finite x returns in the first round
  // because its difference could never pass.
  for (unsigned digits = kFigureDigits;; ++digits) {
    std::string text = num::num_format_shown(digits, x);
    if (digits == kDigitsMax || !std::isfinite(x) || std::fabs(std::strtod(text.c_str(), nullptr) - x) <= resolution)
      return text;
  }
}

std::optional<double> figures_json_finite(const json::JsonValue& value) {
  if (!value.is_number()) return std::nullopt;
  return coerce::json_number_finite(value.number_text());
}

std::string figures_format_complex(double re, double im) {
  if (im == 0.0) return figures_number(re);
  std::string out = figures_number(re);
  // The sign goes into the operator and the magnitude comes from fabs, so (3, -2) reads "3 - 2i"
  // and not "3 + -2i".
  out += im < 0.0 ? " - " : " + ";
  out += figures_number(std::fabs(im));
  out += 'i';
  return out;
}

std::optional<std::pair<double, double>> figures_json_complex(const json::JsonValue& value) {
  if (value.is_object()) {
    const json::JsonValue* re = value.find("re");
    const json::JsonValue* im = value.find("im");
    if (re == nullptr || im == nullptr) return std::nullopt;
    const std::optional<double> r = figures_json_finite(*re);
    const std::optional<double> i = figures_json_finite(*im);
    if (!r || !i) return std::nullopt;
    return std::pair{*r, *i};
  }
  if (const std::optional<double> x = figures_json_finite(value)) return std::pair{*x, 0.0};
  return std::nullopt;
}

// One unusable element rejects the whole list, so positions in the result always match those in
// the input. An empty span gives an empty list rather than none; callers that need entries check
// for that first.
std::optional<std::vector<double>> figures_json_number_list(std::span<const json::JsonValue> elements) {
  std::vector<double> out;
  out.reserve(elements.size());
  for (const json::JsonValue& e : elements) {
    const std::optional<double> x = figures_json_finite(e);
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

std::optional<std::string> figures_json_short_text(const json::JsonValue& value) {
  if (value.is_bool()) return std::string(value.as_bool() ? "yes" : "no");
  // The limit counts Unicode characters, not bytes, and a longer string is refused rather than
  // cut.
  if (value.is_string() && unicode::unicode_length(value.as_string()) <= kShortTextMax) return value.as_string();
  return std::nullopt;
}

std::optional<std::string> figures_value_phrase(const AnswerValue& value) {
  const std::string head = value.symbol + " = ";
  // Plain numbers must be tried before figures_json_complex, which also accepts them as (x, 0) but
  // whose branch writes no unit.
  if (const std::optional<double> x = figures_json_finite(value.value))
    return head + figures_number(*x) + unit_suffix(value.unit);
  if (const auto c = figures_json_complex(value.value)) return head + figures_format_complex(c->first, c->second);
  if (value.value.is_array()) {
    const std::span<const json::JsonValue> items = value.value.items();
    if (items.empty() || items.size() > kPhraseListMax) return std::nullopt;
    const std::optional<std::vector<double>> numbers = figures_json_number_list(items);
    if (!numbers) return std::nullopt;
    std::string out = head + "[";
    for (std::size_t i = 0; i < numbers->size() && i < kPhraseListShown; ++i) {
      if (i > 0) out += ", ";
      out += figures_number((*numbers)[i]);
    }
    // The size check covers the whole list, so five numbers show four and then the ellipsis.
    if (numbers->size() > kPhraseListShown) out += ", ...";
    out += "]";
    return out + unit_suffix(value.unit);
  }
  if (const std::optional<std::string> text = figures_json_short_text(value.value)) return head + *text;
  return std::nullopt;
}

std::optional<std::string> figures_input_text(const engine::InputValue& value) {
  switch (engine::input_value_kind(value)) {
    case engine::InputValueKind::Text: return std::get<std::string>(value);
    case engine::InputValueKind::Int: return std::to_string(std::get<std::int64_t>(value));
    case engine::InputValueKind::Float: return num::num_float_repr(std::get<double>(value));
    case engine::InputValueKind::Json: {
      const json::JsonValue& json = std::get<json::JsonValue>(value);
      // Booleans read as typed here, unlike the "yes" and "no" that figures_json_short_text writes
      // for answers.
      if (json.is_bool()) return std::string(json.as_bool() ? "true" : "false");
      if (json.is_string()) return json.as_string();
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::vector<std::string> figures_sample_lines(std::span<const std::string> labels,
                                              std::span<const std::optional<double>> values) {
  std::vector<std::string> lines;
  const std::size_t n = std::min(labels.size(), values.size());
  lines.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    lines.push_back(labels[i] + ": " + (values[i] ? figures_number(*values[i]) : std::string("no answer")));
  return lines;
}

}  // namespace qv::figures
