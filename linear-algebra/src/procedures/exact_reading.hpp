// The one reading of numbers, vectors and matrices into exact rationals: a Float by its binary value
// (the number the float arithmetic worked on) or by its shortest decimal text (the number the user
// typed, as la_make_exact reads it); Ints, BigInts and Fractions as they are. Bools, NaNs, infinities
// and anything that is no number are not read, so that a check never measures them as numbers.
// Also the same rows as integers over one common denominator, for arithmetic with no gcd, and for
// rows of Floats and Ints that form straight from the numbers, without a rational on the way.
#pragma once

#include <optional>
#include <vector>

#include <gmp.h>

#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

using ExactRows = std::vector<std::vector<py::Rational>>;

enum class FloatReading { kBinary, kShortestDecimal };

// The exact value of a finite real number, or nothing.
std::optional<py::Rational> la_exact_number(const py::Value& x, FloatReading reading = FloatReading::kBinary);
// The entries of a List or Tuple of numbers, or nothing where one is not read.
std::optional<std::vector<py::Rational>> la_exact_entries(const py::Value& v,
                                                          FloatReading reading = FloatReading::kBinary);
// The rows of a List of row Lists, or of a List of numbers taken as one column; nothing for anything
// else, for rows of different lengths, or where an entry is not read.
std::optional<ExactRows> la_exact_rows(const py::Value& x, FloatReading reading = FloatReading::kBinary);

// Rows as integers over one denominator: entry (i, j) is num[i][j] / den, den > 0 the least common
// multiple of the entries' denominators (a power of two for Floats read by their binary values).
struct IntegerRows {
  std::vector<std::vector<py::Mpz>> num;
  py::Mpz den{1};
};
IntegerRows la_on_common_denominator(const ExactRows& rows);
// la_on_common_denominator(la_exact_rows(x, reading)) up to the choice of the common denominator
// (the least power of two for kBinary, of ten for kShortestDecimal, which every entry's denominator
// divides), formed from each Float's bits or shortest digits: for a nonempty List of row Lists of one
// length, at least one, holding only Floats and Ints. Nothing for anything else, which takes the rationals' road.
std::optional<IntegerRows> la_number_rows_on_common_denominator(const py::Value& x, FloatReading reading);

}  // namespace qv::la
