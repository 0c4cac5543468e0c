// The polynomial capabilities: exact evaluation with the derivative carried along, and the three
// root finders (Newton, secant, bisection) with what they share: the exact Sturm root count, the
// floating-point conditioning test of a computed root and the pass-or-fail root test.
#pragma once

#include <functional>
#include <span>
#include <utility>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// inputs: coefficients (1 to 13, highest power first), x. {"value": p(x), "derivative": p'(x)},
// both computed exactly at the decimals the inputs print as and rounded once.
py::PyResult la_polynomial_evaluation_compute(std::span<const py::Value> inputs);
pack::NativeResult la_polynomial_evaluation_check(py::PyResult computed, const pack::InputMap& inputs);

// V(a) - V(b) over the exact Sturm sequence of the coefficients (leading coefficient nonzero when
// there are two or more): the number of distinct real roots in (a, b] when neither end is a root.
// The ends are read exactly, a float at its shortest decimal text.
py::PyResult la_count_roots_sturm(const py::Value& coefficients, const py::Value& a, const py::Value& b);

// Bool: whether the exact Sturm sequences of p and p' show exactly one distinct root of p in (a, b]
// and none of p' (so that root is simple), the ends read exactly as for la_count_roots_sturm.
py::PyResult la_brackets_one_simple_root(const py::Value& coefficients, const py::Value& a, const py::Value& b);

// sum |c_i| |x|^(n-i) by fsum: the size of the terms of p(x).
py::PyResult la_eval_abs_polynomial(const py::Value& coefficients, const py::Value& x);

// 2n * 2.2e-16 * max(G, 1e-300) for degree n, with G the size of the terms: a bound on the rounding
// error of p at x by Horner's scheme.
py::PyResult la_rounding_bound(const py::Value& coefficients, const py::Value& x);

// Bool: whether 2n * 2.2e-16 * max(G, 1e-300) < |p'(x)| * 1e-12 * max(1, |x|) for degree n, with G
// the size of the terms, and below 1 also < |p'(x)| * 1e-12 * |x|: the rounding error of Horner's p
// at x, over the slope, moves the root by less than 1e-12 max(1, |x|) and 1e-12 of itself. A zero
// slope (a multiple root) or a NaN gives false.
py::PyResult la_is_well_conditioned_root(const py::Value& coefficients, const py::Value& x);

// p(x) and p'(x) exactly (Horner with the derivative carried along, in Fractions) for an exact x,
// at the decimals the coefficients print as: a pair of Fractions.
py::PyResultOf<std::pair<py::Value, py::Value>> la_exact_value_and_slope(const py::Value& coefficients,
                                                                         const py::Value& exact_x);
// p(x) exactly, at the decimals the coefficients and the number x print as: a Fraction.
py::PyResult la_exact_polynomial_value(const py::Value& coefficients, const py::Value& x);

// Whether `value`, p(x) by la_eval_polynomial, stands for p(x): false only when it lies below the
// normal floats (0 included) and so does the size of the terms at x (la_eval_abs_polynomial), where
// the subnormals' fixed spacing, and underflow to 0, are coarser than the rounding of the terms. At
// x = 0 the value is exact and stands.
py::PyResultOf<bool> la_float_value_resolved(const py::Value& coefficients, const py::Value& x,
                                             const py::Value& value);
// p(x) for deciding its sign and whether it is 0: the float of la_eval_polynomial where it stands
// for p(x), the exact Fraction of la_exact_polynomial_value where it does not.
py::PyResult la_judged_value(const py::Value& coefficients, const py::Value& x);

// The half-width of the root test's window about r: 1e-12 |r|, the smallest float where that is 0.
py::PyResult la_root_window(const py::Value& r);

// 0.0 when outputs["root"] is a root of inputs["coefficients"] (p is 0 there, or changes sign or
// reaches 0 across the window la_root_window on either side, each value of p as la_judged_value
// gives it; or p vanishes there exactly) and lies in the interval when one is given (a pair, both
// ends inclusive); FAIL_RESIDUAL otherwise.
py::PyResult la_check_polynomial_root(const py::Value& inputs, const py::Value& outputs, const py::Value& interval);

// One iteration step: the next iterate from the current and the previous one (None before the first
// Newton step), None when the current point is already a root, or a refusal.
using RootStep = std::function<py::PyResult(const py::Value& x, const py::Value& x_prev)>;

// At most 200 steps until the step is below the last bit of x (or p is 0 at the iterate, or the
// iteration cycles with p within its rounding bound), then up to three polishing Newton steps, then
// the answer only when it is a simple, well-conditioned root that passes the root test. Success is
// the root as a Float.
py::PyResult la_iterate_polynomial_root(const py::Value& coefficients, const RootStep& step, py::Value x,
                                        py::Value x_prev);

// inputs: coefficients, x0. {"root": r}.
py::PyResult la_newton_root_compute(std::span<const py::Value> inputs);
// inputs: coefficients, x0, x1. {"root": r}.
py::PyResult la_secant_root_compute(std::span<const py::Value> inputs);
// The check of both iterations: the root test without an interval.
pack::NativeResult la_secant_root_check(py::PyResult computed, const pack::InputMap& inputs);

// inputs: coefficients, a, b. {"root": r} for a bracket holding exactly one root, counted exactly.
py::PyResult la_bisection_root_compute(std::span<const py::Value> inputs);
// The root test with the interval [a, b].
pack::NativeResult la_bisection_root_check(py::PyResult computed, const pack::InputMap& inputs);

}  // namespace qv::la
