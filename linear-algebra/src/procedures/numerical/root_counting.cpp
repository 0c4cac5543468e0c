// What the root finders share about a polynomial's roots: the exact Sturm count of distinct roots
// in an interval, the floating-point conditioning test of a computed root, and the pass-or-fail
// root test. The Sturm sequence is exact, so a count never depends on rounding; the other two run
// in floats on the coefficients as typed.
#include <limits>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/float_range_constants.hpp"
#include "procedures/numerical/polynomials.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/numerical/root_finding.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Rational;
using py::Value;

// The relative distance on either side of a claimed root across which p must change sign.
constexpr double kRootSideDistance = 1e-12;
// The rounding error of p at x by Horner's scheme: the n products and n sums of a degree-n
// polynomial err by at most 2n units of 2^-53 times the size of the terms. The bound takes 2n units
// of 2.2e-16 (the machine epsilon, twice that unit), so that the rounding of the size and of the
// slope themselves stays covered. A root is well conditioned when that error, over the slope (its
// forward error bound), is below 1e-12 max(1, |x|), and below 1e-12 |x| where |x| < 1.
constexpr double kRoundingUnit = 2.2e-16;
constexpr double kTinyScale = 1e-300;

PyResult larger(Value a, Value b) {
  const Value pair[] = {std::move(a), std::move(b)};
  return py::py_min_max(pair, true);
}

// The coefficients made exact (a float at its shortest decimal text, so 0.1 is 1/10), lowest power
// first.
PyResultOf<ExactPolynomial> exact_polynomial(const Value& coefficients) {
  QV_TRY(exact, la_make_exact_vector(coefficients));
  QV_TRY(entries, py::py_iter_collect(exact));
  ExactPolynomial p;
  p.reserve(entries.size());
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) p.push_back(py::fraction_value(*it));
  la_poly_trim(p);
  return p;
}

PyResultOf<Rational> exact_end(const Value& x) {
  QV_TRY(exact, la_make_exact(x, py::make_str(kExactEntryName)));
  return py::fraction_value(exact);
}

// The Sturm sequence of p itself: p, p', then the negated remainders until a zero one. Where p has
// a multiple root its last member is gcd(p, p'), which divides every member, so that V(a) - V(b)
// still counts the distinct roots in (a, b] for ends that are no roots; a constant has [p, 0] and
// counts none.
std::vector<ExactPolynomial> sturm_sequence_of(const ExactPolynomial& p) { return la_poly_sturm_sequence(p); }

}  // namespace

PyResult la_count_roots_sturm(const Value& coefficients, const Value& a, const Value& b) {
  QV_TRY(p, exact_polynomial(coefficients));
  const std::vector<ExactPolynomial> seq = sturm_sequence_of(p);
  QV_TRY(exact_a, exact_end(a));
  QV_TRY(exact_b, exact_end(b));
  return Value::int64(la_poly_sturm_count(seq, exact_a, exact_b));
}

PyResult la_brackets_one_simple_root(const Value& coefficients, const Value& a, const Value& b) {
  QV_TRY(p, exact_polynomial(coefficients));
  const std::vector<ExactPolynomial> seq = sturm_sequence_of(p);
  QV_TRY(exact_a, exact_end(a));
  QV_TRY(exact_b, exact_end(b));
  if (la_poly_sturm_count(seq, exact_a, exact_b) != 1) return Value::boolean(false);
  // The root is simple when p' has no root in (a, b] either; a multiple root elsewhere is no matter.
  const std::vector<ExactPolynomial> slopes = sturm_sequence_of(seq[1]);
  return Value::boolean(la_poly_sturm_count(slopes, exact_a, exact_b) == 0);
}

// Whether a Float power of a nonzero size lost digits below the smallest normal float or vanished
// (a power of 0 is exact).
bool below_normal(const Value& power, const Value& size) {
  if (!power.is(py::ValueKind::Float) || !size.is(py::ValueKind::Float) || size.float_value() == 0.0) return false;
  const double f = power.float_value();
  return (f < 0 ? -f : f) < float_range::kSmallestNormal;
}

// The runtime's ** and fsum raise where a float result would overflow; the size of the terms
// follows float rules instead. A power beyond the float range is formed from the coefficient one
// factor |x| at a time, so that a small coefficient brings the term back into range (1e-300 x^2 at
// 1e300), and a term or a sum that still overflows is inf, which judges the root ill conditioned
// rather than failing the computation. A power below the normal floats is formed the same way, so
// that a large coefficient keeps its term (5e299 x^2 at 3e-300 is 4.5e-300, not 0) and the rounding
// bound is not taken for smaller than it is. Within the normal floats the results are those of **
// and fsum.
PyResult la_eval_abs_polynomial(const Value& coefficients, const Value& x) {
  QV_TRY(items, py::py_iter_collect(coefficients));
  QV_TRY(size, py::py_abs(x));
  std::vector<Value> terms;
  terms.reserve(items.size());
  const auto top = static_cast<std::int64_t>(items.size()) - 1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    QV_TRY(c, py::py_abs(items[i]));
    QV_TRY(exponent, py::py_sub(Value::int64(top), Value::int64(static_cast<std::int64_t>(i))));
    PyResult power = py::py_pow(size, exponent);
    if ((!power && power.error().kind == py::PyErrorKind::Overflow) || (power && below_normal(*power, size))) {
      Value term = c;
      for (std::int64_t k = 0; k < top - static_cast<std::int64_t>(i); ++k) {
        QV_TRY(next, py::py_mul(term, size));
        term = std::move(next);
      }
      terms.push_back(std::move(term));
      continue;
    }
    if (!power) return power;
    QV_TRY(term, py::py_mul(c, *power));
    terms.push_back(std::move(term));
  }
  PyResult total = pymath::py_fsum(py::make_list(std::move(terms)));
  if (!total && total.error().kind == py::PyErrorKind::Overflow)
    return Value::float64(std::numeric_limits<double>::infinity());
  return total;
}

PyResult la_rounding_bound(const Value& coefficients, const Value& x) {
  QV_TRY(items, py::py_iter_collect(coefficients));
  const double units = 2.0 * static_cast<double>(items.empty() ? 0 : items.size() - 1);
  QV_TRY(E, py::py_mul(Value::float64(units), Value::float64(kRoundingUnit)));
  QV_TRY(G, la_eval_abs_polynomial(coefficients, x));
  QV_TRY(floor, larger(G, Value::float64(kTinyScale)));
  return py::py_mul(E, floor);
}

PyResultOf<std::pair<Value, Value>> la_exact_value_and_slope(const Value& coefficients, const Value& exact_x) {
  QV_TRY(p, la_fraction_zero());
  QV_TRY(dp, la_fraction_zero());
  QV_TRY(exact, la_make_exact_vector(coefficients));
  QV_TRY(entries, py::py_iter_collect(exact));
  for (const Value& a : entries) {
    QV_TRY(dp_x, py::py_mul(dp, exact_x));
    QV_TRY(dp_next, py::py_add(dp_x, p));
    dp = std::move(dp_next);
    QV_TRY(p_x, py::py_mul(p, exact_x));
    QV_TRY(p_next, py::py_add(p_x, a));
    p = std::move(p_next);
  }
  return std::pair{std::move(p), std::move(dp)};
}

PyResult la_exact_polynomial_value(const Value& coefficients, const Value& x) {
  QV_TRY(exact_x, la_make_exact(x, py::make_str(kExactEntryName)));
  QV_TRY(exact, la_make_exact_vector(coefficients));
  QV_TRY(entries, py::py_iter_collect(exact));
  QV_TRY(p, la_fraction_zero());
  for (const Value& a : entries) {
    QV_TRY(p_x, py::py_mul(p, exact_x));
    QV_TRY(next, py::py_add(p_x, a));
    p = std::move(next);
  }
  return p;
}

PyResultOf<bool> la_float_value_resolved(const Value& coefficients, const Value& x, const Value& value) {
  if (!value.is(py::ValueKind::Float)) return true;
  const double v = value.float_value() < 0 ? -value.float_value() : value.float_value();
  if (!(v < float_range::kSmallestNormal)) return true;
  // At 0 Horner's value is the constant coefficient itself, exactly.
  if (py::py_eq(x, Value::int64(0))) return true;
  // Horner's value is good to about 2^-53 of the size of the terms; below the normal floats that
  // rounding is finer than the subnormals' spacing, so the float says nothing of p there: 2.5e-401
  // at 1e-200 for x^2 - 7.5e-201 x is 0 in floats, not a root.
  QV_TRY(G, la_eval_abs_polynomial(coefficients, x));
  if (!G.is(py::ValueKind::Float)) return true;
  return !(G.float_value() < float_range::kSmallestNormal);
}

PyResult la_judged_value(const Value& coefficients, const Value& x) {
  QV_TRY(value, la_eval_polynomial(coefficients, x));
  QV_TRY(resolved, la_float_value_resolved(coefficients, x, value));
  if (resolved) return value;
  return la_exact_polynomial_value(coefficients, x);
}

PyResult la_is_well_conditioned_root(const Value& coefficients, const Value& x) {
  QV_TRY(dp, la_derivative_coefficients(coefficients));
  QV_TRY(dv, la_eval_polynomial(dp, x));
  QV_TRY(slope, py::py_abs(dv));
  QV_TRY(size, py::py_abs(x));
  QV_TRY(scale, larger(Value::float64(1.0), size));
  QV_TRY(relative, py::py_mul(Value::float64(kRootSideDistance), scale));
  QV_TRY(B, py::py_mul(slope, relative));
  QV_TRY(S, la_rounding_bound(coefficients, x));
  QV_TRY(below, py::py_lt(S, B));
  // Below 1 the forward error bound is also held to 1e-12 |x|: 1e-12 itself says nothing of a root
  // near 1e-300, where it passed points between the two roots of a nearly double pair. A root that
  // only the absolute bound accepts is left to the exact proof.
  const bool small = size.is(py::ValueKind::Float) && size.float_value() < 1.0;
  if (below && small) {
    QV_TRY(own, py::py_mul(Value::float64(kRootSideDistance), size));
    QV_TRY(B_own, py::py_mul(slope, own));
    QV_TRY(below_own, py::py_lt(S, B_own));
    below = below_own;
  }
  return Value::boolean(below);
}

namespace {

// Whether p(r - h) and p(r + h) differ in sign or one is zero: a sign change across r. The signs are
// compared, not their product: two values of a polynomial of coefficients near 1e-200 multiply
// below the floats to 0, which would pass any r. Each value is judged exactly where its float
// says nothing of p.
py::PyResultOf<bool> changes_sign_around(const Value& coefficients, const Value& r, const Value& h) {
  QV_TRY(left, py::py_sub(r, h));
  QV_TRY(at_left, la_judged_value(coefficients, left));
  QV_TRY(right, py::py_add(r, h));
  QV_TRY(at_right, la_judged_value(coefficients, right));
  QV_TRY(left_up, py::py_le(Value::int64(0), at_left));
  QV_TRY(left_down, py::py_le(at_left, Value::int64(0)));
  QV_TRY(right_up, py::py_le(Value::int64(0), at_right));
  QV_TRY(right_down, py::py_le(at_right, Value::int64(0)));
  return (left_down && right_up) || (left_up && right_down);
}

}  // namespace

PyResult la_root_window(const Value& r) {
  // Relative to the root itself at every size: a window of 1e-12 about the origin would pass 2e-100
  // for the root 1e-100 of x^2 - 1e100 x + 1. Only at zero (or so near it that the window
  // underflows) it is the smallest float.
  QV_TRY(size, py::py_abs(r));
  QV_TRY(h, py::py_mul(Value::float64(kRootSideDistance), size));
  if (py::py_eq(h, Value::int64(0))) return Value::float64(float_range::power(float_range::kLowestSubnormal));
  return h;
}

PyResult la_check_polynomial_root(const Value& inputs, const Value& outputs, const Value& interval) {
  QV_TRY(given, py::py_getitem(inputs, py::make_str("coefficients")));
  QV_TRY(entries, py::py_iter_collect(given));
  std::vector<Value> c;
  c.reserve(entries.size());
  for (const Value& entry : entries) {
    QV_TRY(f, py::py_float(entry));
    c.push_back(std::move(f));
  }
  QV_TRY(r, py::py_getitem(outputs, py::make_str("root")));
  std::size_t start = 0;
  while (c.size() - start > 1 && py::py_eq(c[start], Value::int64(0))) ++start;
  const Value coefficients = py::make_list(std::vector<Value>(c.begin() + static_cast<std::ptrdiff_t>(start), c.end()));
  if (py::py_truthy(interval)) {
    QV_TRY(low, py::py_getitem(interval, Value::int64(0)));
    QV_TRY(above_low, py::py_le(low, r));
    bool inside = above_low;
    if (inside) {
      QV_TRY(high, py::py_getitem(interval, Value::int64(1)));
      QV_TRY(below_high, py::py_le(r, high));
      inside = below_high;
    }
    if (!inside) return la_get_fail_residual();
  }
  QV_TRY(at_root, la_judged_value(coefficients, r));
  if (py::py_eq(at_root, Value::int64(0))) return Value::float64(0.0);
  QV_TRY(h, la_root_window(r));
  QV_TRY(changes, changes_sign_around(coefficients, r, h));
  if (changes) return Value::float64(0.0);
  // A multiple root at the decimals as typed shows no sign change and may miss 0 in floats: (x -
  // 0.1)^2 is -1.7e-18 at 0.1.
  if (at_root.is(py::ValueKind::Float)) {
    QV_TRY(exact, la_exact_polynomial_value(coefficients, r));
    if (py::py_eq(exact, Value::int64(0))) return Value::float64(0.0);
  }
  return la_get_fail_residual();
}

}  // namespace qv::la
