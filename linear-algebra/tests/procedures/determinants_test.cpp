// The determinant capabilities, minors and cofactors and the adjugate, run as the dispatcher runs
// them (typed inputs, compute, then check), and each check fed wrong answers directly.
#include "procedures/arithmetic/determinants.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "capability_test_support.hpp"
#include "json/json.hpp"
#include "procedures/common/check.hpp"
#include "py/json_bridge.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"

namespace qv::la {
namespace determinants_test {
namespace {

using py::InputMatrix;
using py::PyResult;
using py::TypedInput;
using py::Value;

// Tables of small matrices go through the capabilities for determinants, for a minor with its
// cofactor, and for the adjugate, and each outcome is flattened by describe into one line of text
// for comparison. A solved line carries the check's residual and then the outputs; a refused line
// carries the message. The table tests named for answers and refusals go through dispatch, so
// compute and check must agree with each other. The tests of wrong answers skip compute and hand
// an invented claim to the check, so the residual itself is under test. Two further tests call
// compute functions directly with Python-like values.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Builds an n x n matrix with one value on the diagonal and another everywhere else. With the
// default 0.0 off the diagonal the determinant is diagonal^n, so square(10, 2) must answer 2^10 =
// 1024.
InputMatrix square(std::size_t n, double diagonal, double off_diagonal = 0.0) {
  InputMatrix m(n, std::vector<double>(n, off_diagonal));
  for (std::size_t k = 0; k < n; ++k) m[k][k] = diagonal;
  return m;
}

// The JSON text of an n x n matrix with `diagonal` on its diagonal and 0.0 elsewhere.
std::string diagonal_json(std::size_t n, const std::string& diagonal) {
  // No spaces are written and entries are copied as text, because the result is compared character
  // by character. For n = 2 and "64.0" it is [[64.0,0.0],[0.0,64.0]], so the caller must pass the
  // entry already in its printed float form.
  std::string text = "[";
  for (std::size_t r = 0; r < n; ++r) {
    text += r ? ",[" : "[";
    for (std::size_t c = 0; c < n; ++c) text += (c ? "," : "") + (r == c ? diagonal : std::string("0.0"));
    text += "]";
  }
  return text + "]";
}

// The three computes differ in the sizes they accept, but their answers all go through the same
// la_determinant_check.
const Compute kDet2 = la_determinant_2x2_compute;
const Compute kDet3 = la_determinant_3x3_compute;
const Compute kDetN = la_determinant_compute;

// One row of the table: the compute to run, its matrix, and the whole described outcome, residual
// included. "Solved 0" therefore demands that the check finds no deviation at all, not merely a
// small one.
struct DeterminantCase {
  const char* name;
  Compute compute;
  InputMatrix A;
  std::string expected;
};

// Besides the values, the rows fix which refusal wins when several apply: non-finite entries come
// before squareness, and squareness before the required row count. A 2 x 3 matrix given to kDet2
// is thus told it must be square, while a 2 x 2 holding a NaN given to kDet3 is told about the
// NaN.
TEST(Determinants, AnswersAndRefusals) {
  const std::string may_have_at_most = "Refused A may have at most 10 rows and columns";
  const DeterminantCase cases[] = {
      {"2x2 worked example", kDet2, {{1, 2}, {3, 4}}, "Solved 0 det=-2.0"},
      {"2x2 question form", kDet2, {{3, 8}, {4, 6}}, "Solved 0 det=-14.0"},
      // Float products would give -0.019999999999999997; the exact -1/50 converts to -0.02.
      {"2x2 of tenths is exact", kDet2, {{0.1, 0.2}, {0.3, 0.4}}, "Solved 0 det=-0.02"},
      {"2x2 singular gives +0.0", kDet2, {{1, 2}, {2, 4}}, "Solved 0 det=0.0"},
      {"3x3 worked example", kDet3, {{2, 0, 1}, {1, 3, 2}, {1, 1, 2}}, "Solved 0 det=6.0"},
      {"3x3 question form", kDet3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}, "Solved 0 det=-3.0"},
      {"3x3 of tenths", kDet3, {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 1.0}}, "Solved 0 det=-0.003"},
      {"general worked example", kDetN, {{1, 2, 0, 0}, {3, 4, 0, 0}, {0, 0, 5, 6}, {0, 0, 7, 8}}, "Solved 0 det=4.0"},
      {"general tridiagonal", kDetN, {{2, 1, 0, 0}, {1, 2, 1, 0}, {0, 1, 2, 1}, {0, 0, 1, 2}}, "Solved 0 det=5.0"},
      {"general one swap", kDetN, {{0, 1}, {1, 0}}, "Solved 0 det=-1.0"},
      {"general 1x1", kDetN, {{5}}, "Solved 0 det=5.0"},
      {"general zero column", kDetN, {{1, 0, 3}, {4, 0, 6}, {7, 0, 9}}, "Solved 0 det=0.0"},
      {"general 10x10 answers", kDetN, square(10, 2), "Solved 0 det=1024.0"},
      {"general 11x11 refused", kDetN, square(11, 1), may_have_at_most},
      {"general not square", kDetN, {{1, 2, 3}, {4, 5, 6}}, "Refused A must be square"},
      {"2x2 of a 3x3", kDet2, square(3, 1), "Refused A must have 2 rows"},
      {"2x2 of a 1x1", kDet2, {{7}}, "Refused A must have 2 rows"},
      {"2x2 square before rows", kDet2, {{1, 2, 3}, {4, 5, 6}}, "Refused A must be square"},
      {"3x3 of a 2x2", kDet3, {{1, 2}, {3, 4}}, "Refused A must have 3 rows"},
      {"no rows", kDetN, {}, "Refused A must be a matrix (a list of rows)"},
      {"ragged rows", kDetN, {{1, 2}, {3}}, "Refused A must be rectangular (rows of equal length)"},
      {"NaN before square", kDetN, {{1, kNan, 3}, {4, 5, 6}}, "Refused A must contain finite real numbers"},
      {"NaN before row count", kDet3, {{1, kNan}, {3, 4}}, "Refused A must contain finite real numbers"},
  };
  for (const auto& c : cases) {
    // The key must match the name in the list given to dispatch below, since that is how the
    // matrix and the parameter are tied together.
    const pack::InputMap inputs{{"A", c.A}};
    EXPECT_EQ(describe(dispatch(c.compute, la_determinant_check, {"A"}, inputs)), c.expected) << c.name;
  }
}

// A determinant that no float holds is refused with its decimal order, never shown as 0.0 (which
// would call the matrix singular) nor withheld without a reason; a subnormal one is answered.
TEST(Determinants, AnswersBeyondTheFloatRangeAreRefused) {
  const std::string too_large =
      "Refused with these inputs, det comes out at about 1e400, larger than the largest number this program can "
      "represent (about 1.8e308)";
  // Takes the exponent as text with its sign, so "-400" yields "about 1e-400". The message shows
  // only the power of ten: a determinant of 3e-400 is reported with the same order as 1e-400.
  auto effectively_zero = [](std::string_view order) {
    return "Refused with these inputs, det comes out at about 1e" + std::string(order) +
           ", smaller than the smallest number this program can represent (about 5e-324): it is effectively zero";
  };
  // The order is rounded down, not to the nearest: 9.99e-201 times 1e-200 is 9.99e-401 and is
  // reported as 1e-401. At the low end, 1e-310 is still a subnormal float and is answered, whereas
  // 1e-325 lies below half of the smallest subnormal, about 4.9e-324, and would round to 0. A
  // determinant whose products cancel exactly is a true 0.0 and must be answered, not refused.
  const struct {
    const char* name;
    Compute compute;
    InputMatrix A;
    std::string expected;
  } cases[] = {
      {"2 x 2 overflow", kDet2, {{1e200, 0}, {0, 1e200}}, too_large},
      {"n x n overflow", kDetN, {{1e200, 0}, {0, 1e200}}, too_large},
      {"2 x 2 underflow", kDet2, {{1e-200, 0}, {0, 1e-200}}, effectively_zero("-400")},
      {"3 x 3 underflow", kDet3, {{1e-200, 0, 0}, {0, 1e-200, 0}, {0, 0, 1}}, effectively_zero("-400")},
      {"n x n underflow, negative", kDetN, {{0, -3e-200}, {1e-200, 0}}, effectively_zero("-400")},
      // A subnormal determinant is its nearest float; only one nearer 0 than any float is refused.
      {"subnormal answers", kDetN, {{1e-160, 0}, {0, 1e-150}}, "Solved 0 det=1e-310"},
      {"nearer 0 than any float", kDetN, {{1e-160, 0}, {0, 1e-165}}, effectively_zero("-325")},
      {"order just below a power of ten", kDetN, {{9.99e-201, 0}, {0, 1e-200}}, effectively_zero("-401")},
      {"smallest normal float answers", kDetN, {{2.2250738585072014e-308}}, "Solved 0 det=2.2250738585072014e-308"},
      {"exact zero answers", kDetN, {{1e-200, 1e-200}, {1e-200, 1e-200}}, "Solved 0 det=0.0"},
  };
  for (const auto& c : cases) {
    const pack::InputMap inputs{{"A", c.A}};
    EXPECT_EQ(describe(dispatch(c.compute, la_determinant_check, {"A"}, inputs)), c.expected) << c.name;
  }
}

// InputMatrix holds doubles, so integer entries can only be tried by building the list values by
// hand and calling compute without the dispatcher. The answer must print as 4.0, not 4.
TEST(Determinants, IntegerEntriesStillAnswerFloats) {
  const Value A = py::make_list({py::make_list({Value::int64(2), Value::int64(0)}),
                                 py::make_list({Value::int64(0), Value::int64(2)})});
  const Compute computes[] = {kDet2, kDetN};
  for (Compute compute : computes) {
    // Compute takes its arguments as a span of values; here it is a span of length one over the
    // single matrix.
    PyResult r = compute(std::span<const Value>(&A, 1));
    // Stops the test on an error, because the next line dereferences the result.
    ASSERT_TRUE(r);
    EXPECT_EQ(py::py_repr(*r), "{'det': 4.0}");
  }
}

// Shared by the three tests of wrong answers. The claim is a PyResult rather than a plain value so
// that a row can also stand for a compute that refused.
struct WrongAnswerCase {
  const char* name;
  PyResult claimed;
  std::string expected;
};

// Makes a dict with a single entry. Giving it a different key, or leaving out a second one, is how
// the tests produce an answer with a missing output.
Value dict1(std::string_view key, Value v) { return py::make_dict({{py::make_str(key), std::move(v)}}); }
// Turns the entries into float values, so whole numbers written in the tables still become floats,
// as a real answer's would be.
Value row(std::initializer_list<double> entries) {
  std::vector<Value> items;
  for (double e : entries) items.push_back(Value::float64(e));
  return py::make_list(std::move(items));
}

// The true determinant is 1*4 - 2*3 = -2, and the residual is the error relative to it: -3 is off
// by 1, giving 1/2 = 0.5, and 2 is off by 4, giving 2. A missing or non-numeric det gets the
// residual 1. A refusal keeps its message, and a claim that is no dict is not handled.
TEST(DeterminantCheck, WithholdsWrongAnswers) {
  const pack::InputMap inputs{{"A", InputMatrix{{1, 2}, {3, 4}}}};
  const WrongAnswerCase cases[] = {
      {"off by one", dict1("det", Value::float64(-3.0)), "Solved 0.5 det=-3.0"},
      {"the sign lost", dict1("det", Value::float64(2.0)), "Solved 2 det=2.0"},
      {"no det", dict1("value", Value::float64(-2.0)), "Solved 1 value=-2.0"},
      {"det not a number", dict1("det", py::make_str("-2")), "Solved 1 det=\"-2\""},
      {"a refusal passes through", std::unexpected(py::value_error("A must be square")), "Refused A must be square"},
      {"not a dict", row({-2.0}), "NotHandled"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_determinant_check(c.claimed, inputs)), c.expected) << c.name;
}

// The determinant is exact, so a claim is judged relative to it at every size: a millionth off
// fails at det = -2e-200 as at -2, and a singular matrix's 0 missed at the scale of its rows fails.
TEST(DeterminantCheck, FollowsTheSizeOfTheProblem) {
  // Here the residual is only compared with a limit, not matched exactly, so a row states just
  // whether the claim should pass.
  struct Case {
    const char* name;
    InputMatrix A;
    double claimed;
    bool passes;
  };
  // For the tiny matrix, -2.000002e-200 misses -2e-200 by 2e-206, a relative error of 1e-6. For
  // the singular one there is no determinant to divide by, so the scale comes from the rows, of
  // order 1e-199: 1e-205 is about a millionth of that and fails, while 1e-215 is at rounding level
  // and passes. With a zero row that scale would be 0 too, so 1 is used instead.
  const Case cases[] = {
      {"tiny: right", {{1e-100, 2e-100}, {3e-100, 4e-100}}, -2e-200, true},
      {"tiny: a millionth off", {{1e-100, 2e-100}, {3e-100, 4e-100}}, -2.000002e-200, false},
      {"below 1: a millionth off", {{1e-5, 2e-5}, {3e-5, 4e-5}}, -2.000002e-10, false},
      {"ordinary: half a billionth off passes", {{1, 2}, {3, 4}}, -2.000000001, true},
      {"singular: zero", {{1e-100, 2e-100}, {2e-100, 4e-100}}, 0.0, true},
      {"singular: a millionth of its rows' scale", {{1e-100, 2e-100}, {2e-100, 4e-100}}, 1e-205, false},
      {"singular: rounding at its rows' scale", {{1e-100, 2e-100}, {2e-100, 4e-100}}, 1e-215, true},
      {"singular: a zero row keeps the floor 1", {{0, 0}, {2e-100, 4e-100}}, 1e-210, true},
  };
  for (const Case& c : cases) {
    const pack::InputMap inputs{{"A", c.A}};
    const pack::NativeResult r = la_determinant_check(dict1("det", Value::float64(c.claimed)), inputs);
    // A claim passes up to and including a residual of 1e-9. Half a billionth off, 1e-9 over 2,
    // gives 5e-10 and passes; a millionth off fails by a factor of a thousand.
    EXPECT_EQ(residual_of(r) <= 1e-9, c.passes) << c.name << ": residual " << residual_of(r);
  }
}

// The indices are typed inputs rather than integers, so that rows can also pass a float or a bool.
// They count from 1.
struct MinorCase {
  const char* name;
  InputMatrix A;
  TypedInput i;
  TypedInput j;
  std::string expected;
};

// For i = 2 and j = 3, deleting that row and column leaves {{1, 2}, {7, 8}} with determinant 8 -
// 14 = -6; the sign (-1)^(2+3) turns it into the cofactor 6. Squareness is judged before the
// indices, and i before j. A float index is accepted when whole, so 2.0 works and 2.5 does not,
// and a bool is refused although it could be read as 1. A zero minor at an odd position must not
// give -0.0.
TEST(MinorCofactor, AnswersAndRefusals) {
  const InputMatrix m3 = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
  const std::int64_t one = 1, two = 2, three = 3;
  const MinorCase cases[] = {
      {"worked example", m3, two, three, "Solved 0 minor=-6.0 cofactor=6.0"},
      {"row 1 column 2", m3, one, two, "Solved 0 minor=-2.0 cofactor=2.0"},
      {"row 2 column 2", m3, two, two, "Solved 0 minor=-11.0 cofactor=-11.0"},
      {"2x2 at (1, 1)", {{1, 2}, {3, 4}}, one, one, "Solved 0 minor=4.0 cofactor=4.0"},
      {"2x2 at (1, 2)", {{1, 2}, {3, 4}}, one, two, "Solved 0 minor=3.0 cofactor=-3.0"},
      {"the zero row deleted", {{0, 0}, {1, 2}}, one, one, "Solved 0 minor=2.0 cofactor=2.0"},
      {"a zero minor with odd sign", {{1, 2}, {0, 0}}, one, two, "Solved 0 minor=0.0 cofactor=0.0"},
      {"a whole float index", m3, 2.0, three, "Solved 0 minor=-6.0 cofactor=6.0"},
      {"10x10 answers", square(10, 2), three, three, "Solved 0 minor=512.0 cofactor=512.0"},
      {"1x1", {{5}}, one, one, "Refused a minor needs a matrix of at least 2 x 2"},
      {"i = 0", m3, std::int64_t{0}, one, "Refused i must be a whole number from 1 to 3"},
      {"j = 4", m3, two, std::int64_t{4}, "Refused j must be a whole number from 1 to 3"},
      {"both bad: i reported", m3, std::int64_t{0}, std::int64_t{4}, "Refused i must be a whole number from 1 to 3"},
      {"question form C35", m3, three, std::int64_t{5}, "Refused j must be a whole number from 1 to 3"},
      {"a fractional index", m3, 2.5, one, "Refused i must be a whole number from 1 to 3"},
      {"a bool index", m3, true, one, "Refused i must be a whole number from 1 to 3"},
      {"not square before indices", {{1, 2, 3}, {4, 5, 6}}, std::int64_t{9}, one, "Refused A must be square"},
      {"11x11", square(11, 1), one, one, "Refused A may have at most 10 rows and columns"},
  };
  for (const auto& c : cases) {
    const pack::InputMap inputs{{"A", c.A}, {"i", c.i}, {"j", c.j}};
    EXPECT_EQ(describe(dispatch(la_minor_cofactor_compute, la_minor_cofactor_check, {"A", "i", "j"}, inputs)),
              c.expected)
        << c.name;
  }
}

// The right answer is minor -6 and cofactor 6. Each output is judged, so one correct value does
// not hide a wrong one: the cofactor -6 is off by 12, giving 12/6 = 2, and the minor -5 is off by
// 1, giving 1/6.
TEST(MinorCofactorCheck, WithholdsWrongAnswers) {
  const pack::InputMap inputs{
      {"A", InputMatrix{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}}, {"i", std::int64_t{2}}, {"j", std::int64_t{3}}};
  auto pair = [](double minor, double cofactor) -> PyResult {
    return py::make_dict({{py::make_str("minor"), Value::float64(minor)},
                          {py::make_str("cofactor"), Value::float64(cofactor)}});
  };
  const WrongAnswerCase cases[] = {
      {"the sign not attached", pair(-6.0, -6.0), "Solved 2 minor=-6.0 cofactor=-6.0"},
      {"the minor wrong", pair(-5.0, 6.0), "Solved 0.16666666666666666 minor=-5.0 cofactor=6.0"},
      {"no cofactor", dict1("minor", Value::float64(-6.0)), "Solved 1 minor=-6.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_minor_cofactor_check(c.claimed, inputs)), c.expected) << c.name;
}

TEST(ComputeMinor, LeavesTheMatrixUnchanged) {
  const Value A = py::make_list({py::make_list({Value::int64(1), Value::int64(2)}),
                                 py::make_list({Value::int64(3), Value::int64(4)})});
  // The indices count from 0 here, unlike the capability's i and j. Deleting row 0 and column 1
  // leaves the single entry 3, returned as an exact Fraction rather than a float.
  PyResult minor = la_compute_minor(A, 0, 1);
  ASSERT_TRUE(minor);
  EXPECT_EQ(py::py_repr(*minor), "Fraction(3, 1)");
  // Deleting the row or column in place, instead of in a copy, would show up here.
  EXPECT_EQ(py::py_repr(A), "[[1, 2], [3, 4]]");
}

struct AdjugateCase {
  const char* name;
  InputMatrix A;
  std::string expected;
};

// The adjugate is the transpose of the cofactor matrix: {{1, 2}, {3, 4}} has cofactors {{4, -3},
// {-2, 1}}, hence {{4, -2}, {-3, 1}}. It exists for singular matrices too, and for a 1 x 1 it is 1
// whatever the entry, even 0. The size limit is 7 here, not 10; twice the 7 x 7 identity gives 2^6
// = 64 on the diagonal. The identity's cofactors of odd sign must come out as 0.0, not -0.0.
TEST(Adjugate, AnswersAndRefusals) {
  const AdjugateCase cases[] = {
      {"worked example", {{1, 2}, {3, 4}}, "Solved 0 adjugate=[[4.0,-2.0],[-3.0,1.0]]"},
      {"3x3 with det 1", {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}},
       "Solved 0 adjugate=[[-24.0,18.0,5.0],[20.0,-15.0,-4.0],[-5.0,4.0,1.0]]"},
      {"1x1", {{5}}, "Solved 0 adjugate=[[1.0]]"},
      {"1x1 zero", {{0}}, "Solved 0 adjugate=[[1.0]]"},
      {"singular", {{1, 2}, {2, 4}}, "Solved 0 adjugate=[[4.0,-2.0],[-2.0,1.0]]"},
      {"identity has no -0.0", {{1, 0}, {0, 1}}, "Solved 0 adjugate=[[1.0,0.0],[0.0,1.0]]"},
      {"7x7 answers", square(7, 2), "Solved 0 adjugate=" + diagonal_json(7, "64.0")},
      {"8x8 refused", square(8, 1), "Refused A may have at most 7 rows and columns"},
      {"not square", {{1, 2, 3}, {4, 5, 6}}, "Refused A must be square"},
  };
  for (const auto& c : cases) {
    const pack::InputMap inputs{{"A", c.A}};
    EXPECT_EQ(describe(dispatch(la_adjugate_compute, la_adjugate_check, {"A"}, inputs)), c.expected) << c.name;
  }
}

TEST(AdjugateCheck, WithholdsWrongAnswers) {
  const pack::InputMap inputs{{"A", InputMatrix{{1, 2}, {3, 4}}}};
  // The figures agree with an error taken relative to the larger of the two entries: 2 claimed for
  // 1 gives 1/2, and swapping -2 with -3 gives 1/3. A claim of the wrong shape gets the residual
  // 1.
  const WrongAnswerCase cases[] = {
      {"one entry wrong", dict1("adjugate", py::make_list({row({4, -2}), row({-3, 2})})),
       "Solved 0.5 adjugate=[[4.0,-2.0],[-3.0,2.0]]"},
      // The cofactor matrix itself, not its transpose.
      {"not transposed", dict1("adjugate", py::make_list({row({4, -3}), row({-2, 1})})),
       "Solved 0.3333333333333333 adjugate=[[4.0,-3.0],[-2.0,1.0]]"},
      {"a row missing", dict1("adjugate", py::make_list({row({4, -2})})), "Solved 1 adjugate=[[4.0,-2.0]]"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_adjugate_check(c.claimed, inputs)), c.expected) << c.name;
}

}  // namespace
}  // namespace determinants_test
}  // namespace qv::la
