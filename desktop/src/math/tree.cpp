// The validator of equation token trees, run by every consumer before a tree is laid out. It stops
// at the first fault, examining arguments in order and each node argument depth first.
//
// A node is a JSON array whose first element is its tag; n counts the arguments after the tag.
//   i k n o p r t   any n: argument 1 a string, further ones ignored       "{tag}: text"
//   s               any n: argument 1 a number that is a finite double        "s: em"
//   g               any n: argument 1 an array of nodes                        "g: row"
//   ^ _             n = 2: base and script nodes
//   ^_              n = 3: base, subscript and superscript nodes
//   a               n = 2: accent text, body node                             "a: text"
//   L               n = 3: operator text, lower and upper limit, each node or null   "L: text"
//   d               n = 3: left and right delimiter texts, body node          "d: text"
//   f               n >= 2: numerator and denominator nodes
//   q               n >= 1: radicand node, and an index node when n >= 2
//   m               n >= 3: rows of nodes ("m: rows", "m: row"), then two delimiter texts ("m: text")
// Anything else is "unknown node {tag} with {n} arguments"; a value that is not a node is
// "not a node: {value as compact JSON}".
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "math/math.hpp"
#include "py/error.hpp"

namespace qv::math {
namespace {

using json::JsonValue;
using Check = std::expected<void, std::string>;

Check fail(std::string message) { return std::unexpected(std::move(message)); }

bool is_text_tag(std::string_view tag) {
  return tag == "i" || tag == "k" || tag == "n" || tag == "o" || tag == "p" || tag == "r" || tag == "t";
}

bool is_finite_number(const JsonValue& value) {
  if (!value.is_number()) return false;
  const std::string text(value.number_text());
  double number = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number - number == 0.0;
}

Check validate(const JsonValue& value);

Check validate_each(std::span<const JsonValue> nodes) {
  for (const JsonValue& node : nodes) QV_TRY_VOID(validate(node));
  return {};
}

Check validate_limit(const JsonValue& value) { return value.is_null() ? Check{} : validate(value); }

Check validate(const JsonValue& value) {
  if (!value.is_array() || value.items().empty() || !value.items()[0].is_string())
    return fail("not a node: " + json::json_write(value));
  const std::span<const JsonValue> a = value.items();  // a[0] is the tag, a[k] argument k
  const std::string& tag = a[0].as_string();
  const std::size_t n = a.size() - 1;
  const auto text = [&tag] { return fail(fmt::format("{}: text", tag)); };
  if (is_text_tag(tag)) return n >= 1 && a[1].is_string() ? Check{} : text();
  if (tag == "s") return n >= 1 && is_finite_number(a[1]) ? Check{} : fail("s: em");
  if (tag == "g") return n >= 1 && a[1].is_array() ? validate_each(a[1].items()) : fail("g: row");
  if ((tag == "^" || tag == "_") && n == 2) return validate_each(a.subspan(1, 2));
  if (tag == "^_" && n == 3) return validate_each(a.subspan(1, 3));
  if (tag == "a" && n == 2) return a[1].is_string() ? validate(a[2]) : text();
  if (tag == "L" && n == 3) {
    if (!a[1].is_string()) return text();
    QV_TRY_VOID(validate_limit(a[2]));
    return validate_limit(a[3]);
  }
  if (tag == "d" && n == 3) return a[1].is_string() && a[2].is_string() ? validate(a[3]) : text();
  if (tag == "f" && n >= 2) return validate_each(a.subspan(1, 2));
  if (tag == "q" && n >= 1) return validate_each(a.subspan(1, n >= 2 ? 2 : 1));
  if (tag == "m" && n >= 3) {
    if (!a[1].is_array()) return fail("m: rows");
    for (const JsonValue& row : a[1].items()) {
      if (!row.is_array()) return fail("m: row");
      QV_TRY_VOID(validate_each(row.items()));
    }
    return a[2].is_string() && a[3].is_string() ? Check{} : text();
  }
  return fail(fmt::format("unknown node {} with {} arguments", tag, n));
}

}  // namespace

std::expected<void, std::string> math_validate_tree(const json::JsonValue& tree) { return validate(tree); }

}  // namespace qv::math
