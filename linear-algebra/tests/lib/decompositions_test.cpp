// The ten capabilities of decompositions, matrix functions and matrix norms through the dispatcher:
// worked examples and documented answers pinned to their digits, the stated edge cases, every
// refusal text, and the residuals of the compute's own answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "lib/dispatch.hpp"
#include "procedures/check.hpp"

namespace qv::la {
namespace {

using py::InputMatrix;

const double kNan = std::numeric_limits<double>::quiet_NaN();

// "Solved <residual class> <symbol>=<JSON> ...", "Refused <message>" or "NotHandled"; the residual
// shows as "ok" when the engine would show the answer (at most 1e-9), else as its digits.
std::string describe(const pack::NativeResult& r) {
  if (const auto* refused = std::get_if<pack::Refused>(&r)) return "Refused " + refused->message;
  if (std::holds_alternative<pack::NotHandled>(r)) return "NotHandled";
  const auto& solved = std::get<pack::Solved>(r);
  std::string text = "Solved ";
  text += solved.residual <= 1e-9 ? "ok" : la_residual_text(solved.residual);
  for (const auto& [symbol, value] : solved.outputs) text += " " + symbol + "=" + json::json_write(value);
  return text;
}

InputMatrix diagonal(std::size_t n, double d, double off = 0.0) {
  InputMatrix m(n, std::vector<double>(n, off));
  for (std::size_t k = 0; k < n; ++k) m[k][k] = d;
  return m;
}

struct Case {
  const char* name;
  const char* key;
  pack::InputMap inputs;
  std::string expected;
};

pack::InputMap with_a(InputMatrix A) { return {{"A", std::move(A)}}; }
pack::InputMap with_a_k(InputMatrix A, py::TypedInput k) { return {{"A", std::move(A)}, {"k", std::move(k)}}; }

void run_cases(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(describe(la_dispatch(c.key, c.inputs)), c.expected) << c.name;
}

TEST(LuDecomposition, AnswersAndRefusals) {
  const std::string kLuRefusal = "Refused A is singular: this capability factors nonsingular matrices";
  const Case cases[] = {
      {"worked example", "lu_decomposition", with_a({{1, 2}, {3, 4}}),
       "Solved ok P=[[0.0,1.0],[1.0,0.0]] L=[[1.0,0.0],[0.3333333333333333,1.0]] "
       "U=[[3.0,4.0],[0.0,0.6666666666666667]]"},
      {"pivots on 8 then -0.75", "lu_decomposition", with_a({{2, 1, 1}, {4, 3, 3}, {8, 7, 9}}),
       "Solved ok P=[[0.0,1.0,0.0],[0.0,0.0,1.0],[1.0,0.0,0.0]] "
       "L=[[1.0,0.0,0.0],[0.25,1.0,0.0],[0.5,0.6666666666666666,1.0]] "
       "U=[[8.0,7.0,9.0],[0.0,-0.75,-1.25],[0.0,0.0,-0.6666666666666667]]"},
      {"equal magnitudes keep the upper row", "lu_decomposition", with_a({{1, 1}, {-1, 1}}),
       "Solved ok P=[[1.0,0.0],[0.0,1.0]] L=[[1.0,0.0],[-1.0,1.0]] U=[[1.0,1.0],[0.0,2.0]]"},
      {"1x1", "lu_decomposition", with_a({{5}}), "Solved ok P=[[1.0]] L=[[1.0]] U=[[5.0]]"},
      {"singular", "lu_decomposition", with_a({{1, 2}, {2, 4}}), kLuRefusal},
      {"zero 1x1", "lu_decomposition", with_a({{0}}), kLuRefusal},
      {"singular on the decimals", "lu_decomposition", with_a({{0.1, 0.2}, {0.3, 0.6}}), kLuRefusal},
      {"not square", "lu_decomposition", with_a({{1, 2, 3}, {4, 5, 6}}), "Refused A must be square"},
      {"11x11", "lu_decomposition", with_a(diagonal(11, 1)), "Refused A may have at most 10 rows and columns"},
      {"ragged", "lu_decomposition", with_a({{1, 2}, {3}}), "Refused A must be rectangular (rows of equal length)"},
      {"NaN", "lu_decomposition", with_a({{1, kNan}, {3, 4}}), "Refused A must contain finite real numbers"},
      {"no rows", "lu_decomposition", with_a({}), "Refused A must be a matrix (a list of rows)"},
  };
  run_cases(cases);
}

TEST(Cholesky, AnswersAndRefusals) {
  const std::string not_definite = "Refused A is not positive definite (a leading principal minor is not positive)";
  const Case cases[] = {
      {"worked example", "cholesky", with_a({{4, 2}, {2, 3}}), "Solved ok L=[[2.0,0.0],[1.0,1.4142135623730951]]"},
      {"exact factor", "cholesky", with_a({{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}}),
       "Solved ok L=[[2.0,0.0,0.0],[6.0,1.0,0.0],[-8.0,5.0,3.0]]"},
      {"1x1", "cholesky", with_a({{9}}), "Solved ok L=[[3.0]]"},
      {"indefinite", "cholesky", with_a({{1, 2}, {2, 1}}), not_definite},
      {"zero", "cholesky", with_a({{0}}), not_definite},
      {"negative", "cholesky", with_a({{-1}}), not_definite},
      {"semidefinite", "cholesky", with_a({{1, 1}, {1, 1}}), not_definite},
      {"not symmetric", "cholesky", with_a({{4, 1}, {2, 3}}), "Refused A must be symmetric"},
      {"not square", "cholesky", with_a({{1, 2}}), "Refused A must be square"},
      {"11x11", "cholesky", with_a(diagonal(11, 1)), "Refused A may have at most 10 rows and columns"},
  };
  run_cases(cases);
}

TEST(QrDecomposition, AnswersAndRefusals) {
  const std::string dependent = "Refused the columns of A are linearly dependent";
  const Case cases[] = {
      {"worked example", "qr_decomposition", with_a({{3, 1}, {4, 2}}),
       "Solved ok Q=[[0.5999999999999999,-0.7999999999999999],[0.7999999999999999,0.6000000000000001]] "
       "R=[[5.0,2.1999999999999997],[0.0,0.40000000000000013]]"},
      {"single column", "qr_decomposition", with_a({{3}, {4}}),
       "Solved ok Q=[[0.5999999999999999],[0.7999999999999999]] R=[[5.0]]"},
      {"identity", "qr_decomposition", with_a(diagonal(2, 1)),
       "Solved ok Q=[[1.0,0.0],[0.0,1.0]] R=[[1.0,0.0],[0.0,1.0]]"},
      {"negative 1x1", "qr_decomposition", with_a({{-3}}), "Solved ok Q=[[-1.0]] R=[[3.0]]"},
      {"zero first pivot", "qr_decomposition", with_a({{0, 1}, {1, 0}}),
       "Solved ok Q=[[-2.220446049250313e-16,0.9999999999999998],[0.9999999999999998,-2.220446049250313e-16]] "
       "R=[[0.9999999999999998,-2.220446049250313e-16],[0.0,0.9999999999999998]]"},
      {"dependent", "qr_decomposition", with_a({{1, 2}, {2, 4}}), dependent},
      {"zero column", "qr_decomposition", with_a({{1, 0}, {2, 0}, {3, 0}}), dependent},
      {"dependent on the decimals", "qr_decomposition", with_a({{0.1, 0.2}, {0.3, 0.6}}), dependent},
      {"wide before rank", "qr_decomposition", with_a({{1, 2, 3}, {2, 4, 6}}),
       "Refused A needs at least as many rows as columns"},
      {"11 rows", "qr_decomposition", with_a(InputMatrix(11, std::vector<double>{1.0})),
       "Refused A may have at most 10 rows and columns"},
  };
  run_cases(cases);
}

TEST(SingularValues, AnswersAndRefusals) {
  const Case cases[] = {
      {"worked example", "singular_values", with_a({{3, 0}, {4, 5}}),
       "Solved ok singular_values=[6.708203932499369,2.2360679774997894]"},
      {"wide is transposed", "singular_values", with_a({{1, 0, 0}, {0, 2, 0}}), "Solved ok singular_values=[2.0,1.0]"},
      {"single row", "singular_values", with_a({{3, 4}}), "Solved ok singular_values=[5.0]"},
      {"single column", "singular_values", with_a({{3}, {4}}), "Solved ok singular_values=[5.0]"},
      {"sorted column lengths", "singular_values", with_a({{0.5, 0}, {0, 2}}), "Solved ok singular_values=[2.0,0.5]"},
      {"zero", "singular_values", with_a({{0, 0}, {0, 0}}), "Solved ok singular_values=[0.0,0.0]"},
      {"identity", "singular_values", with_a(diagonal(3, 1)), "Solved ok singular_values=[1.0,1.0,1.0]"},
      // Refused with "the Jacobi SVD did not converge" before zero-length columns were left alone.
      {"rank deficient 3x3", "singular_values", with_a({{0, 1, 2}, {2, -1, 2}, {0, 1, 2}}),
       "Solved ok singular_values=[3.711064789606719,2.286481604417852,0.0]"},
      {"11 columns", "singular_values", with_a({std::vector<double>(11, 1.0), std::vector<double>(11, 1.0)}),
       "Refused A may have at most 10 rows and columns"},
      {"ragged", "singular_values", with_a({{1}, {1, 2}}), "Refused A must be rectangular (rows of equal length)"},
  };
  run_cases(cases);
}

TEST(MatrixNorms, AnswersAndRefusals) {
  const Case cases[] = {
      {"worked example", "matrix_norms", with_a({{1, -2}, {3, 4}}),
       "Solved ok frobenius=5.477225575051661 norm1=6.0 norm_inf=7.0 norm2=5.116672736016926"},
      {"documented question", "matrix_norms", with_a({{1, 2}, {3, 4}}),
       "Solved ok frobenius=5.477225575051661 norm1=6.0 norm_inf=7.0 norm2=5.464985704219043"},
      {"decimals summed exactly", "matrix_norms", with_a({{0.1, 0.2}}),
       "Solved ok frobenius=0.22360679774997896 norm1=0.2 norm_inf=0.3 norm2=0.223606797749979"},
      {"single entry", "matrix_norms", with_a({{-3}}), "Solved ok frobenius=3.0 norm1=3.0 norm_inf=3.0 norm2=3.0"},
      {"zero", "matrix_norms", with_a({{0, 0}, {0, 0}}), "Solved ok frobenius=0.0 norm1=0.0 norm_inf=0.0 norm2=0.0"},
      {"single column", "matrix_norms", with_a({{3}, {-4}}),
       "Solved ok frobenius=5.0 norm1=7.0 norm_inf=4.0 norm2=5.0"},
      {"11 rows", "matrix_norms", with_a(InputMatrix(11, std::vector<double>{1.0})),
       "Refused A may have at most 10 rows and columns"},
  };
  run_cases(cases);
}

TEST(ConditionNumber, AnswersAndRefusals) {
  const std::string singular = "Refused the matrix is singular: its condition number is infinite";
  const Case cases[] = {
      {"worked example", "condition_number", with_a({{2, 0}, {0, 0.5}}), "Solved ok cond2=4.0 cond1=4.0"},
      {"documented question", "condition_number", with_a({{1, 2}, {3, 4}}),
       "Solved ok cond2=14.933034373659249 cond1=21.0"},
      {"identity", "condition_number", with_a(diagonal(3, 1)), "Solved ok cond2=1.0 cond1=1.0"},
      {"1x1", "condition_number", with_a({{5}}), "Solved ok cond2=1.0 cond1=1.0"},
      {"singular", "condition_number", with_a({{1, 2}, {2, 4}}), singular},
      {"zero 1x1", "condition_number", with_a({{0}}), singular},
      {"singular on the decimals", "condition_number", with_a({{0.1, 0.2}, {0.3, 0.6}}), singular},
      {"not square", "condition_number", with_a({{1, 2}}), "Refused A must be square"},
      // The determinant is 1e-400 exactly, but the singular values underflow to 0.0.
      {"underflowing singular values", "condition_number", with_a({{1e-200, 0}, {0, 1e-200}}), "NotHandled"},
  };
  run_cases(cases);
}

TEST(PolarDecomposition, AnswersAndRefusals) {
  const std::string singular = "Refused A is singular: its polar factor is not unique";
  const Case cases[] = {
      {"worked example", "polar_decomposition", with_a({{2, 0}, {0, 3}}),
       "Solved ok U=[[1.0,0.0],[0.0,1.0]] P=[[2.0,0.0],[0.0,3.0]]"},
      {"documented question", "polar_decomposition", with_a({{0, -2}, {1, 0}}),
       "Solved ok U=[[0.0,-1.0],[1.0,0.0]] P=[[1.0,0.0],[0.0,2.0]]"},
      {"1x1 reflection", "polar_decomposition", with_a({{-3}}), "Solved ok U=[[-1.0]] P=[[3.0]]"},
      {"singular", "polar_decomposition", with_a({{1, 2}, {2, 4}}), singular},
      {"zero", "polar_decomposition", with_a({{0, 0}, {0, 0}}), singular},
      {"singular on the decimals", "polar_decomposition", with_a({{0.1, 0.2}, {0.3, 0.6}}), singular},
      {"not square", "polar_decomposition", with_a({{1, 2, 3}, {4, 5, 6}}), "Refused A must be square"},
      {"11x11", "polar_decomposition", with_a(diagonal(11, 1)), "Refused A may have at most 10 rows and columns"},
  };
  run_cases(cases);
}

TEST(LowRankApproximation, AnswersAndRefusals) {
  const std::string tie = "Refused sigma_k = sigma_(k+1): the best rank-k approximation is not unique";
  const std::string order2 = "Refused k must be a whole number from 1 to 2";
  const std::int64_t one = 1, two = 2;
  const Case cases[] = {
      {"worked example", "low_rank_approximation", with_a_k({{3, 0}, {0, 1}}, one),
       "Solved ok approximation=[[3.0,0.0],[0.0,0.0]] error2=1.0 errorF=1.0"},
      {"tie", "low_rank_approximation", with_a_k({{1, 0}, {0, 1}}, one), tie},
      {"k = r has no tie test", "low_rank_approximation", with_a_k({{1, 0}, {0, 1}}, two),
       "Solved ok approximation=[[1.0,0.0],[0.0,1.0]] error2=0.0 errorF=0.0"},
      {"relative tolerance refuses", "low_rank_approximation", with_a_k({{1e10, 0}, {0, 1e10 - 5}}, one), tie},
      {"a small gap is enough", "low_rank_approximation", with_a_k({{3, 0}, {0, 2.999}}, one),
       "Solved ok approximation=[[3.0,0.0],[0.0,0.0]] error2=2.999 errorF=2.999"},
      {"zero 2x2 is a tie", "low_rank_approximation", with_a_k({{0, 0}, {0, 0}}, one), tie},
      {"zero 1x1", "low_rank_approximation", with_a_k({{0}}, one),
       "Solved ok approximation=[[0.0]] error2=0.0 errorF=0.0"},
      {"keeps the 3", "low_rank_approximation", with_a_k({{2, 0, 0}, {0, 3, 0}, {0, 0, 1}}, one),
       "Solved ok approximation=[[0.0,0.0,0.0],[0.0,3.0,0.0],[0.0,0.0,0.0]] error2=2.0 errorF=2.23606797749979"},
      {"rank deficient keeps nothing extra", "low_rank_approximation", with_a_k({{1, 0}, {0, 0}}, two),
       "Solved ok approximation=[[1.0,0.0],[0.0,0.0]] error2=0.0 errorF=0.0"},
      {"k = 0", "low_rank_approximation", with_a_k({{3, 0}, {0, 1}}, std::int64_t{0}), order2},
      {"k = 3", "low_rank_approximation", with_a_k({{3, 0}, {0, 1}}, std::int64_t{3}), order2},
      {"k = 1.5", "low_rank_approximation", with_a_k({{3, 0}, {0, 1}}, 1.5), order2},
      {"k = True", "low_rank_approximation", with_a_k({{3, 0}, {0, 1}}, true), order2},
      {"k = 2.0", "low_rank_approximation", with_a_k({{1, 0}, {0, 1}}, 2.0),
       "Solved ok approximation=[[1.0,0.0],[0.0,1.0]] error2=0.0 errorF=0.0"},
      {"wide: r from the rows", "low_rank_approximation", with_a_k({{1, 2, 3}, {4, 5, 6}}, std::int64_t{3}), order2},
      {"matrix read before k", "low_rank_approximation", with_a_k({{1, 2}, {3}}, std::int64_t{0}),
       "Refused A must be rectangular (rows of equal length)"},
  };
  run_cases(cases);
}

TEST(MatrixSquareRoot, AnswersAndRefusals) {
  const std::string not_definite = "Refused A must be positive definite (a leading principal minor is not positive)";
  const Case cases[] = {
      {"worked example", "matrix_square_root", with_a({{5, 4}, {4, 5}}),
       "Solved ok sqrt=[[1.9999999999999991,0.9999999999999996],[0.9999999999999996,1.9999999999999991]]"},
      {"1x1", "matrix_square_root", with_a({{4}}), "Solved ok sqrt=[[2.0]]"},
      {"diagonal", "matrix_square_root", with_a({{2, 0}, {0, 9}}),
       "Solved ok sqrt=[[1.4142135623730951,0.0],[0.0,3.0]]"},
      {"indefinite", "matrix_square_root", with_a({{1, 2}, {2, 1}}), not_definite},
      {"not symmetric first", "matrix_square_root", with_a({{1, 2}, {3, 4}}), "Refused A must be symmetric"},
      {"semidefinite", "matrix_square_root", with_a({{1, 1}, {1, 1}}), not_definite},
      {"zero", "matrix_square_root", with_a({{0, 0}, {0, 0}}), not_definite},
      {"semidefinite on the decimals", "matrix_square_root", with_a({{0.1, 0.2}, {0.2, 0.4}}), not_definite},
      {"not square", "matrix_square_root", with_a({{1, 2, 3}, {4, 5, 6}}), "Refused A must be square"},
      {"11x11", "matrix_square_root", with_a(diagonal(11, 1)), "Refused A may have at most 10 rows and columns"},
  };
  run_cases(cases);
}

TEST(MatrixExponential, AnswersAndRefusals) {
  const std::string too_large = "Refused this version computes exp(A) for |A|_1 <= 50 (larger norms lose accuracy)";
  const Case cases[] = {
      {"worked example", "matrix_exponential", with_a({{0, 1}, {0, 0}}), "Solved ok exponential=[[1.0,1.0],[0.0,1.0]]"},
      {"rotation by one radian", "matrix_exponential", with_a({{0, -1}, {1, 0}}),
       "Solved ok exponential=[[0.5403023058681398,-0.8414709848078965],[0.8414709848078965,0.5403023058681398]]"},
      {"zero", "matrix_exponential", with_a({{0}}), "Solved ok exponential=[[1.0]]"},
      {"e", "matrix_exponential", with_a({{1}}), "Solved ok exponential=[[2.7182818284590438]]"},
      {"norm exactly 50", "matrix_exponential", with_a({{0, 50}, {0, 0}}),
       "Solved ok exponential=[[1.0,50.0],[0.0,1.0]]"},
      {"a large row, small columns", "matrix_exponential", with_a({{20, 20, 20}, {0, 0, 0}, {0, 0, 0}}),
       "Solved ok exponential=[[485165195.40978956,485165194.4097897,485165194.4097897],[0.0,1.0,0.0],[0.0,0.0,1.0]]"},
      {"50.5", "matrix_exponential", with_a({{50.5}}), too_large},
      {"-51", "matrix_exponential", with_a({{-51}}), too_large},
      {"not square", "matrix_exponential", with_a({{100, 100, 100}}), "Refused A must be square"},
  };
  run_cases(cases);
}

}  // namespace
}  // namespace qv::la
