// The math module as runtime functions: the one-argument functions chosen by name, the two-argument
// ones, exact summation (fsum) and the complex square root. Results, result kinds and domain errors
// follow Python's math module, computed on the portable maths library so they are the same everywhere.
#pragma once

#include <span>
#include <string_view>

#include "py/value.hpp"

namespace qv::pymath {

using py::PyResult;
using py::Value;

// math.<name>(x) for the 32 one-argument functions: exp, expm1, log, log2, log10, log1p, sqrt, sin,
// cos, tan, asin, acos, atan, sinh, cosh, tanh, asinh, acosh, atanh, erf, erfc, gamma, lgamma, fabs,
// radians, degrees, floor, ceil, trunc, isnan, isinf, isfinite. A domain error is Value "math domain
// error", a finite argument with an infinite result Overflow; any other name fails with Unsupported
// "math.<name>". log10 is libm::libm_log10, the reduction other subsystems read digit counts from.
PyResult pymath_call(std::string_view name, const Value& x);

// math.atan2(y, x), math.copysign(x, y) and math.hypot(x, y): a Float each.
PyResult py_atan2(const Value& y, const Value& x);
PyResult py_copysign(const Value& x, const Value& y);
PyResult py_hypot(const Value& x, const Value& y);

// math.fsum(iterable): the correctly rounded sum, except that with two or more elements an
// infinity, a NaN or an intermediate overflow gives NaN (Python gives the infinity or raises).
PyResult py_fsum(const Value& iterable);

// The same sum over doubles already in hand: py_fsum of a List of these Floats, bit for bit.
py::PyResultOf<double> pymath_fsum_doubles(std::span<const double> terms);

// cmath.sqrt(z): the principal square root as a Complex, for finite parts only (Python's special
// values for infinite and NaN parts are refused with Unsupported).
PyResult py_cmath_sqrt(const Value& z);

}  // namespace qv::pymath
