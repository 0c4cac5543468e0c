// One input value of a request as the caller gave it (InputValue), the borrowed look at a value or
// a row item that the readers work on (InputRef), and the texts that messages show of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "json/json.hpp"

namespace qv::coerce {

// The variants in this order: Json (null, a boolean, a list or an object as sent; a number keeps
// its written text), Text (a JSON string or text typed by a user), Int, Float; index() is the
// InputValueKind. The same type as the engine's request values, so they pass through unconverted.
// Destroying a value releases what it owns, so no separate release call is needed.
enum class InputValueKind : std::uint8_t { Json, Text, Int, Float };
using InputValue = std::variant<json::JsonValue, std::string, std::int64_t, double>;

inline InputValueKind input_value_kind(const InputValue& value) { return static_cast<InputValueKind>(value.index()); }

// One item of an intermediate row (a vector before conversion, a matrix row, an edge row): the
// same four variants, except that a Json item points into the value being read instead of copying
// it, so that a deeply nested array costs no deep copy. A row never outlives the value it was
// read from.
using RowItem = std::variant<const json::JsonValue*, std::string, std::int64_t, double>;

// A borrowed look at an InputValue or a RowItem (Json, Text, Int, Float, in that order).
struct InputRef {
  using Data = std::variant<const json::JsonValue*, std::string_view, std::int64_t, double>;

  Data data;

  // Implicit, so that every reader and text takes either kind of value as it is.
  InputRef(const InputValue& value);
  InputRef(const RowItem& item);
  explicit InputRef(Data d) : data(d) {}

  InputValueKind kind() const noexcept { return static_cast<InputValueKind>(data.index()); }
  const json::JsonValue& json() const { return *std::get<0>(data); }
};

// The Python literal view of a JSON value: None, True, False; a number whose text is a signed
// 64-bit integer in decimal, any other number as its float's repr ("nan" when it is no finite
// float); strings quoted as Python quotes them; lists and objects written out. Walks deep values
// with a work list, never the call stack.
std::string json_py_repr(const json::JsonValue& value);

// The text shown after "got" in messages: Text quoted, Int in decimal, Float as its repr, Json as
// json_py_repr.
std::string input_repr(InputRef value);

// The plain text of a value, for choices, booleans and node names: Text itself, the rest as
// input_repr shows them.
std::string input_text(InputRef value);

// "[" + the input_repr of each item joined with ", " + "]".
std::string row_repr(std::span<const RowItem> row);

// The signed 64-bit integer that a JSON number's text spells exactly: an optional "-" and digits
// only, in range. "-0" reads as 0; "1.0", "1e3" and numbers past the range do not read.
std::optional<std::int64_t> json_number_int64(std::string_view text);

// The float of a JSON number's text when it is finite.
std::optional<double> json_number_finite(std::string_view text);

}  // namespace qv::coerce
