// The exact kernels on the runtime's values, one counted operator per arithmetic step: the reference
// that the fraction-free kernels are tested against, and their path for entries other than
// Fractions. Each works on its own copies (full-slice row copies, new augmented rows) and only ever
// writes into those, so the caller's lists keep their rows and entries. There is no tolerance
// anywhere: with Fraction entries every comparison and zero test is exact.
#include "procedures/common/kernels_exact_classical.hpp"

#include <cassert>
#include <optional>

#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact_support.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"

namespace qv::la {
namespace {

using kernel_access::counted_add;
using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using kernel_access::set_item;
using kernel_access::set_entry;
using py::PyResult;
using py::PyResultOf;
using py::Value;

Value fraction_of(std::int64_t n) { return py::make_fraction(py::Rational(n)); }

// All products are formed first, then summed from a fresh Fraction(0), so every entry is a Fraction.
PyResult sum_from_fraction_zero(std::vector<Value> terms) {
  return py::py_sum(py::make_list(std::move(terms)), fraction_of(0));
}

// [row[:] for row in A]: new row lists holding the same entry values.
PyResult copy_rows(const Value& A) {
  auto rows = py::py_iter(A);
  if (!rows) return std::unexpected(rows.error());
  std::vector<Value> copies;
  while (auto row = py::py_iter_next(*rows)) {
    auto copy = py::py_slice(*row, std::nullopt, std::nullopt, std::nullopt);
    if (!copy) return copy;
    copies.push_back(std::move(*copy));
  }
  return py::make_list(std::move(copies));
}

// M[i], M[j] = M[j], M[i]
PyResultOf<void> exchange_rows(const Value& M, std::int64_t i, std::int64_t j) {
  // Both rows are read before either is written, since the first write would otherwise lose row i.
  // With i equal to j the same row is simply put back, so a caller need not test for that.
  auto row_j = item(M, j);
  if (!row_j) return std::unexpected(row_j.error());
  auto row_i = item(M, i);
  if (!row_i) return std::unexpected(row_i.error());
  if (auto done = set_item(M, i, std::move(*row_j)); !done) return done;
  return set_item(M, j, std::move(*row_i));
}

// [a - f * b for a, b in zip(target, pivot_row)]
PyResult eliminate_row(const Value& target, const Value& f, const Value& pivot_row) {
  // With target [2, 5], f = 2 and pivot row [1, 2] the result is [2 - 2 * 1, 5 - 2 * 2] = [0, 1].
  // The zip stops at the shorter row, so both must have the same length or trailing entries are
  // lost.
  const Value rows[] = {target, pivot_row};
  auto pairs = py::py_zip(rows);
  if (!pairs) return pairs;
  auto it = py::py_iter(*pairs);
  if (!it) return std::unexpected(it.error());
  std::vector<Value> out;
  while (auto pair = py::py_iter_next(*it)) {
    const auto& ab = py::tuple_items(*pair);
    auto product = py::py_mul(f, ab[1]);
    if (!product) return product;
    auto difference = py::py_sub(ab[0], *product);
    if (!difference) return difference;
    out.push_back(std::move(*difference));
  }
  return py::make_list(std::move(out));
}

// [x / pv for x in row]
PyResult divide_row(const Value& row, const Value& pv) {
  // The caller has already ruled out a zero pv. The pivot divides itself too, which is what makes
  // the leading entry 1: [2, 4] over 2 becomes [1, 2].
  auto it = py::py_iter(row);
  if (!it) return std::unexpected(it.error());
  std::vector<Value> out;
  while (auto x = py::py_iter_next(*it)) {
    auto quotient = py::py_truediv(*x, pv);
    if (!quotient) return quotient;
    out.push_back(std::move(*quotient));
  }
  return py::make_list(std::move(out));
}

// The pivot columns 0, 1, ..., n - 1 that a matrix of full rank n has.
Value identity_pivots(std::int64_t n) { return py::make_list(la_make_range(0, n, 1)); }

}  // namespace

// Elimination brings the copy to upper triangular form while d collects the product of the pivots,
// with its sign flipped at each row exchange. For [[0, 1], [2, 3]] the rows are exchanged (d =
// -1), the pivot 2 gives d = -2, and the last pivot 1 leaves -2.
PyResult la_compute_determinant_classical(const Value& A) {
  auto copied = copy_rows(A);
  if (!copied) return copied;
  const Value& M = *copied;
  auto n = length(A);
  if (!n) return std::unexpected(n.error());
  const Value zero = Value::int64(0);
  Value d = fraction_of(1);
  for (std::int64_t c = 0; c < *n; ++c) {
    // Here c is below n, so there is at least one candidate row, as la_pivot_row requires.
    auto p = la_pivot_row(M, c, c, *n);
    if (!p) return std::unexpected(p.error());
    auto pivot = entry(M, *p, c);
    if (!pivot) return pivot;
    // The pivot has the largest absolute value on or below the diagonal, so a zero here means the
    // whole rest of the column is zero and the determinant is 0.
    if (py::py_eq(*pivot, zero)) return fraction_of(0);
    if (*p != c) {
      if (auto done = exchange_rows(M, c, *p); !done) return std::unexpected(done.error());
      auto negated = py::py_neg(d);
      if (!negated) return negated;
      d = std::move(*negated);
    }
    // This is read after the exchange, so it is the chosen pivot whether or not the rows moved.
    auto diagonal = entry(M, c, c);
    if (!diagonal) return diagonal;
    auto product = py::py_mul(d, *diagonal);
    if (!product) return product;
    d = std::move(*product);
    auto first_below = counted_add(c, 1);
    if (!first_below) return std::unexpected(first_below.error());
    for (std::int64_t r = *first_below; r < *n; ++r) {
      auto below = entry(M, r, c);
      if (!below) return below;
      // Row c is not written while the rows below it are reduced, so this is the same pivot for
      // each r.
      auto diag = entry(M, c, c);
      if (!diag) return diag;
      auto f = py::py_truediv(*below, *diag);
      if (!f) return f;
      // A row that already has 0 in this column is left alone: no steps are spent on it.
      if (!py::py_truthy(*f)) continue;
      // Starting at k = c turns M[r][c] into 0. The factor f was computed before the loop, so
      // overwriting that entry does not disturb the later columns. Columns left of c are already 0
      // in both rows and are skipped.
      for (std::int64_t k = c; k < *n; ++k) {
        auto a = entry(M, r, k);
        if (!a) return a;
        auto b = entry(M, c, k);
        if (!b) return b;
        auto scaled = py::py_mul(*f, *b);
        if (!scaled) return scaled;
        auto difference = py::py_sub(*a, *scaled);
        if (!difference) return difference;
        if (auto done = set_entry(M, r, k, std::move(*difference)); !done) return std::unexpected(done.error());
      }
    }
  }
  return d;
}

// Gauss-Jordan elimination, where r is both the number of pivots found so far and the row the next
// one goes into. For [[1, 2], [2, 4]] the row [2, 4] moves up and becomes [1, 2], the other row
// becomes [0, 0], and column 1 finds no pivot, so the pivot list is [0].
PyResult la_compute_rref_classical(const Value& A) {
  auto copied = copy_rows(A);
  if (!copied) return copied;
  const Value& M = *copied;
  auto rows = length(M);
  if (!rows) return std::unexpected(rows.error());
  // The first row alone sets the number of columns, so the rows must all have the same length.
  auto first_row = item(M, 0);
  if (!first_row) return first_row;
  auto cols = length(*first_row);
  if (!cols) return std::unexpected(cols.error());
  const Value zero = Value::int64(0);
  std::vector<Value> pivots;
  std::int64_t r = 0;
  for (std::int64_t c = 0; c < *cols; ++c) {
    // Every row has its pivot: the remaining columns cannot take one.
    if (r == *rows) break;
    auto p = la_pivot_row(M, c, r, *rows);
    if (!p) return std::unexpected(p.error());
    auto candidate = entry(M, *p, c);
    if (!candidate) return candidate;
    // A column without a pivot leaves r as it is, so the next column tries to fill the same row.
    if (py::py_eq(*candidate, zero)) continue;
    // No sign is tracked here, so the exchange runs even when p equals r.
    if (auto done = exchange_rows(M, r, *p); !done) return std::unexpected(done.error());
    auto pv = entry(M, r, c);
    if (!pv) return pv;
    auto pivot_row = item(M, r);
    if (!pivot_row) return pivot_row;
    auto scaled = divide_row(*pivot_row, *pv);
    if (!scaled) return scaled;
    // The scaled row must be stored before the loop below, which reads it back from M. With its
    // pivot now 1, the entry M[i][c] is itself the factor to eliminate with, and no further
    // division is needed.
    if (auto done = set_item(M, r, std::move(*scaled)); !done) return std::unexpected(done.error());
    // Rows above r are cleared as well as those below, which makes the form reduced and not merely
    // echelon.
    for (std::int64_t i = 0; i < *rows; ++i) {
      if (i == r) continue;
      auto f = entry(M, i, c);
      if (!f) return f;
      if (!py::py_ne(*f, zero)) continue;
      auto target = item(M, i);
      if (!target) return target;
      auto reduced_pivot_row = item(M, r);
      if (!reduced_pivot_row) return reduced_pivot_row;
      // The whole row is rebuilt, but columns left of c keep their values because the pivot row
      // holds 0 there.
      auto reduced = eliminate_row(*target, *f, *reduced_pivot_row);
      if (!reduced) return reduced;
      if (auto done = set_item(M, i, std::move(*reduced)); !done) return std::unexpected(done.error());
    }
    pivots.push_back(Value::int64(c));
    auto next = counted_add(r, 1);
    if (!next) return std::unexpected(next.error());
    r = *next;
  }
  return py::make_tuple({M, py::make_list(std::move(pivots))});
}

// This runs the full reduction and counts its pivots, so a matrix without rows fails as the
// reduction does and does not give 0.
PyResult la_compute_rank_classical(const Value& A) {
  auto form = la_compute_rref_classical(A);
  if (!form) return form;
  return py::py_len(py::tuple_items(*form)[1]);
}

// Each entry of b is appended to its row of A and the whole is reduced. Once the coefficient
// columns have become the identity, the last column is x: [[2, 0], [0, 4]] with b = [6, 8] reduces
// to [1, 0, 3] and [0, 1, 2], so x is [3, 2].
PyResult la_solve_square_system_classical(const Value& A, const Value& b) {
  auto n = length(A);
  if (!n) return std::unexpected(n.error());
  const Value sources[] = {A, b};
  auto pairs = py::py_zip(sources);
  if (!pairs) return pairs;
  auto it = py::py_iter(*pairs);
  if (!it) return std::unexpected(it.error());
  std::vector<Value> augmented;
  while (auto pair = py::py_iter_next(*it)) {
    const auto& row_and_v = py::tuple_items(*pair);
    // The addition builds a new, longer row, so the rows of A are not extended.
    auto joined = py::py_add(row_and_v[0], py::make_list({row_and_v[1]}));
    if (!joined) return joined;
    augmented.push_back(std::move(*joined));
  }
  auto form = la_compute_rref_classical(py::make_list(std::move(augmented)));
  if (!form) return form;
  const Value& R = py::tuple_items(*form)[0];
  const Value& pivots = py::tuple_items(*form)[1];
  // A singular A fails here whether b is consistent or not: a coefficient column lacks a pivot, or
  // the column of b takes one.
  if (!py::py_eq(pivots, identity_pivots(*n))) return std::unexpected(py::value_error(std::string(kSingularSystem)));
  std::vector<Value> x;
  for (std::int64_t i = 0; i < *n; ++i) {
    // Pivot i sits in row i at this point, so column n of that row is the value of unknown i.
    auto value = entry(R, i, *n);
    if (!value) return value;
    x.push_back(std::move(*value));
  }
  return py::make_list(std::move(x));
}

// The rows of [A | I] are reduced until the left half is the identity, and the right half is then
// the inverse. For [[2]] the row [2, 1] becomes [1, 1/2], which gives [[1/2]].
PyResult la_invert_matrix_classical(const Value& A) {
  auto n = length(A);
  if (!n) return std::unexpected(n.error());
  auto rows = py::py_iter(A);
  if (!rows) return std::unexpected(rows.error());
  std::vector<Value> augmented;
  std::int64_t i = 0;
  while (auto row = py::py_iter_next(*rows)) {
    std::vector<Value> identity;
    for (std::int64_t j = 0; j < *n; ++j) identity.push_back(fraction_of(i == j ? 1 : 0));
    auto joined = py::py_add(*row, py::make_list(std::move(identity)));
    if (!joined) return joined;
    augmented.push_back(std::move(*joined));
    ++i;
  }
  auto form = la_compute_rref_classical(py::make_list(std::move(augmented)));
  if (!form) return form;
  const Value& R = py::tuple_items(*form)[0];
  // The identity half supplies a pivot wherever A lacks one, so counting pivots cannot reveal a
  // singular A; their positions must be compared. For [[0]] the row [0, 1] has its pivot in column
  // 1, and [1] differs from [0].
  auto leading = py::py_slice(py::tuple_items(*form)[1], std::nullopt, *n, std::nullopt);
  if (!leading) return leading;
  if (!py::py_eq(*leading, identity_pivots(*n))) return std::unexpected(py::value_error(std::string(kSingularMatrix)));
  auto reduced_rows = py::py_iter(R);
  if (!reduced_rows) return std::unexpected(reduced_rows.error());
  std::vector<Value> inverse;
  while (auto row = py::py_iter_next(*reduced_rows)) {
    auto right_half = py::py_slice(*row, *n, std::nullopt, std::nullopt);
    if (!right_half) return right_half;
    inverse.push_back(std::move(*right_half));
  }
  return py::make_list(std::move(inverse));
}

PyResult la_multiply_matrices_classical(const Value& A, const Value& B) {
  return kernel_access::multiply_rows_by_columns(A, B, sum_from_fraction_zero);
}

// At the top of each pass, power times square to the power bits equals A^k. For k = 5 power
// becomes A, square goes to A^2 and then A^4, and the last bit gives A A^4. A negative k is not
// allowed: shifting it right settles at -1 and never reaches 0.
PyResult la_power_matrix_classical(const Value& A, std::int64_t k) {
  auto n = length(A);
  if (!n) return std::unexpected(n.error());
  Value power = la_exact_identity(*n);
  // The variable square is rebound to each new product and not written into, so A keeps its
  // entries.
  Value square = A;
  std::int64_t bits = k;
  while (bits != 0) {
    if ((bits & 1) != 0) {
      auto next = la_multiply_matrices_classical(power, square);
      if (!next) return next;
      power = std::move(*next);
    }
    bits >>= 1;
    // After the highest bit another square would go unused, so it is not computed.
    if (bits != 0) {
      auto next = la_multiply_matrices_classical(square, square);
      if (!next) return next;
      square = std::move(*next);
    }
  }
  return power;
}

PyResult la_power_matrix_successive_classical(const Value& A, std::int64_t k) {
  auto n = length(A);
  if (!n) return std::unexpected(n.error());
  Value power = la_exact_identity(*n);
  for (std::int64_t step = 0; step < k; ++step) {
    // The first product is the identity times A, so even k = 1 returns a computed product and not
    // A itself.
    auto next = la_multiply_matrices_classical(power, A);
    if (!next) return next;
    power = std::move(*next);
  }
  return power;
}

}  // namespace qv::la
