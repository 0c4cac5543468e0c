// The power operator ** over the number tower, and the exact, float and complex powers it is built
// from. No path of ** counts a work step.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::py {

// A complex number as (real part, imaginary part), the form py_as_complex reads.
using ComplexPair = std::pair<double, double>;

// Exact Fraction powers are refused beyond this exponent magnitude; 100000 itself is allowed.
inline constexpr std::int64_t kMaxExactPower = 100000;
inline constexpr std::string_view kBeyondExactPower = "an exact power beyond 100000";
// bigint_pow refuses a power when (bit length of the base - 1) * exponent exceeds this: a lower
// bound of the result's bit length less one, so 2 ** 4194304 is built and 2 ** 4194305 is not.
inline constexpr std::uint64_t kMaxPowerBits = std::uint64_t{1} << 22;

// base ** exponent with Python's result kinds: integers stay exact (negative integer exponents
// give a Float), integer powers of Fractions are exact Fractions, the rest is Float or Complex.
PyResult py_pow(const Value& base, const Value& exponent);

// Python's float power: a Float, or a Complex for a negative base with a fractional exponent.
PyResult float_pow(double base, double exponent);

// Python's complex power: exact products for integral real exponents up to 100 in magnitude,
// polar form otherwise.
PyResultOf<ComplexPair> complex_pow(ComplexPair base, ComplexPair exponent);

// base ** exponent exactly, as an Int or a BigInt, under the kMaxPowerBits size guard.
PyResult bigint_pow(mpz_srcptr base, std::uint64_t exponent);

// base ** exponent as a new Fraction (also when the result is whole), for |exponent| up to
// kMaxExactPower.
PyResult fraction_pow(const Rational& base, std::int64_t exponent);

// The value as a signed 64-bit integer, or Unsupported "an integer beyond 64 bits".
PyResultOf<std::int64_t> bigint_to_i64(mpz_srcptr z);

}  // namespace qv::py
