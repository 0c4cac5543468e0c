// Exponent fractions, their reader and dimension arithmetic, all checked: every intermediate is exact
// in 128 bits and a result that does not fit the 64-bit canonical form is refused rather than wrapped.
#include <cassert>
#include <limits>

#include "units/units.hpp"
#include "units/units_text.hpp"
#include "unicode/unicode.hpp"

namespace qv::units {
namespace {

using i128 = __int128;

constexpr i128 kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr i128 kMax64 = std::numeric_limits<std::int64_t>::max();

i128 abs128(i128 v) { return v < 0 ? -v : v; }

i128 gcd128(i128 a, i128 b) {
  a = abs128(a);
  b = abs128(b);
  while (b != 0) {
    const i128 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

bool fits64(i128 v) { return v >= kMin64 && v <= kMax64; }

// The canonical form, checked in debug builds (gcd(0, d) is d, so zero must be 0/1).
[[maybe_unused]] bool canonical(Exponent e) { return e.denominator > 0 && gcd128(e.numerator, e.denominator) == 1; }

// The reduced form of an exact 128-bit quotient. The operands of every caller are products or sums
// of 64-bit values (or a decimal of at most 37 digits), inside the 128-bit range, so only the final
// narrowing can fail.
std::optional<Exponent> exponent_reduce(i128 n, i128 d) {
  if (d == 0) return std::nullopt;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const i128 g = gcd128(n, d);  // d > 0, so g > 0
  n /= g;
  d /= g;
  if (!fits64(n) || !fits64(d)) return std::nullopt;
  const Exponent e{static_cast<std::int64_t>(n), static_cast<std::int64_t>(d)};
  assert(canonical(e));
  return e;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits only (at least one) as an exact value; none past 10^37, which no reduced 64-bit
// result can come from (a decimal divides by at most 10^18).
std::optional<i128> read_digits(std::string_view digits) {
  constexpr i128 kCap = i128{1'000'000'000'000'000'000LL} * i128{10'000'000'000'000'000'000ULL};
  if (digits.empty()) return std::nullopt;
  i128 v = 0;
  for (const char c : digits) {
    if (!is_ascii_digit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > kCap) return std::nullopt;
  }
  return v;
}

// An optional "+" or "-", then digits only, with a value in the signed 64-bit range.
std::optional<i128> read_int64(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::optional<i128> v = read_digits(text);
  if (!v) return std::nullopt;
  const i128 signed_value = negative ? -*v : *v;
  if (!fits64(signed_value)) return std::nullopt;
  return signed_value;
}

}  // namespace

std::optional<Exponent> parse_exponent(std::string_view text) {
  text = trim_white_space(text);
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    const std::optional<i128> n = read_int64(trim_white_space(text.substr(0, slash)));
    const std::optional<i128> d = read_int64(trim_white_space(text.substr(slash + 1)));
    if (!n || !d) return std::nullopt;
    return exponent_reduce(*n, *d);  // a zero denominator is refused there
  }
  if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
    // Only the first character decides the sign, and every leading sign character is skipped:
    // "+-1.5" reads as 3/2 and "--1.5" as -3/2.
    const bool negative = text.front() == '-';
    const std::size_t start = text.find_first_not_of("+-");  // at most `point`, which is no sign
    const std::string_view whole = text.substr(start, point - start);
    const std::string_view fraction = text.substr(point + 1);
    if (fraction.size() > 18) return std::nullopt;
    std::string digits{whole};
    digits += fraction;
    const std::optional<i128> v = read_digits(digits);
    if (!v) return std::nullopt;
    i128 scale = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
    return exponent_reduce(negative ? -*v : *v, scale);
  }
  const std::optional<i128> n = read_int64(text);
  if (!n) return std::nullopt;
  return Exponent{static_cast<std::int64_t>(*n), 1};
}

std::optional<Exponent> exponent_make(std::int64_t n, std::int64_t d) { return exponent_reduce(n, d); }

std::optional<Exponent> exponent_add(Exponent a, Exponent b) {
  assert(canonical(a) && canonical(b));
  return exponent_reduce(i128{a.numerator} * b.denominator + i128{b.numerator} * a.denominator,
                         i128{a.denominator} * b.denominator);
}

std::optional<Exponent> exponent_sub(Exponent a, Exponent b) {
  assert(canonical(a) && canonical(b));
  return exponent_reduce(i128{a.numerator} * b.denominator - i128{b.numerator} * a.denominator,
                         i128{a.denominator} * b.denominator);
}

std::optional<Exponent> exponent_mul(Exponent a, Exponent b) {
  assert(canonical(a) && canonical(b));
  return exponent_reduce(i128{a.numerator} * b.numerator, i128{a.denominator} * b.denominator);
}

namespace {

template <typename Op>
std::optional<Dimension> dimension_zip(const Dimension& a, const Dimension& b, Op op) {
  Dimension out;
  for (std::size_t i = 0; i < kBaseQuantityCount; ++i) {
    const std::optional<Exponent> e = op(a.exponents[i], b.exponents[i]);
    if (!e) return std::nullopt;
    out.exponents[i] = *e;
  }
  return out;
}

}  // namespace

std::optional<Dimension> dimension_multiply(const Dimension& a, const Dimension& b) {
  return dimension_zip(a, b, exponent_add);
}

std::optional<Dimension> dimension_divide(const Dimension& a, const Dimension& b) {
  return dimension_zip(a, b, exponent_sub);
}

std::optional<Dimension> dimension_power(const Dimension& a, Exponent p) {
  Dimension out;
  for (std::size_t i = 0; i < kBaseQuantityCount; ++i) {
    const std::optional<Exponent> e = exponent_mul(a.exponents[i], p);
    if (!e) return std::nullopt;
    out.exponents[i] = *e;
  }
  return out;
}

}  // namespace qv::units
