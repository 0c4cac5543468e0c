// The values exact polynomials are made of: rational coefficients and integer ones, lowest first,
// and the exact complex points they are evaluated at; and the exponent of a power of ten that a
// matrix or a polynomial's roots are scaled by.
#pragma once

#include <cstdint>
#include <vector>

#include "py/exact.hpp"

namespace qv::la {

using ExactPolynomial = std::vector<py::Rational>;
// An integer polynomial, lowest coefficient first: a positive multiple of an ExactPolynomial over
// its common denominator (la_poly_integer_form), or a primitive part (la_poly_primitive_part).
using IntegerPolynomial = std::vector<py::Mpz>;
using RationalMatrix = std::vector<std::vector<py::Rational>>;

// q in 10^q: the one type of the decimal exponents by which an exact matrix is held divided
// (ScaledExactMatrix) and its answers put back.
using DecimalExponent = std::int64_t;

struct ComplexRational {
  py::Rational re{0};
  py::Rational im{0};
};

}  // namespace qv::la
