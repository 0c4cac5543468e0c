// The least-squares capabilities end to end: each worked example, the edge cases that decide their
// answers, every refusal text, and the residual of the answer, through la_dispatch and through the
// engine's JSON entry.
#include <gtest/gtest.h>

#include <string>

#include "capability_case_support.hpp"

namespace qv::la::test {
namespace least_squares_dispatch_test {
namespace {

const std::string kTooLarge = "refused: A may have at most 10 rows and columns";

TEST(LeastSquaresSolution, AnswersAndRefusals) {
  const CapabilityCase cases[] = {
      {"worked example: (1/3, 1/3), residual sqrt(4/3)", "least_squares_solution",
       R"({"A": [[1, 0], [0, 1], [1, 1]], "b": [1, 1, 0]})",
       R"([["solution",[0.3333333333333333,0.3333333333333333]],["residual_norm",1.1547005383792515]])"},
      {"line through three points: (2/3, 1/2), residual sqrt(1/6)", "least_squares_solution",
       R"({"A": [[1, 1], [1, 2], [1, 3]], "b": [1, 2, 2]})",
       R"([["solution",[0.6666666666666666,0.5]],["residual_norm",0.408248290463863]])"},
      {"consistent tall system: residual exactly 0", "least_squares_solution",
       R"({"A": [[1, 0], [0, 1], [1, 1]], "b": [1, 2, 3]})", R"([["solution",[1.0,2.0]],["residual_norm",0.0]])", 0.0},
      {"square nonsingular: the exact solution", "least_squares_solution", R"({"A": [[2, 1], [1, 3]], "b": [3, 5]})",
       R"([["solution",[0.8,1.4]],["residual_norm",0.0]])"},
      {"decimals are exact: 0.3 / 0.1 is 3", "least_squares_solution", R"({"A": [[0.1], [0.2]], "b": [0.3, 0.6]})",
       R"([["solution",[3.0]],["residual_norm",0.0]])"},
      {"10 x 10 accepted", "least_squares_solution", R"({"A": )" + diagonal(10, 10, 2) + R"(, "b": )" + ramp(10) + "}",
       R"([["solution",[0.0,0.5,1.0,1.5,2.0,2.5,3.0,3.5,4.0,4.5]],["residual_norm",0.0]])"},
      {"dependent columns", "least_squares_solution", R"({"A": [[1, 2], [2, 4], [3, 6]], "b": [1, 1, 0]})",
       "refused: the columns are linearly dependent: the least-squares solution is not unique"},
      {"square singular", "least_squares_solution", R"({"A": [[1, 2], [2, 4]], "b": [1, 2]})",
       "refused: the columns are linearly dependent: the least-squares solution is not unique"},
      {"wide matrix", "least_squares_solution", R"({"A": [[1, 2, 3], [4, 5, 6]], "b": [1, 2]})",
       "refused: fewer equations than unknowns: the least-squares solution is not unique"},
      {"b's length is tested before the shape", "least_squares_solution",
       R"({"A": [[1, 2, 3], [4, 5, 6]], "b": [1, 2, 3]})", "refused: b must have exactly 2 entries"},
      {"11 rows", "least_squares_solution", R"({"A": )" + diagonal(11, 1, 1) + R"(, "b": )" + ramp(11) + "}", kTooLarge},
      {"ragged A", "least_squares_solution", R"({"A": [[1, 2], [3]], "b": [1, 2]})",
       "refused: A must be rectangular (rows of equal length)", 0, false},
      {"no rows", "least_squares_solution", R"({"A": [], "b": [1]})", "refused: A must be a matrix (a list of rows)",
       0, false},
      {"empty b", "least_squares_solution", R"({"A": [[1]], "b": []})", "refused: b needs at least 1 entries"},
      {"infinite b", "least_squares_solution", R"({"A": [[1]], "b": [1e999]})",
       "refused: b must contain finite real numbers", 0, false},
      {"infinite A", "least_squares_solution", R"({"A": [[1e999]], "b": [1]})",
       "refused: A must contain finite real numbers", 0, false},
      {"b given as a matrix", "least_squares_solution", R"({"A": [[1], [2]], "b": [[1], [2]]})",
       "refused: b must be a list of numbers", 0, false},
  };
  run_capability_cases(cases);
}

TEST(LeastSquaresPolynomial, AnswersAndRefusals) {
  const std::string refused_degree = "refused: the degree must be a whole number from 0 to 8";
  const CapabilityCase cases[] = {
      {"worked example: 1 - 3x + 2x^2 exactly", "least_squares_polynomial",
       R"({"x": [0, 1, 2, 3], "y": [1, 0, 3, 10], "degree": 2})", R"([["coefficients",[1.0,-3.0,2.0]]])", 0.0},
      {"degree 0 is the mean of y", "least_squares_polynomial", R"({"x": [0, 1, 2, 3], "y": [1, 0, 3, 10], "degree": 0})",
       R"([["coefficients",[3.5]]])"},
      {"degree 3 interpolates with a zero cubic term", "least_squares_polynomial",
       R"({"x": [0, 1, 2, 3], "y": [1, 0, 3, 10], "degree": 3})", R"([["coefficients",[1.0,-3.0,2.0,0.0]]])"},
      {"negative x values", "least_squares_polynomial", R"({"x": [-1, 0, 1, 2], "y": [2, 1, 2, 5], "degree": 2})",
       R"([["coefficients",[1.0,0.0,1.0]]])"},
      {"repeated x counts once", "least_squares_polynomial", R"({"x": [1, 1, 2], "y": [1, 2, 3], "degree": 1})",
       R"([["coefficients",[0.0,1.5]]])"},
      {"degree 0 over repeated x", "least_squares_polynomial", R"({"x": [1, 1, 2], "y": [1, 2, 3], "degree": 0})",
       R"([["coefficients",[2.0]]])"},
      {"d + 1 points interpolate", "least_squares_polynomial", R"({"x": [1, 2], "y": [3, 5], "degree": 1})",
       R"([["coefficients",[1.0,2.0]]])"},
      {"a float degree that is whole", "least_squares_polynomial",
       R"({"x": [0, 1, 2, 3], "y": [1, 0, 3, 10], "degree": 2.0})", R"([["coefficients",[1.0,-3.0,2.0]]])", 0.0, false},
      {"0.1 and 0.1000001 are two values", "least_squares_polynomial",
       R"({"x": [0.1, 0.1000001], "y": [1, 2], "degree": 1})", R"([["coefficients",[-999999.0,10000000.0]]])"},
      {"200 points, degree 8", "least_squares_polynomial", R"({"x": )" + ramp(200) + R"(, "y": )" + ramp(200) +
       R"(, "degree": 8})", R"([["coefficients",[0.0,1.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]]])", 0.0},
      {"a cubic from three points", "least_squares_polynomial", R"({"x": [0, 1, 2], "y": [1, 0, 3], "degree": 3})",
       "refused: a degree-3 fit needs at least 4 distinct x values"},
      {"one distinct x for a line", "least_squares_polynomial", R"({"x": [1, 1, 1], "y": [1, 2, 3], "degree": 1})",
       "refused: a degree-1 fit needs at least 2 distinct x values"},
      {"0.1 and 0.10 are one value", "least_squares_polynomial", R"({"x": [0.1, 0.10], "y": [1, 2], "degree": 1})",
       "refused: a degree-1 fit needs at least 2 distinct x values"},
      {"a fractional degree", "least_squares_polynomial", R"({"x": [0, 1, 2], "y": [1, 0, 3], "degree": 2.5})",
       refused_degree, 0, false},
      {"a negative degree", "least_squares_polynomial", R"({"x": [0, 1, 2], "y": [1, 0, 3], "degree": -1})",
       refused_degree, 0, false},
      {"degree 9", "least_squares_polynomial", R"({"x": [0, 1, 2], "y": [1, 0, 3], "degree": 9})", refused_degree, 0,
       false},
      {"a Bool degree", "least_squares_polynomial", R"({"x": [0, 1, 2], "y": [1, 0, 3], "degree": true})",
       refused_degree, 0, false},
      {"lengths are tested before the degree", "least_squares_polynomial",
       R"({"x": [0, 1, 2, 3], "y": [1, 0, 3], "degree": 9})", "refused: x and y must have the same number of values",
       0, false},
      {"one point", "least_squares_polynomial", R"({"x": [1], "y": [1], "degree": 0})",
       "refused: x needs at least 2 entries"},
      {"201 points", "least_squares_polynomial", R"({"x": )" + ramp(201) + R"(, "y": )" + ramp(201) +
       R"(, "degree": 1})", "refused: x allows at most 200 entries"},
      {"y read before the lengths are compared", "least_squares_polynomial",
       R"({"x": [1, 2, 3], "y": [1], "degree": 1})", "refused: y needs at least 2 entries"},
      {"201 y values", "least_squares_polynomial", R"({"x": [1, 2], "y": )" + ramp(201) + R"(, "degree": 1})",
       "refused: y allows at most 200 entries"},
      {"x given as a matrix", "least_squares_polynomial", R"({"x": [[1, 2]], "y": [1, 2], "degree": 1})",
       "refused: x must be a list of numbers", 0, false},
      {"infinite x", "least_squares_polynomial", R"({"x": [1, 1e999], "y": [1, 2], "degree": 1})",
       "refused: x must contain finite real numbers", 0, false},
      {"infinite y", "least_squares_polynomial", R"({"x": [1, 2], "y": [1, -1e999], "degree": 1})",
       "refused: y must contain finite real numbers", 0, false},
  };
  run_capability_cases(cases);
}

TEST(LeastSquaresLine, AnswersAndRefusals) {
  const std::string equal_x = "refused: all x values are equal: the line is vertical and has no slope";
  const CapabilityCase cases[] = {
      {"worked example: the floats of 4/5, 3/2, 16/25", "least_squares_line", R"({"x": [1, 2, 3, 4], "y": [2, 3, 5, 4]})",
       R"([["slope",0.8],["intercept",1.5],["r_squared",0.64]])", 1e-15},
      {"collinear points: R^2 exactly 1", "least_squares_line", R"({"x": [0, 1, 2, 3], "y": [1, 3, 5, 7]})",
       R"([["slope",2.0],["intercept",1.0],["r_squared",1.0]])", 0.0},
      {"tenths are exact", "least_squares_line", R"({"x": [0.1, 0.2, 0.3], "y": [0.1, 0.2, 0.3]})",
       R"([["slope",1.0],["intercept",0.0],["r_squared",1.0]])"},
      {"two points: the line through them", "least_squares_line", R"({"x": [0, 1], "y": [0, 2]})",
       R"([["slope",2.0],["intercept",0.0],["r_squared",1.0]])", 0.0},
      {"1000 points accepted", "least_squares_line", R"({"x": )" + ramp(1000) + R"(, "y": )" + ramp(1000) + "}",
       R"([["slope",1.0],["intercept",0.0],["r_squared",1.0]])", 0.0},
      {"all x equal", "least_squares_line", R"({"x": [1, 1, 1], "y": [2, 3, 5]})", equal_x},
      {"all y equal", "least_squares_line", R"({"x": [1, 2, 3], "y": [4, 4, 4]})",
       "refused: all y values are equal: the fitted line is y = constant and R^2 is undefined"},
      {"both equal: the x message wins", "least_squares_line", R"({"x": [1, 1], "y": [4, 4]})", equal_x},
      {"one x value", "least_squares_line", R"({"x": [1], "y": [1, 2]})", "refused: x needs at least 2 entries"},
      {"1001 x values", "least_squares_line", R"({"x": )" + ramp(1001) + R"(, "y": [1, 2]})",
       "refused: x allows at most 1000 entries"},
      {"three x, four y", "least_squares_line", R"({"x": [1, 2, 3], "y": [1, 2, 3, 4]})",
       "refused: x and y must have the same number of values"},
      {"y read before the lengths", "least_squares_line", R"({"x": [1, 2, 3], "y": [1]})",
       "refused: y needs at least 2 entries"},
      {"1001 y values", "least_squares_line", R"({"x": [1, 2], "y": )" + ramp(1001) + "}",
       "refused: y allows at most 1000 entries"},
      {"infinite x", "least_squares_line", R"({"x": [1e999, 2], "y": [1, 2]})",
       "refused: x must contain finite real numbers", 0, false},
      {"y given as a matrix", "least_squares_line", R"({"x": [1, 2], "y": [[1, 2]]})",
       "refused: y must be a list of numbers", 0, false},
      // Syy of the floats underflows; the check measures y scaled near 1 and passes the exact fit.
      {"a y spread whose square underflows", "least_squares_line", R"({"x": [0, 1], "y": [0, 1e-300]})",
       R"([["slope",1e-300],["intercept",0.0],["r_squared",1.0]])", 0.0},
      {"a y spread whose square overflows", "least_squares_line", R"({"x": [0, 1, 2], "y": [1e300, 3e300, 2e300]})",
       R"([["slope",5e+299],["intercept",1.5e+300],["r_squared",0.25]])", 1e-15},
  };
  run_capability_cases(cases);
}

TEST(ProjectionMatrix, AnswersAndRefusals) {
  const std::string dependent = "refused: the columns of A must be linearly independent";
  const std::string thirds =
      R"([["projection",[[0.6666666666666666,0.3333333333333333,-0.3333333333333333],)"
      R"([0.3333333333333333,0.6666666666666666,0.3333333333333333],)"
      R"([-0.3333333333333333,0.3333333333333333,0.6666666666666666]]]])";
  const CapabilityCase cases[] = {
      {"worked example: one column (1, 2)", "projection_matrix", R"({"A": [[1], [2]]})",
       R"([["projection",[[0.2,0.4],[0.4,0.8]]]])"},
      {"a plane in R^3: thirds", "projection_matrix", R"({"A": [[1, 0], [1, 1], [0, 1]]})", thirds},
      {"square invertible: the identity", "projection_matrix", R"({"A": [[1, 2], [3, 4]]})",
       R"([["projection",[[1.0,0.0],[0.0,1.0]]]])", 0.0},
      {"decimals are exact: (0.1, 0.2) as (1, 2)", "projection_matrix", R"({"A": [[0.1], [0.2]]})",
       R"([["projection",[[0.2,0.4],[0.4,0.8]]]])"},
      {"10 x 10 invertible", "projection_matrix", R"({"A": )" + diagonal(10, 10, 3) + "}",
       R"([["projection",)" + identity_json(10) + "]]", 0.0},
      {"dependent columns", "projection_matrix", R"({"A": [[1, 2], [2, 4]]})", dependent},
      {"more columns than rows", "projection_matrix", R"({"A": [[1, 2]]})", dependent},
      {"a zero column", "projection_matrix", R"({"A": [[1, 0], [2, 0]]})", dependent},
      {"11 rows", "projection_matrix", R"({"A": )" + diagonal(11, 1, 1) + "}", kTooLarge},
      {"an infinite entry", "projection_matrix", R"({"A": [[1], [1e999]]})", "refused: A must contain finite real numbers", 0,
       false},
      {"no rows", "projection_matrix", R"({"A": []})", "refused: A must be a matrix (a list of rows)", 0, false},
      {"ragged rows", "projection_matrix", R"({"A": [[1, 2], [3]]})",
       "refused: A must be rectangular (rows of equal length)", 0, false},
  };
  run_capability_cases(cases);
}

TEST(Pseudoinverse, AnswersAndRefusals) {
  const std::string not_full_rank =
      "refused: this version computes the pseudoinverse of a matrix of full rank (independent rows or columns) only";
  const CapabilityCase cases[] = {
      {"worked example: independent columns", "pseudoinverse", R"({"A": [[1, 0], [0, 1], [1, 1]]})",
       R"([["pseudoinverse",[[0.6666666666666666,-0.3333333333333333,0.3333333333333333],)"
       R"([-0.3333333333333333,0.6666666666666666,0.3333333333333333]]]])"},
      {"independent rows: a column of 1/14, 1/7, 3/14", "pseudoinverse", R"({"A": [[1, 2, 3]]})",
       R"([["pseudoinverse",[[0.07142857142857142],[0.14285714285714285],[0.21428571428571427]]]])"},
      {"square invertible: the inverse", "pseudoinverse", R"({"A": [[1, 2], [3, 4]]})",
       R"([["pseudoinverse",[[-2.0,1.0],[1.5,-0.5]]]])"},
      {"1 x 1", "pseudoinverse", R"({"A": [[5]]})", R"([["pseudoinverse",[[0.2]]]])"},
      {"a tenth is exact", "pseudoinverse", R"({"A": [[0.1]]})", R"([["pseudoinverse",[[10.0]]]])", 0.0},
      {"zero 1 x 1", "pseudoinverse", R"({"A": [[0]]})", not_full_rank},
      {"rank 1 of 3 x 2", "pseudoinverse", R"({"A": [[1, 2], [2, 4], [3, 6]]})", not_full_rank},
      {"square singular", "pseudoinverse", R"({"A": [[1, 2], [2, 4]]})", not_full_rank},
      {"zero matrix", "pseudoinverse", R"({"A": [[0, 0, 0], [0, 0, 0]]})", not_full_rank},
      {"11 columns", "pseudoinverse", R"({"A": )" + diagonal(1, 11, 1) + "}", kTooLarge},
      {"ragged rows", "pseudoinverse", R"({"A": [[1], [2, 3]]})", "refused: A must be rectangular (rows of equal length)",
       0, false},
  };
  run_capability_cases(cases);
}

}  // namespace
}  // namespace least_squares_dispatch_test
}  // namespace qv::la::test
