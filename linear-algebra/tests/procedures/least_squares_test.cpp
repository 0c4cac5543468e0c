// The least-squares checks fed answers directly: a correct answer passes far below the bound, and
// each way an answer can be wrong (length, shape, values, a claimed residual or R^2) is withheld.
// The computes' own answers are tested end to end in tests/lib.
#include "procedures/systems/least_squares.hpp"

#include <gtest/gtest.h>

#include "check_case_support.hpp"
#include "py/error.hpp"
#include "py/repr.hpp"

namespace qv::la::test {
namespace least_squares_test {
namespace {

using py::InputMatrix;
using py::InputVector;
using py::Value;

// Each row of the table below pairs a check with its inputs, a hand-built answer and the range its
// measure must fall in. Right answers have a ceiling of 0 or 1e-15. Answers of the wrong shape, or
// with an entry missing, must measure exactly 1. Answers with wrong numbers have a floor and no
// ceiling, so a check may weigh the fault more heavily but not let it slip under.
TEST(LeastSquaresChecks, PassTheRightAnswerAndWithholdWrongOnes) {
  // A^T A = [[2, 1], [1, 2]] and A^T b = (1, 1) give x = (1/3, 1/3). The residual is (2/3, 2/3,
  // -2/3), of length 2 / sqrt(3) = 1.1547.
  const pack::InputMap tall{{"A", InputMatrix{{1, 0}, {0, 1}, {1, 1}}}, {"b", InputVector{1, 1, 0}}};
  // |b| = 1, so a residual length off by 0.5 measures at least 0.5.
  const pack::InputMap unit_b{{"A", InputMatrix{{1, 0}, {0, 1}, {1, 1}}}, {"b", InputVector{1, 0, 0}}};
  // The points lie exactly on 1 - 3x + 2x^2 (at x = 3: 1 - 9 + 18 = 10). The coefficients are
  // small integers without rounding, which is why the right answer must measure 0 and not just
  // something small.
  const pack::InputMap points{{"x", InputVector{0, 1, 2, 3}}, {"y", InputVector{1, 0, 3, 10}}, {"degree", std::int64_t{2}}};
  // The means are 2.5 and 3.5, and the centred sums are Sxx = 5, Sxy = 4 and Syy = 5. So the slope
  // is 4/5 = 0.8, the intercept 3.5 - 0.8 * 2.5 = 1.5 and R^2 = 16/25 = 0.64. The points are off
  // the line, so R^2 is a value a wrong formula would be unlikely to hit, unlike 1.
  const pack::InputMap line{{"x", InputVector{1, 2, 3, 4}}, {"y", InputVector{2, 3, 5, 4}}};
  // The values of points times 1e-200, so the coefficients shrink by the same factor. Squares of
  // these y would underflow to 0, and an absolute tolerance would accept nearly anything.
  const pack::InputMap tiny_y{
      {"x", InputVector{0, 1, 2, 3}}, {"y", InputVector{1e-200, 0, 3e-200, 10e-200}}, {"degree", std::int64_t{2}}};
  // With x = k * 1e-200, y is 1 + 2k, so the slope is 2 / 1e-200 = 2e200 while the intercept stays
  // 1. The squares of x underflow to 0 in floats.
  const pack::InputMap tiny_x{
      {"x", InputVector{0, 1e-200, 2e-200, 3e-200}}, {"y", InputVector{1, 3, 5, 7}}, {"degree", std::int64_t{1}}};
  // The mirror of tiny_x: the slope is 2e-200 and the squares of x overflow to infinity. Its one
  // case moves the intercept, not the slope.
  const pack::InputMap huge_x{
      {"x", InputVector{0, 1e200, 2e200, 3e200}}, {"y", InputVector{1, 3, 5, 7}}, {"degree", std::int64_t{1}}};
  // Rows far apart in size: the residual is the small rows' alone, far below |b| and below the
  // rounding of A x in floats.
  const pack::InputMap far_rows{
      {"A", InputMatrix{{2e-150, -1e-150, -9e-150}, {-2e150, 6e150, -4e150}, {-9e-150, -9e-150, -3e-150},
                        {6e150, 3e150, -4e150}, {-8e-150, 6e-150, -7e-150}, {-9e150, -2e150, -3e150}}},
      {"b", InputVector{-4e-150, 4e150, 9e-150, 4e150, -8e-150, -5e150}}};
  // The three rows near 1e150 fix the solution by themselves, as 48/149, 128/149 and 19/149. For
  // example, the second row gives (-2 * 48 + 6 * 128 - 4 * 19) / 149 = 596 / 149 = 4. The small
  // rows weigh too little to move it in any digit a float holds.
  const Value far_solution = floats({0.3221476510067114, 0.8590604026845637, 0.12751677852348994});
  // At that solution the small rows leave about -2.64, 20.01 and -9.68 times 1e-150, whose length
  // is 22.39e-150. Since |b| is about 7.5e150, a check that compared the claimed length with |b|
  // would see no difference between this value, its double and 0.
  const double far_residual = 2.238938848884989e-149;
  // Scaling b alone by s scales the solution and the residual by s, so one fault can be tried at
  // 1e-200, 1 and 1e200 with the same expected range.
  const auto unit_b_at = [](double s) {
    return pack::InputMap{{"A", InputMatrix{{1, 0}, {0, 1}, {1, 1}}}, {"b", InputVector{s, 0, 0}}};
  };
  // The residual argument is the length for s = 1 and is multiplied by s here, so a factor such as
  // 1 + 1e-6 stays the same relative error at every scale.
  const auto unit_b_answer = [](double s, double residual) {
    return dict({{"solution", floats({2 * s / 3, -s / 3})}, {"residual_norm", Value::float64(residual * s)}});
  };
  // For b = (1, 0, 0) the solution is (2/3, -1/3) and the residual (1/3, 1/3, -1/3), of length 1 /
  // sqrt(3).
  const double unit_b_residual = 0.5773502691896257;
  // A residual of 4e-316, below the normal floats, which hold it only to their spacing there.
  const pack::InputMap subnormal_residual{{"A", InputMatrix{{1}, {1e-300}}},
                                          {"b", InputVector{1, 1.0000000000000003e-300}}};
  // A single column a = (1, 2) with a . a = 5, so its projection is a a^T / 5.
  const pack::InputMap column{{"A", InputMatrix{{1}, {2}}}};
  const pack::InputMap tall_full_rank{{"A", InputMatrix{{1, 0}, {0, 1}, {1, 1}}}};
  // Rounded to a float, so the answers built from it are right only to rounding, hence their
  // ceiling of 1e-15 instead of 0.
  const double third = 1.0 / 3.0;
  const Value solution = floats({third, third});
  // The trace is 0.2 + 0.8 = 1, the rank of the column; the identity has trace 2 and is caught by
  // that.
  const Value projection = rows({{0.2, 0.4}, {0.4, 0.8}});
  // This is (A^T A)^-1 A^T, with (A^T A)^-1 = [[2, -1], [-1, 2]] / 3. It is 2 x 3 for a 3 x 2
  // matrix, so an answer in the shape of A is malformed rather than merely inaccurate.
  const Value pseudoinverse = rows({{2 * third, -third, third}, {-third, 2 * third, third}});
  const auto lss = la_least_squares_solution_check;
  const auto poly = la_least_squares_polynomial_check;
  const auto fit = la_least_squares_line_check;
  const auto proj = la_projection_matrix_check;
  const auto pinv = la_pseudoinverse_check;
  const CheckCase cases[] = {
      {"solution: right", lss, tall, dict({{"solution", solution}, {"residual_norm", Value::float64(1.1547005383792515)}}),
       0, 1e-15},
      {"solution: one entry short", lss, tall,
       dict({{"solution", floats({third})}, {"residual_norm", Value::float64(1.1547005383792515)}}), 1, 1},
      {"solution: off the normal equations", lss, tall,
       dict({{"solution", floats({0.5, third})}, {"residual_norm", Value::float64(1.1547005383792515)}}), 1e-3,
       kUnbounded},
      {"solution: residual length off by 0.5", lss, unit_b,
       dict({{"solution", floats({2 * third, -third})}, {"residual_norm", Value::float64(0.5773502691896257 + 0.5)}}),
       0.5 - 1e-12, kUnbounded},
      {"solution: no residual length", lss, tall, dict({{"solution", solution}}), 1, 1},
      {"solution, rows far apart: right", lss, far_rows,
       dict({{"solution", far_solution}, {"residual_norm", Value::float64(far_residual)}}), 0, 1e-15},
      {"solution, rows far apart: the residual length doubled", lss, far_rows,
       dict({{"solution", far_solution}, {"residual_norm", Value::float64(2 * far_residual)}}), 1, kUnbounded},
      {"solution, rows far apart: the residual length 0", lss, far_rows,
       dict({{"solution", far_solution}, {"residual_norm", Value::float64(0.0)}}), 1, kUnbounded},
      {"solution, rows far apart: the residual length a millionth off", lss, far_rows,
       dict({{"solution", far_solution}, {"residual_norm", Value::float64(far_residual * (1 + 1e-6))}}), 1e-7,
       kUnbounded},
      {"solution at 1e-200: the residual length a millionth off", lss, unit_b_at(1e-200),
       unit_b_answer(1e-200, unit_b_residual * (1 + 1e-6)), 1e-7, kUnbounded},
      {"solution at 1: the residual length a millionth off", lss, unit_b_at(1),
       unit_b_answer(1, unit_b_residual * (1 + 1e-6)), 1e-7, kUnbounded},
      {"solution at 1e200: the residual length a millionth off", lss, unit_b_at(1e200),
       unit_b_answer(1e200, unit_b_residual * (1 + 1e-6)), 1e-7, kUnbounded},
      {"solution, a subnormal residual length: right", lss, subnormal_residual,
       dict({{"solution", floats({1})}, {"residual_norm", Value::float64(4e-316)}}), 0, 1e-15},
      {"solution, a subnormal residual length: 0", lss, subnormal_residual,
       dict({{"solution", floats({1})}, {"residual_norm", Value::float64(0.0)}}), 1e-8, kUnbounded},
      {"solution at 1e200: right", lss, unit_b_at(1e200), unit_b_answer(1e200, unit_b_residual), 0, 1e-15},
      {"polynomial: right", poly, points, dict({{"coefficients", floats({1, -3, 2})}}), 0, 0},
      {"polynomial: a coefficient short", poly, points, dict({{"coefficients", floats({1, -3})}}), 1, 1},
      {"polynomial: a coefficient off", poly, points, dict({{"coefficients", floats({1, -3, 2.001})}}), 1e-6,
       kUnbounded},
      {"polynomial: not a list", poly, points, dict({{"coefficients", Value::float64(1)}}), 1, 1},
      // Data near 1e-200 or 1e200 are judged scaled near 1, where no power or square leaves the floats.
      {"polynomial of tiny y: right", poly, tiny_y, dict({{"coefficients", floats({1e-200, -3e-200, 2e-200})}}), 0,
       1e-15},
      {"polynomial of tiny y: a millionth off", poly, tiny_y,
       dict({{"coefficients", floats({1e-200, -3e-200, 2.000002e-200})}}), 1e-8, kUnbounded},
      {"line at tiny x: right", poly, tiny_x, dict({{"coefficients", floats({1, 2e200})}}), 0, 1e-15},
      {"line at tiny x: a millionth off", poly, tiny_x, dict({{"coefficients", floats({1, 2.000002e200})}}), 1e-8,
       kUnbounded},
      {"line at huge x: a millionth off", poly, huge_x, dict({{"coefficients", floats({1.000001, 2e-200})}}), 1e-8,
       kUnbounded},
      {"line: right", fit, line,
       dict({{"slope", Value::float64(0.8)}, {"intercept", Value::float64(1.5)}, {"r_squared", Value::float64(0.64)}}),
       0, 1e-15},
      {"line: the slope off", fit, line,
       dict({{"slope", Value::float64(0.9)}, {"intercept", Value::float64(1.5)}, {"r_squared", Value::float64(0.64)}}),
       1e-3, kUnbounded},
      {"line: R^2 off by 0.14", fit, line,
       dict({{"slope", Value::float64(0.8)}, {"intercept", Value::float64(1.5)}, {"r_squared", Value::float64(0.5)}}),
       0.14 - 1e-12, kUnbounded},
      {"line fit at tiny x: right", fit, tiny_x,
       dict({{"slope", Value::float64(2e200)}, {"intercept", Value::float64(1)}, {"r_squared", Value::float64(1)}}), 0,
       1e-15},
      // The slope a millionth off and the intercept moved with it, so that the residuals still sum
      // to 0: only the second normal equation, sum x_i r_i = 0, sees the fault, and only when it is
      // measured against the size of x rather than against 1.
      {"line fit at tiny x: slope and intercept off together", fit, tiny_x,
       dict({{"slope", Value::float64(2.000002e200)}, {"intercept", Value::float64(0.999997)},
             {"r_squared", Value::float64(1)}}),
       1e-8, kUnbounded},
      {"line: no intercept", fit, line, dict({{"slope", Value::float64(0.8)}, {"r_squared", Value::float64(0.64)}}), 1,
       1},
      {"projection: right", proj, column, dict({{"projection", projection}}), 0, 1e-15},
      {"projection: a row too many", proj, column, dict({{"projection", rows({{0.2, 0.4}, {0.4, 0.8}, {0, 0}})}}), 1,
       1},
      {"projection: a short row", proj, column, dict({{"projection", rows({{0.2, 0.4}, {0.4}})}}), 1, 1},
      // The identity is a symmetric, idempotent projection that fixes A, but onto a plane, not a line.
      {"projection: the trace off by one", proj, column, dict({{"projection", rows({{1, 0}, {0, 1}})}}), 1,
       kUnbounded},
      {"projection: not symmetric", proj, column, dict({{"projection", rows({{0.2, 0.4}, {0.41, 0.8}})}}), 1e-3,
       kUnbounded},
      {"pseudoinverse: right", pinv, tall_full_rank, dict({{"pseudoinverse", pseudoinverse}}), 0, 1e-15},
      {"pseudoinverse: the shape of A", pinv, tall_full_rank,
       dict({{"pseudoinverse", rows({{2 * third, -third}, {third, -third}, {2 * third, third}})}}), 1, 1},
      {"pseudoinverse: the transpose instead", pinv, tall_full_rank,
       dict({{"pseudoinverse", rows({{1, 0, 1}, {0, 1, 1}})}}), 1e-3, kUnbounded},
  };
  run_check_cases(cases);
}

// The error is handed to the check directly in place of an answer, so the test does not depend on
// the compute finding the dependence itself.
TEST(LeastSquaresChecks, ARefusalOfTheComputePassesThrough) {
  // The second column is twice the first, which makes the message below true of the inputs.
  const pack::InputMap inputs{{"A", InputMatrix{{1, 2}, {2, 4}}}};
  const auto refused = la_projection_matrix_check(std::unexpected(py::value_error("the columns of A must be linearly independent")),
                                                  inputs);
  // Fatal on failure, because std::get on the next line would throw if the result held another
  // alternative.
  ASSERT_TRUE(std::holds_alternative<pack::Refused>(refused));
  EXPECT_EQ(std::get<pack::Refused>(refused).message, "the columns of A must be linearly independent");
}

TEST(NormalEquations, DependentColumnsAreRefusedAndOtherErrorsPass) {
  // Fractions keep the elimination exact: a solution can be compared digit for digit, and
  // dependent columns give a true 0 rather than a rounding residue.
  auto fraction = [](long n) { return py::make_fraction(py::Rational(n)); };
  auto exact_rows = [&](std::initializer_list<std::initializer_list<long>> entries) {
    std::vector<Value> items;
    for (const auto& row : entries) {
      std::vector<Value> values;
      for (long e : row) values.push_back(fraction(e));
      items.push_back(py::make_list(std::move(values)));
    }
    return py::make_list(std::move(items));
  };
  // The same system as tall above, now in exact entries, so the expected solution is again 1/3 and
  // 1/3.
  const Value b = py::make_list({fraction(1), fraction(1), fraction(0)});
  auto solved = la_solve_normal_equations(exact_rows({{1, 0}, {0, 1}, {1, 1}}), b);
  ASSERT_TRUE(solved);
  // Comparing the repr checks the type as well as the value: a float result would print as
  // 0.333... and fail.
  EXPECT_EQ(py::py_repr(*solved), "[Fraction(1, 3), Fraction(1, 3)]");
  // The second column is twice the first, so A^T A = [[14, 28], [28, 56]] and its determinant is
  // 14 * 56 - 28 * 28 = 0.
  auto dependent = la_solve_normal_equations(exact_rows({{1, 2}, {2, 4}, {3, 6}}), b);
  ASSERT_FALSE(dependent);
  EXPECT_EQ(dependent.error().message, "the columns are linearly dependent: the least-squares solution is not unique");
  // A row that is no list is the runtime's Type error, not a refusal.
  auto broken = la_solve_normal_equations(py::make_list({Value::int64(1)}), b);
  ASSERT_FALSE(broken);
  // A refusal for dependent columns must stay distinguishable from malformed input, so the test
  // only requires that the kind is not Value and leaves the message open.
  EXPECT_NE(broken.error().kind, py::PyErrorKind::Value);
}

}  // namespace
}  // namespace least_squares_test
}  // namespace qv::la::test
