// cmath.sqrt: the principal branch with the sign of the imaginary part (zeros included), both
// scalings at the ends of the range, and the refusals.
#include <gtest/gtest.h>

#include "pymath/math.hpp"
#include "pymath_test_support.hpp"

namespace qv::pymath {
namespace cmath_sqrt_test {
namespace {

using namespace test;

// Runs py_cmath_sqrt over one table of arguments and matches each answer, value or error, against
// the wanted PyResult through same_result. That match works on the bits of both parts, so a row
// tells +0.0 from -0.0 and leaves no rounding slack.
struct Case {
  const char* name;
  Value z;
  PyResult want;
};

TEST(PymathCmathSqrt, PrincipalRoot) {
  // Errors are compared whole, so an infinity in either part and a NaN must fail with the same
  // kind and the same message.
  const PyResult refused = fails(PyErrorKind::Unsupported, "cmath.sqrt of an infinite or nan argument");
  // For 3 + 4i the modulus is 5, so the real part is sqrt((5 + 3) / 2) = 2 and the imaginary part
  // 4 / (2 * 2) = 1; for -3 + 4i the two swap places.
  const Case cases[] = {
      {"a negative Int", i(-4), c(0.0, 2.0)},
      {"below the cut", c(-4.0, -0.0), c(0.0, -2.0)},
      {"zero", i(0), c(0.0, 0.0)},
      {"zero keeps a negative imaginary zero", c(0.0, -0.0), c(0.0, -0.0)},
      {"a negative real zero becomes +0", c(-0.0, 0.0), c(0.0, 0.0)},
      {"a real number", f(2.0), c(1.4142135623730951, 0.0)},
      {"a Fraction", fraction(9, 4), c(1.5, 0.0)},
      {"3 + 4i", c(3.0, 4.0), c(2.0, 1.0)},
      {"-3 + 4i", c(-3.0, 4.0), c(1.0, 2.0)},
      {"-3 - 4i", c(-3.0, -4.0), c(1.0, -2.0)},
      {"near the top of the range", c(1e308, 1e308), c(1.09868411346781e154, 4.5508986056222734e153)},
      {"parts far apart", c(1.5e308, -1e300), c(1.224744871391589e154, -4.08248290463863e145)},
      {"both parts subnormal", c(5e-324, 5e-324), c(2.4421097261308304e-162, 1.0115549693666347e-162)},
      {"a subnormal on the negative side", c(-3e-310, 1e-320), c(2.886719208272759e-166, 1.7320508075688746e-155)},
      {"tiny in the third quadrant", c(-1e-300, -1e-300), c(4.5508986056222734e-151, -1.09868411346781e-150)},
      {"an infinite real part", c(-kInf, 1.0), refused},
      {"an infinite imaginary part", c(1.0, kInf), refused},
      {"a NaN", f(kNan), refused},
      {"a text", text("4"), fails(PyErrorKind::Type, "unsupported operand for sqrt")},
      {"None", Value::none(), fails(PyErrorKind::Type, "unsupported operand for sqrt")},
  };
  for (const Case& each : cases) {
    // Names the row in a failure, as the loop goes on after one.
    SCOPED_TRACE(each.name);
    EXPECT_TRUE(same_result(py_cmath_sqrt(each.z), each.want));
  }
}

}  // namespace
}  // namespace cmath_sqrt_test
}  // namespace qv::pymath
