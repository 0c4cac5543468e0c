// The spline kernel on exact knots against values worked out by hand, and the spline checks fed
// answers directly: a right answer passes, a wrong or malformed one is withheld. The computes' own
// answers are tested end to end in tests/lib.
#include "procedures/numerical/splines.hpp"

#include <gtest/gtest.h>

#include "check_case_support.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/records.hpp"
#include "py/work.hpp"
#include "py/repr.hpp"

namespace qv::la::test {
namespace splines_test {
namespace {

using py::InputVector;
using py::Value;

// The result is dereferenced without a test, so use this only with numbers the conversion accepts;
// the tests here pass finite ones.
Value exact(double x) { return *la_make_exact(Value::float64(x), py::make_str("t")); }

Value exact_list(std::initializer_list<double> entries) { return *la_make_exact_vector(floats(entries)); }

// In the notes between the rows, M lists the second derivatives at the knots. For M = (0, -3, 0)
// at 0.5 the cubic terms give -3 * 0.125 / 6 = -1/16 and the linear terms (1 + 1/2) * 0.5 = 3/4,
// together 11/16.
TEST(CubicSplineKernel, MomentsAndPieceGiveTheExactValue) {
  // A slope of none asks for natural ends; the start slope decides, as the last row shows by
  // passing text as the end slope.
  const Value none;
  // The expected value is the printed fraction, so the comparison has no tolerance and also fails
  // if the kernel slips into floats. The natural spline through the points of x^3 gives 63/20 at
  // 1.5, not 27/8, because its second derivative is forced to 0 at the ends.
  const struct {
    const char* name;
    Value x;
    Value y;
    double at;
    Value slope_start;
    Value slope_end;
    const char* value;
  } cases[] = {
      // M = (0, -3, 0) on piece 0.
      {"natural, three knots", exact_list({0, 1, 2}), exact_list({0, 1, 0}), 0.5, none, none, "Fraction(11, 16)"},
      // M = (2, -4, 2).
      {"clamped, three knots", exact_list({0, 1, 2}), exact_list({0, 1, 0}), 0.5, exact(1), exact(-1),
       "Fraction(5, 8)"},
      // M = (0, 24/5, 84/5, 0) on piece 1.
      {"natural, four knots of x^3", exact_list({0, 1, 2, 3}), exact_list({0, 1, 8, 27}), 1.5, none, none,
       "Fraction(63, 20)"},
      // M = (0, 6, 12): the cubic itself.
      {"clamped with the slopes of x^3", exact_list({0, 1, 2}), exact_list({0, 1, 8}), 1.5, exact(0), exact(12),
       "Fraction(27, 8)"},
      {"an inner knot takes the piece to its right", exact_list({0, 1, 2}), exact_list({0, 1, 0}), 1, none, none,
       "Fraction(1, 1)"},
      {"the last knot takes the last piece", exact_list({0, 1, 2}), exact_list({0, 1, 0}), 2, none, none,
       "Fraction(0, 1)"},
      // M = (6, -6).
      {"clamped, two knots", exact_list({0, 2}), exact_list({1, 5}), 0.5, exact(0), exact(0), "Fraction(13, 8)"},
      {"natural ends on two knots: the line", exact_list({0, 2}), exact_list({1, 5}), 0.5, none, none,
       "Fraction(2, 1)"},
      {"no start slope: natural, the end slope unread", exact_list({0, 1, 2}), exact_list({0, 1, 0}), 0.5, none,
       py::make_str("unread"), "Fraction(11, 16)"},
  };
  for (const auto& c : cases) {
    const py::PyResult S = la_solve_cubic_spline(c.x, c.y, exact(c.at), c.slope_start, c.slope_end);
    ASSERT_TRUE(S.has_value()) << c.name;
    EXPECT_EQ(py::py_repr(*S), c.value) << c.name;
  }
  // These three calls ask only that no value comes back; they do not pin which error it is.
  EXPECT_FALSE(la_solve_cubic_spline(exact_list({0}), exact_list({0}), exact(0), none, none).has_value())
      << "one knot is the runtime's error, not a crash";
  EXPECT_FALSE(la_solve_cubic_spline(exact_list({0, 1, 2}), exact_list({0, 1}), exact(0), none, none).has_value())
      << "a short y is the runtime's error";
  EXPECT_FALSE(la_solve_cubic_spline(exact_list({0, 1, 2}), exact_list({0, 1, 0}), exact(-1), none, none).has_value())
      << "a point below the knots leaves no piece";
}

// x (and at) times 10^p and y times 10^q, the slopes times 10^(q - p): the value is 10^q times the
// unscaled one exactly, and the work counter moves by the same steps (the knots are taken in units
// of their powers of ten, which costs nothing counted).
TEST(CubicSplineKernel, KnotsScaledByPowersOfTenGiveTheScaledValueInTheSameSteps) {
  const Value none;
  const struct {
    const char* name;
    Value x;
    Value y;
    double at;
    Value slope_start;
    Value slope_end;
  } cases[] = {
      {"natural, four knots of x^3", exact_list({0, 1, 2, 3}), exact_list({0, 1, 8, 27}), 1.5, none, none},
      {"clamped, three knots", exact_list({0, 1, 2}), exact_list({0, 1, 0}), 0.5, exact(1), exact(-1)},
      {"clamped, decimal knots", exact_list({-0.25, 0.5, 1.75, 3}), exact_list({0.125, -2, 0, 7.5}), 2.5, exact(0.5),
       exact(-3)},
      {"natural, an inner knot", exact_list({0, 1, 2}), exact_list({0, 1, 0}), 1, none, none},
  };
  // The pairs include opposite signs and a zero, so x and y are scaled independently of each
  // other. The slope exponent q - p runs from -300 up to 450, for p = -150 and q = 300.
  const struct {
    long p, q;
  } scales[] = {{300, 300}, {-300, -300}, {150, -150}, {-150, 300}, {300, 0}, {0, -300}};
  // Powers are built from integers because 10^450 is beyond the range of a double. GMP takes an
  // unsigned exponent, so the magnitude is raised and a negative k puts it in the denominator: k =
  // -2 gives 1/100.
  auto power = [](long k) {
    py::Mpz p;
    mpz_ui_pow_ui(p.get(), 10, static_cast<unsigned long>(k < 0 ? -k : k));
    const py::Mpz one(1);
    return py::make_fraction(k >= 0 ? py::Rational::from_mpz(p.get()) : py::Rational::from_parts(one.get(), p.get()));
  };
  // Accepts a single number or a flat list, so the same helper scales the knots, the point and the
  // slopes.
  auto times = [](const Value& v, const Value& c) {
    if (!v.is(py::ValueKind::List)) return *py::py_mul(v, c);
    std::vector<Value> out;
    for (const Value& e : py::seq_record(v).items) out.push_back(*py::py_mul(e, c));
    return py::make_list(std::move(out));
  };
  for (const auto& c : cases) {
    // The point is made exact before it is scaled, so that no rounding enters through the
    // multiplication.
    const Value at = exact(c.at);
    // The work counter keeps running across calls, so a cost is the difference of two readings
    // taken right around one solve.
    const std::uint64_t start = py::work_steps();
    const py::PyResult S = la_solve_cubic_spline(c.x, c.y, at, c.slope_start, c.slope_end);
    const std::uint64_t steps = py::work_steps() - start;
    ASSERT_TRUE(S.has_value()) << c.name;
    for (const auto& s : scales) {
      const Value cx = power(s.p), cy = power(s.q), slope = power(s.q - s.p);
      // A missing slope must stay missing: it marks natural ends and is not a number that could be
      // multiplied.
      const Value slope_start = c.slope_start.is(py::ValueKind::None) ? none : times(c.slope_start, slope);
      const Value slope_end = c.slope_end.is(py::ValueKind::None) ? none : times(c.slope_end, slope);
      const Value x = times(c.x, cx), y = times(c.y, cy), scaled_at = times(at, cx);
      // The reading comes after all scaled inputs are built, so nothing spent on preparing them
      // can count towards the solve.
      const std::uint64_t scaled_start = py::work_steps();
      const py::PyResult scaled = la_solve_cubic_spline(x, y, scaled_at, slope_start, slope_end);
      const std::uint64_t scaled_steps = py::work_steps() - scaled_start;
      ASSERT_TRUE(scaled.has_value()) << c.name;
      const std::string label = std::string(c.name) + " at 10^" + std::to_string(s.p) + ", 10^" + std::to_string(s.q);
      // The value scales with y alone, so the unscaled result times 10^q must match digit for
      // digit.
      EXPECT_EQ(py::py_repr(*scaled), py::py_repr(times(*S, cy))) << label;
      EXPECT_EQ(scaled_steps, steps) << label;
    }
  }
}

// The same knots give 11/16 = 0.6875 with natural ends and 5/8 = 0.625 with slopes 1 and -1, so
// each check is offered the other spline's value. The gap of 0.0625 is divided by 0.6875, the
// larger of the two, whichever was claimed; that is 1/11.
TEST(SplineChecks, PassTheRightAnswerAndWithholdWrongOnes) {
  const pack::InputMap natural{{"x", InputVector{0, 1, 2}}, {"y", InputVector{0, 1, 0}}, {"at", 0.5}};
  const pack::InputMap clamped{
      {"x", InputVector{0, 1, 2}}, {"y", InputVector{0, 1, 0}}, {"slope_start", 1.0}, {"slope_end", -1.0}, {"at", 0.5}};
  // The point 5 lies beyond the last knot, 2. The claimed 0.0 must then score 1, as does an answer
  // without a value.
  const pack::InputMap clamped_outside{
      {"x", InputVector{0, 1, 2}}, {"y", InputVector{0, 1, 0}}, {"slope_start", 1.0}, {"slope_end", -1.0}, {"at", 5.0}};
  const auto nat = la_natural_cubic_spline_check;
  const auto cla = la_clamped_cubic_spline_check;
  const CheckCase cases[] = {
      {"natural: right", nat, natural, dict({{"value", Value::float64(0.6875)}}), 0, 0},
      {"natural: the clamped value", nat, natural, dict({{"value", Value::float64(0.625)}}), 0.0625 / 0.6875,
       0.0625 / 0.6875},
      {"natural: no value", nat, natural, dict({}), 1, 1},
      {"clamped: right", cla, clamped, dict({{"value", Value::float64(0.625)}}), 0, 0},
      {"clamped: the natural value", cla, clamped, dict({{"value", Value::float64(0.6875)}}), 0.0625 / 0.6875,
       0.0625 / 0.6875},
      // The rerun refuses the inputs: a claim about them cannot be verified.
      {"clamped: inputs the compute refuses", cla, clamped_outside, dict({{"value", Value::float64(0.0)}}), 1, 1},
  };
  run_check_cases(cases);
}

}  // namespace
}  // namespace splines_test
}  // namespace qv::la::test
