// explain_fill, its placeholder reader and explain_format_value.
#include "explain/explain.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "num/float_text.hpp"
#include "num/parse_float.hpp"

namespace qv::explain {
namespace {

// Explanations write every number that is not whole to this many significant digits.
constexpr unsigned kExplainDigits = 6;

constexpr std::array<std::string_view, 4> kKinds = {"in", "out", "val", "unit"};

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier(std::string_view name) {
  if (name.empty() || !(is_ascii_letter(name.front()) || name.front() == '_')) return false;
  for (char c : name.substr(1))
    if (!(is_ascii_letter(c) || is_ascii_digit(c) || c == '_')) return false;
  return true;
}

// Below 2^53 every whole number is a double, so such a number is written with all its digits (at
// most 16): six significant digits would show the length of (1234567, 0) as 1.23457e+06 and an
// exact determinant 5177542208 as 5.17754e+09. Beyond it doubles are no longer every integer, and
// the six digits say as much as the value does.
constexpr double kWholeDigitsBelow = 9007199254740992.0;
constexpr unsigned kWholeDigitsMax = 16;

std::string number_text(double x) {
  const bool whole = std::fabs(x) < kWholeDigitsBelow && static_cast<double>(static_cast<std::int64_t>(x)) == x;
  return num::num_format_sig(whole ? kWholeDigitsMax : kExplainDigits, x);
}

// A number text that cannot be read (none can, once json_parse accepted it) counts as NaN.
double number_as_double(const json::JsonValue& number) {
  return num::coerce_parse_float(number.number_text()).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::string format_number(const json::JsonValue& number) {
  const std::string text(number.number_text());
  if (text.find_first_of(".eE") != std::string::npos) return number_text(number_as_double(number));
  return text == "-0" ? std::string("0") : text;
}

std::optional<std::string> format_complex(const json::JsonValue& re, const json::JsonValue& im) {
  if (!re.is_number() || !im.is_number()) return std::nullopt;
  const double imaginary = number_as_double(im);
  // A negative zero imaginary part keeps its sign, as the runtime prints complex numbers.
  const char* sign = std::signbit(imaginary) ? " - " : " + ";
  return number_text(number_as_double(re)) + sign + number_text(std::fabs(imaginary)) + "i";
}

// The complex parts of an object that has exactly the members "re" and "im", in either order.
std::optional<std::pair<const json::JsonValue*, const json::JsonValue*>> complex_parts(const json::JsonValue& object) {
  const auto members = object.members();
  if (members.size() != 2) return std::nullopt;
  const json::JsonValue* re = object.find("re");
  const json::JsonValue* im = object.find("im");
  if (re == nullptr || im == nullptr) return std::nullopt;
  return std::pair{re, im};
}

const json::JsonValue* object_member(const json::JsonValue& context, std::string_view key) {
  const json::JsonValue* map = context.is_object() ? context.find(key) : nullptr;
  return map != nullptr && map->is_object() ? map : nullptr;
}

const json::JsonValue* find_entry(const json::JsonValue* map, std::string_view name) {
  return map != nullptr ? map->find(name) : nullptr;
}

std::string unit_text(const json::JsonValue& entry) {
  const json::JsonValue* unit = entry.find("unit");
  std::string text = unit == nullptr || unit->is_null() ? std::string()
                     : unit->is_string()                ? unit->as_string()
                                                        : json::json_write(*unit);
  return text == "1" ? std::string() : text;
}

}  // namespace

std::optional<Placeholder> explain_read_placeholder(std::string_view after_brace) {
  const std::size_t colon = after_brace.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind = after_brace.substr(0, colon);
  bool known = false;
  for (std::string_view candidate : kKinds) known = known || kind == candidate;
  if (!known) return std::nullopt;
  const std::size_t close = after_brace.find('}', colon + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view name = after_brace.substr(colon + 1, close - colon - 1);
  if (!is_identifier(name)) return std::nullopt;
  return Placeholder{kind, name, close + 1};
}

std::optional<std::string> explain_fill(std::string_view template_text, const json::JsonValue& context) {
  const json::JsonValue* inputs = object_member(context, "inputs");
  const json::JsonValue* outputs = object_member(context, "outputs");
  std::string out;
  out.reserve(template_text.size() + 32);
  bool ok = true;
  std::string_view rest = template_text;
  for (std::size_t brace = rest.find('{'); brace != std::string_view::npos; brace = rest.find('{')) {
    out.append(rest.substr(0, brace));
    rest.remove_prefix(brace + 1);
    const std::optional<Placeholder> placeholder = explain_read_placeholder(rest);
    if (!placeholder) {
      out.push_back('{');
      continue;
    }
    const json::JsonValue* entry = placeholder->kind == "in"    ? find_entry(inputs, placeholder->name)
                                   : placeholder->kind == "out" ? find_entry(outputs, placeholder->name)
                                                                : find_entry(outputs, placeholder->name);
    if (entry == nullptr && (placeholder->kind == "val" || placeholder->kind == "unit"))
      entry = find_entry(inputs, placeholder->name);
    rest.remove_prefix(placeholder->length);
    if (entry == nullptr || !entry->is_object()) {
      ok = false;
      continue;
    }
    const std::string unit = unit_text(*entry);
    if (placeholder->kind == "unit") {
      if (unit.empty()) ok = false;
      out += unit;
      continue;
    }
    const json::JsonValue* value = entry->find("value");
    std::optional<std::string> text = value != nullptr ? explain_format_value(*value) : std::nullopt;
    if (!text) {
      ok = false;
      continue;
    }
    out += *text;
    if (!unit.empty()) out += ' ' + unit;
  }
  out.append(rest);
  if (!ok) return std::nullopt;
  return out;
}

// Recursion follows the value's own nesting, which json_parse bounds at 512 levels.
std::optional<std::string> explain_format_value(const json::JsonValue& value) {
  switch (value.kind()) {
    case json::JsonValue::Kind::Null:
      return std::nullopt;
    case json::JsonValue::Kind::Bool:
      return std::string(value.as_bool() ? "yes" : "no");
    case json::JsonValue::Kind::Number:
      return format_number(value);
    case json::JsonValue::Kind::String:
      return value.as_string();
    case json::JsonValue::Kind::Array: {
      std::string text = "[";
      bool first = true;
      for (const json::JsonValue& item : value.items()) {
        std::optional<std::string> element = explain_format_value(item);
        if (!element) return std::nullopt;
        if (!first) text += ", ";
        text += *element;
        first = false;
      }
      return text + "]";
    }
    case json::JsonValue::Kind::Object: {
      if (const auto parts = complex_parts(value)) return format_complex(*parts->first, *parts->second);
      std::string text = "{";
      bool first = true;
      for (const json::JsonMember& member : value.members()) {
        std::optional<std::string> element = explain_format_value(member.value);
        if (!element) return std::nullopt;
        if (!first) text += ", ";
        text += member.key + ": " + *element;
        first = false;
      }
      return text + "}";
    }
  }
  return std::nullopt;
}

}  // namespace qv::explain
