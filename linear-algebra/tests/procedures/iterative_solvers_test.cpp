// The Jacobi, Gauss-Seidel and conjugate-gradient capabilities run as the dispatcher runs them (all
// three verified by the square-system check), the exact tests that admit them, and the sweep cap
// and the work limit that stop them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "capability_test_support.hpp"
#include "procedures/systems/linear_systems.hpp"
#include "scaled_system_support.hpp"
#include "py/json_bridge.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace iterative_solvers_test {
namespace {

using py::InputMatrix;
using py::Value;
using Vector = std::vector<double>;
using test::backward_error_within;
using test::decimal;
using test::definite_matrix;
using test::dominant_matrix;
using test::json_vector;
using test::output_of;
using test::scale_exponents;
using test::ScaleRandom;

const CapabilityUnderTest kJacobi{{"A", "b"}, la_jacobi_iteration_compute, la_solve_linear_system_check};
const CapabilityUnderTest kSeidel{{"A", "b"}, la_gauss_seidel_compute, la_solve_linear_system_check};
const CapabilityUnderTest kGradients{{"A", "b"}, la_conjugate_gradient_compute, la_solve_linear_system_check};

const std::string kJacobiRefusal = "Refused " + std::string(kJacobiNotDominant);
const std::string kSeidelRefusal = "Refused " + std::string(kGaussSeidelNotConvergent);
const std::string kGradientRefusal = "Refused " + std::string(kNotPositiveDefinite);
const std::string kCapRefusal = "Refused " + std::string(kNotConverged);

InputMatrix scaled_identity(std::size_t n, double diagonal) {
  InputMatrix m(n, Vector(n, 0.0));
  for (std::size_t k = 0; k < n; ++k) m[k][k] = diagonal;
  return m;
}

pack::InputMap system(InputMatrix A, Vector b) { return {{"A", std::move(A)}, {"b", std::move(b)}}; }

// An answer given exactly as text, or a refusal.
struct ExactCase {
  const char* name;
  const CapabilityUnderTest* capability;
  pack::InputMap inputs;
  std::string expected;
};

TEST(IterativeSolvers, ExactAnswersAndRefusals) {
  const ExactCase cases[] = {
      {"Jacobi worked example", &kJacobi, system({{4, 1}, {2, 5}}, {6, 12}), "solution=[1.0,2.0]"},
      {"Gauss-Seidel worked example", &kSeidel, system({{4, 1}, {2, 5}}, {6, 12}), "solution=[1.0,2.0]"},
      {"gradients worked example", &kGradients, system({{4, 1}, {1, 3}}, {1, 2}),
       "solution=[0.09090909090909091,0.6363636363636364]"},
      {"Jacobi 1 x 1", &kJacobi, system({{5}}, {10}), "solution=[2.0]"},
      {"Gauss-Seidel 1 x 1", &kSeidel, system({{5}}, {10}), "solution=[2.0]"},
      {"Jacobi zero b: one sweep", &kJacobi, system({{4, 1}, {2, 5}}, {0, 0}), "solution=[0.0,0.0]"},
      {"Gauss-Seidel zero b", &kSeidel, system({{4, 1}, {2, 5}}, {0, 0}), "solution=[0.0,0.0]"},
      {"gradients zero b: no step", &kGradients, system({{4, 1}, {1, 3}}, {0, 0}), "solution=[0.0,0.0]"},
      {"gradients identity gives b", &kGradients, system(scaled_identity(10, 1), Vector(10, 0.5)),
       "solution=[0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5]"},
      {"Jacobi not dominant", &kJacobi, system({{1, 2}, {3, 4}}, {1, 1}), kJacobiRefusal},
      {"Gauss-Seidel neither", &kSeidel, system({{1, 2}, {3, 4}}, {1, 1}), kSeidelRefusal},
      {"Gauss-Seidel symmetric, minor -8", &kSeidel, system({{1, 3}, {3, 1}}, {1, 1}), kSeidelRefusal},
      {"Jacobi: equality in a row is not dominance", &kJacobi, system({{2, 1}, {1, 1}}, {3, 2}), kJacobiRefusal},
      {"Jacobi: equal first row", &kJacobi, system({{2, 2}, {1, 3}}, {1, 1}), kJacobiRefusal},
      {"Gauss-Seidel: equal first row, not symmetric", &kSeidel, system({{2, 2}, {1, 3}}, {1, 1}), kSeidelRefusal},
      {"Jacobi zero diagonal", &kJacobi, system({{0, 1}, {1, 0}}, {1, 1}), kJacobiRefusal},
      {"Gauss-Seidel zero diagonal", &kSeidel, system({{0, 1}, {1, 0}}, {1, 1}), kSeidelRefusal},
      {"Jacobi [[0]]", &kJacobi, system({{0}}, {1}), kJacobiRefusal},
      {"Gauss-Seidel [[0]]", &kSeidel, system({{0}}, {1}), kSeidelRefusal},
      // 0.1 + 0.7 is exactly 0.8 as typed, although the float sum 0.7999999999999999 would pass.
      {"Jacobi: decimals tested exactly", &kJacobi, system({{0.8, 0.1, 0.7}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}),
       kJacobiRefusal},
      {"Gauss-Seidel: decimals tested exactly", &kSeidel, system({{0.8, 0.1, 0.7}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}),
       kSeidelRefusal},
      {"Jacobi too slow for the cap", &kJacobi, system({{1, 0.99999}, {0.99999, 1}}, {1, 1}), kCapRefusal},
      {"Gauss-Seidel too slow for the cap", &kSeidel, system({{1, 0.99999}, {0.99999, 1}}, {1, 1}), kCapRefusal},
      {"gradients symmetric indefinite", &kGradients, system({{1, 2}, {2, 1}}, {1, 2}), kGradientRefusal},
      {"gradients definite but not symmetric", &kGradients, system({{4, 1}, {2, 3}}, {1, 2}), kGradientRefusal},
      {"Jacobi b length", &kJacobi, system({{4, 1}, {2, 5}}, {1, 2, 3}), "Refused b must have exactly 2 entries"},
      {"Gauss-Seidel 11 x 11", &kSeidel, system(scaled_identity(11, 1), Vector(11, 1)),
       "Refused A may have at most 10 rows and columns"},
      {"gradients 11 x 11", &kGradients, system(scaled_identity(11, 1), Vector(11, 1)),
       "Refused A may have at most 10 rows and columns"},
      {"gradients: b read before the definiteness test", &kGradients, system({{1, 2}, {2, 1}}, {1, 2, 3}),
       "Refused b must have exactly 2 entries"},
      {"gradients not square", &kGradients, system({{1, 2, 3}, {4, 5, 6}}, {1, 2}), "Refused A must be square"},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_answer(run_capability(*c.capability, c.inputs), c.expected, kPasses);
  }
}

// An iteration's answer within `tolerance` of the exact solution, entry by entry.
struct ApproximateCase {
  const char* name;
  const CapabilityUnderTest* capability;
  pack::InputMap inputs;
  Vector exact;
  double tolerance;
};

TEST(IterativeSolvers, ConvergeToTheExactSolution) {
  const double one_over_199 = 100.0 / 199.0;
  const ApproximateCase cases[] = {
      {"Jacobi 3 x 3 form",
       &kJacobi,
       system({{10, -1, 2}, {-1, 11, -1}, {2, -1, 10}}, {6, 25, -11}),
       {217.0 / 208.0, 59.0 / 26.0, -225.0 / 208.0},
       1e-14},
      {"Gauss-Seidel 3 x 3 form",
       &kSeidel,
       system({{4, -1, 0}, {-1, 4, -1}, {0, -1, 4}}, {2, 4, 10}),
       {1, 2, 3},
       1e-14},
      {"Gauss-Seidel positive definite, not dominant", &kSeidel, system({{2, 1}, {1, 1}}, {3, 2}), {1, 1}, 1e-13},
      {"gradients 3 x 3 form", &kGradients, system({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, {1, 0, 1}), {1, 1, 1}, 1e-14},
      // Far from 1 the systems are scaled by powers of two: a row's own size must not underflow
      // another row's diagonal, and a tiny solution is still stopped relative to itself.
      {"Jacobi rows of very different sizes", &kJacobi, system({{4e-200, 1e-200}, {2e200, 5e200}}, {6e-200, 12e200}),
       {1, 2}, 1e-14},
      {"Gauss-Seidel solution near 1e-300", &kSeidel, system({{4, 1}, {2, 5}}, {6e-300, 12e-300}), {1e-300, 2e-300},
       1e-314},
      {"gradients entries near 1e200", &kGradients, system({{4e200, 1e200}, {1e200, 3e200}}, {5e200, 4e200}), {1, 1},
       1e-14},
      // Ended by the second stopping test, once the changes stop shrinking at the rounding level.
      {"Jacobi slow but within the cap",
       &kJacobi,
       system({{1, 0.99}, {0.99, 1}}, {1, 1}),
       {one_over_199, one_over_199},
       1e-12},
      {"Gauss-Seidel slow but within the cap",
       &kSeidel,
       system({{1, 0.99}, {0.99, 1}}, {1, 1}),
       {one_over_199, one_over_199},
       1e-12},
  };
  for (const ApproximateCase& c : cases) {
    SCOPED_TRACE(c.name);
    const pack::NativeResult result = run_capability(*c.capability, c.inputs);
    const auto* solved = std::get_if<pack::Solved>(&result);
    ASSERT_NE(solved, nullptr) << describe_outputs(result);
    EXPECT_LE(solved->residual, 1e-9);
    ASSERT_EQ(solved->outputs.size(), 1u);
    const json::JsonValue& x = solved->outputs[0].second;
    ASSERT_EQ(x.items().size(), c.exact.size());
    for (std::size_t i = 0; i < c.exact.size(); ++i)
      EXPECT_NEAR(std::stod(std::string(x.items()[i].number_text())), c.exact[i], c.tolerance);
  }
}

// Systems whose rows (and unknowns) lie at very different sizes, answered as the exact solution
// rounds or refused with a reason: a diagonal system is solved in one sweep, a change below the
// rounding of the largest component stops nothing by itself, and conjugate gradients refuse a
// system they cannot resolve instead of dividing by a vanished curvature.
TEST(IterativeSolvers, BadlyScaledSystemsAnsweredOrRefused) {
  const auto gradient_refusal = "Refused " + std::string(kGradientsNotConverged);
  // Rows 0, 3 and 4 form a cycle whose Jacobi and Gauss-Seidel matrices have an eigenvalue within
  // about 5e-15 of 1: the first sweeps leave x_0, x_3, x_4 near 0 and then hardly move them.
  const InputMatrix slow = {{10, 0, 0, -9.99999999999995, 0},
                            {1000, 10000, 2000, 0, 1000},
                            {1e7, 2e7, 1e8, -3e7, 1e7},
                            {0, 0, 0, 1e12, -999999999999.995},
                            {-9999999999999950, 0, 0, 0, 1e16}};
  const Vector slow_b = {3.47e-14, -295292.0, -14585580000.0, 0.00347, 34.7};
  const ExactCase cases[] = {
      {"Jacobi diagonal 1e200, 1e-200", &kJacobi, system({{1e200, 0}, {0, 1e-200}}, {1, 1}),
       "solution=[1e-200,1e+200]"},
      {"Gauss-Seidel diagonal 1e200, 1e-200", &kSeidel, system({{1e200, 0}, {0, 1e-200}}, {1, 1}),
       "solution=[1e-200,1e+200]"},
      {"Jacobi diagonal 1e160, 1e-160", &kJacobi, system({{1e160, 0}, {0, 1e-160}}, {1, 1}),
       "solution=[1e-160,1e+160]"},
      // The quotients of the floats as typed: 1e300 reads as a little above 10^300.
      {"Jacobi diagonal 1e-300, 1e300", &kJacobi, system({{1e-300, 0}, {0, 1e300}}, {1e-10, 1e10}),
       "solution=[1e+290,9.999999999999999e-291]"},
      {"gradients diagonal 1e200, 1e-200", &kGradients, system({{1e200, 0}, {0, 1e-200}}, {1, 1}), gradient_refusal},
      {"gradients diagonal, b balanced with it", &kGradients, system({{1e200, 0}, {0, 1e-200}}, {1e100, 1e-100}),
       "solution=[1e-100,1e+100]"},
      {"Jacobi cycle near 1", &kJacobi, system(slow, slow_b), kCapRefusal},
      {"Gauss-Seidel cycle near 1", &kSeidel, system(slow, slow_b), kCapRefusal},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_answer(run_capability(*c.capability, c.inputs), c.expected, kPasses);
  }
}

// One family of scaled systems: `scaled_b` gives b = D c (the solution that of B x = c, all at one
// size) or b = c (the solution B^-1 D^-1 c, spread like D^-1); `symmetric` builds D B D from a
// positive definite B, otherwise D B from a dominant one.
struct ScaledFamily {
  const char* name;
  const CapabilityUnderTest* capability;
  bool symmetric;
  bool scaled_b;
};

// Every answer of a family is right by the exact componentwise backward error, to 1e-6, or a
// refusal with one of the iterations' reasons; never NotHandled, never a withheld answer. Most must
// be answered: the invariance makes a scaled system as easy as B itself.
TEST(IterativeSolvers, RowAndSymmetricScalingKeepAnswersRight) {
  const ScaledFamily families[] = {
      {"Jacobi D B, b = D c", &kJacobi, false, true},
      {"Jacobi D B, b = c", &kJacobi, false, false},
      {"Gauss-Seidel D B, b = D c", &kSeidel, false, true},
      {"Gauss-Seidel D B, b = c", &kSeidel, false, false},
      {"Gauss-Seidel D B D, b = D c", &kSeidel, true, true},
      {"gradients D B D, b = D c", &kGradients, true, true},
      {"gradients D B D, b = c", &kGradients, true, false},
  };
  const std::string reasons[] = {std::string(kNotConverged), std::string(kGradientsNotConverged)};
  ScaleRandom random(35);
  for (const ScaledFamily& family : families) {
    int answered = 0;
    int count = 0;
    for (int spread : {20, 50, 100, 150}) {
      for (int trial = 0; trial < 6; ++trial, ++count) {
        const std::size_t n = static_cast<std::size_t>(random.between(2, 6));
        const auto B = family.symmetric ? definite_matrix(random, n) : dominant_matrix(random, n);
        const std::vector<int> d = scale_exponents(random, n, spread);
        InputMatrix A(n, Vector(n));
        Vector b(n);
        for (std::size_t i = 0; i < n; ++i) {
          for (std::size_t j = 0; j < n; ++j) A[i][j] = decimal(B[i][j], d[i] + (family.symmetric ? d[j] : 0));
          const int c = random.between(-9, 9);
          b[i] = family.scaled_b ? decimal(c, d[i]) : static_cast<double>(c);
        }
        SCOPED_TRACE(std::string(family.name) + ", spread 1e" + std::to_string(spread) + ", trial " +
                     std::to_string(trial));
        const pack::NativeResult result = run_capability(*family.capability, system(A, b));
        if (const auto* refused = std::get_if<pack::Refused>(&result)) {
          EXPECT_TRUE(refused->message == reasons[0] || refused->message == reasons[1]) << refused->message;
          continue;
        }
        const auto* solved = std::get_if<pack::Solved>(&result);
        ASSERT_NE(solved, nullptr) << describe_outputs(result);
        EXPECT_LE(solved->residual, 1e-9);
        const json::JsonValue* x = output_of(*solved, "solution");
        ASSERT_NE(x, nullptr);
        const auto solution = json_vector(*x);
        ASSERT_TRUE(solution.has_value()) << describe_outputs(result);
        EXPECT_TRUE(backward_error_within(A, *solution, b, 1'000'000)) << describe_outputs(result);
        ++answered;
      }
    }
    EXPECT_GE(4 * answered, 3 * count) << family.name;
  }
}

Value exact_matrix(const InputMatrix& m) { return py::py_from_input(py::TypedInput(m)); }

TEST(ConvergenceTests, DecideDominanceAndDefinitenessExactly) {
  struct Case {
    const char* name;
    InputMatrix A;
    bool dominant;
    bool definite;
  };
  const Case cases[] = {
      {"worked example", {{4, 1}, {2, 5}}, true, false},
      {"symmetric dominant", {{4, 1}, {1, 3}}, true, true},
      {"definite, a row only equal", {{2, 1}, {1, 1}}, false, true},
      {"symmetric indefinite", {{1, 3}, {3, 1}}, false, false},
      {"a zero diagonal", {{0, 1}, {1, 0}}, false, false},
      {"1 x 1 nonzero", {{-3}}, true, false},
      {"1 x 1 zero", {{0}}, false, false},
      {"0.1 + 0.2 against 0.3", {{0.3, 0.1, 0.2}, {0, 1, 0}, {0, 0, 1}}, false, false},
      {"neighbouring floats are not symmetric", {{2, 0.1}, {0.10000000000000002, 2}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value A = exact_matrix(c.A);
    const auto dominant = la_is_diagonally_dominant(A);
    const auto definite = la_is_positive_definite(A);
    ASSERT_TRUE(dominant && definite);
    EXPECT_EQ(dominant->flag(), c.dominant);
    EXPECT_EQ(definite->flag(), c.definite);
  }
}

TEST(IterationDriver, RefusesANonFunctionAndPassesSweepErrorsOn) {
  const Value x0 = py::make_list({Value::float64(0.0)});
  const auto not_callable = la_iterate_linear_sweeps(Value::int64(3), x0);
  ASSERT_FALSE(not_callable);
  EXPECT_EQ(not_callable.error().kind, py::PyErrorKind::Type);
  const Value failing = py::make_function(
      [](std::span<const Value>) -> py::PyResult { return std::unexpected(py::value_error("sweep failed")); });
  const auto failed = la_iterate_linear_sweeps(failing, x0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "sweep failed");
}

TEST(IterativeSolvers, TheWorkLimitStopsThemAsNotHandled) {
  // On its own thread, so the lowered limit touches no other test.
  std::jthread([] {
    const CapabilityUnderTest* capabilities[] = {&kJacobi, &kSeidel, &kGradients};
    for (const CapabilityUnderTest* capability : capabilities) {
      py::set_work_limit(py::work_steps() + 50);
      const pack::NativeResult result = run_capability(*capability, system({{4, 1}, {1, 3}}, {1, 2}));
      py::set_work_limit(UINT64_MAX);
      EXPECT_EQ(describe_outputs(result), "NotHandled");
    }
  }).join();
}

}  // namespace
}  // namespace iterative_solvers_test
}  // namespace qv::la
