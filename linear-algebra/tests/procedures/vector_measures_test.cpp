// The measuring vector capabilities run as the dispatcher runs them: lengths from exact sums, tiny
// vectors that keep their length and direction, overflowed answers withheld, refusal texts in their
// order, and every check shown to withhold a wrong answer handed straight to it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "capability_test_support.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/exact.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace vector_measures_test {
namespace {

using py::InputMatrix;
using py::InputVector;
using py::Value;

// The names give the order in which compute receives its arguments as well as the keys under which
// the check finds the inputs. Compute takes values by position and the check takes the named
// inputs, so renaming or reordering an entry must match both functions. The constants are shared
// by the answer tables and the forged ones below, and the cases hold pointers to them.
const CapabilityUnderTest kNorm{{"v"}, la_vector_norm_compute, la_vector_norm_check};
const CapabilityUnderTest kUnit{{"v"}, la_unit_vector_compute, la_unit_vector_check};
const CapabilityUnderTest kDistance{{"p", "r"}, la_distance_between_points_compute, la_distance_between_points_check};
// Order matters here: the first argument is projected onto the second. With u = (2, 3) and v = (1,
// 0) the answer is (2, 0), while the swapped pair would give 2/13 of (2, 3).
const CapabilityUnderTest kProjection{{"u", "v"}, la_vector_projection_compute, la_vector_projection_check};
// The angle itself does not change when u and v are swapped, but refusals do: u is read first, so
// its faults are the ones reported.
const CapabilityUnderTest kAngle{{"u", "v"}, la_angle_between_vectors_compute, la_angle_between_vectors_check};
const CapabilityUnderTest kArea{{"u", "v"}, la_parallelogram_area_compute, la_parallelogram_area_check};

TEST(VectorNormAndUnitVector, AnswersAndRefusals) {
  // Each expected text holds the outcome, then the check's residual, then the answer's fields in
  // their order. The word pass or fail in place of a number states the verdict without fixing the
  // residual's figure. Floats are printed so that they read back exactly, which makes a change in
  // the last bit fail a case. In the case (0.1, 0.2) the 1-norm must be 0.3, though adding the two
  // floats gives 0.30000000000000004. In the case (1e200, 1) the sum of squares is near 1e400,
  // past the largest float, yet its root 1e200 is not.
  const CapabilityCase cases[] = {
      {"norm worked example", &kNorm, {{"v", InputVector{3, 4}}}, "Solved 0 norm=5.0 norm1=7.0 norm_inf=4.0"},
      {"norm second question", &kNorm, {{"v", InputVector{1, 2, 2}}}, "Solved 0 norm=3.0 norm1=5.0 norm_inf=2.0"},
      {"norm third question", &kNorm, {{"v", InputVector{1, -1, 1, -1}}}, "Solved 0 norm=2.0 norm1=4.0 norm_inf=1.0"},
      {"norm not a whole number", &kNorm, {{"v", InputVector{4, 4}}},
       "Solved pass norm=5.656854249492381 norm1=8.0 norm_inf=4.0"},
      {"norm of three twos", &kNorm, {{"v", InputVector{2, 2, 2}}},
       "Solved pass norm=3.4641016151377544 norm1=6.0 norm_inf=2.0"},
      // The exact sum of squares is 1/2; the squares of the floats would give 0.7071067811865475.
      {"norm of decimals exactly", &kNorm, {{"v", InputVector{0.1, 0.7}}},
       "Solved pass norm=0.7071067811865476 norm1=0.8 norm_inf=0.7"},
      {"1-norm exactly", &kNorm, {{"v", InputVector{0.1, 0.2}}},
       "Solved pass norm=0.22360679774997896 norm1=0.3 norm_inf=0.2"},
      {"norm of negative entries", &kNorm, {{"v", InputVector{-3, -4}}}, "Solved 0 norm=5.0 norm1=7.0 norm_inf=4.0"},
      {"norm of one entry", &kNorm, {{"v", InputVector{-2}}}, "Solved 0 norm=2.0 norm1=2.0 norm_inf=2.0"},
      {"norm of the zero vector", &kNorm, {{"v", InputVector{0, 0, 0}}}, "Solved 0 norm=0.0 norm1=0.0 norm_inf=0.0"},
      {"norm of squares beyond the floats", &kNorm, {{"v", InputVector{1e200, 1}}},
       "Solved 0 norm=1e+200 norm1=1e+200 norm_inf=1e+200"},
      {"norm empty", &kNorm, {{"v", InputVector{}}}, "Refused v needs at least 1 entries"},
      {"norm infinite entry", &kNorm, {{"v", InputVector{1, kInf}}}, "Refused v must contain finite real numbers"},
      {"norm of a matrix", &kNorm, {{"v", InputMatrix{{3, 4}}}}, "Refused v must be a list of numbers"},
      {"unit worked example", &kUnit, {{"v", InputVector{3, 4}}}, "Solved 0 unit=[0.6,0.8]"},
      {"unit second question", &kUnit, {{"v", InputVector{1, 2, 2}}},
       "Solved 0 unit=[0.3333333333333333,0.6666666666666666,0.6666666666666666]"},
      {"unit of (4, 4)", &kUnit, {{"v", InputVector{4, 4}}},
       "Solved 0.00000000000000011102230246251565 unit=[0.7071067811865475,0.7071067811865475]"},
      {"unit of negative entries", &kUnit, {{"v", InputVector{-3, -4}}}, "Solved 0 unit=[-0.6,-0.8]"},
      {"unit of one entry", &kUnit, {{"v", InputVector{-2}}}, "Solved 0 unit=[-1.0]"},
      {"unit of the zero vector", &kUnit, {{"v", InputVector{0, 0, 0}}},
       "Refused the zero vector has no direction, so it has no unit vector"},
      {"unit of negative zeros", &kUnit, {{"v", InputVector{-0.0}}},
       "Refused the zero vector has no direction, so it has no unit vector"},
      {"unit of squares beyond the floats", &kUnit, {{"v", InputVector{1e200, -1}}}, "Solved 0 unit=[1.0,-1e-200]"},
      {"unit NaN", &kUnit, {{"v", InputVector{kNan}}}, "Refused v must contain finite real numbers"},
      {"unit empty", &kUnit, {{"v", InputVector{}}}, "Refused v needs at least 1 entries"},
  };
  expect_cases(cases);
}

TEST(DistanceBetweenPoints, AnswersAndRefusals) {
  // The difference is taken and squared exactly, and the root is rounded: (2, 2) to (4, 6) gives 4
  // + 16 = 20 and so 4.47213595499958. For 1e200 and -1e200 the square is 4e400, beyond the
  // floats, while the distance 2e200 is an ordinary one. The refusal cases fix the order: p is
  // read in full before r, so an empty p is named even when r holds a NaN, and the coordinate
  // counts are compared after that.
  const CapabilityCase cases[] = {
      {"worked example", &kDistance, {{"p", InputVector{1, 2}}, {"r", InputVector{4, 6}}}, "Solved 0 distance=5.0"},
      {"second question", &kDistance, {{"p", InputVector{0, 0, 0}}, {"r", InputVector{2, 3, 6}}},
       "Solved 0 distance=7.0"},
      {"variant (2, 2)", &kDistance, {{"p", InputVector{2, 2}}, {"r", InputVector{4, 6}}},
       "Solved pass distance=4.47213595499958"},
      {"variant (5, 6)", &kDistance, {{"p", InputVector{1, 2}}, {"r", InputVector{5, 6}}},
       "Solved pass distance=5.656854249492381"},
      {"variant (1, 0, 0)", &kDistance, {{"p", InputVector{1, 0, 0}}, {"r", InputVector{2, 3, 6}}},
       "Solved pass distance=6.782329983125268"},
      // Subtracting and squaring the floats would give 0.19999999999999998.
      {"decimals exactly", &kDistance, {{"p", InputVector{0.3}}, {"r", InputVector{0.1}}}, "Solved pass distance=0.2"},
      {"either order", &kDistance, {{"p", InputVector{4, 6}}, {"r", InputVector{1, 2}}}, "Solved 0 distance=5.0"},
      {"equal points", &kDistance, {{"p", InputVector{1, 2}}, {"r", InputVector{1, 2}}}, "Solved 0 distance=0.0"},
      {"one dimension", &kDistance, {{"p", InputVector{3}}, {"r", InputVector{-1}}}, "Solved 0 distance=4.0"},
      {"coordinates differ in number", &kDistance, {{"p", InputVector{1, 2}}, {"r", InputVector{3, 4, 5}}},
       "Refused the two points must have the same number of coordinates"},
      {"empty p before a bad r", &kDistance, {{"p", InputVector{}}, {"r", InputVector{kNan}}},
       "Refused p needs at least 1 entries"},
      {"infinite coordinate of r", &kDistance, {{"p", InputVector{1}}, {"r", InputVector{kInf}}},
       "Refused r must contain finite real numbers"},
      {"p a matrix", &kDistance, {{"p", InputMatrix{{1}}}, {"r", InputVector{1}}},
       "Refused p must be a list of numbers"},
      {"square beyond the floats", &kDistance, {{"p", InputVector{1e200}}, {"r", InputVector{-1e200}}},
       "Solved 0 distance=2e+200"},
  };
  expect_cases(cases);
}

TEST(VectorProjection, AnswersAndRefusals) {
  // The projection is (u . v) / (v . v) times v, and the scalar projection is u . v over the
  // length of v. For u = (2, 3) and v = (1, 1) that is 5/2, giving [2.5, 2.5], and 5 over the root
  // of 2, giving 3.5355339059327378. In the last case u . v is 5e-320 and v . v is 2e-320, both
  // subnormal as floats, but their exact ratio is still 2.5. A zero v is refused because the ratio
  // would divide by zero, whereas a zero u has the answer zero.
  const CapabilityCase cases[] = {
      {"worked example", &kProjection, {{"u", InputVector{2, 3}}, {"v", InputVector{1, 0}}},
       "Solved 0 projection=[2.0,0.0] scalar_projection=2.0"},
      {"second question", &kProjection, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{1, 1, 1}}},
       "Solved pass projection=[2.0,2.0,2.0] scalar_projection=3.4641016151377544"},
      {"three roundings of the scalar", &kProjection, {{"u", InputVector{2, 3}}, {"v", InputVector{1, 1}}},
       "Solved pass projection=[2.5,2.5] scalar_projection=3.5355339059327378"},
      // The coefficient is exactly 1/3: the projection is exact, the scalar carries its roundings.
      {"decimals", &kProjection, {{"u", InputVector{0.1, 0.2}}, {"v", InputVector{0.3, 0}}},
       "Solved pass projection=[0.1,0.0] scalar_projection=0.09999999999999999"},
      {"opposite direction", &kProjection, {{"u", InputVector{-2, 0}}, {"v", InputVector{1, 0}}},
       "Solved 0 projection=[-2.0,0.0] scalar_projection=-2.0"},
      {"zero u", &kProjection, {{"u", InputVector{0, 0}}, {"v", InputVector{1, 2}}},
       "Solved 0 projection=[0.0,0.0] scalar_projection=0.0"},
      {"onto zero", &kProjection, {{"u", InputVector{1, 2}}, {"v", InputVector{0, 0}}},
       "Refused cannot project onto the zero vector"},
      {"onto signed zeros", &kProjection, {{"u", InputVector{1, 2}}, {"v", InputVector{0.0, -0.0}}},
       "Refused cannot project onto the zero vector"},
      {"lengths differ", &kProjection, {{"u", InputVector{1, 2}}, {"v", InputVector{1, 2, 3}}},
       "Refused u and v must have the same number of entries"},
      {"u's reader before the lengths", &kProjection, {{"u", InputMatrix{{1, 2}}}, {"v", InputVector{1, 2, 3}}},
       "Refused u must be a list of numbers"},
      {"empty u before v", &kProjection, {{"u", InputVector{}}, {"v", InputVector{}}},
       "Refused u needs at least 1 entries"},
      // v . v is beyond the floats although |v| is not: the length comes from the exact v . v, and
      // the check measures on v scaled near 1.
      {"v . v beyond the floats", &kProjection, {{"u", InputVector{1e300, 1e300}}, {"v", InputVector{1e300, 0}}},
       "Solved 0.0000000000000001051479739723696 projection=[1e+300,0.0] scalar_projection=9.999999999999999e+299"},
      // v . v is no normal float, yet |v| is: projected and checked as at every other scale.
      {"tiny v", &kProjection, {{"u", InputVector{1, 0}}, {"v", InputVector{1e-170, 0}}},
       "Solved 0 projection=[1.0,0.0] scalar_projection=1.0"},
      {"scalar projection of tiny vectors", &kProjection,
       {{"u", InputVector{2e-160, 3e-160}}, {"v", InputVector{1e-160, 1e-160}}},
       "Solved 0 projection=[2.5e-160,2.5e-160] scalar_projection=3.5355339059327374e-160"},
  };
  expect_cases(cases);
}

TEST(AngleBetweenVectors, AnswersAndRefusals) {
  // Angles near 0 and 180 degrees test the method hardest, since the cosine is flat there. For v =
  // (1, 1e-9) the cosine differs from 1 by about 5e-19, far less than half a float step, yet the
  // angle must come out as 1e-9 radians, or 5.73e-8 degrees. A vector of zeros has no direction
  // and is refused, and a negative zero counts as zero. An empty u is refused by its reader before
  // the lengths are compared.
  const CapabilityCase cases[] = {
      {"worked example", &kAngle, {{"u", InputVector{1, 0}}, {"v", InputVector{1, 1}}},
       "Solved pass angle_degrees=45.0 angle_radians=0.7853981633974483"},
      {"a right angle exactly", &kAngle, {{"u", InputVector{1, 0, 0}}, {"v", InputVector{0, 0, 2}}},
       "Solved pass angle_degrees=90.0 angle_radians=1.5707963267948966"},
      {"parallel", &kAngle, {{"u", InputVector{1, 1}}, {"v", InputVector{1, 1}}},
       "Solved pass angle_degrees=0.0 angle_radians=0.0"},
      {"parallel of other lengths", &kAngle, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{2, 4, 6}}},
       "Solved 0 angle_degrees=0.0 angle_radians=0.0"},
      {"opposite", &kAngle, {{"u", InputVector{1, 0}}, {"v", InputVector{-1, 0}}},
       "Solved pass angle_degrees=180.0 angle_radians=3.141592653589793"},
      // The arc cosine of the rounded cosine would give 0.
      {"a tiny angle", &kAngle, {{"u", InputVector{1, 0}}, {"v", InputVector{1, 1e-9}}},
       "Solved pass angle_degrees=5.7295779513082324e-8 angle_radians=1e-9"},
      {"nearly opposite", &kAngle, {{"u", InputVector{1, 0}}, {"v", InputVector{-1, 1e-9}}},
       "Solved pass angle_degrees=179.99999994270422 angle_radians=3.141592652589793"},
      {"template question", &kAngle, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, 5, 6}}},
       "Solved pass angle_degrees=12.93315449189912 angle_radians=0.22572612855273394"},
      // Parallel as decimals, not as floats: the check accepts the rounding.
      {"parallel decimals", &kAngle, {{"u", InputVector{0.1, 0.3}}, {"v", InputVector{0.3, 0.9}}},
       "Solved pass angle_degrees=6.361109362927035e-15 angle_radians=1.1102230246251568e-16"},
      {"zero u", &kAngle, {{"u", InputVector{0, 0}}, {"v", InputVector{1, 1}}},
       "Refused the angle with the zero vector is undefined"},
      {"zero v", &kAngle, {{"u", InputVector{1, 1}}, {"v", InputVector{-0.0, 0}}},
       "Refused the angle with the zero vector is undefined"},
      {"lengths differ", &kAngle, {{"u", InputVector{1, 2}}, {"v", InputVector{1, 2, 3}}},
       "Refused u and v must have the same number of entries"},
      {"empty u", &kAngle, {{"u", InputVector{}}, {"v", InputVector{1}}}, "Refused u needs at least 1 entries"},
      // The squares overflow, but the norms keep a scale and the check lowers the exact squares.
      {"squares beyond the floats", &kAngle, {{"u", InputVector{1e200, 1e200}}, {"v", InputVector{1, 1}}},
       "Solved 0.00000000000000016996415770136544 angle_degrees=0.0 angle_radians=0.0"},
      {"tiny and huge", &kAngle, {{"u", InputVector{1e-300, 0}}, {"v", InputVector{1e300, 1e300}}},
       "Solved 0.00000000000000015700924586837752 angle_degrees=45.0 angle_radians=0.7853981633974483"},
  };
  expect_cases(cases);
}

TEST(ParallelogramArea, AnswersAndRefusals) {
  // In the plane the area is the absolute value of u1 v2 - u2 v1: for (3, 0) and (1, 2) it is 3 *
  // 2 - 0 * 1 = 6, and the triangle is half of that. In space it is the length of the cross
  // product: (1, 0, 0) and (0, 1, 1) give (0, -1, 1), of length root 2. Parallel sides and a zero
  // side are answered with 0, not refused. The area of sides 1e160 is 1e320, which no float holds,
  // so both fields become null and the residual is 1.
  const CapabilityCase cases[] = {
      {"worked example", &kArea, {{"u", InputVector{3, 0}}, {"v", InputVector{1, 2}}},
       "Solved 0 area=6.0 triangle_area=3.0"},
      {"3-D question", &kArea, {{"u", InputVector{1, 0, 0}}, {"v", InputVector{0, 2, 0}}},
       "Solved 0 area=2.0 triangle_area=1.0"},
      {"a square", &kArea, {{"u", InputVector{1, 1}}, {"v", InputVector{1, -1}}},
       "Solved 0 area=2.0 triangle_area=1.0"},
      {"root of 2", &kArea, {{"u", InputVector{1, 0, 0}}, {"v", InputVector{0, 1, 1}}},
       "Solved 0 area=1.4142135623730951 triangle_area=0.7071067811865476"},
      {"parallel sides", &kArea, {{"u", InputVector{1, 2}}, {"v", InputVector{-2, -4}}},
       "Solved 0 area=0.0 triangle_area=0.0"},
      {"a zero side", &kArea, {{"u", InputVector{0, 0, 0}}, {"v", InputVector{1, 2, 3}}},
       "Solved 0 area=0.0 triangle_area=0.0"},
      {"2 and 3 entries", &kArea, {{"u", InputVector{1, 2}}, {"v", InputVector{1, 2, 3}}},
       "Refused u and v must have the same number of entries (2 or 3)"},
      {"finite before lengths", &kArea, {{"u", InputVector{1, 2}}, {"v", InputVector{kNan, 1, 2}}},
       "Refused v must contain finite real numbers"},
      {"u before v", &kArea, {{"u", InputVector{1}}, {"v", InputVector{}}}, "Refused u needs at least 2 entries"},
      {"four entries", &kArea, {{"u", InputVector{1, 2, 3, 4}}, {"v", InputVector{1, 2, 3, 4}}},
       "Refused u allows at most 3 entries"},
      {"overflow withheld", &kArea, {{"u", InputVector{1e160, 0}}, {"v", InputVector{0, 1e160}}},
       "Solved 1 area=null triangle_area=null"},
  };
  expect_cases(cases);
}

// Lengths whose exact sum of squares is positive but whose float is 0 or subnormal keep their size,
// and directions of such vectors are defined; every length in the normal range is sqrt(float(S)).
TEST(TinyVectors, KeepTheirLengthAndDirection) {
  // Squaring an entry of 1e-200 gives 1e-400, below the smallest subnormal of about 5e-324, so a
  // sum of squares held in a float would be 0 and the vector would look like the zero vector. For
  // 3e-200 and 4e-200 the exact sum is 25e-400, whose root is 5e-200. The entry 1e-320 is 2024
  // steps of the smallest subnormal and its pair's length rounds to 2862 steps: dividing these
  // gives 0.7072 where 0.7071 is right, so such a vector has to be scaled up before the division.
  const CapabilityCase cases[] = {
      {"norm of a tiny entry", &kNorm, {{"v", InputVector{1e-200, 0}}},
       "Solved 0 norm=1e-200 norm1=1e-200 norm_inf=1e-200"},
      {"norm in the subnormal range", &kNorm, {{"v", InputVector{1e-160}}},
       "Solved 0 norm=1e-160 norm1=1e-160 norm_inf=1e-160"},
      {"norm of tiny entries", &kNorm, {{"v", InputVector{3e-200, 4e-200}}},
       "Solved 0 norm=5e-200 norm1=7e-200 norm_inf=4e-200"},
      {"norm of a subnormal entry", &kNorm, {{"v", InputVector{1e-320}}},
       "Solved 0 norm=1e-320 norm1=1e-320 norm_inf=1e-320"},
      {"unit of a tiny vector", &kUnit, {{"v", InputVector{1e-200, 0}}}, "Solved pass unit=[1.0,0.0]"},
      {"unit in the subnormal range", &kUnit, {{"v", InputVector{1e-160}}}, "Solved pass unit=[1.0]"},
      {"unit of tiny entries", &kUnit, {{"v", InputVector{-3e-200, 4e-200}}}, "Solved pass unit=[-0.6,0.8]"},
      // 1e-320 holds 11 bits: divided by its rounded length as it is, the quotient is 1e-4 off.
      {"unit of subnormal entries", &kUnit, {{"v", InputVector{1e-320, 1e-320}}},
       "Solved pass unit=[0.7071067811865476,0.7071067811865476]"},
      {"unit of huge entries", &kUnit, {{"v", InputVector{1e308, -1e308}}},
       "Solved pass unit=[0.7071067811865475,-0.7071067811865475]"},
      {"distance of close points", &kDistance, {{"p", InputVector{1e-200}}, {"r", InputVector{0}}},
       "Solved 0 distance=1e-200"},
      {"area of a thin parallelogram", &kArea, {{"u", InputVector{1e-160, 0}}, {"v", InputVector{0, 1}}},
       "Solved 0 area=1e-160 triangle_area=5e-161"},
      {"angle of a tiny vector", &kAngle, {{"u", InputVector{1e-170, 0}}, {"v", InputVector{1, 0}}},
       "Solved 0 angle_degrees=0.0 angle_radians=0.0"},
      {"angle in the subnormal range", &kAngle, {{"u", InputVector{1e-160, 0}}, {"v", InputVector{1, 0}}},
       "Solved 0 angle_degrees=0.0 angle_radians=0.0"},
      {"right angle of tiny vectors", &kAngle, {{"u", InputVector{1e-170, 0}}, {"v", InputVector{0, 1e-170}}},
       "Solved pass angle_degrees=90.0 angle_radians=1.5707963267948966"},
      // Normal squares, but |u|^2 |v|^2 sin^2 underflows unless the check lifts the lengths.
      {"right angle of small vectors", &kAngle, {{"u", InputVector{1e-150, 0}}, {"v", InputVector{0, 1e-150}}},
       "Solved pass angle_degrees=90.0 angle_radians=1.5707963267948966"},
      {"tiny angle between tiny vectors", &kAngle,
       {{"u", InputVector{3e-200, 4e-200}}, {"v", InputVector{-4e-200, 3e-200}}},
       "Solved pass angle_degrees=90.0 angle_radians=1.5707963267948966"},
  };
  expect_cases(cases);
}

// Calls the square root directly with exact numbers that no short vector of floats would produce,
// so that each range of the result is reached: zero, normal, subnormal, and too small for a float.
TEST(TinyVectors, SquareRootOfAnExactNumber) {
  // Builds an exact fraction from decimal text such as "1/4", or from "25", which GMP reads as a
  // whole number. Text is used because the powers of ten below fit neither a machine integer nor a
  // float.
  auto ratio = [](const char* text) {
    py::Rational q;
    mpq_t m;
    mpq_init(m);
    mpq_set_str(m, text, 10);
    // Reading the text does not reduce the fraction, and GMP's rational functions require lowest
    // terms with a positive denominator, so this has to come before the value is used.
    mpq_canonicalize(m);
    q = py::Rational::from_mpq(m);
    // The GMP number is a plain C object with no destructor, so it must be cleared by hand once
    // the fraction has been taken from it.
    mpq_clear(m);
    return py::make_fraction(std::move(q));
  };
  // The value is 1e-400, which as a float would be 0, while its root 1e-200 is a normal float.
  // Rounding before taking the root would therefore lose the answer.
  const std::string tiny = "1/1" + std::string(400, '0');
  // The value is 1e-640 and its root 1e-320 lies below the normal floats, which end near 2.2e-308,
  // but above the smallest subnormal.
  const std::string subnormal = "1/1" + std::string(640, '0');
  // The value is 1e-700 and its root 1e-350 is under half of the smallest subnormal, so 0.0 is the
  // correctly rounded answer even though the number is positive.
  const std::string below = "1/1" + std::string(700, '0');
  // The value is 1e400, past the largest float of about 1.8e308, with a root of 1e200 that fits
  // easily.
  const std::string beyond = "1" + std::string(400, '0');
  struct Case {
    const char* name;
    Value S;
    std::string expected;
  };
  // Zero is passed as an integer and the others as fractions, so both kinds of exact number are
  // accepted. The expected texts are those of floats: "5.0" also requires that a perfect square
  // does not come back as the integer 5.
  const Case cases[] = {
      {"zero", Value::int64(0), "0.0"},
      {"a square", ratio("25"), "5.0"},
      {"a quarter", ratio("1/4"), "0.5"},
      {"a half, two roundings", ratio("1/2"), "0.7071067811865476"},
      {"below the normal floats", ratio(tiny.c_str()), "1e-200"},
      {"a subnormal root", ratio(subnormal.c_str()), "1e-320"},
      {"a root below every float", ratio(below.c_str()), "0.0"},
      {"beyond the floats", ratio(beyond.c_str()), "1e+200"},
  };
  for (const Case& c : cases) {
    const py::PyResult root = la_sqrt_exact(c.S);
    // A refusal has to end the test here, because the next line reads the value out of the result.
    // The name tells which case stopped it.
    ASSERT_TRUE(root) << c.name;
    // The printed form is the shortest that reads back to the same float, so equal text means
    // equal numbers to the last bit, and it also tells a float from an integer.
    EXPECT_EQ(py::py_repr(*root), c.expected) << c.name;
  }
}

TEST(VectorMeasureChecks, WithholdWrongAnswers) {
  // The right answers are a length of 5, a 1-norm of 7, a largest entry of 4 and the unit vector
  // (0.6, 0.8). Each forged norm below changes one of the three numbers and keeps the other two
  // right, so the check of that one number has to catch it.
  const Inputs three_four{{"v", InputVector{3, 4}}};
  // The points differ by (3, 4), so the right distance is 5.
  const Inputs points{{"p", InputVector{1, 2}}, {"r", InputVector{4, 6}}};
  // The right projection is (2, 0) with scalar projection 2. What is left of u, (0, 3), is
  // perpendicular to v.
  const Inputs projected{{"u", InputVector{2, 3}}, {"v", InputVector{1, 0}}};
  // The right angle between these is 45 degrees, or 0.7853981633974483 radians.
  const Inputs angled{{"u", InputVector{1, 0}}, {"v", InputVector{1, 1}}};
  // The right area is 6 and the triangle's is 3.
  const Inputs sides{{"u", InputVector{3, 0}}, {"v", InputVector{1, 2}}};
  auto f = [](double x) { return Value::float64(x); };
  // The keys and their order are those compute uses, so a forged result differs from a real one in
  // its numbers alone.
  auto norms = [&](double n, double n1, double ninf) {
    return result_dict({{"norm", f(n)}, {"norm1", f(n1)}, {"norm_inf", f(ninf)}});
  };
  // Degrees and radians are passed separately, not derived from one another, so that a case can
  // make the two disagree: 46 degrees beside the radians of 45 must fail although the radians are
  // right.
  auto angle = [&](double degrees, double radians) {
    return result_dict({{"angle_degrees", f(degrees)}, {"angle_radians", f(radians)}});
  };
  // An answer of the wrong shape or sign gets the residual 1: a missing key, a list that is an
  // entry short, a negative length. Near misses get a relative figure: a 1-norm of 8 for 7 is off
  // by 1 in 8, or 0.125, and a largest entry of 3 for 4 is off by 1 in 4, or 0.25. The unit vector
  // (3, 4) has the right direction but length 5, which is 4 too long. The case with v = (1, 0) for
  // both sides has a true angle of 0, so a slightly negative claim is close in size and has to be
  // caught by its sign.
  const ForgedCase cases[] = {
      {"norm too long", &kNorm, three_four, norms(5.1, 7, 4), "Solved fail norm=5.1 norm1=7.0 norm_inf=4.0"},
      {"norm negative", &kNorm, three_four, norms(-5, 7, 4), "Solved 1 norm=-5.0 norm1=7.0 norm_inf=4.0"},
      {"norm NaN", &kNorm, three_four, norms(kNan, 7, 4), "Solved 1 norm=null norm1=7.0 norm_inf=4.0"},
      {"1-norm off", &kNorm, three_four, norms(5, 8, 4), "Solved 0.125 norm=5.0 norm1=8.0 norm_inf=4.0"},
      {"max-norm off", &kNorm, three_four, norms(5, 7, 3), "Solved 0.25 norm=5.0 norm1=7.0 norm_inf=3.0"},
      {"unit turned", &kUnit, three_four, result_dict({{"unit", floats({0.8, 0.6})}}), "Solved 0.2 unit=[0.8,0.6]"},
      {"unit not scaled", &kUnit, three_four, result_dict({{"unit", floats({3, 4})}}), "Solved 4 unit=[3.0,4.0]"},
      {"unit an entry short", &kUnit, three_four, result_dict({{"unit", floats({0.6})}}), "Solved 1 unit=[0.6]"},
      {"distance too long", &kDistance, points, result_dict({{"distance", f(5.5)}}), "Solved fail distance=5.5"},
      {"distance negative", &kDistance, points, result_dict({{"distance", f(-5)}}), "Solved 1 distance=-5.0"},
      {"distance under another key", &kDistance, points, result_dict({{"d", f(5)}}), "Solved 1 d=5.0"},
      {"projection not along v", &kProjection, projected,
       result_dict({{"projection", floats({2, 1})}, {"scalar_projection", f(2)}}),
       "Solved fail projection=[2.0,1.0] scalar_projection=2.0"},
      {"projection too short", &kProjection, projected,
       result_dict({{"projection", floats({1, 0})}, {"scalar_projection", f(1)}}),
       "Solved fail projection=[1.0,0.0] scalar_projection=1.0"},
      {"scalar projection off", &kProjection, projected,
       result_dict({{"projection", floats({2, 0})}, {"scalar_projection", f(3)}}),
       "Solved fail projection=[2.0,0.0] scalar_projection=3.0"},
      {"projection an entry short", &kProjection, projected,
       result_dict({{"projection", floats({2})}, {"scalar_projection", f(2)}}),
        "Solved 1 projection=[2.0] scalar_projection=2.0"},
      {"angle the supplement", &kAngle, angled, angle(135, 2.356194490192345),
       "Solved fail angle_degrees=135.0 angle_radians=2.356194490192345"},
      {"angle's two units disagree", &kAngle, angled, angle(46, 0.7853981633974483),
       "Solved fail angle_degrees=46.0 angle_radians=0.7853981633974483"},
      {"angle below 0", &kAngle, {{"u", InputVector{1, 0}}, {"v", InputVector{1, 0}}}, angle(-0.0573, -0.001),
       "Solved 1 angle_degrees=-0.0573 angle_radians=-0.001"},
      {"angle past 180", &kAngle, angled, angle(315, 5.497787143782138),
       "Solved fail angle_degrees=315.0 angle_radians=5.497787143782138"},
      {"area too large", &kArea, sides, result_dict({{"area", f(7)}, {"triangle_area", f(3.5)}}),
       "Solved fail area=7.0 triangle_area=3.5"},
      {"area negative", &kArea, sides, result_dict({{"area", f(-6)}, {"triangle_area", f(-3)}}),
       "Solved 1 area=-6.0 triangle_area=-3.0"},
      {"triangle not half", &kArea, sides, result_dict({{"area", f(6)}, {"triangle_area", f(6)}}),
       "Solved 0.375 area=6.0 triangle_area=6.0"},
  };
  expect_forged(cases);
}

}  // namespace
}  // namespace vector_measures_test
}  // namespace qv::la

namespace qv::la {
namespace vector_measures_test {
namespace {

// The projection's check on Lists of Floats takes doubles; on the same entries in Tuples it takes
// the runtime's values. Both give the same residual, the same steps and the same end under a work
// limit, for projections right, wrong and of every scale.
TEST(VectorMeasureChecks, ProjectionResidualOnDoublesIsTheValueLevelOne) {
  // The fixed seed repeats the same trials on each run, so a failure message that gives the trial
  // number is enough to find the case again.
  std::mt19937_64 random(20261215u);
  auto entry = [&random]() {
    // A multiple of 0.00001 between -10 and 10. It is drawn in its own statement, before the draws
    // below, which keeps the random sequence the same on every compiler.
    const double unit = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 1e5;
    // About one entry in nine is zero, and the rest are scaled by a power of two from -20 to 20,
    // so sizes run up to about ten million. Zeros make v the zero vector now and then, above all
    // when n is 1.
    return random() % 9 == 0 ? 0.0 : std::ldexp(unit, static_cast<int>(random() % 41) - 20);
  };
  auto dict = [](std::initializer_list<std::pair<const char*, Value>> entries) {
    std::vector<std::pair<Value, Value>> items;
    for (const auto& [key, value] : entries) items.emplace_back(py::make_str(key), value);
    return py::make_dict(std::move(items));
  };
  struct Run {
    std::string answer;
    std::uint64_t steps;
  };
  // Runs the residual once under a budget of steps and returns what can be compared: the
  // residual's text, or the error's message when the call fails.
  auto run = [](const Value& in, const Value& out, std::uint64_t budget) {
    const std::uint64_t start = py::work_steps();
    // The limit is a reading of the running step counter, not a number of steps, so the budget is
    // added to the present count. The largest value means no limit and must be passed as it is,
    // because adding it to a nonzero start would wrap round to start - 1.
    py::set_work_limit(budget == UINT64_MAX ? UINT64_MAX : start + budget);
    const py::PyResult r = la_measure_projection_residual(in, out);
    // The limit and its hit mark outlive the call, so both are reset here, before the answer is
    // printed. Otherwise a run that ended at its limit would affect the next one.
    py::set_work_limit(UINT64_MAX);
    py::clear_work_limit_hit();
    // Braced initialisers are evaluated from left to right, so the count is read after the answer
    // has been printed. Any steps the printing took would be in both forms' counts alike.
    return Run{r ? py::py_repr(*r) : r.error().message, py::work_steps() - start};
  };
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = 1 + random() % 6;
    std::vector<Value> u, v, p;
    for (std::size_t i = 0; i < n; ++i) {
      u.push_back(Value::float64(entry()));
      v.push_back(Value::float64(entry()));
      p.push_back(Value::float64(entry()));
    }
    // Even trials replace the random claim with the computed projection, and odd ones keep the
    // random one, which is almost surely wrong. The two forms must agree on both.
    if (trial % 2 == 0) {
      // The computed projection itself, which passes.
      const Value inputs[] = {py::make_list(u), py::make_list(v)};
      const py::PyResult computed = la_vector_projection_compute(inputs);
      // A refusal, as for a zero v, leaves no projection to measure, so the trial is skipped.
      if (!computed) continue;
      p = py::seq_record(*py::py_getitem(*computed, py::make_str("projection"))).items;
    }
    // The scalar is random even when the projection was computed. The test compares one form with
    // the other and does not ask for a small residual.
    const Value s = Value::float64(entry());
    const Value lists_in = dict({{"u", py::make_list(u)}, {"v", py::make_list(v)}});
    const Value lists_out = dict({{"projection", py::make_list(p)}, {"scalar_projection", s}});
    // The same entries in the same order as in the Lists above, so the kind of container is the
    // one difference between the two runs. Giving these as Lists as well would compare the fast
    // form with itself.
    const Value tuples_in = dict({{"u", py::make_tuple(u)}, {"v", py::make_tuple(v)}});
    const Value tuples_out = dict({{"projection", py::make_tuple(p)}, {"scalar_projection", s}});
    // The budgets grow with the length, so that the limit falls at different stages of the work:
    // for n = 4 they are 4, 12 and 23 steps, then no limit. Each element is written as the same
    // 64-bit type because a braced list in a for loop must have one element type.
    for (const std::uint64_t budget : {std::uint64_t{n}, std::uint64_t{3 * n}, std::uint64_t{5 * n + 3}, UINT64_MAX}) {
      const Run fast = run(lists_in, lists_out, budget);
      const Run reference = run(tuples_in, tuples_out, budget);
      EXPECT_EQ(fast.answer, reference.answer) << trial << " budget " << budget;
      // The counts must match as well as the answers, since a form that counted differently would
      // stop at another point under the same limit.
      EXPECT_EQ(fast.steps, reference.steps) << trial << " budget " << budget;
    }
  }
}

// The unit vector's check on a claimed List of Floats takes doubles; on the same claim in a Tuple
// it takes the runtime's values: the same residual and steps, and the same end under a work limit.
TEST(VectorMeasureChecks, UnitVectorResidualOnDoublesIsTheValueLevelOne) {
  std::mt19937_64 random(7u);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = 1 + random() % 6;
    // This check takes the caller's raw inputs, not runtime values, so v is kept as an input
    // vector and the claim alone is made of values.
    py::InputVector v;
    std::vector<Value> claim;
    for (std::size_t i = 0; i < n; ++i) {
      // A whole number from -10000 to 10000 times a power of two from -10 to 10, which a double
      // holds exactly. Both draws are arguments of one call, whose order C++ leaves open, so the
      // vectors may differ between compilers. Nothing here is compared with stored numbers, so the
      // test does not depend on them.
      v.push_back(std::ldexp(static_cast<double>(static_cast<std::int64_t>(random() % 20001) - 10000), static_cast<int>(random() % 21) - 10));
      // Thousandths between -1 and 1, the range of a unit vector's entries, so a random claim has
      // a plausible shape but seldom the right length or direction.
      claim.push_back(Value::float64(static_cast<double>(static_cast<std::int64_t>(random() % 2001) - 1000) / 1000.0));
    }
    const pack::InputMap inputs{{"v", v}};
    if (trial % 2 == 0) {
      // The computed unit vector itself, which passes.
      const Value argument = py::py_from_input(inputs.at("v"));
      // The span points at the local argument and does not own it, so the argument has to live
      // until the call returns.
      const py::PyResult computed = la_unit_vector_compute(std::span<const Value>(&argument, 1));
      if (!computed) continue;
      claim = py::seq_record(*py::py_getitem(*computed, py::make_str("unit"))).items;
    }
    for (const std::uint64_t budget : {std::uint64_t{n}, std::uint64_t{4 * n}, UINT64_MAX}) {
      std::string answers[2];
      std::uint64_t steps[2];
      // Form 0 passes the claim as a List and form 1 as a Tuple. Each sets its own limit from a
      // fresh reading of the counter, so the steps of the first do not use up the budget of the
      // second.
      for (int form = 0; form < 2; ++form) {
        const Value unit = form == 0 ? py::make_list(claim) : py::make_tuple(claim);
        const std::uint64_t start = py::work_steps();
        py::set_work_limit(budget == UINT64_MAX ? UINT64_MAX : start + budget);
        const pack::NativeResult r = la_unit_vector_check(result_dict({{"unit", unit}}), inputs);
        py::set_work_limit(UINT64_MAX);
        py::clear_work_limit_hit();
        steps[form] = py::work_steps() - start;
        // The residuals are compared by their bits: a NaN would not equal itself as a double, and
        // 0.0 and -0.0 would pass as equal.
        answers[form] = std::to_string(std::bit_cast<std::uint64_t>(residual_of(r)));
      }
      EXPECT_EQ(answers[0], answers[1]) << trial << " budget " << budget;
      EXPECT_EQ(steps[0], steps[1]) << trial << " budget " << budget;
    }
  }
}

}  // namespace
}  // namespace vector_measures_test
}  // namespace qv::la
