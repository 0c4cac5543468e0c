// abs, int, float, complex, .real and .imag: Python's results on the number tower, with the
// refusals and the fixed messages of this runtime. None of them counts a work step.
#include "py/numeric_builtins.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "num/parse_float.hpp"
#include "py/arith.hpp"
#include "py/convert.hpp"
#include "py/repr.hpp"
#include "unicode/unicode.hpp"

namespace qv::py {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---- int() ------------------------------------------------------------------------------------

// An integer literal without its sign: ASCII digits, each "_" between two of them.
bool integer_literal_valid(std::string_view digits) {
  if (digits.empty() || digits.front() == '_' || digits.back() == '_') return false;
  if (digits.find("__") != std::string_view::npos) return false;
  return std::ranges::all_of(digits, [](char c) { return is_digit(c) || c == '_'; });
}

// Python's guard against quadratic-time conversion of huge texts, kept at its default limit.
PyError digit_limit_error(std::size_t digit_count) {
  return value_error("Exceeds the limit (" + std::to_string(kIntMaxStrDigits) +
                     " digits) for integer string conversion: value has " + std::to_string(digit_count) +
                     " digits; use sys.set_int_max_str_digits() to increase the limit");
}

PyResult int_from_text(const Value& x) {
  const std::string_view trimmed = trim_white_space(str_view(x));
  std::string_view unsigned_part = trimmed;
  const bool negative = !trimmed.empty() && trimmed.front() == '-';
  if (!trimmed.empty() && (trimmed.front() == '+' || trimmed.front() == '-')) unsigned_part.remove_prefix(1);
  if (!integer_literal_valid(unsigned_part)) {
    return std::unexpected(value_error("invalid literal for int() with base 10: " + py_repr(x)));
  }
  std::string digits;
  digits.reserve(unsigned_part.size());
  std::ranges::copy_if(unsigned_part, std::back_inserter(digits), [](char c) { return c != '_'; });
  if (digits.size() > kIntMaxStrDigits) return std::unexpected(digit_limit_error(digits.size()));

  // 18 decimal digits always fit in 63 bits, so such a literal needs no big integer.
  if (digits.size() <= 18) {
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return Value::int64(negative ? -value : value);
  }
  Mpz z;
  mpz_set_str(z.get(), digits.c_str(), 10);
  if (negative) mpz_neg(z.get(), z.get());
  return int_size_guard(std::move(z));
}

// int() of a float value, with int()'s own failures (int_from_float has only the integer-limit one).
PyResult int_from_float_value(double x) {
  if (std::isnan(x)) return std::unexpected(value_error("cannot convert float NaN to integer"));
  if (std::isinf(x)) return std::unexpected(overflow_error());
  return int_from_float(x);
}

// ---- real, imag -------------------------------------------------------------------------------

enum class Part : bool { Real, Imag };

PyResult complex_part(const Value& x, Part part) {
  const bool imag = part == Part::Imag;
  switch (x.kind()) {
    case ValueKind::Bool: return Value::int64(imag ? 0 : x.flag());
    case ValueKind::Int:
    case ValueKind::BigInt: return imag ? Value::int64(0) : x;
    case ValueKind::Float: return imag ? Value::float64(0.0) : x;
    case ValueKind::Complex: return Value::float64(imag ? x.im() : x.re());
    default:
      return std::unexpected(type_error(imag ? "object has no attribute 'imag'" : "object has no attribute 'real'"));
  }
}

}  // namespace

PyResult py_abs(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Bool: return Value::int64(x.flag());
    case ValueKind::Int: {
      const std::int64_t i = x.int_value();
      if (i == std::numeric_limits<std::int64_t>::min()) {
        Mpz z(i);
        mpz_neg(z.get(), z.get());
        return int_normalise(std::move(z));
      }
      return Value::int64(i < 0 ? -i : i);
    }
    case ValueKind::BigInt: {
      Mpz z(bigint_value(x));
      mpz_abs(z.get(), z.get());
      return int_normalise(std::move(z));
    }
    case ValueKind::Float: return Value::float64(std::fabs(x.float_value()));
    case ValueKind::Complex: {
      // An infinite part wins over a NaN in the other, as in Python (abs(complex(inf, nan)) is inf).
      if (std::isinf(x.re()) || std::isinf(x.im())) return Value::float64(kInfinity);
      if (std::isnan(x.re()) || std::isnan(x.im())) return Value::float64(kNaN);
      const std::array<double, 2> parts{std::fabs(x.re()), std::fabs(x.im())};
      const double norm = vector_norm(parts, false, std::max(parts[0], parts[1]));
      if (std::isinf(norm)) return std::unexpected(overflow_error());
      return Value::float64(norm);
    }
    case ValueKind::Fraction: return make_fraction(fraction_value(x).abs());
    case ValueKind::Mpf: return Value::float64(std::fabs(mpf_to_f64(x)));
    default: return std::unexpected(unsupported_operand("abs"));
  }
}

PyResult py_int(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Bool: return Value::int64(x.flag());
    case ValueKind::Int:
    case ValueKind::BigInt: return x;
    case ValueKind::Float: return int_from_float_value(x.float_value());
    case ValueKind::Fraction: return int_normalise(fraction_value(x).trunc());
    case ValueKind::Str: return int_from_text(x);
    case ValueKind::Expr:
      if (auto* number = extension_paths().expr_number) {
        if (std::optional<Value> exact = number(x)) return py_int(*exact);
      }
      [[fallthrough]];
    case ValueKind::Mpf: {
      const PyResultOf<double> f = py_as_f64(x);
      if (!f) return std::unexpected(f.error());
      return int_from_float_value(*f);
    }
    default: return std::unexpected(unsupported_operand("int"));
  }
}

PyResult int_from_float(double x) {
  // Below 9.2e18 the truncation certainly fits in 64 bits; the few doubles from there up to 2^63
  // take the exact path, which still gives an Int through int_normalise.
  if (std::fabs(x) < 9.2e18) return Value::int64(static_cast<std::int64_t>(x));
  if (!std::isfinite(x)) return std::unexpected(unsupported_error(std::string(kBeyond64Bits)));
  return int_normalise(mpz_from_double_trunc(x));
}

PyResult py_float(const Value& x) {
  if (x.is(ValueKind::Str)) {
    if (const std::optional<double> f = num::coerce_parse_float(str_view(x))) return Value::float64(*f);
    return std::unexpected(value_error("could not convert string to float: " + py_repr(x)));
  }
  const PyResultOf<double> f = py_as_f64(x);
  if (!f) return std::unexpected(f.error());
  return Value::float64(*f);
}

PyResult py_complex(std::span<const Value> args) {
  if (args.empty()) return std::unexpected(unsupported_operand("complex"));
  const auto a = py_as_complex(args[0]);
  if (!a) return std::unexpected(unsupported_operand("complex"));
  if (args.size() != 2) return Value::complex(a->first, a->second);
  const auto b = py_as_complex(args[1]);
  if (!b) return std::unexpected(unsupported_operand("complex"));
  // The cross terms are applied only for Complex operands, never as "+ 0.0": adding a zero would
  // turn complex(1.0, -0.0)'s imaginary part into +0.0.
  double re = a->first;
  double im = b->first;
  if (args[1].is(ValueKind::Complex)) re -= b->second;
  if (args[0].is(ValueKind::Complex)) im += a->second;
  return Value::complex(re, im);
}

PyResult py_real(const Value& x) { return complex_part(x, Part::Real); }
PyResult py_imag(const Value& x) { return complex_part(x, Part::Imag); }

}  // namespace qv::py
