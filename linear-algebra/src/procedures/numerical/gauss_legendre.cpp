// The Gauss-Legendre capabilities: the node routine (Newton's method on P_n from fixed cosine
// guesses, then ascending order and exact mirror symmetry), the rule itself checked on the
// monomials, and the integral of a polynomial checked against the same sum formed in two halves.
// Everything is floating point through the runtime's operators, in the order the formulas are
// bracketed, so every node and weight is fixed to the last bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/numerical/polynomials.hpp"
#include "procedures/common/procedure_values.hpp"
#include "procedures/numerical/quadrature.hpp"
#include "reading/readers.hpp"
#include "procedures/common/recompute.hpp"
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
#include "pyfmt/floordiv.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::item;
using kernel_access::set_item;
using py::PyResult;
using py::Value;

constexpr std::string_view kRuleCount = "n must be a whole number from 1 to 40";
constexpr std::string_view kIntervalOrder = "the interval must have a < b";

constexpr std::int64_t kMostPoints = 40;
constexpr double kPi = 3.141592653589793;
// Newton's method from the cosine guesses converges in a handful of steps for every n up to 40;
// the cap only bounds a pathological case, which then keeps its last iterate.
constexpr int kMostNewtonSteps = 100;
constexpr double kNewtonStep = 1e-16;
// The denominator floor of the odd monomials, whose exact integral is 0.
constexpr double kOddFloor = 0.001;

struct Legendre {
  Value p0;  // P_(n-1)(z)
  Value p1;  // P_n(z)
  Value dp;  // P_n'(z)
};

// P_n, P_(n-1) and P_n' at z by the three-term recurrence; P_n' is 1.0 for n = 1.
py::PyResultOf<Legendre> legendre_at(const Value& n, std::int64_t count, const Value& z) {
  Value p0 = Value::float64(1.0);
  Value p1 = z;
  for (std::int64_t k = 2; k <= count; ++k) {
    const Value kv = Value::int64(k);
    QV_TRY(twice, py::py_mul(Value::int64(2), kv));
    QV_TRY(odd, py::py_sub(twice, Value::int64(1)));
    QV_TRY(odd_z, py::py_mul(odd, z));
    QV_TRY(left, py::py_mul(odd_z, p1));
    QV_TRY(before, py::py_sub(kv, Value::int64(1)));
    QV_TRY(right, py::py_mul(before, p0));
    QV_TRY(difference, py::py_sub(left, right));
    QV_TRY(next, py::py_truediv(difference, kv));
    p0 = std::move(p1);
    p1 = std::move(next);
  }
  QV_TRY(above_one, py::py_lt(Value::int64(1), n));
  if (!above_one) return Legendre{std::move(p0), std::move(p1), Value::float64(1.0)};
  QV_TRY(zp, py::py_mul(z, p1));
  QV_TRY(zp_minus, py::py_sub(zp, p0));
  QV_TRY(numerator, py::py_mul(n, zp_minus));
  QV_TRY(zz, py::py_mul(z, z));
  QV_TRY(denominator, py::py_sub(zz, Value::int64(1)));
  QV_TRY(dp, py::py_truediv(numerator, denominator));
  return Legendre{std::move(p0), std::move(p1), std::move(dp)};
}

// The node of index i (1-based, from the largest down) and its weight.
py::PyResultOf<std::pair<Value, Value>> node_and_weight(const Value& n, std::int64_t count, std::int64_t i) {
  QV_TRY(shifted, py::py_sub(Value::int64(i), Value::float64(0.25)));
  QV_TRY(angle, py::py_mul(Value::float64(kPi), shifted));
  QV_TRY(spread, py::py_add(n, Value::float64(0.5)));
  QV_TRY(ratio, py::py_truediv(angle, spread));
  QV_TRY(z, pymath::pymath_call("cos", ratio));
  for (int step = 0; step < kMostNewtonSteps; ++step) {
    QV_TRY(at, legendre_at(n, count, z));
    QV_TRY(dz, py::py_truediv(at.p1, at.dp));
    QV_TRY(moved, py::py_sub(z, dz));
    z = std::move(moved);
    QV_TRY(size, py::py_abs(dz));
    QV_TRY(converged, py::py_le(size, Value::float64(kNewtonStep)));
    if (converged) break;
  }
  QV_TRY(at, legendre_at(n, count, z));
  QV_TRY(zz, py::py_mul(z, z));
  QV_TRY(gap, py::py_sub(Value::int64(1), zz));
  QV_TRY(once, py::py_mul(gap, at.dp));
  QV_TRY(twice, py::py_mul(once, at.dp));
  QV_TRY(w, py::py_truediv(Value::int64(2), twice));
  return std::pair{std::move(z), std::move(w)};
}

// The pair of lists in a result dict's insertion order.
py::PyResultOf<std::pair<Value, Value>> two_values(const Value& dict) {
  QV_TRY(values, py::py_iter_collect(dict));
  if (values.size() != 2) return std::unexpected(py::value_error("unpack"));
  QV_TRY(first, py::py_getitem(dict, values[0]));
  QV_TRY(second, py::py_getitem(dict, values[1]));
  return std::pair{std::move(first), std::move(second)};
}

py::PyResultOf<std::pair<Value, Value>> unpack_pair(const Value& tuple) {
  const auto& pair = py::tuple_items(tuple);
  if (pair.size() != 2) return std::unexpected(py::value_error("unpack"));
  return std::pair{pair[0], pair[1]};
}

// (a + b)/2 and (b - a)/2, true division: two Ints give Floats.
py::PyResultOf<std::pair<Value, Value>> mid_and_half(const Value& a, const Value& b) {
  QV_TRY(sum, py::py_add(a, b));
  QV_TRY(mid, py::py_truediv(sum, Value::int64(2)));
  QV_TRY(width, py::py_sub(b, a));
  QV_TRY(half, py::py_truediv(width, Value::int64(2)));
  return std::pair{std::move(mid), std::move(half)};
}

// w * p(mid + half * x).
PyResult mapped_term(const Value& coefficients, const Value& mid, const Value& half, const Value& x, const Value& w) {
  QV_TRY(t, py::py_mul(half, x));
  QV_TRY(u, py::py_add(mid, t));
  QV_TRY(p, la_eval_polynomial(coefficients, u));
  return py::py_mul(w, p);
}

PyResult fsum_of(std::vector<Value> terms) { return pymath::py_fsum(py::make_list(std::move(terms))); }

// The exact integral of the polynomial (coefficients highest power first) over [a, b], from its
// antiderivative: the size a refusal names once the float sum has overflowed.
PyResult exact_polynomial_integral(const Value& coefficients, const Value& a, const Value& b) {
  const Value name = py::make_str(kExactEntryName);
  QV_TRY(A, la_make_exact(a, name));
  QV_TRY(B, la_make_exact(b, name));
  QV_TRY(entries, py::py_iter_collect(coefficients));
  QV_TRY(total, la_fraction_zero());
  const auto m = static_cast<std::int64_t>(entries.size());
  for (std::int64_t k = 0; k < m; ++k) {
    const Value power = Value::int64(m - k);
    QV_TRY(c, la_make_exact(entries[static_cast<std::size_t>(k)], name));
    QV_TRY(upper, py::py_pow(B, power));
    QV_TRY(lower, py::py_pow(A, power));
    QV_TRY(rise, py::py_sub(upper, lower));
    QV_TRY(scaled, py::py_mul(c, rise));
    QV_TRY(term, py::py_truediv(scaled, power));
    QV_TRY(sum, py::py_add(total, term));
    total = std::move(sum);
  }
  return total;
}

}  // namespace

// ---- the node routine ---------------------------------------------------------------------------

PyResult la_compute_gauss_legendre_nodes(const Value& n) {
  QV_TRY(last, py::py_add(n, Value::int64(1)));
  QV_TRY(stop, py::py_as_i64(last));
  QV_TRY(count, py::py_as_i64(n));
  std::vector<Value> found_nodes, found_weights;
  for (std::int64_t i = 1; i < stop; ++i) {
    QV_TRY(pair, node_and_weight(n, count, i));
    found_nodes.push_back(std::move(pair.first));
    found_weights.push_back(std::move(pair.second));
  }

  // The guesses fall from the largest root, so the nodes come out descending; a stable sort by
  // value keeps each weight with its node.
  std::vector<std::size_t> order(found_nodes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  bool failed = false;
  py::PyError failure;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
    if (failed) return false;
    auto less = py::py_lt(found_nodes[l], found_nodes[r]);
    if (!less) {
      failed = true;
      failure = less.error();
      return false;
    }
    return *less;
  });
  if (failed) return std::unexpected(failure);
  std::vector<Value> sorted_nodes, sorted_weights;
  for (std::size_t k : order) {
    sorted_nodes.push_back(found_nodes[k]);
    sorted_weights.push_back(found_weights[k]);
  }
  Value nodes = py::make_list(std::move(sorted_nodes));
  Value weights = py::make_list(std::move(sorted_weights));

  // Exact mirror symmetry: each pair shares the mean of its magnitudes and of its weights.
  QV_TRY(pairs, pyfmt::py_floordiv(n, Value::int64(2)));
  QV_TRY(pair_count, py::py_as_i64(pairs));
  for (std::int64_t i = 0; i < pair_count; ++i) {
    QV_TRY(top, py::py_sub(n, Value::int64(1)));
    QV_TRY(j_value, py::py_sub(top, Value::int64(i)));
    QV_TRY(j, py::py_as_i64(j_value));
    QV_TRY(xj, item(nodes, j));
    QV_TRY(xi, item(nodes, i));
    QV_TRY(spread, py::py_sub(xj, xi));
    QV_TRY(a, py::py_truediv(spread, Value::int64(2)));
    QV_TRY(wi, item(weights, i));
    QV_TRY(wj, item(weights, j));
    QV_TRY(total, py::py_add(wi, wj));
    QV_TRY(b, py::py_truediv(total, Value::int64(2)));
    QV_TRY(minus_a, py::py_neg(a));
    QV_TRY_VOID(set_item(nodes, i, std::move(minus_a)));
    QV_TRY_VOID(set_item(nodes, j, a));
    QV_TRY_VOID(set_item(weights, i, b));
    QV_TRY_VOID(set_item(weights, j, b));
  }
  QV_TRY(odd, pyfmt::py_mod(n, Value::int64(2)));
  if (py::py_truthy(odd)) QV_TRY_VOID(set_item(nodes, pair_count, Value::float64(0.0)));
  return py::make_tuple({std::move(nodes), std::move(weights)});
}

// ---- gauss_legendre_rule ------------------------------------------------------------------------

PyResult la_gauss_legendre_rule_compute(std::span<const Value> inputs) {
  const Value& n = py::py_arg(inputs, 0);
  if (n.is(py::ValueKind::Bool)) return la_refuse(kRuleCount);
  QV_TRY(whole, py::py_int(n));
  if (!py::py_eq(n, whole)) return la_refuse(kRuleCount);
  QV_TRY(low, py::py_le(Value::int64(1), n));
  if (!low) return la_refuse(kRuleCount);
  QV_TRY(high, py::py_le(n, Value::int64(kMostPoints)));
  if (!high) return la_refuse(kRuleCount);
  QV_TRY(count, py::py_int(n));
  QV_TRY(rule, la_compute_gauss_legendre_nodes(count));
  QV_TRY(pair, unpack_pair(rule));
  return py::make_dict({{py::make_str("nodes"), std::move(pair.first)}, {py::make_str("weights"), std::move(pair.second)}});
}

PyResult la_gauss_legendre_rule_residual(const Value& inputs, const Value& outputs) {
  QV_TRY(typed_n, la_input(inputs, "n"));
  QV_TRY(n_value, py::py_int(typed_n));
  QV_TRY(nodes, la_input(outputs, "nodes"));
  QV_TRY(weights, la_input(outputs, "weights"));
  QV_TRY(node_count, py::py_len(nodes));
  if (!py::py_eq(node_count, n_value)) return la_get_fail_residual();
  QV_TRY(weight_count, py::py_len(weights));
  if (!py::py_eq(weight_count, n_value)) return la_get_fail_residual();
  QV_TRY(ascending, py::py_sorted(nodes, false));
  if (!py::py_eq(nodes, ascending)) return la_get_fail_residual();

  const Value zipped_args[] = {nodes, weights};
  QV_TRY(zipped, py::py_zip(zipped_args));
  QV_TRY(pairs, py::py_iter_collect(zipped));
  QV_TRY(degrees, py::py_mul(Value::int64(2), n_value));
  QV_TRY(degree_count, py::py_as_i64(degrees));
  Value worst = Value::float64(0.0);
  for (std::int64_t k = 0; k < degree_count; ++k) {
    const Value kv = Value::int64(k);
    QV_TRY(odd, pyfmt::py_mod(kv, Value::int64(2)));
    Value exact = Value::float64(0.0);
    if (!py::py_truthy(odd)) {
      QV_TRY(next, py::py_add(kv, Value::int64(1)));
      QV_TRY(integral, py::py_truediv(Value::float64(2.0), next));
      exact = std::move(integral);
    }
    std::vector<Value> terms;
    terms.reserve(pairs.size());
    for (const Value& pair : pairs) {
      const auto& xw = py::tuple_items(pair);
      QV_TRY(power, py::py_pow(xw[0], kv));
      QV_TRY(term, py::py_mul(xw[1], power));
      terms.push_back(std::move(term));
    }
    QV_TRY(approx, fsum_of(std::move(terms)));
    QV_TRY(difference, py::py_sub(approx, exact));
    QV_TRY(deviation, py::py_abs(difference));
    QV_TRY(next, py::py_add(kv, Value::int64(1)));
    QV_TRY(floor, py::py_truediv(Value::float64(kOddFloor), next));
    const Value candidates[] = {exact, floor};
    QV_TRY(denominator, py::py_min_max(candidates, true));
    QV_TRY(err, py::py_truediv(deviation, denominator));
    const Value pair_of[] = {worst, err};
    QV_TRY(larger, py::py_min_max(pair_of, true));
    worst = std::move(larger);
  }
  return worst;
}

pack::NativeResult la_gauss_legendre_rule_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_gauss_legendre_rule_residual);
}

// ---- gauss_legendre_integral --------------------------------------------------------------------

PyResult la_gauss_legendre_integral_compute(std::span<const Value> inputs) {
  QV_TRY(c, la_read_coefficients(py::py_arg(inputs, 0), py::make_str("coefficients")));
  const Value& a = py::py_arg(inputs, 1);
  const Value& b = py::py_arg(inputs, 2);
  QV_TRY_VOID(la_check_finite(a, py::make_str("a")));
  QV_TRY_VOID(la_check_finite(b, py::make_str("b")));
  QV_TRY(ordered, py::py_lt(a, b));
  if (!ordered) return la_refuse(kIntervalOrder);
  const Value rule_inputs[] = {py::py_arg(inputs, 3)};
  QV_TRY(rule, la_gauss_legendre_rule_compute(rule_inputs));
  QV_TRY(lists, two_values(rule));
  QV_TRY(limits, mid_and_half(a, b));
  const auto& [mid, half] = limits;
  const Value zipped_args[] = {lists.first, lists.second};
  QV_TRY(zipped, py::py_zip(zipped_args));
  QV_TRY(pairs, py::py_iter_collect(zipped));
  std::vector<Value> terms;
  terms.reserve(pairs.size());
  for (const Value& pair : pairs) {
    const auto& xw = py::tuple_items(pair);
    QV_TRY(term, mapped_term(c, mid, half, xw[0], xw[1]));
    terms.push_back(std::move(term));
  }
  QV_TRY(sum, fsum_of(std::move(terms)));
  QV_TRY(integral, py::py_mul(half, sum));
  // A sum that has left the float range on finite inputs is refused with the size of the exact
  // integral when that lies beyond the floats too, instead of answered as an infinity or a NaN for the
  // check to withhold without a reason.
  if (integral.is(py::ValueKind::Float) && !std::isfinite(integral.float_value())) {
    QV_TRY(exact, exact_polynomial_integral(c, a, b));
    QV_TRY_VOID(la_float_answers(exact, "integral"));
  }
  return py::make_dict({{py::make_str("integral"), std::move(integral)}});
}

PyResult la_gauss_legendre_integral_reference(const Value& coefficients, const Value& a, const Value& b,
                                              const Value& n) {
  QV_TRY(rule, la_compute_gauss_legendre_nodes(n));
  QV_TRY(lists, unpack_pair(rule));
  QV_TRY(limits, mid_and_half(a, b));
  const auto& [mid, half] = limits;
  QV_TRY(nodes, py::py_iter_collect(lists.first));
  QV_TRY(weights, py::py_iter_collect(lists.second));
  QV_TRY(fresh, py::py_iter_collect(coefficients));
  const Value typed = py::make_list(std::move(fresh));
  const std::size_t count = std::min(nodes.size(), weights.size());
  std::vector<Value> negative, rest;
  for (std::size_t i = 0; i < count; ++i) {
    QV_TRY(below, py::py_lt(nodes[i], Value::int64(0)));
    if (!below) continue;
    QV_TRY(term, mapped_term(typed, mid, half, nodes[i], weights[i]));
    negative.push_back(std::move(term));
  }
  for (std::size_t i = 0; i < count; ++i) {
    QV_TRY(at_or_above, py::py_le(Value::int64(0), nodes[i]));
    if (!at_or_above) continue;
    QV_TRY(term, mapped_term(typed, mid, half, nodes[i], weights[i]));
    rest.push_back(std::move(term));
  }
  QV_TRY(s_neg, fsum_of(std::move(negative)));
  QV_TRY(s_pos, fsum_of(std::move(rest)));
  QV_TRY(sum, py::py_add(s_neg, s_pos));
  return py::py_mul(half, sum);
}

namespace {

// |integral - reference| relative to the largest of |reference| and a bound on the size of the
// polynomial over the interval, (b - a) max|c_i| max(1, |a|, |b|)^(m - 1), and of the floor
// la_answer_floor gives these two: 1.0 from a size of 1 on, and the size itself below,
// so that an integral of 1e-200 off by a millionth fails as one of 1 does.
PyResult integral_residual(const Value& inputs, const Value& outputs) {
  QV_TRY(coefficients, la_input(inputs, "coefficients"));
  QV_TRY(a, la_input(inputs, "a"));
  QV_TRY(b, la_input(inputs, "b"));
  QV_TRY(typed_n, la_input(inputs, "n"));
  QV_TRY(n, py::py_int(typed_n));
  QV_TRY(reference, la_gauss_legendre_integral_reference(coefficients, a, b, n));

  QV_TRY(integral, la_input(outputs, "integral"));
  QV_TRY(difference, py::py_sub(integral, reference));
  QV_TRY(err, py::py_abs(difference));
  QV_TRY(width, py::py_sub(b, a));
  QV_TRY(entries, py::py_iter_collect(coefficients));
  std::vector<Value> sizes;
  sizes.reserve(entries.size());
  for (const Value& c : entries) {
    QV_TRY(size, py::py_abs(c));
    sizes.push_back(std::move(size));
  }
  const Value size_list[] = {py::make_list(std::move(sizes))};
  QV_TRY(M, py::py_min_max(size_list, true));
  QV_TRY(abs_a, py::py_abs(a));
  QV_TRY(abs_b, py::py_abs(b));
  const Value reach_of[] = {Value::float64(1.0), abs_a, abs_b};
  QV_TRY(R, py::py_min_max(reach_of, true));
  QV_TRY(m, py::py_len(coefficients));
  QV_TRY(degree, py::py_sub(m, Value::int64(1)));
  QV_TRY(power, py::py_pow(R, degree));
  QV_TRY(width_m, py::py_mul(width, M));
  QV_TRY(scale, py::py_mul(width_m, power));
  QV_TRY(abs_reference, py::py_abs(reference));
  const Value floor = Value::float64(la_answer_floor(py::make_list({abs_reference, scale})));
  const Value denominators[] = {floor, abs_reference, scale};
  QV_TRY(denominator, py::py_min_max(denominators, true));
  return py::py_truediv(err, denominator);
}

}  // namespace

pack::NativeResult la_gauss_legendre_integral_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, integral_residual);
}

}  // namespace qv::la
