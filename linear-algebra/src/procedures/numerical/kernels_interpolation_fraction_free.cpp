// The interpolation sums on integers. With x_i = X_i / D, t = T / D and y_i = Y_i / E (D and E least
// common denominators) every quotient of differences keeps its value on the integers X, T and Y,
// and each sum is carried as one integer numerator over a product of differences of the X: the
// value-level forms reduce every difference, product and quotient to lowest terms, a gcd of ever
// larger numbers per step, where these reduce each answer once, at the end. The abscissas (with t)
// and the ordinates are first taken in units of their common powers of ten, 10^p and 10^q, where
// take_out_power_of_ten takes one out: a table typed at 1e300 would otherwise carry 10^300 into
// every difference and every product of them. The answers are scaled back exactly (a value at t by
// 10^q, the j-th divided difference by 10^(q - j p)), so they are the same rationals.
//
// Why every observable is the same: an answer is the same rational, so the same Fraction (lowest
// terms are unique) or the same correctly rounded Float. The value-level forms count a number of
// steps that depends on the table's length alone, and on Fractions with distinct abscissas none of
// their operators can fail but by the work limit (no difference they divide by is zero, and exact
// rationals have no size guard); so the whole count is charged before the arithmetic, and a limit
// below it ends as the step that passed it would have.
#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "exact/exact_polynomial_integer.hpp"
#include "exact/float_range.hpp"
#include "exact/integer_matrix.hpp"
#include "procedures/numerical/kernels_interpolation.hpp"
#include "procedures/common/procedure_values.hpp"
#include "py/exact.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace {

using py::Mpz;
using py::PyResult;
using py::PyResultOf;
using py::Rational;
using py::Value;

// The Fractions of `values` and, when given, of `extra` after them; nothing when one is another kind.
std::optional<std::vector<const Rational*>> fractions_of(const std::vector<Value>& values, const Value* extra) {
  std::vector<const Rational*> out;
  out.reserve(values.size() + 1);
  for (const Value& v : values) {
    if (!v.is(py::ValueKind::Fraction)) return std::nullopt;
    out.push_back(&py::fraction_value(v));
  }
  if (extra != nullptr) {
    if (!extra->is(py::ValueKind::Fraction)) return std::nullopt;
    out.push_back(&py::fraction_value(*extra));
  }
  return out;
}

// The integers v_i D of the values v_i, D their least common denominator (positive).
struct ScaledValues {
  std::vector<Mpz> integers;
  Mpz denominator{1};
};

ScaledValues scale_to_integers(const std::vector<const Rational*>& values) {
  ScaledValues out;
  la_common_denominator(values, out.denominator);
  out.integers = la_over_common_denominator(values, out.denominator);
  return out;
}

// Whether the first n integers are pairwise different.
bool distinct(const std::vector<Mpz>& integers, std::size_t n) {
  std::vector<mpz_srcptr> sorted;
  sorted.reserve(n);
  for (std::size_t i = 0; i < n; ++i) sorted.push_back(integers[i].get());
  std::ranges::sort(sorted, [](mpz_srcptr a, mpz_srcptr b) { return mpz_cmp(a, b) < 0; });
  return std::ranges::adjacent_find(sorted, [](mpz_srcptr a, mpz_srcptr b) { return mpz_cmp(a, b) == 0; }) ==
         sorted.end();
}

// Whether the factors 2 and 5 of the differences X_b - X_a make up most of their bits, as for
// abscissas typed at very different decimal scales (9e307 beside 3e290): the value-level forms
// cancel those factors at every step, where the products here would carry all of them, several
// times slower. Such tables are left to the value-level forms. Below 16 points either form takes
// well under a millisecond, and the fast one is kept.
bool mostly_decimal_scale(const std::vector<Mpz>& X, std::size_t n) {
  constexpr std::size_t kFewPoints = 16;
  // The share above which the value-level forms were measured faster on 60-point tables.
  constexpr double kMostShare = 0.7;
  if (n < kFewPoints) return false;
  constexpr double kBitsOfFive = 2.321928094887362;
  double bits = 0.0, scale_bits = 0.0;
  Mpz difference, rest;
  const Mpz five(5);
  for (std::size_t b = 0; b < n; ++b)
    for (std::size_t a = 0; a < b; ++a) {
      mpz_sub(difference.get(), X[b].get(), X[a].get());
      bits += static_cast<double>(mpz_sizeinbase(difference.get(), 2));
      scale_bits += static_cast<double>(mpz_scan1(difference.get(), 0));
      scale_bits += kBitsOfFive * static_cast<double>(mpz_remove(rest.get(), difference.get(), five.get()));
    }
  return scale_bits > kMostShare * bits;
}

// The values divided by their common power of ten 10^k, where take_out_power_of_ten takes one out,
// over their common denominator, and k (0 where none is taken out and the values stay as they are).
ScaledValues scale_to_integers_in_units(const std::vector<const Rational*>& values, long& k) {
  RationalGrid grid{1, values.size(), values};
  std::vector<Rational> divided;
  k = take_out_power_of_ten(grid, divided);
  return scale_to_integers(grid.entries);
}

// A table's data as integers: the abscissas (and then t, when given) divided by 10^p over their
// common denominator, the ordinates divided by 10^q over theirs. None when the integer forms do not
// take the table: values of another kind, unequal lengths or none, repeated abscissas, or most bits
// in decimal scales.
struct IntegerTable {
  ScaledValues X, Y;
  long p = 0, q = 0;
};

std::optional<IntegerTable> integer_table(const std::vector<Value>& xs, const std::vector<Value>& ys, const Value* t) {
  const std::size_t n = xs.size();
  if (n == 0 || ys.size() != n) return std::nullopt;
  const auto x = fractions_of(xs, t);
  const auto y = x ? fractions_of(ys, nullptr) : std::nullopt;
  if (!y) return std::nullopt;
  IntegerTable table;
  table.X = scale_to_integers_in_units(*x, table.p);
  if (!distinct(table.X.integers, n) || mostly_decimal_scale(table.X.integers, n)) return std::nullopt;
  table.Y = scale_to_integers_in_units(*y, table.q);
  return table;
}

std::uint64_t table_entries(std::size_t n) { return static_cast<std::uint64_t>(n) * (n - 1) / 2; }

// The products of differences that the table recurrences share, over the integers X, each started
// from a given factor c (1, or T - X for Neville's). At column k, for the window X_i .. X_(i+k):
//   left[i]  = c_i prod_(b = i+1 .. i+k-1) (X_b - X_i)
//   right[j] = c_j prod_(a = j-k+1 .. j-1) (X_j - X_a)      (j = i + k)
// The window's own product V(i, k) of X_b - X_a over i <= a < b <= i + k is
// V(i+1, k-1) (left[i] / c_i) (X_(i+k) - X_i) = V(i, k-1) (right[i+k] / c_(i+k)) (X_(i+k) - X_i), which
// turns a recurrence's quotient of two fractions into an integer combination of the two.
class DifferenceProducts {
 public:
  DifferenceProducts(const std::vector<Mpz>& X, const std::vector<Mpz>& factors)
      : X_(X), left_(factors), right_(factors) {}

  mpz_srcptr left(std::size_t i) const { return left_[i].get(); }
  mpz_srcptr right(std::size_t j) const { return right_[j].get(); }

  // From column k to column k + 1, after column k's entries are computed.
  void advance(std::size_t k) {
    const std::size_t n = X_.size();
    for (std::size_t i = 0; i + k < n; ++i) {
      mpz_sub(difference_.get(), X_[i + k].get(), X_[i].get());
      // The next column reads left[i] only for i + k + 1 < n.
      if (i + k + 1 < n) mpz_mul(left_[i].get(), left_[i].get(), difference_.get());
      mpz_mul(right_[i + k].get(), right_[i + k].get(), difference_.get());
    }
  }

 private:
  const std::vector<Mpz>& X_;
  std::vector<Mpz> left_, right_;
  Mpz difference_;
};

// V, the product of X_b - X_a over all a < b, and, when `before` is given, its factors
// before_b = prod_(a < b) (X_b - X_a) there.
Mpz vandermonde(const std::vector<Mpz>& X, std::vector<Mpz>* before = nullptr) {
  Mpz V(1), factor, difference;
  for (std::size_t b = 0; b < X.size(); ++b) {
    mpz_set_si(factor.get(), 1);
    for (std::size_t a = 0; a < b; ++a) {
      mpz_sub(difference.get(), X[b].get(), X[a].get());
      mpz_mul(factor.get(), factor.get(), difference.get());
    }
    mpz_mul(V.get(), V.get(), factor.get());
    if (before != nullptr) before->push_back(factor);
  }
  return V;
}

// An exact answer n / d before its reduction: d nonzero, of either sign.
struct Quotient {
  Mpz numerator, denominator;
};

Value fraction_of(const Quotient& q) {
  return py::make_fraction(Rational::from_parts(q.numerator.get(), q.denominator.get()));
}

// The nearest double to n / d, which is the Float of the reduced fraction.
double double_of(const Quotient& q) {
  if (mpz_sgn(q.denominator.get()) > 0) return py::ratio_to_double(q.numerator.get(), q.denominator.get());
  Mpz n, d;
  mpz_neg(n.get(), q.numerator.get());
  mpz_neg(d.get(), q.denominator.get());
  return py::ratio_to_double(n.get(), d.get());
}

// la_float_answers of the answers' Fractions (a List of them when `listed`). Where every Float is
// finite and the largest full precision, that function returns the Floats as they are, so they are
// formed here without a single gcd; otherwise it reads the exact values, and has them.
PyResult float_answers(const std::vector<Quotient>& answers, bool listed, std::string_view symbol) {
  std::vector<Value> floats;
  floats.reserve(answers.size());
  double largest = 0.0;
  bool finite = true;
  for (const Quotient& q : answers) {
    const double x = double_of(q);
    finite = finite && std::isfinite(x);
    largest = std::max(largest, std::fabs(x));
    floats.push_back(Value::float64(x));
  }
  if (finite && largest >= float_range::kSmallestNormal) return listed ? py::make_list(std::move(floats)) : floats[0];
  std::vector<Value> exact;
  exact.reserve(answers.size());
  for (const Quotient& q : answers) exact.push_back(fraction_of(q));
  return la_float_answers(listed ? py::make_list(std::move(exact)) : exact[0], symbol);
}

// F(i, k), the divided difference of the integer data (X, Y) over X_i .. X_(i+k), is N(i, k) / V(i, k)
// with the integer N(i, k) = N(i+1, k-1) left[i] - N(i, k-1) right[i+k]. The coefficient over x and y
// is f[x_0 .. x_k] = D^k F(0, k) / E: each of its k quotients divides by a difference of x, X / D;
// in units of 10^p and 10^q, times 10^(q - k p). The first coefficient is y_0 itself and is left out.
std::optional<PyResultOf<std::vector<Quotient>>> divided_differences(const std::vector<Value>& xs,
                                                                     const std::vector<Value>& ys) {
  std::optional<IntegerTable> table = integer_table(xs, ys, nullptr);
  if (!table) return std::nullopt;
  const std::size_t n = xs.size();
  const ScaledValues& X = table->X;
  ScaledValues& Y = table->Y;
  if (!py::work_step_many(3 * table_entries(n))) return std::unexpected(py::work_limit_error());

  std::vector<Mpz>& N = Y.integers;
  DifferenceProducts products(X.integers, std::vector<Mpz>(n, Mpz(1)));
  std::vector<Quotient> coefficients(n - 1);
  Mpz first(1), power(1), product;  // V(0, k) and D^k
  for (std::size_t k = 1; k < n; ++k) {
    for (std::size_t i = 0; i + k < n; ++i) {
      mpz_mul(product.get(), N[i + 1].get(), products.left(i));
      mpz_mul(N[i].get(), N[i].get(), products.right(i + k));
      mpz_sub(N[i].get(), product.get(), N[i].get());
    }
    products.advance(k);
    // right[k] is now prod_(a < k) (X_k - X_a).
    mpz_mul(first.get(), first.get(), products.right(k));
    mpz_mul(power.get(), power.get(), X.denominator.get());
    Quotient& c = coefficients[k - 1];
    mpz_mul(c.numerator.get(), N[0].get(), power.get());
    mpz_mul(c.denominator.get(), first.get(), Y.denominator.get());
    la_times_power_of_ten(c.numerator, c.denominator, table->q - static_cast<long>(k) * table->p);
  }
  return coefficients;
}

// With A_j = T - X_j, w_i = prod_(j != i) (X_i - X_j) and V the product of X_b - X_a over all a < b,
// the sum is (1 / (E V)) sum_i Y_i (prod_(j != i) A_j) (V / w_i), and V / w_i is the integer
// +-V / (before_i after_i), before_i = prod_(j < i) (X_i - X_j), after_i = prod_(j > i) (X_j - X_i).
std::optional<PyResultOf<Quotient>> lagrange_sum(const std::vector<Value>& xs, const std::vector<Value>& ys,
                                                 const Value& t) {
  const std::optional<IntegerTable> table = integer_table(xs, ys, &t);
  if (!table) return std::nullopt;
  const std::size_t n = xs.size();
  const ScaledValues& XT = table->X;
  const ScaledValues& Y = table->Y;
  const std::uint64_t steps = static_cast<std::uint64_t>(n) * (4 * (static_cast<std::uint64_t>(n) - 1) + 2);
  if (!py::work_step_many(steps)) return std::unexpected(py::work_limit_error());

  const std::vector<Mpz>& X = XT.integers;
  const Mpz& T = XT.integers[n];
  // others[i] = prod_(j != i) A_j, from the products of the A before i and after i.
  std::vector<Mpz> others(n, Mpz(1));
  Mpz a, running(1);
  for (std::size_t i = 0; i < n; ++i) {
    mpz_set(others[i].get(), running.get());
    mpz_sub(a.get(), T.get(), X[i].get());
    mpz_mul(running.get(), running.get(), a.get());
  }
  mpz_set_si(running.get(), 1);
  for (std::size_t i = n; i-- > 0;) {
    mpz_mul(others[i].get(), others[i].get(), running.get());
    mpz_sub(a.get(), T.get(), X[i].get());
    mpz_mul(running.get(), running.get(), a.get());
  }
  std::vector<Mpz> weights(n, Mpz(1));  // |w_i| = before_i after_i
  Mpz vandermonde(1), before, difference;
  for (std::size_t i = 0; i < n; ++i) {
    mpz_set_si(before.get(), 1);
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      mpz_sub(difference.get(), j < i ? X[i].get() : X[j].get(), j < i ? X[j].get() : X[i].get());
      mpz_mul(weights[i].get(), weights[i].get(), difference.get());
      if (j < i) mpz_mul(before.get(), before.get(), difference.get());
    }
    mpz_mul(vandermonde.get(), vandermonde.get(), before.get());
  }
  Quotient sum;
  Mpz term;
  for (std::size_t i = 0; i < n; ++i) {
    if (mpz_sgn(Y.integers[i].get()) == 0 || mpz_sgn(others[i].get()) == 0) continue;
    mpz_divexact(term.get(), vandermonde.get(), weights[i].get());
    mpz_mul(term.get(), term.get(), others[i].get());
    mpz_mul(term.get(), term.get(), Y.integers[i].get());
    // w_i = (-1)^(n-1-i) before_i after_i.
    if ((n - 1 - i) % 2 == 0) mpz_add(sum.numerator.get(), sum.numerator.get(), term.get());
    else mpz_sub(sum.numerator.get(), sum.numerator.get(), term.get());
  }
  mpz_mul(sum.denominator.get(), vandermonde.get(), Y.denominator.get());
  la_times_power_of_ten(sum.numerator, sum.denominator, table->q);
  return sum;
}

}  // namespace

std::optional<PyResultOf<std::vector<Value>>> la_divided_differences_fraction_free(const std::vector<Value>& xs,
                                                                                   const std::vector<Value>& ys) {
  auto quotients = divided_differences(xs, ys);
  if (!quotients) return std::nullopt;
  if (!*quotients) return std::unexpected(quotients->error());
  std::vector<Value> coefficients{ys.front()};
  for (const Quotient& q : **quotients) coefficients.push_back(fraction_of(q));
  return coefficients;
}

std::optional<PyResult> la_divided_differences_float_answers_fraction_free(const std::vector<Value>& xs,
                                                                           const std::vector<Value>& ys,
                                                                           std::string_view symbol) {
  auto quotients = divided_differences(xs, ys);
  if (!quotients) return std::nullopt;
  if (!*quotients) return std::unexpected(quotients->error());
  // The first coefficient, y_0, as the quotient of its own parts.
  const Rational& first = py::fraction_value(ys.front());
  (*quotients)->insert((*quotients)->begin(), Quotient{first.numerator(), first.denominator()});
  return float_answers(**quotients, true, symbol);
}

std::optional<PyResult> la_lagrange_sum_fraction_free(const std::vector<Value>& xs, const std::vector<Value>& ys,
                                                      const Value& t) {
  auto sum = lagrange_sum(xs, ys, t);
  if (!sum) return std::nullopt;
  if (!*sum) return std::unexpected(sum->error());
  return fraction_of(**sum);
}

std::optional<PyResult> la_lagrange_sum_float_answer_fraction_free(const std::vector<Value>& xs,
                                                                   const std::vector<Value>& ys, const Value& t,
                                                                   std::string_view symbol) {
  auto sum = lagrange_sum(xs, ys, t);
  if (!sum) return std::nullopt;
  if (!*sum) return std::unexpected(sum->error());
  return float_answers({std::move(**sum)}, false, symbol);
}

// p(i, k), the value at T of the interpolant through X_i .. X_(i+k), is N(i, k) / (E V(i, k)) with
// N(i, k) = left[i] N(i+1, k-1) - right[i+k] N(i, k-1), the products started from A_j = T - X_j: the recurrence's
// (t - x) / (x - x) quotients are the same on X and T. The Float is rounded from the unreduced
// quotient, as a correctly rounded quotient does not depend on the fraction's form.
std::optional<PyResult> la_neville_value_fraction_free(const std::vector<Value>& xs, const std::vector<Value>& ys,
                                                       const Value& t) {
  std::optional<IntegerTable> table = integer_table(xs, ys, &t);
  if (!table) return std::nullopt;
  const std::size_t n = xs.size();
  ScaledValues& XT = table->X;
  ScaledValues& Y = table->Y;
  if (!py::work_step_many(7 * table_entries(n))) return std::unexpected(py::work_limit_error());

  const Mpz T = std::move(XT.integers[n]);
  XT.integers.pop_back();
  const std::vector<Mpz>& X = XT.integers;
  std::vector<Mpz> A(n);
  for (std::size_t j = 0; j < n; ++j) mpz_sub(A[j].get(), T.get(), X[j].get());
  std::vector<Mpz>& N = Y.integers;
  DifferenceProducts products(X, A);
  Mpz product;
  for (std::size_t k = 1; k < n; ++k) {
    for (std::size_t i = 0; i + k < n; ++i) {
      mpz_mul(product.get(), products.left(i), N[i + 1].get());
      mpz_mul(N[i].get(), products.right(i + k), N[i].get());
      mpz_sub(N[i].get(), product.get(), N[i].get());
    }
    products.advance(k);
  }
  Quotient value{std::move(N[0]), Mpz()};
  mpz_mul(value.denominator.get(), vandermonde(X).get(), Y.denominator.get());
  la_times_power_of_ten(value.numerator, value.denominator, table->q);
  return Value::float64(double_of(value));
}

}  // namespace qv::la
