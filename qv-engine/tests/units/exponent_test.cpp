// The exponent reader, checked exponent arithmetic at the 64-bit edges, and dimension arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "units/units.hpp"

namespace qv::units {
namespace exponent_test {
namespace {

// Runs tables of named cases through the exponent reader and the make, add, subtract and multiply
// operations, then applies the same arithmetic to whole dimensions. Refusals are ordinary expected
// values: the functions return optionals, and an empty one stands for input or a result they will
// not represent. Expected fractions are written in lowest terms with a positive denominator, so a
// result of the right value in another form is not what the tables describe.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct ExponentCase {
  const char* name;
  std::string_view text;
  // Empty means that the text must be refused; the reader gives no reason, so a refusal has no
  // further detail to compare.
  std::optional<Exponent> expected;
};

// Stores the pair as given, with no reduction or sign change. The Make rows depend on this, since
// they pass pairs such as 6/8, 3/-6 and 1/0 through it to exponent_make.
constexpr Exponent frac(std::int64_t n, std::int64_t d) { return Exponent{n, d}; }

TEST(ParseExponentTest, ReadsOrRefuses) {
  // Limits apply at different stages. In a fraction each part must fit in 64 bits before
  // reduction, so 9223372036854775808/2 is refused although it equals 2^62. A decimal is judged
  // after reduction: 9223372036854775807.0 is ten times too large as digits over 10, yet reduces
  // to kMax. For 2/-2^63 the common 2 has to go before the sign moves, because +2^63 does not fit
  // while 2^62 does. Eighteen decimals need the denominator 10^18, which fits; nineteen need
  // 10^19, which does not.
  const ExponentCase cases[] = {
      {"zero", "0", frac(0, 1)},
      {"negative zero", "-0", frac(0, 1)},
      {"plus sign", "+5", frac(5, 1)},
      {"surrounding blanks", " \t7\n", frac(7, 1)},
      {"unicode blanks", "\u30002\u00A0", frac(2, 1)},
      {"fraction reduced", "2/4", frac(1, 2)},
      {"fraction with blanks", "  -3 / 2 ", frac(-3, 2)},
      {"sign moves to numerator", "3/-6", frac(-1, 2)},
      {"two negatives", "-4/-6", frac(2, 3)},
      {"zero over negative", "0/-5", frac(0, 1)},
      {"plus denominator", "1/ +2", frac(1, 2)},
      {"decimal", "1.5", frac(3, 2)},
      {"negative decimal", "-0.25", frac(-1, 4)},
      {"leading point", ".5", frac(1, 2)},
      {"trailing point", "2.", frac(2, 1)},
      {"negative zero decimal", "-0.0", frac(0, 1)},
      {"first sign decides", "+-1.5", frac(3, 2)},
      {"all signs skipped", "--1.5", frac(-3, 2)},
      {"eighteen decimals", "0.000000000000000001", frac(1, 1'000'000'000'000'000'000)},
      {"largest integer", "9223372036854775807", frac(kMax, 1)},
      {"smallest integer", "-9223372036854775808", frac(kMin, 1)},
      {"decimal reducing into range", "9223372036854775807.0", frac(kMax, 1)},
      {"denominator -2^63 reduces", "2/-9223372036854775808", frac(-1, 4'611'686'018'427'387'904)},
      {"zero denominator", "1/0", std::nullopt},
      {"decimal numerator", "1.5/2", std::nullopt},
      {"scientific", "1e3", std::nullopt},
      {"letters", "abc", std::nullopt},
      {"empty", "", std::nullopt},
      {"blanks only", "   ", std::nullopt},
      {"lone sign", "-", std::nullopt},
      {"lone point", ".", std::nullopt},
      {"signs and point", "-.", std::nullopt},
      {"second slash", "1/2/3", std::nullopt},
      {"empty denominator", "1/", std::nullopt},
      {"sign apart from digits", "- 5", std::nullopt},
      {"inner blank", "1 2", std::nullopt},
      {"two points", "1.5.2", std::nullopt},
      {"sign after point", "1.-5", std::nullopt},
      {"underscore", "1_0", std::nullopt},
      {"non-ASCII digit", "\u0663", std::nullopt},
      {"nineteen decimals", "0.0000000000000000001", std::nullopt},
      {"integer overflow", "9223372036854775808", std::nullopt},
      {"negative integer overflow", "-9223372036854775809", std::nullopt},
      {"numerator part overflow", "9223372036854775808/2", std::nullopt},
      {"sign move overflows", "-9223372036854775808/-1", std::nullopt},
      {"decimal overflow", "92233720368547758080.0", std::nullopt},
      {"very long decimal", "1234567890123456789012345678901234567890.5", std::nullopt},
  };
  for (const ExponentCase& c : cases) {
    // An empty optional equals only another empty one, so this one comparison covers both values
    // and refusals.
    EXPECT_EQ(parse_exponent(c.text), c.expected) << c.name;
  }
}

enum class Op { Make, Add, Sub, Mul };

struct ArithmeticCase {
  const char* name;
  Op op;
  Exponent a;  // for Make: numerator and denominator, not necessarily reduced
  // Unused by Make, whose rows pass an empty initialiser here.
  Exponent b;
  std::optional<Exponent> expected;
};

TEST(ExponentArithmeticTest, ExactOrRefusedOnOverflow) {
  // The edge rows separate a result that overflows from an intermediate that does. 1/kMax +
  // 1/(kMax-1) has coprime denominators, so the reduced one is near 2^126 and is refused. 1/kMax -
  // 1/kMax shares that large scale but is plainly 0/1. Likewise kMax/2 * 2/kMax must give 1,
  // although 2 * kMax does not fit in 64 bits.
  const ArithmeticCase cases[] = {
      {"make reduces", Op::Make, frac(6, 8), {}, frac(3, 4)},
      {"make moves sign", Op::Make, frac(3, -6), {}, frac(-1, 2)},
      {"make zero", Op::Make, frac(0, -7), {}, frac(0, 1)},
      {"make zero denominator", Op::Make, frac(1, 0), {}, std::nullopt},
      {"make -2^63 over -1", Op::Make, frac(kMin, -1), {}, std::nullopt},
      {"make -2^63 over itself", Op::Make, frac(kMin, kMin), {}, frac(1, 1)},
      {"add", Op::Add, frac(1, 2), frac(1, 3), frac(5, 6)},
      {"add to zero", Op::Add, frac(1, 2), frac(-1, 2), frac(0, 1)},
      {"add at the top", Op::Add, frac(kMax - 1, 1), frac(1, 1), frac(kMax, 1)},
      {"add past the top", Op::Add, frac(kMax, 1), frac(1, 1), std::nullopt},
      {"add past the bottom", Op::Add, frac(kMin, 1), frac(-1, 1), std::nullopt},
      {"add coprime huge denominators", Op::Add, frac(1, kMax), frac(1, kMax - 1), std::nullopt},
      {"add huge denominators that cancel", Op::Add, frac(1, kMax), frac(-1, kMax), frac(0, 1)},
      {"sub", Op::Sub, frac(1, 2), frac(1, 3), frac(1, 6)},
      {"sub negating -2^63", Op::Sub, frac(0, 1), frac(kMin, 1), std::nullopt},
      {"sub from -2^63", Op::Sub, frac(kMin, 1), frac(-1, 1), frac(kMin + 1, 1)},
      {"mul", Op::Mul, frac(2, 3), frac(3, 4), frac(1, 2)},
      {"mul by zero", Op::Mul, frac(kMax, 1), frac(0, 1), frac(0, 1)},
      {"mul negating -2^63", Op::Mul, frac(kMin, 1), frac(-1, 1), std::nullopt},
      {"mul past the top", Op::Mul, frac(kMax, 1), frac(2, 1), std::nullopt},
      {"mul cancelling", Op::Mul, frac(kMax, 2), frac(2, kMax), frac(1, 1)},
  };
  for (const ArithmeticCase& c : cases) {
    // Stays empty if no case assigns it. An operation added to Op without a case here would
    // therefore match the rows that expect a refusal, and fail only on those that expect a value.
    std::optional<Exponent> got;
    switch (c.op) {
      case Op::Make: got = exponent_make(c.a.numerator, c.a.denominator); break;
      case Op::Add: got = exponent_add(c.a, c.b); break;
      case Op::Sub: got = exponent_sub(c.a, c.b); break;
      case Op::Mul: got = exponent_mul(c.a, c.b); break;
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(DimensionTest, ArithmeticActsOnEveryExponent) {
  // Arguments follow the order mass, length, time and so on, with angle eighth; those left out are
  // zero. Force is thus mass 1, length 1, time -2.
  const Dimension force = dimension_of(1, 1, -2);
  const Dimension length = dimension_of(0, 1);
  const Dimension angle = dimension_of(0, 0, 0, 0, 0, 0, 0, 1);

  // The operations return optionals, and comparing one directly with a Dimension also fails when
  // it is empty, so nothing needs unwrapping first.
  EXPECT_EQ(dimension_multiply(force, length), dimension_of(1, 2, -2));
  EXPECT_EQ(dimension_divide(force, force), Dimension{});
  EXPECT_EQ(dimension_divide(Dimension{}, angle), dimension_of(0, 0, 0, 0, 0, 0, 0, -1));

  // Only the two non-zero exponents of a speed are replaced, giving length 1/2 and time -1/2.
  // Squaring that must restore 1 and -1 exactly, which holds because exponents are fractions and
  // not floating-point numbers.
  Dimension root = dimension_of(0, 1, -1);
  root[BaseQuantity::Length] = frac(1, 2);
  root[BaseQuantity::Time] = frac(-1, 2);
  EXPECT_EQ(dimension_power(dimension_of(0, 1, -1), frac(1, 2)), root);
  EXPECT_EQ(dimension_power(root, frac(2, 1)), dimension_of(0, 1, -1));
  EXPECT_EQ(dimension_power(force, frac(0, 1)), Dimension{});

  // One overflowing exponent refuses the whole result, whichever quantity it is.
  Dimension huge;
  // Angle is the last argument of dimension_of and the other exponents stay zero, so a check that
  // stopped early would miss the overflow of kMax + 1.
  huge[BaseQuantity::Angle] = frac(kMax, 1);
  EXPECT_EQ(dimension_multiply(huge, angle), std::nullopt);
  // Dividing subtracts exponents: 0 - (-2^63) is 2^63, one above the largest value.
  EXPECT_EQ(dimension_divide(Dimension{}, dimension_of(0, 0, 0, 0, 0, 0, 0, kMin)), std::nullopt);
  EXPECT_EQ(dimension_power(huge, frac(2, 1)), std::nullopt);
}

TEST(DimensionTest, EqualityAndDimensionless) {
  EXPECT_TRUE(Dimension{}.is_dimensionless());
  EXPECT_TRUE(dimension_of(0).is_dimensionless());
  EXPECT_FALSE(dimension_of(0, 0, 0, 0, 0, 0, 0, 1).is_dimensionless());  // angle counts
  EXPECT_NE(dimension_of(0, 0, -1), dimension_of(0, 0, -1, 0, 0, 0, 0, 1));  // Hz against rad/s
  Dimension half;
  half[BaseQuantity::Mass] = frac(1, 2);
  Dimension other_half;
  other_half[BaseQuantity::Mass] = frac(1, 2);
  EXPECT_EQ(half, other_half);
  EXPECT_NE(half, dimension_of(1));
}

}  // namespace
}  // namespace exponent_test
}  // namespace qv::units
