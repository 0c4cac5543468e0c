// The spectrum of a symmetric matrix, or the squared singular values of any matrix, as the roots of
// an exact polynomial whose roots are all real: claimed values judged and refined against it, each
// relative to itself. A claim is judged by counting, exactly, the roots in a small interval around
// it, never by dividing by p'(x), so that equal and clustered values are judged as surely as simple
// ones: a group of k claims whose intervals overlap is right when its interval holds exactly k roots.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "exact/exact_matrix.hpp"
#include "exact/exact_polynomial_types.hpp"
#include "exact/float_range.hpp"
#include "exact/real_rooted_polynomial.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// The half-width of a claim's interval, relative to the claim, with which a check judges: far
// below the millionth of a fault it must see, and above the rounding of a value found in floats
// where the values of a cluster lie too close together to be refined one by one.
inline constexpr double kClaimBand = 0x1p-40;
// The half-width within which a value counts as right to a few units in its last place (2 to 4 of
// them): a value found in floats and judged right at this width is kept as it is.
inline constexpr double kLastPlaceBand = 0x1p-51;

// The polynomial with the exact coefficients c (lowest first, the last nonzero) scaled to integers,
// its roots those of c (exponent 0).
RealRootedPolynomial la_real_rooted(const std::vector<py::Rational>& c);

// The exact det(x I - A) of a square symmetric matrix of numbers, read exactly.
py::PyResultOf<RealRootedPolynomial> la_symmetric_spectrum_polynomial(const py::Value& A);
// The exact det(x I - G) of the smaller Gram matrix G of A (A^T A when A has no more columns than
// rows, else A A^T), whose roots are the squares of A's min(m, n) singular values. A memo in use
// (request_memo.hpp) serves it again for A's rows in another order or its columns reversed.
py::PyResultOf<RealRootedPolynomial> la_gram_spectrum_polynomial(const py::Value& A);
// The same of A read once (la_scaled_exact_matrix), its exponent 2 A.q.
py::PyResultOf<RealRootedPolynomial> la_gram_spectrum_polynomial(const ScaledExactMatrix& A);

// The number of the spectrum's roots strictly above x, and the multiplicity of x as a root (0 where
// it is none), x in the spectrum's coordinates: by Descartes' rule of signs on p shifted to x.
struct RootsAboveAndAt {
  int above = 0;
  int at = 0;
};
RootsAboveAndAt la_roots_above_and_at(const RealRootedPolynomial& p, const py::Rational& x);

// The number of the spectrum's roots, with multiplicity, in the closed interval [lo, hi] (lo <= hi):
// by Descartes' rule of signs on p shifted to each end, which is exact for a polynomial whose roots
// are all real.
int la_count_roots_between(const RealRootedPolynomial& p, const py::Rational& lo, const py::Rational& hi);

// Whether the claims, in any order, are the roots of p with their multiplicities, each within
// max(band |v|, 2^kRealClaimFloorExponent) of itself (two units of the smallest subnormal): the
// claims' intervals are merged where they overlap and each merged interval must hold exactly as
// many roots as claims. With `squares` the claims are singular values, nonnegative, judged as the
// roots x = v^2 of p. False when the counts do not add up to p's degree.
bool la_claims_hold(const RealRootedPolynomial& p, const std::vector<double>& claims, double band, bool squares);

// Whether the rank-th largest root of p (rank from 1, with multiplicity) lies within
// max(band |v|, 2^kRealClaimFloorExponent) of v: the roots above that interval are fewer than rank,
// and with those inside it at least rank. With `squares`, v is a singular value and the roots are
// read as v^2.
bool la_holds_as_ordered_root(const RealRootedPolynomial& p, double v, std::size_t rank, double band, bool squares);

// Whether the claims, in any order, are the roots of p with their multiplicities, each within its
// own interval (as la_claims_hold draws it) of the root of the same rank, claims and roots
// ascending: stricter than la_claims_hold, which lets a claim in a cluster lean on the reach of its
// neighbours' intervals. The judge of a value a few units in its last place off.
bool la_claims_hold_by_rank(const RealRootedPolynomial& p, const std::vector<double>& claims, double band,
                            bool squares);
// The same of claims that are each a fraction and an exponent (as ScaledDouble holds a value beyond
// the floats' range or precision), within band |v| with no absolute floor: a claim of 0 stands for
// the root 0 alone.
bool la_scaled_claims_hold_by_rank(const RealRootedPolynomial& p, const std::vector<ScaledDouble>& claims,
                                   double band, bool squares);

// Every root of p found exactly, ascending with its multiplicity, each as the number of 53
// significant bits nearest it (ties to even, as a float rounds) with none below 2^lowest_exponent
// (there the spacing is 2^lowest_exponent, as it is 2^-1074 for the subnormal floats); without a
// lowest exponent every root keeps its 53 bits. With `squares` p's roots are the squares of the
// values found (all nonnegative). `wanted`, where it is not empty, names the places in the
// ascending list to find (the others are left 0). `vanished` counts the roots other than 0 that are
// nearest 0; `vanished_order` is floor(log10 |r|) for the largest of them.
struct NearestRoots {
  std::vector<ScaledDouble> values;
  std::size_t vanished = 0;
  long vanished_order = 0;
};
NearestRoots la_nearest_roots(const RealRootedPolynomial& p, bool squares, std::optional<int> lowest_exponent,
                              const std::vector<bool>& wanted = {});

// sigma_1 / sigma_k for the polynomial of A's Gram matrix (la_gram_spectrum_polynomial), the
// largest root's square root over the smallest's, as the double nearest it (a fraction and an
// exponent, so that it may lie beyond the floats); nothing where the smallest root is 0.
std::optional<ScaledDouble> la_exact_sigma_ratio(const RealRootedPolynomial& p);

// The claims made right to a few units in their last place where they are not already: every
// claim within kLastPlaceBand of the root of its own rank (la_claims_hold_by_rank) is kept bit for
// bit; the rest are moved by Newton's method on p exactly (on p(s^2) for singular values), each
// iterate a float. Where the moved claims are not judged right at kClaimBand, or leave the order
// (`descending` or ascending) of the claims, the claims are kept as given. With `squares`, the
// smallest claims, as many as p has zero roots, are 0.0 in either case. Same length and order as
// `claims`. The callers find the roots exactly (la_nearest_roots) where the result still does not
// hold by rank within kLastPlaceBand.
std::vector<double> la_refined_claims(const RealRootedPolynomial& p, const std::vector<double>& claims, bool squares,
                                      bool descending);

// The singular values of A found in floats, each a fraction and a binary exponent (as
// ScaledSvd::sigma, largest first), with la_refined_claims applied to their floats on A's Gram
// polynomial: a value judged right stays as given, exponent and all; a moved one is its float's
// fraction and exponent. Where the values, so refined, do not hold by rank within kLastPlaceBand,
// all of them as la_exact_sigma finds them.
py::PyResultOf<std::vector<ScaledDouble>> la_refined_sigma(const py::Value& A, std::vector<ScaledDouble> sigma);

// The singular values of A, largest first, each the number of 53 significant bits nearest it as a
// fraction and an exponent, found by exact counts on A's Gram polynomial (la_nearest_roots).
py::PyResultOf<std::vector<ScaledDouble>> la_exact_sigma(const py::Value& A);
// The same from A's Gram polynomial p, for a caller that uses p again.
py::PyResultOf<std::vector<ScaledDouble>> la_exact_sigma_of(const RealRootedPolynomial& p);

// The root sigma^2 of the Gram polynomial p, divided by 10^p.exponent, as an integer over a power
// of two with about `bits` bits (real_rooted_sharpened_root.cpp), from sigma as la_exact_sigma finds
// it. Only where the square of sigma's interval (a unit in its last place either side) holds that
// root alone, and p changes sign within a few units of the last bit kept, both ends inside that
// interval: the number is then nearer its own root than any other root is. Nothing otherwise
// (sigma = 0, a cluster or a multiple root, or Newton's method not settling).
std::optional<py::Rational> la_sharpened_square(const RealRootedPolynomial& p, const ScaledDouble& sigma, int bits);

// Whether v is the tail length sqrt(sigma_first^2 + ... + sigma_r^2) of p's roots, read as squares
// of singular values with ranks from 1 (largest first, with multiplicity), within
// max(band v, 2^kRealClaimFloorExponent): a low-rank approximation's errorF, judged on the exact
// values rather than against |A|. `tail` holds sigma_first .. sigma_r as a computation found them,
// largest first, only to bound the sum: each is held to its own rank by exact counts within band,
// and where one is not held so (or their number is not r - first + 1), every value is found exactly
// instead. The sum then lies between those of the intervals' ends squared.
bool la_holds_as_tail_length(const RealRootedPolynomial& p, std::size_t first, const std::vector<ScaledDouble>& tail,
                             double v, double band);

// The ascending eigenvalues (a List of Floats) of the symmetric matrix A with la_refined_claims
// applied on A's exact characteristic polynomial, as a new List; Floats left as they are keep
// their bits. Where they do not hold by rank within kLastPlaceBand, all of them found exactly
// (la_nearest_roots, to the subnormal floats), refused with their size where one lies beyond the
// floats or is nonzero but nearest 0.0.
py::PyResult la_refined_eigenvalues(const py::Value& A, const py::Value& eigenvalues);

// Whether the claimed eigenvalues of the symmetric A are its eigenvalues with their multiplicities,
// each within kClaimBand of itself (la_claims_hold).
py::PyResultOf<bool> la_symmetric_eigenvalue_claims_hold(const py::Value& A, const py::Value& claimed);

}  // namespace qv::la
