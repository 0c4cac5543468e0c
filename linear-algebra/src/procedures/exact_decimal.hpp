// Exact decimals: the exact value that la_make_exact gives a Float (the decimal of its shortest
// repr, so 0.1 is one tenth) or an Int, held as an integer times a power of ten. Sums, differences
// and products of such values are exact without a single gcd, and one correctly rounded division
// turns them into a Float: the entry-wise capabilities compute with them, where the Fraction path
// reduces every intermediate. Both round the same exact value once, to nearest, so every answer is
// the same bit for bit.
#pragma once

#include <optional>

#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// digits x 10^exponent; a zero is 0 x 10^0.
struct ExactDecimal {
  py::Mpz digits;
  long exponent = 0;
};

// The exact decimal of an Int or a finite Float (-0.0 is 0); none for any other value.
std::optional<ExactDecimal> la_exact_decimal(const py::Value& value);

ExactDecimal la_decimal_add(const ExactDecimal& a, const ExactDecimal& b);
ExactDecimal la_decimal_sub(const ExactDecimal& a, const ExactDecimal& b);
ExactDecimal la_decimal_mul(const ExactDecimal& a, const ExactDecimal& b);

// The nearest double, ties to even, subnormals included: as float() rounds the equal Fraction, so a
// value beyond the range is an infinity of its sign and a tiny negative one -0.0.
double la_decimal_to_double(const ExactDecimal& value);

// The Fraction of the same value, reduced.
py::Rational la_decimal_to_rational(const ExactDecimal& value);

// float(exact(x) op exact(y)), rounded once. Ints and Floats (every entry the engine sends) go
// through exact decimals, charging the one step the runtime's operator counts; anything else goes
// through Fractions made under `entry_name`, the reference path. Both round the same exact value,
// so the answer and the steps are the same either way.
py::PyResult la_exact_entry(const py::Value& x, const py::Value& y,
                            py::PyResult (*exact)(const py::Value&, const py::Value&),
                            ExactDecimal (*decimal)(const ExactDecimal&, const ExactDecimal&),
                            const py::Value& entry_name);

}  // namespace qv::la
