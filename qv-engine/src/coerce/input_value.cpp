// The texts of input values in messages (json_py_repr, input_repr, input_text, row_repr) and the
// two readings of a JSON number's text that they and the readers share.
#include "coerce/input_value.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "coerce/plain_decimal.hpp"
#include "num/float_text.hpp"
#include "num/parse_float.hpp"
#include "py/repr.hpp"

namespace qv::coerce {
namespace {

using json::JsonValue;

struct RefFromItem {
  InputRef::Data operator()(const JsonValue* v) const { return v; }
  InputRef::Data operator()(const std::string& s) const { return std::string_view(s); }
  InputRef::Data operator()(std::int64_t n) const { return n; }
  InputRef::Data operator()(double x) const { return x; }
};

struct RefFromValue {
  InputRef::Data operator()(const JsonValue& v) const { return &v; }
  InputRef::Data operator()(const std::string& s) const { return std::string_view(s); }
  InputRef::Data operator()(std::int64_t n) const { return n; }
  InputRef::Data operator()(double x) const { return x; }
};

void append_number(std::string& out, std::string_view text) {
  if (auto n = json_number_int64(text)) {
    out += std::to_string(*n);
  } else if (auto x = json_number_finite(text)) {
    out += num::num_float_repr(*x);
  } else {
    out += "nan";
  }
}

// One open list or object of the walk: the next child to write is `next`.
struct Open {
  const JsonValue* value;
  std::size_t next = 0;
};

}  // namespace

InputRef::InputRef(const InputValue& value) : data(std::visit(RefFromValue{}, value)) {}
InputRef::InputRef(const RowItem& item) : data(std::visit(RefFromItem{}, item)) {}

std::optional<std::int64_t> json_number_int64(std::string_view text) {
  std::int64_t n = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, n);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return n;
}

std::optional<double> json_number_finite(std::string_view text) {
  // A JSON number without an exponent is a plain decimal, read as the float syntax reads it.
  if (const std::optional<double> plain = detail::plain_decimal(text)) return plain;
  auto x = num::coerce_parse_float(text);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

std::string json_py_repr(const JsonValue& value) {
  std::string out;
  std::vector<Open> open;
  // Writes a scalar, or opens a container and leaves its children to the loop below.
  auto begin = [&](const JsonValue& v) {
    switch (v.kind()) {
      case JsonValue::Kind::Null: out += "None"; break;
      case JsonValue::Kind::Bool: out += v.as_bool() ? "True" : "False"; break;
      case JsonValue::Kind::Number: append_number(out, v.number_text()); break;
      case JsonValue::Kind::String: out += py::py_str_repr(v.as_string()); break;
      case JsonValue::Kind::Array: out += '['; open.push_back({&v}); break;
      case JsonValue::Kind::Object: out += '{'; open.push_back({&v}); break;
    }
  };
  begin(value);
  while (!open.empty()) {
    Open& top = open.back();
    const JsonValue& v = *top.value;
    const bool is_array = v.is_array();
    const std::size_t count = is_array ? v.items().size() : v.members().size();
    if (top.next == count) {
      out += is_array ? ']' : '}';
      open.pop_back();
      continue;
    }
    const std::size_t i = top.next++;
    if (i > 0) out += ", ";
    if (is_array) {
      begin(v.items()[i]);  // may grow `open`: `top` is not used after this
    } else {
      const json::JsonMember& m = v.members()[i];
      out += py::py_str_repr(m.key);
      out += ": ";
      begin(m.value);
    }
  }
  return out;
}

std::string input_repr(InputRef value) {
  switch (value.kind()) {
    case InputValueKind::Json: return json_py_repr(value.json());
    case InputValueKind::Text: return py::py_str_repr(std::get<1>(value.data));
    case InputValueKind::Int: return std::to_string(std::get<2>(value.data));
    case InputValueKind::Float: return num::num_float_repr(std::get<3>(value.data));
  }
  return {};
}

std::string input_text(InputRef value) {
  if (value.kind() == InputValueKind::Text) return std::string(std::get<1>(value.data));
  return input_repr(value);
}

std::string row_repr(std::span<const RowItem> row) {
  std::string out = "[";
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ", ";
    out += input_repr(row[i]);
  }
  out += ']';
  return out;
}

}  // namespace qv::coerce
