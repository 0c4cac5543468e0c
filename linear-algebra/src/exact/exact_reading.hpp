// The one reading of numbers, vectors and matrices into exact rationals: a Float by its binary value
// (the number the float arithmetic worked on) or by its shortest decimal text (the number the user
// typed, as la_make_exact reads it); Ints, BigInts and Fractions as they are. Bools, NaNs, infinities
// and anything that is no number are not read, so that a check never measures them as numbers.
// Also the same rows as integers over one common denominator, for arithmetic with no gcd, and for
// rows of Floats and Ints that form straight from the numbers, without a rational on the way; and a
// matrix or a complex number read as the exact spectra read them.
//
// Sections: numbers and rows | integer rows | matrices of the spectra
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "exact/exact_polynomial_types.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

using ExactRows = RationalMatrix;

// ---- numbers and rows -------------------------------------------------------------------------------

enum class FloatReading { kBinary, kShortestDecimal };

// The exact value of a finite real number, or nothing.
std::optional<py::Rational> la_exact_number(const py::Value& x, FloatReading reading = FloatReading::kBinary);
// The entries of a List or Tuple of numbers, or nothing where one is not read.
std::optional<std::vector<py::Rational>> la_exact_entries(const py::Value& v,
                                                          FloatReading reading = FloatReading::kBinary);
// The rows of a List of row Lists, or of a List of numbers taken as one column; nothing for anything
// else, for rows of different lengths, or where an entry is not read.
std::optional<ExactRows> la_exact_rows(const py::Value& x, FloatReading reading = FloatReading::kBinary);

// ---- integer rows ------------------------------------------------------------------------------------

// Rows as integers over one denominator: entry (i, j) is num[i][j] / den, den > 0 the least common
// multiple of the entries' denominators (a power of two for Floats read by their binary values).
struct IntegerRows {
  std::vector<std::vector<py::Mpz>> num;
  py::Mpz den{1};
};
IntegerRows la_on_common_denominator(const ExactRows& rows);
// The n x n identity over the denominator 1.
IntegerRows la_integer_identity(std::size_t n);
// la_on_common_denominator(la_exact_rows(x, reading)) up to the choice of the common denominator
// (the least power of two for kBinary, of ten for kShortestDecimal, which every entry's denominator
// divides), formed from each Float's bits or shortest digits: for a nonempty List of row Lists of one
// length, at least one, holding only Floats and Ints. Nothing for anything else, which takes the rationals' road.
std::optional<IntegerRows> la_number_rows_on_common_denominator(const py::Value& x, FloatReading reading);

// ---- matrices of the spectra -----------------------------------------------------------------------

// The entries of A made exact as la_make_exact_matrix makes them (a typed 0.1 is 1/10), row by row.
py::PyResultOf<RationalMatrix> la_exact_matrix_entries(const py::Value& A);

// The number z (real or Complex, read as complex() reads it) exactly; nothing for a NaN or infinite part.
py::PyResultOf<std::optional<ComplexRational>> la_exact_complex(const py::Value& z);

// A = (g / L) B with B of integers whose gcd is 1 (L the least common multiple of A's denominators,
// g >= 1 the content of L A; a zero A gives g = 1): products of B need no gcd and carry no common
// factor, which for a matrix typed at 1e300 or 1e-300 is most of their size.
struct PrimitiveIntegerMatrix {
  std::vector<std::vector<py::Mpz>> B;
  py::Mpz L{1};
  py::Mpz g{1};
};
PrimitiveIntegerMatrix la_primitive_integer_matrix(const RationalMatrix& A);

}  // namespace qv::la
