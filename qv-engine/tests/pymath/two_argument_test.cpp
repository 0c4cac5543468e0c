// math.atan2, math.copysign and math.hypot: signs of zeros, the order in which the arguments are
// read, and hypot's infinities, NaNs and extreme magnitudes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pymath/math.hpp"
#include "pymath_test_support.hpp"

namespace qv::pymath {
namespace two_argument_test {
namespace {

using namespace test;

// Runs tables of argument pairs through the two-argument math functions and compares each result,
// value or error, with the wanted one. Each test hands its function's address and its table to
// run, so the functions are called directly and not looked up by name. The rows share no state,
// and their order does not matter. Where both arguments of a row are bad, the wanted error shows
// which one is read first.
struct Case {
  const char* name;
  Value first;
  Value second;
  PyResult want;
};

void run(PyResult (*function)(const Value&, const Value&), const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_result(function(c.first, c.second), c.want));
  }
}

// The sign of a zero picks the side of the cut: with x = -1.0, y = 0.0 gives pi and y = -0.0 gives
// -pi.
TEST(PymathAtan2, AnglesAndSignedZeros) {
  run(py_atan2, {
                    {"on the negative axis from above", f(0.0), f(-1.0), f(kPi)},
                    {"on the negative axis from below", f(-0.0), f(-1.0), f(-kPi)},
                    {"straight up, Int arguments", i(1), i(0), f(kPi / 2)},
                    {"the origin, from behind", f(0.0), f(-0.0), f(kPi)},
                    {"y first: (1, 1) is a quarter pi", i(1), i(1), f(kPi / 4)},
                    {"y before x: y's error wins", power(10, 400), text("x"), overflow()},
                    {"x read second", f(1.0), text("x"), not_a_number()},
                });
}

// The second argument gives only its sign, so the fraction -1/3 turns 0.0 into -0.0.
TEST(PymathCopysign, SignBitOfTheSecond) {
  run(py_copysign, {
                       {"negative zero gives the sign", i(3), f(-0.0), f(-3.0)},
                       {"onto one", f(1.0), f(-0.0), f(-1.0)},
                       {"a positive sign", f(-2.5), i(1), f(2.5)},
                       {"onto an infinity", f(kInf), f(-1.0), f(-kInf)},
                       {"onto a zero", f(0.0), fraction(-1, 3), f(-0.0)},
                       {"x read first", text("x"), power(10, 400), not_a_number()},
                   });
}

// Squaring directly would fail at both ends: 1e308 squared overflows and 3e-310 squared underflows
// to 0. For two smallest subnormals the true norm is about 1.41 of them, which rounds to one.
TEST(PymathHypot, NormOfTwo) {
  run(py_hypot, {
                    {"3-4-5", i(3), i(4), f(5.0)},
                    {"signs do not matter", f(-3.0), f(-4.0), f(5.0)},
                    {"an infinity beats a NaN", f(kInf), f(kNan), f(kInf)},
                    {"in either position", f(kNan), f(-kInf), f(kInf)},
                    {"a NaN otherwise", f(kNan), i(1), f(kNan)},
                    {"both zero", f(0.0), f(-0.0), f(0.0)},
                    {"one zero", f(0.0), f(2.5), f(2.5)},
                    {"no overflow at the top", f(1e308), f(1e308), f(1.4142135623730951e308)},
                    {"subnormals keep their bits", f(3e-310), f(4e-310), f(5e-310)},
                    {"the smallest subnormal", f(5e-324), f(5e-324), f(5e-324)},
                    {"errors: x first", text("x"), Value::none(), not_a_number()},
                    {"errors: then y", i(1), power(10, 400), overflow()},
                });
}

}  // namespace
}  // namespace two_argument_test
}  // namespace qv::pymath
