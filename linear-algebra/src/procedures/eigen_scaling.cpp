// Power-of-two scaling. The powers are built from their bits and applied as one multiplication (two
// beyond 2^1023), so a scaled entry is exact whenever it stays a normal float; nothing here is a
// runtime operator, so scaling costs no work steps and a computation on a matrix that needs none
// counts as it always did.
#include "procedures/eigen_scaling.hpp"

#include <gmp.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/outcome.hpp"
#include "procedures/answer_range.hpp"
#include "procedures/kernels_float.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la::eigen_scaling {
namespace {

using py::PyResult;
using py::Value;

// Below a scale of 2^-970 the subnormals' spacing 2^-1074 is coarser than a float method's rounding.
constexpr int kFinestScale = -970;
// Matrices whose largest entry lies in [1, 2^500) are left as they are: the squares and products of
// their entries, and sums of a hundred of them, stay below 2^1007, inside the floats, and every
// max(1, ...) floor of the methods' tolerances is already the matrix's own size there.
constexpr int kUnscaledLimit = 500;

// 2^k as a double, for k in [-1074, 1023].
double power_of_two(int k) {
  if (k >= -1022) return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
  return std::bit_cast<double>(std::uint64_t{1} << (k + 1074));
}

// floor(log2 |x|) of a finite nonzero double, subnormals included.
int binary_exponent(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(std::fabs(x));
  const int biased = static_cast<int>(bits >> 52);
  if (biased != 0) return biased - 1023;
  return -1074 + (63 - std::countl_zero(bits));
}

// A subnormal matrix is scaled up by more than 2^1023, the largest power of two a double holds: in
// two exact factors then (the entries are subnormal, so the first factor leaves them normal).
double scaled(double x, int k) {
  if (k == 0) return x;
  return k > 1023 ? la_times_power_of_two(x, k) : x * power_of_two(k);
}

// The exact value of the finite double x times 2^k, as a Fraction.
PyResult exact_scaled(double x, int k) {
  QV_TRY(ratio, py::float_as_ratio(x));
  py::Mpz power(1);
  mpz_mul_2exp(power.get(), power.get(), static_cast<mp_bitcnt_t>(k < 0 ? -k : k));
  py::Mpz one(1);
  const py::Rational factor = k < 0 ? py::Rational::from_parts(one.get(), power.get())
                                    : py::Rational::from_mpz(power.get());
  return py::make_fraction(ratio * factor);
}

// The refusal of an answer x 2^k beyond the floats, worded as every answer out of range is, with the
// exact decimal order of x 2^k.
PyResult refuse_size(double x, int k, std::string_view symbol) {
  QV_TRY(exact, exact_scaled(x, k));
  QV_TRY(order, la_decimal_order(exact));
  return std::unexpected(py::value_error(engine::engine_out_of_range_text(symbol, static_cast<double>(order))));
}

// The larger magnitude of the parts of a Float or Complex, and whether x 2^k leaves the floats: above
// them (an infinite part) or, the number being nonzero, below the normal floats while the problem's
// own scale 2^k is so small that a float method's rounding, about 2^(k - 52), is finer than the
// subnormals' spacing. On a larger scale a result below the normal floats is below the method's
// rounding as well: it is shown as computed, as any float answer that small would be.
struct Verdict {
  double largest_part;
  bool beyond;
  bool below;
};

Verdict judge(const Value& x, int k) {
  const double re = x.is(py::ValueKind::Complex) ? x.re() : x.float_value();
  const double im = x.is(py::ValueKind::Complex) ? x.im() : 0.0;
  const double part = std::fabs(re) >= std::fabs(im) ? re : im;
  const double y = scaled(part, k);
  const bool beyond = std::isinf(scaled(re, k)) || std::isinf(scaled(im, k));
  const bool below = part != 0.0 && std::fabs(y) < std::numeric_limits<double>::min() && k < kFinestScale;
  return {part, beyond, below};
}

Value scaled_number(const Value& x, int k) {
  if (x.is(py::ValueKind::Complex)) return Value::complex(scaled(x.re(), k), scaled(x.im(), k));
  return Value::float64(scaled(x.float_value(), k));
}

// A Float or Complex as it is; any other number as its Float.
PyResult as_float_or_complex(const Value& x) {
  if (x.is(py::ValueKind::Complex) || x.is(py::ValueKind::Float)) return x;
  return py::py_float(x);
}

}  // namespace

py::PyResultOf<int> largest_exponent(const Value& M) {
  QV_TRY(rows, py::py_iter_collect(M));
  double largest = 0.0;
  for (const Value& row : rows) {
    QV_TRY(entries, py::py_iter_collect(row));
    for (const Value& x : entries) {
      QV_TRY(f, py::py_float(x));
      const double magnitude = std::fabs(f.float_value());
      // A NaN or infinite entry is no size to scale by; the readers refuse such matrices anyway.
      if (std::isfinite(magnitude) && magnitude > largest) largest = magnitude;
    }
  }
  if (largest == 0.0) return 0;
  return scaling_exponent(binary_exponent(largest));
}

int scaling_exponent(int b) {
  if (b >= 0 && b < kUnscaledLimit) return 0;
  // A large matrix is brought just below the limit, not down to 1: entries far below its largest then
  // keep what they can of their value instead of vanishing below the floats.
  if (b >= kUnscaledLimit) return b - (kUnscaledLimit - 1);
  // A subnormal largest entry is brought into [1, 2) too, so that every max(1, ...) floor of the
  // methods is the matrix's own size there as well (stopping at 2^-1022 left it near 1e-13).
  return b;
}

PyResult times_power_of_two(const Value& x, int k) {
  if (k == 0) return x;
  QV_TRY(number, as_float_or_complex(x));
  return scaled_number(number, k);
}

PyResult scaled_list(const Value& v, int k) {
  if (k == 0) return v;
  QV_TRY(entries, py::py_iter_collect(v));
  std::vector<Value> out;
  out.reserve(entries.size());
  for (const Value& x : entries) {
    QV_TRY(y, times_power_of_two(x, k));
    out.push_back(std::move(y));
  }
  return py::make_list(std::move(out));
}

PyResult scaled_matrix(const Value& M, int k) {
  if (k == 0) return M;
  QV_TRY(rows, py::py_iter_collect(M));
  std::vector<Value> out;
  out.reserve(rows.size());
  for (const Value& row : rows) {
    QV_TRY(scaled_row, scaled_list(row, k));
    out.push_back(std::move(scaled_row));
  }
  return py::make_list(std::move(out));
}

PyResult unscaled_answer(const Value& x, int k, std::string_view symbol) {
  QV_TRY(number, as_float_or_complex(x));
  const Verdict verdict = judge(number, k);
  if (verdict.beyond || verdict.below) return refuse_size(verdict.largest_part, k, symbol);
  return k == 0 ? number : scaled_number(number, k);
}

PyResult unscaled_answers(const Value& values, int k, std::string_view symbol) {
  QV_TRY(entries, py::py_iter_collect(values));
  std::vector<Value> numbers;
  numbers.reserve(entries.size());
  double largest = 0.0;
  std::size_t largest_at = entries.size();
  for (const Value& x : entries) {
    QV_TRY(number, as_float_or_complex(x));
    const Verdict verdict = judge(number, k);
    if (verdict.beyond) return refuse_size(verdict.largest_part, k, symbol);
    if (std::fabs(verdict.largest_part) > largest) {
      largest = std::fabs(verdict.largest_part);
      largest_at = numbers.size();
    }
    numbers.push_back(std::move(number));
  }
  if (largest_at < numbers.size() && judge(numbers[largest_at], k).below)
    return refuse_size(judge(numbers[largest_at], k).largest_part, k, symbol);
  if (k == 0) return py::make_list(std::move(numbers));
  std::vector<Value> out;
  out.reserve(numbers.size());
  for (const Value& number : numbers) out.push_back(scaled_number(number, k));
  return py::make_list(std::move(out));
}

}  // namespace qv::la::eigen_scaling
