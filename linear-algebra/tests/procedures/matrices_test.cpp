// The ten matrix capabilities run as the dispatcher runs them (inputs in the pack's order, compute,
// then check): answers, refusal texts and residuals, answers beyond the float range refused with
// their size, and every check shown to withhold a wrong answer handed straight to it.
#include "procedures/arithmetic/matrices.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "procedures/common/capability.hpp"
#include "procedures/common/check.hpp"
#include "procedures/common/kernels_float.hpp"
#include "py/json_bridge.hpp"
#include "py/arith.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"
#include "py/work.hpp"
#include "py/repr.hpp"

namespace qv::la {
namespace matrices_test {
namespace {

using py::TypedInput;
using py::Value;

// Ties one capability's compute to its check and to the symbol order between them. A compute takes
// its inputs by position, while a check looks them up by symbol in the map, so the order is the
// only thing that says which matrix is A and which is B. The tests point at these constants and
// never copy them.
struct Capability {
  std::vector<std::string> order;  // the pack's input order
  ComputeFn compute;
  CheckFn check;
};

// These constants live at namespace scope because the case tables hold plain pointers to them. The
// symbols must be spelled as in the cases' inputs, since run looks up each one by name.
const Capability kProduct{{"A", "B"}, la_matrix_multiplication_compute, la_matrix_multiplication_check};
const Capability kPower{{"A", "k"}, la_matrix_power_compute, la_matrix_power_check};
const Capability kKron{{"A", "B"}, la_kronecker_product_compute, la_kronecker_product_check};
const Capability kSum{{"A", "B"}, la_matrix_addition_compute, la_matrix_addition_check};
const Capability kDifference{{"A", "B"}, la_matrix_subtraction_compute, la_matrix_subtraction_check};
// Here the scalar comes first and the matrix second. With the two swapped, the compute would
// receive the matrix as k.
const Capability kScalar{{"k", "A"}, la_scalar_matrix_multiplication_compute, la_scalar_matrix_multiplication_check};
const Capability kTranspose{{"A"}, la_matrix_transpose_compute, la_matrix_transpose_check};
const Capability kTrace{{"A"}, la_matrix_trace_compute, la_matrix_trace_check};
const Capability kRank{{"A"}, la_matrix_rank_compute, la_matrix_rank_check};
const Capability kInverse{{"A"}, la_matrix_inverse_compute, la_matrix_inverse_check};

using Inputs = std::vector<std::pair<std::string, TypedInput>>;
using py::InputMatrix;

// Serves as a bad input entry, and in the forged answers also as an inverse that overflowed.
const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// A residual that must only be at most 1e-9 (rounding of the check's own float arithmetic).
constexpr double kPasses = -1.0;
// A residual that must exceed 1e-9.
constexpr double kFails = -2.0;

// A matrix of one repeated value, used mostly to sit right at a size limit or one past it. With
// all entries 1, a 10 x 10 times a 10 x 10 has 10 in each place, which is easy to state as the
// expected text.
InputMatrix filled(std::size_t rows, std::size_t columns, double value) {
  return InputMatrix(rows, std::vector<double>(columns, value));
}

// Entry (i, j), counted from zero, is 1 / (i + j + 1), so n = 2 gives {{1, 0.5}, {0.5, 0.333...}}.
// These matrices are invertible but very badly conditioned, so at n = 10 they strain both the rank
// and the inverse.
InputMatrix hilbert(std::size_t n) {
  InputMatrix h(n, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) h[i][j] = 1.0 / static_cast<double>(i + j + 1);
  return h;
}

// The cases list inputs as pairs in whatever order reads best. The map built here serves both
// sides: run draws the positional values from it, and the check receives it whole.
pack::InputMap map_of(const Inputs& inputs) {
  pack::InputMap map;
  for (const auto& [symbol, input] : inputs) map.emplace(symbol, input);
  return map;
}

// Negative values of expected are markers and not residuals: kPasses and kFails select a threshold
// test at 1e-9, and any other value must be met exactly. The name is printed because the cases run
// in loops, where the failing line alone would not identify the case.
void expect_residual(double got, double expected, const char* name) {
  if (expected == kPasses) {
    EXPECT_LE(got, 1e-9) << name;
  } else if (expected == kFails) {
    // Written as a negated comparison so that a NaN residual counts as withheld. NaN <= 1e-9 is
    // false, which meets this expectation, whereas a test for got > 1e-9 would fail on NaN.
    EXPECT_FALSE(got <= 1e-9) << name << ": " << got;
  } else {
    // No tolerance is applied: a case that leaves its residual at 0.0 demands a check that finds
    // no deviation at all, and 1.0 / 12.0 must match to the last bit.
    EXPECT_EQ(got, expected) << name;
  }
}

// One row of a table: the inputs by symbol, the text the compute must produce and the residual the
// check must then report. The capability is pointed to and not owned.
struct Case {
  const char* name;
  const Capability* capability;
  Inputs inputs;
  // The compute's dict as repr shows it (a trailing "..." compares only what precedes it), or
  // "refused: " and the message, which the check must pass on unchanged.
  std::string expected;
  // Read only for answers. A refused case returns from run before the residual is looked at, so
  // its value there has no effect.
  double residual = 0.0;
};

// What la_dispatch does for one capability: convert the inputs in the pack's order, compute, check.
void run(const Case& c) {
  // The map must outlive the check call below, which reads the original inputs from it and not
  // from the converted values.
  const pack::InputMap map = map_of(c.inputs);
  std::vector<Value> values;
  // The conversion follows the capability's order and not the order in which the case lists its
  // inputs, so {"B", ...} written before {"A", ...} would still reach the compute as A, B.
  for (const std::string& symbol : c.capability->order) values.push_back(py::py_from_input(map.at(symbol)));
  py::PyResult computed = c.capability->compute(values);
  // The text has to be taken before the result is moved into the check. An answer becomes its
  // repr, a Value error becomes "refused: " and its message, and an error of another kind becomes
  // its full report. Such a report lacks the "refused: " prefix, so an unexpected kind of error
  // shows up as a mismatch with both texts printed.
  const std::string text = computed ? py::py_repr(*computed)
                           : computed.error().kind == py::PyErrorKind::Value
                               ? "refused: " + computed.error().message
                               : py::py_error_report(computed.error());
  // The result goes to the check whether it is an answer or an error, since the check also has to
  // turn a compute's refusal into a Refused. After the move, computed must not be read again.
  const pack::NativeResult result = c.capability->check(std::move(computed), map);
  const std::string prefix = "refused: ";
  // Refusals are settled first and completely: the compute's text, the kind of the check's result,
  // then its message. The return keeps the residual part below for answers only.
  if (c.expected.starts_with(prefix)) {
    EXPECT_EQ(text, c.expected) << c.name;
    // A fatal assertion leaves only this call of run, so the later cases of the table still
    // execute. It also has to precede std::get, which throws when the variant holds the other
    // alternative.
    ASSERT_TRUE(std::holds_alternative<pack::Refused>(result)) << c.name;
    // The check's message carries no prefix, so the nine characters of "refused: " are cut from
    // the expected text before comparing.
    EXPECT_EQ(std::get<pack::Refused>(result).message, c.expected.substr(prefix.size())) << c.name;
    return;
  }
  if (c.expected.ends_with("...")) {
    // Dropping the last three characters leaves the part to compare: "{'sum': [[3.0, 3.0, ..."
    // requires the text to begin with "{'sum': [[3.0, 3.0, ". The rest of a large matrix is then
    // covered by the residual alone.
    EXPECT_TRUE(text.starts_with(c.expected.substr(0, c.expected.size() - 3))) << c.name << ": " << text;
  } else {
    EXPECT_EQ(text, c.expected) << c.name;
  }
  ASSERT_TRUE(std::holds_alternative<pack::Solved>(result)) << c.name;
  expect_residual(std::get<pack::Solved>(result).residual, c.residual, c.name);
}

// Shared by many cases because its results are easy to work out by hand: trace 1 + 4 = 5,
// determinant 4 - 6 = -2 and hence rank 2, and square {{7, 10}, {15, 22}}.
const InputMatrix kTwoByTwo{{1, 2}, {3, 4}};

TEST(MatrixProduct, AnswersAndRefusals) {
  const Case cases[] = {
      {"worked example", &kProduct, {{"A", kTwoByTwo}, {"B", InputMatrix{{5, 6}, {7, 8}}}},
       "{'product': [[19.0, 22.0], [43.0, 50.0]]}"},
      {"row by column", &kProduct, {{"A", InputMatrix{{1, 0, 2}}}, {"B", InputMatrix{{1}, {2}, {3}}}},
       "{'product': [[7.0]]}"},
      {"neither square", &kProduct,
       {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}}}, {"B", InputMatrix{{7, 8}, {9, 10}, {11, 12}}}},
       "{'product': [[58.0, 64.0], [139.0, 154.0]]}"},
      {"decimals multiply exactly", &kProduct, {{"A", InputMatrix{{0.1}}}, {"B", InputMatrix{{0.2}}}},
       "{'product': [[0.02]]}", kPasses},
      {"10 x 10 accepted", &kProduct, {{"A", filled(10, 10, 1)}, {"B", filled(10, 10, 1)}},
       "{'product': [[10.0, 10.0, ...", 0.0},
      {"inner sizes differ", &kProduct, {{"A", kTwoByTwo}, {"B", InputMatrix{{1, 2, 3}}}},
       "refused: the number of columns of A must equal the number of rows of B"},
      {"11 rows", &kProduct, {{"A", filled(11, 1, 1)}, {"B", InputMatrix{{1}}}},
       "refused: A may have at most 10 rows and columns"},
      {"bad B after a good A", &kProduct, {{"A", kTwoByTwo}, {"B", InputMatrix{{1, 2}, {3}}}},
       "refused: B must be rectangular (rows of equal length)"},
      {"bad A whatever B is", &kProduct, {{"A", InputMatrix{{kNan}}}, {"B", InputMatrix{}}},
       "refused: A must contain finite real numbers"},
      // The exact product 10^400 is refused with its size, neither shown as an infinity nor withheld.
      {"overflow refused", &kProduct, {{"A", InputMatrix{{1e200}}}, {"B", InputMatrix{{1e200}}}},
       "refused: with these inputs, product comes out at about 1e400, larger than the largest number this program "
       "can represent (about 1.8e308)"},
      {"overflow in a later row refused", &kProduct,
       {{"A", InputMatrix{{1, 0}, {0, 1e200}}}, {"B", InputMatrix{{1, 0}, {0, 1e200}}}},
       "refused: with these inputs, product comes out at about 1e400, larger than the largest number this program "
       "can represent (about 1.8e308)"},
      // A product all of whose entries lie below the float range is no zero matrix; one tiny entry
      // beside larger ones rounds.
      {"underflow refused", &kProduct, {{"A", InputMatrix{{1e-200, 2e-200}}}, {"B", InputMatrix{{1e-200}, {1e-200}}}},
       "refused: with these inputs, product comes out at about 1e-400, smaller than the smallest number this program "
       "can represent (about 5e-324): it is effectively zero"},
      {"a tiny entry rounds", &kProduct,
       {{"A", InputMatrix{{1, 0}, {0, 1e-200}}}, {"B", InputMatrix{{1, 0}, {0, 1e-200}}}},
       "{'product': [[1.0, 0.0], [0.0, 0.0]]}"},
  };
  for (const Case& c : cases) run(c);
}

// A whole number is accepted as an integer or as a float such as 3.0, but a boolean or a text is
// refused even when it looks like a number. The order of the tests on A shows in two cases: a
// matrix that is not square is reported before a bad k, and a 7 x 6 is called not square although
// 7 also exceeds the limit of 6. Powers beyond the float range have a message of their own that
// gives no size, as for 1e300 squared.
TEST(MatrixPower, AnswersAndRefusals) {
  // The k-th power of this matrix is {{1, k}, {0, 1}}, so the top right entry reads back the
  // exponent that was used: 3 for k = 3 and 64 for k = 64.
  const InputMatrix shear{{1, 1}, {0, 1}};
  const Case cases[] = {
      {"worked example", &kPower, {{"A", shear}, {"k", std::int64_t{3}}}, "{'power': [[1.0, 3.0], [0.0, 1.0]]}"},
      {"odd exponent", &kPower, {{"A", InputMatrix{{2, 0}, {1, 1}}}, {"k", std::int64_t{5}}},
       "{'power': [[32.0, 0.0], [31.0, 1.0]]}"},
      {"square", &kPower, {{"A", kTwoByTwo}, {"k", std::int64_t{2}}}, "{'power': [[7.0, 10.0], [15.0, 22.0]]}"},
      {"k = 0 of the zero matrix", &kPower, {{"A", InputMatrix{{0}}}, {"k", std::int64_t{0}}}, "{'power': [[1.0]]}"},
      {"k = 1 is A", &kPower, {{"A", InputMatrix{{1.5, -2}, {0.25, 3}}}, {"k", std::int64_t{1}}},
       "{'power': [[1.5, -2.0], [0.25, 3.0]]}"},
      {"k as the float 3.0", &kPower, {{"A", shear}, {"k", 3.0}}, "{'power': [[1.0, 3.0], [0.0, 1.0]]}"},
      {"k = 64", &kPower, {{"A", InputMatrix{{10}}}, {"k", std::int64_t{64}}}, "{'power': [[1e+64]]}"},
      {"k = 64.0", &kPower, {{"A", shear}, {"k", 64.0}}, "{'power': [[1.0, 64.0], [0.0, 1.0]]}"},
      {"decimal base", &kPower, {{"A", InputMatrix{{0.1}}}, {"k", std::int64_t{2}}}, "{'power': [[0.01]]}"},
      {"k = 2.5", &kPower, {{"A", shear}, {"k", 2.5}}, "refused: k must be a whole number from 0 to 64"},
      {"k = -1", &kPower, {{"A", shear}, {"k", std::int64_t{-1}}}, "refused: k must be a whole number from 0 to 64"},
      {"k = 65", &kPower, {{"A", shear}, {"k", std::int64_t{65}}}, "refused: k must be a whole number from 0 to 64"},
      {"k a boolean", &kPower, {{"A", shear}, {"k", true}}, "refused: k must be a whole number from 0 to 64"},
      {"k a text", &kPower, {{"A", shear}, {"k", std::string("3")}}, "refused: k must be a whole number from 0 to 64"},
      {"not square before a bad k", &kPower, {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}}}, {"k", 2.5}},
       "refused: A must be square"},
      {"7 x 7", &kPower, {{"A", filled(7, 7, 1)}, {"k", std::int64_t{2}}},
       "refused: A may have at most 6 rows and columns"},
      {"7 x 6 is not square", &kPower, {{"A", filled(7, 6, 1)}, {"k", std::int64_t{2}}}, "refused: A must be square"},
      {"entries beyond floats", &kPower, {{"A", InputMatrix{{1e300}}}, {"k", std::int64_t{2}}},
       "refused: the entries of A^k are too large for floating-point numbers"},
      {"a large power", &kPower, {{"A", InputMatrix{{1e10}}}, {"k", std::int64_t{64}}},
       "refused: the entries of A^k are too large for floating-point numbers"},
  };
  for (const Case& c : cases) run(c);
}

// Each entry of A is replaced by that entry times the whole of B, so the first row for the worked
// example is 1 * (0, 1) followed by 2 * (0, 1), giving 0, 1, 0, 2. The shapes need not match: a 2
// x 3 with a 3 x 2 gives a 6 x 6. The limit of 6 applies to each factor, so two 6 x 6 inputs
// giving 36 x 36 are still accepted. In the underflow case, the largest entry, 3e-400, is reported
// by its power of ten as about 1e-400.
TEST(KroneckerProduct, AnswersAndRefusals) {
  const Case cases[] = {
      {"worked example", &kKron, {{"A", kTwoByTwo}, {"B", InputMatrix{{0, 1}, {1, 0}}}},
       "{'kron': [[0.0, 1.0, 0.0, 2.0], [1.0, 0.0, 2.0, 0.0], [0.0, 3.0, 0.0, 4.0], [3.0, 0.0, 4.0, 0.0]]}"},
      {"row and column", &kKron, {{"A", InputMatrix{{1, 2}}}, {"B", InputMatrix{{1}, {1}}}},
       "{'kron': [[1.0, 2.0], [1.0, 2.0]]}"},
      {"1 x 1 A scales B", &kKron, {{"A", InputMatrix{{2}}}, {"B", kTwoByTwo}}, "{'kron': [[2.0, 4.0], [6.0, 8.0]]}"},
      {"1 x 1 B scales A", &kKron, {{"A", kTwoByTwo}, {"B", InputMatrix{{2}}}}, "{'kron': [[2.0, 4.0], [6.0, 8.0]]}"},
      {"shapes unrelated", &kKron, {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}}}, {"B", InputMatrix{{1, 0}, {0, 1}, {1, 1}}}},
       "{'kron': [[1.0, 0.0, 2.0, 0.0, 3.0, 0.0], [0.0, 1.0, 0.0, 2.0, 0.0, 3.0], [1.0, 1.0, 2.0, 2.0, 3.0, 3.0], "
       "[4.0, 0.0, 5.0, 0.0, 6.0, 0.0], [0.0, 4.0, 0.0, 5.0, 0.0, 6.0], [4.0, 4.0, 5.0, 5.0, 6.0, 6.0]]}"},
      {"6 x 6 twice", &kKron, {{"A", filled(6, 6, 2)}, {"B", filled(6, 6, 3)}}, "{'kron': [[6.0, 6.0, ..."},
      {"decimals", &kKron, {{"A", InputMatrix{{0.1}}}, {"B", InputMatrix{{0.2}}}}, "{'kron': [[0.02]]}"},
      {"7 rows of A", &kKron, {{"A", filled(7, 1, 1)}, {"B", InputMatrix{{1}}}},
       "refused: A may have at most 6 rows and columns"},
      {"7 columns of B", &kKron, {{"A", InputMatrix{{1}}}, {"B", filled(1, 7, 1)}},
       "refused: B may have at most 6 rows and columns"},
      {"empty B", &kKron, {{"A", kTwoByTwo}, {"B", InputMatrix{}}}, "refused: B must be a matrix (a list of rows)"},
      {"bad A whatever B is", &kKron, {{"A", InputMatrix{{1}, {1, 2}}}, {"B", InputMatrix{}}},
       "refused: A must be rectangular (rows of equal length)"},
      {"overflow refused", &kKron, {{"A", InputMatrix{{1e200}}}, {"B", InputMatrix{{1e200}}}},
       "refused: with these inputs, kron comes out at about 1e400, larger than the largest number this program "
       "can represent (about 1.8e308)"},
      {"underflow refused", &kKron, {{"A", InputMatrix{{1e-200}}}, {"B", InputMatrix{{3e-200, 0}}}},
       "refused: with these inputs, kron comes out at about 1e-400, smaller than the smallest number this program "
       "can represent (about 5e-324): it is effectively zero"},
  };
  for (const Case& c : cases) run(c);
}

// A 2 x 3 and a 3 x 2 both hold six entries, so comparing counts would not notice the mismatch;
// the shapes themselves must be compared. Adding the floats -0.0 and -0.0 would give -0.0, yet the
// answer must show 0.0. Two finite inputs of 1e308 add up to 2e308, past the largest float, so
// finite input alone does not guarantee an answer that can be shown. With A and B both malformed,
// A is the one reported.
TEST(MatrixSumAndDifference, AnswersAndRefusals) {
  const Case cases[] = {
      {"sum worked example", &kSum, {{"A", kTwoByTwo}, {"B", InputMatrix{{5, 6}, {7, 8}}}},
       "{'sum': [[6.0, 8.0], [10.0, 12.0]]}"},
      {"difference worked example", &kDifference, {{"A", InputMatrix{{5, 6}, {7, 8}}}, {"B", InputMatrix{{1, 1}, {1, 1}}}},
       "{'difference': [[4.0, 5.0], [6.0, 7.0]]}"},
      // The check adds the floats themselves, 0.30000000000000004, one rounding away: 2^-54
      // relative to |a| + |b| = 0.30000000000000004, the problem being below 1.
      {"decimal sum", &kSum, {{"A", InputMatrix{{0.1}}}, {"B", InputMatrix{{0.2}}}}, "{'sum': [[0.3]]}",
       1.850371707708594e-16},
      {"decimal difference", &kDifference, {{"A", InputMatrix{{0.3}}}, {"B", InputMatrix{{0.1}}}},
       "{'difference': [[0.2]]}", kPasses},
      {"1 x 1", &kSum, {{"A", InputMatrix{{2}}}, {"B", InputMatrix{{-3}}}}, "{'sum': [[-1.0]]}"},
      {"20 x 20 accepted", &kSum, {{"A", filled(20, 20, 1)}, {"B", filled(20, 20, 2)}}, "{'sum': [[3.0, 3.0, ..."},
      {"zero is positive", &kSum, {{"A", InputMatrix{{-0.0}}}, {"B", InputMatrix{{-0.0}}}}, "{'sum': [[0.0]]}"},
      {"other shape", &kSum, {{"A", kTwoByTwo}, {"B", InputMatrix{{1, 2, 3}}}}, "refused: A and B must have the same shape"},
      {"same count, other shape", &kDifference, {{"A", filled(2, 3, 1)}, {"B", filled(3, 2, 1)}},
       "refused: A and B must have the same shape"},
      {"empty A", &kSum, {{"A", InputMatrix{}}, {"B", kTwoByTwo}}, "refused: A must be a matrix (a list of rows)"},
      {"bad A and bad B", &kSum, {{"A", InputMatrix{{1}, {1, 2}}}, {"B", InputMatrix{}}},
       "refused: A must be rectangular (rows of equal length)"},
      {"ragged B", &kDifference, {{"A", kTwoByTwo}, {"B", InputMatrix{{1, 2}, {3}}}},
       "refused: B must be rectangular (rows of equal length)"},
      {"infinite entry", &kSum, {{"A", InputMatrix{{kInf}}}, {"B", InputMatrix{{1}}}},
       "refused: A must contain finite real numbers"},
      {"NaN entry", &kDifference, {{"A", InputMatrix{{1}}}, {"B", InputMatrix{{kNan}}}},
       "refused: B must contain finite real numbers"},
      {"overflow refused", &kSum, {{"A", InputMatrix{{1e308}}}, {"B", InputMatrix{{1e308}}}},
       "refused: with these inputs, sum comes out at about 2e308, larger than the largest number this program "
       "can represent (about 1.8e308)"},
      // The overflowed entry is not the first deviation: the maximum must not pass over it.
      {"overflow after an exact entry refused", &kSum, {{"A", InputMatrix{{1, 1e308}}}, {"B", InputMatrix{{1, 1e308}}}},
       "refused: with these inputs, sum comes out at about 2e308, larger than the largest number this program "
       "can represent (about 1.8e308)"},
      {"difference overflow refused", &kDifference,
       {{"A", InputMatrix{{1, -1e308}}}, {"B", InputMatrix{{1, 1e308}}}},
       "refused: with these inputs, difference comes out at about 2e308, larger than the largest number this program "
       "can represent (about 1.8e308)"},
  };
  for (const Case& c : cases) run(c);
}

// Although k comes first in the input order, a ragged A is reported before a NaN k, so the matrix
// is examined first. A bad k is refused in the same words as a bad matrix entry. Multiplying the
// floats -2.0 and 0.0 would give -0.0, but the expected entry is 0.0. For 3 times 0.1 the answer
// is 0.3, where float arithmetic gives 0.30000000000000004, so the residual is only required to be
// small.
TEST(ScalarMultiple, AnswersAndRefusals) {
  const Case cases[] = {
      {"worked example", &kScalar, {{"k", 3.0}, {"A", kTwoByTwo}}, "{'product': [[3.0, 6.0], [9.0, 12.0]]}"},
      {"half", &kScalar, {{"k", 0.5}, {"A", InputMatrix{{2, 4}, {6, 8}}}}, "{'product': [[1.0, 2.0], [3.0, 4.0]]}"},
      {"decimal entry", &kScalar, {{"k", 3.0}, {"A", InputMatrix{{0.1}}}}, "{'product': [[0.3]]}", kPasses},
      {"decimal scalar", &kScalar, {{"k", 0.1}, {"A", InputMatrix{{3}}}}, "{'product': [[0.3]]}", kPasses},
      {"k = 0", &kScalar, {{"k", std::int64_t{0}}, {"A", kTwoByTwo}}, "{'product': [[0.0, 0.0], [0.0, 0.0]]}"},
      {"negative k and a zero entry", &kScalar, {{"k", -2.0}, {"A", InputMatrix{{0, 1}}}},
       "{'product': [[0.0, -2.0]]}"},
      {"20 x 20 accepted", &kScalar, {{"k", 2.0}, {"A", filled(20, 20, 1)}}, "{'product': [[2.0, 2.0, ..."},
      {"empty A", &kScalar, {{"k", 2.0}, {"A", InputMatrix{}}}, "refused: A must be a matrix (a list of rows)"},
      {"infinite k", &kScalar, {{"k", kInf}, {"A", kTwoByTwo}}, "refused: k must contain finite real numbers"},
      {"NaN k", &kScalar, {{"k", kNan}, {"A", kTwoByTwo}}, "refused: k must contain finite real numbers"},
      {"ragged A before a bad k", &kScalar, {{"k", kNan}, {"A", InputMatrix{{1}, {1, 2}}}},
       "refused: A must be rectangular (rows of equal length)"},
      {"overflow refused", &kScalar, {{"k", 1e308}, {"A", InputMatrix{{10}}}},
       "refused: with these inputs, product comes out at about 1e309, larger than the largest number this program "
       "can represent (about 1.8e308)"},
      {"underflow refused", &kScalar, {{"k", 1e-200}, {"A", InputMatrix{{1e-200, 0}}}},
       "refused: with these inputs, product comes out at about 1e-400, smaller than the smallest number this program "
       "can represent (about 5e-324): it is effectively zero"},
  };
  for (const Case& c : cases) run(c);
}

// Transposing moves entries without arithmetic, so 0.1 and 1e-300 must come back unchanged and the
// residual is exactly 0. The trace does add: 0.1 + 0.2 must show as 0.3, and the 3 x 3 case sums 2
// + 5 - 4 = 3, ignoring the entries off the diagonal. Only the trace requires a square matrix.
TEST(TransposeAndTrace, AnswersAndRefusals) {
  // A 12 x 12 identity, larger than the 10 allowed for products, ranks and inverses, to show that
  // transpose and trace accept it. Its trace is 12, one for each diagonal entry.
  InputMatrix twelve = filled(12, 12, 0);
  for (std::size_t i = 0; i < 12; ++i) twelve[i][i] = 1;
  const Case cases[] = {
      {"transpose 1 x 1", &kTranspose, {{"A", InputMatrix{{5}}}}, "{'transpose': [[5.0]]}"},
      {"transpose a row", &kTranspose, {{"A", InputMatrix{{1, 2, 3}}}}, "{'transpose': [[1.0], [2.0], [3.0]]}"},
      {"transpose worked example", &kTranspose, {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}}}},
       "{'transpose': [[1.0, 4.0], [2.0, 5.0], [3.0, 6.0]]}"},
      {"transpose keeps each float", &kTranspose, {{"A", InputMatrix{{0.1, 1e-300}}}},
       "{'transpose': [[0.1], [1e-300]]}"},
      {"transpose 12 x 12", &kTranspose, {{"A", twelve}}, "{'transpose': [[1.0, 0.0, ..."},
      {"transpose ragged", &kTranspose, {{"A", InputMatrix{{1, 2}, {3}}}},
       "refused: A must be rectangular (rows of equal length)"},
      {"transpose NaN", &kTranspose, {{"A", InputMatrix{{kNan}}}}, "refused: A must contain finite real numbers"},
      {"transpose empty", &kTranspose, {{"A", InputMatrix{}}}, "refused: A must be a matrix (a list of rows)"},
      {"trace worked example", &kTrace, {{"A", kTwoByTwo}}, "{'trace': 5.0}"},
      {"trace 12 x 12", &kTrace, {{"A", twelve}}, "{'trace': 12.0}"},
      {"trace sums exactly", &kTrace, {{"A", InputMatrix{{0.1, 0}, {0, 0.2}}}}, "{'trace': 0.3}"},
      {"trace 1 x 1", &kTrace, {{"A", InputMatrix{{-7.25}}}}, "{'trace': -7.25}"},
      {"trace 3 x 3", &kTrace, {{"A", InputMatrix{{2, 0, 1}, {3, 5, 0}, {1, 1, -4}}}}, "{'trace': 3.0}"},
      {"trace not square", &kTrace, {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}}}}, "refused: A must be square"},
      {"trace infinite entry", &kTrace, {{"A", InputMatrix{{kInf}}}}, "refused: A must contain finite real numbers"},
      {"trace overflow refused", &kTrace, {{"A", InputMatrix{{1e308, 0}, {0, 1e308}}}},
       "refused: with these inputs, trace comes out at about 2e308, larger than the largest number this program can "
       "represent (about 1.8e308)"},
  };
  for (const Case& c : cases) run(c);
}

// In the worked example the second row is twice the first, which leaves two independent rows. The
// decimals case depends on exact arithmetic: 1 * 0.3 - 0.1 * 3 is 0 in decimals but not in floats,
// where a nonzero remainder would raise the rank to 2. The entry 1e-300 must count as nonzero, so
// a cutoff for small pivots would break that case. The limit of 10 holds for rows and columns
// separately, as the 11 x 1 and 1 x 11 cases show.
TEST(MatrixRank, AnswersAndRefusals) {
  // Wrong in two ways at once, too large and not finite, so the message tells which test comes
  // first. The infinity sits in the last entry, so the finiteness test has to scan the whole
  // matrix before the size is judged.
  InputMatrix oversized = filled(11, 11, 1);
  oversized[10][10] = kInf;
  const Case cases[] = {
      {"worked example", &kRank, {{"A", InputMatrix{{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}}}, "{'rank': 2.0}"},
      {"dependent rows", &kRank, {{"A", InputMatrix{{1, 2}, {2, 4}}}}, "{'rank': 1.0}"},
      {"full rank", &kRank, {{"A", kTwoByTwo}}, "{'rank': 2.0}"},
      {"zero matrix", &kRank, {{"A", filled(2, 3, 0)}}, "{'rank': 0.0}"},
      {"1 x 1 zero", &kRank, {{"A", InputMatrix{{0}}}}, "{'rank': 0.0}"},
      {"1 x 1", &kRank, {{"A", InputMatrix{{5}}}}, "{'rank': 1.0}"},
      {"not square", &kRank, {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}}}}, "{'rank': 2.0}"},
      // As floats 0.3 is not 3 times 0.1; as the decimals typed it is.
      {"decimals are exact", &kRank, {{"A", InputMatrix{{1, 0.1}, {3, 0.3}}}}, "{'rank': 1.0}"},
      {"no tolerance", &kRank, {{"A", InputMatrix{{1e-300}}}}, "{'rank': 1.0}"},
      {"10 x 10 Hilbert", &kRank, {{"A", hilbert(10)}}, "{'rank': 10.0}"},
      {"11 x 1", &kRank, {{"A", filled(11, 1, 1)}}, "refused: A may have at most 10 rows and columns"},
      {"1 x 11", &kRank, {{"A", filled(1, 11, 1)}}, "refused: A may have at most 10 rows and columns"},
      {"ragged", &kRank, {{"A", InputMatrix{{1, 2}, {3}}}}, "refused: A must be rectangular (rows of equal length)"},
      {"finiteness before size", &kRank, {{"A", oversized}}, "refused: A must contain finite real numbers"},
  };
  for (const Case& c : cases) run(c);
}

// The worked example has determinant 4 * 6 - 7 * 2 = 10, so the inverse is {{6, -7}, {-2, 4}} /
// 10. Singular means a determinant of exactly 0, as in 1 * 4 - 2 * 2; a 1 x 1 of 1e-300 is tiny
// but still has the inverse 1e300. The 11 x 11 of ones is singular too, yet must be refused for
// its size. For the Hilbert matrix the text pins only the opening, so the residual carries that
// case.
TEST(MatrixInverse, AnswersAndRefusals) {
  // Neither square nor finite, so the expected message shows that finiteness is tested before
  // squareness.
  InputMatrix wide_with_nan = filled(2, 3, 1);
  wide_with_nan[1][2] = kNan;
  const Case cases[] = {
      {"worked example", &kInverse, {{"A", InputMatrix{{4, 7}, {2, 6}}}}, "{'inverse': [[0.6, -0.7], [-0.2, 0.4]]}",
       kPasses},
      {"determinant 1", &kInverse, {{"A", InputMatrix{{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}}},
       "{'inverse': [[-24.0, 18.0, 5.0], [20.0, -15.0, -4.0], [-5.0, 4.0, 1.0]]}"},
      {"decimal", &kInverse, {{"A", InputMatrix{{0.1}}}}, "{'inverse': [[10.0]]}"},
      {"tiny pivot", &kInverse, {{"A", InputMatrix{{1e-300}}}}, "{'inverse': [[1e+300]]}", kPasses},
      // Ill-conditioned, yet the residual scaled by |A| |X| passes.
      {"10 x 10 Hilbert", &kInverse, {{"A", hilbert(10)}}, "{'inverse': [[...", kPasses},
      {"singular", &kInverse, {{"A", InputMatrix{{1, 2}, {2, 4}}}},
       "refused: the matrix is singular (its determinant is 0), so it has no inverse"},
      {"zero", &kInverse, {{"A", InputMatrix{{0}}}},
       "refused: the matrix is singular (its determinant is 0), so it has no inverse"},
      {"not square", &kInverse, {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}}}}, "refused: A must be square"},
      {"11 x 11", &kInverse, {{"A", filled(11, 11, 1)}}, "refused: A may have at most 10 rows and columns"},
      {"finiteness before squareness", &kInverse, {{"A", wide_with_nan}}, "refused: A must contain finite real numbers"},
  };
  for (const Case& c : cases) run(c);
}

// Inputs the dispatcher never makes (booleans inside a matrix, tuples) reach the computes directly.
TEST(MatrixComputes, DirectValues) {
  const Value one = Value::float64(1.0);
  const Value yes = Value::boolean(true);
  // These two helpers build lists of Values directly, which lets a test place a boolean or an
  // integer where the conversion of an InputMatrix would yield only floats.
  auto row = [](std::initializer_list<Value> items) { return py::make_list(std::vector<Value>(items)); };
  auto matrix = [](std::initializer_list<Value> rows) { return py::make_list(std::vector<Value>(rows)); };
  // The inputs are already Values in positional order, so no Capability or map is involved and no
  // check follows.
  struct DirectCase {
    const char* name;
    ComputeFn compute;
    std::vector<Value> inputs;
    std::string expected;
  };
  // The expected errors are in the report form, Value(message), which names the error's kind as
  // well. A boolean is refused as an entry or as a scalar instead of counting as 1. Integer
  // entries are accepted and come out as floats, so 1 + 3 shows as 4.0. A NaN exponent fails with
  // the message of the conversion to an integer, not with the text about whole numbers from 0 to
  // 64.
  const DirectCase cases[] = {
      {"boolean entry of B", la_matrix_multiplication_compute, {matrix({row({one})}), matrix({row({yes})})},
       "Value(B must contain finite real numbers)"},
      {"boolean entry of A", la_matrix_transpose_compute, {matrix({row({one, yes})})},
       "Value(A must contain finite real numbers)"},
      {"tuples are matrices", la_matrix_transpose_compute,
       {py::make_tuple({py::make_tuple({Value::int64(1), Value::int64(2)})})}, "{'transpose': [[1.0], [2.0]]}"},
      {"integer entries sum exactly", la_matrix_addition_compute,
       {matrix({row({Value::int64(1), Value::int64(2)})}), matrix({row({Value::int64(3), Value::int64(4)})})},
       "{'sum': [[4.0, 6.0]]}"},
      {"a boolean k", la_scalar_matrix_multiplication_compute, {yes, matrix({row({one})})},
       "Value(k must contain finite real numbers)"},
      {"a float k of NaN", la_matrix_power_compute, {matrix({row({one})}), Value::float64(kNan)},
       "Value(cannot convert float NaN to integer)"},
  };
  for (const DirectCase& c : cases) {
    const py::PyResult got = c.compute(c.inputs);
    // One string comparison covers both outcomes, so an answer where an error was expected, or the
    // reverse, fails with the actual text shown.
    EXPECT_EQ(got ? py::py_repr(*got) : py::py_error_report(got.error()), c.expected) << c.name;
  }
}

// Each check fed a wrong answer straight, as a faulty compute would hand it over.
TEST(MatrixChecks, WithholdWrongAnswers) {
  // Forged matrices pass through the same conversion as real inputs, giving the check nested
  // values of the shape it would get from a compute.
  auto floats = [](const InputMatrix& m) { return py::py_from_input(TypedInput(m)); };
  // Wraps the value under a single key. The key is a parameter because one case files a correct
  // product under the wrong name, which must be withheld too.
  auto dict = [](std::string_view key, Value value) { return py::make_dict({{py::make_str(key), std::move(value)}}); };
  // A wrong answer paired with the inputs it claims to solve. The residual follows the rules of
  // expect_residual: a marker where only failing matters, or an exact number where it can be
  // worked out by hand.
  struct ForgedCase {
    const char* name;
    const Capability* capability;
    Inputs inputs;
    Value forged;
    double residual;
  };
  // The correct product here is {{19, 22}, {43, 50}}, and the forged ones depart from it in one
  // entry, one row or the key.
  const Inputs product_inputs{{"A", kTwoByTwo}, {"B", InputMatrix{{5, 6}, {7, 8}}}};
  // The same matrices with the correct sum {{6, 8}, {10, 12}}; the difference would be -4 in every
  // place.
  const Inputs sum_inputs{{"A", kTwoByTwo}, {"B", InputMatrix{{5, 6}, {7, 8}}}};
  const Inputs square{{"A", kTwoByTwo}};
  // An answer of the wrong shape, type or key gets the fixed residual 1.0, while a well-formed one
  // is measured. For the sum, 13 in place of 12 is off by 1 against |4| + |8| = 12, hence 1 / 12;
  // the trace 6 in place of 5 gives 1 / 5 = 0.2. An unchanged 2 x 2 passes any shape test, so the
  // transpose check has to compare entries, whereas an unchanged 1 x 3 already fails by its shape.
  const ForgedCase cases[] = {
      {"product one entry off", &kProduct, product_inputs,
       dict("product", floats({{19, 22}, {43, 51}})), kFails},
      // Measured relative to the product's size: a wrong product of entries near 1e-100 fails as one near 1.
      {"product one entry off at 1e-200", &kProduct,
       {{"A", InputMatrix{{1e-100, 2e-100}, {3e-100, 4e-100}}},
        {"B", InputMatrix{{5e-100, 6e-100}, {7e-100, 8e-100}}}},
       dict("product", floats({{19e-200, 22e-200}, {43e-200, 51e-200}})), kFails},
      {"product a row short", &kProduct, product_inputs, dict("product", floats({{19, 22}})), 1.0},
      {"product a later row short", &kProduct, product_inputs, dict("product", floats({{19, 22}, {43}})), 1.0},
      {"product key missing", &kProduct, product_inputs, dict("sum", floats({{19, 22}, {43, 50}})), 1.0},
      {"power one entry off", &kPower, {{"A", kTwoByTwo}, {"k", std::int64_t{2}}},
       dict("power", floats({{7, 10}, {15, 23}})), kFails},
      {"power wrong shape", &kPower, {{"A", kTwoByTwo}, {"k", std::int64_t{2}}}, dict("power", floats({{7, 10}})), 1.0},
      {"kron blocks swapped", &kKron, {{"A", InputMatrix{{1, 2}}}, {"B", InputMatrix{{1}, {1}}}},
       dict("kron", floats({{2, 1}, {2, 1}})), kFails},
      {"kron wrong shape", &kKron, {{"A", InputMatrix{{1, 2}}}, {"B", InputMatrix{{1}, {1}}}},
       dict("kron", floats({{1, 2}})), 1.0},
      {"sum one entry off", &kSum, sum_inputs, dict("sum", floats({{6, 8}, {10, 13}})), 1.0 / 12.0},
      // zip would stop at the short row and measure nothing wrong.
      {"sum a later row short", &kSum, sum_inputs, dict("sum", floats({{6, 8}, {10}})), 1.0},
      {"sum a row too few", &kSum, sum_inputs, dict("sum", floats({{6, 8}})), 1.0},
      {"difference is the sum", &kDifference, sum_inputs, dict("difference", floats({{6, 8}, {10, 12}})), kFails},
      {"scalar one entry off", &kScalar, {{"k", 3.0}, {"A", kTwoByTwo}}, dict("product", floats({{3, 6}, {9, 13}})),
       1.0 / 12.0},
      {"scalar wrong shape", &kScalar, {{"k", 3.0}, {"A", kTwoByTwo}}, dict("product", floats({{3, 6, 9}})), 1.0},
      {"transpose not transposed", &kTranspose, square, dict("transpose", floats(kTwoByTwo)), kFails},
      {"transpose of a wide matrix unchanged", &kTranspose, {{"A", InputMatrix{{1, 2, 3}}}},
       dict("transpose", floats({{1, 2, 3}})), 1.0},
      {"trace off by one", &kTrace, square, dict("trace", Value::float64(6.0)), 0.2},
      {"trace not a number", &kTrace, square, dict("trace", py::make_str("5")), 1.0},
      {"rank too large", &kRank, {{"A", InputMatrix{{1, 2}, {2, 4}}}}, dict("rank", Value::float64(2.0)), 0.5},
      {"inverse one entry off", &kInverse, {{"A", InputMatrix{{4, 7}, {2, 6}}}},
       dict("inverse", floats({{0.6, -0.7}, {-0.2, 0.5}})), kFails},
      {"inverse wrong shape", &kInverse, {{"A", InputMatrix{{4, 7}, {2, 6}}}}, dict("inverse", floats({{0.6, -0.7}})),
       1.0},
      {"inverse overflowed", &kInverse, {{"A", InputMatrix{{1e-320}}}}, dict("inverse", floats({{kInf}})), kFails},
  };
  for (const ForgedCase& c : cases) {
    // The forged value takes the place of a successful compute result, so the check cannot tell it
    // from a real answer. The inputs are the true ones.
    const pack::NativeResult result = c.capability->check(c.forged, map_of(c.inputs));
    // A wrong answer is still returned as Solved and not as Refused; what withholds it is the
    // residual above 1e-9.
    ASSERT_TRUE(std::holds_alternative<pack::Solved>(result)) << c.name;
    expect_residual(std::get<pack::Solved>(result).residual, c.residual, c.name);
  }
}


// The entrywise checks' deviations on plain doubles: per entry the same value and the same three
// steps as the Value operations (p - e, then abs(d) / max(floor, scale)), a NaN or small scale
// included. The inverse residual charges its steps and stops at the work limit.
TEST(MatrixInverseCheck, DeviationsOnDoublesMatchTheValueOperations) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The floors and scales are combined so that the scale lies below, at and above the floor, and
  // is once NaN for each floor. With floor 1e-200, the scale 1e-250 is the one that falls below
  // it.
  for (const double floor : {1.0, 0.25, 1e-200}) {
    for (const double scale : {0.5, 1.0, 7.25, 1e300, 1e-250, nan}) {
      for (const auto& [p, e] :
           std::initializer_list<std::pair<double, double>>{{1.0000000000000002, 1.0}, {-3e-17, 0.0}, {2.5, 1.0}}) {
        // The step counter is cumulative, so the cost of a stretch of work is the difference
        // between two readings. This one is taken before the subtraction, which makes the three
        // steps asserted below cover both calls.
        const std::uint64_t before = py::work_steps();
        auto d = py::py_sub(Value::float64(p), Value::float64(e));
        ASSERT_TRUE(d);
        auto deviation = matrix_access::scaled_deviation(*d, Value::float64(scale), floor);
        ASSERT_TRUE(deviation);
        EXPECT_EQ(py::work_steps() - before, 3u);
        const double difference = p - e;
        // The comparison is written this way round for the NaN scale: NaN > floor is false, so the
        // floor is used and the deviation stays a number. With p = 2.5, e = 1, scale 0.5 and floor
        // 1, the denominator is 1 and the deviation 1.5.
        const double denominator = scale > floor ? scale : floor;
        // Exact equality is intended, since both sides perform the same operations in the same
        // order. The sign is turned by hand for a negative difference such as -3e-17.
        EXPECT_EQ(deviation->float_value(), (difference < 0 ? -difference : difference) / denominator);
        // The variant on plain doubles takes the difference already formed, not p and e, and must
        // agree with the Value variant to the last bit.
        EXPECT_EQ(matrix_access::scaled_deviation_of_floats(difference, scale, floor), deviation->float_value());
      }
    }
  }
  // The whole residual, and at every limit below its count the work-limit failure.
  const Value A = py::make_list({py::make_list({Value::float64(2.0), Value::float64(1.0)}),
                                 py::make_list({Value::float64(1.0), Value::float64(3.0)})});
  // The inverse of {{2, 1}, {1, 3}}: the determinant is 5, so it is {{3, -1}, {-1, 2}} / 5. Its
  // entries are rounded decimals, which is why the residual below is bounded and not required to
  // be 0.
  const Value X = py::make_list({py::make_list({Value::float64(0.6), Value::float64(-0.2)}),
                                 py::make_list({Value::float64(-0.2), Value::float64(0.4)})});
  const Value inputs = py::make_dict({{py::make_str("A"), A}});
  const Value outputs = py::make_dict({{py::make_str("inverse"), X}});
  const std::uint64_t start = py::work_steps();
  auto residual = la_measure_inverse_residual(inputs, outputs);
  ASSERT_TRUE(residual);
  // The full cost of one measurement, taken without a limit in force. It sets the range of the
  // loop below, so no count has to be written into the test.
  const std::uint64_t full = py::work_steps() - start;
  EXPECT_LT(residual->float_value(), 1e-15);
  // Every limit from 0 to full - 1 stops the measurement at a different step, so each place that
  // charges work must pass the failure on. A step whose failure was dropped would show as a result
  // where none is expected.
  for (std::uint64_t limit = 0; limit < full; ++limit) {
    const std::uint64_t at = py::work_steps();
    // The hit flag has to be cleared before each round, or a hit from the previous limit could be
    // taken for one from this call.
    py::clear_work_limit_hit();
    // The limit is compared with the cumulative counter, so the allowance is added to the current
    // reading. Passing limit alone would count the steps already spent.
    py::set_work_limit(at + limit);
    auto limited = la_measure_inverse_residual(inputs, outputs);
    // Read before the flag is cleared two lines further on.
    const bool hit = py::work_limit_hit();
    // The limit is lifted before any assertion, because a fatal one returns from the test at once
    // and would leave the limit in force for whatever runs next.
    py::set_work_limit(UINT64_MAX);
    py::clear_work_limit_hit();
    ASSERT_FALSE(limited) << limit;
    EXPECT_EQ(limited.error().message, "work limit");
    EXPECT_TRUE(hit);
  }
}

// The exact componentwise check withholds a relative fault of 1e-6 in the inverse's smallest entry
// at every scale, and passes the rounded exact inverse: A times 1e-200, 1 and 1e200, and a 10 x 10
// of 3-decimal entries (the check's integer sums in 128 bits) times the same.
TEST(MatrixInverseCheck, WithholdsAFaultInTheSmallestEntryAtEveryScale) {
  std::vector<std::vector<double>> ten(10, std::vector<double>(10));
  // A fixed seed makes the 10 x 10 matrix the same on every run, so a failure can be reproduced.
  std::uint64_t seed = 4747;
  for (auto& row : ten)
    for (double& x : row) {
      // A linear congruential step on an unsigned 64-bit number. Overflow wraps modulo 2^64, which
      // is defined for unsigned types and is part of the generator.
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      // Only the top 31 bits are used, since the low bits of such a generator repeat with short
      // periods. The cast to a signed type lets the subtraction go below zero: the remainder runs
      // from 0 to 19998, so the entry runs from -9.999 to 9.999 in steps of 0.001.
      x = static_cast<double>(static_cast<std::int64_t>(seed >> 33) % 19999 - 9999) / 1000.0;
    }
  const std::vector<std::vector<double>> bases[] = {{{4, 7}, {2, 6}}, ten};
  for (const auto& base : bases) {
    for (const double scale : {1e-200, 1.0, 1e200}) {
      // The assertions below carry no case name, so the trace adds the size and the scale to any
      // failure.
      SCOPED_TRACE(std::to_string(base.size()) + " x " + std::to_string(base.size()) + " times " +
                   std::to_string(scale));
      std::vector<Value> rows;
      for (const auto& row : base) {
        std::vector<Value> entries;
        // The scaled entry is itself a rounded float. The test treats that float as the true
        // input, both for the compute and for the measurement.
        for (const double x : row) entries.push_back(Value::float64(x * scale));
        rows.push_back(py::make_list(std::move(entries)));
      }
      const Value A = py::make_list(std::move(rows));
      const Value in[] = {A};
      auto computed = la_matrix_inverse_compute(in);
      ASSERT_TRUE(computed);
      const Value inputs = py::make_dict({{py::make_str("A"), A}});
      // The compute's own answer is measured first. This shows that the later failure comes from
      // the planted fault and not from the inverse it was planted in.
      auto exact = la_measure_inverse_residual(inputs, *computed);
      ASSERT_TRUE(exact);
      EXPECT_LE(exact->float_value(), 1e-15);
      // The smallest entry in magnitude, 1e-6 of itself off.
      const Value inverse = py::dict_record(*computed).items.begin()->second;
      auto X = py::py_iter_collect(inverse);
      ASSERT_TRUE(X);
      std::size_t bi = 0, bj = 0;
      // Starting from infinity lets the first finite entry replace it, whatever the scale. A fixed
      // large number could be too small for the inverse of A times 1e-200, whose entries are near
      // 1e199.
      double smallest = INFINITY;
      std::vector<std::vector<double>> x;
      for (std::size_t i = 0; i < X->size(); ++i) {
        x.emplace_back();
        for (const Value& e : py::seq_record((*X)[i]).items) {
          // Copies each entry into plain doubles while searching, since one of them is altered
          // afterwards and the matrix is then converted back.
          x.back().push_back(e.float_value());
          // The column is the size less one because the entry has just been appended. The strict
          // comparison keeps the first of equal entries. For {{4, 7}, {2, 6}} the choice is -0.2
          // in the second row, first column.
          if (std::fabs(e.float_value()) < smallest) smallest = std::fabs(e.float_value()), bi = i, bj = x.back().size() - 1;
        }
      }
      // A relative change, so the fault has the same weight at every scale: -0.2 becomes
      // -0.2000002, and for A times 1e200 an entry near -2e-201 moves by about 2e-207. An entry of
      // exactly 0 would be left as it was, so the smallest entry has to be nonzero for this to
      // plant a fault.
      x[bi][bj] *= 1 + 1e-6;
      const Value outputs = py::make_dict({{py::make_str("inverse"), py::py_from_input(TypedInput(x))}});
      auto faulty = la_measure_inverse_residual(inputs, outputs);
      ASSERT_TRUE(faulty);
      // The bound is the same 1e-9 that separates passing from failing residuals elsewhere. An
      // absolute error would miss the change of 2e-207, so the measure has to relate the fault to
      // the size of the entries involved.
      EXPECT_GT(faulty->float_value(), 1e-9);
    }
  }
}

}  // namespace
}  // namespace matrices_test
}  // namespace qv::la
