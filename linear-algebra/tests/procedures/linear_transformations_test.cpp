// The linear-transformation capabilities run as the dispatcher runs them: the matrix-vector product
// exact to the decimals typed, the rotation exact at the quarter turns and reduced modulo 360, the
// refusal texts in their order, and every check shown to withhold a wrong answer handed straight to it.
#include "procedures/systems/linear_transformations.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capability_test_support.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"

namespace qv::la {
namespace linear_transformations_test {
namespace {

using py::InputMatrix;
using py::InputVector;
using py::Value;

// The names stand in the order in which the compute function takes its values; the direct calls
// further down pass the matrix first and the vector second, without names.
const CapabilityUnderTest kImage{{"A", "x"}, la_matrix_vector_product_compute, la_matrix_vector_product_check};
const CapabilityUnderTest kRotate{{"v", "angle"}, la_rotate_vector_2d_compute, la_rotate_vector_2d_check};

// Builds a matrix of equal entries for the size limits. With ones in a 10 x 10 matrix and x made
// of twos, each entry of the image is 10·2 = 20.
InputMatrix filled(std::size_t rows, std::size_t columns, double value) {
  return InputMatrix(rows, std::vector<double>(columns, value));
}

// The image need not have the length of x: a 2 x 3 matrix takes three entries and returns two.
// Worked example: 1·5 + 2·6 = 17 and 3·5 + 4·6 = 39.
TEST(MatrixVectorProduct, AnswersAndRefusals) {
  // Breaks two rules at once, with the infinity in the last corner, beyond the first 10 rows and
  // columns. The finiteness refusal is expected, so the scan of entries must cover the whole
  // matrix before its size is judged.
  InputMatrix oversized = filled(11, 11, 1);
  oversized[10][10] = kInf;
  // The word after Solved is the residual: 0 stands for exactly zero and pass for one within the
  // bound. Around 1e16 neighbouring doubles are 2 apart, so adding 1 twice in floats changes
  // nothing, while the exact sum 1e16 + 2 is itself a double. An x of 11 entries is refused for
  // not matching the columns, and a 1 x 11 matrix with a matching x is refused for A's size.
  const CapabilityCase cases[] = {
      {"worked example", &kImage, {{"A", InputMatrix{{1, 2}, {3, 4}}}, {"x", InputVector{5, 6}}},
       "Solved 0 image=[17.0,39.0]"},
      {"not square", &kImage, {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}}}, {"x", InputVector{1, 0, -1}}},
       "Solved 0 image=[-2.0,-2.0]"},
      {"one row", &kImage, {{"A", InputMatrix{{2, -1}}}, {"x", InputVector{3, 4}}}, "Solved 0 image=[2.0]"},
      {"10 x 10 accepted", &kImage, {{"A", filled(10, 10, 1)}, {"x", InputVector(10, 2.0)}},
       "Solved 0 image=[20.0,20.0,20.0,20.0,20.0,20.0,20.0,20.0,20.0,20.0]"},
      {"zero x", &kImage, {{"A", InputMatrix{{1, 2}, {3, 4}}}, {"x", InputVector{0, -0.0}}},
       "Solved 0 image=[0.0,0.0]"},
      // Float arithmetic would give 5.551115123125783e-17 and 0.30000000000000004.
      {"decimals cancel exactly", &kImage, {{"A", InputMatrix{{0.1, 0.2, -0.3}}}, {"x", InputVector{1, 1, 1}}},
       "Solved pass image=[0.0]"},
      {"a decimal entry", &kImage, {{"A", InputMatrix{{0.1}}}, {"x", InputVector{3}}}, "Solved pass image=[0.3]"},
      // Adding from the left in floats would lose both ones.
      {"large values stay exact", &kImage, {{"A", InputMatrix{{1e16, 1, 1}}}, {"x", InputVector{1, 1, 1}}},
       "Solved 0 image=[1.0000000000000002e+16]"},
      {"x longer than a row", &kImage, {{"A", InputMatrix{{1, 2}, {3, 4}}}, {"x", InputVector{5, 6, 7}}},
       "Refused the number of columns of A must equal the length of x"},
      {"x of 11 entries", &kImage, {{"A", InputMatrix{{1, 2}}}, {"x", InputVector(11, 1.0)}},
       "Refused the number of columns of A must equal the length of x"},
      {"a row without entries", &kImage, {{"A", InputMatrix{{}}}, {"x", InputVector{1}}},
       "Refused the number of columns of A must equal the length of x"},
      {"empty x before the columns", &kImage, {{"A", InputMatrix{{1, 2}}}, {"x", InputVector{}}},
       "Refused x needs at least 1 entries"},
      {"11 x 1", &kImage, {{"A", filled(11, 1, 1)}, {"x", InputVector{1}}},
       "Refused A may have at most 10 rows and columns"},
      {"1 x 11", &kImage, {{"A", filled(1, 11, 1)}, {"x", InputVector(11, 1.0)}},
       "Refused A may have at most 10 rows and columns"},
      {"finiteness before size", &kImage, {{"A", oversized}, {"x", InputVector{1}}},
       "Refused A must contain finite real numbers"},
      {"a bad A before a bad x", &kImage, {{"A", InputMatrix{{1, 2}, {3}}}, {"x", InputVector{kNan}}},
       "Refused A must be rectangular (rows of equal length)"},
      {"empty A", &kImage, {{"A", InputMatrix{}}, {"x", InputVector{1}}},
       "Refused A must be a matrix (a list of rows)"},
      {"NaN in x", &kImage, {{"A", InputMatrix{{1}}}, {"x", InputVector{kNan}}},
       "Refused x must contain finite real numbers"},
      {"x a matrix", &kImage, {{"A", InputMatrix{{1}}}, {"x", InputMatrix{{1}}}},
       "Refused x must be a list of numbers"},
      {"answer beyond the floats refused", &kImage, {{"A", InputMatrix{{1e200, 0}, {0, 1}}}, {"x", InputVector{1e200, 1}}},
       "Refused with these inputs, image comes out at about 1e400, larger than the largest number this program can represent (about 1.8e308)"},
  };
  expect_cases(cases);
}

// Positive angles turn counterclockwise and are given in degrees: (x, y) goes to (x cos - y sin, x
// sin + y cos). At 30 degrees (2, 1) becomes (1.732 - 0.5, 1 + 0.866), about (1.232, 1.866).
TEST(RotateVector2d, AnswersAndRefusals) {
  const InputVector e1{1, 0};
  // Whole turns are removed first, so 450 acts as 90 and -90 as 270, and these land on exact
  // cosines and sines with residual 0. An angle of 90.0000001 is not snapped to the quarter turn:
  // it keeps a first entry of about -1.7e-9. Integers are accepted as angles but booleans are not,
  // and a bad v is reported before a bad angle.
  const CapabilityCase cases[] = {
      {"worked example", &kRotate, {{"v", e1}, {"angle", 90.0}}, "Solved 0 rotated=[0.0,1.0]"},
      {"a diagonal by 90", &kRotate, {{"v", InputVector{1, 1}}, {"angle", 90.0}}, "Solved 0 rotated=[-1.0,1.0]"},
      {"longer by 90", &kRotate, {{"v", InputVector{2, 0}}, {"angle", 90.0}}, "Solved 0 rotated=[0.0,2.0]"},
      {"by 180", &kRotate, {{"v", e1}, {"angle", 180.0}}, "Solved 0 rotated=[-1.0,0.0]"},
      {"by 270", &kRotate, {{"v", e1}, {"angle", 270.0}}, "Solved 0 rotated=[0.0,-1.0]"},
      {"by -90 as by 270", &kRotate, {{"v", e1}, {"angle", -90.0}}, "Solved 0 rotated=[0.0,-1.0]"},
      {"by 0", &kRotate, {{"v", InputVector{3, -4}}, {"angle", 0.0}}, "Solved 0 rotated=[3.0,-4.0]"},
      {"by 360", &kRotate, {{"v", InputVector{3, -4}}, {"angle", 360.0}}, "Solved 0 rotated=[3.0,-4.0]"},
      {"by -360", &kRotate, {{"v", InputVector{3, -4}}, {"angle", -360.0}}, "Solved 0 rotated=[3.0,-4.0]"},
      {"by the integer 720", &kRotate, {{"v", InputVector{3, -4}}, {"angle", std::int64_t{720}}},
       "Solved 0 rotated=[3.0,-4.0]"},
      {"by 450 as by 90", &kRotate, {{"v", e1}, {"angle", 450.0}}, "Solved 0 rotated=[0.0,1.0]"},
      {"decimals turn exactly", &kRotate, {{"v", InputVector{0.1, 0.2}}, {"angle", 90.0}},
       "Solved 0 rotated=[-0.2,0.1]"},
      {"counterclockwise by 30", &kRotate, {{"v", InputVector{2, 1}}, {"angle", 30.0}},
       "Solved pass rotated=[1.2320508075688774,1.8660254037844386]"},
      // -45 is turned as 315, through the float path.
      {"clockwise by 45", &kRotate, {{"v", InputVector{1, 1}}, {"angle", -45.0}},
       "Solved pass rotated=[1.414213562373095,-3.3306690738754696e-16]"},
      {"near a quarter turn", &kRotate, {{"v", e1}, {"angle", 90.0000001}},
       "Solved pass rotated=[-1.7453291532541063e-9,1.0]"},
      // -1e-20 reduces to 360.0, which the table does not hold: a float turn by 2 pi.
      {"a tiny negative turn", &kRotate, {{"v", e1}, {"angle", -1e-20}},
       "Solved pass rotated=[1.0,-2.4492935982947064e-16]"},
      {"zero vector", &kRotate, {{"v", InputVector{0, 0}}, {"angle", 30.0}}, "Solved 0 rotated=[0.0,0.0]"},
      {"three entries", &kRotate, {{"v", InputVector{1, 2, 3}}, {"angle", 90.0}},
       "Refused v must have exactly 2 entries"},
      {"one entry", &kRotate, {{"v", InputVector{1}}, {"angle", 90.0}}, "Refused v must have exactly 2 entries"},
      {"empty", &kRotate, {{"v", InputVector{}}, {"angle", 90.0}}, "Refused v needs at least 1 entries"},
      {"v before the angle", &kRotate, {{"v", InputVector{kInf, 0}}, {"angle", kNan}},
       "Refused v must contain finite real numbers"},
      {"infinite angle", &kRotate, {{"v", e1}, {"angle", kInf}}, "Refused angle must contain finite real numbers"},
      {"boolean angle", &kRotate, {{"v", e1}, {"angle", true}}, "Refused angle must contain finite real numbers"},
      // The squares of v overflow; the check measures v and the answer scaled near 1.
      {"squares beyond the floats", &kRotate, {{"v", InputVector{1e200, 1e200}}, {"angle", 30.0}},
       "Solved 0.000000000000000130099152433305 rotated=[3.6602540378443875e+199,1.3660254037844385e+200]"},
  };
  expect_cases(cases);
}

// Tests the cosine and sine pair apart from any vector, with the cosine first. Integer and float
// angles must reach the same quarter-turn entries.
TEST(CosSinDegrees, QuarterTurnsAreExactAndOtherAnglesAreReduced) {
  struct Case {
    const char* name;
    Value angle;
    std::string expected;
  };
  // The reduction lands in the range from 0 upwards, so -270 becomes 90 and -45 becomes 315.
  // Powers of ten from 1000 on leave 280, because 2800 is again 280 past whole turns; that is why
  // 1e23 and 1e300 share one answer. The negative one leaves 360 - 280 = 80, with a positive sine.
  const Case cases[] = {
      {"0", Value::int64(0), "(1.0, 0.0)"},
      {"90.0 finds the key 90", Value::float64(90.0), "(0.0, 1.0)"},
      {"180", Value::int64(180), "(-1.0, 0.0)"},
      {"270", Value::float64(270.0), "(0.0, -1.0)"},
      {"450", Value::float64(450.0), "(0.0, 1.0)"},
      {"-90", Value::float64(-90.0), "(0.0, -1.0)"},
      {"-0.0", Value::float64(-0.0), "(1.0, 0.0)"},
      {"-360.0", Value::float64(-360.0), "(1.0, 0.0)"},
      {"the integer -270", Value::int64(-270), "(0.0, 1.0)"},
      {"-45 as 315", Value::float64(-45.0), "(0.7071067811865474, -0.7071067811865477)"},
      {"60", Value::float64(60.0), "(0.5000000000000001, 0.8660254037844386)"},
      {"-1e-20 as 360.0", Value::float64(-1e-20), "(1.0, -2.4492935982947064e-16)"},
      // Beyond 2^53 at the shortest decimal: 10^23 is 280 past whole turns, its double 32.
      {"1e23 as 10^23", Value::float64(1e23), "(0.17364817766692997, -0.9848077530122081)"},
      {"-1e23 as -10^23", Value::float64(-1e23), "(0.17364817766693041, 0.984807753012208)"},
      {"1e300 as 10^300", Value::float64(1e300), "(0.17364817766692997, -0.9848077530122081)"},
  };
  for (const Case& c : cases) {
    const py::PyResult got = la_cos_sin_degrees(c.angle);
    ASSERT_TRUE(got) << c.name;
    // Comparing the printed form is stricter than comparing numbers: it shows the last digit, and
    // it tells 0.0 from -0.0, which compare equal as doubles.
    EXPECT_EQ(py::py_repr(*got), c.expected) << c.name;
  }
}

// Inputs the dispatcher never makes: booleans and integers inside, tuples for lists.
TEST(LinearTransformationComputes, DirectValues) {
  auto list = [](std::vector<Value> items) { return py::make_list(std::move(items)); };
  const Value one = Value::int64(1);
  struct DirectCase {
    const char* name;
    Compute compute;
    std::vector<Value> inputs;
    std::string expected;
  };
  // A boolean is refused even though Python would count True as 1, and a numeric text is not
  // converted. Integers and tuples are welcome, and the output is still made of floats: 1·3 + 2·4
  // prints as 11.0, and (1, 2) turned by 90 gives (-2.0, 1.0).
  const DirectCase cases[] = {
      {"boolean entry of A", la_matrix_vector_product_compute, {list({list({Value::boolean(true)})}), list({one})},
       "Value(A must contain finite real numbers)"},
      {"boolean entry of x", la_matrix_vector_product_compute, {list({list({one})}), list({Value::boolean(false)})},
       "Value(x must contain finite real numbers)"},
      {"integers and tuples", la_matrix_vector_product_compute,
       {py::make_tuple({py::make_tuple({one, Value::int64(2)})}), py::make_tuple({Value::int64(3), Value::int64(4)})},
       "{'image': [11.0]}"},
      {"a text angle", la_rotate_vector_2d_compute, {list({one, one}), py::make_str("90")},
       "Value(angle must contain finite real numbers)"},
      {"integer entries and angle", la_rotate_vector_2d_compute, {list({one, Value::int64(2)}), Value::int64(90)},
       "{'rotated': [-2.0, 1.0]}"},
  };
  for (const DirectCase& c : cases) {
    const py::PyResult got = c.compute(c.inputs);
    // Success and failure are reduced to one text, so a single expected string covers both. An
    // unexpected error then shows its message in the failure output.
    EXPECT_EQ(got ? py::py_repr(*got) : py::py_error_report(got.error()), c.expected) << c.name;
  }
}

// The claims are plausible mistakes, such as using the transpose, where 1·5 + 3·6 = 23 and 2·5 +
// 4·6 = 34, or turning the wrong way.
TEST(LinearTransformationChecks, WithholdWrongAnswers) {
  const Inputs product{{"A", InputMatrix{{1, 2}, {3, 4}}}, {"x", InputVector{5, 6}}};
  const Inputs quarter{{"v", InputVector{1, 0}}, {"angle", 90.0}};
  // The right answer for the quarter turn is (0, 1). The claim (0, 2) lies at distance 1 from it
  // but gets residual 3, which equals the gap in squared length, 4 - 1; a check of direction alone
  // would let it through. Turning clockwise gives 2, the full distance between (0, -1) and (0, 1).
  // A wrong number of entries or a wrong key gives 1.
  const ForgedCase cases[] = {
      {"image one entry off", &kImage, product, result_dict({{"image", floats({17, 40})}}),
       "Solved fail image=[17.0,40.0]"},
      {"image of the transpose", &kImage, product, result_dict({{"image", floats({23, 34})}}),
       "Solved fail image=[23.0,34.0]"},
      {"image an entry short", &kImage, product, result_dict({{"image", floats({17})}}), "Solved 1 image=[17.0]"},
      {"image under another key", &kImage, product, result_dict({{"Ax", floats({17, 39})}}), "Solved 1 Ax=[17.0,39.0]"},
      {"turned clockwise", &kRotate, quarter, result_dict({{"rotated", floats({0, -1})}}),
       "Solved 2 rotated=[0.0,-1.0]"},
      {"turned and stretched", &kRotate, quarter, result_dict({{"rotated", floats({0, 2})}}),
       "Solved 3 rotated=[0.0,2.0]"},
      {"not turned", &kRotate, quarter, result_dict({{"rotated", floats({1, 0})}}), "Solved 1 rotated=[1.0,0.0]"},
      {"one entry", &kRotate, quarter, result_dict({{"rotated", floats({1})}}), "Solved 1 rotated=[1.0]"},
      {"three entries", &kRotate, quarter, result_dict({{"rotated", floats({0, 1, 0})}}),
       "Solved 1 rotated=[0.0,1.0,0.0]"},
  };
  expect_forged(cases);
}

}  // namespace
}  // namespace linear_transformations_test
}  // namespace qv::la
