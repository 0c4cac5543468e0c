// Exact questions answered first modulo a few primes below 2^64, where a "no common factor" found
// there holds over the rationals too: two polynomials with rational coefficients whose leading
// coefficients and denominators no prime divides keep their degrees modulo it, and the primitive
// integer form of their gcd divides both with its leading coefficient prime to it, so a gcd of
// degree 0 modulo the prime is one of degree 0 over the rationals. Coefficients of thousands of
// digits (a characteristic polynomial beside entries of 1e-300 and 1e300) cost a word each here,
// where a remainder sequence over the integers costs a tenth of a second. A prime that divides the
// resultant says nothing, and the exact question is asked as before.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "exact/exact_polynomial_types.hpp"

namespace qv::la {

// Arithmetic in the integers modulo the prime q.
struct PrimeField {
  std::uint64_t q;
  std::uint64_t add(std::uint64_t a, std::uint64_t b) const { return a >= q - b ? a - (q - b) : a + b; }
  std::uint64_t sub(std::uint64_t a, std::uint64_t b) const { return a >= b ? a - b : a + (q - b); }
  std::uint64_t mul(std::uint64_t a, std::uint64_t b) const {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % q);
  }
  std::uint64_t inverse(std::uint64_t a) const;  // a nonzero
};

// The screening primes: 2^61 - 1, 2^63 - 25 and 2^64 - 59.
const std::vector<PrimeField>& la_screen_fields();

// x modulo q, or nothing where its denominator is a multiple of q.
std::optional<std::uint64_t> la_residue(const py::Rational& x, const PrimeField& f);

// Polynomials modulo q, the highest coefficient first.
using ResiduePolynomial = std::vector<std::uint64_t>;
using ResidueMatrix = std::vector<std::vector<std::uint64_t>>;

// det(x I - M) modulo q.
ResiduePolynomial la_characteristic_residues(const ResidueMatrix& M, const PrimeField& f);

// Whether a and b, with nonzero leading coefficients, have a gcd of degree 0 modulo q.
bool la_coprime_residues(ResiduePolynomial a, ResiduePolynomial b, const PrimeField& f);

// Whether a and b (lowest coefficient first, each of degree 1 or more) are proved to have no common
// factor by some screening prime; false says nothing.
bool la_poly_coprime_screened(const ExactPolynomial& a, const ExactPolynomial& b);

}  // namespace qv::la
