// Power and inverse iteration's pair held to A's exact eigenpair entry by entry, where the eigen
// equation cannot hold it. The residual A v - lambda v, even measured exactly and row by row, sees
// an entry of v only through the rows where that entry's term is not swamped by the rounding of the
// others: beside entries of 1e300 an eigenvector entry of -7e-151 moves every row by less than the
// rounding of the entries of 0.7 does, so 6e-17 in its place passes. Where some entry is hidden so,
// or A's entries span so many orders that the terms can cancel unseen, the compute answers
// la_rounded_eigenpair's pair where its own lies off it, and the check holds the answer to an
// eigenvector it finds by a road of its own (eigenvector_adjugate_judge.hpp).
#pragma once

#include <optional>
#include <vector>

#include "exact/exact_eigenvector.hpp"
#include "exact/exact_polynomial_types.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// How much of its row's size |A| |v| + |lambda| |v| an entry of v must move some row of the residual
// A v - lambda v by, for a change of itself, to be held by it: 2^-10, so that the residual's 1e-9
// holds such an entry to a millionth of itself. Below, the compute holds the entry to A's exact
// eigenpair (answering that pair where its own lies more than four units off) and the check holds
// it to its own eigenvector, one threshold for both, so that no entry the check judges so is left
// unjudged by the compute.
inline constexpr double kResidualVisibility = 0x1p-10;

// Whether the pair (lambda, v) of A as read needs the exact eigenpair to be judged: A's nonzero
// entries lie more than 2^100 apart, or some nonzero entry of v moves no row of the residual by
// kResidualVisibility of that row's size. Formed in floats on A scaled by a power of two, where an
// overflow or underflow can only make it say yes.
bool la_eigenpair_needs_exact_judge(const py::Value& A, double lambda, const std::vector<double>& v);

// The exact eigenpair of A as read (its entries as typed) for the root near lambda, the eigenvector
// in the sign convention; nothing where la_rounded_eigenpair proves none.
py::PyResultOf<std::optional<RoundedEigenpair>> la_exact_eigenpair_for(const py::Value& A, const py::Rational& lambda,
                                                                      const std::vector<double>& v);
// The same on A's exact rows and their characteristic polynomial c, for a caller that asks for
// several of A's pairs and forms c once.
py::PyResultOf<std::optional<RoundedEigenpair>> la_exact_eigenpair_for(const RationalMatrix& rows,
                                                                      const ExactPolynomial& c,
                                                                      const py::Rational& lambda,
                                                                      const std::vector<double>& v);

// The compute's answer {"eigenvalue", "eigenvector"} for A as read, judged exactly where the
// residual cannot judge it: an eigenvalue more than four units in its last place from the exact
// one's nearest double, or an eigenvector with an entry more than four units from the exact one's,
// is replaced by the exact one; an eigenvalue whose nearest double is 0 or beyond the floats is
// refused with its size. `computed` is the eigenvalue as the iteration found it on A's scale, before
// it was rounded to the answer (the iteration works on A times a power of two, where an eigenvalue
// of 1e-450 is a float); nothing where it is the answer's. Anything else, and every answer whose
// pair needs no exact judge or has none, is returned as it is.
py::PyResult la_forward_judged_eigenpair(const py::Value& A, py::PyResult answer,
                                         const std::optional<py::Rational>& computed = std::nullopt);

// Where the float iteration found no pair on A as read: the extreme eigenpair found on A's exact
// characteristic polynomial alone (the largest modulus where is_max, else the smallest), answered
// as la_forward_judged_eigenpair answers the exact pair. The float iteration works on A times a
// power of two that brings its largest entry near 1, so an eigenvalue far below it (-1e-300 beside
// entries of 1e300) underflows there, and the float spectrum loses it, while A's polynomial holds
// it. Answered only where the proved spectrum has one real eigenvalue strictly extreme by the
// iteration's own rules (la_is_single_extreme_root) and the exact eigenpair is there; nothing
// otherwise, the float refusal standing.
py::PyResultOf<std::optional<py::Value>> la_exact_extreme_eigenpair(const py::Value& A, bool is_max);

}  // namespace qv::la
