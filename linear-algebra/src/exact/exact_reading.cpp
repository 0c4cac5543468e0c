// Exact rationals of numbers, vectors and matrices, by the one rule exact_reading.hpp states,
// integer rows over one common denominator from the rationals or straight from the numbers, and the
// matrices of the exact spectra.
#include "exact/exact_reading.hpp"

#include <gmp.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "num/decimal.hpp"
#include "reading/eigen_access.hpp"
#include "exact/exact_polynomial_integer.hpp"
#include "exact/float_range.hpp"
#include "reading/readers.hpp"
#include "py/convert.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {

// The reading matters only for Floats: 0.1 gives 3602879701896397/2^55 under kBinary and 1/10
// under kShortestDecimal. Other kinds go to py_as_exact whatever the reading.
std::optional<py::Rational> la_exact_number(const py::Value& x, FloatReading reading) {
  if (x.is(py::ValueKind::Float)) {
    const double f = x.float_value();
    // Must precede both readings, since neither an infinity nor a NaN has a ratio or decimal
    // digits to take.
    if (!std::isfinite(f)) return std::nullopt;
    if (reading == FloatReading::kShortestDecimal) return py::rational_of_shortest_decimal(f);
    auto ratio = py::float_as_ratio(f);
    if (!ratio) return std::nullopt;
    return std::move(*ratio);
  }
  // Refused here, before py_as_exact, so that the refusal does not depend on how that call treats
  // a Bool.
  if (x.is(py::ValueKind::Bool)) return std::nullopt;
  return py::py_as_exact(x);
}

// One unread entry discards the whole vector. An empty List or Tuple gives an empty vector, which
// is distinct from nothing.
std::optional<std::vector<py::Rational>> la_exact_entries(const py::Value& v, FloatReading reading) {
  if (!v.is(py::ValueKind::List) && !v.is(py::ValueKind::Tuple)) return std::nullopt;
  const auto& items = v.is(py::ValueKind::List) ? py::seq_record(v).items : py::tuple_items(v);
  std::vector<py::Rational> out;
  out.reserve(items.size());
  for (const py::Value& x : items) {
    auto q = la_exact_number(x, reading);
    if (!q) return std::nullopt;
    out.push_back(std::move(*q));
  }
  return out;
}

// Each element chooses its own form, so [1, [2]] reads as two rows of width one. An empty List
// gives a matrix with no rows, not nothing.
std::optional<ExactRows> la_exact_rows(const py::Value& x, FloatReading reading) {
  if (!x.is(py::ValueKind::List)) return std::nullopt;
  ExactRows rows;
  for (const py::Value& row : py::seq_record(x).items) {
    std::vector<py::Rational> entries;
    if (row.is(py::ValueKind::List)) {
      auto read = la_exact_entries(row, reading);
      if (!read) return std::nullopt;
      entries = std::move(*read);
    } else {
      auto q = la_exact_number(row, reading);
      if (!q) return std::nullopt;
      entries.push_back(std::move(*q));
    }
    // The first row fixes the width; the emptiness test also guards front().
    if (!rows.empty() && entries.size() != rows.front().size()) return std::nullopt;
    rows.push_back(std::move(entries));
  }
  return rows;
}

IntegerRows la_on_common_denominator(const ExactRows& rows) {
  IntegerRows out;
  // The denominator has to be final before the second loop scales a row by it: [[1/2], [1/3]]
  // first settles on 6, then becomes 3 and 2. With no rows it stays 1.
  for (const auto& row : rows) la_common_denominator(row, out.den);
  out.num.reserve(rows.size());
  for (const auto& row : rows) out.num.push_back(la_over_common_denominator(row, out.den));
  return out;
}

IntegerRows la_integer_identity(std::size_t n) {
  IntegerRows identity;
  identity.num.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // New entries start at zero, so only the diagonal is written.
    identity.num[i].resize(n);
    identity.num[i][i].set(1);
  }
  return identity;
}

namespace {

// A Float or an Int as sign * magnitude * base^exponent, base 2 or 10 as the reading says.
struct ScaledNumber {
  // Kept apart from the magnitude so that the most negative Int, of size 2^63, still fits.
  bool negative = false;
  std::uint64_t magnitude = 0;
  // For a nonzero Float the magnitude holds no further factor of the base, so this is as large as
  // it can be. An Int keeps 0 even when the base divides it.
  int exponent = 0;
};

std::optional<ScaledNumber> scaled_number(const py::Value& x, FloatReading reading) {
  if (x.is(py::ValueKind::Int)) {
    const std::int64_t v = x.int_value();
    // The negation is done on unsigned values because negating the smallest int64 as a signed
    // number would overflow.
    return ScaledNumber{v < 0, v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v), 0};
  }
  if (!x.is(py::ValueKind::Float)) return std::nullopt;
  const double f = x.float_value();
  if (!std::isfinite(f)) return std::nullopt;
  // -0.0 is the rational 0 in both readings.
  if (f == 0.0) return ScaledNumber{};
  ScaledNumber out;
  out.negative = f < 0;
  if (reading == FloatReading::kShortestDecimal) {
    // The digits rational_of_shortest_decimal reads, without their trailing zeros so that the
    // common power of ten is no larger than the least common denominator needs.
    const auto [digits, scale] = num::num_decimal_parts(std::fabs(f));
    out.magnitude = digits;
    out.exponent = scale;
    // Ends because zero has already returned, so the digits are nonzero. Digits 1500 with scale -3
    // become 15 with exponent -1.
    while (out.magnitude % 10 == 0) {
      out.magnitude /= 10;
      ++out.exponent;
    }
    return out;
  }
  // |f| = m 2^(e - 53) with m a 53-bit whole number, exactly; m's low zero bits move to the exponent.
  const ScaledDouble parts = la_fraction_and_exponent(std::fabs(f));
  const auto m = static_cast<std::uint64_t>(la_times_power_of_two(parts.fraction, 53));
  // m is nonzero, so the count stays below 64 and the shift is defined. For 0.75, m is 3 * 2^51
  // with exponent 0: 51 zeros move over, leaving 3 * 2^-2.
  const int zeros = std::countr_zero(m);
  out.magnitude = m >> zeros;
  out.exponent = parts.exponent - 53 + zeros;
  return out;
}

// 10^k for k <= 19, the powers that fit 64 bits.
constexpr std::uint64_t kPowersOfTen[] = {1u,
                                          10u,
                                          100u,
                                          1000u,
                                          10000u,
                                          100000u,
                                          1000000u,
                                          10000000u,
                                          100000000u,
                                          1000000000u,
                                          10000000000u,
                                          100000000000u,
                                          1000000000000u,
                                          10000000000000u,
                                          100000000000000u,
                                          1000000000000000u,
                                          10000000000000000u,
                                          100000000000000000u,
                                          1000000000000000000u,
                                          10000000000000000000u};

// out = magnitude * base^shift (shift >= 0).
void set_scaled(mpz_ptr out, std::uint64_t magnitude, unsigned shift, FloatReading reading) {
  if (reading == FloatReading::kBinary) {
    mpz_set_ui(out, magnitude);
    mpz_mul_2exp(out, out, shift);
    return;
  }
  std::uint64_t product = 0;
  // The bound is tested before the table is indexed. A product too large for 64 bits, such as 5 *
  // 10^19, falls through to the big-integer multiplication.
  if (shift < std::size(kPowersOfTen) && !__builtin_mul_overflow(magnitude, kPowersOfTen[shift], &product)) {
    mpz_set_ui(out, product);
    return;
  }
  mpz_mul_ui(out, la_integer_power_of_ten(shift).get(), magnitude);
}

}  // namespace

// Works in two passes, since no entry can be scaled until the lowest exponent of all is known. In
// binary, [[0.5, 3.0], [0.25, 1.0]] has lowest exponent -2, so the denominator is 4 and the
// numerators are 2, 12, 1 and 4.
std::optional<IntegerRows> la_number_rows_on_common_denominator(const py::Value& x, FloatReading reading) {
  if (!x.is(py::ValueKind::List)) return std::nullopt;
  const std::vector<py::Value>& rows = py::seq_record(x).items;
  if (rows.empty() || !rows.front().is(py::ValueKind::List)) return std::nullopt;
  const std::size_t width = py::seq_record(rows.front()).items.size();
  if (width == 0) return std::nullopt;
  std::vector<ScaledNumber> numbers;
  numbers.reserve(rows.size() * width);
  // Starting at 0 keeps the denominator a whole power of the base: a matrix holding only 8.0,
  // which is 1 * 2^3, gets denominator 1 and numerator 8.
  int lowest = 0;
  for (const py::Value& row : rows) {
    if (!row.is(py::ValueKind::List) || py::seq_record(row).items.size() != width) return std::nullopt;
    for (const py::Value& entry : py::seq_record(row).items) {
      const std::optional<ScaledNumber> number = scaled_number(entry, reading);
      if (!number) return std::nullopt;
      if (number->magnitude != 0 && number->exponent < lowest) lowest = number->exponent;
      numbers.push_back(*number);
    }
  }
  IntegerRows out;
  set_scaled(out.den.get(), 1, static_cast<unsigned>(-lowest), reading);
  out.num.reserve(rows.size());
  // Walks the numbers in the row order in which they were pushed; the width check above guarantees
  // exactly one per entry.
  const ScaledNumber* next = numbers.data();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<py::Mpz> entries(width);
    for (py::Mpz& entry : entries) {
      const ScaledNumber& number = *next++;
      if (number.magnitude == 0) continue;
      // The shift cannot be negative, because lowest is at most the exponent of every nonzero
      // number.
      set_scaled(entry.get(), number.magnitude, static_cast<unsigned>(number.exponent - lowest), reading);
      // The sign goes on last, as set_scaled writes magnitudes only.
      if (number.negative) mpz_neg(entry.get(), entry.get());
    }
    out.num.push_back(std::move(entries));
  }
  return out;
}

using py::PyResultOf;
using py::Rational;
using py::Value;

PyResultOf<RationalMatrix> la_exact_matrix_entries(const Value& A) {
  // la_make_exact_matrix reads each entry (and refuses one that is no finite real number); its
  // Fractions are then read as they are.
  QV_TRY(E, la_make_exact_matrix(A));
  // Should the rows not be readable, the caller receives an empty matrix rather than an error.
  return la_exact_rows(E).value_or(RationalMatrix{});
}

// An error from the conversion travels in the outer result, while a part without an exact value
// gives an empty optional inside a success. Float parts are read by their binary value, unlike the
// entries in la_exact_matrix_entries.
PyResultOf<std::optional<ComplexRational>> la_exact_complex(const Value& z) {
  QV_TRY(c, eigen_access::complex_of(z));
  QV_TRY(re, py::py_real(c));
  QV_TRY(im, py::py_imag(c));
  auto x = la_exact_number(re);
  auto y = la_exact_number(im);
  if (!x || !y) return std::optional<ComplexRational>{};
  return std::optional<ComplexRational>{ComplexRational{std::move(*x), std::move(*y)}};
}

// For A = [[2/3, 4/3]], L is 3 and the integer row is [2, 4]; dividing by g = 2 leaves B = [1, 2].
PrimitiveIntegerMatrix la_primitive_integer_matrix(const RationalMatrix& A) {
  IntegerRows rows = la_on_common_denominator(A);
  PrimitiveIntegerMatrix out{std::move(rows.num), std::move(rows.den), py::Mpz(1)};
  py::Mpz g;
  // g starts at 0, and gcd(0, c) is c, so the first nonzero content is taken over whole.
  for (const auto& row : out.B) mpz_gcd(g.get(), g.get(), la_poly_content(row).get());
  // Zero here means there is no nonzero entry; returning early keeps g at 1 and avoids dividing by
  // zero.
  if (g.sign() == 0) return out;
  // mpz_divexact is correct only when the division leaves no remainder, which holds because g
  // divides every entry.
  for (auto& row : out.B)
    for (py::Mpz& x : row) mpz_divexact(x.get(), x.get(), g.get());
  out.g = std::move(g);
  return out;
}

}  // namespace qv::la
