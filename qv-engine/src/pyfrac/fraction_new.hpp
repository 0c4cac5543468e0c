// The Fraction constructor: exact rationals from integers, Fractions, floats and fraction texts.
// Every result is a new Fraction record in lowest terms with a positive denominator, also when the
// value is an integer (Fraction(4, 2) is Fraction(2, 1), never the Int 2).
#pragma once

#include <span>

#include "py/value.hpp"

namespace qv::pyfrac {

// Fraction(numerator, denominator) for exactly two arguments; any other count reads the first
// alone, and no argument at all gives Fraction(0, 1) as Fraction() does in Python.
py::PyResult pyfrac_new(std::span<const py::Value> args);

}  // namespace qv::pyfrac
