// The arithmetic vector capabilities run as the dispatcher runs them: answers exact to the decimals
// typed, refusal texts in their order, overflowed answers withheld, inputs the dispatcher never makes,
// and every check shown to withhold a wrong answer handed straight to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capability_test_support.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"

namespace qv::la {
namespace vector_arithmetic_test {
namespace {

using py::InputMatrix;
using py::InputVector;
using py::Value;

const CapabilityUnderTest kSum{{"u", "v"}, la_vector_addition_compute, la_vector_addition_check};
// The order of the symbols matters here: the compute takes its inputs by position and subtracts
// the second from the first, so u must stand before v.
const CapabilityUnderTest kDifference{{"u", "v"}, la_vector_subtraction_compute, la_vector_subtraction_check};
// The scalar comes first in the inputs, yet the compute tests v before k, so with both bad the
// refusal names v.
const CapabilityUnderTest kScalar{
    {"k", "v"}, la_scalar_vector_multiplication_compute, la_scalar_vector_multiplication_check};
const CapabilityUnderTest kDot{{"u", "v"}, la_dot_product_compute, la_dot_product_check};
const CapabilityUnderTest kOuter{{"u", "v"}, la_outer_product_compute, la_outer_product_check};
const CapabilityUnderTest kCross{{"u", "v"}, la_cross_product_compute, la_cross_product_check};
const CapabilityUnderTest kTriple{{"u", "v", "w"}, la_triple_scalar_product_compute, la_triple_scalar_product_check};

// Parentheses choose the constructor that takes a count and a fill value; braces, as in the cases
// below, would list the entries themselves.
InputVector ones(std::size_t n) { return InputVector(n, 1.0); }

// "[x,x,...]" with n copies of the JSON text x.
std::string repeated(std::size_t n, const std::string& x) {
  // The text is compared character for character with the written JSON, so it has no spaces. The
  // argument x may itself be a list: 10 copies of [3.0] make a matrix of ten rows, and n = 0 gives
  // [].
  std::string text = "[";
  // The comma goes before each copy but the first. The parentheses are needed because + binds
  // tighter than the conditional: without them x would be added only for i = 0, and later turns
  // would add a bare comma.
  for (std::size_t i = 0; i < n; ++i) text += (i ? "," : "") + x;
  return text + "]";
}

// A solved case is written as the word Solved, the check's residual and the output as JSON. The
// compute works on the decimals typed while the check works on floats, so a right answer may carry
// a residual of about 1e-16; a residual of 1 marks an answer withheld.
TEST(VectorSumAndDifference, AnswersAndRefusals) {
  // The residual of 0.1 + 0.2 is the gap 5.55e-17 divided by 0.1 + 0.2, which gives 1.85e-16. For
  // 0.3 - 0.1 the gap 2.78e-17 is divided by 0.3 + 0.1, not by the answer 0.2, which gives
  // 6.94e-17. The refusals fix an order: u's own tests, then v's own tests, then the lengths. So u
  // of 2 entries against v holding one infinity is told about the infinity, not the lengths.
  const CapabilityCase cases[] = {
      {"sum worked example", &kSum, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, 5, 6}}},
       "Solved 0 sum=[5.0,7.0,9.0]"},
      {"sum of a negative entry", &kSum, {{"u", InputVector{2, -1}}, {"v", InputVector{3, 4}}},
       "Solved 0 sum=[5.0,3.0]"},
      // The check adds the floats themselves, 0.30000000000000004, one rounding away: measured
      // against |u_i| + |v_i|, not against 1, since the problem lies below 1.
      {"decimals add exactly", &kSum, {{"u", InputVector{0.1, 0.2}}, {"v", InputVector{0.2, 0.1}}},
       "Solved 0.0000000000000001850371707708594 sum=[0.3,0.3]"},
      {"zero vectors", &kSum, {{"u", InputVector{0, 0}}, {"v", InputVector{0, 0}}}, "Solved 0 sum=[0.0,0.0]"},
      {"an exact zero has no sign", &kSum, {{"u", InputVector{-0.0}}, {"v", InputVector{-0.0}}}, "Solved 0 sum=[0.0]"},
      {"one entry", &kSum, {{"u", InputVector{2}}, {"v", InputVector{-3}}}, "Solved 0 sum=[-1.0]"},
      {"no upper length", &kSum, {{"u", ones(40)}, {"v", ones(40)}}, "Solved 0 sum=" + repeated(40, "2.0")},
      {"difference worked example", &kDifference, {{"u", InputVector{5, 3}}, {"v", InputVector{2, 7}}},
       "Solved 0 difference=[3.0,-4.0]"},
      {"difference of decimals", &kDifference, {{"u", InputVector{0.3}}, {"v", InputVector{0.1}}},
       "Solved 0.00000000000000006938893903907228 difference=[0.2]"},
      {"lengths differ", &kSum, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, 5}}},
       "Refused u and v must have the same number of entries"},
      {"difference lengths differ", &kDifference, {{"u", InputVector{1}}, {"v", InputVector{4, 5}}},
       "Refused u and v must have the same number of entries"},
      {"empty u", &kSum, {{"u", InputVector{}}, {"v", InputVector{1}}}, "Refused u needs at least 1 entries"},
      {"empty v", &kDifference, {{"u", InputVector{1, 2}}, {"v", InputVector{}}}, "Refused v needs at least 1 entries"},
      {"u's message before v's", &kSum, {{"u", InputVector{kNan}}, {"v", InputVector{}}},
       "Refused u must contain finite real numbers"},
      {"finite before lengths", &kSum, {{"u", InputVector{1, 2}}, {"v", InputVector{kInf}}},
       "Refused v must contain finite real numbers"},
      {"u a matrix", &kSum, {{"u", InputMatrix{{1, 2}}}, {"v", InputVector{1, 2}}},
       "Refused u must be a list of numbers"},
      // 2e308 is beyond the floats: the entry is infinite and the check's NaN withholds it.
      {"overflow withheld", &kSum, {{"u", InputVector{1e308}}, {"v", InputVector{1e308}}}, "Solved 1 sum=[null]"},
      {"overflow after an exact entry withheld", &kSum, {{"u", InputVector{1, 1e308}}, {"v", InputVector{1, 1e308}}},
       "Solved 1 sum=[2.0,null]"},
  };
  expect_cases(cases);
}

// Unlike the sum, which answers an overflow with null and leaves the check to withhold it, this
// compute refuses with a message that gives the size of the answer.
TEST(ScalarVectorMultiple, AnswersAndRefusals) {
  // In the overflow case the first entry, 1e308, fits; the second, 1e308 times 10, is 1e309, and
  // that one entry refuses the whole product. For 0.1 times 3 the float product is
  // 0.30000000000000004, and its gap 5.55e-17 over 0.3 is the residual 1.85e-16. A boolean k is
  // refused even though it could convert to 1.
  const CapabilityCase cases[] = {
      {"worked example", &kScalar, {{"k", 4.0}, {"v", InputVector{1, -2, 3}}}, "Solved 0 product=[4.0,-8.0,12.0]"},
      {"a decimal scalar", &kScalar, {{"k", 2.5}, {"v", InputVector{2, 4, 6}}}, "Solved 0 product=[5.0,10.0,15.0]"},
      {"a negative scalar", &kScalar, {{"k", -2.0}, {"v", InputVector{3, 1}}}, "Solved 0 product=[-6.0,-2.0]"},
      {"an integer scalar", &kScalar, {{"k", std::int64_t{-2}}, {"v", InputVector{3, 1}}},
       "Solved 0 product=[-6.0,-2.0]"},
      {"decimals multiply exactly", &kScalar, {{"k", 0.1}, {"v", InputVector{3}}},
       "Solved 0.0000000000000001850371707708594 product=[0.3]"},
      {"zero scalar, no negative zeros", &kScalar, {{"k", -0.0}, {"v", InputVector{1, -2}}},
       "Solved 0 product=[0.0,0.0]"},
      {"negative scalar times zero", &kScalar, {{"k", -3.0}, {"v", InputVector{0, 1}}}, "Solved 0 product=[0.0,-3.0]"},
      {"empty v", &kScalar, {{"k", 2.0}, {"v", InputVector{}}}, "Refused v needs at least 1 entries"},
      {"v's message before k's", &kScalar, {{"k", kNan}, {"v", InputVector{kInf}}},
       "Refused v must contain finite real numbers"},
      {"infinite k", &kScalar, {{"k", kInf}, {"v", InputVector{1}}}, "Refused k must contain finite real numbers"},
      {"boolean k", &kScalar, {{"k", true}, {"v", InputVector{1}}}, "Refused k must contain finite real numbers"},
      {"answer beyond the floats refused", &kScalar, {{"k", 1e308}, {"v", InputVector{1, 10}}},
       "Refused with these inputs, product comes out at about 1e309, larger than the largest number this program can represent (about 1.8e308)"},
  };
  expect_cases(cases);
}

// The sum has to be exact, not merely close, because cancellation can leave an answer far smaller
// than its terms. A product too small for any float is refused as well, so a nonzero answer is not
// passed off as 0.0; a true zero is solved.
TEST(DotProduct, AnswersAndRefusals) {
  // Adding left to right in floats would fail two of these. 0.1 + 0.2 + 0.3 comes to
  // 0.6000000000000001, not 0.6. And 1e16 + 1 rounds back to 1e16, so taking 1e16 away again
  // leaves 0, where the exact sum is 1. The residual of 0 in both shows that the check reaches the
  // same float as the compute.
  const CapabilityCase cases[] = {
      {"worked example", &kDot, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, -5, 6}}}, "Solved 0 dot=12.0"},
      {"second question", &kDot, {{"u", InputVector{2, 0, 1}}, {"v", InputVector{3, 4, -2}}}, "Solved 0 dot=4.0"},
      {"two entries", &kDot, {{"u", InputVector{1, 1}}, {"v", InputVector{2, -3}}}, "Solved 0 dot=-1.0"},
      {"decimals sum exactly", &kDot, {{"u", InputVector{0.1, 0.2, 0.3}}, {"v", InputVector{1, 1, 1}}},
       "Solved 0 dot=0.6"},
      {"exact cancellation", &kDot, {{"u", InputVector{1e16, 1, -1e16}}, {"v", InputVector{1, 1, 1}}},
       "Solved 0 dot=1.0"},
      {"an exact zero has no sign", &kDot, {{"u", InputVector{-1}}, {"v", InputVector{0}}}, "Solved 0 dot=0.0"},
      {"no upper length", &kDot, {{"u", ones(50)}, {"v", ones(50)}}, "Solved 0 dot=50.0"},
      {"lengths differ", &kDot, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, 5}}},
       "Refused u and v must have the same number of entries"},
      {"v's own test before the lengths", &kDot, {{"u", InputVector{1, 2}}, {"v", InputVector{}}},
       "Refused v needs at least 1 entries"},
      {"empty u", &kDot, {{"u", InputVector{}}, {"v", InputVector{1}}}, "Refused u needs at least 1 entries"},
      {"NaN in u", &kDot, {{"u", InputVector{kNan}}, {"v", InputVector{1, 2}}},
       "Refused u must contain finite real numbers"},
      {"answer beyond the floats refused", &kDot, {{"u", InputVector{1e200, 1e200}}, {"v", InputVector{1e200, 1e200}}},
       "Refused with these inputs, dot comes out at about 1e400, larger than the largest number this program can represent (about 1.8e308)"},
      {"answer below the floats refused", &kDot, {{"u", InputVector{1e-200, 1e-200}}, {"v", InputVector{1e-200, 1e-200}}},
       "Refused with these inputs, dot comes out at about 1e-400, smaller than the smallest number this program can "
       "represent (about 5e-324): it is effectively zero"},
  };
  expect_cases(cases);
}

// Rows follow u and columns follow v, so the entry in row i and column j is u_i v_j. The two
// vectors may differ in length, and so no case here refuses unequal lengths; instead each is
// limited to 10 entries.
TEST(OuterProduct, AnswersAndRefusals) {
  // In the worked example the last entry is 2 times 5 = 10. Lengths of 10 and 11 stand on either
  // side of the limit, for each vector in turn. With u of 11 entries and v empty, u's size is told
  // first, so u's tests are finished before v's begin. In the overflow case 1e200 times 1 fits,
  // but 1e200 times 1e200 does not, and the whole matrix is refused.
  const CapabilityCase cases[] = {
      {"worked example", &kOuter, {{"u", InputVector{1, 2}}, {"v", InputVector{3, 4, 5}}},
       "Solved 0 outer=[[3.0,4.0,5.0],[6.0,8.0,10.0]]"},
      {"second question", &kOuter, {{"u", InputVector{1, -1}}, {"v", InputVector{2, 3}}},
       "Solved 0 outer=[[2.0,3.0],[-2.0,-3.0]]"},
      {"one row of ten", &kOuter, {{"u", InputVector{2}}, {"v", ones(10)}},
       "Solved 0 outer=[" + repeated(10, "2.0") + "]"},
      {"ten rows of one", &kOuter, {{"u", ones(10)}, {"v", InputVector{3}}}, "Solved 0 outer=" + repeated(10, "[3.0]")},
      // The check compares with the float product 0.30000000000000004, relative to its own size.
      {"decimals multiply exactly", &kOuter, {{"u", InputVector{0.1}}, {"v", InputVector{3}}},
       "Solved 0.0000000000000001850371707708594 outer=[[0.3]]"},
      {"no negative zeros", &kOuter, {{"u", InputVector{-1, 0}}, {"v", InputVector{0, 2}}},
       "Solved 0 outer=[[0.0,-2.0],[0.0,0.0]]"},
      {"11 entries of u", &kOuter, {{"u", ones(11)}, {"v", InputVector{1}}}, "Refused u allows at most 10 entries"},
      {"11 entries of v", &kOuter, {{"u", InputVector{1}}, {"v", ones(11)}}, "Refused v allows at most 10 entries"},
      {"u's size before v's shape", &kOuter, {{"u", ones(11)}, {"v", InputVector{}}},
       "Refused u allows at most 10 entries"},
      {"empty v", &kOuter, {{"u", InputVector{1}}, {"v", InputVector{}}}, "Refused v needs at least 1 entries"},
      {"answer beyond the floats refused", &kOuter, {{"u", InputVector{1e200}}, {"v", InputVector{1, 1e200}}},
       "Refused with these inputs, outer comes out at about 1e400, larger than the largest number this program can represent (about 1.8e308)"},
  };
  expect_cases(cases);
}

// Each component is a difference of two products, so rounding shows most where the products nearly
// cancel. An empty vector gets the general message about at least 1 entry; a vector of any other
// length than 3 gets the one about exactly 3.
TEST(CrossProduct, AnswersAndRefusals) {
  // The worked example is 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3. With decimals the
  // third component is 0.1*0.5 - 0.2*0.4 = 0.05 - 0.08 = -0.03. For the huge vector each product
  // is 1e616; in floats that would be infinity minus infinity, a NaN, while exact products cancel
  // to 0. Only the final components have to fit the floats, not the products on the way.
  const CapabilityCase cases[] = {
      {"worked example", &kCross, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, 5, 6}}},
       "Solved pass cross=[-3.0,6.0,-3.0]"},
      {"unit vectors", &kCross, {{"u", InputVector{1, 0, 0}}, {"v", InputVector{0, 1, 0}}},
       "Solved 0 cross=[0.0,0.0,1.0]"},
      {"third question", &kCross, {{"u", InputVector{2, -1, 0}}, {"v", InputVector{1, 3, 2}}},
       "Solved pass cross=[-2.0,-4.0,7.0]"},
      {"parallel vectors", &kCross, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{2, 4, 6}}},
       "Solved 0 cross=[0.0,0.0,0.0]"},
      {"zero vector, no negative zeros", &kCross, {{"u", InputVector{-1, 0, 0}}, {"v", InputVector{0, 0, 0}}},
       "Solved 0 cross=[0.0,0.0,0.0]"},
      // Float arithmetic would give -0.030000000000000013 for the third component.
      {"decimals exactly", &kCross, {{"u", InputVector{0.1, 0.2, 0.3}}, {"v", InputVector{0.4, 0.5, 0.6}}},
       "Solved pass cross=[-0.03,0.06,-0.03]"},
      {"a huge vector with itself", &kCross, {{"u", InputVector{1e308, 1e308, 1e308}}, {"v", InputVector{1e308, 1e308, 1e308}}},
       "Solved 0 cross=[0.0,0.0,0.0]"},
      {"tiny vectors compared absolutely", &kCross, {{"u", InputVector{0.001, 0, 0}}, {"v", InputVector{0, 0.001, 0}}},
       "Solved pass cross=[0.0,0.0,1e-6]"},
      {"empty u", &kCross, {{"u", InputVector{}}, {"v", InputVector{1, 2, 3}}}, "Refused u needs at least 1 entries"},
      {"two entries", &kCross, {{"u", InputVector{1, 2}}, {"v", InputVector{1, 2, 3}}},
       "Refused u must have exactly 3 entries"},
      {"four entries", &kCross, {{"u", InputVector{1, 2, 3, 4}}, {"v", InputVector{}}},
       "Refused u must have exactly 3 entries"},
      {"v after u", &kCross, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{1, 2}}},
       "Refused v must have exactly 3 entries"},
      {"infinite entry of v", &kCross, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{1, kInf, 3}}},
       "Refused v must contain finite real numbers"},
  };
  expect_cases(cases);
}

// The triple product keeps its sign and the volume is its absolute value, so exchanging two
// vectors changes the first output and leaves the second.
TEST(TripleScalarProduct, AnswersAndRefusals) {
  // The standard basis in order gives a triple product of 1. Using its vectors as filler leaves
  // the vector under test to decide the outcome of a case.
  const InputVector e1{1, 0, 0}, e2{0, 1, 0}, e3{0, 0, 1};
  // In the second question v x w is (-24, 20, -5), and its product with u is -24 + 40 - 15 = 1.
  // The volume of 6 comes from 2*(3*(-1) - 0*4) = -6. Coplanar vectors, here v = 2u, must give an
  // exact 0.0, and the two decimals give 0.1*0.4 - 0.2*0.3 = -0.02.
  const CapabilityCase cases[] = {
      {"worked example", &kTriple, {{"u", e1}, {"v", e2}, {"w", e3}}, "Solved 0 triple=1.0 volume=1.0"},
      {"second question", &kTriple,
       {{"u", InputVector{1, 2, 3}}, {"v", InputVector{0, 1, 4}}, {"w", InputVector{5, 6, 0}}},
       "Solved 0 triple=1.0 volume=1.0"},
      {"exchanged vectors change the sign", &kTriple, {{"u", e2}, {"v", e1}, {"w", e3}},
       "Solved 0 triple=-1.0 volume=1.0"},
      {"a volume of 6", &kTriple,
       {{"u", InputVector{2, 0, 0}}, {"v", InputVector{1, 3, 0}}, {"w", InputVector{5, 4, -1}}},
       "Solved 0 triple=-6.0 volume=6.0"},
      {"coplanar", &kTriple, {{"u", InputVector{1, 2, 3}}, {"v", InputVector{2, 4, 6}}, {"w", InputVector{-1, 0, 1}}},
       "Solved 0 triple=0.0 volume=0.0"},
      {"a zero vector", &kTriple, {{"u", InputVector{-1, 2, 3}}, {"v", InputVector{0, 0, 0}}, {"w", e3}},
       "Solved 0 triple=0.0 volume=0.0"},
      {"a decimal", &kTriple, {{"u", InputVector{0.1, 0, 0}}, {"v", e2}, {"w", e3}}, "Solved 0 triple=0.1 volume=0.1"},
      // Float arithmetic on the same entries would give -0.01999999999999999.
      {"decimals exactly", &kTriple, {{"u", InputVector{0.1, 0.2, 0}}, {"v", InputVector{0.3, 0.4, 0}}, {"w", e3}},
       "Solved 0 triple=-0.02 volume=0.02"},
      {"w after u and v", &kTriple, {{"u", e1}, {"v", e2}, {"w", InputVector{1, 2}}},
       "Refused w must have exactly 3 entries"},
      {"v before w", &kTriple, {{"u", e1}, {"v", InputVector{}}, {"w", InputVector{}}},
       "Refused v needs at least 1 entries"},
      {"NaN in u", &kTriple, {{"u", InputVector{kNan, 0, 0}}, {"v", e2}, {"w", e3}},
       "Refused u must contain finite real numbers"},
      {"answer beyond the floats refused", &kTriple,
       {{"u", InputVector{1e200, 0, 0}}, {"v", InputVector{0, 1e200, 0}}, {"w", InputVector{0, 0, 1e200}}},
       "Refused with these inputs, triple comes out at about 1e600, larger than the largest number this program can represent (about 1.8e308)"},
  };
  expect_cases(cases);
}

// Inputs the dispatcher never makes (booleans, nested lists, tuples, integers) reach the computes.
TEST(VectorArithmeticComputes, DirectValues) {
  const Value one = Value::float64(1.0);
  auto list = [](std::vector<Value> items) { return py::make_list(std::move(items)); };
  // One call of a compute alone: no check runs, so the expected text has no residual. It is either
  // the repr of the result dict or the report of the error.
  struct DirectCase {
    const char* name;
    Compute compute;
    // Given by position, in the order of the capability's symbols: the scalar before its vector,
    // and u, v, w for the triple product.
    std::vector<Value> inputs;
    std::string expected;
  };
  // Two refusals are kept apart: something that is not a flat list, such as a bare number or a
  // nested list, must be a list of numbers, while a boolean or text in the place of a number must
  // be a finite real number. Integers are accepted and the answers still come out as floats, 2*3*4
  // as 24.0; tuples go in, but a list comes out.
  const DirectCase cases[] = {
      {"boolean entry", la_vector_addition_compute, {list({Value::boolean(true)}), list({one})},
       "Value(u must contain finite real numbers)"},
      {"nested entry", la_dot_product_compute, {list({one}), list({list({one})})},
       "Value(v must be a list of numbers)"},
      {"a number for a vector", la_cross_product_compute, {one, one}, "Value(u must be a list of numbers)"},
      {"tuples are vectors", la_vector_subtraction_compute,
       {py::make_tuple({Value::int64(3), Value::int64(1)}), py::make_tuple({Value::int64(1), Value::int64(1)})},
       "{'difference': [2.0, 0.0]}"},
      {"a boolean scalar", la_scalar_vector_multiplication_compute, {Value::boolean(false), list({one})},
       "Value(k must contain finite real numbers)"},
      {"a text scalar", la_scalar_vector_multiplication_compute, {py::make_str("2"), list({one})},
       "Value(k must contain finite real numbers)"},
      {"integer entries", la_triple_scalar_product_compute,
       {list({Value::int64(2), Value::int64(0), Value::int64(0)}),
        list({Value::int64(0), Value::int64(3), Value::int64(0)}),
        list({Value::int64(0), Value::int64(0), Value::int64(4)})},
       "{'triple': 24.0, 'volume': 24.0}"},
  };
  for (const DirectCase& c : cases) {
    const py::PyResult got = c.compute(c.inputs);
    EXPECT_EQ(got ? py::py_repr(*got) : py::py_error_report(got.error()), c.expected) << c.name;
  }
}

// The computes are passed over here: each case hands the check a made-up result for real inputs,
// which shows that the check judges the answer by itself and does not lean on the compute being
// right.
TEST(VectorArithmeticChecks, WithholdWrongAnswers) {
  // The right answers for this pair are the sum (5, 7, 9), the difference (-3, -3, -3) and the
  // cross product (-3, 6, -3); the forged ones below depart from them.
  const Inputs pair{{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, 5, 6}}};
  // The right dot product is 4 - 10 + 18 = 12.
  const Inputs dot_pair{{"u", InputVector{1, 2, 3}}, {"v", InputVector{4, -5, 6}}};
  const Inputs basis{{"u", InputVector{1, 0, 0}}, {"v", InputVector{0, 1, 0}}, {"w", InputVector{0, 0, 1}}};
  // The sum with 10 for 9 leaves a gap of 1 over |3| + |6|, hence 0.111. A missing key, a short
  // list or row, or text for a number gives a plain 1. The transposed outer product is square, so
  // its shape is right and only its values betray it. Both (3, -6, 3) and (-6, 12, -6) are
  // perpendicular to u and v, so a test of perpendicularity alone would let them pass; the check
  // must also settle sign and length.
  const ForgedCase cases[] = {
      {"sum one entry off", &kSum, pair, result_dict({{"sum", floats({5, 7, 10})}}),
       "Solved 0.1111111111111111 sum=[5.0,7.0,10.0]"},
      {"sum an entry short", &kSum, pair, result_dict({{"sum", floats({5, 7})}}), "Solved 1 sum=[5.0,7.0]"},
      {"sum under another key", &kSum, pair, result_dict({{"total", floats({5, 7, 9})}}),
       "Solved 1 total=[5.0,7.0,9.0]"},
      {"difference is the sum", &kDifference, pair, result_dict({{"difference", floats({5, 7, 9})}}),
       "Solved fail difference=[5.0,7.0,9.0]"},
      {"scalar one entry off", &kScalar, {{"k", 4.0}, {"v", InputVector{1, -2, 3}}},
       result_dict({{"product", floats({4, -8, 13})}}), "Solved fail product=[4.0,-8.0,13.0]"},
      {"scalar an entry short", &kScalar, {{"k", 4.0}, {"v", InputVector{1, -2, 3}}},
       result_dict({{"product", floats({4, -8})}}), "Solved 1 product=[4.0,-8.0]"},
      {"dot off by one", &kDot, dot_pair, result_dict({{"dot", Value::float64(13.0)}}), "Solved fail dot=13.0"},
      {"dot not a number", &kDot, dot_pair, result_dict({{"dot", py::make_str("12")}}), "Solved 1 dot=\"12\""},
      {"outer transposed", &kOuter, {{"u", InputVector{1, 2}}, {"v", InputVector{3, 4}}},
       result_dict({{"outer", float_rows({{3, 6}, {4, 8}})}}), "Solved fail outer=[[3.0,6.0],[4.0,8.0]]"},
      {"outer a row missing", &kOuter, {{"u", InputVector{1, 2}}, {"v", InputVector{3, 4}}},
       result_dict({{"outer", float_rows({{3, 4}})}}), "Solved 1 outer=[[3.0,4.0]]"},
      {"outer a later row short", &kOuter, {{"u", InputVector{1, 2}}, {"v", InputVector{3, 4}}},
       result_dict({{"outer", float_rows({{3, 4}, {6}})}}), "Solved 1 outer=[[3.0,4.0],[6.0]]"},
      {"cross is v x u", &kCross, pair, result_dict({{"cross", floats({3, -6, 3})}}),
       "Solved fail cross=[3.0,-6.0,3.0]"},
      {"cross scaled by 2", &kCross, pair, result_dict({{"cross", floats({-6, 12, -6})}}),
       "Solved fail cross=[-6.0,12.0,-6.0]"},
      {"cross one component off", &kCross, pair, result_dict({{"cross", floats({-3, 6, -2})}}),
       "Solved fail cross=[-3.0,6.0,-2.0]"},
      {"cross two components", &kCross, pair, result_dict({{"cross", floats({-3, 6})}}), "Solved 1 cross=[-3.0,6.0]"},
      {"triple of the wrong sign", &kTriple, basis,
       result_dict({{"triple", Value::float64(-1.0)}, {"volume", Value::float64(1.0)}}),
       "Solved 2 triple=-1.0 volume=1.0"},
      {"volume off", &kTriple, basis, result_dict({{"triple", Value::float64(1.0)}, {"volume", Value::float64(2.0)}}),
       "Solved 0.5 triple=1.0 volume=2.0"},
  };
  expect_forged(cases);
}

}  // namespace
}  // namespace vector_arithmetic_test
}  // namespace qv::la
