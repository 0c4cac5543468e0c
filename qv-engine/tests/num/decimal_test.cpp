// The decimal digits of doubles against an exact reference: each double's full decimal expansion,
// worked out here with a small base-10^9 integer, rounded half to even by hand.
#include "num/decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qv::num {
namespace decimal_test {
namespace {

// The exact value of a positive finite double as digits d1...dn (no trailing zeros) and the
// exponent of d1.
struct ExactDecimal {
  std::string digits;
  int exponent;
};

// Little-endian limbs of 10^9.
using Limbs = std::vector<std::uint32_t>;

void multiply(Limbs& limbs, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : limbs) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % 1'000'000'000);
    carry = product / 1'000'000'000;
  }
  for (; carry != 0; carry /= 1'000'000'000) limbs.push_back(static_cast<std::uint32_t>(carry % 1'000'000'000));
}

// The limbs multiplied by base^power, in steps of base^step that keep each factor below 2^32.
void multiply_power(Limbs& limbs, std::uint32_t base, int step, int power) {
  std::uint32_t chunk = 1;
  for (int i = 0; i < step; ++i) chunk *= base;
  for (; power >= step; power -= step) multiply(limbs, chunk);
  for (; power > 0; --power) multiply(limbs, base);
}

ExactDecimal exact_decimal(double x) {
  int binary_exponent = 0;
  const double fraction = std::frexp(x, &binary_exponent);
  // x = mantissa * 2^(binary_exponent - 53) with an integer mantissa below 2^53.
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int power_of_two = binary_exponent - 53;
  Limbs limbs{static_cast<std::uint32_t>(mantissa % 1'000'000'000),
              static_cast<std::uint32_t>(mantissa / 1'000'000'000)};
  // m * 2^-k = m * 5^k / 10^k, so a negative power of two becomes a power of five and a shift.
  int decimal_shift = 0;
  if (power_of_two >= 0) {
    multiply_power(limbs, 2, 31, power_of_two);
  } else {
    multiply_power(limbs, 5, 13, -power_of_two);
    decimal_shift = power_of_two;
  }
  std::string text;
  for (auto it = limbs.rbegin(); it != limbs.rend(); ++it) {
    char limb[10];
    const auto end = std::to_chars(limb, limb + 9, *it).ptr;
    text.append(static_cast<std::size_t>(9 - (end - limb)), '0');
    text.append(limb, end);
  }
  text.erase(0, text.find_first_not_of('0'));
  const int exponent = static_cast<int>(text.size()) - 1 + decimal_shift;
  text.erase(text.find_last_not_of('0') + 1);
  return {text, exponent};
}

// The exact digits rounded half to even to exactly n digits.
ExactDecimal round_half_even(ExactDecimal exact, unsigned n) {
  std::string& digits = exact.digits;
  if (digits.size() <= n) {
    digits.append(n - digits.size(), '0');
    return exact;
  }
  const char next = digits[n];
  const bool beyond_half = digits.find_first_not_of('0', n + 1) != std::string::npos;
  digits.resize(n);
  const bool up = next > '5' || (next == '5' && (beyond_half || (digits.back() - '0') % 2 == 1));
  if (up) {
    std::size_t i = n;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exact.exponent;
    } else {
      ++digits[i - 1];
    }
  }
  return exact;
}

// A normal power of two above the smallest normal has a gap below it half the gap above.
bool has_lopsided_interval(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  return (bits & 0x000f'ffff'ffff'ffffULL) == 0 && (bits >> 52) > 1;
}

bool reads_back_as(std::string_view digits, int exponent, double x) {
  std::string text(digits);
  text += 'e';
  text += std::to_string(exponent - static_cast<int>(digits.size()) + 1);
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value == x;
}

// Doubles whose exact values exercise the rounding: ties that only exact halves give, carries that
// raise the exponent, the ends of the range, then bit patterns drawn evenly over every binade.
std::vector<double> sample_doubles() {
  std::vector<double> xs = {0.125, 0.375, 2.5, 1234565.0, 99999.5, 9.9996, 0x1p-1074, 0x0.fffffffffffffp-1022,
                            0x1p-1022, 0x1.fffffffffffffp+1023, 1e23, 0.1, 1.0, 0x1p+63};
  std::mt19937_64 random(20240611);
  while (xs.size() < 600) {
    const double x = std::bit_cast<double>(random() & 0x7fff'ffff'ffff'ffffULL);
    if (std::isfinite(x) && x != 0.0) xs.push_back(x);
  }
  return xs;
}

TEST(NumDecimalTest, RoundedDigitsAreTheExactValueRoundedHalfToEven) {
  const unsigned counts[] = {1, 2, 3, 4, 6, 9, 15, 16, 17, 18, 21, 40, 100, 400, kExactDigitsMax};
  for (const double x : sample_doubles()) {
    const ExactDecimal exact = exact_decimal(x);
    for (const unsigned n : counts) {
      const ExactDecimal expected = round_half_even(exact, n);
      const DecimalDigits got = num_decimal_rounded(x, n);
      EXPECT_EQ(got.digits(), expected.digits) << std::hexfloat << x << " to " << n << " digits";
      EXPECT_EQ(got.exponent, expected.exponent) << std::hexfloat << x << " to " << n << " digits";
    }
  }
}

// Shortest digits are those of the least digit count whose correctly rounded digits read back: where
// the rounding interval is symmetric, no other decimal of that length can read back when the nearest
// one does not. Powers of two (lopsided intervals) are only checked to read back; the texts of the
// repr tests pin a few of them.
TEST(NumDecimalTest, ShortestDigitsAreTheFewestThatReadBack) {
  for (const double x : sample_doubles()) {
    const DecimalDigits shortest = num_decimal_shortest(x);
    ASSERT_GE(shortest.count, 1u);
    ASSERT_LE(shortest.count, 17u);
    EXPECT_TRUE(reads_back_as(shortest.digits(), shortest.exponent, x)) << std::hexfloat << x;
    if (has_lopsided_interval(x)) continue;
    const ExactDecimal nearest = round_half_even(exact_decimal(x), shortest.count);
    EXPECT_EQ(shortest.digits(), nearest.digits) << std::hexfloat << x;
    EXPECT_EQ(shortest.exponent, nearest.exponent) << std::hexfloat << x;
    if (shortest.count > 1) {
      const DecimalDigits fewer = num_decimal_rounded(x, shortest.count - 1);
      EXPECT_FALSE(reads_back_as(fewer.digits(), fewer.exponent, x)) << std::hexfloat << x;
    }
  }
}


// The shortest digits as std::to_chars writes them in scientific form, taken apart by hand.
ExactDecimal to_chars_shortest(double x) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
  const std::string text(buffer, result.ptr);
  const std::size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);
  return {digits, std::stoi(text.substr(e + 1))};
}

// The few-places digits found place by place from 0 up, as the definition reads: the form taken from
// the most places must give the same places and digits, and give up on the same values.
std::optional<ScaledDecimal> few_places_by_scan(double x) {
  double power = 1.0;
  for (unsigned k = 0; k <= 17; ++k, power *= 10.0) {
    const double scaled = x * power;
    if (!(scaled < 0x1p51)) return std::nullopt;
    const auto m = static_cast<std::uint64_t>(scaled + 0.5);
    if (m != 0 && m < (std::uint64_t{1} << 51) && static_cast<double>(m) / power == x) return ScaledDecimal{m, k};
  }
  return std::nullopt;
}

double next_up(double x) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) + 1); }
double next_down(double x) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) - 1); }

// The short-decimal path gives what the shortest conversion gives, on typed decimals of every
// length and scale, their neighbours one unit in the last place away, whole numbers up to 2^53,
// values beside powers of ten and arbitrary bit patterns; and it answers for every typed decimal
// whose digits make a whole number below 2^51 over at most 17 places.
TEST(NumDecimalTest, ShortDecimalsTakeTheDigitsOfTheGeneralConversion) {
  std::mt19937_64 random(20261215);
  std::vector<double> values;
  std::vector<double> typed;
  for (int n = 0; n < 300000; ++n) {
    const int length = 1 + static_cast<int>(random() % 17);
    std::uint64_t digits = random() % 100000000000000000ull;
    for (int k = length; k < 17; ++k) digits /= 10;
    if (digits == 0) digits = 1;
    const int places = static_cast<int>(random() % 24);
    const double x = std::stod(std::to_string(digits) + "e-" + std::to_string(places));
    values.insert(values.end(), {x, next_up(x), next_down(x)});
    if (digits < (std::uint64_t{1} << 51) && places <= 17) typed.push_back(x);
  }
  for (int n = 0; n < 100000; ++n) {
    values.push_back(static_cast<double>(random() >> (11 + random() % 50)) + 1.0);
    const double bits = std::bit_cast<double>(random() >> 1);
    if (std::isfinite(bits) && bits > 0.0) values.push_back(bits);
  }
  for (int p = -30; p <= 30; ++p) {
    const double power = std::stod("1e" + std::to_string(p));
    for (double x = power, y = power, i = 0; i < 50; ++i, x = next_up(x), y = next_down(y)) values.insert(values.end(), {x, y});
  }
  for (const double x : values) {
    const ExactDecimal expected = to_chars_shortest(x);
    const DecimalDigits shortest = num_decimal_shortest(x);
    ASSERT_EQ(shortest.digits(), expected.digits) << std::hexfloat << x;
    ASSERT_EQ(shortest.exponent, expected.exponent) << std::hexfloat << x;
    const auto scanned = few_places_by_scan(x);
    ASSERT_EQ(num_decimal_few_places(x).has_value(), scanned.has_value()) << std::hexfloat << x;
    if (const auto few = num_decimal_few_places(x)) {
      ASSERT_EQ(few->digits, scanned->digits) << std::hexfloat << x;
      ASSERT_EQ(few->places, scanned->places) << std::hexfloat << x;
      ASSERT_LT(few->digits, std::uint64_t{1} << 51);
      EXPECT_EQ(static_cast<double>(few->digits) / std::stod("1e" + std::to_string(few->places)), x);
      std::string written = std::to_string(few->digits);
      const int exponent = static_cast<int>(written.size()) - 1 - static_cast<int>(few->places);
      while (written.size() > 1 && written.back() == '0') written.pop_back();
      ASSERT_EQ(written, expected.digits) << std::hexfloat << x;
      ASSERT_EQ(exponent, expected.exponent) << std::hexfloat << x;
    }
  }
  for (const double x : typed) {
    EXPECT_TRUE(num_decimal_few_places(x).has_value()) << std::hexfloat << x;
  }
}


// The short-decimal path writes its whole number itself: every digit count up to 16, with trailing
// zeros that only whole numbers keep (1200.0) and that fractions lose (12.5 from 1250 / 100), over
// every place count it tries, the first digit as the general conversion gives it.
TEST(NumDecimalTest, ShortDecimalDigitsOfEveryLengthAndPlace) {
  std::mt19937_64 random(16);
  for (int length = 1; length <= 16; ++length) {
    for (int zeros = 0; zeros < length; ++zeros) {
      for (int places = 0; places <= 17; ++places) {
        for (int trial = 0; trial < 20; ++trial) {
          std::string text = std::to_string(1 + random() % 9);
          for (int k = 1; k < length - zeros; ++k) text += static_cast<char>('0' + random() % 10);
          text.append(static_cast<std::size_t>(zeros), '0');
          const double x = std::stod(text + "e-" + std::to_string(places));
          const ExactDecimal expected = to_chars_shortest(x);
          const DecimalDigits shortest = num_decimal_shortest(x);
          ASSERT_EQ(shortest.digits(), expected.digits) << text << "e-" << places;
          ASSERT_EQ(shortest.exponent, expected.exponent) << text << "e-" << places;
        }
      }
    }
  }
}

}  // namespace
}  // namespace decimal_test
}  // namespace qv::num
