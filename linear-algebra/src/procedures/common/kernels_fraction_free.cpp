// Fraction-free elimination for the exact kernels. The rational matrix A becomes N / D, N an integer
// matrix and D its entries' least common denominator; the determinant runs Bareiss's elimination on
// N and the reduced form a fraction-free Gauss-Jordan elimination, both exactly as the classical
// kernels order their work: the same pivot rule, the same exchanges, the same early exits.
//
// Why every observable is unchanged. After each column, the classical kernel's working matrix W and
// ours satisfy W = N / (D * den) on every row that can still be compared (den: the last pivot of N,
// 1 at the start; the pivot rows of the reduced form have been divided by their pivot, and so W =
// N / den there too). One divisor for all those rows means that the zero tests and the comparisons
// of absolute values within a column, which are all the pivot rule and the skipped rows look at,
// come out the same on N as on W; so the pivots, the exchanges and the rows left alone are the same.
// The results are the same rationals (the determinant is sign * den / D^n, the reduced matrix N /
// den), each reduced once to lowest terms as a Fraction. Bareiss's divisions are exact: every entry
// of N is a minor of the scaled matrix, so it stays an integer.
//
// A common power of ten 10^k of the entries, where |k| >= 19 (take_out_power_of_ten), is divided
// out before the elimination and put back exactly in the results: the reduced form, the rank and a system's
// solution are those of A / 10^k, the determinant is 10^(k n) times its one, the inverse 10^-k times
// its one. Dividing every entry by one positive number changes neither a zero test nor a comparison
// within a column nor any sign, so the same pivots are taken in the same order and the same counts
// charged; only the integers are shorter. A matrix typed at 1e300 would otherwise carry 10^300 in
// every minor, and one typed at 1e-300 in every row's denominator and so in the identity beside it.
//
// The work counter: the classical kernels count one step per +, -, x, / and pivot comparison, and
// their count for a column follows from the column's zero pattern alone. Each column here charges
// that count in one call before its arithmetic, so the total is the same step for step, and at a
// work limit the kernel stops in the same column with the same counter and flag (work_step_many).
#include "procedures/common/kernels_fraction_free.hpp"

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "exact/float_range.hpp"
#include "exact/integer_matrix.hpp"
#include "procedures/common/kernels_exact_support.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::Rational;
using py::Value;

Value fraction_value_of(Rational&& q) { return py::make_fraction(std::move(q)); }

PyResult work_limit_failure() { return std::unexpected(py::work_limit_error()); }

// The first row at or after `start` whose entry in `column` has the largest magnitude: the
// classical rule (a later row replaces the best only when its key is larger).
std::size_t pivot_row(const IntegerMatrix& N, std::size_t column, std::size_t start) {
  std::size_t best = start;
  for (std::size_t i = start + 1; i < N.rows(); ++i)
    if (compare_magnitudes(N.at(i, column), N.at(best, column)) > 0) best = i;
  return best;
}

// The rows other than `skip`, from `from` on, with a nonzero entry in `column`.
std::uint64_t nonzero_rows(const IntegerMatrix& N, std::size_t column, std::size_t from, std::size_t skip) {
  std::uint64_t count = 0;
  for (std::size_t i = from; i < N.rows(); ++i)
    if (i != skip && !N.at(i, column).is_zero()) ++count;
  return count;
}

bool same_integer(const IntegerEntry& a, const IntegerEntry& b) noexcept {
  return a.sign() == b.sign() && compare_magnitudes(a, b) == 0;
}

// |a| / |g| compared with |b| / |h|, by cross products unless the divisors are the same.
int compare_quotients(const IntegerEntry& a, const IntegerEntry& g, const IntegerEntry& b, const IntegerEntry& h) {
  if (compare_magnitudes(g, h) == 0) return compare_magnitudes(a, b);
  if (a.is_zero() || b.is_zero()) return !a.is_zero() - !b.is_zero();
  MpzView av(a), gv(g), bv(b), hv(h);
  py::Mpz left, right;
  mpz_mul(left.get(), av, hv);
  mpz_mul(right.get(), bv, gv);
  return mpz_cmpabs(left.get(), right.get());
}

// The reduced form of N: its pivot columns, and every row i of N left holding divisors[i] times
// that row of the reduced matrix in every column that is no pivot column. False when the work
// limit stopped it.
//
// Each row keeps its own divisor, so that a row whose entry in the pivot column is zero is left
// alone: the classical kernel skips it, and so the one common divisor of Bareiss's elimination,
// which would multiply such a row by every pivot, made sparse and banded systems grow entries for
// nothing. Row i of the working matrix W of the classical kernel is N_i / (scale_i * den_i):
// scale_i is the row's own common denominator until it has been a pivot row and 1 after, den_i
// the pivot at the row's last update (1 at the start). Bareiss's value of the row at the current
// pivot den is N_i * den / den_i, an integer; eliminating with the up-to-date pivot row gives the
// new Bareiss value (p N_i - f N_r) / den_i, so that division is exact. The pivot rule compares
// the keys |N_i[c]| / |scale_i den_i|, which are the classical |W_i[c]|, so it picks the same rows.
struct Reduction {
  std::vector<std::size_t> pivots;
  std::vector<bool> is_pivot;  // per column
  std::vector<IntegerEntry> divisors;  // per row: scale_i * den_i
};

struct RowState {
  IntegerEntry scale, den;
};

std::size_t pivot_row(const IntegerMatrix& N, const std::vector<IntegerEntry>& divisors, std::size_t column,
                      std::size_t start) {
  std::size_t best = start;
  for (std::size_t i = start + 1; i < N.rows(); ++i) {
    const IntegerEntry& entry = N.at(i, column);
    if (entry.is_zero()) continue;
    if (compare_quotients(entry, divisors[i], N.at(best, column), divisors[best]) > 0) best = i;
  }
  return best;
}

bool reduce(RowScaledMatrix& scaled, Reduction& out) {
  IntegerMatrix& N = scaled.numerators;
  const std::size_t rows = N.rows(), cols = N.cols();
  out.is_pivot.assign(cols, false);
  std::vector<RowState> state(rows);
  out.divisors = std::move(scaled.denominators);
  for (std::size_t i = 0; i < rows; ++i) {
    state[i].scale = out.divisors[i];
    state[i].den.set(std::int64_t{1});
  }
  IntegerEntry den, zero;
  den.set(std::int64_t{1});
  py::Mpz product;
  std::size_t r = 0;
  for (std::size_t c = 0; c < cols && r < rows; ++c) {
    // The pivot search: one < per candidate after the first.
    if (!py::work_step_many(rows - 1 - r)) return false;
    const std::size_t p = pivot_row(N, out.divisors, c, r);
    if (N.at(p, c).is_zero()) continue;
    N.exchange_rows(r, p);
    std::swap(state[r], state[p]);
    out.divisors[r].swap(out.divisors[p]);
    // The pivot row divided by its pivot (one / per entry), each other row with a nonzero entry in
    // the column eliminated (one x and one - per entry), and r + 1.
    const std::uint64_t eliminated = nonzero_rows(N, c, 0, r);
    if (!py::work_step_many(cols + 2 * cols * eliminated + 1)) return false;
    // The pivot row brought to the current den: its Bareiss value, an integer.
    if (!same_integer(state[r].den, den)) {
      const ExactDivisor lag(state[r].den);
      for (std::size_t j = 0; j < cols; ++j)
        if (!out.is_pivot[j]) fraction_free_update(N.at(r, j), den, zero, zero, lag);
      state[r].den = den;
    }
    const IntegerEntry& pv = N.at(r, c);
    for (std::size_t i = 0; i < rows; ++i) {
      IntegerEntry& f = N.at(i, c);
      if (i == r || f.is_zero()) continue;
      const ExactDivisor divisor(state[i].den);
      for (std::size_t j = 0; j < cols; ++j)
        if (j != c && !out.is_pivot[j]) fraction_free_update(N.at(i, j), pv, f, N.at(r, j), divisor);
      f.set(std::int64_t{0});
      state[i].den = pv;
      MpzView sv(state[i].scale), pvv(pv);
      mpz_mul(product.get(), sv, pvv);
      out.divisors[i].set(product.get());
    }
    den = pv;
    state[r].scale.set(std::int64_t{1});
    state[r].den = pv;
    out.divisors[r] = pv;
    out.is_pivot[c] = true;
    out.pivots.push_back(c);
    ++r;
  }
  return true;
}

// Entry (i, j) of the reduced matrix: 1 or 0 in a pivot column, N / divisor elsewhere.
Value reduced_entry(const IntegerMatrix& N, const Reduction& form, std::size_t i, std::size_t j) {
  if (form.is_pivot[j]) {
    const bool one = i < form.pivots.size() && form.pivots[i] == j;
    return fraction_value_of(Rational(one ? 1 : 0));
  }
  return fraction_value_of(ratio_of(N.at(i, j), form.divisors[i]));
}

// The pivots are exactly 0, 1, ..., n - 1 among the first n.
bool leading_pivots_complete(const Reduction& form, std::size_t n) {
  if (form.pivots.size() < n) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (form.pivots[k] != k) return false;
  return true;
}

// A rectangular List of Lists of Fractions with at least one row.
std::optional<RationalGrid> rectangular_fractions(const Value& A) {
  const std::vector<Value>* rows = list_rows(A);
  if (rows == nullptr || rows->empty() || !(*rows)[0].is(py::ValueKind::List)) return std::nullopt;
  const std::size_t cols = py::seq_record((*rows)[0]).items.size();
  return fraction_grid(*rows, cols, cols);
}

// A square n x n List of Lists of Fractions, n >= 1.
std::optional<RationalGrid> square_fractions(const Value& A) {
  const std::vector<Value>* rows = list_rows(A);
  if (rows == nullptr || rows->empty()) return std::nullopt;
  return fraction_grid(*rows, rows->size(), rows->size());
}

// The grid with `extra` columns appended to each row, row i's taken from extra_entry(i, k).
template <class Extra>
RationalGrid augmented(const RationalGrid& left, std::size_t extra, Extra extra_entry) {
  RationalGrid out{left.rows, left.cols + extra, {}};
  out.entries.reserve(out.rows * out.cols);
  for (std::size_t i = 0; i < left.rows; ++i) {
    for (std::size_t j = 0; j < left.cols; ++j) out.entries.push_back(left.entries[i * left.cols + j]);
    for (std::size_t k = 0; k < extra; ++k) out.entries.push_back(extra_entry(i, k));
  }
  return out;
}

const Rational& zero_rational() {
  static const Rational zero(0);
  return zero;
}
const Rational& one_rational() {
  static const Rational one(1);
  return one;
}

}  // namespace

std::optional<PyResult> la_compute_determinant_fraction_free(const Value& A) {
  const std::vector<Value>* rows = list_rows(A);
  if (rows == nullptr || rows->empty()) return std::nullopt;
  const std::size_t n = rows->size();
  // Only the first n entries of a row are read; what follows them may be anything.
  std::optional<RationalGrid> grid = fraction_grid(*rows, n, SIZE_MAX);
  if (!grid) return std::nullopt;
  std::vector<Rational> divided;
  const long k = take_out_power_of_ten(*grid, divided);
  ScaledMatrix scaled = scale_to_integers(*grid);
  IntegerMatrix& N = scaled.numerators;
  IntegerEntry den;
  den.set(std::int64_t{1});
  int sign = 1;
  for (std::size_t c = 0; c < n; ++c) {
    if (!py::work_step_many(n - 1 - c)) return work_limit_failure();
    const std::size_t p = pivot_row(N, c, c);
    if (N.at(p, c).is_zero()) return fraction_value_of(Rational(0));
    if (p != c) {
      N.exchange_rows(c, p);
      sign = -sign;
    }
    // d x pivot and c + 1, one / per row below, one x and one - per entry of a row with a nonzero f.
    const std::uint64_t below = n - 1 - c;
    const std::uint64_t eliminated = nonzero_rows(N, c, c + 1, c);
    if (!py::work_step_many(2 + below + 2 * (n - c) * eliminated)) return work_limit_failure();
    const IntegerEntry& pv = N.at(c, c);
    const ExactDivisor divisor(den);
    for (std::size_t i = c + 1; i < n; ++i) {
      const IntegerEntry& f = N.at(i, c);
      for (std::size_t j = c + 1; j < n; ++j)
        fraction_free_update(N.at(i, j), pv, f, N.at(c, j), divisor);
    }
    den = pv;
  }
  // det(A) = 10^(k n) sign det(P N) / D^n, and Bareiss's last pivot is det(P N).
  MpzView last(den);
  py::Mpz numerator(last);
  if (sign < 0) mpz_neg(numerator.get(), numerator.get());
  py::Mpz scale;
  mpz_pow_ui(scale.get(), scaled.denominator.get(), n);
  la_times_power_of_ten(numerator, scale, static_cast<std::int64_t>(k) * static_cast<std::int64_t>(n));
  return fraction_value_of(Rational::from_parts(numerator.get(), scale.get()));
}

std::optional<PyResult> la_compute_rref_fraction_free(const Value& A) {
  std::optional<RationalGrid> grid = rectangular_fractions(A);
  if (!grid) return std::nullopt;
  // The reduced form of A / 10^k is A's own.
  std::vector<Rational> divided;
  take_out_power_of_ten(*grid, divided);
  RowScaledMatrix scaled = scale_rows_to_integers(*grid);
  const IntegerMatrix& N = scaled.numerators;
  Reduction form;
  if (!reduce(scaled, form)) return work_limit_failure();
  std::vector<Value> reduced_rows;
  reduced_rows.reserve(N.rows());
  for (std::size_t i = 0; i < N.rows(); ++i) {
    std::vector<Value> row;
    row.reserve(N.cols());
    for (std::size_t j = 0; j < N.cols(); ++j) row.push_back(reduced_entry(N, form, i, j));
    reduced_rows.push_back(py::make_list(std::move(row)));
  }
  std::vector<Value> pivots;
  for (std::size_t c : form.pivots) pivots.push_back(Value::int64(static_cast<std::int64_t>(c)));
  return py::make_tuple({py::make_list(std::move(reduced_rows)), py::make_list(std::move(pivots))});
}

std::optional<PyResult> la_compute_rank_fraction_free(const Value& A) {
  std::optional<RationalGrid> grid = rectangular_fractions(A);
  if (!grid) return std::nullopt;
  std::vector<Rational> divided;
  take_out_power_of_ten(*grid, divided);
  RowScaledMatrix scaled = scale_rows_to_integers(*grid);
  Reduction form;
  if (!reduce(scaled, form)) return work_limit_failure();
  return Value::int64(static_cast<std::int64_t>(form.pivots.size()));
}

std::optional<PyResult> la_solve_square_system_fraction_free(const Value& A, const Value& b) {
  std::optional<RationalGrid> left = square_fractions(A);
  if (!left || !b.is(py::ValueKind::List) || py::seq_record(b).items.size() != left->rows) return std::nullopt;
  std::vector<const Rational*> right;
  if (!gather_fractions(b, left->rows, right)) return std::nullopt;
  const std::size_t n = left->rows;
  // One + per augmented row (the row's list joined with [v]).
  if (!py::work_step_many(n)) return work_limit_failure();
  // [A | b] / 10^k has the same solution.
  RationalGrid system = augmented(*left, 1, [&](std::size_t i, std::size_t) { return right[i]; });
  std::vector<Rational> divided;
  take_out_power_of_ten(system, divided);
  RowScaledMatrix scaled = scale_rows_to_integers(system);
  const IntegerMatrix& N = scaled.numerators;
  Reduction form;
  if (!reduce(scaled, form)) return work_limit_failure();
  if (!leading_pivots_complete(form, n)) return std::unexpected(py::value_error(std::string(kSingularSystem)));
  std::vector<Value> x;
  x.reserve(n);
  for (std::size_t i = 0; i < n; ++i) x.push_back(reduced_entry(N, form, i, n));
  return py::make_list(std::move(x));
}

namespace {

// The inverse's reduced form: N holding form.divisors[i] times row i of the inverse in its last n
// columns, or the failure.
std::optional<PyResult> inverse_reduction(const Value& A, IntegerMatrix& N, Reduction& form) {
  std::optional<RationalGrid> left = square_fractions(A);
  if (!left) return std::nullopt;
  const std::size_t n = left->rows;
  if (!py::work_step_many(n)) return work_limit_failure();
  // [A / 10^k | I] reduces to [I | 10^k A^-1]; only A is divided, so that the identity stays 1.
  std::vector<Rational> divided;
  const long k = take_out_power_of_ten(*left, divided);
  RowScaledMatrix scaled = scale_rows_to_integers(augmented(*left, n, [](std::size_t i, std::size_t j) {
    return i == j ? &one_rational() : &zero_rational();
  }));
  if (!reduce(scaled, form)) return work_limit_failure();
  N = std::move(scaled.numerators);
  if (!leading_pivots_complete(form, n)) return std::unexpected(py::value_error(std::string(kSingularMatrix)));
  // 10^-k put back: into the row divisors for k > 0, into the answer's numerators for k < 0, both
  // times a positive number, so that every sign (and the sign of an underflowed Float) is kept.
  if (k > 0)
    for (std::size_t i = 0; i < n; ++i) form.divisors[i] = times_power_of_ten(form.divisors[i], k);
  if (k < 0)
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = n; j < 2 * n; ++j) N.at(i, j) = times_power_of_ten(N.at(i, j), -k);
  return PyResult(Value::none());
}

// The inverse's rows, entry (i, j) made by entry(N, form, i, n + j).
template <typename Entry>
PyResult inverse_rows(const IntegerMatrix& N, const Reduction& form, Entry entry) {
  const std::size_t n = N.rows();
  std::vector<Value> inverse;
  inverse.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    row.reserve(n);
    for (std::size_t j = n; j < 2 * n; ++j) row.push_back(entry(N, form, i, j));
    inverse.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(inverse));
}

}  // namespace

std::optional<PyResult> la_invert_matrix_fraction_free(const Value& A) {
  IntegerMatrix N(0, 0);
  Reduction form;
  if (auto failed = inverse_reduction(A, N, form); !failed || !*failed) return failed;
  return inverse_rows(N, form, reduced_entry);
}

std::optional<PyResult> la_invert_matrix_to_floats_fraction_free(const Value& A) {
  IntegerMatrix N(0, 0);
  Reduction form;
  if (auto failed = inverse_reduction(A, N, form); !failed || !*failed) return failed;
  // The inverse is square, so every answer column is no pivot column: each entry is N / den.
  return inverse_rows(N, form, [](const IntegerMatrix& M, const Reduction& f, std::size_t i, std::size_t j) {
    return Value::float64(double_of_ratio(M.at(i, j), f.divisors[i]));
  });
}

}  // namespace qv::la
