// The entrywise forward measure: each entry's miss relative to the exact entry, with or without a
// floor for entries that are (or should be) 0, on floats and on exact entries alike.
#include "procedures/common/entrywise_deviation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "check_case_support.hpp"
#include "procedures/common/check.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNormal = 0x1p-1022;

ExactRows exact_column(const std::vector<double>& v) {
  ExactRows rows;
  for (double x : v) rows.push_back({*py::float_as_ratio(x)});
  return rows;
}

// Each case is measured on floats and, read exactly, on Rationals: one rule gives one answer.
TEST(EntrywiseDeviation, OneRuleOnFloatsAndExactEntries) {
  const struct {
    const char* name;
    std::vector<double> claimed, exact;
    EntryFloor floor;
    std::optional<double> deviation;
  } cases[] = {
      {"met exactly", {1, 0, -3}, {1, 0, -3}, EntryFloor::kNone, 0.0},
      {"each entry to its own size, at 1e300 and 1e-300", {1e300 * (1 + 1e-6), 1e-300 * (1 + 0x1p-20)},
       {1e300, 1e-300}, EntryFloor::kNone, (1e300 * (1 + 1e-6) - 1e300) / 1e300},
      {"an exact 0 wants 0 without a floor", {1e-310, 1}, {0, 1}, EntryFloor::kNone, std::nullopt},
      {"an exact 0 held to 2^-1022 with the floor", {0x1p-1040, 1}, {0, 1}, EntryFloor::kSmallestNormal, 0x1p-18},
      {"a subnormal entry held to 2^-1022", {0x1p-1060}, {0x1p-1061}, EntryFloor::kSmallestNormal, 0x1p-39},
      {"a miss that is no number", {kNaN, 1}, {1, 1}, EntryFloor::kSmallestNormal, std::nullopt},
      {"an infinite claim", {kInf}, {1}, EntryFloor::kSmallestNormal, std::nullopt},
      {"lengths that differ", {1, 2}, {1}, EntryFloor::kNone, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(la_entrywise_deviation(c.claimed, c.exact, c.floor), c.deviation);
    const bool readable = std::isfinite(c.claimed[0]);
    if (readable && c.claimed.size() == c.exact.size()) {
      EXPECT_EQ(la_entrywise_deviation(exact_column(c.claimed), exact_column(c.exact), c.floor), c.deviation);
    }
  }
}

// A unit eigenvector is known up to its sign: the claim is measured against the nearer of x and -x.
TEST(EntrywiseDeviation, UpToSignTakesTheNearerOfBothSigns) {
  const std::vector<double> exact{0.6, -0.8};
  EXPECT_EQ(la_entrywise_deviation_up_to_sign(std::vector<double>{-0.6, 0.8}, exact, EntryFloor::kSmallestNormal), 0.0);
  EXPECT_EQ(la_entrywise_deviation_up_to_sign(std::vector<double>{0.6, -0.8}, exact, EntryFloor::kSmallestNormal), 0.0);
  const double off = *la_entrywise_deviation_up_to_sign(std::vector<double>{-0.6, 0.8 * (1 + 1e-6)}, exact,
                                                        EntryFloor::kSmallestNormal);
  EXPECT_NEAR(off, 1e-6, 1e-15);
  EXPECT_EQ(la_entrywise_deviation_up_to_sign(std::vector<double>{1}, exact, EntryFloor::kNone), std::nullopt);
}

// As a check's residual: the measure of two Values read exactly, FAIL_RESIDUAL (1.0) where it gives
// nothing or a Value is not read.
TEST(EntrywiseDeviation, AsAResidual) {
  using test::floats;
  using test::rows;
  const double fail = la_get_fail_residual()->float_value();
  EXPECT_EQ(la_entrywise_residual(rows({{2, 0}, {1, 3}}), rows({{2, 0}, {1, 3}}), EntryFloor::kNone)->float_value(), 0.0);
  EXPECT_EQ(la_entrywise_residual(floats({1, 1e-320}), floats({1, 0}), EntryFloor::kNone)->float_value(), fail);
  EXPECT_EQ(la_entrywise_residual(floats({1, 0x1p-1030}), floats({1, 0}), EntryFloor::kSmallestNormal)->float_value(),
            0x1p-8);
  EXPECT_EQ(la_entrywise_residual(rows({{1, 2}}), rows({{1}, {2}}), EntryFloor::kNone)->float_value(), fail);
  EXPECT_EQ(la_entrywise_residual(floats({kInf}), floats({1}), EntryFloor::kSmallestNormal)->float_value(), fail);
}

}  // namespace
}  // namespace qv::la
