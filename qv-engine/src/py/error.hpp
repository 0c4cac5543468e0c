// The runtime's error value and result types: every runtime operation returns one of these, nothing is thrown.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace qv::py {

// Variants in their fixed order; ZeroDivision and Index carry no message, and Overflow only where
// Python words it (math.fsum's "intermediate overflow in fsum").
enum class PyErrorKind : std::uint8_t { Value, ZeroDivision, Overflow, Type, Key, Index, Unsupported, Other };

struct PyError {
  PyErrorKind kind = PyErrorKind::Other;
  std::string message;

  bool operator==(const PyError&) const = default;
};

inline PyError value_error(std::string message) { return {PyErrorKind::Value, std::move(message)}; }
inline PyError zero_division_error() { return {PyErrorKind::ZeroDivision, {}}; }
inline PyError overflow_error() { return {PyErrorKind::Overflow, {}}; }
inline PyError type_error(std::string message) { return {PyErrorKind::Type, std::move(message)}; }
inline PyError key_error(std::string message) { return {PyErrorKind::Key, std::move(message)}; }
inline PyError index_error() { return {PyErrorKind::Index, {}}; }
inline PyError unsupported_error(std::string message) { return {PyErrorKind::Unsupported, std::move(message)}; }
inline PyError other_error(std::string message) { return {PyErrorKind::Other, std::move(message)}; }

// "unsupported operand for " + the operator text: the shared type error of every operator.
inline PyError unsupported_operand(std::string_view op) {
  return type_error("unsupported operand for " + std::string(op));
}

// The message of every exact-integer limit (64-bit requirement, 2^32 exponents, 4,194,304-bit results).
inline constexpr std::string_view kBeyond64Bits = "an integer beyond 64 bits";

// The variant's name, as diagnostic reports print it.
std::string_view py_error_name(PyErrorKind kind);
// "Name(message)" or "Name" for the variants without a message.
std::string py_error_report(const PyError& error);

template <class T>
using PyResultOf = std::expected<T, PyError>;

// QV_TRY(name, expr): evaluates expr (any std::expected), returns its error from the enclosing function
// on failure, else binds the success value to `name`. A chain of fallible steps then reads like the
// algorithm: QV_TRY(p, entry(product, i, j)); QV_TRY(d, py::py_sub(p, expected));
#define QV_TRY_CONCAT_INNER(a, b) a##b
#define QV_TRY_CONCAT(a, b) QV_TRY_CONCAT_INNER(a, b)
#define QV_TRY_IMPL(tmp, name, expr)                                      \
  auto tmp = (expr);                                                      \
  if (!tmp) return std::unexpected(std::move(tmp).error());               \
  auto name = std::move(*tmp)
#define QV_TRY(name, expr) QV_TRY_IMPL(QV_TRY_CONCAT(qv_try_, __LINE__), name, expr)

// QV_TRY_VOID(expr): the same for a step whose success carries nothing of interest.
#define QV_TRY_VOID(expr)                                                                  \
  do {                                                                                     \
    auto qv_try_void = (expr);                                                             \
    if (!qv_try_void) return std::unexpected(std::move(qv_try_void).error());              \
  } while (false)

}  // namespace qv::py
