// Method calls: py_call_method picks a branch by the receiver's kind and a body by the method's
// name, from the small fixed tables of the number, text and container kinds, or hands the call to
// the module of a Pattern, Match, Expr or Poly. There is no attribute lookup and no bound method.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "py/records.hpp"

namespace qv::py {

// Calls the method `name` (compared exactly) on `receiver`. A name the kind does not have fails
// PyError::Unsupported with the kind's text (see unknown_method). Mutating methods change the
// receiver's shared record, so every alias sees the change; a failure leaves the receiver as it was.
PyResult py_call_method(const Value& receiver, std::string_view name, std::span<const Value> args);

// A clone of args[index]; PyError::Type method + "() missing an argument" when there is none.
PyResult method_arg(std::span<const Value> args, std::size_t index, std::string_view method);
// The text of args[index]; PyError::Type "missing argument" when there is none, "a str is
// required" when it is not a Str.
PyResultOf<std::string> method_str_arg(std::span<const Value> args, std::size_t index);

// conjugate of a number: Bool gives its Int, a Complex flips the sign bit of its imaginary part
// (so 0.0 becomes -0.0), the other number kinds give themselves; any other kind fails as a method
// name it does not have.
PyResult conjugate(const Value& receiver);

// The text without its trailing White_Space characters: a view into the same bytes.
std::string_view str_trim_end(std::string_view text);

// The Unsupported failure of a name that a kind does not have: "str." + name for a Str,
// "method set." + name for a Set, "re." + name for a Pattern, "Match." + name for a Match,
// "expression method ." + name for an Expr, "polynomial method ." + name for a Poly, and
// "method ." + name for every other kind.
PyError unknown_method(ValueKind kind, std::string_view name);

// ---- the branches behind py_call_method ---------------------------------------------------------

PyResult str_method(const Value& receiver, std::string_view name, std::span<const Value> args);
PyResult list_method(const Value& receiver, std::string_view name, std::span<const Value> args);
PyResult dict_method(const Value& receiver, std::string_view name, std::span<const Value> args);
PyResult set_method(const Value& receiver, std::string_view name, std::span<const Value> args);

// One row of a branch's method table. Lookup compares a name's length, then its bytes, with each
// row in turn; a kind has at most a few dozen names, so a scan beats building any index.
template <class Body>
struct MethodEntry {
  std::string_view name;
  Body body;
};

template <class Body, std::size_t N>
Body find_method(const MethodEntry<Body> (&table)[N], std::string_view name) {
  for (const auto& entry : table)
    if (entry.name.size() == name.size() && entry.name == name) return entry.body;
  return nullptr;
}

}  // namespace qv::py
