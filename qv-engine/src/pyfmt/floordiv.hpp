// Floor division and modulo (// and %) over the real kinds (an Mpf read as a float), and the bit
// operators & and >> with the right operand fixed at 1, on integers (bits.cpp). All follow Python's
// floor semantics and count no work step.
#pragma once

#include <utility>

#include "py/value.hpp"

namespace qv::pyfmt {

using py::PyResult;
using py::PyResultOf;
using py::Value;

// a // b: an integer for exact operands (Fractions included), a Float otherwise.
PyResult py_floordiv(const Value& a, const Value& b);
// a % b: the remainder with the sign of the divisor; a Fraction for Fraction operands.
PyResult py_mod(const Value& a, const Value& b);

// Python's float (a // b, a % b), or ZeroDivision for a zero divisor of either sign.
PyResultOf<std::pair<double, double>> float_divmod(double a, double b);

// x & 1 on the two's-complement bits (the Int 0 or 1), for Bool, Int and BigInt.
PyResult py_bitand_one(const Value& x);
// x >> 1, an arithmetic shift (-5 >> 1 is -3), for Bool, Int and BigInt.
PyResult py_rshift_one(const Value& x);

}  // namespace qv::pyfmt
