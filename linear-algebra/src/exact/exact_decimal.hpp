// Exact decimals: the exact value that la_make_exact gives a Float (the decimal of its shortest
// repr, so 0.1 is one tenth) or an Int, held as an integer times a power of ten. Sums, differences
// and products of such values are exact without a single gcd, and one correctly rounded division
// turns them into a Float: the entry-wise capabilities compute with them, where the Fraction path
// reduces every intermediate; a sum or difference whose aligned digits stay within 2^53 is rounded
// from machine words without GMP. Every way rounds the same exact value once, to nearest, so every
// answer is the same bit for bit.
#pragma once

#include <cstdint>
#include <optional>

#include "py/arith.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// digits x 10^exponent; a zero is 0 x 10^0.
struct ExactDecimal {
  py::Mpz digits;
  long exponent = 0;
};

// The exact decimal of an Int or a finite Float (-0.0 is 0); none for any other value.
std::optional<ExactDecimal> la_exact_decimal(const py::Value& value);

ExactDecimal la_decimal_add(const ExactDecimal& a, const ExactDecimal& b);
ExactDecimal la_decimal_sub(const ExactDecimal& a, const ExactDecimal& b);
ExactDecimal la_decimal_mul(const ExactDecimal& a, const ExactDecimal& b);

// The nearest double, ties to even, subnormals included: as float() rounds the equal Fraction, so a
// value beyond the range is an infinity of its sign and a tiny negative one -0.0.
double la_decimal_to_double(const ExactDecimal& value);

// The Fraction of the same value, reduced.
py::Rational la_decimal_to_rational(const ExactDecimal& value);

// One entry-wise operation three ways: the runtime's operator on Fractions (the reference), on
// exact decimals, and, where it has one, a shortcut for decimals whose digits fit a machine word that
// gives the correctly rounded result when it can be had from words alone and none otherwise.
struct EntryArithmetic {
  py::PyResult (*exact)(const py::Value&, const py::Value&);
  ExactDecimal (*decimal)(const ExactDecimal&, const ExactDecimal&);
  std::optional<double> (*rounded_in_words)(std::int64_t a, long a_exponent, std::int64_t b, long b_exponent);
};

// float(a 10^ea + b 10^eb) and float(a 10^ea - b 10^eb) when the exact result, aligned, is n 10^e
// with |n| <= 2^53 and |e| <= 22: then n and 10^e are doubles and one IEEE division or product
// rounds their exact quotient or product once, to nearest (the classic fast path of decimal
// reading). None otherwise.
std::optional<double> la_word_sum_rounded(std::int64_t a, long a_exponent, std::int64_t b, long b_exponent);
std::optional<double> la_word_difference_rounded(std::int64_t a, long a_exponent, std::int64_t b, long b_exponent);

inline constexpr EntryArithmetic kEntrySum{py::py_add, la_decimal_add, la_word_sum_rounded};
inline constexpr EntryArithmetic kEntryDifference{py::py_sub, la_decimal_sub, la_word_difference_rounded};
inline constexpr EntryArithmetic kEntryProduct{py::py_mul, la_decimal_mul, nullptr};

// float(exact(x) op exact(y)), rounded once. Ints and Floats (every entry the engine sends) go
// through exact decimals, charging the one step the runtime's operator counts; anything else goes
// through Fractions made under `entry_name`, the reference path. Every way rounds the same exact
// value once, to nearest, so the answer and the steps are the same whichever is taken.
py::PyResult la_exact_entry(const py::Value& x, const py::Value& y, const EntryArithmetic& op,
                            const py::Value& entry_name);

}  // namespace qv::la
