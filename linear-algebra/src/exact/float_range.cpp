// The float range: binary exponents, exact powers of two and of ten, the exponents of 2 and 5 in a
// Rational, and the balancing exponent of an input. The powers are built from their bits, so nothing here is a runtime
// operator on Floats and a computation on an input that needs no scaling counts no extra step.
#include "exact/float_range.hpp"

#include <gmp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

// The bands' reasons, where they are arithmetic: a literal norm's sum of squares stays at or above
// 2^-972; squares and sums of a hundred products inside the eigen band stay below 2^1007; the tiny
// vector lift brings 2^-1074 to 2^-474, and a vector whose norm is below 2^-511 to entries below
// 2^89, whose squares are far from overflow.
static_assert(-2 * float_range::kLiteralRootBand >= -972);
static_assert(2 * float_range::kUnscaledEigenLimit + 7 <= 1007);
static_assert(float_range::kLowestSubnormal + float_range::kTinyVectorLift == -474);
static_assert(-511 + float_range::kTinyVectorLift == 89);
static_assert(float_range::power(-511) == float_range::kSmallestNormalRoot);

using py::PyResult;
using py::Value;

// 2^k for -1022 <= k <= 1023, built from its bits.
double power_of_two(int k) { return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52); }


// la_balancing_exponent leaves a largest magnitude from kBalancedLeast to kBalancedMost alone and
// scales one above or below.
constexpr double kBalancedMost = float_range::power(float_range::kBalancedBand);
constexpr double kBalancedLeast = float_range::power(-float_range::kBalancedBand);

bool finite(double x) { return x - x == 0.0; }

// The largest magnitude of a finite number in x, as a float; 0 when there is none.
double largest_magnitude(const Value& x) {
  switch (x.kind()) {
    case py::ValueKind::List:
    case py::ValueKind::Tuple: {
      double largest = 0.0;
      const auto& items = x.is(py::ValueKind::List) ? py::seq_record(x).items : py::tuple_items(x);
      for (const Value& item : items) largest = std::max(largest, largest_magnitude(item));
      return largest;
    }
    case py::ValueKind::Float:
    case py::ValueKind::Int:
    case py::ValueKind::BigInt:
    case py::ValueKind::Fraction: {
      auto d = py::py_as_f64(x);
      if (!d || !finite(*d)) return 0.0;
      return *d < 0 ? -*d : *d;
    }
    default: return 0.0;
  }
}

PyResult scaled_by(const Value& x, int k, const Value& exact_factor, double (*times)(double, int)) {
  switch (x.kind()) {
    case py::ValueKind::List:
    case py::ValueKind::Tuple: {
      const auto& items = x.is(py::ValueKind::List) ? py::seq_record(x).items : py::tuple_items(x);
      std::vector<Value> out;
      out.reserve(items.size());
      for (const Value& item : items) {
        QV_TRY(scaled, scaled_by(item, k, exact_factor, times));
        out.push_back(std::move(scaled));
      }
      return py::make_list(std::move(out));
    }
    case py::ValueKind::Float: return Value::float64(times(x.float_value(), k));
    case py::ValueKind::Int:
    case py::ValueKind::BigInt:
    case py::ValueKind::Fraction: return py::py_mul(x, exact_factor);
    default: return x;
  }
}

}  // namespace

double la_power_of_two(int k) {
  if (k >= float_range::kLowestNormal) return power_of_two(k);
  return std::bit_cast<double>(std::uint64_t{1} << (k - float_range::kLowestSubnormal));
}

py::Rational la_exact_power_of_two(std::int64_t k) {
  py::Mpz z(1);
  mpz_mul_2exp(z.get(), z.get(), static_cast<mp_bitcnt_t>(k < 0 ? -k : k));
  const py::Rational power = py::Rational::from_mpz(z.get());
  return k < 0 ? py::Rational(1) / power : power;
}

py::Mpz la_integer_power_of_ten(unsigned long n) {
  py::Mpz p;
  mpz_ui_pow_ui(p.get(), 10, n);
  return p;
}

py::Rational la_exact_power_of_ten(std::int64_t k) {
  const py::Mpz p = la_integer_power_of_ten(static_cast<unsigned long>(k < 0 ? -k : k));
  if (k >= 0) return py::Rational::from_mpz(p.get());
  const py::Mpz one(1);
  return py::Rational::from_parts(one.get(), p.get());
}

void la_times_power_of_ten(py::Mpz& numerator, py::Mpz& denominator, std::int64_t k) {
  if (k == 0) return;
  const py::Mpz power = la_integer_power_of_ten(static_cast<unsigned long>(k < 0 ? -k : k));
  py::Mpz& part = k > 0 ? numerator : denominator;
  mpz_mul(part.get(), part.get(), power.get());
}

namespace {

std::uint64_t magnitude(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

// The exponent of 5 in the magnitude `v` (nonzero).
std::int64_t small_fives(std::uint64_t v) {
  std::int64_t k = 0;
  for (; v % 5 == 0; v /= 5) ++k;
  return k;
}

}  // namespace

std::int64_t la_exponent_of_two(const py::Rational& x) {
  if (x.is_small()) {
    const auto den = static_cast<std::uint64_t>(x.small_den());
    if (den % 2 == 0) return -__builtin_ctzll(den);
    return __builtin_ctzll(magnitude(x.small_num()));
  }
  mpz_srcptr den = mpq_denref(x.big());
  // The lowest set bit of a negative numerator is its magnitude's.
  if (mpz_even_p(den)) return -static_cast<std::int64_t>(mpz_scan1(den, 0));
  return static_cast<std::int64_t>(mpz_scan1(mpq_numref(x.big()), 0));
}

std::int64_t la_exponent_of_five(const py::Rational& x) {
  if (x.is_small()) {
    const auto den = static_cast<std::uint64_t>(x.small_den());
    if (den % 5 == 0) return -small_fives(den);
    return small_fives(magnitude(x.small_num()));
  }
  mpz_srcptr den = mpq_denref(x.big());
  py::Mpz rest;
  const py::Mpz five(5);
  if (mpz_divisible_ui_p(den, 5) != 0) return -static_cast<std::int64_t>(mpz_remove(rest.get(), den, five.get()));
  return static_cast<std::int64_t>(mpz_remove(rest.get(), mpq_numref(x.big()), five.get()));
}

ScaledDouble la_fraction_and_exponent(double x) {
  const int e = la_binary_exponent(x);
  return {la_times_power_of_two(x, -e), e};
}

double la_unit_in_last_place(double x) {
  const double size = std::fabs(x);
  if (!(size >= float_range::kSmallestNormal)) return std::numeric_limits<double>::denorm_min();
  return la_power_of_two(la_binary_exponent(size) - 53);
}

bool la_within_units(double x, double reference, double units) {
  return std::fabs(x - reference) <= units * la_unit_in_last_place(reference);
}

std::pair<py::Rational, py::Rational> la_values_within_units(double x, int units) {
  const double size = std::fabs(x);
  const py::Rational m = *py::float_as_ratio(size);
  const py::Rational u = *py::float_as_ratio(la_unit_in_last_place(size));
  const py::Rational reach = u * py::Rational(units);
  py::Rational low = m - reach;
  const py::Rational high = m + reach;
  // Below the binade's first double the spacing is half (none of the subnormals' is).
  if (size >= 2 * float_range::kSmallestNormal) {
    const py::Rational start = la_exact_power_of_two(la_binary_exponent(size) - 1);
    if (compare(low, start) < 0) {
      const py::Rational half_reach = m - u * py::Rational(units) / py::Rational(2);
      low = compare(half_reach, start) < 0 ? half_reach : start;
    }
  }
  if (x > 0) return {low, high};
  return {-high, -low};
}

int la_binary_exponent(double x) {
  if (x < 0) x = -x;
  if (x == 0.0 || !finite(x)) return 0;
  int offset = 0;
  if (x < float_range::kSmallestNormal) {
    x *= 0x1p54;
    offset = 54;
  }
  const auto biased = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF);
  return biased - 1022 - offset;
}

int la_largest_binary_exponent(std::span<const double> values) {
  double largest = 0.0;
  for (double x : values) largest = std::max(largest, std::fabs(x));
  return la_binary_exponent(largest);
}

int la_largest_binary_exponent(std::span<const std::vector<double>> rows) {
  double largest = 0.0;
  for (const std::vector<double>& row : rows)
    for (double x : row) largest = std::max(largest, std::fabs(x));
  return la_binary_exponent(largest);
}

std::int64_t la_rough_binary_exponent(const py::Rational& q) {
  return la_rough_binary_exponent(q.numerator(), q.denominator());
}

std::int64_t la_rough_binary_exponent(const py::Mpz& num, const py::Mpz& den) {
  return static_cast<std::int64_t>(num.bit_length()) - static_cast<std::int64_t>(den.bit_length());
}

std::int64_t la_floor_log2(const py::Mpz& num, const py::Mpz& den, py::Mpz& scratch) {
  const std::int64_t d = la_rough_binary_exponent(num, den);
  int at_least;
  if (d >= 0) {
    mpz_mul_2exp(scratch.get(), den.get(), static_cast<mp_bitcnt_t>(d));
    at_least = mpz_cmpabs(num.get(), scratch.get());
  } else {
    mpz_mul_2exp(scratch.get(), num.get(), static_cast<mp_bitcnt_t>(-d));
    at_least = mpz_cmpabs(scratch.get(), den.get());
  }
  return at_least >= 0 ? d : d - 1;
}

std::int64_t la_rough_decimal_exponent(std::int64_t e) { return e * 30103 / 100000; }

int la_half_exponent(int e) { return static_cast<int>(la_half_exponent(static_cast<std::int64_t>(e))); }

std::int64_t la_half_exponent(std::int64_t e) { return e >= 0 ? e / 2 : -((1 - e) / 2); }

int la_half_binary_exponent(double x) {
  if (!(x > 0.0) || !finite(x)) return 0;
  return la_half_exponent(la_binary_exponent(x));
}

double la_times_power_of_two(double x, int k) {
  // The exact product x 2^k rounded once, whatever k: the one multiplication x la_power_of_two(k)
  // where 2^k is a double, and past that span the 0 or infinity (or, for a subnormal x lifted by
  // more than 2^1023, the normal double) that the exact product rounds to.
  return std::ldexp(x, k);
}

int la_largest_exponent(const Value& x) { return la_binary_exponent(largest_magnitude(x)); }

double la_largest_magnitude(const Value& x) { return largest_magnitude(x); }

int la_balancing_exponent(const Value& x) {
  const double largest = largest_magnitude(x);
  if (largest == 0.0 || (largest >= kBalancedLeast && largest <= kBalancedMost)) return 0;
  return la_binary_exponent(largest);
}

PyResult la_scaled_by_power_of_two(const Value& x, int k) {
  if (k == 0) return x;
  return scaled_by(x, k, py::make_fraction(la_exact_power_of_two(k)), la_times_power_of_two);
}

int la_eigen_scaling_exponent(int b) {
  if (b >= 0 && b < float_range::kUnscaledEigenLimit) return 0;
  // A large matrix is brought just below the limit, not down to 1: entries far below its largest then
  // keep what they can of their value instead of vanishing below the floats.
  if (b >= float_range::kUnscaledEigenLimit) return b - (float_range::kUnscaledEigenLimit - 1);
  // A subnormal largest entry is brought into [1, 2) too, so that every max(1, ...) floor of the
  // methods is the matrix's own size there as well (a scale that stops at 2^-1022 leaves the floor
  // near 1e-13 of it).
  return b;
}

int la_root_scaling_exponent(const py::Rational& tr, const py::Rational& det) {
  if (tr.is_zero() && det.is_zero()) return 0;
  int b = tr.is_zero() ? std::numeric_limits<int>::min() : static_cast<int>(la_rough_binary_exponent(tr));
  // floor(b_det / 2), also for a negative b_det.
  if (!det.is_zero()) b = std::max(b, static_cast<int>(la_rough_binary_exponent(det)) >> 1);
  return la_eigen_scaling_exponent(b);
}

double la_as_read_times_power_of_two(double x, int k) {
  const double scaled = la_times_power_of_two(x, k);
  if (x == 0.0 || !finite(x)) return scaled;
  if (std::isnormal(x) && (std::isnormal(scaled) || !finite(scaled))) return scaled;
  // The shortest digits are the entry as read (a typed 4e-320 is 4 10^-320, where the subnormal
  // float holds 3.99999e-320): their exact value times 2^k, rounded once.
  return (py::rational_of_shortest_decimal(x) * la_exact_power_of_two(k)).to_double();
}

PyResult la_as_read_scaled_by_power_of_two(const Value& x, int k) {
  if (k == 0) return x;
  return scaled_by(x, k, py::make_fraction(la_exact_power_of_two(k)), la_as_read_times_power_of_two);
}

}  // namespace qv::la
