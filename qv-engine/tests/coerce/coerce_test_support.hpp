// Helpers shared by the coercion tests: input values built tersely (a JSON text read the way a
// request's values are), declarations, and one expectation type for the three result shapes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "coerce/coerce.hpp"
#include "num/float_text.hpp"
#include "pyre/install.hpp"
#include "unicode/unicode.hpp"

namespace qv::coerce::test {

// Every coercion test runs with the regular-expression layer installed, as the program does.
class CoerceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pyre::pyre_install(); }
};

inline json::JsonValue parse(std::string_view text) {
  auto parsed = json::json_parse(text);
  EXPECT_TRUE(parsed.has_value()) << "bad JSON in a test: " << text;
  return parsed ? std::move(*parsed) : json::JsonValue();
}

// A JSON value as a request hands it over: a number as Int when its text is a 64-bit integer,
// else Float (NaN when not finite); a string as Text; everything else stays Json.
inline InputValue from_json(std::string_view text) {
  json::JsonValue v = parse(text);
  if (v.is_number()) {
    if (auto n = json_number_int64(v.number_text())) return InputValue(std::in_place_index<2>, *n);
    return InputValue(std::in_place_index<3>, json_number_finite(v.number_text()).value_or(std::nan("")));
  }
  if (v.is_string()) return InputValue(std::in_place_index<1>, v.as_string());
  return InputValue(std::in_place_index<0>, std::move(v));
}
// A JSON value kept as Json whatever its kind (a number with its text, a top-level string).
inline InputValue raw_json(std::string_view text) { return InputValue(std::in_place_index<0>, parse(text)); }
inline InputValue text(std::string_view t) { return InputValue(std::in_place_index<1>, std::string(t)); }
inline InputValue i64(std::int64_t n) { return InputValue(std::in_place_index<2>, n); }
inline InputValue f64(double x) { return InputValue(std::in_place_index<3>, x); }

inline InputSpec spec(std::string_view symbol, std::string_view type) {
  InputSpec s;
  s.symbol = symbol;
  s.type = type;
  return s;
}

// The tokens as the definition cuts them, one code point after another (an ill-formed byte is one):
// trimmed, one enclosing bracket pair removed, cut at ",", ";" and every White_Space.
inline std::vector<std::string_view> tokens_by_code_point(std::string_view text) {
  text = unicode::unicode_trim_white_space(text);
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unicode::CodePoint c = unicode::unicode_decode(text.substr(i));
    if (c.value == ',' || c.value == ';' || unicode::unicode_is_white_space(c.value)) {
      if (i > start) tokens.push_back(text.substr(start, i - start));
      start = i + c.length;
    }
    i += c.length;
  }
  if (text.size() > start) tokens.push_back(text.substr(start));
  return tokens;
}

// What a coercion should give: a typed value, a refusal with this message, or a refusal without one.
struct Shape {};
using Expected = std::variant<py::TypedInput, std::string, Shape>;

inline Expected says(std::string message) { return Expected(std::in_place_index<1>, std::move(message)); }
inline Expected shape() { return Expected(std::in_place_index<2>); }
inline Expected typed(py::TypedInput input) { return Expected(std::in_place_index<0>, std::move(input)); }
inline Expected vec(std::vector<double> v) { return typed(py::TypedInput(std::in_place_index<4>, std::move(v))); }
inline Expected mat(std::vector<std::vector<double>> m) { return typed(py::TypedInput(std::in_place_index<5>, std::move(m))); }
inline Expected edges(std::vector<py::InputEdge> e) { return typed(py::TypedInput(std::in_place_index<6>, std::move(e))); }
inline Expected int_of(std::int64_t n) { return typed(py::TypedInput(std::in_place_index<1>, n)); }
inline Expected text_of(std::string t) { return typed(py::TypedInput(std::in_place_index<2>, std::move(t))); }
inline Expected bool_of(bool b) { return typed(py::TypedInput(std::in_place_index<3>, b)); }

// A readable form of a typed value for failure reports.
inline std::string describe(const py::TypedInput& input) {
  auto floats = [](const std::vector<double>& xs) {
    std::string out = "[";
    for (std::size_t i = 0; i < xs.size(); ++i) out += (i ? ", " : "") + num::num_float_repr(xs[i]);
    return out + "]";
  };
  switch (py::typed_input_kind(input)) {
    case py::TypedInputKind::Float: return "Float " + num::num_float_repr(std::get<0>(input));
    case py::TypedInputKind::Int: return "Int " + std::to_string(std::get<1>(input));
    case py::TypedInputKind::Text: return "Text '" + std::get<2>(input) + "'";
    case py::TypedInputKind::Bool: return std::get<3>(input) ? "Bool true" : "Bool false";
    case py::TypedInputKind::Vector: return "Vector " + floats(std::get<4>(input));
    case py::TypedInputKind::Matrix: {
      std::string out = "Matrix [";
      for (const auto& row : std::get<5>(input)) out += floats(row);
      return out + "]";
    }
    case py::TypedInputKind::Edges: {
      std::string out = "Edges";
      for (const auto& e : std::get<6>(input))
        out += " (" + e.u + ", " + e.v + (e.weight ? ", " + num::num_float_repr(*e.weight) : "") + ")";
      return out;
    }
  }
  return "?";
}

inline std::string describe(const CoerceResult& got) {
  if (got) return describe(*got);
  if (!got.error().message) return "refusal without a message";
  return "refusal: " + *got.error().message;
}

inline std::string describe(const Expected& want) {
  if (want.index() == 0) return describe(std::get<0>(want));
  if (want.index() == 1) return "refusal: " + std::get<1>(want);
  return "refusal without a message";
}

inline bool matches(const CoerceResult& got, const Expected& want) {
  if (want.index() == 0) return got && *got == std::get<0>(want);
  if (got) return false;
  if (want.index() == 1) return got.error().message == std::get<1>(want);
  return !got.error().message.has_value();
}

}  // namespace qv::coerce::test
