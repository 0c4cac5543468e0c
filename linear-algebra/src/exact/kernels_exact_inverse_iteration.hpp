// Inverse iteration in exact arithmetic: A - shift I brought to integers over one denominator and
// factored once, fraction-free (Bareiss), so that every step is an exact solve by integer
// multiply-adds and exact divisions, with no gcd and no growth from one step to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "exact/exact_reading.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"

namespace qv::la {

// The fraction-free factors of an n x n integer matrix N = D (A - shift I), D > 0: the rows as
// Bareiss elimination leaves them, each row on and above the diagonal a row of U, each entry below
// it the multiplier of its column's step; row i is row perm[i] of N. det is the last pivot
// (det N up to its sign), never 0; den is D.
struct ExactShiftedFactors {
  std::vector<std::vector<py::Mpz>> rows;
  std::vector<std::size_t> perm;
  py::Mpz den{1};
};

// The factors of A - shift I (A square, read exactly), or nothing where it is exactly singular. The
// work counter is charged a step for each 64-bit word of every product formed.
py::PyResultOf<std::optional<ExactShiftedFactors>> la_factor_shifted_exactly(const ExactRows& A,
                                                                           const py::Rational& shift);

// y = (A - shift I)^-1 b exactly, divided by its largest magnitude and rounded once entry by entry;
// nothing where y = 0. Charged as the factoring is.
py::PyResultOf<std::optional<std::vector<double>>> la_solve_shifted_exactly(const ExactShiftedFactors& factors,
                                                                          const std::vector<py::Rational>& b);
// The same with the size of y: its largest magnitude lies within a factor of 4 of 2^exponent.
struct ShiftedSolution {
  std::vector<double> direction;
  std::int64_t exponent = 0;
};
py::PyResultOf<std::optional<ShiftedSolution>> la_solve_shifted_exactly_sized(const ExactShiftedFactors& factors,
                                                                             const std::vector<py::Rational>& b);

// The same solution y as a unit vector, y / |y|_2 with each entry the double nearest its exact value
// (a subnormal one too), formed in MPFR far beyond the doubles from the exact y; nothing where y = 0.
py::PyResultOf<std::optional<std::vector<double>>> la_solve_shifted_exactly_unit(const ExactShiftedFactors& factors,
                                                                               const std::vector<py::Rational>& b);

// One exact solve kept as the integers it forms, det (A - shift I)^-1 b' with b' = c b (c > 0), and
// the work it charged: a caller that wants both the direction and the unit vector of one y reads
// them off one solve, and charges `steps` again for the second reading, so that the work counter
// counts what two solves would.
struct ExactShiftedSolution {
  std::vector<py::Mpz> x;
  py::Mpz c;
  std::uint64_t steps = 0;
};
py::PyResultOf<ExactShiftedSolution> la_shifted_solution_exactly(const ExactShiftedFactors& factors,
                                                                 const std::vector<py::Rational>& b);
// la_solve_shifted_exactly_sized and la_solve_shifted_exactly_unit of the b that `solution` solved.
std::optional<ShiftedSolution> la_sized_direction_of(const ExactShiftedFactors& factors,
                                                     const ExactShiftedSolution& solution);
std::optional<std::vector<double>> la_unit_vector_of(const ExactShiftedFactors& factors,
                                                     const ExactShiftedSolution& solution);

// (A - shift I)^-1 exactly, as integers over one positive denominator (|det|), not in lowest terms:
// a caller that rounds or measures the entries needs no gcd of each. Charged as the factoring is.
py::PyResultOf<IntegerRows> la_inverse_shifted_exactly(const ExactShiftedFactors& factors);

}  // namespace qv::la
