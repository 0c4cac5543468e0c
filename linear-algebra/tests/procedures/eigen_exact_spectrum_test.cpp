// The exact side of the general spectrum: the real-root count with multiplicity, the judgement of a
// claim against each eigenvalue itself, the separation by the exact count, and the proved roots.
#include "procedures/eigen/eigen_exact_spectrum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel_test_support.hpp"
#include "procedures/eigen/conjugate_pairs.hpp"
#include "procedures/eigen/kernels_eigen_qr.hpp"
#include "py/convert.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"

namespace qv::la {
namespace eigen_exact_spectrum_test {
namespace {

using py::Value;
using Rows = std::vector<std::vector<double>>;

ExactCharacteristic exact_of(const Rows& rows, int e = 0) {
  auto exact = la_exact_characteristic(float_matrix(rows), e);
  EXPECT_TRUE(exact);
  return *exact;
}

TEST(ExactSpectrum, RealEigenvaluesCountedWithMultiplicity) {
  struct Case {
    const char* name;
    Rows A;
    std::int64_t real;
  };
  const Case cases[] = {
      {"diagonal", {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, 3},
      {"zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 3},
      {"a Jordan block beside a rotation", {{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, -1}, {0, 0, 1, 0}}, 2},
      {"a rotation by 1e-14", {{1, -1e-14}, {1e-14, 1}}, 0},
      {"+-i beside 1e12", {{0, -1, 0}, {1, 0, 0}, {0, 0, 1e12}}, 1},
      {"graded, two real at 1e-100 and 1e100", {{1e-100, 1e100}, {1e-100, 2e100}}, 2},
  };
  for (const Case& c : cases) {
    ExactCharacteristic exact = exact_of(c.A);
    EXPECT_EQ(la_real_eigenvalue_count(exact), c.real) << c.name;
  }
  // Scaling the roots by 2^-e changes no count.
  ExactCharacteristic scaled = exact_of({{1, -1e-14}, {1e-14, 1}}, 40);
  EXPECT_EQ(la_real_eigenvalue_count(scaled), 0);
}

TEST(ExactSpectrum, EachClaimJudgedAgainstItself) {
  const ExactCharacteristic graded = exact_of({{1e-100, 1e100}, {1e-100, 2e100}});
  struct Case {
    const char* name;
    std::vector<Value> claim;
    bool passes;  // at 1e-12
  };
  const Case cases[] = {
      {"right", {Value::float64(5e-101), Value::float64(2e100)}, true},
      {"the small one wrong by a factor 2", {Value::float64(1e-100), Value::float64(2e100)}, false},
      {"the small one a millionth off", {Value::float64(5e-101 * (1 + 1e-6)), Value::float64(2e100)}, false},
      {"the large one twice", {Value::float64(2e100), Value::float64(2e100)}, false},
  };
  for (const Case& c : cases) {
    const double deviation = la_eigenvalue_own_deviation(graded, py::make_list(c.claim));
    EXPECT_EQ(deviation >= 0.0 && deviation <= 1e-12, c.passes) << c.name << ": " << deviation;
  }
  // No step at 0 for a root that is not 0, and a claim of the wrong length is no spectrum.
  EXPECT_LT(la_eigenvalue_own_deviation(graded, py::make_list({Value::float64(0.0), Value::float64(2e100)})), 0.0);
  EXPECT_LT(la_eigenvalue_own_deviation(graded, py::make_list({Value::float64(2e100)})), 0.0);
  // An exact root at 0 passes, and -7.9 is the double nearest the other.
  const ExactCharacteristic singular = exact_of({{0, 0}, {3, -7.9}});
  EXPECT_LE(la_eigenvalue_own_deviation(singular, py::make_list({Value::float64(-7.9), Value::float64(0.0)})), 1e-16);
}

// A polynomial known only by its count of real roots.
ExactCharacteristic counted(std::int64_t real) {
  ExactCharacteristic exact;
  exact.factored = true;
  exact.real_count = real;
  return exact;
}

TEST(ExactSpectrum, SeparationFollowsTheExactCount) {
  ExactCharacteristic none = counted(0), one = counted(1), two = counted(2);
  const Value pair = py::make_list({Value::complex(1, 1e-14), Value::complex(1, -1e-14)});
  const Value scale = Value::float64(1.4);
  // The tolerance 1e-11 calls the pair real; the exact count keeps it a pair.
  EXPECT_EQ(py::py_repr(*la_separate_with_real_count(pair, scale, none)), "[(1+1e-14j), (1-1e-14j)]");
  EXPECT_EQ(py::py_repr(*la_separate_with_real_count(pair, scale, two)), "[1.0, 1.0]");
  // Where the verdict is not close, the tolerance's canonical form stands and the count is not asked.
  const Value mixed = py::make_list({Value::complex(1, -2), Value::float64(2), Value::complex(1, 2)});
  ExactCharacteristic unfactored;
  EXPECT_EQ(py::py_repr(*la_separate_with_real_count(mixed, scale, unfactored)),
            py::py_repr(*la_separate_conjugate_pairs(mixed, scale)));
  EXPECT_FALSE(unfactored.factored);
  // The real ones are those of least imaginary part against their own size.
  const Value near_axis = py::make_list({Value::complex(1e12, 1e-3), Value::complex(0, 1), Value::complex(0, -1)});
  EXPECT_EQ(py::py_repr(*la_separate_with_real_count(near_axis, Value::float64(1e12), one)), "[1000000000000.0, 1j, -1j]");
  // A lone value off the axis cannot pair.
  const auto lone = la_separate_with_real_count(py::make_list({Value::complex(1, 2), Value::float64(1)}), scale, none);
  ASSERT_FALSE(lone);
  EXPECT_EQ(lone.error().message, kNotConjugatePairs);
}

TEST(ExactSpectrum, RootsProvedAndRoundedOnce) {
  struct Case {
    const char* name;
    Rows A;
    std::vector<std::pair<double, double>> want;
  };
  const Case cases[] = {
      {"graded", {{1e-100, 1e100}, {1e-100, 2e100}}, {{2e100, 0}, {5e-101, 0}}},
      {"rotation", {{0, -1}, {1, 0}}, {{0, 1}, {0, -1}}},
      {"a Jordan block beside a rotation", {{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, -1}, {0, 0, 1, 0}}, {{0, 1}, {0, -1}, {1, 0}, {1, 0}}},
      {"singular", {{0, 0}, {3, -7.9}}, {{0, 0}, {-7.9, 0}}},
      {"cyclic", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{1, 0}, {-0.5, std::sqrt(3.0) / 2}, {-0.5, -std::sqrt(3.0) / 2}}},
  };
  for (const Case& c : cases) {
    ExactCharacteristic exact = exact_of(c.A);
    const auto roots = la_exact_eigenvalues(exact);
    ASSERT_TRUE(roots) << c.name;
    ASSERT_EQ(roots->size(), c.want.size()) << c.name;
    // Each wanted root occurs, as a Float where it is real.
    std::vector<bool> taken(roots->size(), false);
    for (const auto& [re, im] : c.want) {
      bool found = false;
      for (std::size_t k = 0; k < roots->size() && !found; ++k) {
        if (taken[k]) continue;
        const auto z = *py::py_as_complex((*roots)[k]);
        const double size = std::hypot(re, im);
        if (std::hypot(z.first - re, z.second - im) <= 1e-15 * size && ((*roots)[k].is(py::ValueKind::Float) == (im == 0)))
          taken[k] = found = true;
      }
      EXPECT_TRUE(found) << c.name << ": " << re << " " << im;
    }
  }
}

}  // namespace
}  // namespace eigen_exact_spectrum_test
}  // namespace qv::la
