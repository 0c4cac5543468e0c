// The componentwise residual of a product that should equal a target, M Y = T, formed exactly: each
// entry's deviation against that entry's own size, so a wrong entry far below the largest is seen
// at every scale and no product of entries overflows or underflows on the way.
#pragma once

#include <optional>
#include <vector>

#include "exact/exact_reading.hpp"
#include "py/error.hpp"

namespace qv::la {

// Which factor of M Y is the answer rounded to floats: its entries carry u |y| + 2^-1075 each.
enum class RoundedFactor { kLeft, kRight };

// max over i, j of |(M Y - T)_ij| / ((|M| |Y|)_ij + t |T_ij| + 2^-1022 h_ij), exactly, then rounded
// once, for M n x p, Y p x q and T n x q read exactly; t is 1 with `target_in_scale`, else 0. h_ij
// is the row sum of |M| (the right factor rounded) or the column sum of |Y| (the left): through it
// an entry rounded below the normal floats, which keeps only 2^-1075 absolutely, is measured as
// every other against its rounding. A rounded exact answer gives at most about 2^-52; an entry of
// zero size gives 0 when its deviation is 0, and nothing (no measure) otherwise. The work limit is
// charged two products and two sums a term, as the runtime's operators would count them.
py::PyResultOf<std::optional<double>> la_exact_componentwise_residual(const ExactRows& M, const ExactRows& Y,
                                                                      const ExactRows& T, bool target_in_scale,
                                                                      RoundedFactor rounded);
// The componentwise backward error of the eigenpair (lambda, x) of the n x n A, x of n entries: the
// pair as the product [A | -lambda I] [x; x], x rounded, measured against 0 as above.
py::PyResultOf<std::optional<double>> la_exact_eigenpair_componentwise_residual(const ExactRows& A,
                                                                               const py::Rational& lambda,
                                                                               const std::vector<py::Rational>& x);
// The same measure of matrices already on common denominators (M n x p, Y p x q, T n x q), with the
// same steps charged.
py::PyResultOf<std::optional<double>> la_integer_componentwise_residual(const IntegerRows& M, const IntegerRows& Y,
                                                                        const IntegerRows& T, bool target_in_scale,
                                                                        RoundedFactor rounded);

}  // namespace qv::la
