// Exact polynomials with rational coefficients, and what the spectra rest on: a matrix's
// characteristic polynomial, the square-free factors, the Sturm and Schur-Cohn counts of roots,
// evaluation with the derivative, the Newton step relative to the point, and the roots refined in
// floats or in MPFR with a proved inclusion. One operation per name. A polynomial is its coefficients
// of x^0 .. x^d, lowest first, with no trailing zero (the zero polynomial is empty), except where a
// name says its argument may carry one.
//
// The matrix is read as exact_reading.hpp reads it; the integer forms are in
// exact_polynomial_integer.hpp.
//
// Sections: characteristic polynomial | arithmetic | evaluation | counting | disks | refinement
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "exact/exact_polynomial_types.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// ---- characteristic polynomial (exact_characteristic.cpp) -----------------------------------------

// det(x I - A) = x^n + c[n-1] x^(n-1) + ... + c[0] of the square A by Faddeev-LeVerrier: c[0] .. c[n].
ExactPolynomial la_characteristic_polynomial_of(const RationalMatrix& A);
// The same of A made exact (la_exact_matrix_entries).
py::PyResultOf<ExactPolynomial> la_exact_characteristic_polynomial(const py::Value& A);

// The monic p of degree n with its roots divided by 2^e: the coefficients c_k 2^(e (k - n)).
ExactPolynomial la_roots_scaled_by_power_of_two(const ExactPolynomial& p, int e);

// ---- arithmetic (exact_polynomial.cpp) -----------------------------------------------------------

// a without its trailing zero coefficients.
void la_poly_trim(ExactPolynomial& a);
ExactPolynomial la_poly_derivative(const ExactPolynomial& a);
// a - b.
ExactPolynomial la_poly_difference(ExactPolynomial a, const ExactPolynomial& b);
// (q, r) with a = q b + r and deg r < deg b; b is not the zero polynomial.
std::pair<ExactPolynomial, ExactPolynomial> la_poly_divide(ExactPolynomial a, const ExactPolynomial& b);
// a over its leading coefficient; the zero polynomial as it is.
ExactPolynomial la_poly_monic(ExactPolynomial a);
// The monic greatest common divisor, by Euclid's algorithm on primitive integer polynomials
// (exact_polynomial_remainders.cpp): the polynomial Euclid's algorithm in rationals gives.
ExactPolynomial la_poly_gcd(ExactPolynomial a, ExactPolynomial b);
// Yun's square-free factorisation of a monic f of degree at least 1: f = prod factors[i]^(i + 1),
// each factor monic, a constant 1 for a multiplicity that does not occur. Its remainders grow to the
// size of the subresultants: it costs far more than the characteristic polynomial.
std::vector<ExactPolynomial> la_poly_square_free_factors(const ExactPolynomial& f);

// ---- evaluation (exact_polynomial.cpp) ----------------------------------------------------------

// p(x) and p'(x) by Horner's rule at a real point (at a complex one the deviation below evaluates
// p in integers, exact_polynomial_integer.hpp).
struct RealValueAndSlope {
  py::Rational value{0};
  py::Rational slope{0};
};
RealValueAndSlope la_poly_horner_with_derivative(const ExactPolynomial& p, const py::Rational& x);

// The Newton step relative to the point, |p(x) / p'(x)| / |x|: at least 1/n of the distance from x
// to the nearest root, over |x|. 0 where p(x) = 0, and a negative value where the step is undefined
// (x = 0 or p'(x) = 0) and x is no root: the exact quotient rounded once.
double la_relative_newton_step(const ExactPolynomial& p, const py::Rational& x);

// How far the claims (as many as p's degree) are from p's roots, each against itself: the largest
// relative Newton step, and where p(0) is not 0, |prod l - det| / |det| with det = (-1)^n p(0), so
// that no root is claimed twice in place of another. A negative value where a step is undefined or
// the count is wrong.
double la_own_size_deviation(const ExactPolynomial& p, std::span<const ComplexRational> claims);

// ---- counting (exact_polynomial_count.cpp) -------------------------------------------------------

// The Sturm sequence of a square-free q of degree at least 1: q, q', then the negated remainders,
// each as a positive multiple of itself with integer coefficients (exact_polynomial_remainders.cpp),
// so its signs at every point are those of the members divided in rationals.
std::vector<ExactPolynomial> la_poly_sturm_sequence(const ExactPolynomial& q);
// The sign changes of the sequence at x, zeros skipped.
std::int64_t la_poly_sturm_sign_changes(const std::vector<ExactPolynomial>& sequence, const py::Rational& x);
// The number of distinct roots of the sequence's q in (a, b], for a < b.
std::int64_t la_poly_sturm_count(const std::vector<ExactPolynomial>& sequence, const py::Rational& a,
                                 const py::Rational& b);
// The number of real roots of a square-free q: the sign changes of its Sturm sequence at -infinity
// less those at +infinity, read from the leading coefficients and degrees.
std::int64_t la_poly_real_root_count(const ExactPolynomial& q);

// The number of roots of p (the last coefficient nonzero) strictly inside |z| < r for an exact r > 0,
// by the Schur-Cohn test: with d_k the value at 0 of the k-th Schur transform, the count of negative
// products d_1 ... d_k. Nothing where some d_k is 0 (a root on the circle, or roots placed in inverse
// pairs about it), which the test cannot count. Where the request's answerer has a `RequestMemo`
// in use (request_memo.hpp), a count it already holds is answered from it, charging the same
// steps as a fresh count; otherwise every call counts afresh.
std::optional<int> la_poly_count_roots_within(const ExactPolynomial& p, const py::Rational& r);

// ---- disks (exact_polynomial_disks.cpp) -------------------------------------------------------------

// The claims (as many as p's degree) judged by counting p's roots around them. At a relative size t
// each claim z stands for the disk of radius t max(|Re z|, |Im z|) + floor (floor > 0, the spacing of
// the floats the claims were rounded to at 0; claims and floor dyadic, as floats times powers of two
// are); disks that meet are joined into one around their claims, until no two meet, and each must
// hold exactly as many roots as it has claims, proved by Pellet's test (|a_k| R^k > the sum of the
// other |a_j| R^j over the Taylor coefficients at the disk's centre, so by Rouche's theorem). Then
// every root is inside one disk, and a cluster of claims closer than their rounding (a multiple root,
// or roots that round to one float) is judged as a whole. 0 where every claim is a root exactly, as
// many times as claimed; else the least t of 2^-50, 2^-46, ..., 2^-30 at which every disk holds its
// claims; where none does, the larger of 2^-26 and la_own_size_deviation, so that a claim far off
// reads as far off. A negative value where the count is wrong or that deviation is undefined.
double la_counted_root_deviation(const ExactPolynomial& p, std::span<const ComplexRational> claims,
                                 const py::Rational& floor);

// ---- refinement (exact_polynomial_roots.cpp) -----------------------------------------------------

// x moved by Newton's method on p, each step exact and each iterate rounded to a float, until an
// iterate repeats: a simple root near x to its last bit. Nothing where a step is undefined or leaves
// the floats, or the iterates have not settled after 64 steps (a start far from every root).
std::optional<double> la_newton_refined_root(const ExactPolynomial& p, double x);

// The moduli of the roots of p (degree at least 1), ascending and repeated as found, as Aberth's
// iteration finds them at each working precision in turn from 128 bits to 4096, handed to `visit`
// until it returns true; whether it did. Roots at 0 are counted out exactly first and handed on as
// zeros. Estimates, proved by nothing here: a caller that needs two moduli told apart places an exact
// count between them. Two moduli that only such precision parts (a pair of roots +-x moved apart by
// 1e-300 of themselves) are apart in the estimates once the precision passes their gap.
bool la_poly_visit_root_moduli(const ExactPolynomial& p,
                               const std::function<bool(const std::vector<py::Rational>&)>& visit);

// Every root of the square-free q (degree at least 2, no root at 0), `real` of them real, found by
// Aberth's iteration in MPFR and proved by the Weierstrass inclusion: each the nearest double of the
// centre of a disk of radius below 2^-70 of its modulus that holds exactly that root. The real ones
// on the axis, the others in exact conjugate pairs (positive imaginary part first), in no fixed
// order; nothing where no working precision up to the largest tried proves them.
std::optional<std::vector<std::pair<double, double>>> la_poly_included_roots(const ExactPolynomial& q,
                                                                              std::int64_t real);

}  // namespace qv::la
