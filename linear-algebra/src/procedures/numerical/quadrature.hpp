// The quadrature and differentiation capabilities: the trapezoid, Simpson and midpoint rules, the
// Gauss-Legendre rule and integral, and the derivative of equally spaced samples. The tabulated and
// midpoint rules and the derivative work in exact Fractions and round once, at the end; the
// Gauss-Legendre capabilities work in floating point throughout.
#pragma once

#include <span>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// Every compute takes its inputs in the pack's order and returns the dict of its outputs or the
// Value error of the refused condition; every check follows la_run_check.

// x, y (2 to 60 points, x strictly increasing) -> {"integral": sum (x_(i+1) - x_i)(y_i + y_(i+1))/2}.
py::PyResult la_trapezoid_rule_compute(std::span<const py::Value> inputs);
pack::NativeResult la_trapezoid_rule_check(py::PyResult computed, const pack::InputMap& inputs);

// x, y (an odd count from 3 to 59, x equally spaced and increasing) -> {"integral": composite 1/3 rule}.
py::PyResult la_simpson_rule_compute(std::span<const py::Value> inputs);
pack::NativeResult la_simpson_rule_check(py::PyResult computed, const pack::InputMap& inputs);

// coefficients (highest power first), a < b, n (a whole number from 1 to 1000) ->
// {"integral": h sum p(a + (k + 1/2) h)}, h = (b - a)/n.
py::PyResult la_midpoint_rule_compute(std::span<const py::Value> inputs);
pack::NativeResult la_midpoint_rule_check(py::PyResult computed, const pack::InputMap& inputs);

// y (2 to 200 samples), h > 0 -> {"derivative": central differences inside, one-sided at the ends}.
py::PyResult la_numerical_derivative_compute(std::span<const py::Value> inputs);
pack::NativeResult la_numerical_derivative_check(py::PyResult computed, const pack::InputMap& inputs);

// The tuple (nodes, weights) of the n-point rule on [-1, 1] for an Int n from 1 to 40 (the caller
// validates n): nodes ascending, mirrored nodes exact negatives, mirrored weights equal, the middle
// node of an odd n exactly 0.0.
py::PyResult la_compute_gauss_legendre_nodes(const py::Value& n);

// n (a whole number from 1 to 40) -> {"nodes": ascending nodes, "weights": their weights}.
py::PyResult la_gauss_legendre_rule_compute(std::span<const py::Value> inputs);
pack::NativeResult la_gauss_legendre_rule_check(py::PyResult computed, const pack::InputMap& inputs);
// The largest relative error of the claimed rule over the monomials x^k, k = 0 .. 2n - 1, against
// their exact integrals over [-1, 1]; FAIL_RESIDUAL for a wrong length or nodes out of order.
py::PyResult la_gauss_legendre_rule_residual(const py::Value& inputs, const py::Value& outputs);

// coefficients, a < b, n (1 to 40) -> {"integral": (b - a)/2 sum w_i p((a + b)/2 + (b - a)/2 x_i)}.
py::PyResult la_gauss_legendre_integral_compute(std::span<const py::Value> inputs);
pack::NativeResult la_gauss_legendre_integral_check(py::PyResult computed, const pack::InputMap& inputs);
// The same quadrature sum formed in two halves by the sign of the node, over the coefficients as
// typed and the node routine called directly.
py::PyResult la_gauss_legendre_integral_reference(const py::Value& coefficients, const py::Value& a,
                                                  const py::Value& b, const py::Value& n);

}  // namespace qv::la
