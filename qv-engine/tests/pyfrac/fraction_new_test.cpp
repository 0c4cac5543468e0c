// The Fraction constructor: the two-argument form, one number, fraction texts in both forms, the
// decimal exponent bound, and that every result is a canonical Fraction record.
#include "pyfrac/fraction_new.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "py/convert.hpp"
#include "py/records.hpp"

namespace qv::pyfrac {
namespace fraction_new_test {
namespace {

using py::Mpz;
using py::PyErrorKind;
using py::PyResult;
using py::Rational;
using py::Value;
using py::ValueKind;

// Used with a minus sign below: an infinite float has no integer ratio and is reported as
// Overflow, whereas NaN is a Value error.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Expects plain decimal digits with an optional minus sign. The copy into a std::string supplies
// the terminating null that mpz_set_str needs.
Mpz mpz(std::string_view decimal) {
  Mpz z;
  mpz_set_str(z.get(), std::string(decimal).c_str(), 10);
  return z;
}
// Gives expected values near the exponent limit, which are far too long to write out as digits.
Mpz power_of_ten(unsigned long k) {
  Mpz p;
  mpz_ui_pow_ui(p.get(), 10, k);
  return p;
}
Value fraction(const Mpz& n, const Mpz& d) { return py::make_fraction(Rational::from_parts(n.get(), d.get())); }
// The denominator defaults to 1, so fraction("7") is the Fraction 7/1 and not an Int. Expected
// values are written in lowest terms.
Value fraction(std::string_view n, std::string_view d = "1") { return fraction(mpz(n), mpz(d)); }
// Both callers pass numbers outside the 64-bit range, so the constructor receives BigInt operands.
Value big_int(std::string_view decimal) { return py::int_normalise(mpz(decimal)); }
Value text(std::string_view s) { return py::make_str(s); }
// Builds the error a case expects. The message stays empty for the ZeroDivision and Overflow rows.
PyResult fails(PyErrorKind kind, std::string message = {}) {
  return std::unexpected(py::PyError{kind, std::move(message)});
}
// The caller supplies the quotation marks as part of the argument, which leaves the exact quoted
// text, including any spaces, visible in the table row.
PyResult invalid(std::string_view quoted) {
  return fails(PyErrorKind::Value, "Invalid literal for Fraction: " + std::string(quoted));
}

// The expected result holds either a Fraction or an error, and that choice selects which checks
// run applies. The argument list may be empty, since the constructor accepts that.
struct Case {
  const char* name;
  std::vector<Value> args;
  PyResult want;
};

// The ASSERT checks return from this function, so the first case to fail one of them ends the
// table; the trace then names the case.
void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PyResult got = pyfrac_new(c.args);
    if (!c.want) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), c.want.error()) << py::py_error_report(got.error());
      // A failed result has no value, so the checks below must be skipped.
      continue;
    }
    ASSERT_TRUE(got.has_value()) << py::py_error_report(got.error());
    // The kind is settled before fraction_value reads the record as a Fraction.
    ASSERT_EQ(got->kind(), ValueKind::Fraction);
    EXPECT_TRUE(py::fraction_value(*got) == py::fraction_value(*c.want));
    // The record is canonical: lowest terms, positive denominator.
    Mpz n = py::fraction_value(*got).numerator(), d = py::fraction_value(*got).denominator();
    Mpz g;
    // A gcd of 1 also settles how zero is stored: gcd(0, d) is d, so zero passes only as 0/1.
    mpz_gcd(g.get(), n.get(), d.get());
    // The gcd ignores signs, so 1/-2 would pass that check; the sign of the denominator needs a
    // check of its own.
    EXPECT_GT(d.sign(), 0);
    EXPECT_EQ(mpz_cmp_ui(g.get(), 1), 0);
  }
}

// The two arguments are divided exactly, so 1/2 over 3/4 gives 2/3. The smallest Int over -1 is
// 2**63, which no longer fits an Int but is an ordinary numerator here. Kinds are checked before
// the zero test: None over 0 is a Type error, not a ZeroDivision.
TEST(PyfracNew, NumeratorAndDenominator) {
  // Differs from the message of the one-argument form, so these rows also show which form handled
  // the call.
  const PyResult refused = fails(PyErrorKind::Type, "unsupported operand for Fraction");
  run({
      {"reduced", {Value::int64(6), Value::int64(4)}, fraction("3", "2")},
      {"both negative", {Value::int64(-6), Value::int64(-4)}, fraction("3", "2")},
      {"sign moves to the numerator", {Value::int64(3), Value::int64(-6)}, fraction("-1", "2")},
      {"integer value stays a Fraction", {Value::int64(4), Value::int64(2)}, fraction("2")},
      {"bool numerator", {Value::boolean(true), Value::int64(2)}, fraction("1", "2")},
      {"fractions", {fraction("1", "2"), fraction("3", "4")}, fraction("2", "3")},
      {"BigInt parts", {big_int("-100000000000000000000"), big_int("30000000000000000000")}, fraction("-10", "3")},
      {"smallest Int over -1", {Value::int64(std::numeric_limits<std::int64_t>::min()), Value::int64(-1)},
       fraction("9223372036854775808")},
      {"zero denominator", {Value::int64(1), Value::int64(0)}, fails(PyErrorKind::ZeroDivision)},
      {"false denominator", {Value::int64(1), Value::boolean(false)}, fails(PyErrorKind::ZeroDivision)},
      {"float numerator", {Value::float64(1.5), Value::int64(2)}, refused},
      {"str denominator", {Value::int64(1), text("2")}, refused},
      {"refused before the zero test", {Value::none(), Value::int64(0)}, refused},
  });
}

TEST(PyfracNew, OneNumber) {
  const PyResult refused = fails(PyErrorKind::Type, "argument should be a string or a Rational instance");
  run({
      {"no argument is zero", {}, fraction("0")},
      {"int", {Value::int64(7)}, fraction("7")},
      {"fraction copied", {fraction("-5", "3")}, fraction("-5", "3")},
      {"three arguments read the first", {Value::int64(7), Value::int64(2), Value::int64(3)}, fraction("7")},
      {"0.75", {Value::float64(0.75)}, fraction("3", "4")},
      {"0.1 exactly", {Value::float64(0.1)}, fraction("3602879701896397", "36028797018963968")},
      {"negative zero", {Value::float64(-0.0)}, fraction("0")},
      {"1e300 exactly", {Value::float64(1e300)},
       fraction("1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
                "0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
                "5323497079994508111903896764088007465274278014249457925878882005684283811566947219638686545940054016"
                "0")},
      {"smallest subnormal", {Value::float64(0x1p-1074)}, fraction(Mpz(1), [] {
         Mpz d(1);
         // Shifting 1 left by 1074 bits gives 2**1074, the exact denominator of the smallest
         // subnormal. It is larger than any finite double, so the conversion has to build it as a
         // big integer.
         mpz_mul_2exp(d.get(), d.get(), 1074);
         return d;
       }())},
      {"NaN", {Value::float64(std::numeric_limits<double>::quiet_NaN())},
       fails(PyErrorKind::Value, "cannot convert NaN to integer ratio")},
      {"infinity", {Value::float64(-kInf)}, fails(PyErrorKind::Overflow)},
      {"list", {py::make_list({Value::int64(1)})}, refused},
      {"none", {Value::none()}, refused},
      {"complex", {Value::complex(0.0, 1.0)}, refused},
  });
}

// White space, Unicode spaces included, is dropped at the two ends only, not around the slash. A
// sign may stand before the numerator but not before the denominator. A text with valid syntax and
// a zero denominator is a ZeroDivision, even for 0/00, while malformed text is a Value error.
TEST(PyfracNew, QuotientTexts) {
  run({
      {"spaces around", {text(" 3/4 ")}, fraction("3", "4")},
      {"unicode spaces around", {text("\u2003-3/4\u3000")}, fraction("-3", "4")},
      {"reduced", {text("6/8")}, fraction("3", "4")},
      {"plus sign", {text("+10/4")}, fraction("5", "2")},
      {"big parts", {text("200000000000000000000/600000000000000000000")}, fraction("1", "3")},
      {"zero denominator", {text("3/0")}, fails(PyErrorKind::ZeroDivision)},
      {"zero over zeros", {text("0/00")}, fails(PyErrorKind::ZeroDivision)},
      {"spaces around the slash", {text("3 / 4")}, invalid("'3 / 4'")},
      {"signed denominator", {text("3/-4")}, invalid("'3/-4'")},
      {"no numerator", {text("/4")}, invalid("'/4'")},
      {"no denominator", {text("3/")}, invalid("'3/'")},
      {"point in the numerator", {text("1.5/2")}, invalid("'1.5/2'")},
      {"exponent in the denominator", {text("1/2e3")}, invalid("'1/2e3'")},
      {"two slashes", {text("1/2/3")}, invalid("'1/2/3'")},
      {"underscore", {text("1_0/3")}, invalid("'1_0/3'")},
  });
}

// The digits form one integer, scaled by the exponent less the number of fraction digits: 1.5e3 is
// 15 * 10**2 = 1500, and 2.5E-3 is 25 / 10**4 = 1/400. Digits are needed on at least one side of
// the point, and after an exponent mark. An exponent too long for 64 bits counts as an invalid
// literal, unlike one that fits but passes the limit tested below.
TEST(PyfracNew, DecimalTexts) {
  run({
      {"1.5", {text("1.5")}, fraction("3", "2")},
      {"no integer digits", {text("-.25")}, fraction("-1", "4")},
      {"no fraction digits", {text("5.")}, fraction("5")},
      {"exponent", {text("1.5e3")}, fraction("1500")},
      {"negative capital exponent", {text("2.5E-3")}, fraction("1", "400")},
      {"explicit plus exponent", {text("25e+1")}, fraction("250")},
      {"zeros", {text("0.000")}, fraction("0")},
      {"negative zero", {text("-0")}, fraction("0")},
      {"leading zeros", {text("007")}, fraction("7")},
      {"exponent fits 64 bits but the value is zero", {text("0e-99999")}, fraction("0")},
      {"point alone", {text(".")}, invalid("'.'")},
      {"empty", {text("")}, invalid("''")},
      {"white space only", {text("  ")}, invalid("'  '")},
      {"the text is quoted untrimmed", {text(" x")}, invalid("' x'")},
      {"x", {text("x")}, invalid("'x'")},
      {"no mantissa", {text("e5")}, invalid("'e5'")},
      {"no exponent digits", {text("1e")}, invalid("'1e'")},
      {"exponent sign alone", {text("1e+")}, invalid("'1e+'")},
      {"two exponent signs", {text("1e+-5")}, invalid("'1e+-5'")},
      {"two points", {text("1.2.3")}, invalid("'1.2.3'")},
      {"point in the exponent", {text("1e1.5")}, invalid("'1e1.5'")},
      {"underscore", {text("1_000")}, invalid("'1_000'")},
      {"inf", {text("inf")}, invalid("'inf'")},
      {"nan", {text("nan")}, invalid("'nan'")},
      {"two signs", {text("--1")}, invalid("'--1'")},
      {"exponent beyond 64 bits", {text("1e99999999999999999999")}, invalid("'1e99999999999999999999'")},
  });
}

// The limit applies to k, the written exponent less the count of fraction digits, and 100000
// itself is allowed in both directions. A point followed by 100001 zeros has k = -100001 and is
// refused although its value is zero. Adding 1e2 makes 100002 fraction digits and k = 2 - 100002 =
// -100000, which passes. For 1.5e-9223372036854775808 the subtraction itself leaves the 64-bit
// range, and that must end in the same refusal.
TEST(PyfracNew, DecimalExponentLimit) {
  const PyResult beyond = fails(PyErrorKind::Unsupported, "a decimal exponent beyond 100000");
  Mpz fifteen = power_of_ten(99999);
  // Multiplies in place, so the variable holds 15 * 10**99999, the value of 1.5e100000, only after
  // this line.
  mpz_mul_ui(fifteen.get(), fifteen.get(), 15);
  run({
      {"1e100000", {text("1e100000")}, fraction(power_of_ten(100000), Mpz(1))},
      {"1e-100000", {text("1e-100000")}, fraction(Mpz(1), power_of_ten(100000))},
      {"1.5e100000 has k = 99999", {text("1.5e100000")}, fraction(fifteen, Mpz(1))},
      {"1e100001", {text("1e100001")}, beyond},
      {"1e-100001", {text("1e-100001")}, beyond},
      {"fraction digits count", {text("0." + std::string(100001, '0'))}, beyond},
      {"fraction digits offset the exponent", {text("0." + std::string(100001, '0') + "1e2")}, fraction(Mpz(1), power_of_ten(100000))},
      {"smallest exponent", {text("1e-9223372036854775808")}, beyond},
      {"exponent less digits overflows", {text("1.5e-9223372036854775808")}, beyond},
      {"largest exponent", {text("5e9223372036854775807")}, beyond},
  });
}

// A Fraction argument already has the right value, so handing back the same record would pass the
// value checks above. This test rules that out by comparing records and reference counts.
TEST(PyfracNew, ResultIsANewRecord) {
  const Value argument = fraction("1", "3");
  // The span covers the local directly, without copying it, so no second reference to the record
  // is made that would disturb the count read below.
  const PyResult copy = pyfrac_new(std::span(&argument, 1));
  ASSERT_TRUE(copy.has_value());
  EXPECT_FALSE(py::same_record(*copy, argument));
  // Each record has exactly one owner: the result holds its own, and the call left no extra
  // reference on the argument. A shared record would show a count of 2.
  EXPECT_EQ(copy->header()->strong, 1u);
  EXPECT_EQ(argument.header()->strong, 1u);
}

}  // namespace
}  // namespace fraction_new_test
}  // namespace qv::pyfrac
