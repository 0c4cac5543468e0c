// Typed inputs to Values and Values to JSON. Floats are written with the JSON number text (never
// "-0.0"), integers digit for digit, containers as arrays and objects in their own order.
#include "py/json_bridge.hpp"

#include <cmath>
#include <string>
#include <unordered_map>

#include "num/float_text.hpp"
#include "py/convert.hpp"
#include "py/records.hpp"
#include "py/reentry_guard.hpp"
#include "py/repr.hpp"

namespace qv::py {
namespace {

using json::JsonMember;
using json::JsonValue;

std::vector<Value> floats_list_items(const std::vector<double>& xs) {
  std::vector<Value> items;
  items.reserve(xs.size());
  for (double x : xs) items.push_back(Value::float64(x));
  return items;
}

// JSON has no way to write a container that holds itself, so one met again inside itself, or nested
// beyond kMaxNesting, becomes null.
struct Converting;
using ConvertingGuard = ReentryGuard<Converting>;

JsonValue float_json(double x) {
  if (!std::isfinite(x)) return JsonValue();
  // The text in place: a JSON value keeps it inline, so a long list of floats allocates per number
  // only its value.
  return JsonValue::number(num::num_json_float_chars(x).view());
}

JsonValue array_json(std::span<const Value> items) { return JsonValue::array(py_to_json_items(items)); }

JsonValue seq_json(const Value& v) {
  ConvertingGuard guard(v.header());
  if (!guard.entered()) return JsonValue();
  SeqRecord& r = seq_record(v);
  SharedBorrow borrow(r);
  require_borrow(borrow);
  return array_json(r.items);
}

JsonValue tuple_json(const Value& v) {
  ConvertingGuard guard(v.header());
  if (!guard.entered()) return JsonValue();
  return array_json(tuple_items(v));
}

JsonValue dict_json(const Value& v) {
  ConvertingGuard guard(v.header());
  if (!guard.entered()) return JsonValue();
  DictRecord& d = dict_record(v);
  SharedBorrow borrow(d);
  require_borrow(borrow);
  std::vector<JsonMember> members;
  members.reserve(d.items.size());
  std::unordered_map<std::string, std::size_t> place;  // key text -> index in members
  for (const auto& [key, value] : d.items) {
    std::string text = py_str(key);
    JsonValue converted = py_to_json(value);
    auto [at, inserted] = place.try_emplace(text, members.size());
    if (inserted)
      members.push_back({std::move(text), std::move(converted)});
    else
      members[at->second].value = std::move(converted);
  }
  return JsonValue::object(std::move(members));
}

// An Expr with a finite numeric value and no free symbols is a number; anything else is its printed
// form. The numeric value comes from the symbolic module's float conversion, which refuses an
// expression with free symbols.
JsonValue expr_json(const Value& v) {
  if (auto x = py_as_f64(v); x && std::isfinite(*x)) return JsonValue::number(num::num_json_float_text(*x));
  return JsonValue::string(py_repr(v));
}

// A Poly is written as its expression form, the first argument of its repr
// "Poly(<expression>, <generator>, domain='QQ')"; the generator is a bare name, so the last ", "
// before the domain separates it.
JsonValue poly_json(const Value& v) {
  constexpr std::string_view kOpen = "Poly(", kClose = ", domain='QQ')";
  std::string text = py_repr(v);
  std::string_view inner = text;
  if (inner.starts_with(kOpen) && inner.ends_with(kClose)) {
    inner = inner.substr(kOpen.size(), inner.size() - kOpen.size() - kClose.size());
    if (auto cut = inner.rfind(", "); cut != std::string_view::npos)
      return JsonValue::string(std::string(inner.substr(0, cut)));
  }
  return JsonValue::string(std::move(text));
}

}  // namespace

Value py_from_input(const TypedInput& input) {
  switch (typed_input_kind(input)) {
    case TypedInputKind::Float: return Value::float64(std::get<double>(input));
    case TypedInputKind::Int: return Value::int64(std::get<std::int64_t>(input));
    case TypedInputKind::Text: return make_str(std::get<std::string>(input));
    case TypedInputKind::Bool: return Value::boolean(std::get<bool>(input));
    case TypedInputKind::Vector: return make_list(floats_list_items(std::get<InputVector>(input)));
    case TypedInputKind::Matrix: {
      const auto& rows = std::get<InputMatrix>(input);
      std::vector<Value> items;
      items.reserve(rows.size());
      for (const auto& row : rows) items.push_back(make_list(floats_list_items(row)));
      return make_list(std::move(items));
    }
    case TypedInputKind::Edges: {
      const auto& edges = std::get<InputEdges>(input);
      std::vector<Value> items;
      items.reserve(edges.size());
      for (const auto& e : edges) {
        std::vector<Value> parts{make_str(e.u), make_str(e.v)};
        if (e.weight) parts.push_back(Value::float64(*e.weight));
        items.push_back(make_tuple(std::move(parts)));
      }
      return make_list(std::move(items));
    }
  }
  return Value::none();
}

std::vector<JsonValue> py_to_json_items(std::span<const Value> items) {
  std::vector<JsonValue> out;
  out.reserve(items.size());
  for (const Value& item : items) out.push_back(py_to_json(item));
  return out;
}

JsonValue py_to_json(const Value& v) {
  switch (v.kind()) {
    case ValueKind::None: return JsonValue();
    case ValueKind::Bool: return JsonValue::boolean(v.flag());
    case ValueKind::Int: return JsonValue::number(std::to_string(v.int_value()));
    case ValueKind::BigInt:
      if (auto text = bigint_decimal_text(bigint_value(v))) return JsonValue::number(std::move(*text));
      return JsonValue();
    case ValueKind::Float: return float_json(v.float_value());
    case ValueKind::Complex: {
      std::vector<JsonMember> parts;
      parts.push_back({"re", float_json(v.re())});
      parts.push_back({"im", float_json(v.im())});
      return JsonValue::object(std::move(parts));
    }
    case ValueKind::Fraction: return float_json(fraction_value(v).to_double());
    case ValueKind::Str: return JsonValue::string(std::string(str_view(v)));
    case ValueKind::List:
    case ValueKind::Set: return seq_json(v);
    case ValueKind::Tuple: return tuple_json(v);
    case ValueKind::Dict: return dict_json(v);
    case ValueKind::Function:
    case ValueKind::Pattern:
    case ValueKind::Match: return JsonValue();
    case ValueKind::Expr: return expr_json(v);
    case ValueKind::Poly: return poly_json(v);
    case ValueKind::Mpf: return float_json(mpf_to_f64(v));
  }
  return JsonValue();
}

}  // namespace qv::py
