// A general real matrix's spectrum judged, separated and, where need be, found on the exact
// characteristic polynomial of its entries: each eigenvalue against itself rather than against the
// size of the matrix, which real and which complex by an exact count of real roots, and the roots
// themselves in MPFR with a proved inclusion where the float QR misses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "exact/exact_polynomial.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kEigenvaluesNotIncluded =
    "the eigenvalues could not be determined to full precision";

// The characteristic polynomial of A with its roots divided by 2^e (the polynomial of A 2^-e): the
// coefficients of x^0 .. x^n, monic. Once `factored`, also its square-free factors (factors[i] holds
// the roots of multiplicity i + 1, la_poly_square_free_factors) and the number of real roots counted with
// multiplicity, exact by Sturm sequences. Factoring costs far more than the polynomial, so it is done
// only for a spectrum that needs it.
struct ExactCharacteristic {
  ExactPolynomial p;
  bool factored = false;
  std::vector<ExactPolynomial> factors;
  std::int64_t real_count = 0;
};

// The exact characteristic polynomial of A (made exact as la_make_exact_matrix makes it) for the
// eigenvalues of A 2^-e, not yet factored.
py::PyResultOf<ExactCharacteristic> la_exact_characteristic(const py::Value& A, int e);

// The number of real eigenvalues with multiplicity, factoring `exact` first if it is not yet.
std::int64_t la_real_eigenvalue_count(ExactCharacteristic& exact);

// How far the claimed eigenvalues (Floats and Complex values, as many as p's degree) are from p's
// roots, each against itself: la_own_size_deviation of the claims made exact. A negative value where
// a step is undefined, a claim is not finite or the count is wrong: the claim is no spectrum.
double la_eigenvalue_own_deviation(const ExactCharacteristic& exact, const py::Value& claimed);

// How far the claimed eigenvalues of A, as answered (unscaled), are from the roots of `exact` (A's
// polynomial for the roots times 2^-e), judged by counting: la_counted_root_deviation of the claims
// times 2^-e exactly, with the floor of four units of the smallest subnormal at the claims' scale.
// So a cluster of claims closer than their rounding (a multiple eigenvalue, or eigenvalues 1e-20
// apart answered as one float twice) is right when its disk holds as many roots. A negative value
// where a claim is not finite, the count is wrong or no disk size proves the claims.
double la_eigenvalue_counted_deviation(const ExactCharacteristic& exact, const py::Value& claimed, int e);

// The canonical form of la_separate_conjugate_pairs(values, scale) where it counts the real values
// as the exact polynomial does. Otherwise its tolerance at the size of the matrix misjudges an
// eigenvalue far below that size: the real_count values of least imaginary part relative to their
// modulus are the real ones, and the others are paired by the sign of their imaginary part, in the
// same order and the same exact pairs (la_conjugate_pair_form). The count is consulted only where the tolerance's verdict is
// close: a pair member within 1e4 times the tolerance of the axis or within 1e-6 of its own modulus,
// or two real values within 1e4 times the tolerance, or 1e-6 of themselves, of each other (a pair
// taken for real leaves two). The Value error kNotConjugatePairs where the values do not pair.
py::PyResult la_separate_with_real_count(const py::Value& values, const py::Value& scale, ExactCharacteristic& exact);

// Every root of the polynomial, each the nearest double of a root included in a disk of radius below
// 2^-70 of its modulus (Floats for the real ones, exact Complex conjugate pairs, repeated by their
// multiplicity); the Value error kEigenvaluesNotIncluded where no working precision up to the
// largest tried proves the inclusion.
py::PyResultOf<std::vector<py::Value>> la_exact_eigenvalues(ExactCharacteristic& exact);

// The multiplicity of 0 as a root of the monic p (its coefficients x^0 .. x^n).
std::size_t la_zero_root_count(const ExactPolynomial& p);

// floor(log10 |z|) of p's nonzero root z of least modulus, bracketed from p's coefficients and
// settled by counting the roots inside |z| < 10^j (la_poly_count_roots_within); nothing where p has
// no nonzero root or a count cannot be made. The size of an eigenvalue that no float holds.
std::optional<long> la_smallest_root_order(const ExactPolynomial& p);
// la_smallest_root_order where that order lies below -324 (the root's nearest double is 0); nothing
// otherwise. The bracket from p's coefficients decides first, so a root the floats hold costs no count.
std::optional<long> la_smallest_root_order_below_floats(const ExactPolynomial& p);

}  // namespace qv::la
