// The floating-point kernels. Each sum collects all of its terms first and hands them to one fsum,
// so the result does not depend on the order of the terms or on cancellation between them; an
// exact product (of Fractions or integers) is rounded once, when fsum reads it as a float. The
// matrix product and the Frobenius norm have fast paths on plain doubles for matrices of Floats and
// small Ints: the same products, the same fsum and the same steps, without a runtime value per term.
//
// The norms keep a scale, as the reference libraries' nrm2 does: a sum of squares overflows for
// entries above about 1e154 and loses its digits to underflow below about 1e-154. Where the literal
// sum's root is above 2^486 (or the sum overflowed), or above 0 but below 2^-486, the entries are
// scaled by the power of two that brings the largest near 1, squared and summed, and the root is
// scaled back. Inside that band the literal result is returned, so every norm of ordinary size is
// unchanged bit for bit; the band's ends leave a sum of at least 2^-972, where a subnormal square's
// rounding is below 2^-100 of it. A sum whose every square underflowed to 0 stays 0: inside a
// problem of ordinary size such a vector (every entry below 2^-537) is rounding debris (the third
// column of a rank-deficient matrix's rotations), and a capability whose whole input is that small
// scales it near 1 before it starts (la_balancing_exponent).
#include "procedures/kernels_float.hpp"

#include <bit>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "procedures/kernels_access.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"
#include "py/work.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Value;

PyResult fsum_of(std::vector<Value> terms) { return pymath::py_fsum(py::make_list(std::move(terms))); }

// Appends x * x for every x of `sequence`, in iteration order.
PyResultOf<void> append_squares(const Value& sequence, std::vector<Value>& terms) {
  auto it = py::py_iter(sequence);
  if (!it) return std::unexpected(it.error());
  while (auto x = py::py_iter_next(*it)) {
    auto square = py::py_mul(*x, *x);
    if (!square) return std::unexpected(square.error());
    terms.push_back(std::move(*square));
  }
  return {};
}

std::optional<double> plain_double(const Value& v);
PyResult fsum_of_doubles(std::span<const double> terms);

// fsum(a * b for a, b in zip(u, v)); for two Lists of plain entries, the same products, steps and
// fsum on doubles.
PyResult paired_fsum(const Value& u, const Value& v) {
  if (u.is(py::ValueKind::List) && v.is(py::ValueKind::List)) {
    const auto& a = py::seq_record(u).items;
    const auto& b = py::seq_record(v).items;
    const std::size_t n = std::min(a.size(), b.size());
    std::vector<double> products;
    products.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto x = plain_double(a[i]);
      const auto y = x ? plain_double(b[i]) : std::nullopt;
      if (!y) break;
      products.push_back(*x * *y);
    }
    if (products.size() == n) {
      if (!py::work_step_many(n)) return std::unexpected(py::work_limit_error());
      return fsum_of_doubles(products);
    }
  }
  return kernel_access::paired_sum(u, v, fsum_of);
}

PyResult square_root(const PyResult& sum) {
  if (!sum) return sum;
  return pymath::pymath_call("sqrt", *sum);
}

// Roots of literal sums of squares inside [kLowestLiteralRoot, kHighestLiteralRoot] are kept.
constexpr double kLowestLiteralRoot = 0x1p-486;
constexpr double kHighestLiteralRoot = 0x1p486;

bool literal_norm_holds(const PyResult& norm) {
  if (!norm) return norm.error().kind != py::PyErrorKind::Overflow;
  if (!norm->is(py::ValueKind::Float)) return true;
  const double x = norm->float_value();
  return x == 0.0 || (x >= kLowestLiteralRoot && x <= kHighestLiteralRoot);
}

// 2^k for -1022 <= k <= 1023, built from its bits.
double power_of_two(int k) { return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52); }

// No finite x has x 2^k in the floats, other than 0, for |k| above 2098 (from 2^-1074 to below
// 2^1024): la_times_power_of_two gives 0 or an infinity from this span on.
constexpr int kWidestExponentSpan = 2100;

// Below this magnitude, or above its inverse, la_balancing_exponent scales.
constexpr double kBalancedBelow = 0x1p200;
constexpr double kBalancedAbove = 0x1p-200;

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

Value exact_power_of_two(int k) {
  py::Mpz z(1);
  mpz_mul_2exp(z.get(), z.get(), static_cast<mp_bitcnt_t>(k < 0 ? -k : k));
  const py::Rational power = py::Rational::from_mpz(z.get());
  return py::make_fraction(k < 0 ? py::Rational(1) / power : power);
}

PyResult scaled_by(const Value& x, int k, const Value& exact_factor) {
  switch (x.kind()) {
    case py::ValueKind::List:
    case py::ValueKind::Tuple: {
      const auto& items = x.is(py::ValueKind::List) ? py::seq_record(x).items : py::tuple_items(x);
      std::vector<Value> out;
      out.reserve(items.size());
      for (const Value& item : items) {
        QV_TRY(scaled, scaled_by(item, k, exact_factor));
        out.push_back(std::move(scaled));
      }
      return py::make_list(std::move(out));
    }
    case py::ValueKind::Float: return Value::float64(la_times_power_of_two(x.float_value(), k));
    case py::ValueKind::Int:
    case py::ValueKind::BigInt:
    case py::ValueKind::Fraction: return py::py_mul(x, exact_factor);
    default: return x;
  }
}

// The norm of `values` with a scale kept: 2^e sqrt(fsum((x 2^-e)^2)), 2^e near the largest
// magnitude. An entry that no float can hold (an Int or Fraction beyond 1e308) leaves `literal`,
// the unscaled result, as the answer; so does a vector of zeros.
PyResult scaled_norm(const std::vector<Value>& values, PyResult literal) {
  std::vector<double> entries;
  entries.reserve(values.size());
  double largest = 0.0;
  for (const Value& x : values) {
    auto d = py::py_as_f64(x);
    if (!d || !(*d - *d == 0.0)) return literal;
    entries.push_back(*d);
    largest = std::max(largest, *d < 0 ? -*d : *d);
  }
  if (largest == 0.0) return literal;
  const int e = la_binary_exponent(largest);
  for (double& x : entries) {
    const double scaled = la_times_power_of_two(x, -e);
    x = scaled * scaled;
  }
  if (!py::work_step_many(entries.size())) return std::unexpected(py::work_limit_error());
  auto sum = pymath::pymath_fsum_doubles(entries);
  if (!sum) return std::unexpected(sum.error());
  QV_TRY(root, pymath::pymath_call("sqrt", Value::float64(*sum)));
  return Value::float64(la_times_power_of_two(root.float_value(), e));
}

// The entries of a vector, as a for-loop visits them.
PyResultOf<void> append_entries(const Value& sequence, std::vector<Value>& out) {
  auto it = py::py_iter(sequence);
  if (!it) return std::unexpected(it.error());
  while (auto x = py::py_iter_next(*it)) out.push_back(std::move(*x));
  return {};
}

// An entry whose products the runtime forms exactly as a double multiplication does: a Float, or an
// Int below 2^26 in magnitude (two such multiply to an Int that fsum reads exactly, and with a Float
// the runtime multiplies the Int's exact double).
std::optional<double> plain_double(const Value& v) {
  if (v.is(py::ValueKind::Float)) return v.float_value();
  constexpr std::int64_t kExactFactor = std::int64_t{1} << 26;
  if (v.is(py::ValueKind::Int) && v.int_value() > -kExactFactor && v.int_value() < kExactFactor)
    return static_cast<double>(v.int_value());
  return std::nullopt;
}

// The entries of a rectangular List of `cols`-entry row Lists, row by row, or nothing.
std::optional<std::vector<double>> plain_doubles(const Value& M, std::size_t cols) {
  if (!M.is(py::ValueKind::List)) return std::nullopt;
  std::vector<double> out;
  for (const Value& row : py::seq_record(M).items) {
    if (!row.is(py::ValueKind::List) || py::seq_record(row).items.size() != cols) return std::nullopt;
    for (const Value& x : py::seq_record(row).items) {
      auto d = plain_double(x);
      if (!d) return std::nullopt;
      out.push_back(*d);
    }
  }
  return out;
}

// la_multiply_matrices_float on doubles, where both matrices qualify: one counted * per term, charged
// an entry at a time (an fsum that overflows ends the product after its entry's products), and each
// entry the fsum of its terms in the classical order.
std::optional<PyResult> multiply_plain_doubles(const Value& A, const Value& B) {
  if (!A.is(py::ValueKind::List) || !B.is(py::ValueKind::List)) return std::nullopt;
  const auto& rows_b = py::seq_record(B).items;
  if (rows_b.empty() || !rows_b[0].is(py::ValueKind::List)) return std::nullopt;
  const std::size_t inner = rows_b.size(), p = py::seq_record(rows_b[0]).items.size();
  auto a = plain_doubles(A, inner);
  auto b = a && p > 0 ? plain_doubles(B, p) : std::nullopt;
  if (!b) return std::nullopt;
  const std::size_t m = a->size() / inner;
  std::vector<Value> product;
  product.reserve(m);
  std::vector<double> terms(inner);
  for (std::size_t i = 0; i < m; ++i) {
    std::vector<Value> row;
    row.reserve(p);
    for (std::size_t j = 0; j < p; ++j) {
      if (!py::work_step_many(inner)) return std::unexpected(py::work_limit_error());
      for (std::size_t t = 0; t < inner; ++t) terms[t] = (*a)[i * inner + t] * (*b)[t * p + j];
      auto sum = pymath::pymath_fsum_doubles(terms);
      if (!sum) return std::unexpected(sum.error());
      row.push_back(Value::float64(*sum));
    }
    product.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(product));
}

// la_compute_frobenius_norm where every entry of every row List qualifies: the same squares, steps
// and fsum.
std::optional<PyResult> frobenius_norm_of_plain_doubles(const Value& A) {
  if (!A.is(py::ValueKind::List)) return std::nullopt;
  std::vector<double> squares;
  for (const Value& row : py::seq_record(A).items) {
    if (!row.is(py::ValueKind::List)) return std::nullopt;
    for (const Value& x : py::seq_record(row).items) {
      auto d = plain_double(x);
      if (!d) return std::nullopt;
      squares.push_back(*d * *d);
    }
  }
  if (!py::work_step_many(squares.size())) return std::unexpected(py::work_limit_error());
  auto sum = pymath::pymath_fsum_doubles(squares);
  if (!sum) return std::unexpected(sum.error());
  return square_root(Value::float64(*sum));
}

// The squares append_squares forms, as doubles with their steps charged, where every entry of the
// List qualifies; none otherwise.
std::optional<PyResultOf<std::vector<double>>> plain_squares(const Value& v) {
  if (!v.is(py::ValueKind::List)) return std::nullopt;
  const auto& entries = py::seq_record(v).items;
  std::vector<double> squares;
  squares.reserve(entries.size());
  for (const Value& x : entries) {
    auto d = plain_double(x);
    if (!d) return std::nullopt;
    squares.push_back(*d * *d);
  }
  if (!py::work_step_many(squares.size())) return std::unexpected(py::work_limit_error());
  return squares;
}

// fsum of the squares as fsum_of reads them: the Floats' doubles, bit for bit.
PyResult fsum_of_doubles(std::span<const double> terms) {
  auto sum = pymath::pymath_fsum_doubles(terms);
  if (!sum) return std::unexpected(sum.error());
  return Value::float64(*sum);
}

}  // namespace

int la_binary_exponent(double x) {
  if (x < 0) x = -x;
  if (x == 0.0 || !finite(x)) return 0;
  int offset = 0;
  if (x < 0x1p-1022) {
    x *= 0x1p54;
    offset = 54;
  }
  const auto biased = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF);
  return biased - 1022 - offset;
}

int la_half_binary_exponent(double x) {
  if (!(x > 0.0) || !finite(x)) return 0;
  const int e = la_binary_exponent(x);
  return e >= 0 ? e / 2 : -((1 - e) / 2);
}

double la_times_power_of_two(double x, int k) {
  // One factor spans 2^-1022 to 2^1023, so two reach |k| = 2044 (an answer's exponent minus a
  // tiny input's, or a scale of 2^-2048 for two inputs near 1e308). Beyond that x 2^k is 0 or
  // beyond the floats for every finite x; the factors taken first are exact and lead towards it.
  k = std::clamp(k, -kWidestExponentSpan, kWidestExponentSpan);
  for (; k > 2046; k -= 1023) x *= power_of_two(1023);
  for (; k < -2044; k += 1022) x *= power_of_two(-1022);
  const int half = k / 2;
  return x * power_of_two(half) * power_of_two(k - half);
}

int la_largest_exponent(const Value& x) { return la_binary_exponent(largest_magnitude(x)); }

double la_largest_magnitude(const Value& x) { return largest_magnitude(x); }

int la_balancing_exponent(const Value& x) {
  const double largest = largest_magnitude(x);
  if (largest == 0.0 || (largest >= kBalancedAbove && largest <= kBalancedBelow)) return 0;
  return la_binary_exponent(largest);
}

PyResult la_scaled_by_power_of_two(const Value& x, int k) {
  if (k == 0) return x;
  return scaled_by(x, k, exact_power_of_two(k));
}

PyResult la_compute_vector_norm(const Value& v) {
  PyResult literal = Value::none();
  if (auto squares = plain_squares(v)) {
    if (!*squares) return std::unexpected(squares->error());
    literal = square_root(fsum_of_doubles(**squares));
  } else {
    std::vector<Value> terms;
    if (auto done = append_squares(v, terms); !done) return std::unexpected(done.error());
    literal = square_root(fsum_of(std::move(terms)));
  }
  if (literal_norm_holds(literal)) return literal;
  std::vector<Value> values;
  if (auto done = append_entries(v, values); !done) return literal;
  return scaled_norm(values, std::move(literal));
}

PyResult la_compute_vector_norm_of_doubles(std::span<const double> entries) {
  std::vector<double> squares(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) squares[i] = entries[i] * entries[i];
  if (!py::work_step_many(squares.size())) return std::unexpected(py::work_limit_error());
  PyResult literal = square_root(fsum_of_doubles(squares));
  if (literal_norm_holds(literal)) return literal;
  std::vector<Value> values;
  values.reserve(entries.size());
  for (double x : entries) values.push_back(Value::float64(x));
  return scaled_norm(values, std::move(literal));
}

PyResult la_compute_frobenius_norm(const Value& A) {
  PyResult literal = [&A]() -> PyResult {
    if (auto fast = frobenius_norm_of_plain_doubles(A)) return std::move(*fast);
    auto rows = py::py_iter(A);
    if (!rows) return std::unexpected(rows.error());
    std::vector<Value> terms;
    while (auto row = py::py_iter_next(*rows))
      if (auto done = append_squares(*row, terms); !done) return std::unexpected(done.error());
    return square_root(fsum_of(std::move(terms)));
  }();
  if (literal_norm_holds(literal)) return literal;
  std::vector<Value> values;
  auto rows = py::py_iter(A);
  if (!rows) return literal;
  while (auto row = py::py_iter_next(*rows))
    if (auto done = append_entries(*row, values); !done) return literal;
  return scaled_norm(values, std::move(literal));
}

PyResult la_dot_product(const Value& u, const Value& v) { return paired_fsum(u, v); }

PyResult la_multiply_matrix_vector(const Value& A, const Value& x) {
  auto rows = py::py_iter(A);
  if (!rows) return std::unexpected(rows.error());
  std::vector<Value> result;
  while (auto row = py::py_iter_next(*rows)) {
    auto sum = paired_fsum(*row, x);
    if (!sum) return sum;
    result.push_back(std::move(*sum));
  }
  return py::make_list(std::move(result));
}

PyResult la_multiply_matrices_float(const Value& A, const Value& B) {
  if (auto fast = multiply_plain_doubles(A, B)) return std::move(*fast);
  return kernel_access::multiply_rows_by_columns(A, B, fsum_of);
}

PyResult la_transpose_matrix(const Value& A) {
  auto rows = py::py_iter_collect(A);
  if (!rows) return std::unexpected(rows.error());
  auto tuples = py::py_zip(*rows);
  if (!tuples) return tuples;
  auto it = py::py_iter(*tuples);
  if (!it) return std::unexpected(it.error());
  std::vector<Value> result;
  while (auto tuple = py::py_iter_next(*it)) {
    auto entries = py::py_iter_collect(*tuple);
    if (!entries) return std::unexpected(entries.error());
    result.push_back(py::make_list(std::move(*entries)));
  }
  return py::make_list(std::move(result));
}

}  // namespace qv::la
