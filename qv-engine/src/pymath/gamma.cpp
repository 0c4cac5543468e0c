// The gamma functions by the Lanczos approximation (g = 6.024680040776729583740234375, 13 terms),
// with every elementary function taken from the portable maths library.
#include "pymath/gamma.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "libm/libm.hpp"

namespace qv::pymath {
namespace {

using libm::libm_cos;
using libm::libm_exp;
using libm::libm_fabs;
using libm::libm_log;
using libm::libm_pow;
using libm::libm_sin;
using libm::libm_trunc;

constexpr double kPi = 3.141592653589793;
constexpr double kLnPi = 1.1447298858494002;

// The short literals are the doubles of the long ones exactly; the error term z below relies on g
// and g - 1/2 being the same constants the coefficients were fitted with.
constexpr double kLanczosG = 6.02468004077673;
constexpr double kLanczosGMinusHalf = 5.52468004077673;
static_assert(kLanczosG == 6.024680040776729583740234375);
static_assert(kLanczosGMinusHalf == 5.524680040776729583740234375);

constexpr std::array<double, 13> kLanczosNumerator = {
    23531376880.41076,  42919803642.6491,   35711959237.35567,  17921034426.03721, 6039542586.352028,
    1439720407.3117216, 248874557.86205417, 31426415.585400194, 2876370.6289353725, 186056.26539522348,
    8071.672002365816,  210.82427775157936, 2.5066282746310002,
};
// The coefficients of x (x + 1) ... (x + 11), lowest power first.
constexpr std::array<double, 13> kLanczosDenominator = {
    0.0,        39916800.0, 120543840.0, 150917976.0, 105258076.0, 45995730.0, 13339535.0,
    2637558.0,  357423.0,   32670.0,     1925.0,      66.0,        1.0,
};

// 0! to 22! as doubles; 22! is the last factorial a double holds exactly, so every product here
// is exact.
constexpr std::array<double, 23> kFactorials = [] {
  std::array<double, 23> table{};
  double product = 1.0;
  for (std::size_t n = 0; n < table.size(); ++n) {
    if (n > 0) product *= static_cast<double>(n);
    table[n] = product;
  }
  return table;
}();
static_assert(kFactorials[22] == 1124000727777607680000.0);

// Below 1e-20, gamma(x) is 1/x and lgamma(x) is -ln|x| to double precision.
constexpr double kTiny = 1e-20;
// gamma overflows for every x above 200 and underflows to a signed zero below -200.
constexpr double kGammaHuge = 200.0;
// From here on y^(a - 1/2) alone would overflow although the product with the rest does not,
// so the power is taken as the square of y^(a/2 - 1/4).
constexpr double kSplitPower = 140.0;

}  // namespace

double pymath_lanczos(double x) {
  double num = 0.0;
  double den = 0.0;
  // Horner's rule in x below 5 and in 1/x from there on keeps every partial sum from overflowing.
  if (x < 5.0) {
    for (std::size_t i = kLanczosNumerator.size(); i-- > 0;) {
      num = num * x + kLanczosNumerator[i];
      den = den * x + kLanczosDenominator[i];
    }
  } else {
    for (std::size_t i = 0; i < kLanczosNumerator.size(); ++i) {
      num = num / x + kLanczosNumerator[i];
      den = den / x + kLanczosDenominator[i];
    }
  }
  return num / den;
}

double pymath_sin_pi(double x) {
  const double y = libm::libm_fmod(libm_fabs(x), 2.0);
  const int n = static_cast<int>(libm::libm_round(2.0 * y));  // 0 to 4
  double r = 0.0;
  // Each branch evaluates near its own zero or extremum, where pi times the reduced argument is
  // accurate. Branch 2 uses 1 - y (not y - 1) so that sin_pi(1) is +0, not -0.
  switch (n) {
    case 0: r = libm_sin(kPi * y); break;
    case 1: r = libm_cos(kPi * (y - 0.5)); break;
    case 2: r = libm_sin(kPi * (1.0 - y)); break;
    case 3: r = -libm_cos(kPi * (y - 1.5)); break;
    default: r = libm_sin(kPi * (y - 2.0)); break;
  }
  return libm::libm_copysign(1.0, x) * r;
}

GammaResult pymath_gamma(double x) {
  if (!std::isfinite(x)) {
    if (std::isnan(x) || x > 0) return x;
    return std::unexpected(GammaFailure::Domain);
  }
  if (x == 0) return std::unexpected(GammaFailure::Domain);  // a pole, of either sign
  if (x == libm_trunc(x)) {
    if (x < 0) return std::unexpected(GammaFailure::Domain);
    if (x <= static_cast<double>(kFactorials.size())) return kFactorials[static_cast<std::size_t>(x) - 1];
  }
  const double a = libm_fabs(x);
  if (a < kTiny) {
    const double r = 1.0 / x;
    if (std::isinf(r)) return std::unexpected(GammaFailure::Range);
    return r;
  }
  if (a > kGammaHuge) {
    if (x < 0) return 0.0 / pymath_sin_pi(x);
    return std::unexpected(GammaFailure::Range);
  }

  const double y = a + kLanczosGMinusHalf;
  // z is the rounding error of that sum, scaled into a relative correction of the result.
  double z = a > kLanczosGMinusHalf ? (y - a) - kLanczosGMinusHalf : (y - kLanczosGMinusHalf) - a;
  z = z * kLanczosG / y;
  double r = 0.0;
  if (x < 0) {
    // Reflection: gamma(x) = -pi / (sin(pi a) a gamma(a)) for a = -x.
    r = -kPi / pymath_sin_pi(a) / a * libm_exp(y) / pymath_lanczos(a);
    r = r - z * r;
    if (a < kSplitPower) {
      r = r / libm_pow(y, a - 0.5);
    } else {
      const double s = libm_pow(y, a / 2.0 - 0.25);
      r = r / s / s;
    }
  } else {
    r = pymath_lanczos(a) / libm_exp(y);
    r = r + z * r;
    if (a < kSplitPower) {
      r = r * libm_pow(y, a - 0.5);
    } else {
      const double s = libm_pow(y, a / 2.0 - 0.25);
      r = r * s * s;
    }
  }
  if (std::isinf(r)) return std::unexpected(GammaFailure::Range);
  return r;
}

GammaResult pymath_lgamma(double x) {
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return std::numeric_limits<double>::infinity();
  if (x == libm_trunc(x) && x <= 2.0) {
    if (x <= 0) return std::unexpected(GammaFailure::Domain);  // the poles
    return 0.0;  // lgamma(1) and lgamma(2), exactly
  }
  const double a = libm_fabs(x);
  if (a < kTiny) return -libm_log(a);

  double r = libm_log(pymath_lanczos(a)) - kLanczosG;
  r = r + (a - 0.5) * (libm_log((kLanczosG + a) - 0.5) - 1);
  if (x < 0) {
    // Reflection: ln|gamma(x)| = ln pi - ln|sin(pi a)| - ln a - ln gamma(a).
    r = kLnPi - libm_log(libm_fabs(pymath_sin_pi(a))) - libm_log(a) - r;
  }
  if (std::isinf(r)) return std::unexpected(GammaFailure::Range);
  return r;
}

}  // namespace qv::pymath
