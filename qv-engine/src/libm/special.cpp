// The error and gamma functions, correctly rounded through MPFR.
#include "libm/libm.hpp"
#include "libm/mpfr_round.hpp"

namespace qv::libm {

using detail::mpfr_round_unary;

double libm_erf(double x) { return mpfr_round_unary(mpfr_erf, x); }
double libm_erfc(double x) { return mpfr_round_unary(mpfr_erfc, x); }

// MPFR's gamma already gives the C values: ±inf with a pole at ±0, NaN at the negative integers and
// at -inf, and an overflow (not a pole) for the tiny arguments whose gamma exceeds the double range.
double libm_tgamma(double x) { return mpfr_round_unary(mpfr_gamma, x); }

// ln|gamma(x)| (mpfr_lgamma, not mpfr_lngamma, which is NaN where gamma is negative). The sign MPFR
// also reports is dropped: the math module's lgamma returns the logarithm only.
double libm_lgamma(double x) {
  return mpfr_round_unary(
      [](mpfr_ptr result, mpfr_srcptr arg, mpfr_rnd_t rounding) {
        int sign = 0;
        return mpfr_lgamma(result, &sign, arg, rounding);
      },
      x);
}

}  // namespace qv::libm
