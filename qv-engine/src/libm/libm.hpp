// The portable maths library: the C library's real functions with results that are the same on every
// platform. The transcendental ones are correctly rounded to nearest (ties to even), subnormals included;
// the exact ones (sqrt, floor, ...) are the IEEE operations. libm_call reports the C library's errors.
#pragma once

namespace qv::libm {

// Every function takes and returns doubles with the C library's special values (C99 Annex F): a NaN
// argument gives a NaN (that same NaN, or for two arguments the first NaN one), except where Annex F
// says otherwise (pow(x, ±0) is 1, pow(1, y) is 1, hypot(±inf, NaN) is +inf). A NaN made from non-NaN
// arguments is always the positive quiet NaN, whatever the hardware would produce. None of them fails.

// Exponentials and logarithms.
double libm_exp(double x);
double libm_expm1(double x);
double libm_exp2(double x);
double libm_log(double x);
double libm_log2(double x);
double libm_log1p(double x);
// Not the correctly rounded logarithm: log10 is defined by its reduction to libm_log (fixed
// constants, fixed order of operations), which keeps exact powers of ten exact and every result
// within one unit in the last place. Other subsystems take digit counts from it, so its last bits are
// part of the system's behaviour.
double libm_log10(double x);

// Circular functions; the arguments of sin, cos and tan are reduced exactly, however large.
double libm_sin(double x);
double libm_cos(double x);
double libm_tan(double x);
double libm_asin(double x);
double libm_acos(double x);
double libm_atan(double x);
double libm_atan2(double y, double x);  // the angle of the point (x, y), in [-pi, pi]

// Hyperbolic functions.
double libm_sinh(double x);
double libm_cosh(double x);
double libm_tanh(double x);
double libm_asinh(double x);
double libm_acosh(double x);
double libm_atanh(double x);

// Powers and roots.
double libm_pow(double x, double y);
double libm_hypot(double x, double y);
double libm_cbrt(double x);
double libm_sqrt(double x);

// Error and gamma functions. libm_lgamma is ln|gamma(x)|; the sign of gamma(x) is not returned.
double libm_erf(double x);
double libm_erfc(double x);
double libm_tgamma(double x);
double libm_lgamma(double x);

// Exact operations: no rounding happens, so these are the IEEE ones.
double libm_floor(double x);
double libm_ceil(double x);
double libm_trunc(double x);
double libm_round(double x);  // to the nearest integer, halves away from zero
double libm_fmod(double x, double y);  // the exact remainder, with the sign of x
double libm_copysign(double x, double y);
double libm_fabs(double x);

// The C library's floating-point exceptions for one call, as the math module maps them to errors:
// invalid is a NaN from arguments none of which is NaN (log(-1), sin(inf), fmod(1, 0)); overflow an
// infinity from finite arguments whose exact result is finite (exp(1000)); divide_by_zero an infinity
// from finite arguments whose exact result is infinite (log(0), atanh(1), pow(0, -1), lgamma(-2)).
// At most one of the three is set. Underflow and inexact are not reported: no caller maps them.
struct LibmFlags {
  bool invalid = false;
  bool overflow = false;
  bool divide_by_zero = false;

  bool operator==(const LibmFlags&) const = default;
};

struct LibmResult {
  double value;
  LibmFlags flags;
};

// Calls one of the functions above and reports its exceptions: libm_call(libm_log, 0.0) gives
// {-inf, divide_by_zero}. Only this library's functions are meant here, since the divide-by-zero case
// is read from the pole record they leave for the calling thread.
LibmResult libm_call(double (*function)(double), double x);
LibmResult libm_call(double (*function)(double, double), double x, double y);

}  // namespace qv::libm
