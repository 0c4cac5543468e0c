// The vector-space checks fed answers directly: a correct answer passes, and answers with another
// count, shape, sign, order or value are withheld. The computes' own answers are tested end to end
// in tests/lib.
#include "procedures/systems/vector_spaces.hpp"

#include <gtest/gtest.h>

#include "check_case_support.hpp"
#include "py/repr.hpp"

namespace qv::la::test {
namespace vector_spaces_test {
namespace {

using py::InputMatrix;
using py::InputVector;
using py::Value;

// Each table entry joins a check, an input, an answer fed by hand and two bounds, so a new case
// needs only a new entry and no new test code.
TEST(VectorSpaceChecks, PassTheRightAnswerAndWithholdWrongOnes) {
  // The second row is twice the first, so the rank is 1 and the nullity is 3 - 1 = 2.
  const pack::InputMap rank_one{{"A", InputMatrix{{1, 2, 3}, {2, 4, 6}}}};
  // Row two minus twice row one is (0, 0, 1), which puts the pivots in columns 0 and 2. The
  // expected basis is those columns of the input itself, (1, 2) and (3, 7), not of its reduced
  // form.
  const pack::InputMap pivots_0_2{{"A", InputMatrix{{1, 2, 3}, {2, 4, 7}}}};
  // The first row minus twice the second plus the third is zero, so the rank is 2 for three
  // vectors.
  const pack::InputMap dependent_rows{{"vectors", InputMatrix{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}};
  // (3, 4) / 5 = (0.6, 0.8). Taking 0.6 times that from (1, 0) leaves (0.64, -0.48), of length
  // 0.8, hence (0.8, -0.6) up to rounding.
  const pack::InputMap plane{{"vectors", InputMatrix{{3, 4}, {1, 0}}}};
  // Each row is one basis vector: 2 (1, 1) + 1 (1, -1) = (3, 1), so the coordinates are (2, 1).
  const pack::InputMap basis{{"basis", InputMatrix{{1, 1}, {1, -1}}}, {"v", InputVector{3, 1}}};
  const pack::InputMap tiny_v{{"basis", InputMatrix{{1, 1}, {1, -1}}}, {"v", InputVector{3e-200, 1e-200}}};
  // The first entry of v comes from terms of like size despite the scales: 3.257e48 - 1.077e48 -
  // 0.051e48 = 2.13e48.
  const pack::InputMap badly_scaled{
      {"basis",
       InputMatrix{{5.18e-83, 2.76e-83, 8.47e-84}, {4.89e+133, 7.5e+133, 3.91e+133}, {7.59e-145, 1.26e-144, -4.9e-144}}},
      {"v", InputVector{2.13e+48, 9.23e-05, 0.000823}}};
  // Shrinking the basis by 1e-200 while v stays put grows the coordinates to (2e200, 1e200), whose
  // squares would overflow a double.
  const pack::InputMap tiny_basis{{"basis", InputMatrix{{1e-200, 1e-200}, {1e-200, -1e-200}}}, {"v", InputVector{3, 1}}};
  // One vector for each free column, with a 1 in that column: -2 + 2 = 0 and -3 + 3 = 0 against
  // the row (1, 2, 3).
  const Value null_basis = rows({{-2, 1, 0}, {-3, 0, 1}});
  const auto null = la_null_space_check;
  const auto col = la_column_space_check;
  const auto independence = la_linear_independence_check;
  const auto gram = la_gram_schmidt_check;
  const auto coordinates = la_change_of_basis_check;
  // The last two numbers bound the error the check reports, lowest then highest. Equal bounds pin
  // it exactly, as with a nullity of 3 for 2: |3 - 2| / max(1, 3, 2) = 1/3. With kUnbounded only
  // the lower bound matters, and 1e-15 leaves room for rounding.
  const CheckCase cases[] = {
      {"null space: right", null, rank_one, dict({{"nullity", Value::float64(2)}, {"basis", null_basis}}), 0, 0},
      {"null space: a vector fewer", null, rank_one,
       dict({{"nullity", Value::float64(2)}, {"basis", rows({{-2, 1, 0}})}}), 1, 1},
      {"null space: a nullity of 3", null, rank_one, dict({{"nullity", Value::float64(3)}, {"basis", null_basis}}),
       1.0 / 3.0, 1.0 / 3.0},
      // |-2 - 2| / max(1, 2, 2).
      {"null space: a sign lost", null, rank_one,
       dict({{"nullity", Value::float64(2)}, {"basis", rows({{2, 1, 0}, {-3, 0, 1}})}}), 2, 2},
      {"column space: right", col, pivots_0_2,
       dict({{"dimension", Value::float64(2)}, {"basis", rows({{1, 2}, {3, 7}})}}), 0, 0},
      {"column space: a column more", col, pivots_0_2,
       dict({{"dimension", Value::float64(2)}, {"basis", rows({{1, 2}, {2, 4}, {3, 7}})}}), 1, 1},
      {"column space: the reduced form's columns", col, pivots_0_2,
       dict({{"dimension", Value::float64(2)}, {"basis", rows({{1, 0}, {0, 1}})}}), 0.5, kUnbounded},
      {"independence: right", independence, dependent_rows,
       dict({{"independent", Value::boolean(false)}, {"rank", Value::float64(2)}}), 0, 0},
      {"independence: the answer flipped", independence, dependent_rows,
       dict({{"independent", Value::boolean(true)}, {"rank", Value::float64(2)}}), 1, 1},
      {"independence: the rank off by one", independence, dependent_rows,
       dict({{"independent", Value::boolean(false)}, {"rank", Value::float64(3)}}), 1.0 / 3.0, 1.0 / 3.0},
      {"Gram-Schmidt: right", gram, plane, dict({{"orthonormal", rows({{0.6, 0.8}, {0.7999999999999999, -0.6}})}}), 0,
       1e-15},
      // Both are orthonormal bases of the same plane, but not the Gram-Schmidt vectors of the input.
      {"Gram-Schmidt: rows swapped", gram, plane, dict({{"orthonormal", rows({{0.7999999999999999, -0.6}, {0.6, 0.8}})}}), 1, 1},
      {"Gram-Schmidt: a row negated", gram, plane, dict({{"orthonormal", rows({{0.6, 0.8}, {-0.7999999999999999, 0.6}})}}), 1, 1},
      {"Gram-Schmidt: a row missing", gram, plane, dict({{"orthonormal", rows({{0.6, 0.8}})}}), 1, 1},
      {"Gram-Schmidt: not orthogonal", gram, plane, dict({{"orthonormal", rows({{0.6, 0.8}, {1, 0}})}}), 0.5,
       kUnbounded},
      {"Gram-Schmidt: not normalised", gram, plane, dict({{"orthonormal", rows({{3, 4}, {0.8, -0.6}})}}), 1,
       kUnbounded},
      {"coordinates: right", coordinates, basis, dict({{"coordinates", floats({2, 1})}}), 0, 0},
      {"coordinates: another length", coordinates, basis, dict({{"coordinates", floats({2, 1, 0})}}), 1, 1},
      // B^T (1, 2) = (3, -1): the miss 2 of the second entry over its own |B^T| |c| + |v| = 4.
      {"coordinates: swapped", coordinates, basis, dict({{"coordinates", floats({1, 2})}}), 0.5, 0.5},
      // Below 1e-162 the norms' squares underflow: the problem is judged scaled near 1 instead.
      {"coordinates of a tiny v: right", coordinates, tiny_v, dict({{"coordinates", floats({2e-200, 1e-200})}}), 0,
       1e-15},
      {"coordinates of a tiny v: a millionth off", coordinates, tiny_v,
       dict({{"coordinates", floats({2.000002e-200, 1e-200})}}), 1e-7, kUnbounded},
      {"coordinates in a tiny basis: a millionth off", coordinates, tiny_basis,
       dict({{"coordinates", floats({2e200, 1.000001e200})}}), 1e-7, kUnbounded},
      // Rows from 1e-144 to 1e133: c reaches 1e190 for a v of 1e48, and is judged scaled with it
      // instead of overflowing.
      {"coordinates in a badly scaled basis: right", coordinates, badly_scaled,
       dict({{"coordinates", floats({6.288492673303481e+130, -2.2016378510857225e-86, -6.698062660116584e+190})}}), 0,
       1e-15},
  };
  run_check_cases(cases);
}

// Unlike the checks above, this calls the solve itself, once with a unique solution and once
// without.
TEST(ChangeOfBasisSolve, SolvesWithTheBasisAsColumnsAndReportsTheSolversRefusal) {
  const Value basis = rows({{1, 1}, {1, -1}});
  auto solved = la_change_of_basis_solve(basis, floats({3, 1}));
  // Must stop the test on failure, since the next line dereferences the result.
  ASSERT_TRUE(solved);
  // Comparing the repr pins the type as well as the value: the answer must be exact fractions, not
  // floats that happen to equal 2 and 1.
  EXPECT_EQ(py::py_repr(*solved), "[Fraction(2, 1), Fraction(1, 1)]");
  // The determinant is 1 * 4 - 2 * 2 = 0, and c1 + 2 c2 = 3 contradicts 2 c1 + 4 c2 = 1.
  auto singular = la_change_of_basis_solve(rows({{1, 2}, {2, 4}}), floats({3, 1}));
  ASSERT_FALSE(singular);
  // Only the kind of error is pinned, so the message may be reworded without breaking this test.
  EXPECT_EQ(singular.error().kind, py::PyErrorKind::Value);
}

}  // namespace
}  // namespace vector_spaces_test
}  // namespace qv::la::test
