// The correctly rounded elementary functions: exponentials, logarithms, circular and hyperbolic
// functions, powers and roots, each MPFR's function rounded once to double. MPFR follows C99 Annex F
// for special values (signed zeros of atan2, pow's cases), so nothing is special-cased here.
#include "libm/libm.hpp"
#include "libm/mpfr_round.hpp"

namespace qv::libm {

using detail::mpfr_round_binary;
using detail::mpfr_round_unary;

double libm_exp(double x) { return mpfr_round_unary(mpfr_exp, x); }
double libm_expm1(double x) { return mpfr_round_unary(mpfr_expm1, x); }
double libm_exp2(double x) { return mpfr_round_unary(mpfr_exp2, x); }
double libm_log(double x) { return mpfr_round_unary(mpfr_log, x); }
double libm_log2(double x) { return mpfr_round_unary(mpfr_log2, x); }
double libm_log1p(double x) { return mpfr_round_unary(mpfr_log1p, x); }

double libm_sin(double x) { return mpfr_round_unary(mpfr_sin, x); }
double libm_cos(double x) { return mpfr_round_unary(mpfr_cos, x); }
double libm_tan(double x) { return mpfr_round_unary(mpfr_tan, x); }
double libm_asin(double x) { return mpfr_round_unary(mpfr_asin, x); }
double libm_acos(double x) { return mpfr_round_unary(mpfr_acos, x); }
double libm_atan(double x) { return mpfr_round_unary(mpfr_atan, x); }
double libm_atan2(double y, double x) { return mpfr_round_binary(mpfr_atan2, y, x); }

double libm_sinh(double x) { return mpfr_round_unary(mpfr_sinh, x); }
double libm_cosh(double x) { return mpfr_round_unary(mpfr_cosh, x); }
double libm_tanh(double x) { return mpfr_round_unary(mpfr_tanh, x); }
double libm_asinh(double x) { return mpfr_round_unary(mpfr_asinh, x); }
double libm_acosh(double x) { return mpfr_round_unary(mpfr_acosh, x); }
double libm_atanh(double x) { return mpfr_round_unary(mpfr_atanh, x); }

double libm_pow(double x, double y) { return mpfr_round_binary(mpfr_pow, x, y); }
// MPFR gives +inf when either argument is infinite, even when the other is NaN, as C99 asks.
double libm_hypot(double x, double y) { return mpfr_round_binary(mpfr_hypot, x, y); }
double libm_cbrt(double x) { return mpfr_round_unary(mpfr_cbrt, x); }

}  // namespace qv::libm
