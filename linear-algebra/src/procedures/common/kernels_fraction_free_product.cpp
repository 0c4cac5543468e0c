// Exact products and powers on integer matrices. A = N / D and B = M / E with D and E the least
// common denominators, so A B = N M / (D E) and A^k = N^k / D^k: the integer products run without a
// single gcd, and each entry of the result is reduced once, at the end. The classical product adds
// the terms of an entry one by one to Fraction(0), each sum in lowest terms; the value is the same
// rational, so the results are the same Fractions. Its work is one x and one + per term, 2 k steps
// per entry of an m x k by k x p product whatever the values; each product here charges that count
// before its arithmetic (one row at a time for a single product), so counts and work-limit ends are
// the classical kernel's.
#include <cstdint>
#include <vector>

#include "exact/integer_matrix.hpp"
#include "procedures/common/kernels_fraction_free.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::Value;

// The matrix of entries N / scale in lowest terms, as a List of row Lists of Fractions.
Value fractions_over(const IntegerMatrix& N, const IntegerEntry& scale) {
  std::vector<Value> rows;
  rows.reserve(N.rows());
  for (std::size_t i = 0; i < N.rows(); ++i) {
    std::vector<Value> row;
    row.reserve(N.cols());
    for (std::size_t j = 0; j < N.cols(); ++j) row.push_back(py::make_fraction(ratio_of(N.at(i, j), scale)));
    rows.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(rows));
}

IntegerMatrix integer_identity(std::size_t n) {
  IntegerMatrix I(n, n);
  for (std::size_t i = 0; i < n; ++i) I.at(i, i).set(std::int64_t{1});
  return I;
}

}  // namespace

std::optional<PyResult> la_multiply_matrices_fraction_free(const Value& A, const Value& B) {
  const std::vector<Value>* rows_a = list_rows(A);
  const std::vector<Value>* rows_b = list_rows(B);
  if (rows_a == nullptr || rows_b == nullptr || rows_a->empty() || rows_b->empty() ||
      !(*rows_b)[0].is(py::ValueKind::List))
    return std::nullopt;
  const std::size_t inner = rows_b->size();
  const std::size_t p = py::seq_record((*rows_b)[0]).items.size();
  if (p == 0) return std::nullopt;
  std::optional<RationalGrid> grid_a = fraction_grid(*rows_a, inner, inner);
  std::optional<RationalGrid> grid_b = grid_a ? fraction_grid(*rows_b, p, p) : std::nullopt;
  if (!grid_b) return std::nullopt;
  ScaledMatrix a = scale_to_integers(*grid_a);
  ScaledMatrix b = scale_to_integers(*grid_b);
  // One row of A at a time: p entries of `inner` products and `inner` additions each.
  for (std::size_t i = 0; i < rows_a->size(); ++i)
    if (!py::work_step_many(2 * inner * p)) return std::unexpected(py::work_limit_error());
  py::Mpz scale;
  mpz_mul(scale.get(), a.denominator.get(), b.denominator.get());
  IntegerEntry scale_entry;
  scale_entry.set(scale.get());
  return fractions_over(integer_product(a.numerators, b.numerators), scale_entry);
}

std::optional<PyResult> la_power_matrix_fraction_free(const Value& A, std::int64_t k, PowerOrder order) {
  const std::vector<Value>* rows = list_rows(A);
  if (rows == nullptr || rows->empty() || k < 0) return std::nullopt;
  const std::size_t n = rows->size();
  std::optional<RationalGrid> grid = fraction_grid(*rows, n, n);
  if (!grid) return std::nullopt;
  ScaledMatrix base = scale_to_integers(*grid);
  const std::uint64_t product_steps = 2 * static_cast<std::uint64_t>(n) * n * n;
  auto failure = [] { return std::unexpected(py::work_limit_error()); };
  IntegerMatrix power = integer_identity(n);
  if (order == PowerOrder::Successive) {
    for (std::int64_t step = 0; step < k; ++step) {
      if (!py::work_step_many(product_steps)) return failure();
      power = integer_product(power, base.numerators);
    }
  } else {
    IntegerMatrix square = base.numerators;
    for (std::int64_t bits = k; bits != 0;) {
      if ((bits & 1) != 0) {
        if (!py::work_step_many(product_steps)) return failure();
        power = integer_product(power, square);
      }
      bits >>= 1;
      if (bits != 0) {
        if (!py::work_step_many(product_steps)) return failure();
        square = integer_product(square, square);
      }
    }
  }
  // Both orders multiply k factors N / D: the scale is D^k.
  py::Mpz scale;
  mpz_pow_ui(scale.get(), base.denominator.get(), static_cast<unsigned long>(k));
  IntegerEntry scale_entry;
  scale_entry.set(scale.get());
  return fractions_over(power, scale_entry);
}

}  // namespace qv::la
