// The componentwise residual against its definition: every entry's ratio formed in rationals and
// rounded on its own, then the largest. The measure rounds only the entries that may be the largest,
// so ties, near-ties, zero sizes and answers near or below the normal floats are where it could go
// wrong; each case runs with the target in the scale and without, either factor rounded.
#include "procedures/common/componentwise_check.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "procedures/common/check.hpp"
#include "exact/exact_reading.hpp"
#include "py/exact.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace componentwise_residual_test {
namespace {

using py::Rational;
using py::Value;
using Doubles = std::vector<std::vector<double>>;

Value float_rows(const Doubles& m) {
  std::vector<Value> rows;
  for (const auto& row : m) {
    std::vector<Value> entries;
    for (const double x : row) entries.push_back(Value::float64(x));
    rows.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(rows));
}

// max over i, j of |(M Y - T)_ij| / ((|M| |Y|)_ij + t |T_ij| + 2^-1022 h_ij), each ratio rounded on
// its own; nothing where an entry of zero size has a deviation.
std::optional<double> by_definition(const Doubles& m_doubles, const Doubles& y_doubles, const Doubles& t_doubles,
                                    bool target_in_scale, RoundedFactor rounded) {
  const ExactRows m = *la_exact_rows(float_rows(m_doubles)), y = *la_exact_rows(float_rows(y_doubles)),
                  t = *la_exact_rows(float_rows(t_doubles));
  py::Mpz one(1), power;
  mpz_mul_2exp(power.get(), one.get(), 1022);
  const Rational floor = Rational::from_parts(one.get(), power.get());
  double worst = 0.0;
  for (std::size_t i = 0; i < m.size(); ++i)
    for (std::size_t j = 0; j < y.front().size(); ++j) {
      Rational product, size, share;
      for (std::size_t k = 0; k < y.size(); ++k) {
        product = product + m[i][k] * y[k][j];
        size = size + (m[i][k] * y[k][j]).abs();
        share = share + (rounded == RoundedFactor::kRight ? m[i][k] : y[k][j]).abs();
      }
      if (target_in_scale) size = size + t[i][j].abs();
      size = size + floor * share;
      const Rational deviation = (product - t[i][j]).abs();
      if (deviation.is_zero()) continue;
      if (size.is_zero()) return std::nullopt;
      worst = std::fmax(worst, (deviation / size).to_double());
    }
  return worst;
}

struct ResidualCase {
  std::string name;
  Doubles m, y, t;
};

Doubles identity(std::size_t n, double diagonal = 1.0) {
  Doubles out(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) out[i][i] = diagonal;
  return out;
}

// A 6 x 6 of 3-decimal entries times `scale`, its inverse rounded in doubles with entries from
// `y_scale` on, and the identity: sums in 128 bits at 1, in GMP at the ends of the range.
ResidualCase decimal_case(const std::string& name, double scale, double y_scale, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  Doubles m(6, std::vector<double>(6)), y(6, std::vector<double>(6));
  for (auto& row : m)
    for (double& x : row) x = static_cast<double>(static_cast<std::int64_t>(random() % 19999) - 9999) / 1000.0 * scale;
  for (auto& row : y)
    for (double& x : row) x = static_cast<double>(static_cast<std::int64_t>(random() % 19999) - 9999) / 7.0 * y_scale;
  return {name, m, y, identity(6)};
}

TEST(ComponentwiseResidual, IsTheLargestOfTheEntriesRoundedOneByOne) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double up = std::nextafter(1.0, 2.0), down = std::nextafter(1.0, 0.0);
  std::vector<ResidualCase> cases = {
      // Every off-diagonal and diagonal ratio the same: all of them ties for the largest.
      {"identity times the identity one ulp up", identity(4), identity(4, up), identity(4)},
      {"two entries one ulp apart", identity(3), {{up, 0, 0}, {0, down, 0}, {0, 0, 1}}, identity(3)},
      {"exact", identity(3), identity(3), identity(3)},
      // Answers below the normal floats: the floor's share is most of the size.
      {"answer subnormal", identity(2, 1e300), {{1e-300, tiny}, {tiny, 3 * tiny}}, identity(2)},
      // Row 0's deviation equals its size, a ratio of 1 without the floor's share and of 2^-48 with
      // it, below row 1's 2^-30: the share must count before the ratios are compared.
      {"a subnormal entry beside the largest", identity(2), {{std::ldexp(1.0, -1070), 0}, {0, 1}},
       {{0, 0}, {0, 1 - std::ldexp(1.0, -30)}}},
      {"answer zero against a subnormal target", identity(2), {{0, 0}, {0, 0}}, {{tiny, 0}, {0, 1e-310}}},
      // A zero row of M: zero size, so a deviation there fails and none passes.
      {"zero row with a deviation", {{0, 0}, {1, 2}}, {{1, 2}, {3, 4}}, {{1, 0}, {0, 1}}},
      {"zero row without one", {{0, 0}, {1, 0}}, {{5, 6}, {7, 8}}, {{0, 0}, {5, 6}}},
      {"rows 1e280 apart", {{1e-140, 2e-140}, {3e140, 4e140}}, {{-2e140, 1e-140}, {1.5e140, -0.5e-140}}, identity(2)},
      decimal_case("decimals and their inverse", 1.0, 1e-3, 11),
      decimal_case("decimals times 1e-200", 1e-200, 1e197, 12),
      decimal_case("decimals times 1e200", 1e200, 1e-203, 13),
      decimal_case("decimals and an answer near the smallest normal", 1.0, 1e-305, 14),
  };
  for (const ResidualCase& c : cases) {
    for (const bool in_scale : {false, true})
      for (const RoundedFactor rounded : {RoundedFactor::kRight, RoundedFactor::kLeft}) {
        SCOPED_TRACE(c.name + (in_scale ? ", target in scale" : "") +
                     (rounded == RoundedFactor::kRight ? ", right rounded" : ", left rounded"));
        const std::optional<double> expected = by_definition(c.m, c.y, c.t, in_scale, rounded);
        auto measured = la_componentwise_residual(float_rows(c.m), float_rows(c.y), float_rows(c.t), in_scale, rounded);
        ASSERT_TRUE(measured);
        const double want = expected ? *expected : la_get_fail_residual()->float_value();
        EXPECT_EQ(std::bit_cast<std::uint64_t>(measured->float_value()), std::bit_cast<std::uint64_t>(want))
            << measured->float_value() << " against " << want;
      }
  }
}

}  // namespace
}  // namespace componentwise_residual_test
}  // namespace qv::la
