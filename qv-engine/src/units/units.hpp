// Units and dimensions: the exponent fraction, the eight-quantity Dimension, the Unit (scale and
// offset to SI), the fixed unit table with its SI prefixes, and the reader of unit texts.
// Invariant: every Exponent is reduced with a positive denominator, so equal values compare equal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::units {

// One dimension exponent: numerator / denominator in lowest terms, denominator > 0, zero is 0/1.
// Build non-trivial values through exponent_make so that the canonical form holds.
struct Exponent {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;

  friend constexpr bool operator==(const Exponent&, const Exponent&) = default;
};

// The reduced form of n/d (d != 0), sign on the numerator; none when d is 0 or a part of the reduced
// form does not fit in 64 bits (only -2^63 over -1 and its multiples can).
std::optional<Exponent> exponent_make(std::int64_t n, std::int64_t d);
// Checked exponent arithmetic: none when the reduced result does not fit in 64 bits.
std::optional<Exponent> exponent_add(Exponent a, Exponent b);
std::optional<Exponent> exponent_sub(Exponent a, Exponent b);
std::optional<Exponent> exponent_mul(Exponent a, Exponent b);

// The base quantities in the order of Dimension's exponents (base units kg, m, s, A, K, mol, cd, rad).
// Angle is a base quantity of its own: rad is not dimensionless.
enum class BaseQuantity : std::size_t {
  Mass,
  Length,
  Time,
  Current,
  Temperature,
  Amount,
  LuminousIntensity,
  Angle,
};
inline constexpr std::size_t kBaseQuantityCount = 8;

// Eight exponents in BaseQuantity order; the default value is dimensionless (all 0/1). Two
// dimensions are equal exactly when all eight exponents are, which the canonical form makes a
// comparison of numerators and denominators.
struct Dimension {
  std::array<Exponent, kBaseQuantityCount> exponents{};

  constexpr Exponent& operator[](BaseQuantity q) { return exponents[static_cast<std::size_t>(q)]; }
  constexpr const Exponent& operator[](BaseQuantity q) const { return exponents[static_cast<std::size_t>(q)]; }
  constexpr bool is_dimensionless() const {
    for (const Exponent& e : exponents) {
      if (e.numerator != 0) return false;
    }
    return true;
  }

  friend constexpr bool operator==(const Dimension&, const Dimension&) = default;
};

// A dimension with integer exponents, in BaseQuantity order (kg, m, s, A, K, mol, cd, rad).
constexpr Dimension dimension_of(std::int64_t kg, std::int64_t m = 0, std::int64_t s = 0, std::int64_t a = 0,
                                 std::int64_t k = 0, std::int64_t mol = 0, std::int64_t cd = 0,
                                 std::int64_t rad = 0) {
  return Dimension{{{{kg, 1}, {m, 1}, {s, 1}, {a, 1}, {k, 1}, {mol, 1}, {cd, 1}, {rad, 1}}}};
}

// Checked dimension arithmetic: the product adds exponents, the quotient subtracts them, the power
// multiplies each by p/q. None when any exponent leaves the 64-bit range.
std::optional<Dimension> dimension_multiply(const Dimension& a, const Dimension& b);
std::optional<Dimension> dimension_divide(const Dimension& a, const Dimension& b);
std::optional<Dimension> dimension_power(const Dimension& a, Exponent p);

// A unit: a value v written in it is v * scale + offset in SI. The offset is 0 except for the
// Celsius scales; a caller converting a difference leaves it out.
struct Unit {
  Dimension dim;
  double scale = 1.0;
  double offset = 0.0;

  friend bool operator==(const Unit&, const Unit&) = default;
};

// One row of the fixed unit table: the symbol (matched byte for byte), its dimension (integer
// exponents), its scale in SI units per unit, and whether an SI prefix may stand in front of it.
struct UnitTableEntry {
  std::string_view symbol;
  Dimension dim;
  double scale = 1.0;
  bool prefixable = false;
};

// One SI prefix: its symbol (one character, UTF-8) and its factor.
struct SiPrefix {
  std::string_view symbol;
  double factor = 1.0;
};

// The 49 rows of the unit table, and the SI prefixes (G M k c m u µ μ n p f).
std::span<const UnitTableEntry> unit_table();
std::span<const SiPrefix> si_prefixes();

// Reads one exponent text: "n/d" (each part a signed 64-bit integer, d != 0), a decimal with a point
// and at most 18 digits after it, or a signed 64-bit integer; whitespace around it is ignored. The
// result is reduced with the sign on the numerator; none for anything else or on 64-bit overflow.
std::optional<Exponent> parse_exponent(std::string_view text);

// Reads a unit text (products, quotients, one power per factor, parentheses, the literal 1) into a
// Unit, or one of the refusal texts: "empty or oversized unit", "not a unit: {text}", "unbalanced
// parenthesis", "unknown unit: {name}", "an offset unit cannot be combined with another unit",
// "an offset unit cannot be raised to a power". Exponent overflow is refused as "not a unit: {text}".
std::expected<Unit, std::string> units_parse(std::string_view text);

}  // namespace qv::units
