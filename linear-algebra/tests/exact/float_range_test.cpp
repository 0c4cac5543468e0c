// The float range: binary exponents of doubles over the whole range and of Rationals beyond it,
// x 2^k for shifts wider than any one power of two, the band inside which an input runs unscaled, and
// the scaled-back answers' refusals.
#include "exact/float_range.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core_test_support.hpp"
#include "exact/answer_range.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace float_range_test {
namespace {

using py::PyErrorKind;
using py::Value;
using py::test::err;
using py::test::f;
using py::test::i;
using py::test::list;
using py::test::matches;
using py::test::ok;
using py::test::s;

// x 2^k for every k, the exact product rounded once: exact within the floats, rounded once into the
// subnormals, 0 or an infinity beyond them, never the NaN of a factor out of its range. A shift may
// span more than any one power of two: 2^-1074 lifted by 2^2097 is 2^1023, and by 2^2098 infinity.
TEST(FloatRangeTest, PowersOfTwoOverTheWholeRange) {
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double x;
    int k;
    double want;
  };
  const Case cases[] = {
      {"exact within the floats", 3.0, 10, 3072.0},
      {"far below the subnormals", 1.5, -2000, 0.0},
      {"largest to smallest normal", 0x1p1023, -2045, 0x1p-1022},
      {"into the subnormals, rounded once", 0x1.8p0, -1074, 0x1p-1073},
      {"smallest subnormal to the largest power", 0x1p-1074, 2097, 0x1p1023},
      {"smallest subnormal beyond", 0x1p-1074, 2098, kInf},
      {"zero far down", 0.0, -2048, 0.0},
      {"zero far up", -0.0, 4096, -0.0},
      {"one beyond the span", 1.0, 1 << 30, kInf},
      {"minus one below the span", -1.0, -(1 << 30), -0.0},
      {"two huge inputs' scale", 0x1.2p1023, -2048, 0x1.2p-1025},
      // (2.5 + 2^-40) units of 2^-1074: two halvings would round to the tie 2.5 and then to 2.
      {"rounded once, not twice", 0x1.40000000008p-1003, -70, 0x1.8p-1073},
  };
  for (const Case& c : cases) {
    const double got = la_times_power_of_two(c.x, c.k);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << c.name;
  }
}

// Binary exponents of normal and subnormal doubles, and the half exponent of the symmetric scaling.
TEST(FloatRangeTest, BinaryExponents) {
  struct Case {
    double x;
    int exponent;
    int half;
  };
  const Case cases[] = {
      {1.0, 1, 0},          {0.75, 0, 0},     {-3.0, 2, 0},  {0x1p-1022, -1021, -511}, {0x1p-1074, -1073, -537},
      {0x1.8p-1060, -1059, -530}, {0x1p1023, 1024, 512}, {0.0, 0, 0},   {std::numeric_limits<double>::infinity(), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(la_binary_exponent(c.x), c.exponent) << c.x;
    EXPECT_EQ(la_half_binary_exponent(c.x), c.half) << c.x;
    if (c.x > 0.0 && std::isfinite(c.x)) {
      const double scaled = la_times_power_of_two(c.x, -2 * c.half);
      EXPECT_TRUE(scaled >= 0.5 && scaled < 2.0) << c.x;
    }
  }
}

// The rough exponent of a Rational brackets it within two binary orders on either side of 1, far
// beyond the floats included, and the half exponent rounds toward minus infinity.
TEST(FloatRangeTest, RoughExponentsOfRationalsAndHalves) {
  struct Case {
    const char* name;
    py::Rational q;
    std::int64_t want;
  };
  const Case cases[] = {
      {"one", py::Rational(1), 0},
      {"three quarters", py::Rational(3) / py::Rational(4), -1},
      {"minus five halves", py::Rational(-5) / py::Rational(2), 1},
      {"an integer just below a power of two", py::Rational(7), 2},
      {"far below the floats", la_exact_power_of_two(-3000), -3000},
      {"far above the floats", la_exact_power_of_two(5000) * py::Rational(3), 5001},
  };
  for (const Case& c : cases) {
    const std::int64_t d = la_rough_binary_exponent(c.q);
    EXPECT_EQ(d, c.want) << c.name;
    const py::Rational size = c.q.sign() < 0 ? -c.q : c.q;
    EXPECT_LE(compare(la_exact_power_of_two(d - 1), size), 0) << c.name;
    EXPECT_LT(compare(size, la_exact_power_of_two(d + 1)), 0) << c.name;
  }
  const std::pair<int, int> halves[] = {{-3, -2}, {-2, -1}, {-1, -1}, {0, 0}, {1, 0}, {5, 2}, {-1073, -537}};
  for (const auto& [e, half] : halves) EXPECT_EQ(la_half_exponent(e), half) << e;
}

// The largest magnitude's exponent over a list of doubles: signs ignored, a NaN passed over, 0 for
// zeros or none, subnormals by their own exponent.
TEST(FloatRangeTest, LargestBinaryExponent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> values;
    int want;
  };
  const Case cases[] = {{{}, 0},           {{0.0, -0.0}, 0},       {{0.5, -3.0, 1.0}, 2},
                        {{nan, 0.25}, -1}, {{0x1p-1074, 0.0}, -1073}, {{1e-300, -0x1p1000}, 1001}};
  for (const Case& c : cases) EXPECT_EQ(la_largest_binary_exponent(c.values), c.want) << c.want;
}

// The exponent of a matrix's largest magnitude, by which the checks scale their problem: a NaN, an
// infinity or a text among the entries is passed over, as the lists of doubles pass over a NaN.
TEST(FloatRangeTest, LargestExponentOfANestedValue) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Value x;
    int want;
  };
  const Case cases[] = {
      {"ints", list({list({i(3), i(0)}), list({i(4), i(-5)})}), 3},
      {"a half", list({list({f(0.5)})}), 0},
      {"zeros", list({list({i(0), i(0)})}), 0},
      {"an infinity passed over", list({list({f(3.0), f(inf)})}), 2},
      {"a NaN passed over", list({list({i(1), f(std::nan(""))})}), 1},
      {"a text", list({list({s("x")})}), 0},
      {"a number", f(-0x1p-1074), -1073},
  };
  for (const Case& c : cases) EXPECT_EQ(la_largest_exponent(c.x), c.want) << c.name;
}

// Inputs whose largest magnitude lies within 2^+-200 run unscaled; beyond, the exponent brings the
// largest into [1/2, 1).
TEST(FloatRangeTest, BalancingExponentHasOneBand) {
  const double band = float_range::power(float_range::kBalancedBand);
  struct Case {
    double largest;
    int want;
  };
  const Case cases[] = {{1.0, 0},        {band, 0},           {1.0 / band, 0}, {band * 2.0, 202},
                        {0.5 / band, -200}, {0x1.8p-1063, -1062}, {1e300, 997},     {0.0, 0}};
  for (const Case& c : cases) {
    const Value x = py::make_list({py::make_list({Value::float64(c.largest / 4.0)}), Value::float64(-c.largest)});
    EXPECT_EQ(la_balancing_exponent(x), c.want) << c.largest;
  }
  EXPECT_EQ(float_range::power(-1022), 0x1p-1022);
  EXPECT_EQ(float_range::power(1023), 0x1p1023);
}

// Scaled-back answers: within the floats as ldexp gives them, subnormals included; refused beyond
// the largest float, or when the largest rounds to 0; all zeros stay zeros.
TEST(FloatRangeTest, ScaledAnswersOrTheirRefusal) {
  struct Case {
    std::vector<double> values;
    int e;
    bool refused;
  };
  const Case cases[] = {
      {{0.5, -0.25}, 10, false}, {{0.5, 0x1p-60}, -1000, false}, {{0.5, 0.25}, 1025, true},
      {{0.5, 0.25}, -1023, false}, {{0.5, 0.25}, -1080, true}, {{0.0, -0.0}, -5000, false},
      {{0.75, 0.0}, -1021, false},
  };
  for (const Case& c : cases) {
    auto got = la_scaled_float_answers(c.values, c.e, "x");
    ASSERT_EQ(!got.has_value(), c.refused) << c.e;
    if (c.refused) {
      EXPECT_NE(got.error().message.find("x"), std::string::npos);
      continue;
    }
    const auto& items = py::seq_record(*got).items;
    ASSERT_EQ(items.size(), c.values.size());
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].float_value(), std::ldexp(c.values[i], c.e));
  }
}

// The exact powers of two reach the subnormals, and the rounded-once product is ldexp's.
TEST(FloatRangeTest, ExactPowersAndOneRounding) {
  EXPECT_EQ(la_power_of_two(float_range::kLowestSubnormal), 0x1p-1074);
  EXPECT_EQ(la_power_of_two(-1050), 0x1p-1050);
  EXPECT_EQ(la_power_of_two(float_range::kLowestNormal), 0x1p-1022);
  EXPECT_EQ(la_power_of_two(0), 1.0);
  EXPECT_EQ(la_power_of_two(float_range::kHighestExponent), 0x1p1023);
  // 1.5 2^-1074 lies halfway between two subnormals and rounds to even; just below 2^-1074 rounds
  // to the smallest subnormal.
  EXPECT_EQ(la_times_power_of_two(0x1.8p0, -1074), 0x1p-1073);
  EXPECT_EQ(la_times_power_of_two(0x1.fffffffffffffp-1, -1074), 0x1p-1074);
  EXPECT_EQ(la_times_power_of_two(0x1p-1074, 2097), 0x1p1023);
  EXPECT_EQ(la_times_power_of_two(0x1.8p1, 1 << 20), std::numeric_limits<double>::infinity());
}

// One scaled-back answer: beyond the largest float always refused; below the normal floats refused
// where it rounds to 0 (on any scale, or only on a scale below 2^kFinestScale) and answered where
// its nearest float is a subnormal, or kept, as the caller asks; the order named in the refusal is
// the exact one.
TEST(FloatRangeTest, ScaledSizeRefusalRules) {
  const std::string tiny_1e326 =
      "with these inputs, P comes out at about 1e-326, smaller than the smallest number this program can "
      "represent (about 5e-324): it is effectively zero";
  struct Case {
    double x;
    int k;
    BelowNormal below;
    bool refused;
  };
  const Case cases[] = {
      {0.75, -1030, BelowNormal::kKept, false},
      {0.75, -1030, BelowNormal::kRefused, false},
      {0.75, -1080, BelowNormal::kRefused, true},
      {0.75, -1030, BelowNormal::kRefusedUnconfirmed, false},
      {0.75, -1060, BelowNormal::kRefusedUnconfirmed, false},
      {0.75, -1080, BelowNormal::kRefusedUnconfirmed, true},
      {0.75, -1030, BelowNormal::kRefusedOnFinestScale, false},
      {0.75, -1060, BelowNormal::kRefusedOnFinestScale, false},
      {0.75, -1080, BelowNormal::kRefusedOnFinestScale, true},
      {0.75, -1080, BelowNormal::kKept, false},
      {0x1p-90, float_range::kFinestScale, BelowNormal::kRefusedOnFinestScale, false},
      {0x1p-60, float_range::kFinestScale, BelowNormal::kRefused, false},
      {0.0, -5000, BelowNormal::kRefused, false},
      {0.5, 1025, BelowNormal::kKept, true},
      {std::numeric_limits<double>::infinity(), 10, BelowNormal::kRefused, false},
      {std::nan(""), -2000, BelowNormal::kRefused, false},
  };
  for (const Case& c : cases) {
    auto got = la_scaled_size_refusal(c.x, c.k, "P", c.below);
    EXPECT_EQ(!got.has_value(), c.refused) << c.x << " 2^" << c.k;
  }
  EXPECT_TRUE(matches(la_scaled_float_answer(0.75, 3, "x"), ok(f(6.0))));
  EXPECT_TRUE(matches(la_scaled_float_answer(0.0, 2000, "x"), ok(f(0.0))));
  EXPECT_TRUE(matches(la_scaled_float_answer(0.5, 1025, "norm2"),
                      err(PyErrorKind::Value, "with these inputs, norm2 comes out at about 1.8e308, larger than the "
                                              "largest number this program can represent (about 1.8e308)")));
  EXPECT_TRUE(matches(la_scaled_float_answer(0.75, 1100, "P"),
                      err(PyErrorKind::Value, "with these inputs, P comes out at about 1e331, larger than the "
                                              "largest number this program can represent (about 1.8e308)")));
  EXPECT_TRUE(matches(la_scaled_float_answer(-0.5, -1030, "P"), ok(f(-0x1p-1031))));
  EXPECT_TRUE(matches(la_scaled_float_answer(-0.5, -1060, "P"), ok(f(-0x1p-1061))));
  EXPECT_TRUE(matches(la_scaled_float_answer(-0.5, -1080, "P"), err(PyErrorKind::Value, tiny_1e326)));
  // Just below 1e-400: a rounded log10 would name 1e-400; the exact order is -401.
  const double just_below = 0x1.2bfcfc0f923dfp+71;
  EXPECT_TRUE(matches(la_scaled_float_answers(std::span(&just_below, 1), -1400, "u"),
                      err(PyErrorKind::Value, "with these inputs, u comes out at about 1e-401, smaller than the "
                                              "smallest number this program can represent (about 5e-324): it is "
                                              "effectively zero")));
}

}  // namespace
}  // namespace float_range_test
}  // namespace qv::la
