// The exact route of the Cholesky and QR factors: where the factor found in floating point belongs
// to a nearly singular matrix (its condition, estimated from the factor itself, beyond
// kExactFactorCondition), its smaller entries may be wrong in every digit while L L^T or Q R still
// reproduces A; there the factor is formed exactly and rounded entry by entry, and a claimed factor
// is judged entry by entry against the determinantal form of the factor of A as read
// (exact_factor_minors.hpp), which shares no step with the forming.
#pragma once

#include <cstdint>
#include <optional>

#include "exact/exact_factors.hpp"
#include "py/error.hpp"
#include "py/value.hpp"

namespace qv::la::exact_factor_route {

// The condition beyond which a float factor's entries are no longer trusted. A factor of a matrix of
// condition kappa is off by about kappa 2^-53 of its rows' (or columns') size; at 1e6 that is 1e-10,
// the check's own reach, and its smaller entries lose more.
inline constexpr double kExactFactorCondition = 1e6;

// Whether the Cholesky factor L of A (n x n Floats) is judged exactly: L with row i scaled by the
// power of two that brings a_ii near 1 has a Frobenius condition (|L||L^-1|)^2 beyond
// kExactFactorCondition; true too where that inverse overflows.
py::PyResultOf<bool> cholesky_judged_exactly(const py::Value& L, const py::Value& A, std::int64_t n);
// The same of the QR factor R (n x n) of A (m x n), with column j scaled as A's column j: the
// condition |R||R^-1|.
py::PyResultOf<bool> qr_judged_exactly(const py::Value& R, const py::Value& A, std::int64_t n);

// The Cholesky factor of the entries of A as read, each entry rounded once, as a List of row Lists;
// nothing where the exact factor does not exist.
py::PyResultOf<std::optional<py::Value>> exact_cholesky(const py::Value& A);
// {"Q", "R"} of the entries of A as read, each entry rounded once; nothing for dependent columns;
// the size refusal of R where a diagonal entry of R rounds to 0.
py::PyResultOf<std::optional<py::Value>> exact_qr(const py::Value& A);

// Whether every entry of the claimed L (of Cholesky), or of Q and R, is the exact factor of A as
// read rounded once; false for a claim that is no matrix of numbers.
py::PyResultOf<bool> cholesky_rounded_once(const py::Value& L, const py::Value& A);
py::PyResultOf<bool> qr_rounded_once(const py::Value& Q, const py::Value& R, const py::Value& A);

// The entries of a List of row Lists of numbers as doubles, each row by la_doubles_of.
py::PyResultOf<FloatRows> float_rows(const py::Value& M);

}  // namespace qv::la::exact_factor_route
