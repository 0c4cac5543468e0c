// The exact operations: square root, rounding to integers, remainder, sign and magnitude. IEEE
// defines each result exactly, so the hardware's is the same everywhere, except for the NaN an
// invalid case makes (negative on x86, positive elsewhere), which is replaced by the library's own.
#include <cmath>

#include "libm/libm.hpp"
#include "libm/mpfr_round.hpp"

namespace qv::libm {

double libm_sqrt(double x) { return x < 0 ? detail::invalid_nan() : std::sqrt(x); }

double libm_floor(double x) { return std::floor(x); }
double libm_ceil(double x) { return std::ceil(x); }
double libm_trunc(double x) { return std::trunc(x); }
double libm_round(double x) { return std::round(x); }

double libm_fmod(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) {
    return std::isnan(x) ? x : y;
  }
  if (std::isinf(x) || y == 0) {
    return detail::invalid_nan();
  }
  return std::fmod(x, y);
}

double libm_copysign(double x, double y) { return std::copysign(x, y); }
double libm_fabs(double x) { return std::fabs(x); }

}  // namespace qv::libm
