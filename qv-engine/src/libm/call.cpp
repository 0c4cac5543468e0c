// libm_call: one call of a library function together with the C floating-point exceptions it raised.
#include <cmath>

#include "libm/libm.hpp"
#include "libm/mpfr_round.hpp"

namespace qv::libm {
namespace {

// The exceptions follow from the arguments and the result alone, except for telling a pole from an
// overflow, which only the function knows (exp(710) and log(0) both turn finite into infinite).
LibmFlags classify(double result, bool any_nan_argument, bool all_arguments_finite) {
  LibmFlags flags;
  if (std::isnan(result)) {
    flags.invalid = !any_nan_argument;
  } else if (std::isinf(result) && all_arguments_finite) {
    flags.divide_by_zero = detail::pole_seen();
    flags.overflow = !flags.divide_by_zero;
  }
  return flags;
}

}  // namespace

LibmResult libm_call(double (*function)(double), double x) {
  detail::pole_clear();
  const double result = function(x);
  return {result, classify(result, std::isnan(x), std::isfinite(x))};
}

LibmResult libm_call(double (*function)(double, double), double x, double y) {
  detail::pole_clear();
  const double result = function(x, y);
  return {result, classify(result, std::isnan(x) || std::isnan(y), std::isfinite(x) && std::isfinite(y))};
}

}  // namespace qv::libm
