// The ten capabilities of decompositions, matrix functions and matrix norms, each case run through
// la_dispatch and through engine_solve_json: worked examples and documented answers pinned to their
// digits, the stated edge cases, every refusal text, and the residuals of the compute's own answers.
#include <gtest/gtest.h>

#include <string>

#include "capability_case_support.hpp"

namespace qv::la::test {
namespace decompositions_test {
namespace {

// The factors satisfy A = P L U, so P puts the pivoted rows back in their first order. The 2x2
// swap is its own inverse and can't tell this from P A = L U, but the 3x3 case can: L U has rows
// [8, 7, 9], [2, 1, 1], [4, 3, 3], and only P times that gives A. Its second pivot is chosen after
// elimination, where the first column has left -0.75 and -0.5, so row [2, 1, 1] moves ahead of [4,
// 3, 3] with multiplier 0.5 / 0.75.
TEST(LuDecomposition, AnswersAndRefusals) {
  // The decimal case has determinant 0.1 * 0.6 - 0.2 * 0.3 = 0, which rounded elimination could
  // miss by leaving a tiny nonzero pivot, so it must be refused as exactly as [[1, 2], [2, 4]].
  // The fields are given by position: the ragged case writes out 1e-12 only to reach the false
  // after it. The 11x11 identity is just past the limit and otherwise factorable, so size alone
  // refuses it.
  const CapabilityCase cases[] = {
      {"worked example", "lu_decomposition", R"({"A": [[1, 2], [3, 4]]})",
       R"([["P",[[0.0,1.0],[1.0,0.0]])"
       R"(],["L",[[1.0,0.0],[0.3333333333333333,1.0]])"
       R"(],["U",[[3.0,4.0],[0.0,0.6666666666666667]]]])"},
      {"pivots on 8 then -0.75", "lu_decomposition", R"({"A": [[2, 1, 1], [4, 3, 3], [8, 7, 9]]})",
       R"([["P",[[0.0,1.0,0.0],[0.0,0.0,1.0],[1.0,0.0,0.0]])"
       R"(],["L",[[1.0,0.0,0.0],[0.25,1.0,0.0],[0.5,0.6666666666666666,1.0]])"
       R"(],["U",[[8.0,7.0,9.0],[0.0,-0.75,-1.25],[0.0,0.0,-0.6666666666666667]]]])"},
      {"equal magnitudes keep the upper row", "lu_decomposition", R"({"A": [[1, 1], [-1, 1]]})",
       R"([["P",[[1.0,0.0],[0.0,1.0]]],["L",[[1.0,0.0],[-1.0,1.0]]],["U",[[1.0,1.0],[0.0,2.0]]]])"},
      {"1x1", "lu_decomposition", R"({"A": [[5]]})", R"([["P",[[1.0]]],["L",[[1.0]]],["U",[[5.0]]]])"},
      {"singular", "lu_decomposition", R"({"A": [[1, 2], [2, 4]]})",
       "refused: A is singular: this capability factors nonsingular matrices"},
      {"zero 1x1", "lu_decomposition", R"({"A": [[0]]})",
       "refused: A is singular: this capability factors nonsingular matrices"},
      {"singular on the decimals", "lu_decomposition", R"({"A": [[0.1, 0.2], [0.3, 0.6]]})",
       "refused: A is singular: this capability factors nonsingular matrices"},
      {"not square", "lu_decomposition", R"({"A": [[1, 2, 3], [4, 5, 6]]})", "refused: A must be square"},
      {"11x11", "lu_decomposition", std::string(R"({"A": )") + diagonal(11, 11, 1) + "}",
       "refused: A may have at most 10 rows and columns"},
      {"ragged", "lu_decomposition", R"({"A": [[1, 2], [3]]})", "refused: A must be rectangular (rows of equal length)",
       1e-12, false},
  };
  run_capability_cases(cases);
}

// L is lower triangular with a positive diagonal and A = L L^T. For [[4, 2], [2, 3]] the first
// column is 2 and 2 / 2 = 1, and the last entry is sqrt(3 - 1^2) = sqrt(2). The 3x3 case stays in
// whole numbers: sqrt(37 - 36) = 1, then (-43 + 48) / 1 = 5, then sqrt(98 - 64 - 25) = 3.
TEST(Cholesky, AnswersAndRefusals) {
  // A minor of exactly zero is refused like a negative one: [[1, 1], [1, 1]] has minors 1 and 0,
  // [[1, 2], [2, 1]] has 1 and -3. The asymmetric case has minors 4 and 10, both positive, so
  // nothing but the symmetry test can turn it away.
  const CapabilityCase cases[] = {
      {"worked example", "cholesky", R"({"A": [[4, 2], [2, 3]]})", R"([["L",[[2.0,0.0],[1.0,1.4142135623730951]]]])"},
      {"exact factor", "cholesky", R"({"A": [[4, 12, -16], [12, 37, -43], [-16, -43, 98]]})",
       R"([["L",[[2.0,0.0,0.0],[6.0,1.0,0.0],[-8.0,5.0,3.0]]]])"},
      {"1x1", "cholesky", R"({"A": [[9]]})", R"([["L",[[3.0]]]])"},
      {"indefinite", "cholesky", R"({"A": [[1, 2], [2, 1]]})",
       "refused: A is not positive definite (a leading principal minor is not positive)"},
      {"zero", "cholesky", R"({"A": [[0]]})",
       "refused: A is not positive definite (a leading principal minor is not positive)"},
      {"negative", "cholesky", R"({"A": [[-1]]})",
       "refused: A is not positive definite (a leading principal minor is not positive)"},
      {"semidefinite", "cholesky", R"({"A": [[1, 1], [1, 1]]})",
       "refused: A is not positive definite (a leading principal minor is not positive)"},
      {"not symmetric", "cholesky", R"({"A": [[4, 1], [2, 3]]})", "refused: A must be symmetric"},
      {"not square", "cholesky", R"({"A": [[1, 2]]})", "refused: A must be square"},
      {"11x11", "cholesky", std::string(R"({"A": )") + diagonal(11, 11, 1) + "}",
       "refused: A may have at most 10 rows and columns"},
  };
  run_capability_cases(cases);
}

// Q keeps the shape of A and R has a positive diagonal, which fixes the signs: -3 gives Q = -1 and
// R = 3, not 1 and -3. In the worked example the first column has length 5, its product with the
// second is (3 * 1 + 4 * 2) / 5 = 2.2, and the remainder has length 0.4. The pinned digits, such
// as 0.5999999999999999 and the -2.2e-16 standing where the exact answer is 0, carry the rounding
// of the computation.
TEST(QrDecomposition, AnswersAndRefusals) {
  // The wide matrix [[1, 2, 3], [2, 4, 6]] also has dependent columns, so its expected text fixes
  // the order of the refusals: shape comes before rank. The 11x1 input has a permitted tall shape
  // and one independent column, which leaves the row limit as the sole reason to refuse.
  const CapabilityCase cases[] = {
      {"worked example", "qr_decomposition", R"({"A": [[3, 1], [4, 2]]})",
       R"([["Q",[[0.5999999999999999,-0.7999999999999999],[0.7999999999999999,0.6000000000000001]])"
       R"(],["R",[[5.0,2.1999999999999997],[0.0,0.40000000000000013]]]])"},
      {"single column", "qr_decomposition", R"({"A": [[3], [4]]})",
       R"([["Q",[[0.5999999999999999],[0.7999999999999999]]],["R",[[5.0]]]])"},
      {"identity", "qr_decomposition", std::string(R"({"A": )") + diagonal(2, 2, 1) + "}",
       R"([["Q",[[1.0,0.0],[0.0,1.0]]],["R",[[1.0,0.0],[0.0,1.0]]]])"},
      {"negative 1x1", "qr_decomposition", R"({"A": [[-3]]})", R"([["Q",[[-1.0]]],["R",[[3.0]]]])"},
      {"zero first pivot", "qr_decomposition", R"({"A": [[0, 1], [1, 0]]})",
       R"([["Q",[[-2.220446049250313e-16,0.9999999999999998],[0.9999999999999998,-2.220446049250313e-16]])"
       R"(],["R",[[0.9999999999999998,-2.220446049250313e-16],[0.0,0.9999999999999998]]]])"},
      {"dependent", "qr_decomposition", R"({"A": [[1, 2], [2, 4]]})",
       "refused: the columns of A are linearly dependent"},
      {"zero column", "qr_decomposition", R"({"A": [[1, 0], [2, 0], [3, 0]]})",
       "refused: the columns of A are linearly dependent"},
      {"dependent on the decimals", "qr_decomposition", R"({"A": [[0.1, 0.2], [0.3, 0.6]]})",
       "refused: the columns of A are linearly dependent"},
      {"wide before rank", "qr_decomposition", R"({"A": [[1, 2, 3], [2, 4, 6]]})",
       "refused: A needs at least as many rows as columns"},
      {"11 rows", "qr_decomposition", std::string(R"({"A": )") + diagonal(11, 1, 1) + "}",
       "refused: A may have at most 10 rows and columns"},
  };
  run_capability_cases(cases);
}

// The values come largest first, and there are min(rows, columns) of them, zeros included. For
// [[3, 0], [4, 5]], A^T A is [[25, 20], [20, 25]] with eigenvalues 45 and 5, whose roots are
// 6.708... and 2.236....
TEST(SingularValues, AnswersAndRefusals) {
  // In the rank-deficient case rows one and three are equal, which forces the 0.0, and the squares
  // of the other two values add up to 19, the sum of the squared entries. The 2x11 matrix has only
  // two singular values yet is refused, so the limit applies to both dimensions of the input and
  // not to the length of the answer.
  const CapabilityCase cases[] = {
      {"worked example", "singular_values", R"({"A": [[3, 0], [4, 5]]})",
       R"([["singular_values",[6.708203932499369,2.2360679774997894]]])"},
      {"wide is transposed", "singular_values", R"({"A": [[1, 0, 0], [0, 2, 0]]})",
       R"([["singular_values",[2.0,1.0]]])"},
      {"single row", "singular_values", R"({"A": [[3, 4]]})", R"([["singular_values",[5.0]]])"},
      {"single column", "singular_values", R"({"A": [[3], [4]]})", R"([["singular_values",[5.0]]])"},
      {"sorted column lengths", "singular_values", R"({"A": [[0.5, 0], [0, 2]]})",
       R"([["singular_values",[2.0,0.5]]])"},
      {"zero", "singular_values", R"({"A": [[0, 0], [0, 0]]})", R"([["singular_values",[0.0,0.0]]])"},
      // Refused with "the Jacobi SVD did not converge" before a pair with a zero-length column was
      // left alone.
      {"rank deficient 3x3", "singular_values", R"({"A": [[0, 1, 2], [2, -1, 2], [0, 1, 2]]})",
       R"([["singular_values",[3.711064789606719,2.286481604417852,0.0]]])"},
      // The check's third power sum, (3e60)^6 + ..., overflowed as floats and withheld this answer.
      {"large entries", "singular_values", R"({"A": [[1e60, 0, 0], [0, 2e60, 0], [0, 0, 3e60]]})",
       R"([["singular_values",[3e+60,2e+60,1e+60]]])"},
      {"identity", "singular_values", std::string(R"({"A": )") + diagonal(3, 3, 1) + "}",
       R"([["singular_values",[1.0,1.0,1.0]]])"},
      {"11 columns", "singular_values", std::string(R"({"A": )") + diagonal(2, 11, 1) + "}",
       "refused: A may have at most 10 rows and columns"},
      {"ragged", "singular_values", R"({"A": [[1], [1, 2]]})", "refused: A must be rectangular (rows of equal length)",
       1e-12, false},
  };
  run_capability_cases(cases);
}

// norm1 is the largest column sum of absolute values and norm_inf the largest row sum: [[1, -2],
// [3, 4]] has column sums 4 and 6 and row sums 3 and 7. Dropping the minus sign, as the documented
// question does, leaves these and the Frobenius norm sqrt(30) unchanged and moves only norm2, from
// 5.116... to 5.464..., so the pair shows whether signs reach the spectral norm.
TEST(MatrixNorms, AnswersAndRefusals) {
  // Adding 0.1 and 0.2 as doubles gives 0.30000000000000004, so the expected 0.3 requires the sum
  // to be taken on the decimals and rounded once. For that single row frobenius and norm2 are
  // equal in theory, but the pinned values differ in their last digits; they should not be merged
  // into one constant.
  const CapabilityCase cases[] = {
      {"worked example", "matrix_norms", R"({"A": [[1, -2], [3, 4]]})",
       R"([["frobenius",5.477225575051661],["norm1",6.0],["norm_inf",7.0],["norm2",5.116672736016926]])"},
      {"documented question", "matrix_norms", R"({"A": [[1, 2], [3, 4]]})",
       R"([["frobenius",5.477225575051661],["norm1",6.0],["norm_inf",7.0],["norm2",5.464985704219043]])"},
      {"decimals summed exactly", "matrix_norms", R"({"A": [[0.1, 0.2]]})",
       R"([["frobenius",0.22360679774997896],["norm1",0.2],["norm_inf",0.3],["norm2",0.223606797749979]])"},
      {"single entry", "matrix_norms", R"({"A": [[-3]]})",
       R"([["frobenius",3.0],["norm1",3.0],["norm_inf",3.0],["norm2",3.0]])"},
      {"zero", "matrix_norms", R"({"A": [[0, 0], [0, 0]]})",
       R"([["frobenius",0.0],["norm1",0.0],["norm_inf",0.0],["norm2",0.0]])"},
      {"single column", "matrix_norms", R"({"A": [[3], [-4]]})",
       R"([["frobenius",5.0],["norm1",7.0],["norm_inf",4.0],["norm2",5.0]])"},
      {"11 rows", "matrix_norms", std::string(R"({"A": )") + diagonal(11, 1, 1) + "}",
       "refused: A may have at most 10 rows and columns"},
  };
  run_capability_cases(cases);
}

// cond2 is the largest singular value over the smallest, and cond1 is |A|_1 |A^-1|_1. For [[1, 2],
// [3, 4]] the inverse is [[-2, 1], [1.5, -0.5]] with largest column sum 3.5, so cond1 = 6 * 3.5 =
// 21.
TEST(ConditionNumber, AnswersAndRefusals) {
  // The singular and the tiny cases pull against each other. A determinant of 1e-400 lies below
  // the smallest positive double, about 4.9e-324, and would read as 0 in float arithmetic, turning
  // a perfectly conditioned matrix into a refusal; a loose threshold would do the same.
  const CapabilityCase cases[] = {
      {"worked example", "condition_number", R"({"A": [[2, 0], [0, 0.5]]})", R"([["cond2",4.0],["cond1",4.0]])"},
      {"documented question", "condition_number", R"({"A": [[1, 2], [3, 4]]})",
       R"([["cond2",14.933034373659249],["cond1",21.0]])"},
      {"identity", "condition_number", std::string(R"({"A": )") + diagonal(3, 3, 1) + "}",
       R"([["cond2",1.0],["cond1",1.0]])"},
      {"1x1", "condition_number", R"({"A": [[5]]})", R"([["cond2",1.0],["cond1",1.0]])"},
      {"singular", "condition_number", R"({"A": [[1, 2], [2, 4]]})",
       "refused: the matrix is singular: its condition number is infinite"},
      {"zero 1x1", "condition_number", R"({"A": [[0]]})",
       "refused: the matrix is singular: its condition number is infinite"},
      // The determinant is exactly 1e-400; the singular values, once underflowing to 0.0 (cond2 divided
      // by zero), are found on the matrix scaled by a power of two.
      {"tiny entries", "condition_number", R"({"A": [[1e-200, 0], [0, 1e-200]]})", R"([["cond2",1.0],["cond1",1.0]])"},
      {"singular on the decimals", "condition_number", R"({"A": [[0.1, 0.2], [0.3, 0.6]]})",
       "refused: the matrix is singular: its condition number is infinite"},
      {"not square", "condition_number", R"({"A": [[1, 2]]})", "refused: A must be square"},
  };
  run_capability_cases(cases);
}

// The order is A = U P, with P the positive root of A^T A. For [[0, -2], [1, 0]], A^T A = diag(1,
// 4), hence P = diag(1, 2) and U = A P^-1 = [[0, -1], [1, 0]]. With the factors the other way
// round P would be diag(2, 1), so this case pins the convention. U may have determinant -1, as the
// 1x1 case shows.
TEST(PolarDecomposition, AnswersAndRefusals) {
  // Singular input is refused although a factorization exists, because U is then not determined:
  // for the zero matrix P is 0 and any orthogonal U fits.
  const CapabilityCase cases[] = {
      {"worked example", "polar_decomposition", R"({"A": [[2, 0], [0, 3]]})",
       R"([["U",[[1.0,0.0],[0.0,1.0]]],["P",[[2.0,0.0],[0.0,3.0]]]])"},
      {"documented question", "polar_decomposition", R"({"A": [[0, -2], [1, 0]]})",
       R"([["U",[[0.0,-1.0],[1.0,0.0]]],["P",[[1.0,0.0],[0.0,2.0]]]])"},
      {"1x1 reflection", "polar_decomposition", R"({"A": [[-3]]})", R"([["U",[[-1.0]]],["P",[[3.0]]]])"},
      {"singular", "polar_decomposition", R"({"A": [[1, 2], [2, 4]]})",
       "refused: A is singular: its polar factor is not unique"},
      {"zero", "polar_decomposition", R"({"A": [[0, 0], [0, 0]]})",
       "refused: A is singular: its polar factor is not unique"},
      {"singular on the decimals", "polar_decomposition", R"({"A": [[0.1, 0.2], [0.3, 0.6]]})",
       "refused: A is singular: its polar factor is not unique"},
      {"not square", "polar_decomposition", R"({"A": [[1, 2, 3], [4, 5, 6]]})", "refused: A must be square"},
      {"11x11", "polar_decomposition", std::string(R"({"A": )") + diagonal(11, 11, 1) + "}",
       "refused: A may have at most 10 rows and columns"},
  };
  run_capability_cases(cases);
}

// error2 is the first singular value left out and errorF the root of the sum of squares of those
// left out. Keeping only the 3 of diag(2, 3, 1) drops 2 and 1, which gives 2 and sqrt(5) =
// 2.236.... When k equals r, the smaller dimension of A, nothing is left out and both errors are
// 0.
TEST(LowRankApproximation, AnswersAndRefusals) {
  // Ties are judged relative to size: 1e10 against 9999999995 is a gap of 5 but only 5e-10 of the
  // value, and is refused, while 3 against 2.999 is about 3e-4 and is answered. The upper bound
  // for k is the smaller dimension and not the rank, so k = 2 is accepted for diag(1, 0). A float
  // k counts when it is whole, so 2.0 passes and 1.5 does not, while true is refused rather than
  // read as 1. With both inputs bad, the matrix's refusal is the one reported.
  const CapabilityCase cases[] = {
      {"worked example", "low_rank_approximation", R"({"A": [[3, 0], [0, 1]], "k": 1})",
       R"([["approximation",[[3.0,0.0],[0.0,0.0]]],["error2",1.0],["errorF",1.0]])"},
      {"tie", "low_rank_approximation", R"({"A": [[1, 0], [0, 1]], "k": 1})",
       "refused: sigma_k = sigma_(k+1): the best rank-k approximation is not unique"},
      {"k = r has no tie test", "low_rank_approximation", R"({"A": [[1, 0], [0, 1]], "k": 2})",
       R"([["approximation",[[1.0,0.0],[0.0,1.0]]],["error2",0.0],["errorF",0.0]])"},
      {"relative tolerance refuses", "low_rank_approximation", R"({"A": [[1e10, 0], [0, 9999999995]], "k": 1})",
       "refused: sigma_k = sigma_(k+1): the best rank-k approximation is not unique"},
      {"a small gap is enough", "low_rank_approximation", R"({"A": [[3, 0], [0, 2.999]], "k": 1})",
       R"([["approximation",[[3.0,0.0],[0.0,0.0]]],["error2",2.999],["errorF",2.999]])"},
      {"zero 2x2 is a tie", "low_rank_approximation", R"({"A": [[0, 0], [0, 0]], "k": 1})",
       "refused: sigma_k = sigma_(k+1): the best rank-k approximation is not unique"},
      {"zero 1x1", "low_rank_approximation", R"({"A": [[0]], "k": 1})",
       R"([["approximation",[[0.0]]],["error2",0.0],["errorF",0.0]])"},
      {"keeps the 3", "low_rank_approximation", R"({"A": [[2, 0, 0], [0, 3, 0], [0, 0, 1]], "k": 1})",
       R"([["approximation",[[0.0,0.0,0.0],[0.0,3.0,0.0],[0.0,0.0,0.0]]],["error2",2.0],["errorF",2.23606797749979]])"},
      {"rank deficient keeps nothing extra", "low_rank_approximation", R"({"A": [[1, 0], [0, 0]], "k": 2})",
       R"([["approximation",[[1.0,0.0],[0.0,0.0]]],["error2",0.0],["errorF",0.0]])"},
      // Through the engine, k below the pack's bound of 1 is refused before the compute runs.
      {"k = 0", "low_rank_approximation", R"({"A": [[3, 0], [0, 1]], "k": 0})",
       "refused: k must be a whole number from 1 to 2", 1e-12, false},
      {"k = 3", "low_rank_approximation", R"({"A": [[3, 0], [0, 1]], "k": 3})",
       "refused: k must be a whole number from 1 to 2"},
      {"k = 1.5", "low_rank_approximation", R"({"A": [[3, 0], [0, 1]], "k": 1.5})",
       "refused: k must be a whole number from 1 to 2", 1e-12, false},
      {"k = True", "low_rank_approximation", R"({"A": [[3, 0], [0, 1]], "k": true})",
       "refused: k must be a whole number from 1 to 2", 1e-12, false},
      {"k = 2.0", "low_rank_approximation", R"({"A": [[1, 0], [0, 1]], "k": 2.0})",
       R"([["approximation",[[1.0,0.0],[0.0,1.0]]],["error2",0.0],["errorF",0.0]])", 1e-12, false},
      {"wide: r from the rows", "low_rank_approximation", R"({"A": [[1, 2, 3], [4, 5, 6]], "k": 3})",
       "refused: k must be a whole number from 1 to 2"},
      {"matrix read before k", "low_rank_approximation", R"({"A": [[1, 2], [3]], "k": 0})",
       "refused: A must be rectangular (rows of equal length)", 1e-12, false},
  };
  run_capability_cases(cases);
}

// The answer is the symmetric positive definite root. [[5, 4], [4, 5]] has eigenvalues 9 and 1
// along (1, 1) and (1, -1); their roots 3 and 1 give (3 + 1) / 2 = 2 on the diagonal and (3 - 1) /
// 2 = 1 beside it, which the pinned digits hold up to rounding.
TEST(MatrixSquareRoot, AnswersAndRefusals) {
  // [[1, 2], [3, 4]] fails twice, being asymmetric and having determinant -2, and its text fixes
  // symmetry as the earlier test. Semidefinite matrices are refused even though they have a real
  // root; the decimal one has second minor 0.1 * 0.4 - 0.2 * 0.2 = 0, which must not round to
  // something positive.
  const CapabilityCase cases[] = {
      {"worked example", "matrix_square_root", R"({"A": [[5, 4], [4, 5]]})",
       R"([["sqrt",[[1.9999999999999991,0.9999999999999996],[0.9999999999999996,1.9999999999999991]]]])"},
      {"1x1", "matrix_square_root", R"({"A": [[4]]})", R"([["sqrt",[[2.0]]]])"},
      {"diagonal", "matrix_square_root", R"({"A": [[2, 0], [0, 9]]})",
       R"([["sqrt",[[1.4142135623730951,0.0],[0.0,3.0]]]])"},
      {"indefinite", "matrix_square_root", R"({"A": [[1, 2], [2, 1]]})",
       "refused: A must be positive definite (a leading principal minor is not positive)"},
      {"not symmetric first", "matrix_square_root", R"({"A": [[1, 2], [3, 4]]})", "refused: A must be symmetric"},
      {"semidefinite", "matrix_square_root", R"({"A": [[1, 1], [1, 1]]})",
       "refused: A must be positive definite (a leading principal minor is not positive)"},
      {"zero", "matrix_square_root", R"({"A": [[0, 0], [0, 0]]})",
       "refused: A must be positive definite (a leading principal minor is not positive)"},
      {"semidefinite on the decimals", "matrix_square_root", R"({"A": [[0.1, 0.2], [0.2, 0.4]]})",
       "refused: A must be positive definite (a leading principal minor is not positive)"},
      {"not square", "matrix_square_root", R"({"A": [[1, 2, 3], [4, 5, 6]]})", "refused: A must be square"},
      {"11x11", "matrix_square_root", std::string(R"({"A": )") + diagonal(11, 11, 1) + "}",
       "refused: A may have at most 10 rows and columns"},
  };
  run_capability_cases(cases);
}

// The worked example squares to zero, so its series stops at I + A. The rotation case gives cos 1
// and sin 1, which would expose an elementwise exponential at once.
TEST(MatrixExponential, AnswersAndRefusals) {
  // The limit of 50 is inclusive and uses the largest column sum of absolute values. The matrix
  // with the row 20, 20, 20 has a row sum of 60 but column sums of 20, so it must be answered;
  // since A^2 = 20 A, its first row is e^20 followed by e^20 - 1 twice. The 1x3 matrix of 100s
  // breaks both the shape and the norm rule, and shape is reported.
  const CapabilityCase cases[] = {
      {"worked example", "matrix_exponential", R"({"A": [[0, 1], [0, 0]]})",
       R"([["exponential",[[1.0,1.0],[0.0,1.0]]]])"},
      {"rotation by one radian", "matrix_exponential", R"({"A": [[0, -1], [1, 0]]})",
       R"([["exponential",[[0.5403023058681398,-0.8414709848078965],[0.8414709848078965,0.5403023058681398]]]])"},
      {"zero", "matrix_exponential", R"({"A": [[0]]})", R"([["exponential",[[1.0]]]])"},
      {"e", "matrix_exponential", R"({"A": [[1]]})", R"([["exponential",[[2.7182818284590438]]]])"},
      {"norm exactly 50", "matrix_exponential", R"({"A": [[0, 50], [0, 0]]})",
       R"([["exponential",[[1.0,50.0],[0.0,1.0]]]])"},
      {"a large row, small columns", "matrix_exponential", R"({"A": [[20, 20, 20], [0, 0, 0], [0, 0, 0]]})",
       R"([["exponential",[[485165195.40978956,485165194.4097897,485165194.4097897],[0.0,1.0,0.0],[0.0,0.0,1.0]]]])"},
      {"50.5", "matrix_exponential", R"({"A": [[50.5]]})",
       "refused: this version computes exp(A) for |A|_1 <= 50 (larger norms lose accuracy)"},
      {"-51", "matrix_exponential", R"({"A": [[-51]]})",
       "refused: this version computes exp(A) for |A|_1 <= 50 (larger norms lose accuracy)"},
      {"not square", "matrix_exponential", R"({"A": [[100, 100, 100]]})", "refused: A must be square"},
  };
  run_capability_cases(cases);
}
// The n x n matrix with `diagonal` (as the outputs write it, "2.0") on its diagonal and 0.0 elsewhere.
std::string diagonal_json(int n, const std::string& diagonal) {
  // Built as text so that it can be spliced into an expected answer: n = 2 with "2.0" gives
  // [[2.0,0.0],[0.0,2.0]], without spaces, as in the other expected strings.
  std::string text = "[";
  for (int r = 0; r < n; ++r) {
    text += r ? ",[" : "[";
    // Here `diagonal` is the string parameter, which hides the function of that name used for the
    // inputs. The separator is wrapped in std::string because two character pointers can't be
    // joined with +.
    for (int c = 0; c < n; ++c) text += std::string(c ? "," : "") + (r == c ? diagonal : "0.0");
    text += "]";
  }
  return text + "]";
}

// Ten rows and columns is the largest size accepted, the counterpart of the 11x11 refusals above.
// Multiples of the identity keep the answers known by hand at that size.
TEST(Decompositions, TheLargestInputsAnswer) {
  const std::string twice = std::string(R"({"A": )") + diagonal(10, 10, 2) + "}";
  // Four is used where a root is taken, so that cholesky and matrix_square_root both answer with 2
  // on the diagonal and can share twice_I.
  const std::string four = std::string(R"({"A": )") + diagonal(10, 10, 4) + "}";
  // The exponential gets the identity, whose norm of 1 is far inside its limit and which puts e on
  // the diagonal.
  const std::string ones = std::string(R"({"A": )") + diagonal(10, 10, 1) + "}";
  // These two are expected output, while the three strings above are complete input objects.
  const std::string I = identity_json(10), twice_I = diagonal_json(10, "2.0");
  // The Frobenius norm is sqrt(10 * 4) = 6.3245.... All ten singular values equal 2, so any k
  // below 10 would be refused as a tie and k = 10 is the one that answers. That case rebuilds its
  // input because `twice` already ends in a closing brace and has no room for k.
  const CapabilityCase cases[] = {
      {"lu", "lu_decomposition", twice, R"([["P",)" + I + R"(],["L",)" + I + R"(],["U",)" + twice_I + "]]"},
      {"cholesky", "cholesky", four, R"([["L",)" + twice_I + "]]"},
      {"qr", "qr_decomposition", twice, R"([["Q",)" + I + R"(],["R",)" + twice_I + "]]"},
      {"singular values", "singular_values", twice,
       R"([["singular_values",[2.0,2.0,2.0,2.0,2.0,2.0,2.0,2.0,2.0,2.0]]])"},
      {"norms", "matrix_norms", twice,
       R"([["frobenius",6.324555320336759],["norm1",2.0],["norm_inf",2.0],["norm2",2.0]])"},
      {"condition number", "condition_number", twice, R"([["cond2",1.0],["cond1",1.0]])"},
      {"polar", "polar_decomposition", twice, R"([["U",)" + I + R"(],["P",)" + twice_I + "]]"},
      {"low rank keeping all", "low_rank_approximation",
       std::string(R"({"A": )") + diagonal(10, 10, 2) + R"(, "k": 10})",
       R"([["approximation",)" + twice_I + R"(],["error2",0.0],["errorF",0.0]])"},
      {"square root", "matrix_square_root", four, R"([["sqrt",)" + twice_I + "]]"},
      {"exponential", "matrix_exponential", ones,
       R"([["exponential",)" + diagonal_json(10, "2.7182818284590438") + "]]"},
  };
  run_capability_cases(cases);
}

// Eigenvalues 1, 1, 2, 2 in a random basis keep the Jacobi iteration just above its strict stop test
// for all 100 passes; the pass-limit rule accepts the result and the check verifies the root.
TEST(MatrixSquareRoot, ClusteredEigenvaluesAnswer) {
  // Mirrored entries are written with identical digits, since the capability refuses a matrix that
  // is not symmetric. The diagonal adds up to 6 = 1 + 1 + 2 + 2, a quick test that an edited digit
  // has not changed the spectrum.
  const pack::InputMap inputs{
      {"A", py::InputMatrix{{1.8345646259305821, -0.14650667435285372, -0.05981161273367235, 0.33619172569858546},
                            {-0.14650667435285372, 1.263161771341049, 0.3994095612104777, 0.11364616240512146},
                            {-0.05981161273367235, 0.3994095612104777, 1.6412855277274594, 0.2587140758648915},
                            {0.33619172569858546, 0.11364616240512146, 0.2587140758648915, 1.2609880750009095}}}};
  // Dispatched directly instead of through the case table, because the test judges the residual
  // and pins no digits of the root.
  const pack::NativeResult result = la_dispatch("matrix_square_root", inputs);
  const auto* solved = std::get_if<pack::Solved>(&result);
  // get_if returns null when the result is anything but Solved, so a refusal must end the test
  // here, before the pointer is read.
  ASSERT_NE(solved, nullptr);
  // A NaN residual fails as well, since no comparison with NaN holds.
  EXPECT_LE(solved->residual, 1e-13);
}

}  // namespace
}  // namespace decompositions_test
}  // namespace qv::la::test
