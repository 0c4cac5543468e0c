// Helpers shared by the math module's tests: building argument values tersely and matching a
// result by kind and exact content (a Float by its bits, so the sign of a zero counts).
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/records.hpp"
#include "py/value.hpp"

namespace qv::pymath::test {

using py::Mpz;
using py::PyError;
using py::PyErrorKind;
using py::PyResult;
using py::Value;
using py::ValueKind;

// Supplies the short builders that test tables use for arguments and wanted results, and the
// matchers that judge them. A table builds both columns with these helpers, calls the function
// under test and passes the two results to same_result, which falls back on describe for its
// failure text. Tests that work on bare doubles use same_double for identical bits or ulp_distance
// for a tolerance.
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kPi = 3.141592653589793;

inline Value f(double x) { return Value::float64(x); }
inline Value i(std::int64_t n) { return Value::int64(n); }
inline Value b(bool flag) { return Value::boolean(flag); }
inline Value c(double re, double im) { return Value::complex(re, im); }
inline Value text(std::string_view s) { return py::make_str(s); }

inline Mpz mpz_of(std::string_view decimal) {
  Mpz z;
  // mpz_set_str needs a terminated string, which a string_view does not promise, hence the copy.
  // It returns 0 only when the whole text is a valid number.
  EXPECT_EQ(mpz_set_str(z.get(), std::string(decimal).c_str(), 10), 0) << decimal;
  return z;
}
// sign * base^exponent + add, as an integer Value (Int or BigInt).
inline Value power(unsigned long base, unsigned long exponent, long add = 0, int sign = 1) {
  Mpz z;
  mpz_ui_pow_ui(z.get(), base, exponent);
  // GMP's small-operand calls take unsigned values, so a negative add is subtracted by its size.
  if (add >= 0) mpz_add_ui(z.get(), z.get(), static_cast<unsigned long>(add));
  else mpz_sub_ui(z.get(), z.get(), static_cast<unsigned long>(-add));
  // The negation comes last and covers add as well: power(2, 70, 5, -1) is -(2^70 + 5), not -2^70
  // + 5.
  if (sign < 0) mpz_neg(z.get(), z.get());
  return py::int_normalise(std::move(z));
}
inline Value big(std::string_view decimal) { return py::int_normalise(mpz_of(decimal)); }
inline Value fraction(const Value& numerator, const Value& denominator) {
  // Anything that is not an Int is read as a BigInt, so callers must pass one of these two kinds.
  auto part = [](const Value& v) { return v.is(ValueKind::Int) ? Mpz(v.int_value()) : Mpz(py::bigint_value(v)); };
  // Named locals keep the integers alive while from_parts reads them through get().
  const Mpz n = part(numerator), d = part(denominator);
  return py::make_fraction(py::Rational::from_parts(n.get(), d.get()));
}
inline Value fraction(std::int64_t n, std::int64_t d) { return fraction(i(n), i(d)); }
inline Value list(std::vector<Value> items) { return py::make_list(std::move(items)); }

inline PyResult fails(PyErrorKind kind, std::string message = {}) {
  return std::unexpected(PyError{kind, std::move(message)});
}
inline PyResult domain_error() { return fails(PyErrorKind::Value, "math domain error"); }
// The message is empty, and it is compared too.
inline PyResult overflow() { return fails(PyErrorKind::Overflow); }
inline PyResult not_a_number() { return fails(PyErrorKind::Type, "a number is required"); }

inline bool same_double(double x, double y) {
  // NaNs can differ in their bits, so any two count as equal.
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
  return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

inline std::string show_double(double x) {
  char out[64];
  // Seventeen digits identify a double uniquely and %a shows it exactly, so neighbouring values
  // never print alike.
  std::snprintf(out, sizeof out, "%.17g (%a)", x, x);
  return out;
}

// A text of the kinds these tests produce, for failure messages only.
inline std::string describe(const PyResult& r) {
  if (!r) return "error " + py::py_error_report(r.error());
  const Value& v = *r;
  switch (v.kind()) {
    case ValueKind::Bool: return v.flag() ? "Bool True" : "Bool False";
    case ValueKind::Int: return "Int " + std::to_string(v.int_value());
    case ValueKind::BigInt: return "BigInt " + py::mpz_decimal_text(py::bigint_value(v));
    case ValueKind::Float: return "Float " + show_double(v.float_value());
    case ValueKind::Complex: return "Complex " + show_double(v.re()) + ", " + show_double(v.im());
    default: return std::string(py::py_type_name(v.kind()));
  }
}

// Same error (variant and message), or same kind and exact value.
inline ::testing::AssertionResult same_result(const PyResult& got, const PyResult& want) {
  // Stays false unless a branch proves a match, so an Int 1 against a Float 1.0 fails on kind
  // alone.
  bool same = false;
  if (!want || !got) {
    same = !want && !got && got.error() == want.error();
  } else if (got->kind() == want->kind()) {
    const Value& g = *got;
    const Value& w = *want;
    switch (w.kind()) {
      case ValueKind::Bool: same = g.flag() == w.flag(); break;
      case ValueKind::Int: same = g.int_value() == w.int_value(); break;
      case ValueKind::BigInt: same = mpz_cmp(py::bigint_value(g), py::bigint_value(w)) == 0; break;
      case ValueKind::Float: same = same_double(g.float_value(), w.float_value()); break;
      case ValueKind::Complex: same = same_double(g.re(), w.re()) && same_double(g.im(), w.im()); break;
      // Other kinds, such as a list, never match, even against themselves.
      default: break;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << describe(got) << ", want " << describe(want);
}

// The number of doubles from a to b (0 when equal, +0 and -0 equal); both finite.
inline std::uint64_t ulp_distance(double a, double b) {
  // Maps doubles to integers in numeric order, so that neighbours differ by 1. Both zeros map to
  // 0, the smallest positive double to 1 and the smallest negative to -1, which puts those two at
  // distance 2.
  auto ordinal = [](double d) {
    const auto bits = std::bit_cast<std::int64_t>(d);
    return bits < 0 ? -(bits & std::numeric_limits<std::int64_t>::max()) : bits;
  };
  const std::int64_t oa = ordinal(a), ob = ordinal(b);
  // Taking the smaller from the larger in unsigned arithmetic avoids the signed overflow that two
  // large values of opposite sign would cause.
  return oa > ob ? static_cast<std::uint64_t>(oa) - static_cast<std::uint64_t>(ob)
                 : static_cast<std::uint64_t>(ob) - static_cast<std::uint64_t>(oa);
}

}  // namespace qv::pymath::test
