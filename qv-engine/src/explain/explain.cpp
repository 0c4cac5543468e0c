// explain_fill, its placeholder reader and explain_format_value.
#include "explain/explain.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "num/float_text.hpp"
#include "num/parse_float.hpp"

namespace qv::explain {
namespace {

// Explanations write every number that is not whole to this many significant digits, and to as
// many more as tell apart two different inputs of one sentence (at most 17, which tell any two
// doubles apart): starting values 9007199254740992 and 9007199254740994 both read 9.0072e+15 at six,
// as though the user had typed one number twice. Computed values keep six: their last digits are
// rounding.
constexpr unsigned kExplainDigits = 6;
constexpr unsigned kDistinctDigitsMax = 17;

constexpr std::array<std::string_view, 4> kKinds = {"in", "out", "val", "unit"};

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier(std::string_view name) {
  if (name.empty() || !(is_ascii_letter(name.front()) || name.front() == '_')) return false;
  for (char c : name.substr(1))
    if (!(is_ascii_letter(c) || is_ascii_digit(c) || c == '_')) return false;
  return true;
}

// A whole float below 10^15 is written with all its digits (at most 15): six significant digits
// would show the length of (1234567, 0) as 1.23457e+06 and an exact determinant 5177542208 as
// 5.17754e+09. From 10^15 on a computed double no longer holds its last digit (one rounding in 2^52
// reaches it), so all of them would claim more than the value knows. A list or a sentence that holds
// one number written to six digits writes all its floats so: in full beside a rounded neighbour,
// 1000000000003 would read as larger than the 2-norm 1e+12 it rounds.
constexpr double kWholeDigitsBelow = 1e15;
constexpr unsigned kWholeDigitsMax = 15;

// A JSON number written with a point or an exponent, read as a double; the others are integers,
// exact at any length.
bool is_float_text(std::string_view text) { return text.find_first_of(".eE") != std::string_view::npos; }

// A number text that cannot be read (none can, once json_parse accepted it) counts as NaN.
double number_as_double(const json::JsonValue& number) {
  return num::coerce_parse_float(number.number_text()).value_or(std::numeric_limits<double>::quiet_NaN());
}

bool whole_in_full(double x) {
  return std::fabs(x) < kWholeDigitsBelow && static_cast<double>(static_cast<std::int64_t>(x)) == x;
}

// A float keeps the sign of its zero ("-0"), as the runtime prints it; an integer has no negative
// zero, so the integer text "-0" is "0". `rounded` is the count of significant digits of a value or
// sentence that writes its floats rounded, 0 for one whose floats are all written in full.
std::string number_text(double x, unsigned rounded) {
  return num::num_format_shown(rounded == 0 && whole_in_full(x) ? kWholeDigitsMax : std::max(rounded, kExplainDigits), x);
}

std::string format_number(const json::JsonValue& number, unsigned rounded) {
  const std::string text(number.number_text());
  if (is_float_text(text)) return number_text(number_as_double(number), rounded);
  return text == "-0" ? std::string("0") : text;
}

std::optional<std::string> format_complex(const json::JsonValue& re, const json::JsonValue& im, unsigned rounded) {
  if (!re.is_number() || !im.is_number()) return std::nullopt;
  const double imaginary = number_as_double(im);
  // A negative zero imaginary part keeps its sign, as the runtime prints complex numbers.
  const char* sign = std::signbit(imaginary) ? " - " : " + ";
  return number_text(number_as_double(re), rounded) + sign + number_text(std::fabs(imaginary), rounded) + "i";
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

// Some float of the value is written to six significant digits (it is not whole, or not below
// 10^15, or not a number at all), so that the value's list or sentence writes every float so.
// Recursion follows the value's own nesting, which json_parse bounds at 512 levels.
bool holds_rounded(const json::JsonValue& value) {
  switch (value.kind()) {
    case json::JsonValue::Kind::Number:
      return is_float_text(value.number_text()) && !whole_in_full(number_as_double(value));
    case json::JsonValue::Kind::Array:
      for (const json::JsonValue& item : value.items())
        if (holds_rounded(item)) return true;
      return false;
    case json::JsonValue::Kind::Object:
      for (const json::JsonMember& member : value.members())
        if (holds_rounded(member.value)) return true;
      return false;
    default:
      return false;
  }
}

std::optional<std::string> format_value(const json::JsonValue& value, unsigned rounded) {
  switch (value.kind()) {
    case json::JsonValue::Kind::Null:
      return std::nullopt;
    case json::JsonValue::Kind::Bool:
      return std::string(value.as_bool() ? "yes" : "no");
    case json::JsonValue::Kind::Number:
      return format_number(value, rounded);
    case json::JsonValue::Kind::String:
      return value.as_string();
    case json::JsonValue::Kind::Array: {
      std::string text = "[";
      bool first = true;
      for (const json::JsonValue& item : value.items()) {
        std::optional<std::string> element = format_value(item, rounded);
        if (!element) return std::nullopt;
        if (!first) text += ", ";
        text += *element;
        first = false;
      }
      return text + "]";
    }
    case json::JsonValue::Kind::Object: {
      if (const auto parts = complex_parts(value)) return format_complex(*parts->first, *parts->second, rounded);
      std::string text = "{";
      bool first = true;
      for (const json::JsonMember& member : value.members()) {
        std::optional<std::string> element = format_value(member.value, rounded);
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

// The end of the sentence that starts at `from`: just after a full stop that white space follows,
// or the end of the template. Placeholders hold no full stop, so none is cut.
std::size_t sentence_end(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find('.', from); at != std::string_view::npos; at = text.find('.', at + 1))
    if (at + 1 < text.size() && (text[at + 1] == ' ' || text[at + 1] == '\n')) return at + 1;
  return text.size();
}

struct Inputs {
  const json::JsonValue* inputs;
  const json::JsonValue* outputs;
};

// The entry a placeholder names: {in:X} in the inputs, {out:X} in the outputs, {val:X} and {unit:X}
// in the outputs and then the inputs.
const json::JsonValue* placeholder_entry(const Inputs& maps, const Placeholder& placeholder) {
  const json::JsonValue* entry =
      find_entry(placeholder.kind == "in" ? maps.inputs : maps.outputs, placeholder.name);
  if (entry == nullptr && (placeholder.kind == "val" || placeholder.kind == "unit"))
    entry = find_entry(maps.inputs, placeholder.name);
  return entry;
}

// The digits of the sentence's rounded floats: 0 when it writes every float in full; else six, or
// the fewest more that write the different floats its input placeholders hold (as numbers of their
// own) differently.
unsigned sentence_digits(std::string_view sentence, const Inputs& maps) {
  bool rounds = false;
  std::vector<double> numbers;
  for (std::size_t brace = sentence.find('{'); brace != std::string_view::npos; brace = sentence.find('{', brace + 1)) {
    const std::optional<Placeholder> placeholder = explain_read_placeholder(sentence.substr(brace + 1));
    if (!placeholder || placeholder->kind == "unit") continue;
    const json::JsonValue* entry = placeholder_entry(maps, *placeholder);
    const json::JsonValue* value = entry != nullptr && entry->is_object() ? entry->find("value") : nullptr;
    if (value == nullptr) continue;
    rounds = rounds || holds_rounded(*value);
    if (placeholder->kind == "in" && value->is_number() && is_float_text(value->number_text()))
      numbers.push_back(number_as_double(*value));
  }
  if (!rounds) return 0;
  unsigned digits = kExplainDigits;
  auto collide = [&] {
    for (std::size_t i = 0; i < numbers.size(); ++i)
      for (std::size_t j = i + 1; j < numbers.size(); ++j)
        if (numbers[i] != numbers[j] && number_text(numbers[i], digits) == number_text(numbers[j], digits)) return true;
    return false;
  };
  while (digits < kDistinctDigitsMax && collide()) ++digits;
  return digits;
}

// One sentence filled onto out; ok is cleared when a placeholder cannot be filled.
void fill_sentence(std::string_view rest, const Inputs& maps, std::string& out, bool& ok) {
  const unsigned rounded = sentence_digits(rest, maps);
  for (std::size_t brace = rest.find('{'); brace != std::string_view::npos; brace = rest.find('{')) {
    out.append(rest.substr(0, brace));
    rest.remove_prefix(brace + 1);
    const std::optional<Placeholder> placeholder = explain_read_placeholder(rest);
    if (!placeholder) {
      out.push_back('{');
      continue;
    }
    const json::JsonValue* entry = placeholder_entry(maps, *placeholder);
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
    std::optional<std::string> text = value != nullptr ? format_value(*value, rounded) : std::nullopt;
    if (!text) {
      ok = false;
      continue;
    }
    out += *text;
    if (!unit.empty()) out += ' ' + unit;
  }
  out.append(rest);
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
  const Inputs maps{object_member(context, "inputs"), object_member(context, "outputs")};
  std::string out;
  out.reserve(template_text.size() + 32);
  bool ok = true;
  for (std::size_t from = 0; from < template_text.size();) {
    const std::size_t end = sentence_end(template_text, from);
    fill_sentence(template_text.substr(from, end - from), maps, out, ok);
    from = end;
  }
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::string> explain_format_value(const json::JsonValue& value) {
  return format_value(value, holds_rounded(value) ? kExplainDigits : 0);
}

}  // namespace qv::explain
