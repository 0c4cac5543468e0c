// Floor division, modulo and the two bit operators: each operand pair checked for both // and %
// (kinds, floor signs, signed zeros, zero divisors, refused kinds), and that none counts a step.
#include "pyfmt/floordiv.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "py/convert.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace qv::pyfmt {
namespace floordiv_test {
namespace {

using namespace qv::py;

// Infinite operands are used below as a dividend and, with either sign, as a divisor. An infinite
// divisor is the case where a finite remainder can turn into an infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A double's shortest text; the sign of a NaN depends on the hardware that made it, so it is left out.
std::string number_text(double x) { return std::isnan(x) ? "nan" : fmt::format("{}", x); }

// The kind and the value of a result, or its error as diagnostic reports print it.
std::string describe(const PyResult& r) {
  // The error branch has to come first, because the dereference on the next line needs a result
  // that holds a value.
  if (!r) return py_error_report(r.error());
  const Value& v = *r;
  // The kind goes into the text, so a row expecting "Int 3" fails on "Float 3" even though the two
  // numbers are equal. That is how the tables pin down the result kind along with the value.
  switch (v.kind()) {
    case ValueKind::Int: return fmt::format("Int {}", v.int_value());
    case ValueKind::BigInt: return "BigInt " + mpz_decimal_text(bigint_value(v));
    case ValueKind::Float: return "Float " + number_text(v.float_value());
    case ValueKind::Fraction: {
      const Rational& q = fraction_value(v);
      // The denominator is printed even when it is 1, so a zero remainder of kind Fraction reads
      // "Fraction 0/1" and cannot be mistaken for "Int 0".
      return "Fraction " + mpz_decimal_text(q.numerator().get()) + "/" + mpz_decimal_text(q.denominator().get());
    }
    // Kinds without a case print their type name alone, so an unexpected result still gives a
    // readable mismatch.
    default: return std::string(py_type_name(v.kind()));
  }
}

Value I(std::int64_t i) { return Value::int64(i); }
Value F(double d) { return Value::float64(d); }
Value B(bool b) { return Value::boolean(b); }

// sign * 2^n + offset.
Value two_to(unsigned long n, std::int64_t offset = 0, int sign = 1) {
  Mpz z;
  mpz_ui_pow_ui(z.get(), 2, n);
  // The sign is applied to the power before the offset is added. two_to(70, -1, -1) is therefore
  // -(2**70) - 1, not -(2**70 - 1).
  if (sign < 0) mpz_neg(z.get(), z.get());
  Mpz o(offset);
  mpz_add(z.get(), z.get(), o.get());
  // The calls in these tests use exponents of 64 and above, so the values lie outside the 64-bit
  // Int range and exercise the BigInt paths.
  return int_normalise(std::move(z));
}

// Takes plain decimal digits. The view is copied into a std::string because mpz_set_str reads up
// to a terminating null, which a string_view does not promise.
Value big_decimal(std::string_view decimal) {
  Mpz z;
  mpz_set_str(z.get(), std::string(decimal).c_str(), 10);
  return int_normalise(std::move(z));
}

// Builds a value of kind Fraction even for a whole number: frac(4, 1) is the Fraction 4, not the
// Int 4. Callers pass a nonzero denominator.
Value frac(std::int64_t n, std::int64_t d) {
  Mpz nz(n), dz(d);
  return make_fraction(Rational::from_parts(nz.get(), dz.get()));
}

// For numerators too large for frac. The conversion result is dereferenced unchecked, so n must be
// an integer value. The temporary it returns lives until the end of the full expression, which
// keeps the pointer valid while from_parts reads it.
Value frac_of(const Value& n, std::int64_t d) {
  Mpz dz(d);
  return make_fraction(Rational::from_parts(py_as_bigint(n)->get(), dz.get()));
}

// The record carries the kind tag over a bare ObjectRecord with no payload of that kind. It suits
// only paths that decide by kind, or that reach the payload through a replaced hook as the Mpf
// test does.
Value object(ValueKind kind) { return adopt_object(kind, std::make_unique<ObjectRecord>()); }

// One operand pair with the expected text of both operators, in the format of describe. The texts
// are views, so they must refer to storage that outlives the table; the rows use string literals.
struct DivModCase {
  std::string_view name;
  Value a;
  Value b;
  std::string_view floordiv;
  std::string_view mod;
};

// Uses EXPECT rather than ASSERT, so one wrong row does not hide the rest, and the suffix tells
// which of the two operators disagreed.
void expect_cases(std::span<const DivModCase> cases) {
  for (const DivModCase& c : cases) {
    EXPECT_EQ(describe(py_floordiv(c.a, c.b)), c.floordiv) << c.name << " (//)";
    EXPECT_EQ(describe(py_mod(c.a, c.b)), c.mod) << c.name << " (%)";
  }
}

// The quotient rounds toward minus infinity and a nonzero remainder takes the divisor's sign, with
// a = q * b + r: -7 = -4 * 2 + 1, where C++ division would give -3 and -1. The smallest Int over
// -1 is 2**63, one more than an Int holds; the native / and % are both undefined for that pair, so
// it needs its own path.
TEST(FloorDivTest, SmallIntegers) {
  const DivModCase cases[] = {
      {"7, 2", I(7), I(2), "Int 3", "Int 1"},
      {"-7, 2", I(-7), I(2), "Int -4", "Int 1"},
      {"7, -2", I(7), I(-2), "Int -4", "Int -1"},
      {"-7, -2", I(-7), I(-2), "Int 3", "Int -1"},
      {"6, -3 divides exactly", I(6), I(-3), "Int -2", "Int 0"},
      {"0, -3", I(0), I(-3), "Int 0", "Int 0"},
      {"smallest Int, -1 leaves 64 bits", I(INT64_MIN), I(-1), "BigInt 9223372036854775808", "Int 0"},
      {"smallest Int, 1", I(INT64_MIN), I(1), "Int -9223372036854775808", "Int 0"},
      {"smallest Int, 7", I(INT64_MIN), I(7), "Int -1317624576693539402", "Int 6"},
      {"True, True", B(true), B(true), "Int 1", "Int 0"},
      {"7, True", I(7), B(true), "Int 7", "Int 0"},
      {"5, False", I(5), B(false), "ZeroDivision", "ZeroDivision"},
      {"5, 0", I(5), I(0), "ZeroDivision", "ZeroDivision"},
  };
  expect_cases(cases);
}

// Either part can change kind on its own. For -3 and 2**70 the quotient is the Int -1, while the
// remainder is 2**70 - 3, a BigInt. A Fraction partner keeps the arithmetic exact, but a Float
// partner turns both operands into doubles, so 10**400, beyond the largest double, is an Overflow
// error and not infinity.
TEST(FloorDivTest, BigIntegers) {
  const DivModCase cases[] = {
      {"-(2**70), 3", two_to(70, 0, -1), I(3), "BigInt -393530540239137101142", "Int 2"},
      {"2**70, -7", two_to(70), I(-7), "BigInt -168655945816773043347", "Int -5"},
      {"2**70, 2**69 normalises the quotient", two_to(70), two_to(69), "Int 2", "Int 0"},
      {"3, 2**70", I(3), two_to(70), "Int 0", "Int 3"},
      {"-3, 2**70", I(-3), two_to(70), "Int -1", "BigInt 1180591620717411303421"},
      {"2**70, False", two_to(70), B(false), "ZeroDivision", "ZeroDivision"},
      {"2**70, Fraction(1,3) is exact", two_to(70), frac(1, 3), "BigInt 3541774862152233910272", "Fraction 0/1"},
      {"2**70, 2.0 is a float", two_to(70), F(2.0), "Float 5.902958103587057e+20", "Float 0"},
      {"10**400, 2.0 does not fit a float", big_decimal("1" + std::string(400, '0')), F(2.0), "Overflow",
       "Overflow"},
  };
  expect_cases(cases);
}

// Between exact operands the quotient is an integer and the remainder stays a Fraction, even when
// it is zero. For 7/2 and -1/3 the true quotient is -10.5, which floors to -11, and 7/2 - 11/3
// leaves -1/6. A Float on either side makes both results Floats.
TEST(FloorDivTest, Fractions) {
  const DivModCase cases[] = {
      {"Fraction(7,2), Fraction(1,3)", frac(7, 2), frac(1, 3), "Int 10", "Fraction 1/6"},
      {"Fraction(7,2), Fraction(-1,3)", frac(7, 2), frac(-1, 3), "Int -11", "Fraction -1/6"},
      {"Fraction(-7,2), 1", frac(-7, 2), I(1), "Int -4", "Fraction 1/2"},
      {"Fraction(4), 2 keeps a whole Fraction", frac(4, 1), I(2), "Int 2", "Fraction 0/1"},
      {"True, Fraction(1,3)", B(true), frac(1, 3), "Int 3", "Fraction 0/1"},
      {"Fraction(10**30,7), Fraction(1,7) gives a BigInt", frac_of(big_decimal("1" + std::string(30, '0')), 7),
       frac(1, 7), "BigInt 1000000000000000000000000000000", "Fraction 0/1"},
      {"Fraction(1,2), 0", frac(1, 2), I(0), "ZeroDivision", "ZeroDivision"},
      {"Fraction(1,2), Fraction(0)", frac(1, 2), frac(0, 1), "ZeroDivision", "ZeroDivision"},
      {"Fraction(1,2), 0.25 through floats", frac(1, 2), F(0.25), "Float 2", "Float 0"},
      {"0.25, Fraction(1,2) through floats", F(0.25), frac(1, 2), "Float 0", "Float 0.25"},
      {"Fraction(1,2), 0.0", frac(1, 2), F(0.0), "ZeroDivision", "ZeroDivision"},
  };
  expect_cases(cases);
}

TEST(FloorDivTest, Floats) {
  const DivModCase cases[] = {
      {"7.5, 2", F(7.5), I(2), "Float 3", "Float 1.5"},
      {"-7.5, 2", F(-7.5), I(2), "Float -4", "Float 0.5"},
      {"7.5, -2", F(7.5), I(-2), "Float -4", "Float -0.5"},
      {"7, 2.0", I(7), F(2.0), "Float 3", "Float 1"},
      {"-0.0, 5", F(-0.0), I(5), "Float -0", "Float 0"},
      {"0.0, -5", F(0.0), I(-5), "Float -0", "Float -0"},
      {"6.0, -3.0 divides exactly", F(6.0), F(-3.0), "Float -2", "Float -0"},
      {"5.0, -0.0", F(5.0), F(-0.0), "ZeroDivision", "ZeroDivision"},
      {"5.0, False", F(5.0), B(false), "ZeroDivision", "ZeroDivision"},
      {"5.0, inf", F(5.0), F(kInf), "Float 0", "Float 5"},
      {"-5.0, inf", F(-5.0), F(kInf), "Float -1", "Float inf"},
      {"5.0, -inf", F(5.0), F(-kInf), "Float -1", "Float -inf"},
      {"inf, 2", F(kInf), I(2), "Float nan", "Float nan"},
      {"nan, 1", F(kNan), I(1), "Float nan", "Float nan"},
      {"1, 0.1 snaps the quotient", I(1), F(0.1), "Float 9", "Float 0.09999999999999995"},
      {"1e300, 1e-300", F(1e300), F(1e-300), "Float inf", "Float 4.891554850853602e-301"},
  };
  expect_cases(cases);
}

// A single refused operand is enough, on either side, and the message names the operator that was
// called. A complex with a zero imaginary part is refused too, so the decision goes by kind and
// not by value.
TEST(FloorDivTest, RefusedOperands) {
  const DivModCase cases[] = {
      {"complex dividend", Value::complex(1, 1), I(2), "Type(unsupported operand for //)",
       "Type(unsupported operand for %)"},
      {"complex divisor", I(2), Value::complex(1, 0), "Type(unsupported operand for //)",
       "Type(unsupported operand for %)"},
      {"text dividend: no printf formatting", make_str("%d"), I(2), "Type(unsupported operand for //)",
       "Type(unsupported operand for %)"},
      {"None divisor", I(2), Value::none(), "Type(unsupported operand for //)", "Type(unsupported operand for %)"},
      {"Fraction with complex", frac(1, 2), Value::complex(1, 0), "Type(unsupported operand for //)",
       "Type(unsupported operand for %)"},
      {"Expr is not read as a float", object(ValueKind::Expr), I(2), "Type(unsupported operand for //)",
       "Type(unsupported operand for %)"},
      {"Poly divisor", F(1.0), object(ValueKind::Poly), "Type(unsupported operand for //)",
       "Type(unsupported operand for %)"},
  };
  expect_cases(cases);
}

// An Mpf operand has no path of its own here: it is read as a float, so one that reads as 0.0 is a
// zero divisor.
class FloorDivMpfTest : public ::testing::Test {
 protected:
  // extension_paths() hands out a table shared by the whole process. The test overwrites an entry,
  // so the table is saved here and put back in TearDown; otherwise the stub would stay active for
  // tests that run later.
  void SetUp() override { saved_ = extension_paths(); }
  void TearDown() override { extension_paths() = saved_; }
  // A full copy and not a reference, since a reference would change together with the live table.
  ExtensionPaths saved_;
};

TEST_F(FloorDivMpfTest, MpfIsReadAsAFloat) {
  // The stub ignores its argument, so an Mpf reads as 0.0 and the bare record made below is
  // enough. As a dividend over -2 it gives -0 for both parts, just like the float 0.0.
  extension_paths().mpf_to_f64 = [](const Value&) { return 0.0; };
  Value zero = object(ValueKind::Mpf);
  const DivModCase cases[] = {
      {"5, mpf zero", I(5), zero, "ZeroDivision", "ZeroDivision"},
      {"mpf zero, -2", zero, I(-2), "Float -0", "Float -0"},
  };
  expect_cases(cases);
}

// The quotient comes first in the pair and the remainder second: -7.5 = -4 * 2 + 0.5.
TEST(FloorDivTest, FloatDivmod) {
  struct Case {
    std::string_view name;
    double a, b;
    std::string_view expected;
  } cases[] = {
      {"quotient and remainder together", -7.5, 2.0, "-4 0.5"},
      {"zero divisor of either sign", 1.0, -0.0, "ZeroDivision"},
  };
  for (const Case& c : cases) {
    auto r = float_divmod(c.a, c.b);
    // The pair is read only when the call succeeded; otherwise the error's report takes its place,
    // so one expected text serves both outcomes.
    EXPECT_EQ(r ? number_text(r->first) + " " + number_text(r->second) : py_error_report(r.error()), c.expected)
        << c.name;
  }
}

// Negative numbers behave as two's complement of unlimited width: & 1 gives the parity and >> 1
// halves toward minus infinity, so -5 becomes -3. For -(2**70) - 1 the shift must give -(2**69) -
// 1; halving the magnitude alone would lose the final -1. Results fall back to Int when they fit:
// -(2**64) halves to the smallest Int, but 2**64 halves to 2**63, one past the largest.
TEST(FloorDivTest, BitOperators) {
  struct Case {
    std::string_view name;
    Value x;
    std::string_view bitand_one;
    std::string_view rshift_one;
  } cases[] = {
      {"5", I(5), "Int 1", "Int 2"},
      {"4", I(4), "Int 0", "Int 2"},
      {"-3", I(-3), "Int 1", "Int -2"},
      {"-5 shifts toward minus infinity", I(-5), "Int 1", "Int -3"},
      {"-1", I(-1), "Int 1", "Int -1"},
      {"1", I(1), "Int 1", "Int 0"},
      {"0", I(0), "Int 0", "Int 0"},
      {"True", B(true), "Int 1", "Int 0"},
      {"False", B(false), "Int 0", "Int 0"},
      {"largest Int", I(INT64_MAX), "Int 1", "Int 4611686018427387903"},
      {"smallest Int", I(INT64_MIN), "Int 0", "Int -4611686018427387904"},
      {"2**70+1", two_to(70, 1), "Int 1", "BigInt 590295810358705651712"},
      {"-(2**70)-1 in two's complement", two_to(70, -1, -1), "Int 1", "BigInt -590295810358705651713"},
      {"-(2**70)", two_to(70, 0, -1), "Int 0", "BigInt -590295810358705651712"},
      {"2**64 halves to a BigInt", two_to(64), "Int 0", "BigInt 9223372036854775808"},
      {"-(2**64) halves to an Int", two_to(64, 0, -1), "Int 0", "Int -9223372036854775808"},
      {"2.0", F(2.0), "Type(unsupported operand for &)", "Type(unsupported operand for >>)"},
      {"Fraction(2)", frac(2, 1), "Type(unsupported operand for &)", "Type(unsupported operand for >>)"},
      {"text", make_str("1"), "Type(unsupported operand for &)", "Type(unsupported operand for >>)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(py_bitand_one(c.x)), c.bitand_one) << c.name << " (& 1)";
    EXPECT_EQ(describe(py_rshift_one(c.x)), c.rshift_one) << c.name << " (>> 1)";
  }
}

TEST(FloorDivTest, CountsNoWorkStep) {
  // Only the difference matters, so steps counted by earlier tests on this thread do no harm.
  // Building the operands also falls between the two readings and must not count either.
  const std::uint64_t before = work_steps();
  const DivModCase cases[] = {
      {"ints", I(7), I(2), "Int 3", "Int 1"},
      {"fraction with float", frac(1, 2), F(0.25), "Float 2", "Float 0"},
      {"floats", F(7.5), F(2.0), "Float 3", "Float 1.5"},
  };
  // The row mixing a Fraction with a float is the telling one: the counted operators take two
  // steps for that pair, so routing floor division through them would show up here.
  expect_cases(cases);
  EXPECT_EQ(describe(py_rshift_one(I(6))), "Int 3");
  EXPECT_EQ(work_steps(), before);
}

}  // namespace
}  // namespace floordiv_test
}  // namespace qv::pyfmt
