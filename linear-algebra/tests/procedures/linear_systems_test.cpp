// The direct linear-system capabilities run as the dispatcher runs them: answers with their
// residuals, every refusal text, decimals read exactly, and each check shown to withhold a wrong
// answer handed straight to it.
#include "procedures/systems/linear_systems.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capability_test_support.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace linear_systems_test {
namespace {

using py::InputMatrix;
using py::PyResult;
using py::Value;
using Vector = std::vector<double>;

// The names in braces match the keys of the input maps in the cases below, so renaming an input
// means changing both. These constants live at namespace scope because the case tables hold
// pointers to them.
const CapabilityUnderTest kSolve{{"A", "b"}, la_solve_linear_system_compute, la_solve_linear_system_check};
const CapabilityUnderTest kCramer2{{"A", "b"}, la_solve_2x2_system_compute, la_solve_2x2_system_check};
// The 3 x 3 solver is paired with the 2 x 2 check on purpose: one check serves both sizes, so a
// change to it must keep working for three unknowns as well.
const CapabilityUnderTest kCramer3{{"A", "b"}, la_solve_3x3_system_compute, la_solve_2x2_system_check};
const CapabilityUnderTest kRref{{"A"}, la_rref_compute, la_rref_check};
const CapabilityUnderTest kClassify{
    {"A", "b"}, la_linear_system_classification_compute, la_linear_system_classification_check};
// Four separate diagonals replace the matrix here. For n unknowns, sub and sup hold n - 1 entries
// while diag and d hold n, as in the worked example with 2, 3, 2 and 3 entries.
const CapabilityUnderTest kThomas{
    {"sub", "diag", "sup", "d"}, la_tridiagonal_solve_compute, la_tridiagonal_solve_check};

// Gives a square matrix whose solution can be read off, so the size-limit cases need no long
// arithmetic: with diagonal 2 and a right-hand side of ones, each unknown is 0.5.
InputMatrix identity_scaled(std::size_t n, double diagonal) {
  InputMatrix m(n, Vector(n, 0.0));
  for (std::size_t k = 0; k < n; ++k) m[k][k] = diagonal;
  return m;
}

// Spells the n x n identity the way the expected texts print a matrix, without spaces and with one
// decimal: n = 2 gives [[1.0,0.0],[0.0,1.0]]. A change in how outputs are printed must be followed
// here.
std::string identity_json(std::size_t n) {
  std::string text = "[";
  for (std::size_t r = 0; r < n; ++r) {
    // The comma goes before a row and not after it, so the first row gets none and the list has no
    // trailing comma. The entries inside a row are joined in the same way.
    text += r ? ",[" : "[";
    for (std::size_t c = 0; c < n; ++c) text += std::string(c ? "," : "") + (r == c ? "1.0" : "0.0");
    text += "]";
  }
  return text + "]";
}

// One row of a table: the inputs go through the chosen capability, and the text that comes out
// must equal the expected one. The capability is held by pointer, so it has to outlive the table.
struct Case {
  const char* name;
  const CapabilityUnderTest* capability;
  pack::InputMap inputs;
  std::string expected;
  double residual = kPasses;  // exact residual expected, or kPasses; refusals ignore it
};

// Shared driver for the answer tables: it computes, checks and then compares both the printed text
// and the residual, so one row covers the answer and the check's opinion of it.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The assertions run inside a helper, where the failing line is the same for all rows. The
    // trace adds the row's name to the message, which is what tells the rows apart.
    SCOPED_TRACE(c.name);
    expect_answer(run_capability(*c.capability, c.inputs), c.expected, c.residual);
  }
}

// In the worked example 2x + y = 3 and x + 3y = 5 have determinant 5, so x = (9 - 5)/5 = 0.8 and y
// = (10 - 3)/5 = 1.4. The case with a zero first pivot has a perfectly good solution, (3, 2),
// which elimination reaches only by exchanging rows.
TEST(SolveLinearSystem, AnswersAndRefusals) {
  // The solver does not tell apart a system with many solutions from one with none: right-hand
  // sides (3, 6) and (3, 7) over the same singular matrix both get this text. Telling them apart
  // is left to the classification capability.
  const std::string singular = "Refused the system has no unique solution (the coefficient matrix is singular)";
  // Several rows break two rules at once to fix the order of refusals. An 11 x 12 matrix is both
  // too large and not square, and squareness is reported; a ragged A with an empty b is refused
  // for A. With b and x both zero the residual's scale is zero too, and the result must still be 0
  // and not NaN.
  run_cases({
      {"worked example", &kSolve, {{"A", InputMatrix{{2, 1}, {1, 3}}}, {"b", Vector{3, 5}}}, "solution=[0.8,1.4]"},
      {"1 x 1", &kSolve, {{"A", InputMatrix{{4}}}, {"b", Vector{2}}}, "solution=[0.5]", 0.0},
      {"0.1 read as 1/10",
       &kSolve,
       {{"A", InputMatrix{{0.1, 0}, {0, 1}}}, {"b", Vector{0.3, 2}}},
       "solution=[3.0,2.0]"},
      {"zero first pivot",
       &kSolve,
       {{"A", InputMatrix{{0, 1}, {1, 0}}}, {"b", Vector{2, 3}}},
       "solution=[3.0,2.0]",
       0.0},
      {"1/3 rounded once", &kSolve, {{"A", InputMatrix{{3}}}, {"b", Vector{1}}}, "solution=[0.3333333333333333]"},
      {"zero right-hand side: the floor 1e-300",
       &kSolve,
       {{"A", InputMatrix{{2, 1}, {1, 3}}}, {"b", Vector{0, 0}}},
       "solution=[0.0,0.0]",
       0.0},
      {"10 x 10 answers",
       &kSolve,
       {{"A", identity_scaled(10, 2)}, {"b", Vector(10, 1)}},
       "solution=[0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5]",
       0.0},
      {"a solution no float holds",
       &kSolve,
       {{"A", InputMatrix{{1e-300, 0}, {0, 1e-300}}}, {"b", Vector{1e300, 1}}},
       "Refused with these inputs, solution comes out at about 1e600, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"singular consistent", &kSolve, {{"A", InputMatrix{{1, 2}, {2, 4}}}, {"b", Vector{3, 6}}}, singular},
      {"singular inconsistent", &kSolve, {{"A", InputMatrix{{1, 2}, {2, 4}}}, {"b", Vector{3, 7}}}, singular},
      {"b too long",
       &kSolve,
       {{"A", InputMatrix{{1, 2}, {3, 4}}}, {"b", Vector{3, 6, 9}}},
       "Refused b must have exactly 2 entries"},
      {"b empty", &kSolve, {{"A", InputMatrix{{1, 2}, {3, 4}}}, {"b", Vector{}}}, "Refused b needs at least 1 entries"},
      {"not square",
       &kSolve,
       {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}}}, {"b", Vector{1, 2}}},
       "Refused A must be square"},
      {"11 x 11",
       &kSolve,
       {{"A", identity_scaled(11, 1)}, {"b", Vector(11, 1)}},
       "Refused A may have at most 10 rows and columns"},
      {"11 x 12: square first",
       &kSolve,
       {{"A", InputMatrix(11, Vector(12, 1))}, {"b", Vector(11, 1)}},
       "Refused A must be square"},
      {"NaN in A",
       &kSolve,
       {{"A", InputMatrix{{1, kNan}, {0, 1}}}, {"b", Vector{1, 1}}},
       "Refused A must contain finite real numbers"},
      {"infinity in b",
       &kSolve,
       {{"A", InputMatrix{{1, 0}, {0, 1}}}, {"b", Vector{1, kInf}}},
       "Refused b must contain finite real numbers"},
      {"A refused before b",
       &kSolve,
       {{"A", InputMatrix{{1, 2}, {3}}}, {"b", Vector{}}},
       "Refused A must be rectangular (rows of equal length)"},
  });
}

// Worked example: det = 2·(-1) - 3·1 = -5, x = (7·(-1) - 3·1)/(-5) = 2 and y = (2·1 - 7·1)/(-5) =
// 1. The determinant is an output of its own, so both it and the solution must be representable as
// floats.
TEST(CramerSystems, AnswersAndRefusals) {
  // The wording differs from the elimination solver's refusal although the condition is the same,
  // so the two texts are kept apart. It too covers consistent and inconsistent systems alike.
  const std::string zero_det =
      "Refused the determinant of the coefficient matrix is 0: the system has no unique solution";
  // In the two determinant cases the solution itself would fit: 1e-200 on the diagonal gives
  // unknowns of 1e200, and 1e200 gives unknowns of 1e-200. The refusal comes from det alone, at
  // 1e-400 or 1e400. In the case before them det is a harmless 1e-300 and the first unknown,
  // 1e300/1e-300, is what overflows.
  run_cases({
      {"2 x 2 worked example",
       &kCramer2,
       {{"A", InputMatrix{{2, 3}, {1, -1}}}, {"b", Vector{7, 1}}},
       "solution=[2.0,1.0] det=-5.0",
       0.0},
      {"3 x 3 worked example",
       &kCramer3,
       {{"A", InputMatrix{{1, 1, 1}, {2, -1, 1}, {1, 2, -1}}}, {"b", Vector{6, 3, 2}}},
       "solution=[1.0,2.0,3.0] det=7.0",
       0.0},
      {"3 x 3 documented form",
       &kCramer3,
       {{"A", InputMatrix{{1, 1, 1}, {0, 2, 5}, {2, 5, -1}}}, {"b", Vector{6, -4, 27}}},
       "solution=[5.0,3.0,-2.0] det=-21.0"},
      {"halves", &kCramer2, {{"A", InputMatrix{{1, 3}, {2, 4}}}, {"b", Vector{1, 1}}}, "solution=[-0.5,0.5] det=-2.0"},
      {"eighths",
       &kCramer2,
       {{"A", InputMatrix{{3, 1}, {1, 3}}}, {"b", Vector{1, 0}}},
       "solution=[0.375,-0.125] det=8.0"},
      {"quarters",
       &kCramer2,
       {{"A", InputMatrix{{3, 1}, {1, 3}}}, {"b", Vector{1, 1}}},
       "solution=[0.25,0.25] det=8.0"},
      // Float arithmetic would give det -0.020000000000000004; the exact -1/50 converts to -0.02.
      {"decimals exact",
       &kCramer2,
       {{"A", InputMatrix{{0.1, 0.2}, {0.3, 0.4}}}, {"b", Vector{0.5, 1.1}}},
       "solution=[1.0,2.0] det=-0.02"},
      {"singular consistent", &kCramer2, {{"A", InputMatrix{{1, 1}, {2, 2}}}, {"b", Vector{2, 4}}}, zero_det},
      {"singular inconsistent 3 x 3",
       &kCramer3,
       {{"A", InputMatrix{{1, 1, 1}, {1, 1, 1}, {1, -1, 0}}}, {"b", Vector{1, 2, 0}}},
       zero_det},
      {"3 x 3 given to 2 x 2",
       &kCramer2,
       {{"A", identity_scaled(3, 1)}, {"b", Vector{1, 2, 3}}},
       "Refused A must have 2 rows"},
      {"2 x 2 given to 3 x 3",
       &kCramer3,
       {{"A", identity_scaled(2, 1)}, {"b", Vector{1, 2}}},
       "Refused A must have 3 rows"},
      {"2 x 3: square before rows",
       &kCramer2,
       {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}}}, {"b", Vector{1, 2}}},
       "Refused A must be square"},
      {"a solution no float holds",
       &kCramer2,
       {{"A", InputMatrix{{1e-300, 0}, {0, 1}}}, {"b", Vector{1e300, 1}}},
       "Refused with these inputs, solution comes out at about 1e600, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"a determinant no float holds, tiny",
       &kCramer2,
       {{"A", InputMatrix{{1e-200, 0}, {0, 1e-200}}}, {"b", Vector{1, 1}}},
       "Refused with these inputs, det comes out at about 1e-400, smaller than the smallest number this program can "
       "represent (about 5e-324): it is effectively zero"},
      {"a determinant no float holds, huge",
       &kCramer2,
       {{"A", InputMatrix{{1e200, 0}, {0, 1e200}}}, {"b", Vector{1, 1}}},
       "Refused with these inputs, det comes out at about 1e400, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"b too long",
       &kCramer2,
       {{"A", InputMatrix{{2, 3}, {1, -1}}}, {"b", Vector{1, 2, 3}}},
       "Refused b must have exactly 2 entries"},
  });
}

// Worked example: subtracting 4 and 7 times row 1 leaves (0, -3, -6) and (0, -6, -12). Scaling the
// first of these gives (0, 1, 2), which clears the last row and turns row 1 into (1, 0, -1), hence
// rank 2.
TEST(Rref, AnswersAndRefusals) {
  // Pivot columns are counted from 1 and printed as floats, so [[0,1],[0,0]] reports [2.0], and a
  // zero matrix reports an empty list. The matrix need not be square, but the limit of 10 holds
  // for rows and columns separately: 11 x 2 and 1 x 11 are both refused. Exact decimals matter for
  // the rank, since the second row must vanish completely when twice the first is taken away.
  run_cases({
      {"worked example",
       &kRref,
       {{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}},
       "rref=[[1.0,0.0,-1.0],[0.0,1.0,2.0],[0.0,0.0,0.0]] pivot_columns=[1.0,2.0] rank=2.0",
       0.0},
      {"wide",
       &kRref,
       {{"A", InputMatrix{{2, 4, 6}, {1, 3, 5}}}},
       "rref=[[1.0,0.0,-1.0],[0.0,1.0,2.0]] pivot_columns=[1.0,2.0] rank=2.0",
       0.0},
      {"zero matrix",
       &kRref,
       {{"A", InputMatrix{{0, 0}, {0, 0}}}},
       "rref=[[0.0,0.0],[0.0,0.0]] pivot_columns=[] rank=0.0",
       0.0},
      {"a column without pivot skipped",
       &kRref,
       {{"A", InputMatrix{{0, 1}, {0, 0}}}},
       "rref=[[0.0,1.0],[0.0,0.0]] pivot_columns=[2.0] rank=1.0",
       0.0},
      {"tall",
       &kRref,
       {{"A", InputMatrix{{1, 2}, {2, 4}, {3, 6}}}},
       "rref=[[1.0,2.0],[0.0,0.0],[0.0,0.0]] pivot_columns=[1.0] rank=1.0",
       0.0},
      {"decimals exact: rank 1",
       &kRref,
       {{"A", InputMatrix{{0.1, 0.2}, {0.2, 0.4}}}},
       "rref=[[1.0,2.0],[0.0,0.0]] pivot_columns=[1.0] rank=1.0",
       0.0},
      {"identity",
       &kRref,
       {{"A", InputMatrix{{3, 1}, {1, 2}}}},
       "rref=[[1.0,0.0],[0.0,1.0]] pivot_columns=[1.0,2.0] rank=2.0",
       0.0},
      {"thirds rounded once",
       &kRref,
       {{"A", InputMatrix{{3, 1, 1}}}},
       "rref=[[1.0,0.3333333333333333,0.3333333333333333]] pivot_columns=[1.0] rank=1.0",
       0.0},
      {"10 x 10 answers",
       &kRref,
       {{"A", identity_scaled(10, 5)}},
       "rref=" + identity_json(10) + " pivot_columns=[1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,10.0] rank=10.0",
       0.0},
      {"an entry no float holds",
       &kRref,
       {{"A", InputMatrix{{1e-300, 1e300}}}},
       "Refused with these inputs, rref comes out at about 1e600, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"11 x 2", &kRref, {{"A", InputMatrix(11, Vector(2, 1))}}, "Refused A may have at most 10 rows and columns"},
      {"1 x 11", &kRref, {{"A", InputMatrix(1, Vector(11, 1))}}, "Refused A may have at most 10 rows and columns"},
      {"not a matrix", &kRref, {{"A", Vector{1, 2}}}, "Refused A must be a matrix (a list of rows)"},
  });
}

// The verdict follows from two ranks and the number of unknowns. If appending b raises the rank
// there is no solution; if the ranks agree and equal the number of columns the solution is unique;
// if they agree but fall short, some unknown is free. For (1, 1 | 2) and (2, 2 | 5), elimination
// leaves (0, 0 | 1), so the ranks are 1 and 2.
TEST(LinearSystemClassification, AnswersAndRefusals) {
  // Unlike the solvers, this capability answers for singular and non-square systems. With rows (1,
  // 0), (0, 1) and (1, 1), the third equation asks for 1 + 2: a right-hand side of 3 agrees and
  // gives a unique solution, while 4 contradicts it and lifts the augmented rank to 3.
  run_cases({
      {"worked example",
       &kClassify,
       {{"A", InputMatrix{{1, 1}, {2, 2}}}, {"b", Vector{2, 5}}},
       "solutions=\"none\" rank_A=1.0 rank_augmented=2.0",
       0.0},
      {"dependent",
       &kClassify,
       {{"A", InputMatrix{{1, 1}, {2, 2}}}, {"b", Vector{2, 4}}},
       "solutions=\"infinitely many\" rank_A=1.0 rank_augmented=1.0",
       0.0},
      {"unique",
       &kClassify,
       {{"A", InputMatrix{{2, 1}, {1, 3}}}, {"b", Vector{3, 5}}},
       "solutions=\"unique\" rank_A=2.0 rank_augmented=2.0",
       0.0},
      {"underdetermined",
       &kClassify,
       {{"A", InputMatrix{{1, 1, 1}, {1, -1, 0}}}, {"b", Vector{1, 0}}},
       "solutions=\"infinitely many\" rank_A=2.0 rank_augmented=2.0",
       0.0},
      {"overdetermined consistent",
       &kClassify,
       {{"A", InputMatrix{{1, 0}, {0, 1}, {1, 1}}}, {"b", Vector{1, 2, 3}}},
       "solutions=\"unique\" rank_A=2.0 rank_augmented=2.0",
       0.0},
      {"overdetermined inconsistent",
       &kClassify,
       {{"A", InputMatrix{{1, 0}, {0, 1}, {1, 1}}}, {"b", Vector{1, 2, 4}}},
       "solutions=\"none\" rank_A=2.0 rank_augmented=3.0",
       0.0},
      {"zero system",
       &kClassify,
       {{"A", InputMatrix{{0, 0}}}, {"b", Vector{0}}},
       "solutions=\"infinitely many\" rank_A=0.0 rank_augmented=0.0",
       0.0},
      {"zero matrix, nonzero b",
       &kClassify,
       {{"A", InputMatrix{{0, 0}}}, {"b", Vector{1}}},
       "solutions=\"none\" rank_A=0.0 rank_augmented=1.0",
       0.0},
      // Read exactly, (0.3, 0.6 | 0.9) is three times (0.1, 0.2 | 0.3).
      {"decimals exact",
       &kClassify,
       {{"A", InputMatrix{{0.1, 0.2}, {0.3, 0.6}}}, {"b", Vector{0.3, 0.9}}},
       "solutions=\"infinitely many\" rank_A=1.0 rank_augmented=1.0",
       0.0},
      {"b too short",
       &kClassify,
       {{"A", InputMatrix{{1, 1}, {2, 2}}}, {"b", Vector{2}}},
       "Refused b must have exactly 2 entries"},
      {"11 rows",
       &kClassify,
       {{"A", InputMatrix(11, Vector(2, 1))}, {"b", Vector(11, 1)}},
       "Refused A may have at most 10 rows and columns"},
  });
}

// Covers the length rules as well as the arithmetic: between 2 and 200 diagonal entries, with the
// other three lists measured against diag. In the worked example all unknowns are 1, since 4 + 1 =
// 5, 1 + 4 + 1 = 6 and 1 + 4 = 5.
TEST(TridiagonalSolve, AnswersAndRefusals) {
  // The method exchanges no rows, so this text does not mean that the matrix is singular. Diagonal
  // (0, 0) with ones beside it is solvable by (1, 1), yet it is refused at the first pivot. With
  // ones everywhere, the second pivot is 1 - 1·1/1 = 0.
  const std::string zero_pivot =
      "Refused a zero pivot arises: the Thomas algorithm needs nonzero pivots (e.g. a diagonally dominant matrix)";
  // The four parameters share one type, so a swapped argument compiles without complaint. The
  // order is sub, diag, sup, d, matching the capability's list of names.
  auto system = [](Vector sub, Vector diag, Vector sup, Vector d) {
    return pack::InputMap{
        {"sub", std::move(sub)}, {"diag", std::move(diag)}, {"sup", std::move(sup)}, {"d", std::move(d)}};
  };
  // Length complaints have an order too. When sub and sup are both one entry short, sub is named;
  // when a single diagonal entry is given, diag is refused for its own minimum.
  run_cases({
      {"worked example", &kThomas, system({1, 1}, {4, 4, 4}, {1, 1}, {5, 6, 5}), "solution=[1.0,1.0,1.0]", 0.0},
      {"documented form n = 4", &kThomas, system({-1, -1, -1}, {2, 2, 2, 2}, {-1, -1, -1}, {1, 0, 0, 1}),
       "solution=[1.0,1.0,1.0,1.0]", 0.0},
      {"n = 2", &kThomas, system({1}, {2, 2}, {1}, {3, 3}), "solution=[1.0,1.0]", 0.0},
      {"decimals exact", &kThomas, system({0}, {0.1, 0.1}, {0}, {0.3, 0.3}), "solution=[3.0,3.0]"},
      {"200 entries accepted", &kThomas, system(Vector(199, 0), Vector(200, 2), Vector(199, 0), Vector(200, 1)),
       "solution=[" +
           [] {
             // Each equation in this case is 2x = 1 with no neighbours, so the answer is 200
             // copies of 0.5. Building the text in a lambda called on the spot keeps it inside the
             // table row.
             std::string s;
             for (int k = 0; k < 200; ++k) s += k ? ",0.5" : "0.5";
             return s;
           }() +
           "]",
       0.0},
      {"a solution no float holds", &kThomas, system({0}, {1e-300, 1}, {0}, {1e300, 1}),
       "Refused with these inputs, solution comes out at about 1e600, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"201 entries", &kThomas, system(Vector(200, 0), Vector(201, 2), Vector(200, 0), Vector(201, 1)),
       "Refused diag allows at most 200 entries"},
      {"one diagonal entry", &kThomas, system({}, {4}, {}, {1}), "Refused diag needs at least 2 entries"},
      {"sup one too long", &kThomas, system({1, 1}, {4, 4, 4}, {1, 1, 1}, {5, 6, 5}),
       "Refused sup must have exactly 2 entries"},
      {"d one too short", &kThomas, system({1, 1}, {4, 4, 4}, {1, 1}, {5, 6}), "Refused d must have exactly 3 entries"},
      {"sub reported before sup", &kThomas, system({1}, {4, 4, 4}, {1}, {5, 6, 5}),
       "Refused sub must have exactly 2 entries"},
      {"NaN on the diagonal", &kThomas, system({1}, {kNan, 4}, {1}, {5, 6}),
       "Refused diag must contain finite real numbers"},
      {"zero first pivot, nonsingular", &kThomas, system({1}, {0, 0}, {1}, {1, 1}), zero_pivot},
      {"singular: zero second pivot", &kThomas, system({1}, {1, 1}, {1}, {1, 1}), zero_pivot},
  });
}

// Calls the residual helper directly with dictionaries and not through a capability, so the number
// it returns can be compared with one worked out by hand.
TEST(CheckSolutionResidual, MeasuresTheClaimAgainstTheSystem) {
  // The list is taken by value so that its entries can be moved into the dictionary; the plain
  // string keys become string values on the way.
  auto dict = [](std::vector<std::pair<std::string, Value>> items) {
    std::vector<std::pair<Value, Value>> entries;
    for (auto& [key, value] : items) entries.emplace_back(py::make_str(key), std::move(value));
    return py::make_dict(std::move(entries));
  };
  auto list = [](std::initializer_list<double> xs) {
    std::vector<Value> items;
    for (double x : xs) items.push_back(Value::float64(x));
    return py::make_list(std::move(items));
  };
  // The same system as the solver's worked example, with solution (0.8, 1.4), here as nested lists
  // in a dictionary because the helper takes no input map.
  const Value system = dict({{"A", py::make_list({list({2, 1}), list({1, 3})})}, {"b", list({3, 5})}});
  struct Residual {
    const char* name;
    Value claimed;
    double expected;  // exact, or kPasses
  };
  // |(0.8, 1.5) A - b| = |(0.1, 0.3)|, over |A|_F |x| + |b| = sqrt(15) sqrt(2.89) + sqrt(34).
  const double off_by_a_tenth = 0.0254713785996924;
  // A claim of the wrong length is an answer that fails, not an error: it gets residual 1, whether
  // an entry is missing or one too many is present, even if the extra entry is 0.
  const Residual cases[] = {
      {"the answer", list({0.8, 1.4}), kPasses},
      {"one entry off", list({0.8, 1.5}), off_by_a_tenth},
      {"too short", list({0.8}), 1.0},
      {"too long", list({0.8, 1.4, 0}), 1.0},
  };
  for (const Residual& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument names the key under which the claimed solution is looked up.
    PyResult r = la_check_solution_residual(system, dict({{"solution", c.claimed}}), py::make_str("solution"));
    // This must be a fatal assertion: the lines below read the value through r, which is undefined
    // if it holds an error.
    ASSERT_TRUE(r);
    if (c.expected == kPasses) {
      // The exact solution is not made of binary fractions, so even the right answer may leave a
      // rounding residue. The test therefore asks for a tiny residual and not for zero.
      EXPECT_LE(r->float_value(), 1e-16);
    } else {
      EXPECT_NEAR(r->float_value(), c.expected, 1e-15);
    }
  }
  // A missing key makes the helper itself return an error. The solver's check behaves differently,
  // as the table of wrong answers shows: there a dictionary without the solution yields residual
  // 1.
  EXPECT_FALSE(la_check_solution_residual(system, dict({}), py::make_str("solution")));
}

// A claim and the check it is given to. No compute function takes part, so these rows show what a
// check does when the solver has gone wrong.
struct WrongAnswer {
  const char* name;
  CheckFn check;
  pack::InputMap inputs;
  std::vector<std::pair<std::string, Value>> claimed;
  double residual;  // exact, or -2 for "above the bound"
};

// Makes float entries even from whole-number literals, which suits pivot columns and ranks as
// well, since those outputs are floats too.
Value floats(std::initializer_list<double> xs) {
  std::vector<Value> items;
  for (double x : xs) items.push_back(Value::float64(x));
  return py::make_list(std::move(items));
}

// A check that passed everything would go unnoticed in the tables of right answers. These rows
// fail if a check stops looking at one of the outputs, because most of them keep the other outputs
// right.
TEST(LinearSystemChecks, WithholdWrongAnswers) {
  const pack::InputMap system{{"A", InputMatrix{{2, 1}, {1, 3}}}, {"b", Vector{3, 5}}};
  const pack::InputMap cramer{{"A", InputMatrix{{2, 3}, {1, -1}}}, {"b", Vector{7, 1}}};
  const pack::InputMap rref{{"A", InputMatrix{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}};
  const pack::InputMap classify{{"A", InputMatrix{{1, 1}, {2, 2}}}, {"b", Vector{2, 5}}};
  const pack::InputMap thomas{
      {"sub", Vector{1, 1}}, {"diag", Vector{4, 4, 4}}, {"sup", Vector{1, 1}}, {"d", Vector{5, 6, 5}}};
  // The correct reduced form, shared by the rows that falsify only the pivot columns or only the
  // rank, so their residual cannot come from the matrix.
  const Value rref_rows = py::make_list({floats({1, 0, -1}), floats({0, 1, 2}), floats({0, 0, 0})});
  // A marker for rows where the exact residual is not pinned. It cannot clash with a real
  // expectation, as the residuals listed in the table are positive.
  constexpr double kAbove = -2.0;
  // The exact residuals fit a difference divided by the larger magnitude: det 5 against -5 gives
  // 10/5 = 2, an entry 3 against 2 gives 1/3, rank 2 against 1 gives 1/2. Pivots (0, 1) against
  // (1, 2) give 1/1 and 1/2, and the larger counts. A wrong length, a missing or mistyped output,
  // a NaN or a wrong verdict gives 1.
  const WrongAnswer cases[] = {
      {"solution off", la_solve_linear_system_check, system, {{"solution", floats({0.8, 1.5})}}, kAbove},
      {"solution missing", la_solve_linear_system_check, system, {{"x", floats({0.8, 1.4})}}, 1.0},
      {"solution not a list", la_solve_linear_system_check, system, {{"solution", Value::float64(0.8)}}, 1.0},
      {"Cramer: solution right, det wrong",
       la_solve_2x2_system_check,
       cramer,
       {{"solution", floats({2, 1})}, {"det", Value::float64(5.0)}},
       2.0},
      {"Cramer: det right, solution wrong",
       la_solve_2x2_system_check,
       cramer,
       {{"solution", floats({1, 2})}, {"det", Value::float64(-5.0)}},
       kAbove},
      // A NaN determinant beside a right solution must not pass as the smaller deviation.
      {"Cramer: NaN det",
       la_solve_2x2_system_check,
       cramer,
       {{"solution", floats({2, 1})}, {"det", Value::float64(kNan)}},
       1.0},
      {"rref: one entry",
       la_rref_check,
       rref,
       {{"rref", py::make_list({floats({1, 0, -1}), floats({0, 1, 3}), floats({0, 0, 0})})},
        {"pivot_columns", floats({1, 2})},
        {"rank", Value::float64(2)}},
       1.0 / 3.0},
      {"rref: 0-based pivots",
       la_rref_check,
       rref,
       {{"rref", rref_rows}, {"pivot_columns", floats({0, 1})}, {"rank", Value::float64(2)}},
       1.0},
      {"rref: a pivot missing",
       la_rref_check,
       rref,
       {{"rref", rref_rows}, {"pivot_columns", floats({1})}, {"rank", Value::float64(2)}},
       1.0},
      {"rref: rank wrong",
       la_rref_check,
       rref,
       {{"rref", rref_rows}, {"pivot_columns", floats({1, 2})}, {"rank", Value::float64(3)}},
       1.0 / 3.0},
      {"classification: the wrong verdict",
       la_linear_system_classification_check,
       classify,
       {{"solutions", py::make_str("unique")}, {"rank_A", Value::float64(1)}, {"rank_augmented", Value::float64(2)}},
       1.0},
      {"classification: a rank wrong",
       la_linear_system_classification_check,
       classify,
       {{"solutions", py::make_str("none")}, {"rank_A", Value::float64(2)}, {"rank_augmented", Value::float64(2)}},
       0.5},
      {"Thomas: one entry off", la_tridiagonal_solve_check, thomas, {{"solution", floats({1, 1.5, 1})}}, kAbove},
      {"Thomas: too short", la_tridiagonal_solve_check, thomas, {{"solution", floats({1, 1})}}, 1.0},
  };
  for (const WrongAnswer& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<Value, Value>> entries;
    for (const auto& [key, value] : c.claimed) entries.emplace_back(py::make_str(key), value);
    const pack::NativeResult result = c.check(py::make_dict(std::move(entries)), c.inputs);
    // A wrong claim still comes back as Solved; what marks it as wrong is the residual it carries.
    // The assertion is fatal because the residual is read from that alternative next.
    ASSERT_TRUE(std::holds_alternative<pack::Solved>(result));
    if (c.residual == kAbove) {
      EXPECT_GT(residual_of(result), 1e-9);
    } else {
      EXPECT_DOUBLE_EQ(residual_of(result), c.residual);
    }
  }
}

// The componentwise backward error sees a wrong component of a row far below the largest, which
// the normwise residual cannot, and it is the same for a system whose rows and unknowns are scaled
// by powers of two, at any size.
TEST(LinearSystemChecks, MeasureEachRowOnItsOwnScale) {
  // Bounds replace a single expected value, so one row can ask for a range and another, with both
  // bounds equal, for an exact result. This local type hides the Case declared above.
  struct Case {
    const char* name;
    InputMatrix A;
    Vector b;
    Vector x;
    double at_least;
    double at_most;
  };
  // Multiplying by a power of two changes only the exponent, so the scaled system is free of
  // rounding and must give the same residual. The squares, near 2^1800, would not fit in a double.
  const double big = 0x1p900;
  const double small = 0x1p-900;
  // A row's error is divided by that row's own |A||x| + |b|, and the worst row counts. With x_0 =
  // 1.000001e-200 the first row is off by 1e-6 of about 2, hence 5e-7. For x = (1, 2.5), row 0
  // gives 0.5/12.5 and row 1 gives 2.5/(2 + 12.5 + 12), which is larger. A row of zeros counts as
  // 0, not as 0/0.
  const Case cases[] = {
      {"diagonal, exact", {{1e200, 0}, {0, 1e-200}}, {1, 1}, {1e-200, 1e200}, 0.0, 1e-16},
      {"diagonal, small component lost", {{1e200, 0}, {0, 1e-200}}, {1, 1}, {0.0, 1e200}, 1.0, 1.0},
      {"diagonal, small component 1e-6 off", {{1e200, 0}, {0, 1e-200}}, {1, 1}, {1.000001e-200, 1e200}, 4e-7, 6e-7},
      // [[4, 1], [2, 5]] x = (6, 12) at x = (1, 2.5): row 1 is off by 2.5 of 18.5.
      {"ordinary, one component off", {{4, 1}, {2, 5}}, {6, 12}, {1, 2.5}, 2.5 / 26.5, 2.5 / 26.5},
      // The same claim with row 0 scaled by 2^-900 and x_1 by 2^-900 (column 1 of A by 2^900).
      {"rows and columns scaled", {{4 * small, 1}, {2, 5 * big}}, {6 * small, 12}, {1, 2.5 * small}, 2.5 / 26.5,
       2.5 / 26.5},
      {"rows of zeros", {{0, 0}, {0, 0}}, {0, 0}, {1, 1}, 0.0, 0.0},
      {"x of the wrong length", {{4, 1}, {2, 5}}, {6, 12}, {1}, 1.0, 1.0},
      {"an infinite entry", {{4, 1}, {2, 5}}, {6, 12}, {1, kInf}, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pack::InputMap inputs{{"A", c.A}, {"b", c.b}};
    std::vector<Value> x;
    for (double e : c.x) x.push_back(Value::float64(e));
    const Value claimed = py::make_dict({{py::make_str("solution"), py::make_list(std::move(x))}});
    const double residual = residual_of(la_solve_linear_system_check(claimed, inputs));
    // The pair of comparisons also catches a NaN residual, since NaN satisfies neither of them.
    EXPECT_GE(residual, c.at_least);
    EXPECT_LE(residual, c.at_most);
  }
}

// The same system goes to all five checks, although the tridiagonal one expects quite different
// inputs. These outcomes must therefore be settled from the result alone, before any input is
// read.
TEST(LinearSystemChecks, PassRefusalsOnAndRejectNonDicts) {
  const pack::InputMap system{{"A", InputMatrix{{2, 1}, {1, 3}}}, {"b", Vector{3, 5}}};
  const CheckFn checks[] = {la_solve_linear_system_check, la_solve_2x2_system_check, la_rref_check,
                            la_linear_system_classification_check, la_tridiagonal_solve_check};
  for (CheckFn check : checks) {
    // A value error is a refusal meant for the user, so its text must come through the check
    // unchanged.
    EXPECT_EQ(describe_outputs(check(std::unexpected(py::value_error("A must be square")), system)),
              "Refused A must be square");
    // A bare list is not a result that a check can measure, and it is reported as not handled,
    // without a residual.
    EXPECT_EQ(describe_outputs(check(floats({1}), system)), "NotHandled");
    // Not every error is a refusal: a division by zero carries no message for the user and ends up
    // as not handled.
    EXPECT_EQ(describe_outputs(check(std::unexpected(py::zero_division_error()), system)), "NotHandled");
  }
}

}  // namespace
}  // namespace linear_systems_test
}  // namespace qv::la
