// The least-squares capabilities end to end: each worked example, the edge cases that decide their
// answers, every refusal text, and the residual of the answer, through la_dispatch and through the
// engine's JSON entry.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "capability_case_support.hpp"
#include "exact/request_memo.hpp"
#include "py/json_bridge.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"

namespace qv::la::test {
namespace least_squares_dispatch_test {
namespace {

// Shared by the three capabilities that take a matrix A. The limit holds for each dimension
// separately: 11 x 1 and 1 x 11 are refused, 10 x 10 is answered.
const std::string kTooLarge = "refused: A may have at most 10 rows and columns";

// In the worked example the normal equations are [[2, 1], [1, 2]] x = [1, 1], so x = (1/3, 1/3);
// the residuals are 2/3, 2/3 and -2/3 in size and sign up to orientation, with norm sqrt(12/9) =
// 1.1547. A consistent system must report a residual of 0. The order of the refusals is fixed too:
// a 2 x 3 matrix with three b values is refused for b's length, and only with two b values for its
// shape.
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

// Repeated x values count once towards the distinct values a degree needs, but each point still
// weighs in the fit. For x = [1, 1, 2] and y = [1, 2, 3] the line passes through the mean 1.5 at x
// = 1 and through 3 at x = 2, giving [0, 1.5]; degree 0 averages all three points to 2.
// Distinctness goes by value: 0.1 and 0.10 are one x, while 0.1 and 0.1000001 are two, with slope
// 1 / 1e-7 = 1e7.
TEST(LeastSquaresPolynomial, AnswersAndRefusals) {
  // One text covers a fractional, a negative, a too large and a Bool degree; 2.0 is accepted,
  // being whole. The degree is judged after the lengths: degree 9 with four x and three y values
  // gets the length refusal.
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

// In the worked example the means are 2.5 and 3.5, with Sxx = 5, Sxy = 4 and Syy = 5, so the slope
// is 4/5, the intercept 3.5 - 0.8 * 2.5 = 1.5 and R^2 = 16/25. The size limits of each list are
// applied before the two lengths are compared. In the overflow case Syy is 2e600, beyond a double,
// yet R^2 = (1e300)^2 / (2 * 2e600) = 0.25 is an ordinary number.
TEST(LeastSquaresLine, AnswersAndRefusals) {
  // Named because two cases share it: when x and y are both constant, the x refusal must come
  // first.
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

// The expected matrices are A (A^T A)^-1 A^T. For the column (1, 2) that is [[1, 2], [2, 4]] / 5,
// and scaling the column to (0.1, 0.2) leaves it unchanged because the column space is the same.
// For a square invertible A it is the identity.
TEST(ProjectionMatrix, AnswersAndRefusals) {
  // A 1 x 2 matrix gets this text as well, since two columns of length one cannot be independent;
  // there is no separate refusal for the shape.
  const std::string dependent = "refused: the columns of A must be linearly independent";
  // The columns (1, 1, 0) and (0, 1, 1) span the plane with normal n = (1, -1, 1), so the
  // projection is I - n n^T / 3: 2/3 on the diagonal and 1/3 or -1/3 elsewhere. The raw strings
  // join with nothing between them, so each row's piece must carry its own comma.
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

// With independent columns the answer is (A^T A)^-1 A^T, with independent rows A^T (A A^T)^-1; for
// the single row [1, 2, 3] the latter is the column (1, 2, 3) / 14. A square invertible matrix
// satisfies both and gives its inverse.
TEST(Pseudoinverse, AnswersAndRefusals) {
  // The rank is what counts, not the shape: the 1 x 3 row is answered here, whereas
  // projection_matrix refuses a wide matrix. The zero matrix, a singular square one and a 3 x 2
  // one of rank 1 all get this text.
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

// ---- answers the float measures cannot confirm, judged exactly -------------------------------------

py::InputMatrix times(py::InputMatrix m, double s) {
  // m is taken by value, so the caller's matrix keeps its entries. The products are rounded to
  // doubles, and it is these rounded floats that both the compute and the check are given.
  for (auto& row : m)
    for (double& x : row) x *= s;
  return m;
}

py::InputVector times(py::InputVector v, double s) {
  // Used for the right-hand side b and for y, where scaling the data scales the solution or the
  // coefficients by the same factor.
  for (double& x : v) x *= s;
  return v;
}

const DispatchRow& row_of(std::string_view key) {
  // The result is a reference into the table, so the table must outlive the caller's use of it.
  for (const DispatchRow& row : la_dispatch_table())
    if (row.key == key) return row;
  // ADD_FAILURE rather than an ASSERT macro, because a fatal assertion returns without a value and
  // this function must return one. The first row then stands in so that the caller can go on; the
  // test has already failed.
  ADD_FAILURE() << "no row " << key;
  return la_dispatch_table().front();
}

double residual_of(const pack::NativeResult& result) {
  const auto* solved = std::get_if<pack::Solved>(&result);
  // NaN fails both kinds of expectation below: it is neither at most 1e-9 nor greater than 1e-9. A
  // check that does not return Solved therefore can't pass as a confirmed answer, nor as a
  // withheld fault.
  return solved == nullptr ? std::nan("") : solved->residual;
}

// The answer of `key` on `inputs`, computed and checked; an empty Value where none is answered.
std::pair<py::Value, double> answered(std::string_view key, const pack::InputMap& inputs) {
  const DispatchRow& row = row_of(key);
  std::vector<py::Value> arguments;
  // The compute takes its arguments by position, in the order of row.inputs, so a case must supply
  // each symbol the row names.
  for (std::string_view symbol : row.inputs) arguments.push_back(py::py_from_input(inputs.at(std::string(symbol))));
  const py::PyResult computed = row.compute(arguments);
  // The test for a failed compute comes first, as the result may be dereferenced only when there
  // is one. The empty Value returned here is what the tests recognise as kind None.
  if (!computed || !computed->is(py::ValueKind::Dict)) return {py::Value(), std::nan("")};
  // The check is given the original inputs, not the converted arguments that went to the compute.
  return {*computed, residual_of(row.check(*computed, inputs))};
}

// The list `v` (of numbers, or of rows) with entry `index` (row-major) times 1 + 1e-6.
py::Value with_entry_moved(const py::Value& v, std::size_t& index) {
  // index is a countdown passed by reference, so that it runs on from one row into the next
  // through the recursion. The caller's variable is used up by the call.
  std::vector<py::Value> items;
  for (const py::Value& x : py::seq_record(v).items) {
    if (x.is(py::ValueKind::List)) {
      items.push_back(with_entry_moved(x, index));
    } else {
      // A relative change leaves a zero as it is, which is why entries_to_move passes over zeros.
      items.push_back(index == 0 ? py::Value::float64(x.float_value() * (1 + 1e-6)) : x);
      // The decrement also happens after the hit, where the unsigned index wraps from 0 to its
      // largest value, so no later entry is changed. For index 2 in a 2 x 2 matrix the countdown
      // reads 2, 1, 0 and then the wrapped value at the last entry.
      --index;
    }
  }
  return py::make_list(std::move(items));
}

py::Value result_with(const py::Value& result, std::string_view key, py::Value output) {
  std::vector<std::pair<py::Value, py::Value>> items;
  // The other outputs, such as residual_norm beside solution, keep their values and places, so the
  // check sees a single fault. If key matched nothing the result would come back unchanged, and
  // the expectation that it is withheld would fail.
  for (const auto& [k, v] : py::dict_record(result).items) items.emplace_back(k, py::py_str(k) == key ? output : v);
  return py::make_dict(std::move(items));
}

// The row-major indices of the entries of `v` to move: all of them, or only its smallest and
// largest nonzero ones.
std::vector<std::size_t> entries_to_move(const py::Value& v, bool every) {
  // Flattened in the same row-major order in which with_entry_moved counts down, so a position
  // here names the same entry there. One level of nesting is handled, which covers vectors and
  // matrices.
  std::vector<double> flat;
  for (const py::Value& x : py::seq_record(v).items) {
    if (x.is(py::ValueKind::List)) {
      for (const py::Value& y : py::seq_record(x).items) flat.push_back(y.float_value());
    } else {
      flat.push_back(x.float_value());
    }
  }
  std::vector<std::size_t> picked;
  // flat.size() stands for "none found yet", as no entry has that index.
  std::size_t smallest = flat.size(), largest = flat.size();
  for (std::size_t k = 0; k < flat.size(); ++k) {
    // Zeros are left out even when every is true: multiplying one by 1 + 1e-6 gives the same
    // answer back, and the check would rightly accept it.
    if (flat[k] == 0.0) continue;
    if (every) picked.push_back(k);
    if (smallest == flat.size() || std::fabs(flat[k]) < std::fabs(flat[smallest])) smallest = k;
    if (largest == flat.size() || std::fabs(flat[k]) > std::fabs(flat[largest])) largest = k;
  }
  // For the solution (2.4, -0.8) this picks index 1 and then index 0. A list with a single nonzero
  // entry yields its index twice, and one of zeros leaves picked empty, so that nothing would be
  // moved.
  if (!every && largest < flat.size()) picked = {smallest, largest};
  return picked;
}

struct ExactJudgingCase {
  const char* name;
  std::string_view key;
  // The one entry of the result dictionary that is altered. A least_squares_solution result also
  // holds residual_norm, which stays as computed.
  std::string_view output;
  // A plain function pointer, so the lambdas in the table can't capture anything; the scale
  // reaches them only as s. A case with scales false may ignore it, since it runs at s = 1 alone.
  pack::InputMap (*inputs)(double s);
  // True moves each nonzero entry in turn. The Jordan-like matrix has the inverse [[1, -1e8,
  // 1e16], [0, 1, -1e8], [0, 0, 1]] at s = 1, so six entries are tried, and a fault in a 1 must be
  // noticed beside 1e16.
  bool every_entry;
  bool scales;  // tried at 1e-200 and 1e200 as well as at 1
};

// Answers whose float measures cannot confirm them, computed exactly: each is answered, and
// a fault of a millionth in the entries named is withheld, at each scale tried.
const ExactJudgingCase kExactJudged[] = {
    {"rows 1e20 apart: (2.4, -0.8)", "least_squares_solution", "solution",
     [](double s) -> pack::InputMap {
       // The third row forces x = -3y almost exactly. The first two rows then leave (-2y - 1)^2 +
       // (-y - 2)^2 to minimise, so y = -0.8 and x = 2.4. Only b is scaled, so the solution scales
       // with s.
       return {{"A", py::InputMatrix{{1, 1}, {1, 2}, {1e20, 3e20}}}, {"b", times({1, 2, 3}, s)}};
     },
     false, true},
    {"rows 1e20 apart, A and b scaled alike", "least_squares_solution", "solution",
     [](double s) -> pack::InputMap {
       // Scaling A and b together leaves the solution at (2.4, -0.8), but squares of A's entries
       // leave the range of doubles: 3e220 squared overflows at s = 1e200, and 1e-200 squared
       // becomes 0 at the other end.
       return {{"A", times({{1, 1}, {1, 2}, {1e20, 3e20}}, s)}, {"b", times({1, 2, 3}, s)}};
     },
     false, true},
    {"condition about 8e13", "least_squares_solution", "solution",
     [](double s) -> pack::InputMap {
       // The fourth column is the sum of the first two, apart from differences of at most 3e-13.
       // Those last digits are all that keeps the columns independent, so rounding the entries
       // would turn the case into a refusal. Forming A^T A squares the condition number, far past
       // the sixteen or so digits of a double.
       return {{"A", py::InputMatrix{{5, 3, -5, 8.0000000000001},
                                     {-3, -5, -2, -8.0000000000003},
                                     {3, -8, 9, -5.0000000000001},
                                     {4, -6, 3, -2.0000000000001},
                                     {-3, 9, 2, 5.9999999999998},
                                     {3, 2, 2, 4.9999999999997},
                                     {-5, -5, -6, -10.0000000000002},
                                     {-8, 3, -4, -5}}},
               {"b", times({3, -4, 4, 2, 3, 1, 1, 1}, s)}};
     },
     false, true},
    {"graded rows and columns from 1e-300 to 1e300", "pseudoinverse", "pseudoinverse",
     [](double) -> pack::InputMap {
       // The entries already fill almost the whole range of doubles, so the case runs at s = 1
       // only: times 1e200 the entry 2e300 would overflow, and times 1e-200 the entry 8e-300 would
       // become 0.
       return {{"A", py::InputMatrix{{8, 8e-300, -4e-150, -5e-150},
                                     {-9e150, 0, -3, 6},
                                     {2e300, 9, -3e150, -1e150},
                                     {-5e150, 7e-150, 2, -4}}}};
     },
     true, false},
    {"Jordan-like: ones on the diagonal, 1e8 above it", "pseudoinverse", "pseudoinverse",
     [](double s) -> pack::InputMap { return {{"A", times({{1, 1e8, 0}, {0, 1, 1e8}, {0, 0, 1}}, s)}}; }, true, true},
    {"graded columns, tall", "pseudoinverse", "pseudoinverse",
     [](double s) -> pack::InputMap {
       // The columns have sizes near 1, 1e-60 and 1e60, so the rows of the pseudoinverse are
       // graded the other way, and a fault in its smallest row must still be noticed beside its
       // largest.
       return {{"A", times({{1, 2e-60, 3e60}, {0.5, -1e-60, 1e60}, {2, 5e-60, -2e60}, {1, 1e-60, 1e60}}, s)}};
     },
     true, true},
    {"a quadratic through timestamps near 1e9", "least_squares_polynomial", "coefficients",
     [](double s) -> pack::InputMap {
       // Centred on the middle x, the leading coefficient is 6/14 = 3/7. Written in powers of x
       // itself, the constant term is then about 3/7 * 1e18, or 4.3e17, while the data lie between
       // 1 and 7. Evaluating the fit in floats loses the answer to cancellation. Only y is scaled;
       // the x values must keep their spacing of 1.
       return {{"x", py::InputVector{1e9, 1000000001, 1000000002, 1000000003, 1000000004}},
               {"y", times({1, 2, 2, 4, 7}, s)},
               {"degree", std::int64_t{2}}};
     },
     true, true},
    // Every coefficient representable, the x spread over 48 decades: a fit of degree 8 through 9
    // points, which the normal equations in floats cannot confirm.
    {"degree 8 through x from 3e-23 to 6e25", "least_squares_polynomial", "coefficients",
     [](double) -> pack::InputMap {
       // Nine points and nine coefficients, so the fit passes through the points. The largest x to
       // the eighth power is about 1.7e206, which a double holds, but its square, as a normal
       // equation needs it, is about 2.8e412, which a double doesn't.
       return {{"x", py::InputVector{3e-23, 3e-19, 3e-18, 4e-11, 2e-4, 6e-1, 8e2, 7e19, 6e25}},
               {"y", py::InputVector{-6e-11, -2e13, 4e20, 0e-26, 5e6, 4e-6, -9e-6, -8e-26, 8e-19}},
               {"degree", std::int64_t{8}}};
     },
     true, false},
};

// The confirmed answer must have a residual of at most 1e-9 and the moved one more than that; the
// move of 1e-6 is a thousand times this limit. Testing both sides shows that the check neither
// withholds a right answer nor accepts whatever it is given.
TEST(ExactJudging, AnsweredAndAMillionthWithheldInEveryEntryJudged) {
  // Each case is judged on its own and again with a memo in use, as the dispatcher answers a request:
  // the exact work that the compute keeps there is what the check then judges against.
  for (const bool with_memo : {false, true}) {
    for (const ExactJudgingCase& c : kExactJudged) {
      for (const double s : {1e-200, 1.0, 1e200}) {
        // Cases that can't be scaled run once, at s = 1, where the comparison is exact because s
        // comes straight from the list.
        if (!c.scales && s != 1.0) continue;
        const std::string where = std::string(c.name) + " at " + std::to_string(static_cast<int>(std::log10(s))) +
                                  (with_memo ? " with a memo" : "");
        RequestMemo memo;
        // Declared after memo so that it is destroyed first, while the memo it refers to still
        // exists. Both are made anew for each case and scale, so no exact work carries over from
        // one to the next.
        std::optional<RequestMemo::InUse> in_use;
        if (with_memo) in_use.emplace(memo);
        const pack::InputMap inputs = c.inputs(s);
        const auto [result, residual] = answered(c.key, inputs);
        // Recorded as a failure and skipped, so that the remaining cases and scales still run.
        if (result.is(py::ValueKind::None)) {
          ADD_FAILURE() << where << ": no answer";
          continue;
        }
        EXPECT_LE(residual, 1e-9) << where << ": the answer itself is withheld";
        auto output = py::py_getitem(result, py::make_str(c.output));
        // Fatal, because the loop below dereferences output; unlike the missing answer above, it
        // ends the whole test.
        ASSERT_TRUE(output) << where;
        for (std::size_t index : entries_to_move(*output, c.every_entry)) {
          // A copy, because with_entry_moved uses up its countdown and the message below still
          // needs the index.
          std::size_t countdown = index;
          const py::Value moved = result_with(result, c.output, with_entry_moved(*output, countdown));
          // Judged while the memo is still in use, so exact work kept by the compute must not make
          // the check accept the altered value.
          const double judged = residual_of(row_of(c.key).check(moved, inputs));
          EXPECT_TRUE(judged > 1e-9) << where << ": entry " << index << " moved, residual " << judged;
        }
      }
    }
  }
}

// Lines whose float measures cannot confirm them: x near 1e9 (timestamps), where the products with
// the residuals cancel in floats, and data below the normal floats, whose squares vanish. Each is
// answered with the exact fit's roundings, and a millionth in the slope or the intercept is withheld.
TEST(ExactJudging, LinesAnsweredAndAMillionthWithheld) {
  // slope, intercept and r_squared are the values at s = 1. For x near 1e9, counting x from 1e9
  // gives Sxx = 5 and Sxy = 4.5, so the slope is 0.9 and the line meets 0.9 there; the intercept
  // at x = 0 is 0.9 - 0.9e9 = -899999999.1.
  const struct {
    const char* name;
    py::InputVector x, y;
    double slope, intercept, r_squared;
    bool scales;
  } cases[] = {
      {"x near 1e9", {1e9, 1000000001, 1000000002, 1000000003}, {1, 2, 2, 4}, 0.9, -899999999.1, 0.8526315789473684, true},
      {"subnormal data", {1e-310, 2e-310, 3e-310, 4e-310}, {2e-310, 3e-310, 5e-310, 4e-310}, 0.8, 1.5e-310, 0.64,
       false},
  };
  for (const auto& c : cases) {
    for (const double s : {1e-200, 1.0, 1e200}) {
      // The subnormal data stay at s = 1: times 1e-200, y values near 1e-310 would all become 0
      // and the line would be refused for equal y values.
      if (!c.scales && s != 1.0) continue;
      const std::string where = std::string(c.name) + " at " + std::to_string(static_cast<int>(std::log10(s)));
      const pack::InputMap inputs{{"x", c.x}, {"y", times(c.y, s)}};
      const auto [result, residual] = answered("least_squares_line", inputs);
      if (result.is(py::ValueKind::None)) {
        ADD_FAILURE() << where << ": no answer";
        continue;
      }
      EXPECT_LE(residual, 1e-9) << where << ": the answer itself is withheld";
      // Only y is scaled, so the slope and the intercept scale with it, while R^2 is a ratio and
      // stays the same.
      const double expected[] = {c.slope * s, c.intercept * s, c.r_squared};
      const char* keys[] = {"slope", "intercept", "r_squared"};
      for (int k = 0; k < 3; ++k) {
        auto value = py::py_getitem(result, py::make_str(keys[k]));
        ASSERT_TRUE(value) << where;
        // The tolerance is relative. For the subnormal intercept 1.5e-310 it comes to 1.5e-324,
        // which rounds to 0, so there the expected float must be met exactly.
        EXPECT_NEAR(value->float_value(), expected[k], 1e-14 * std::fabs(expected[k])) << where << ": " << keys[k];
        // R^2 is compared with its expected value but not altered; the faults tried are in the
        // slope and the intercept.
        if (k == 2) continue;
        // The move survives even in the subnormal case: a millionth of 1.5e-310 is 1.5e-316, still
        // far above the spacing of about 4.9e-324 between subnormal doubles.
        const py::Value moved = result_with(result, keys[k], py::Value::float64(value->float_value() * (1 + 1e-6)));
        const double judged = residual_of(row_of("least_squares_line").check(moved, inputs));
        EXPECT_TRUE(judged > 1e-9) << where << ": " << keys[k] << " moved, residual " << judged;
      }
    }
  }
}

// The same rows as in the table above, now through the JSON text and with the residual norm: at
// (2.4, -0.8) the first two rows miss by 0.6 and 1.2, and sqrt(0.36 + 1.44) = 1.3416. In the
// second case the entries' squares, 1e600, overflow a double, yet the solution (1e-300, 2e-300)
// satisfies all three rows and the residual is 0.
TEST(ExactJudging, FarApartRowsAnswerTheirExactRoundings) {
  const CapabilityCase cases[] = {
      {"rows 1e20 apart", "least_squares_solution", R"({"A": [[1, 1], [1, 2], [1e20, 3e20]], "b": [1, 2, 3]})",
       R"([["solution",[2.4,-0.8]],["residual_norm",1.3416407864998738]])", 1e-9},
      {"a consistent system at 1e300: its unscaled twin's answer", "least_squares_solution",
       R"({"A": [[1e300, 0], [0, 1e300], [1e300, 1e300]], "b": [1, 2, 3]})",
       R"([["solution",[1e-300,2e-300]],["residual_norm",0.0]])", 1e-9},
  };
  run_capability_cases(cases);
}

}  // namespace
}  // namespace least_squares_dispatch_test
}  // namespace qv::la::test
