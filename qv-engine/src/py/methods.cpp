// The method dispatcher: the kind's branch, the shared argument readers, the unknown-name failures,
// conjugate of the number kinds, and the hand-over of Pattern, Match, Expr and Poly methods to the
// entries their modules install.
#include "py/methods.hpp"

#include <optional>

#include "py/extension.hpp"

namespace qv::py {
namespace {

bool is_number_kind(ValueKind k) {
  switch (k) {
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float:
    case ValueKind::Complex:
    case ValueKind::Fraction: return true;
    default: return false;
  }
}

PyResult fail(PyError error) { return std::unexpected(std::move(error)); }

// search, fullmatch and findall check their text here, so that the regex module's entry always
// receives a Str: no argument fails with the name and "()", anything but a Str with "a str is
// required". Every other name goes to the entry unchecked.
std::optional<PyError> pattern_text_failure(std::string_view name, std::span<const Value> args) {
  if (name != "search" && name != "fullmatch" && name != "findall") return std::nullopt;
  if (args.empty()) return type_error(std::string(name) + "()");
  if (!args[0].is(ValueKind::Str)) return type_error("a str is required");
  return std::nullopt;
}

}  // namespace

PyError unknown_method(ValueKind kind, std::string_view name) {
  std::string_view prefix = "method .";
  switch (kind) {
    case ValueKind::Str: prefix = "str."; break;
    case ValueKind::Set: prefix = "method set."; break;
    case ValueKind::Pattern: prefix = "re."; break;
    case ValueKind::Match: prefix = "Match."; break;
    case ValueKind::Expr: prefix = "expression method ."; break;
    case ValueKind::Poly: prefix = "polynomial method ."; break;
    default: break;
  }
  std::string text(prefix);
  text += name;
  return unsupported_error(std::move(text));
}

PyResult method_arg(std::span<const Value> args, std::size_t index, std::string_view method) {
  if (index >= args.size()) return fail(type_error(std::string(method) + "() missing an argument"));
  return args[index];
}

PyResultOf<std::string> method_str_arg(std::span<const Value> args, std::size_t index) {
  if (index >= args.size()) return std::unexpected(type_error("missing argument"));
  if (!args[index].is(ValueKind::Str)) return std::unexpected(type_error("a str is required"));
  return std::string(str_view(args[index]));
}

PyResult conjugate(const Value& receiver) {
  switch (receiver.kind()) {
    case ValueKind::Bool: return Value::int64(receiver.flag() ? 1 : 0);
    // Negation flips the sign bit alone, also of a zero or a NaN imaginary part.
    case ValueKind::Complex: return Value::complex(receiver.re(), -receiver.im());
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float:
    case ValueKind::Fraction: return receiver;
    default: return py_call_method(receiver, "conjugate", {});
  }
}

PyResult py_call_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  const ValueKind kind = receiver.kind();
  if (is_number_kind(kind)) {
    if (name == "conjugate") return conjugate(receiver);
    return fail(unknown_method(kind, name));
  }
  switch (kind) {
    case ValueKind::Str: return str_method(receiver, name, args);
    case ValueKind::List: return list_method(receiver, name, args);
    case ValueKind::Dict: return dict_method(receiver, name, args);
    case ValueKind::Set: return set_method(receiver, name, args);
    case ValueKind::Pattern:
    case ValueKind::Match:
    case ValueKind::Expr:
    case ValueKind::Poly: {
      if (kind == ValueKind::Pattern) {
        if (auto failure = pattern_text_failure(name, args)) return fail(std::move(*failure));
      }
      const auto index = static_cast<std::size_t>(kind) - static_cast<std::size_t>(ValueKind::Pattern);
      if (auto* entry = extension_paths().object_method[index]) {
        if (std::optional<PyResult> answered = entry(receiver, name, args)) return std::move(*answered);
      }
      return fail(unknown_method(kind, name));
    }
    default: return fail(unknown_method(kind, name));  // None, Tuple, Function, Mpf: no methods
  }
}

}  // namespace qv::py
