// Exact decimals from Floats and Ints, their arithmetic with the exponents aligned, and their
// rounding to doubles and conversion to Fractions, and the entry-wise step that rounds one of them.
#include "procedures/exact_decimal.hpp"

#include <gmp.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include "num/decimal.hpp"
#include "procedures/readers.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace {

// 10^n as a big integer. The powers up to kCachedPowers are made once per thread: aligning two
// floats, or rounding one, needs at most 10^700 or so, and a large matrix needs the same few again
// for every entry.
constexpr unsigned long kCachedPowers = 1200;

const py::Mpz& power_of_ten(unsigned long n, py::Mpz& uncached) {
  thread_local std::vector<std::optional<py::Mpz>> powers(kCachedPowers + 1);
  if (n > kCachedPowers) {
    mpz_ui_pow_ui(uncached.get(), 10, n);
    return uncached;
  }
  std::optional<py::Mpz>& power = powers[n];
  if (!power) mpz_ui_pow_ui(power.emplace().get(), 10, n);
  return *power;
}

// a's digits scaled to `exponent`, which is at most a.exponent.
py::Mpz scaled_to(const ExactDecimal& a, long exponent) {
  if (a.exponent == exponent) return a.digits;
  py::Mpz scaled;
  mpz_mul(scaled.get(), power_of_ten(static_cast<unsigned long>(a.exponent - exponent), scaled).get(),
          a.digits.get());
  return scaled;
}

template <void (*Op)(mpz_ptr, mpz_srcptr, mpz_srcptr)>
ExactDecimal aligned(const ExactDecimal& a, const ExactDecimal& b) {
  if (a.digits.sign() == 0 || b.digits.sign() == 0) {
    // Aligning to a zero's exponent would only append zeros to the other's digits.
    ExactDecimal result{a.digits.sign() == 0 ? b : a};
    if (a.digits.sign() == 0) Op(result.digits.get(), a.digits.get(), b.digits.get());
    return result;
  }
  const long exponent = a.exponent < b.exponent ? a.exponent : b.exponent;
  ExactDecimal result{scaled_to(a, exponent), exponent};
  const py::Mpz other = scaled_to(b, exponent);
  Op(result.digits.get(), result.digits.get(), other.get());
  return result;
}

}  // namespace

std::optional<ExactDecimal> la_exact_decimal(const py::Value& value) {
  if (value.is(py::ValueKind::Int)) return ExactDecimal{py::Mpz(value.int_value()), 0};
  if (!value.is(py::ValueKind::Float)) return std::nullopt;
  const double x = value.float_value();
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0.0) return ExactDecimal{};
  // d1.d2...dn x 10^e is the integer d1d2...dn x 10^(e - n + 1); at most 17 digits fit an int64.
  const num::DecimalDigits shortest = num::num_decimal_shortest(std::fabs(x));
  std::int64_t digits = 0;
  for (const char c : shortest.digits()) digits = digits * 10 + (c - '0');
  return ExactDecimal{py::Mpz(x < 0.0 ? -digits : digits),
                      static_cast<long>(shortest.exponent) - static_cast<long>(shortest.count) + 1};
}

ExactDecimal la_decimal_add(const ExactDecimal& a, const ExactDecimal& b) { return aligned<mpz_add>(a, b); }
ExactDecimal la_decimal_sub(const ExactDecimal& a, const ExactDecimal& b) { return aligned<mpz_sub>(a, b); }

ExactDecimal la_decimal_mul(const ExactDecimal& a, const ExactDecimal& b) {
  ExactDecimal result;
  mpz_mul(result.digits.get(), a.digits.get(), b.digits.get());
  if (result.digits.sign() != 0) result.exponent = a.exponent + b.exponent;
  return result;
}

double la_decimal_to_double(const ExactDecimal& value) {
  if (value.exponent >= 0) {
    const py::Mpz scaled = scaled_to(value, 0);
    return py::mpz_to_double(scaled.get());
  }
  py::Mpz uncached;
  return py::ratio_to_double(value.digits.get(), power_of_ten(static_cast<unsigned long>(-value.exponent), uncached).get());
}

py::Rational la_decimal_to_rational(const ExactDecimal& value) {
  // The common case, a Float of at most 17 digits and a few decimals, stays in machine words.
  constexpr long kLargestWordPower = 18;
  if (value.digits.fits_i64() && value.exponent < 0 && -value.exponent <= kLargestWordPower) {
    const std::int64_t n = value.digits.to_i64();
    std::int64_t d = 1;
    for (long i = 0; i < -value.exponent; ++i) d *= 10;
    const auto g = static_cast<std::int64_t>(std::gcd(static_cast<std::uint64_t>(n < 0 ? -n : n), static_cast<std::uint64_t>(d)));
    if (n != INT64_MIN) return py::Rational::from_small_canonical(n / g, d / g);
  }
  if (value.exponent >= 0) {
    const py::Mpz scaled = scaled_to(value, 0);
    return py::Rational::from_mpz(scaled.get());
  }
  py::Mpz uncached;
  return py::Rational::from_parts(value.digits.get(),
                                  power_of_ten(static_cast<unsigned long>(-value.exponent), uncached).get());
}

py::PyResult la_exact_entry(const py::Value& x, const py::Value& y,
                            py::PyResult (*exact)(const py::Value&, const py::Value&),
                            ExactDecimal (*decimal)(const ExactDecimal&, const ExactDecimal&),
                            const py::Value& entry_name) {
  if (const std::optional<ExactDecimal> X = la_exact_decimal(x)) {
    if (const std::optional<ExactDecimal> Y = la_exact_decimal(y)) {
      if (!py::work_step()) return std::unexpected(py::work_limit_error());
      return py::Value::float64(la_decimal_to_double(decimal(*X, *Y)));
    }
  }
  QV_TRY(X, la_make_exact(x, entry_name));
  QV_TRY(Y, la_make_exact(y, entry_name));
  QV_TRY(r, exact(X, Y));
  return py::py_float(r);
}

}  // namespace qv::la
