// cmath.sqrt: the principal square root of a complex number with finite parts, computed on scaled
// parts so that neither the sum of their squares overflows nor subnormal parts lose their bits.
#include <cmath>

#include "libm/libm.hpp"
#include "py/convert.hpp"
#include "pymath/math.hpp"

namespace qv::pymath {
namespace {

using libm::libm_copysign;
using libm::libm_fabs;
using libm::libm_hypot;
using libm::libm_sqrt;

constexpr double kSmallestNormal = 0x1p-1022;
constexpr double kTwoTo53 = 0x1p53;
constexpr double kTwoToMinus27 = 0x1p-27;  // sqrt(2^-54): undoes the 2^53 scaling inside the root

}  // namespace

PyResult py_cmath_sqrt(const Value& z) {
  const auto parts = py::py_as_complex(z);
  if (!parts) return std::unexpected(py::unsupported_operand("sqrt"));
  const auto [re, im] = *parts;
  if (!std::isfinite(re) || !std::isfinite(im)) {
    return std::unexpected(py::unsupported_error("cmath.sqrt of an infinite or nan argument"));
  }
  if (re == 0 && im == 0) return Value::complex(0.0, im);

  double a = libm_fabs(re);
  const double b = libm_fabs(im);
  double s = 0.0;
  if (a < kSmallestNormal && b < kSmallestNormal) {
    a = a * kTwoTo53;
    s = libm_sqrt(a + libm_hypot(a, b * kTwoTo53)) * kTwoToMinus27;
  } else {
    // Dividing by 8 keeps a + hypot(a, b) finite for parts near the top of the range.
    a = a / 8;
    s = 2 * libm_sqrt(a + libm_hypot(a, b / 8));
  }
  const double d = b / (2 * s);
  if (re >= 0) return Value::complex(s, libm_copysign(d, im));
  return Value::complex(d, libm_copysign(s, im));
}

}  // namespace qv::pymath
