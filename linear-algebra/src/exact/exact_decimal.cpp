// Exact decimals from Floats and Ints, their arithmetic with the exponents aligned, and their
// rounding to doubles and conversion to Fractions, and the entry-wise step that rounds one of them.
#include "exact/exact_decimal.hpp"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include "exact/float_range.hpp"
#include "num/decimal.hpp"
#include "reading/readers.hpp"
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
    uncached = la_integer_power_of_ten(n);
    return uncached;
  }
  std::optional<py::Mpz>& power = powers[n];
  if (!power) power = la_integer_power_of_ten(n);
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

namespace {

// digits x 10^exponent, the digits in a machine word.
struct WordDecimal {
  std::int64_t digits = 0;
  long exponent = 0;
};

// The exact decimal of an Int or a finite Float with its digits in a word: a Float's shortest repr
// has at most 17 digits.
std::optional<WordDecimal> word_decimal(const py::Value& value) {
  if (value.is(py::ValueKind::Int)) return WordDecimal{value.int_value(), 0};
  if (!value.is(py::ValueKind::Float)) return std::nullopt;
  const double x = value.float_value();
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0.0) return WordDecimal{};
  // d1.d2...dn x 10^e is the integer d1d2...dn x 10^(e - n + 1).
  const num::DecimalDigits shortest = num::num_decimal_shortest(std::fabs(x));
  std::int64_t digits = 0;
  for (const char c : shortest.digits()) digits = digits * 10 + (c - '0');
  return WordDecimal{x < 0.0 ? -digits : digits,
                     static_cast<long>(shortest.exponent) - static_cast<long>(shortest.count) + 1};
}

ExactDecimal widened(const WordDecimal& w) { return ExactDecimal{py::Mpz(w.digits), w.exponent}; }

// The powers of ten that doubles hold exactly: 10^22 < 2^53 5^22 is the last.
constexpr long kExactPowersOfTen = 22;
constexpr double kPowersOfTen[kExactPowersOfTen + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kLargestExactInteger = std::int64_t{1} << 53;

// a 10^ea + sign b 10^eb on one exponent, in words; none when a shifted digit string or the sum
// overflows them.
std::optional<WordDecimal> word_combination(std::int64_t a, long a_exponent, std::int64_t b, long b_exponent,
                                            bool subtract) {
  const long exponent = std::min(a_exponent, b_exponent);
  auto shifted = [&](std::int64_t digits, long from) -> std::optional<std::int64_t> {
    const long shift = from - exponent;
    if (shift == 0 || digits == 0) return digits;
    // 10^18 is the largest power of ten in an int64.
    if (shift > 18) return std::nullopt;
    std::int64_t power = 1;
    for (long i = 0; i < shift; ++i) power *= 10;
    std::int64_t result = 0;
    if (__builtin_mul_overflow(digits, power, &result)) return std::nullopt;
    return result;
  };
  const std::optional<std::int64_t> x = shifted(a, a_exponent);
  const std::optional<std::int64_t> y = shifted(b, b_exponent);
  if (!x || !y) return std::nullopt;
  std::int64_t n = 0;
  if (subtract ? __builtin_sub_overflow(*x, *y, &n) : __builtin_add_overflow(*x, *y, &n)) return std::nullopt;
  return WordDecimal{n, exponent};
}

std::optional<double> rounded_in_words(const std::optional<WordDecimal>& w) {
  if (!w || w->digits > kLargestExactInteger || w->digits < -kLargestExactInteger) return std::nullopt;
  if (w->digits == 0) return 0.0;  // an exact zero is +0.0, as the Fraction 0 rounds
  if (w->exponent < -kExactPowersOfTen || w->exponent > kExactPowersOfTen) return std::nullopt;
  const auto n = static_cast<double>(w->digits);
  return w->exponent < 0 ? n / kPowersOfTen[-w->exponent] : n * kPowersOfTen[w->exponent];
}

}  // namespace

std::optional<ExactDecimal> la_exact_decimal(const py::Value& value) {
  const std::optional<WordDecimal> word = word_decimal(value);
  if (!word) return std::nullopt;
  return widened(*word);
}

std::optional<double> la_word_sum_rounded(std::int64_t a, long a_exponent, std::int64_t b, long b_exponent) {
  return rounded_in_words(word_combination(a, a_exponent, b, b_exponent, false));
}

std::optional<double> la_word_difference_rounded(std::int64_t a, long a_exponent, std::int64_t b, long b_exponent) {
  return rounded_in_words(word_combination(a, a_exponent, b, b_exponent, true));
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

py::PyResult la_exact_entry(const py::Value& x, const py::Value& y, const EntryArithmetic& op,
                            const py::Value& entry_name) {
  if (const std::optional<WordDecimal> X = word_decimal(x)) {
    if (const std::optional<WordDecimal> Y = word_decimal(y)) {
      if (!py::work_step()) return std::unexpected(py::work_limit_error());
      if (op.rounded_in_words != nullptr) {
        if (const std::optional<double> r = op.rounded_in_words(X->digits, X->exponent, Y->digits, Y->exponent))
          return py::Value::float64(*r);
      }
      return py::Value::float64(la_decimal_to_double(op.decimal(widened(*X), widened(*Y))));
    }
  }
  QV_TRY(X, la_make_exact(x, entry_name));
  QV_TRY(Y, la_make_exact(y, entry_name));
  QV_TRY(r, op.exact(X, Y));
  return py::py_float(r);
}

}  // namespace qv::la
