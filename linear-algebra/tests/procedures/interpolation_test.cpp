// The interpolation checks fed answers directly: a right answer passes, a wrong or malformed one is
// withheld; Neville's reference on its own. The computes' own answers are tested end to end in
// tests/lib.
#include "procedures/numerical/interpolation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "check_case_support.hpp"
#include "procedures/common/check.hpp"
#include "exact/exact_polynomial.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/exact.hpp"
#include "py/json_bridge.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "py/work.hpp"

namespace qv::la::test {
namespace interpolation_test {
namespace {

using py::InputVector;
using py::Value;

std::string text_of(const py::PyResult& r) { return r ? py::py_repr(*r) : "error"; }

// The Floats of the decimals typed with the exponent "e<power_of_ten>", whose exact values are the
// decimals times 10^power_of_ten.
Value typed_at(std::initializer_list<const char*> decimals, int power_of_ten) {
  std::vector<Value> items;
  for (const char* d : decimals)
    items.push_back(Value::float64(std::strtod((std::string(d) + "e" + std::to_string(power_of_ten)).c_str(), nullptr)));
  return py::make_list(std::move(items));
}

TEST(NevilleReference, EvaluatesTheInterpolantExactly) {
  const Value t = *la_make_exact(Value::float64(1.5), py::make_str("t"));
  EXPECT_EQ(text_of(la_lagrange_interpolation_reference(floats({0, 1, 2}), floats({1, 3, 2}), t)), "2.875");
  EXPECT_EQ(text_of(la_lagrange_interpolation_reference(floats({2, 0, 1}), floats({2, 1, 3}), t)), "2.875");
  EXPECT_EQ(text_of(la_lagrange_interpolation_reference(floats({5}), floats({7}), t)), "7.0");
  EXPECT_EQ(text_of(la_lagrange_interpolation_reference(floats({0, 1, 2}), floats({1, 3}), t)), "error")
      << "fewer values than abscissas";
}

TEST(InterpolationChecks, PassTheRightAnswerAndWithholdWrongOnes) {
  const pack::InputMap broken_line{{"x", InputVector{0, 1, 3}}, {"y", InputVector{0, 2, 3}}, {"at", 2.0}};
  const pack::InputMap parabola{{"x", InputVector{0, 1, 2}}, {"y", InputVector{1, 3, 2}}, {"at", 1.5}};
  const pack::InputMap squares{{"x", InputVector{1, 2, 4}}, {"y", InputVector{1, 4, 16}}};
  const pack::InputMap quadratic{{"x", InputVector{0, 1, 2}}, {"y", InputVector{1, 3, 7}}};
  const pack::InputMap tiny_quadratic{{"x", InputVector{0, 1, 2}}, {"y", InputVector{1e-200, 3e-200, 7e-200}}};
  const pack::InputMap far_abscissae{{"x", InputVector{-2e200, 0, 1e150}}, {"y", InputVector{4e100, 0, 1}}};
  const auto linear = la_linear_interpolation_check;
  const auto lagrange = la_lagrange_interpolation_check;
  const auto newton = la_newton_divided_differences_check;
  const auto power = la_interpolating_polynomial_check;
  const CheckCase cases[] = {
      {"linear: right", linear, broken_line, dict({{"value", Value::float64(2.5)}}), 0, 0},
      {"linear: the other segment's value", linear, broken_line, dict({{"value", Value::float64(4.0)}}), 0.375, 0.375},
      {"linear: no value", linear, broken_line, dict({{"slope", Value::float64(2.5)}}), 1, 1},
      {"lagrange: right", lagrange, parabola, dict({{"value", Value::float64(2.875)}}), 0, 0},
      {"lagrange: off by 0.001", lagrange, parabola, dict({{"value", Value::float64(2.876)}}), 0.001 / 2.875 - 1e-12,
       0.001 / 2.875 + 1e-12},
      {"lagrange: a list for the value", lagrange, parabola, dict({{"value", floats({2.875})}}), 1, 1},
      {"newton: right", newton, squares, dict({{"coefficients", floats({1, 3, 1})}}), 0, 0},
      {"newton: one coefficient short", newton, squares, dict({{"coefficients", floats({1, 3})}}), 1, 1},
      {"newton: the last coefficient off", newton, squares, dict({{"coefficients", floats({1, 3, 2})}}), 0.5, 0.5},
      {"power basis: right", power, quadratic, dict({{"coefficients", floats({1, 1, 1})}}), 0, 0},
      {"power basis: one coefficient short", power, quadratic, dict({{"coefficients", floats({1, 1})}}), 1, 1},
      // The residual at x = 2 is 11 against 7, 4/11 of the terms 1 + 2 + 8; the coefficient itself
      // is twice the exact one, a deviation of 1.
      {"power basis: x^2 doubled", power, quadratic, dict({{"coefficients", floats({1, 1, 2})}}), 1, 1},
      {"power basis: not a list", power, quadratic, dict({{"coefficients", Value::float64(1)}}), 1, 1},
      // The misfit is relative to the terms at every size, and x^k beyond the floats is no failure.
      {"power basis: x^2 doubled at 1e-200", power, tiny_quadratic,
       dict({{"coefficients", floats({1e-200, 1e-200, 2e-200})}}), 1 - 1e-12, 1 + 1e-12},
      {"power basis: 1e-300 x^2 through x = -2e200", power, far_abscissae,
       dict({{"coefficients", floats({0, 0, 1e-300})}}), 0, 1e-15},
  };
  run_check_cases(cases);
}

// x times 10^p and y times 10^q: coefficient a_k is 10^(q - k p) times the unscaled one, exactly (the
// reference solves the Vandermonde system of the scaled table itself), in the same work steps.
TEST(InterpolatingPolynomial, TablesScaledByPowersOfTenGiveTheScaledCoefficientsInTheSameSteps) {
  using Entries = std::initializer_list<const char*>;
  const struct {
    const char* name;
    Entries x, y;
  } cases[] = {
      {"a parabola", {"0", "1", "2"}, {"1", "3", "7"}},
      {"decimals in any order, a zero abscissa", {"-0.25", "1.75", "0", "3"}, {"0.125", "0", "-2", "7.5"}},
      {"one point", {"2.5"}, {"-3"}},
      {"equal sizes of either sign", {"-1", "1", "2", "-2"}, {"4", "4", "-0.375", "9"}},
  };
  const struct {
    int p, q;
  } scales[] = {{0, 0}, {300, 300}, {-300, -300}, {150, -150}, {-150, 300}, {100, 0}, {0, -300}, {19, 19}};
  auto solve = [](const Value& x, const Value& y) {
    const std::uint64_t start = py::work_steps();
    py::PyResult r = la_interpolating_polynomial_compute(std::vector<Value>{x, y});
    return std::pair{std::move(r), py::work_steps() - start};
  };
  for (const auto& c : cases) {
    const std::uint64_t steps = solve(typed_at(c.x, 0), typed_at(c.y, 0)).second;
    for (const auto& sc : scales) {
      const std::string label = std::string(c.name) + " at 10^" + std::to_string(sc.p) + ", 10^" + std::to_string(sc.q);
      const Value x = typed_at(c.x, sc.p), y = typed_at(c.y, sc.q);
      std::vector<Value> vandermonde;
      const Value exact_x = *la_make_exact_vector(x), exact_y = *la_make_exact_vector(y);
      for (const Value& point : py::seq_record(exact_x).items) {
        std::vector<Value> row;
        for (std::size_t k = 0; k < c.x.size(); ++k)
          row.push_back(*py::py_pow(point, Value::int64(static_cast<std::int64_t>(k))));
        vandermonde.push_back(py::make_list(std::move(row)));
      }
      const py::PyResult exact = la_solve_square_system(py::make_list(std::move(vandermonde)), exact_y);
      ASSERT_TRUE(exact.has_value()) << label;
      const py::PyResult expected = la_float_answers(*exact, "coefficients");
      const auto [scaled, scaled_steps] = solve(x, y);
      ASSERT_EQ(scaled.has_value(), expected.has_value()) << label << ": " << (scaled ? "" : scaled.error().message);
      if (expected) {
        EXPECT_EQ(py::py_repr(*py::py_getitem(*scaled, py::make_str("coefficients"))), py::py_repr(*expected)) << label;
      } else {
        EXPECT_EQ(scaled.error().message, expected.error().message) << label;
      }
      EXPECT_EQ(scaled_steps, steps) << label;
    }
  }
}


// The compute's own coefficients pass their check, and each of them moved by a millionth of itself
// is withheld: for ordinates at 1e-200, 1 and 1e200, for abscissas at 1e-200 and 1e200 (a
// coefficient near 1e200 or 1e-200 beside 1), and where the quadratic coefficient is subnormal
// (-1.5e-314 for abscissas near 1e157: a millionth moves it by some 3,000 of the subnormals'
// spacings, which a floor of the smallest normal float measured as 7e-13).
TEST(InterpolatingPolynomial, AMillionthOffInAnyCoefficientIsWithheld) {
  const struct {
    const char* name;
    InputVector x, y;
  } tables[] = {
      {"ordinates at 1e-200", {0, 1, 2}, {1e-200, 3e-200, 2e-200}},
      {"ordinates at 1", {0, 1, 2, 4}, {1, 3, 2, -0.5}},
      {"ordinates at 1e200", {0, 1, 2}, {1e200, 3e200, 2e200}},
      {"abscissas at 1e-200", {1e-200, 2e-200}, {1, 3}},
      {"abscissas at 1e200", {1e200, 2e200, 3e200}, {1, 3, 2}},
      {"a subnormal coefficient", {1e157, 2e157, 3e157}, {1, 3, 2}},
  };
  for (const auto& t : tables) {
    const pack::InputMap inputs{{"x", t.x}, {"y", t.y}};
    const py::PyResult computed = la_interpolating_polynomial_compute(
        std::vector<Value>{py::py_from_input(inputs.at("x")), py::py_from_input(inputs.at("y"))});
    ASSERT_TRUE(computed.has_value()) << t.name << ": " << computed.error().message;
    const Value coefficients = *py::py_getitem(*computed, py::make_str("coefficients"));
    EXPECT_FALSE(la_check_withheld(la_interpolating_polynomial_check(*computed, inputs))) << t.name;
    const std::vector<Value>& items = py::seq_record(coefficients).items;
    for (std::size_t k = 0; k < items.size(); ++k) {
      const double c = items[k].float_value();
      const double moved = c * (1 + 1e-6);
      if (moved == c) continue;  // 0, or a subnormal too small to carry a millionth
      std::vector<Value> faulty = items;
      faulty[k] = Value::float64(moved);
      const pack::NativeResult judged =
          la_interpolating_polynomial_check(dict({{"coefficients", py::make_list(std::move(faulty))}}), inputs);
      EXPECT_TRUE(la_check_withheld(judged)) << t.name << ": coefficient " << k << " (" << c << ") a millionth off";
    }
  }
}

}  // namespace
}  // namespace interpolation_test
}  // namespace qv::la::test
