// The vector-space capabilities end to end: each worked example, the edge cases that decide their
// answers, every refusal text, and the residual of the answer, through la_dispatch and through the
// engine's JSON entry.
#include <gtest/gtest.h>

#include <string>

#include "capability_case_support.hpp"

namespace qv::la::test {
namespace vector_spaces_dispatch_test {
namespace {

// Runs tables of requests against the vector-space capabilities, one table per test, each row
// holding a title, a capability key, the inputs as JSON and the answer or refusal text expected.
// run_capability_cases takes each whole table, so the tests share only the two refusal texts here
// and need no particular order. Null space, column space, independence and change of basis are
// expected to treat typed decimals as exact numbers, so that no rounding decides a rank.
// Gram-Schmidt needs square roots, and its answers carry float rounding with a small allowance.
const std::string kTooLarge = "refused: A may have at most 10 rows and columns";
// Both shared texts name A, so they fit only the null space and column space tests; the others
// take vectors or basis and spell out their own. The prefix marks an expected refusal, where an
// answer would start with a bracket.
const std::string kRagged = "refused: A must be rectangular (rows of equal length)";

// The recomputing checks answer exactly 0 for a correct answer, so every solved case here expects 0.
TEST(NullSpace, AnswersAndRefusals) {
  // Each basis vector belongs to one free column: that entry is 1, the other free entries are 0,
  // and each pivot entry is the negated entry of the reduced matrix. For [[1, 2, 3], [2, 4, 6]]
  // the reduced row is (1, 2, 3), so free column 1 gives (-2, 1, 0) and free column 2 gives (-3,
  // 0, 1). In [[1, 2, 3], [2, 4, 7]] the second row reduces to (0, 0, 1), which leaves only column
  // 1 free. The nullity is the number of columns less the rank, so full column rank gives 0 and an
  // empty basis.
  const CapabilityCase cases[] = {
      {"worked example: free columns 1 and 2", "null_space", R"({"A": [[1, 2, 3], [2, 4, 6]]})",
       R"([["nullity",2.0],["basis",[[-2.0,1.0,0.0],[-3.0,0.0,1.0]]]])", 0.0},
      {"one free column", "null_space", R"({"A": [[1, 0, -1], [0, 1, 2]]})",
       R"([["nullity",1.0],["basis",[[1.0,-2.0,1.0]]]])", 0.0},
      {"equal rows", "null_space", R"({"A": [[1, 1], [1, 1]]})", R"([["nullity",1.0],["basis",[[-1.0,1.0]]]])", 0.0},
      {"pivots 0 and 2", "null_space", R"({"A": [[1, 2, 3], [2, 4, 7]]})",
       R"([["nullity",1.0],["basis",[[-2.0,1.0,0.0]]]])", 0.0},
      {"full column rank: empty basis", "null_space", R"({"A": [[1, 2], [3, 4], [5, 6]]})",
       R"([["nullity",0.0],["basis",[]]])", 0.0},
      {"zero matrix: the unit vectors", "null_space", R"({"A": [[0, 0, 0], [0, 0, 0]]})",
       R"([["nullity",3.0],["basis",[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]]]])", 0.0},
      {"decimals are exact", "null_space", R"({"A": [[0.1, 0.2]]})", R"([["nullity",1.0],["basis",[[-2.0,1.0]]]])", 0.0},
      {"a negated zero is 0.0, not -0.0", "null_space", R"({"A": [[1, 0]]})",
       R"([["nullity",1.0],["basis",[[0.0,1.0]]]])", 0.0},
      {"one empty row", "null_space", R"({"A": [[]]})", R"([["nullity",0.0],["basis",[]]])", 0.0, false},
      {"10 x 10 accepted", "null_space", R"({"A": )" + diagonal(10, 10, 0) + "}",
       R"([["nullity",10.0],["basis",)" + identity_json(10) + "]]", 0.0},
      {"11 rows", "null_space", R"({"A": )" + diagonal(11, 1, 1) + "}", kTooLarge},
      {"11 columns", "null_space", R"({"A": )" + diagonal(1, 11, 1) + "}", kTooLarge},
      {"ragged rows", "null_space", R"({"A": [[1, 2], [3]]})", kRagged, 0, false},
      {"no rows", "null_space", R"({"A": []})", "refused: A must be a matrix (a list of rows)", 0, false},
      {"an infinite entry", "null_space", R"({"A": [[1, 1e999]]})", "refused: A must contain finite real numbers", 0,
       false},
  };
  // The size limit is probed on both sides: 10 x 10 is solved, while 11 x 1 and 1 x 11 are
  // refused. Those two hold only 11 entries, so the limit applies to each dimension and not to the
  // entry count.
  run_capability_cases(cases);
}

// The basis consists of columns of A itself, picked by the pivot positions. Columns of the reduced
// matrix would span a different space: for [[1, 2, 3], [2, 4, 7]] they would be (1, 0) and (0, 1),
// where the answer must be (1, 2) and (3, 7).
TEST(ColumnSpace, AnswersAndRefusals) {
  // Each inner list of an expected basis is a column of A written out as a row, so the 3 x 1
  // matrix answers [1, 2, 3] and the 1 x 3 matrix answers [1]. A zero first column cannot hold a
  // pivot, so [[0, 1], [0, 2]] must answer with its second column. In the near-dependent case the
  // determinant is 1e-10, small but not zero, so the dimension stays 2.
  const CapabilityCase cases[] = {
      {"worked example: columns 0 and 2 of A", "column_space", R"({"A": [[1, 2, 3], [2, 4, 7]]})",
       R"([["dimension",2.0],["basis",[[1.0,2.0],[3.0,7.0]]]])", 0.0},
      {"rank 1", "column_space", R"({"A": [[1, 2], [2, 4]]})", R"([["dimension",1.0],["basis",[[1.0,2.0]]]])", 0.0},
      {"the column as typed, not normalised", "column_space", R"({"A": [[2, 4], [1, 2], [3, 6]]})",
       R"([["dimension",1.0],["basis",[[2.0,1.0,3.0]]]])", 0.0},
      {"a zero first column", "column_space", R"({"A": [[0, 1], [0, 2]]})",
       R"([["dimension",1.0],["basis",[[1.0,2.0]]]])", 0.0},
      {"zero matrix", "column_space", R"({"A": [[0, 0], [0, 0]]})", R"([["dimension",0.0],["basis",[]]])", 0.0},
      {"decimals unchanged", "column_space", R"({"A": [[0.1, 0.2], [0.3, 0.4]]})",
       R"([["dimension",2.0],["basis",[[0.1,0.3],[0.2,0.4]]]])", 0.0},
      {"near dependence is not rounded away", "column_space", R"({"A": [[1, 1], [1, 1.0000000001]]})",
       R"([["dimension",2.0],["basis",[[1.0,1.0],[1.0,1.0000000001]]]])", 0.0},
      {"one row", "column_space", R"({"A": [[1, 2, 3]]})", R"([["dimension",1.0],["basis",[[1.0]]]])", 0.0},
      {"one column", "column_space", R"({"A": [[1], [2], [3]]})", R"([["dimension",1.0],["basis",[[1.0,2.0,3.0]]]])",
       0.0},
      {"one empty row", "column_space", R"({"A": [[]]})", R"([["dimension",0.0],["basis",[]]])", 0.0, false},
      {"11 rows", "column_space", R"({"A": )" + diagonal(11, 2, 1) + "}", kTooLarge},
      {"ragged rows", "column_space", R"({"A": [[1], [2, 3]]})", kRagged, 0, false},
      {"no rows", "column_space", R"({"A": []})", "refused: A must be a matrix (a list of rows)", 0, false},
      {"an infinite entry", "column_space", R"({"A": [[-1e999]]})", "refused: A must contain finite real numbers", 0,
       false},
  };
  run_capability_cases(cases);
}

// The vectors are the rows, and they are independent exactly when the rank equals their number.
// Three vectors in the plane therefore fail at rank 2, while two vectors of three entries pass at
// the same rank.
TEST(LinearIndependence, AnswersAndRefusals) {
  // In the worked example (7, 8, 9) = 2 (4, 5, 6) - (1, 2, 3), so the rank is 2. Changing the last
  // entry to 10 makes the determinant 2 + 4 - 9 = -3 and the rank 3. A single vector is
  // independent unless it is zero, and one empty vector counts as dependent because its rank 0 is
  // below 1.
  const CapabilityCase cases[] = {
      {"worked example: dependent, rank 2", "linear_independence", R"({"vectors": [[1, 2, 3], [4, 5, 6], [7, 8, 9]]})",
       R"([["independent",false],["rank",2.0]])", 0.0},
      {"the last entry 10: independent", "linear_independence", R"({"vectors": [[1, 2, 3], [4, 5, 6], [7, 8, 10]]})",
       R"([["independent",true],["rank",3.0]])", 0.0},
      {"two in the plane", "linear_independence", R"({"vectors": [[1, 0], [1, 1]]})",
       R"([["independent",true],["rank",2.0]])", 0.0},
      {"a repeated vector", "linear_independence", R"({"vectors": [[1, 1], [1, 1]]})",
       R"([["independent",false],["rank",1.0]])", 0.0},
      {"more vectors than entries", "linear_independence", R"({"vectors": [[1, 0], [0, 1], [1, 1]]})",
       R"([["independent",false],["rank",2.0]])", 0.0},
      {"a single vector", "linear_independence", R"({"vectors": [[1, 2, 3]]})",
       R"([["independent",true],["rank",1.0]])", 0.0},
      {"a single zero vector", "linear_independence", R"({"vectors": [[0, 0, 0]]})",
       R"([["independent",false],["rank",0.0]])", 0.0},
      {"fewer vectors than entries", "linear_independence", R"({"vectors": [[1, 0, 0], [0, 1, 0]]})",
       R"([["independent",true],["rank",2.0]])", 0.0},
      {"a zero vector among others", "linear_independence", R"({"vectors": [[1, 2], [0, 0]]})",
       R"([["independent",false],["rank",1.0]])", 0.0},
      // 0.1 x 2.1 - 0.7 x 0.3 is about 2.8e-17 in binary floating point; exactly it is 0.
      {"exact on decimals", "linear_independence", R"({"vectors": [[0.1, 0.7], [0.3, 2.1]]})",
       R"([["independent",false],["rank",1.0]])", 0.0},
      {"a difference in the tenth decimal", "linear_independence", R"({"vectors": [[1, 1], [1, 1.0000000001]]})",
       R"([["independent",true],["rank",2.0]])", 0.0},
      {"one empty vector", "linear_independence", R"({"vectors": [[]]})", R"([["independent",false],["rank",0.0]])",
       0.0, false},
      {"different lengths", "linear_independence", R"({"vectors": [[1, 2], [1, 2, 3]]})",
       "refused: vectors must be rectangular (rows of equal length)", 0, false},
      {"11 vectors", "linear_independence", R"({"vectors": )" + diagonal(11, 2, 1) + "}",
       "refused: vectors may have at most 10 rows and columns"},
      {"11 entries", "linear_independence", R"({"vectors": )" + diagonal(2, 11, 1) + "}",
       "refused: vectors may have at most 10 rows and columns"},
      {"no vectors", "linear_independence", R"({"vectors": []})", "refused: vectors must be a matrix (a list of rows)",
       0, false},
      {"an infinite entry", "linear_independence", R"({"vectors": [[1, 1e999]]})",
       "refused: vectors must contain finite real numbers", 0, false},
  };
  run_capability_cases(cases);
}

// The result depends on the order of the vectors: the first is only divided by its length, and
// each later one first loses its parts along those before it. In the worked example (3, 4) becomes
// (0.6, 0.8), and (1, 0) less 0.6 times that leaves (0.64, -0.48).
TEST(GramSchmidt, AnswersAndRefusals) {
  // Expected for exact dependence, whatever its cause: a multiple such as (2, 4) = 2 (1, 2), a
  // zero row, a repeated row, or more vectors than entries.
  const std::string dependent = "refused: the vectors must be linearly independent";
  // In the case that differs only in the last digit, the remainder is about (-5e-16, 5e-16), close
  // to the spacing of doubles near 1, yet its direction must still come out as (-1, 1) / sqrt 2.
  // For the scaled cases, 1e-170 squared is below the smallest double and 1e160 squared is above
  // the largest. Their last digits differ from those of the unscaled example because powers of ten
  // are not exact in binary, so each scale has its own expected text.
  const CapabilityCase cases[] = {
      // e2 = (0.64, -0.48) / 0.8: the division rounds 0.8 to 0.7999999999999999.
      {"worked example", "gram_schmidt", R"({"vectors": [[3, 4], [1, 0]]})",
       R"([["orthonormal",[[0.6,0.8],[0.7999999999999999,-0.6]]]])", 1e-15},
      // (1, 1, 0) / sqrt 2 and (1/2, -1/2, 1) / sqrt(3/2).
      {"two vectors in R^3", "gram_schmidt", R"({"vectors": [[1, 1, 0], [1, 0, 1]]})",
       R"([["orthonormal",[[0.7071067811865475,0.7071067811865475,0.0],)"
       R"([0.4082482904638631,-0.408248290463863,0.8164965809277261]]]])", 1e-15},
      {"one vector: its direction", "gram_schmidt", R"({"vectors": [[3, 4]]})", R"([["orthonormal",[[0.6,0.8]]]])", 0.0},
      {"independent only in the last digit", "gram_schmidt", R"({"vectors": [[1, 1], [1, 1.000000000000001]]})",
       R"([["orthonormal",[[0.7071067811865475,0.7071067811865475],[-0.7071067811865475,0.7071067811865475]]]])",
       1e-15},
      {"dependent", "gram_schmidt", R"({"vectors": [[1, 2], [2, 4]]})", dependent},
      {"a zero row", "gram_schmidt", R"({"vectors": [[1, 2, 3], [0, 0, 0]]})", dependent},
      {"a repeated row", "gram_schmidt", R"({"vectors": [[1, 2], [1, 2]]})", dependent},
      {"three vectors of two entries", "gram_schmidt", R"({"vectors": [[1, 0], [0, 1], [1, 1]]})", dependent},
      {"eleven vectors", "gram_schmidt", R"({"vectors": )" + diagonal(11, 11, 1) + "}",
       "refused: vectors may have at most 10 rows and columns"},
      {"different lengths", "gram_schmidt", R"({"vectors": [[1, 2], [3]]})",
       "refused: vectors must be rectangular (rows of equal length)", 0, false},
      {"an infinite entry", "gram_schmidt", R"({"vectors": [[1e999, 1]]})",
       "refused: vectors must contain finite real numbers", 0, false},
      // Vectors whose squares underflow or overflow are orthonormalised scaled near 1.
      {"vectors whose squares underflow", "gram_schmidt", R"({"vectors": [[1e-170, 1e-170]]})",
       R"([["orthonormal",[[0.7071067811865475,0.7071067811865475]]]])", 1e-15},
      {"a subnormal vector", "gram_schmidt", R"({"vectors": [[1e-308]]})", R"([["orthonormal",[[1.0]]]])", 0.0},
      {"worked example times 1e160", "gram_schmidt", R"({"vectors": [[3e160, 4e160], [1e160, 0]]})",
       R"([["orthonormal",[[0.6,0.8],[0.8000000000000002,-0.6000000000000001]]]])", 1e-15},
      {"worked example times 1e-170", "gram_schmidt", R"({"vectors": [[3e-170, 4e-170], [1e-170, 0]]})",
       R"([["orthonormal",[[0.6,0.7999999999999999],[0.7999999999999999,-0.5999999999999999]]]])", 1e-15},
  };
  run_capability_cases(cases);
}

// The basis vectors are the rows, and the coordinates c satisfy c1 row1 + c2 row2 + ... = v. For
// rows (1, 1) and (1, -1) with v = (3, 1) that gives 2 (1, 1) + 1 (1, -1).
TEST(ChangeOfBasis, AnswersAndRefusals) {
  const std::string dependent = "refused: the basis vectors are linearly dependent, so they are not a basis";
  // The worked example is a symmetric matrix and would pass even if rows and columns were swapped;
  // the triangular one would not. Its last entry gives c3 = 4, then c2 = 3 - 4 = -1 and c1 = 2 + 1
  // - 4 = -1, whereas reading the basis by columns would give (2, 1, 1). In the 10 x 10 case the
  // coordinates are the entries 0 to 9 of v halved by the diagonal of 2.
  const CapabilityCase cases[] = {
      {"worked example", "change_of_basis", R"({"basis": [[1, 1], [1, -1]], "v": [3, 1]})",
       R"([["coordinates",[2.0,1.0]]])", 0.0},
      {"a triangular basis of R^3", "change_of_basis", R"({"basis": [[1, 0, 0], [1, 1, 0], [1, 1, 1]], "v": [2, 3, 4]})",
       R"([["coordinates",[-1.0,-1.0,4.0]]])", 0.0},
      // Floating-point division would give 2.9999999999999996 for the first coordinate.
      {"exact before the conversion", "change_of_basis", R"({"basis": [[0.1, 0], [0, 0.1]], "v": [0.3, 0.7]})",
       R"([["coordinates",[3.0,7.0]]])"},
      {"1 x 1", "change_of_basis", R"({"basis": [[2]], "v": [3]})", R"([["coordinates",[1.5]]])", 0.0},
      {"10 x 10", "change_of_basis", R"({"basis": )" + diagonal(10, 10, 2) + R"(, "v": )" + ramp(10) + "}",
       R"([["coordinates",[0.0,0.5,1.0,1.5,2.0,2.5,3.0,3.5,4.0,4.5]]])", 0.0},
      {"dependent", "change_of_basis", R"({"basis": [[1, 2], [2, 4]], "v": [3, 1]})", dependent},
      {"a zero row", "change_of_basis", R"({"basis": [[1, 2], [0, 0]], "v": [3, 1]})", dependent},
      {"two equal rows", "change_of_basis", R"({"basis": [[1, 0, 0], [1, 1, 1], [1, 1, 1]], "v": [2, 3, 4]})",
       dependent},
      {"v too long", "change_of_basis", R"({"basis": [[1, 1], [1, -1]], "v": [3, 1, 0]})",
       "refused: v must have exactly 2 entries"},
      {"empty v", "change_of_basis", R"({"basis": [[1, 1], [1, -1]], "v": []})", "refused: v needs at least 1 entries"},
      {"not square", "change_of_basis", R"({"basis": [[1, 0, 0], [0, 1, 0]], "v": [1, 2]})",
       "refused: basis must be square"},
      {"11 x 11", "change_of_basis", R"({"basis": )" + diagonal(11, 11, 1) + R"(, "v": )" + ramp(11) + "}",
       "refused: basis may have at most 10 rows and columns"},
      {"no basis rows", "change_of_basis", R"({"basis": [], "v": [1]})",
       "refused: basis must be a matrix (a list of rows)", 0, false},
      {"ragged basis", "change_of_basis", R"({"basis": [[1, 0], [1]], "v": [1, 2]})",
       "refused: basis must be rectangular (rows of equal length)", 0, false},
      {"an infinite basis entry", "change_of_basis", R"({"basis": [[1e999]], "v": [1]})",
       "refused: basis must contain finite real numbers", 0, false},
      {"v given as a matrix", "change_of_basis", R"({"basis": [[1]], "v": [[1]]})", "refused: v must be a list of numbers",
       0, false},
      {"an infinite v entry", "change_of_basis", R"({"basis": [[1]], "v": [1e999]})",
       "refused: v must contain finite real numbers", 0, false},
  };
  // An empty v gets the text about a minimum of 1 entry and not the one about exactly 2, so
  // emptiness is reported ahead of a wrong length. Two independent vectors of three entries are
  // refused for shape, since a basis needs as many vectors as entries.
  run_capability_cases(cases);
}

}  // namespace
}  // namespace vector_spaces_dispatch_test
}  // namespace qv::la::test
