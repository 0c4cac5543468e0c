// The power operator: result kinds and values of each path, its errors and messages, the exact
// size limits, signed zeros of the complex power, and that no path counts a work step.
#include "py/pow.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "py/convert.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace qv::py {
namespace pow_test {
namespace {

// Runs py_pow on tables of operand pairs and compares one line of text per result, so kind, value
// and error are checked together. Small builders turn literals, powers of two and decimal digits
// into operand Values, describe turns the outcome back into text, and expect_cases joins the two.
// Results too large to print are compared by bit length and set bits. The extension tests change
// the table returned by extension_paths, which is shared state, so their fixture saves it first
// and puts it back afterwards.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A big integer part as its digits, or by size when printing it would be a megabyte of text.
std::string integer_text(mpz_srcptr z) {
  // For base 2 the size is exact and ignores the sign, so 2^100000 gives 100001.
  std::size_t bits = mpz_sizeinbase(z, 2);
  if (bits <= 256) return mpz_decimal_text(z);
  // mpz_popcount of a negative number gives the largest count value instead of a number of bits,
  // so the bits are counted on a copy without the sign. (-2)**4194303 then reads "-<4194304 bits,
  // 1 set>", and a single set bit at a known length pins the exact value.
  Mpz magnitude(z);
  mpz_abs(magnitude.get(), magnitude.get());
  return fmt::format("{}<{} bits, {} set>", mpz_sgn(z) < 0 ? "-" : "", bits, mpz_popcount(magnitude.get()));
}

// A double's shortest text; the sign of a NaN depends on the hardware that made it, so it is left out.
std::string number_text(double x) { return std::isnan(x) ? "nan" : fmt::format("{}", x); }

// The kind and the value of a result, or its error as diagnostic reports print it.
std::string describe(const PyResult& r) {
  // A failed result holds no value, so the error must be handled before the dereference below.
  if (!r) return py_error_report(r.error());
  const Value& v = *r;
  switch (v.kind()) {
    case ValueKind::Int: return fmt::format("Int {}", v.int_value());
    case ValueKind::BigInt: return "BigInt " + integer_text(bigint_value(v));
    // fmt writes 1.0 as "1", so only the kind in front separates 1**-1 ("Float 1") from 7**0 ("Int
    // 1"). Negative zero prints as "-0", which keeps its sign visible to the tests.
    case ValueKind::Float: return "Float " + number_text(v.float_value());
    case ValueKind::Complex: return "Complex (" + number_text(v.re()) + ", " + number_text(v.im()) + ")";
    case ValueKind::Fraction: {
      const Rational& q = fraction_value(v);
      return "Fraction " + integer_text(q.numerator().get()) + "/" + integer_text(q.denominator().get());
    }
    // Other kinds show only their type name, so a row could check such a result's kind but not its
    // content.
    default: return std::string(py_type_name(v.kind()));
  }
}

Value I(std::int64_t i) { return Value::int64(i); }
Value F(double d) { return Value::float64(d); }
Value C(double re, double im) { return Value::complex(re, im); }
// Booleans act as the integers 0 and 1 in a power: 5**True is 5 and False**-1 is a division by
// zero.
Value B(bool b) { return Value::boolean(b); }

Value big(std::string_view decimal) {
  Mpz z;
  // The digits are copied because mpz_set_str needs a terminating null, which a string_view does
  // not promise. Callers must pass plain decimal digits, as a failed parse is not reported here.
  mpz_set_str(z.get(), std::string(decimal).c_str(), 10);
  return int_normalise(std::move(z));
}

// sign * 2^n + offset.
Value two_to(unsigned long n, std::int64_t offset = 0, int sign = 1) {
  Mpz z;
  mpz_ui_pow_ui(z.get(), 2, n);
  // The sign goes on before the offset, so two_to(63, -1, -1) is -(2^63) - 1, one past the
  // smallest 64-bit integer, and not -(2^63 - 1).
  if (sign < 0) mpz_neg(z.get(), z.get());
  Mpz o(offset);
  mpz_add(z.get(), z.get(), o.get());
  return int_normalise(std::move(z));
}

// A denominator of 1 still gives a Fraction, which the rows with integral Fractions rely on:
// frac(2, 1)**2 is "Fraction 4/1".
Value frac(std::int64_t n, std::int64_t d) {
  Mpz nz(n), dz(d);
  return make_fraction(Rational::from_parts(nz.get(), dz.get()));
}

// For parts beyond 64 bits, such as 2^1400000 + 1 over 3. Both arguments must be integer Values,
// because the readings are dereferenced without a check.
Value frac_of(const Value& n, const Value& d) {
  auto nv = py_as_bigint(n), dv = py_as_bigint(d);
  return make_fraction(Rational::from_parts(nv->get(), dv->get()));
}

// The views do not own their text. An expected string must outlive the table, so it is a literal,
// kBeyond, or a local declared before the array; a temporary std::string would leave the view
// dangling.
struct PowCase {
  std::string_view name;
  Value base;
  Value exponent;
  std::string_view expected;
};

// EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's name
// identifies the failure.
void expect_cases(std::span<const PowCase> cases) {
  for (const PowCase& c : cases) EXPECT_EQ(describe(py_pow(c.base, c.exponent)), c.expected) << c.name;
}

const std::string kBeyond = "Unsupported(an integer beyond 64 bits)";

// The edge is the signed 64-bit range: 3**39 is about 4.05e18 and fits, 3**40 is about 1.2e19 and
// does not, and (-2)**63 is exactly the smallest Int. Bases -1, 0 and 1 accept huge exponents
// because their powers do not grow. A negative exponent leaves the integers, even for 1**-1.
TEST(PowTest, SmallIntegers) {
  const PowCase cases[] = {
      {"2**62 stays an Int", I(2), I(62), "Int 4611686018427387904"},
      {"2**63 is promoted", I(2), I(63), "BigInt 9223372036854775808"},
      {"(-2)**63 fits without promotion", I(-2), I(63), "Int -9223372036854775808"},
      {"(-2)**64 is promoted", I(-2), I(64), "BigInt 18446744073709551616"},
      {"3**39 in machine words", I(3), I(39), "Int 4052555153018976267"},
      {"3**40 overflows into the exact path", I(3), I(40), "BigInt 12157665459056928801"},
      {"(2**32)**2 overflows on the last product", I(1LL << 32), I(2), "BigInt 18446744073709551616"},
      {"0**0", I(0), I(0), "Int 1"},
      {"0**5", I(0), I(5), "Int 0"},
      {"7**0", I(7), I(0), "Int 1"},
      {"True**5", B(true), I(5), "Int 1"},
      {"5**True", I(5), B(true), "Int 5"},
      {"5**False", I(5), B(false), "Int 1"},
      {"(-1)**3", I(-1), I(3), "Int -1"},
      {"(-1)**(2**40) needs no exponent limit", I(-1), I(1LL << 40), "Int 1"},
      {"0**(2**40)", I(0), I(1LL << 40), "Int 0"},
      {"1**(2**62)", I(1), I(1LL << 62), "Int 1"},
      {"2**(2**32) is refused", I(2), I(1LL << 32), kBeyond},
      {"2**(2**32-1) is refused by the size guard", I(2), I((1LL << 32) - 1), kBeyond},
      {"2**-2 is a Float", I(2), I(-2), "Float 0.25"},
      {"1**-1 is a Float", I(1), I(-1), "Float 1"},
      {"(-2)**-1", I(-2), I(-1), "Float -0.5"},
      {"0**-1", I(0), I(-1), "ZeroDivision"},
      {"False**-1", B(false), I(-1), "ZeroDivision"},
  };
  expect_cases(cases);
}

// With an exponent beyond 64 bits, only its parity matters for base -1: 2^100 is even and gives 1,
// 2^100 + 1 is odd and gives -1. Negative exponents go through doubles, so 10**400, above the
// largest double of about 1.8e308, is an overflow, while 2**-(2**100) quietly becomes 0.
TEST(PowTest, BigIntegers) {
  const PowCase cases[] = {
      {"(-1)**(2**100)", I(-1), two_to(100), "Int 1"},
      {"(-1)**(2**100+1)", I(-1), two_to(100, 1), "Int -1"},
      {"0**(2**100)", I(0), two_to(100), "Int 0"},
      {"1**(2**100)", I(1), two_to(100), "Int 1"},
      {"2**(2**100) is refused", I(2), two_to(100), kBeyond},
      {"(2**64)**(2**64) is refused", two_to(64), two_to(64), kBeyond},
      {"(2**64)**0", two_to(64), I(0), "Int 1"},
      {"(2**63)**2", two_to(63), I(2), "BigInt 85070591730234615865843651857942052864"},
      {"(-(2**64))**3", two_to(64, 0, -1), I(3),
       "BigInt -6277101735386680763835789423207666416102355444464034512896"},
      {"(-(2**63)-1)**1 stays big", two_to(63, -1, -1), B(true), "BigInt -9223372036854775809"},
      {"(2**70)**-1 takes the float path", two_to(70), I(-1), "Float 8.470329472543003e-22"},
      {"(10**400)**-1 does not fit a float", big("1" + std::string(400, '0')), I(-1), "Overflow"},
      {"2**-(2**100) underflows", I(2), two_to(100, 0, -1), "Float 0"},
      {"0**-(2**100)", I(0), two_to(100, 0, -1), "ZeroDivision"},
  };
  expect_cases(cases);
}

// The rows fit a guard of (bit length of the base - 1) * exponent <= 4194304. 2**100 has 101 bits,
// so exponent 41943 gives 4194300 and passes, and 41944 gives 4194400 and is refused.
TEST(PowTest, SizeLimits) {
  const PowCase cases[] = {
      {"2**4194304 is the largest power of two", I(2), I(4194304), "BigInt <4194305 bits, 1 set>"},
      {"2**4194305 is refused", I(2), I(4194305), kBeyond},
      {"(-2)**4194303 is negative", I(-2), I(4194303), "BigInt -<4194304 bits, 1 set>"},
      {"(2**100)**41943 is computed", two_to(100), I(41943), "BigInt <4194301 bits, 1 set>"},
      {"(2**100)**41944 is refused", two_to(100), I(41944), kBeyond},
      {"3**4194304 passes the guard on the base's bit length", I(3), I(4194304), ""},
  };
  for (const PowCase& c : cases) {
    PyResult r = py_pow(c.base, c.exponent);
    // An empty expected text marks the row whose result is checked by size alone. 3 has bit length
    // 2, so the guard sees 1 * 4194304 and lets it through, though the true result is longer than
    // the limit: 4194304 * log2(3) is about 6647814.6, hence 6647815 bits.
    if (c.expected.empty()) {
      // ASSERT, because the next line reads the big integer and would be invalid on an error or
      // another kind.
      ASSERT_TRUE(r && r->is(ValueKind::BigInt)) << c.name;
      EXPECT_EQ(mpz_sizeinbase(bigint_value(*r), 2), 6647815u) << c.name;
    } else {
      EXPECT_EQ(describe(r), c.expected) << c.name;
    }
  }
}

// An integral Fraction exponent counts as an integer, yet 2**Fraction(-1) is the exact Fraction
// 1/2 where a plain negative Int exponent gives a Float. Exact Fraction powers stop at an exponent
// of 100000 in either direction. A fractional exponent goes through doubles, and a negative base
// then gives a Complex.
TEST(PowTest, Fractions) {
  const std::string beyond_exact = "Unsupported(an exact power beyond 100000)";
  const PowCase cases[] = {
      {"Fraction(2,3)**2", frac(2, 3), I(2), "Fraction 4/9"},
      {"Fraction(2,3)**-2", frac(2, 3), I(-2), "Fraction 9/4"},
      {"Fraction(-2,3)**-3 moves the sign up", frac(-2, 3), I(-3), "Fraction -27/8"},
      {"Fraction(-1,2)**3", frac(-1, 2), I(3), "Fraction -1/8"},
      {"Fraction(2)**2 stays a Fraction", frac(2, 1), I(2), "Fraction 4/1"},
      {"Fraction(0)**0", frac(0, 1), I(0), "Fraction 1/1"},
      {"Fraction(2,3)**True", frac(2, 3), B(true), "Fraction 2/3"},
      {"Fraction(2,3)**Fraction(2)", frac(2, 3), frac(2, 1), "Fraction 4/9"},
      {"Fraction(0)**-1", frac(0, 1), I(-1), "ZeroDivision"},
      {"Fraction(1,2)**100000 is exact", frac(1, 2), I(100000), "Fraction 1/<100001 bits, 1 set>"},
      {"Fraction(1,2)**100001", frac(1, 2), I(100001), beyond_exact},
      {"Fraction(1,2)**-100001", frac(1, 2), I(-100001), beyond_exact},
      {"Fraction(1,2)**-100000", frac(1, 2), I(-100000), "Fraction <100001 bits, 1 set>/1"},
      {"2**Fraction(-100001)", I(2), frac(-100001, 1), beyond_exact},
      {"2**Fraction(3) is an Int", I(2), frac(3, 1), "Int 8"},
      {"(2**70)**Fraction(2) is a BigInt", two_to(70), frac(2, 1), "BigInt 1393796574908163946345982392040522594123776"},
      {"2**Fraction(-1)", I(2), frac(-1, 1), "Fraction 1/2"},
      {"0**Fraction(-1)", I(0), frac(-1, 1), "ZeroDivision"},
      {"2**Fraction(2**100)", I(2), frac_of(two_to(100), I(1)), kBeyond},
      {"4**Fraction(1,2) is a Float", I(4), frac(1, 2), "Float 2"},
      {"Fraction(4)**0.5", frac(4, 1), F(0.5), "Float 2"},
      {"Fraction(4)**Fraction(1,2)", frac(4, 1), frac(1, 2), "Float 2"},
      {"2.0**Fraction(3)", F(2.0), frac(3, 1), "Float 8"},
      {"(-8)**Fraction(1,3) is complex", I(-8), frac(1, 3), "Complex (1.0000000000000002, 1.7320508075688772)"},
      {"Fraction(1,2)**(2**100) reads the exponent as a float", frac(1, 2), two_to(100), "Float 0"},
      {"Fraction(1,2)**'x' fails as a float reading", frac(1, 2), make_str("x"), "Type(a number is required)"},
      {"Fraction(1,2)**None", frac(1, 2), Value::none(), "Type(a number is required)"},
      {"'x'**Fraction(2)", make_str("x"), frac(2, 1), "Type(unsupported operand for **)"},
      {"'x'**Fraction(1,2)", make_str("x"), frac(1, 2), "Type(unsupported operand for **)"},
  };
  expect_cases(cases);
}

// A Fraction power is bounded only by its exponent, but a result GMP could not represent would end
// the process; it is refused from the parts' bit lengths before anything is built.
TEST(PowTest, FractionPowerBeyondWhatGmpHolds) {
  // 2^1400000 leaves remainder 1 on division by 3, so the numerator leaves remainder 2 and the
  // fraction cannot be reduced. Raised to 100000 it needs about 1.4e11 bits, more than the roughly
  // 1.37e11 that 2^31 limbs of 64 bits hold.
  Value huge = frac_of(two_to(1400000, 1), I(3));
  EXPECT_EQ(describe(py_pow(huge, I(100000))), "Unsupported(a result beyond the size limit)");
  // A negative exponent swaps the parts, so here the oversized one would be the denominator.
  EXPECT_EQ(describe(py_pow(huge, I(-100000))), "Unsupported(a result beyond the size limit)");
  // The same base still works with a small exponent. (2^n + 1)^2 is 2^(2n) + 2^(n+1) + 1, hence
  // three set bits and 2n + 1 = 2800001 bits.
  EXPECT_EQ(describe(py_pow(huge, I(2))), "Fraction <2800001 bits, 3 set>/9");
}

// Overflow is an error only when finite operands give an infinite result: 10.0**400 fails, inf**2
// does not. 2.0**-1075 is half the smallest subnormal double and rounds to 0. The Int row 10**400
// shows that the double's range does not bind integer powers.
TEST(PowTest, Floats) {
  const PowCase cases[] = {
      {"0.0**-1", F(0.0), I(-1), "ZeroDivision"},
      {"-0.0**-1.5", F(-0.0), F(-1.5), "ZeroDivision"},
      {"0.0**-inf is not refused", F(0.0), F(-kInf), "Float inf"},
      {"nan**0", F(kNan), I(0), "Float 1"},
      {"nan**-0.0", F(kNan), F(-0.0), "Float 1"},
      {"nan**1", F(kNan), I(1), "Float nan"},
      {"1.0**nan", F(1.0), F(kNan), "Float 1"},
      {"2.0**nan", F(2.0), F(kNan), "Float nan"},
      {"10.0**400 overflows", F(10.0), I(400), "Overflow"},
      {"inf**2 is no overflow", F(kInf), I(2), "Float inf"},
      {"(-inf)**3", F(-kInf), I(3), "Float -inf"},
      {"(-8.0)**3.0", F(-8.0), F(3.0), "Float -512"},
      {"(-0.0)**3.0 keeps the sign", F(-0.0), F(3.0), "Float -0"},
      {"(-8.0)**(1/3) is complex", F(-8.0), F(1.0 / 3.0), "Complex (1.0000000000000002, 1.7320508075688772)"},
      {"(-2.0)**inf is not complex", F(-2.0), F(kInf), "Float inf"},
      {"0.5**inf", F(0.5), F(kInf), "Float 0"},
      {"2**0.5", I(2), F(0.5), "Float 1.4142135623730951"},
      {"True**0.5", B(true), F(0.5), "Float 1"},
      {"2.0**-1075 underflows", F(2.0), I(-1075), "Float 0"},
      {"(10**400)**0.5 does not fit a float", big("1" + std::string(400, '0')), F(0.5), "Overflow"},
      {"10**400 is exact", I(10), I(400), "BigInt <1329 bits, 476 set>"},
  };
  expect_cases(cases);
}

// Small integer exponents multiply parts directly. (2j)**2 is (-4, 0); times 2j, the real part is
// -4*0 - 0*2 = -0, where a polar form would leave a small nonzero value. For complex(inf, 0),
// inf*0 is NaN and spreads to both parts. A zero base is refused if the exponent has a negative
// real part or a nonzero imaginary one.
TEST(PowTest, Complex) {
  const PowCase cases[] = {
      {"(1+1j)**2 by exact products", C(1, 1), I(2), "Complex (0, 2)"},
      {"(2j)**3 keeps a negative zero", C(0, 2), I(3), "Complex (-0, -8)"},
      {"1j**-1", C(0, 1), I(-1), "Complex (0, -1)"},
      {"(2+0j)**-1 has a positive zero", C(2, 0), I(-1), "Complex (0.5, 0)"},
      {"(2+0j)**-1.0", C(2, 0), F(-1.0), "Complex (0.5, 0)"},
      {"0j**-1", C(0, 0), I(-1), "ZeroDivision"},
      {"0j**1j", C(0, 0), C(0, 1), "ZeroDivision"},
      {"0j**complex(0.5, nan)", C(0, 0), C(0.5, kNan), "ZeroDivision"},
      {"0j**-0.5", C(0, 0), F(-0.5), "ZeroDivision"},
      {"0j**0.5", C(0, 0), F(0.5), "Complex (0, 0)"},
      {"0j**0", C(0, 0), I(0), "Complex (1, 0)"},
      {"(1e200+0j)**2 overflows", C(1e200, 0), I(2), "Overflow"},
      {"(1e200+0j)**2.5 overflows in polar form", C(1e200, 0), F(2.5), "Overflow"},
      {"complex(inf, 0)**2 is no overflow", C(kInf, 0), I(2), "Complex (nan, nan)"},
      {"2**1j", I(2), C(0, 1), "Complex (0.7692389013639721, 0.6389612763136348)"},
      {"1j**0.5", C(0, 1), F(0.5), "Complex (0.7071067811865476, 0.7071067811865475)"},
      {"Fraction(1,2)**2j reads the Fraction as complex", frac(1, 2), C(0, 2),
       "Complex (0.18345697474330172, -0.9830277404112437)"},
      {"(10**400)**1j", big("1" + std::string(400, '0')), C(0, 1), "Type(unsupported operand for **)"},
      {"'x'**1j", make_str("x"), C(0, 1), "Type(unsupported operand for **)"},
  };
  expect_cases(cases);
}

TEST(PowTest, UnsupportedOperands) {
  const PowCase cases[] = {
      {"'x'**2", make_str("x"), I(2), "Type(unsupported operand for **)"},
      {"[1]**2", make_list({I(1)}), I(2), "Type(unsupported operand for **)"},
      {"None**2", Value::none(), I(2), "Type(unsupported operand for **)"},
      {"2**'x'", I(2), make_str("x"), "Type(unsupported operand for **)"},
      {"2.0**'x'", F(2.0), make_str("x"), "Type(unsupported operand for **)"},
      {"(2**70)**'x'", two_to(70), make_str("x"), "Type(unsupported operand for **)"},
  };
  expect_cases(cases);
}

TEST(PowTest, CountsNoWorkStep) {
  // Read before the table is built, so creating the operands and describing the results must leave
  // the counter unchanged as well.
  const std::uint64_t before = work_steps();
  const PowCase cases[] = {
      {"int", I(3), I(5), "Int 243"},
      {"big", two_to(70), I(2), "BigInt 1393796574908163946345982392040522594123776"},
      {"fraction with float", frac(1, 4), F(0.5), "Float 0.5"},
      {"complex", C(1, 1), I(2), "Complex (0, 2)"},
  };
  expect_cases(cases);
  EXPECT_EQ(work_steps(), before);
}

// Tests both ends of the signed 64-bit range and the first integer outside each.
TEST(PowTest, BigintToI64) {
  struct Case {
    std::string_view name;
    Value value;
    std::string expected;
  } cases[] = {
      {"largest", two_to(63, -1), "9223372036854775807"},
      {"smallest", two_to(63, 0, -1), "-9223372036854775808"},
      {"one past the largest", two_to(63), kBeyond},
      {"one past the smallest", two_to(63, -1, -1), kBeyond},
  };
  for (auto& c : cases) {
    auto r = bigint_to_i64(py_as_bigint(c.value)->get());
    EXPECT_EQ(r ? std::to_string(*r) : py_error_report(r.error()), c.expected) << c.name;
  }
}

// The big-float and symbolic paths are taken through their hooks, with the operator text "**".
class PowExtensionTest : public ::testing::Test {
 protected:
  // The log outlives a single test, so it is emptied here along with saving the table.
  void SetUp() override {
    saved_ = extension_paths();
    seen_ops().clear();
  }
  void TearDown() override { extension_paths() = saved_; }

  // The recording hooks are static and have no fixture object to write to, so they share this
  // function-local log.
  static std::string& seen_ops() {
    thread_local std::string ops;
    return ops;
  }
  // Returning a filled optional means the hook took the operation. 42 here and 7 in the other hook
  // show which of them answered.
  static std::optional<PyResult> record_mpf(const Value&, const Value&, std::string_view op) {
    seen_ops() += fmt::format("mpf {};", op);
    return Value::float64(42.0);
  }
  static std::optional<PyResult> record_sym(const Value&, const Value&, std::string_view op) {
    seen_ops() += fmt::format("sym {};", op);
    return Value::float64(7.0);
  }
  static double mpf_four(const Value&) { return 4.0; }

  // The record is bare: the tests need only the kind tag, and the hooks ignore the operands'
  // contents.
  static Value object(ValueKind kind) { return adopt_object(kind, std::make_unique<ObjectRecord>()); }

  ExtensionPaths saved_;
};

TEST_F(PowExtensionTest, HooksTakeTheirKinds) {
  extension_paths().mpf_binary_op = record_mpf;
  extension_paths().pysym_binary_op = record_sym;
  extension_paths().mpf_to_f64 = mpf_four;
  EXPECT_EQ(describe(py_pow(object(ValueKind::Mpf), I(2))), "Float 42");
  EXPECT_EQ(describe(py_pow(I(2), object(ValueKind::Expr))), "Float 7");
  EXPECT_EQ(describe(py_pow(object(ValueKind::Poly), I(2))), "Float 7");
  // An Mpf meeting a Complex is not the big-float path's: it is read as complex.
  EXPECT_EQ(describe(py_pow(object(ValueKind::Mpf), C(2, 0))), "Complex (16, 0)");
  // Three entries for four powers: the Mpf with Complex call did not reach a hook, and its 16 is
  // mpf_four's 4 squared.
  EXPECT_EQ(seen_ops(), "mpf **;sym **;sym **;");
}

TEST_F(PowExtensionTest, DeclinedMpfIsReadAsAFloat) {
  // Without a big-float hook, the operand's double from mpf_to_f64 is used on either side: 4**0.5
  // is 2 and (1/2)**4 is 0.0625.
  extension_paths().mpf_binary_op = nullptr;
  extension_paths().mpf_to_f64 = mpf_four;
  EXPECT_EQ(describe(py_pow(object(ValueKind::Mpf), F(0.5))), "Float 2");
  EXPECT_EQ(describe(py_pow(frac(1, 2), object(ValueKind::Mpf))), "Float 0.0625");
  EXPECT_EQ(describe(py_pow(object(ValueKind::Mpf), frac(1, 2))), "Float 2");
}

}  // namespace
}  // namespace pow_test
}  // namespace qv::py
