// The symmetric eigenvalue checks' measure for a graded matrix. Power sums and residuals against |A|
// see only the eigenvalues near the largest; on a graded matrix each eigenvalue is owed accuracy
// relative to itself, and this measure judges each claim so, exactly, on A's own polynomial.
#pragma once

#include <optional>
#include <vector>

#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// det(x I - A) = x^n + c[n-1] x^(n-1) + ... + c[0] of the square A made exact (la_make_exact_matrix),
// by Faddeev-LeVerrier in rationals: the coefficients c[0], ..., c[n] (c[n] = 1).
py::PyResultOf<std::vector<py::Rational>> la_exact_characteristic_polynomial(const py::Value& A);
// The same for a square matrix of exact rationals given as rows.
std::vector<py::Rational> la_rational_characteristic_polynomial(const std::vector<std::vector<py::Rational>>& A);

// |p(x) / p'(x)| / |x| for the polynomial with coefficients c (lowest first) at the exact x: 0 where
// p(x) = 0, and a negative value where the step is undefined (x = 0 or p'(x) = 0) and x is no root.
double la_relative_newton_step(const std::vector<py::Rational>& c, const py::Rational& x);

// The number of roots of the polynomial with coefficients c (lowest first, the last nonzero) strictly
// inside |z| < r for an exact r > 0, by the Schur-Cohn test in rationals: with d_k the value at 0 of
// the k-th Schur transform, the count of negative products d_1 ... d_k. Nothing where some d_k is 0
// (a root on the circle, or roots placed in inverse pairs about it), which the test cannot count.
std::optional<int> la_count_roots_within(const std::vector<py::Rational>& c, const py::Rational& r);

// x moved by Newton's method on that polynomial, each step exact and each iterate rounded to a float,
// until an iterate repeats: a simple root near x to its last bit. Nothing where a step is undefined
// or leaves the floats, or the iterates have not settled after 64 steps (a start far from every root).
std::optional<double> la_newton_refined_root(const std::vector<py::Rational>& c, double x);

// 0.0 unless A is graded (la_has_graded_diagonal). Else, with p the exact characteristic polynomial
// of A made exact, the largest of |p(l) / p'(l)| / |l| over the claimed l (a Newton step, which is
// at least 1/n of the distance to the nearest root, so a claim passing at t lies within n t |l| of an
// eigenvalue) and of |prod l - det A| / |det A| where det A is not 0 (so no eigenvalue is claimed twice
// in place of another); FAIL_RESIDUAL where a step is undefined (l = 0 or p'(l) = 0 while p(l) != 0).
// `claimed` must have as many entries as A has rows.
py::PyResult la_check_graded_eigenvalues(const py::Value& A, const py::Value& claimed);

}  // namespace qv::la
