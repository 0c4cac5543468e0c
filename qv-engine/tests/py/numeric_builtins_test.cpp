// abs, int, int_from_float, float, complex, .real and .imag: result kinds and bits, exact messages,
// and the Expr and Mpf paths through stand-in records installed as extension paths.
#include "py/numeric_builtins.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core_test_support.hpp"

namespace qv::py {
namespace numeric_builtins_test {
namespace {

using namespace test;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The magnitude of this value, 2^63, is one more than the largest Int, so taking its absolute
// value has to leave the Int kind.
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// States the kind of failure without a message, unlike the Value errors below, whose wording is
// given in full.
Expect overflow() { return err(PyErrorKind::Overflow); }

// A NaN result must also have the wanted sign bit: the shared matcher takes any NaN.
::testing::AssertionResult matches_exactly(const PyResult& got, const Expect& want) {
  ::testing::AssertionResult r = matches(got, want);
  // The order of the tests matters: a passed match means `got` holds a value like the wanted one,
  // and the check of `want.value` skips expected failures. Only then are the two floats read.
  if (r && want.value && want.value->is(ValueKind::Float) && std::isnan(want.value->float_value()) &&
      std::signbit(got->float_value()) != std::signbit(want.value->float_value())) {
    return ::testing::AssertionFailure() << "NaN of the wrong sign";
  }
  return r;
}

struct UnaryCase {
  const char* name;
  Value x;
  Expect want;
};

// The builtins share one signature, so each table is run through a plain function pointer, with
// the stricter NaN comparison.
void run_unary(PyResult (*builtin)(const Value&), const std::vector<UnaryCase>& cases) {
  for (const UnaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(matches_exactly(builtin(c.x), c.want));
  }
}

TEST(PyAbs, EveryKind) {
  // The magnitude of a Complex cannot be found by squaring naively: 1e308 squared overflows
  // although the result 1.414e308 fits, and 3e-320 squared is 0 although the result is 5e-320. Two
  // parts of 1.7e308 give about 2.4e308, past the largest double, so that is an Overflow. An
  // infinite part gives infinity even beside a NaN.
  run_unary(py_abs, {
      {"true", b(true), ok(i(1))},
      {"negative int", i(-5), ok(i(5))},
      {"smallest int becomes a BigInt", i(kInt64Min), ok(pow2(63))},
      {"negative BigInt", neg_pow2(70), ok(pow2(70))},
      {"negative zero", f(-0.0), ok(f(0.0))},
      {"negative NaN loses its sign", f(-kNaN), ok(f(kNaN))},
      {"3+4j", c(3.0, -4.0), ok(f(5.0))},
      {"infinite part beats NaN", c(kNaN, -kInf), ok(f(kInf))},
      {"NaN part", c(kNaN, 1.0), ok(f(kNaN))},
      {"finite parts, infinite magnitude", c(1.7e308, 1.7e308), overflow()},
      {"near the top of the range", c(1e308, 1e308), ok(f(1.4142135623730951e308))},
      {"subnormal parts", c(3e-320, 4e-320), ok(f(5e-320))},
      {"fraction", frac(-3, 4), ok(frac(3, 4))},
      {"str", s("-1"), operand_err("abs")},
      {"none", none(), operand_err("abs")},
  });
}

TEST(PyInt, NumbersAndRefusedKinds) {
  // Conversion cuts toward zero, so -7/2 gives -3 where rounding down would give -4. The Int range
  // is not symmetric: -2^63 is still an Int, but 2^63 needs a BigInt. Large fractions are divided
  // exactly, without passing through a double. A Complex is refused even when its imaginary part
  // is 0.
  run_unary(py_int, {
      {"true", b(true), ok(i(1))},
      {"BigInt unchanged", pow2(80), ok(pow2(80))},
      {"3.99", f(3.99), ok(i(3))},
      {"-3.99", f(-3.99), ok(i(-3))},
      {"negative zero", f(-0.0), ok(i(0))},
      {"9.21e18 still an Int", f(9.21e18), ok(i(9210000000000000000))},
      {"-2^63 an Int", f(-0x1p63), ok(i(kInt64Min))},
      {"2^63 a BigInt", f(0x1p63), ok(pow2(63))},
      {"1e19", f(1e19), ok(big("10000000000000000000"))},
      {"NaN", f(kNaN), err(PyErrorKind::Value, "cannot convert float NaN to integer")},
      {"infinity", f(kInf), overflow()},
      {"minus infinity", f(-kInf), overflow()},
      {"fraction toward zero", frac(-7, 2), ok(i(-3))},
      {"big fraction", frac(mpz_of("-10000000000000000000000000000001"), Mpz(2)),
       ok(big("-5000000000000000000000000000000"))},
      {"none", none(), operand_err("int")},
      {"complex", c(1.0, 0.0), operand_err("int")},
      {"list", list(), operand_err("int")},
  });
}

TEST(PyInt, DecimalTexts) {
  // The caller supplies the text already quoted, because the message shows the argument in its
  // repr form: U+001C appears as the four characters \x1c.
  const auto invalid = [](std::string_view quoted) {
    return err(PyErrorKind::Value, "invalid literal for int() with base 10: " + std::string(quoted));
  };
  // An underscore must stand between two digits, so "1_000" is read but "_1", "1_", "1__000" and
  // "-_1" are not. The number of digits alone cannot decide between Int and BigInt:
  // -1000000000000000000 and 9223372036854775808 both have 19, and only the first fits. Trimming
  // applies to reading, while the message keeps the spaces of ' x '.
  run_unary(py_int, {
      {"spaces around", s(" 42 "), ok(i(42))},
      {"plus", s("+7"), ok(i(7))},
      {"minus zero", s("-0"), ok(i(0))},
      {"leading zeros", s("007"), ok(i(7))},
      {"underscore", s("1_000"), ok(i(1000))},
      {"unicode white space", s("\u3000\u2029 -42\u00a0\u0085"), ok(i(-42))},
      {"smallest Int", s("-9223372036854775808"), ok(i(kInt64Min))},
      {"just beyond 64 bits", s("9223372036854775808"), ok(pow2(63))},
      {"19 digits fit", s("-1000000000000000000"), ok(i(-1000000000000000000))},
      {"big negative", s("-1_0000_0000_0000_0000_0000"), ok(big("-100000000000000000000"))},
      {"the argument is quoted untrimmed", s(" x "), invalid("' x '")},
      {"double underscore", s("1__000"), invalid("'1__000'")},
      {"leading underscore", s("_1"), invalid("'_1'")},
      {"trailing underscore", s("1_"), invalid("'1_'")},
      {"underscore after the sign", s("-_1"), invalid("'-_1'")},
      {"point", s("1.5"), invalid("'1.5'")},
      {"empty", s(""), invalid("''")},
      {"sign alone", s("+"), invalid("'+'")},
      {"two signs", s("+-1"), invalid("'+-1'")},
      {"hex", s("0x10"), invalid("'0x10'")},
      {"exponent", s("1e3"), invalid("'1e3'")},
      {"space after the sign", s("- 1"), invalid("'- 1'")},
      {"U+001C is not white space", s("\x1c" "1"), invalid("'\\x1c1'")},
      {"non-ASCII digit", s("\uff11"), invalid("'\uff11'")},
  });
}

TEST(PyInt, DigitLimit) {
  // Exactly as many digits as the limit allows, so adding one more digit crosses it.
  const std::string digits(4300, '7');
  const auto limit = [](std::size_t n) {
    return err(PyErrorKind::Value, "Exceeds the limit (4300 digits) for integer string conversion: value has " +
                                       std::to_string(n) +
                                       " digits; use sys.set_int_max_str_digits() to increase the limit");
  };
  // Only digits are counted. A space, a minus sign and an underscore around and inside the 4300
  // sevens leave the text within the limit, while "+7_" in front adds one digit and makes the
  // reported count 4301.
  run_unary(py_int, {
      {"4300 digits", s(digits), ok(big(digits))},
      {"sign and underscores do not count", s(" -" + digits.substr(0, 2150) + "_" + digits.substr(2150)),
       ok(big("-" + digits))},
      {"4301 digits", s(digits + "7"), limit(4301)},
      {"4301 digits with underscores", s("+7_" + digits), limit(4301)},
  });
}

TEST(IntFromFloat, TruncationAndLimit) {
  // NaN and the infinities share one Unsupported failure here, unlike in py_int, which reports a
  // Value error for NaN and an Overflow for infinity.
  const Expect beyond = err(PyErrorKind::Unsupported, std::string(kBeyond64Bits));
  // Builds the exact value of -0x1.8p1000 in integers: 1.5 times 2^1000 is 3 times 2^999, and the
  // sign is set last. This way the expected result does not depend on the conversion being tested.
  Mpz three_times_2_999 = mpz_pow2(999);
  mpz_mul_ui(three_times_2_999.get(), three_times_2_999.get(), 3);
  mpz_neg(three_times_2_999.get(), three_times_2_999.get());
  const std::vector<std::pair<double, Expect>> cases{
      {0.99, ok(i(0))},
      {-9.19e18, ok(i(-9190000000000000000))},
      {-0x1.8p1000, ok(int_normalise(std::move(three_times_2_999)))},
      {kNaN, beyond},
      {-kInf, beyond},
  };
  for (const auto& [x, want] : cases) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(matches(int_from_float(x), want));
  }
}

TEST(PyFloat, TextsAndNumbers) {
  const auto invalid = [](std::string_view quoted) {
    return err(PyErrorKind::Value, "could not convert string to float: " + std::string(quoted));
  };
  // A text too large for a double becomes infinity, as "1e400" does, but a BigInt too large, such
  // as 2^1100, is an Overflow. The "-nan" case relies on the sign check in matches_exactly, since
  // the shared matcher would accept a NaN of either sign.
  run_unary(py_float, {
      {"underscore", s("1_000.5"), ok(f(1000.5))},
      {"spaced minus inf", s(" -inf "), ok(f(-kInf))},
      {"INFINITY", s("INFINITY"), ok(f(kInf))},
      {"leading point", s(".5"), ok(f(0.5))},
      {"trailing point", s("5."), ok(f(5.0))},
      {"overflow is infinity", s("1e400"), ok(f(kInf))},
      {"capital E", s("1E-3"), ok(f(0.001))},
      {"minus nan is positive", s("-nan"), ok(f(kNaN))},
      {"exponent without digits", s("1e"), invalid("'1e'")},
      {"underscore before e", s("1_e5"), invalid("'1_e5'")},
      {"two signs", s("+-1"), invalid("'+-1'")},
      {"hex float", s("0x1p3"), invalid("'0x1p3'")},
      {"point alone", s("."), invalid("'.'")},
      {"empty", s(""), invalid("''")},
      {"true", b(true), ok(f(1.0))},
      {"BigInt", pow2(70), ok(f(0x1p70))},
      {"BigInt beyond the range", pow2(1100), overflow()},
      {"one third", frac(1, 3), ok(f(0.3333333333333333))},
      {"complex", c(0.0, 1.0), type_err("a number is required")},
      {"none", none(), type_err("a number is required")},
  });
}

TEST(PyComplex, ArgumentForms) {
  // Unreadable arguments get this same operand failure, even 2^1100, which py_float reports as an
  // Overflow.
  const Expect refused = operand_err("complex");
  struct Case {
    const char* name;
    std::vector<Value> args;
    Expect want;
  };
  // The second argument is multiplied by i and added, so it may be complex itself: i + i*i gives
  // -1+1i. With real arguments the parts must be taken directly: adding the first one's zero
  // imaginary part to -0.0 would give 0.0 and lose the sign. Three arguments are read as one, so
  // 3, 4, 5 gives 3+0i.
  const std::vector<Case> cases{
      {"two ints", {i(1), i(2)}, ok(c(1.0, 2.0))},
      {"two complex: cross terms", {c(0.0, 1.0), c(0.0, 1.0)}, ok(c(-1.0, 1.0))},
      {"one int", {i(2)}, ok(c(2.0, 0.0))},
      {"negative zero imaginary kept", {f(1.0), f(-0.0)}, ok(c(1.0, -0.0))},
      {"complex with negative zero kept", {c(1.0, -0.0)}, ok(c(1.0, -0.0))},
      {"negative zero real kept", {f(-0.0), c(2.0, 0.0)}, ok(c(-0.0, 2.0))},
      {"fraction and bool", {frac(1, 2), b(true)}, ok(c(0.5, 1.0))},
      {"three arguments read the first", {i(3), i(4), i(5)}, ok(c(3.0, 0.0))},
      {"no argument", {}, refused},
      {"str is not parsed", {s("1+2j")}, refused},
      {"str imaginary part", {i(1), s("2")}, refused},
      {"huge BigInt", {pow2(1100)}, refused},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_TRUE(matches(py_complex(k.args), k.want));
  }
}

TEST(PyRealImag, ByKind) {
  struct Case {
    const char* name;
    Value x;
    Expect real;
    Expect imag;
  };
  const Expect no_real = type_err("object has no attribute 'real'");
  const Expect no_imag = type_err("object has no attribute 'imag'");
  // The imaginary zero follows the kind of the number: Int 0 for Bool, Int and BigInt, but 0.0 for
  // a Float. The real part of a Bool is an Int, not the Bool itself. Fraction has neither
  // attribute here and fails as a Str does.
  const std::vector<Case> cases{
      {"complex", c(3.0, 4.0), ok(f(3.0)), ok(f(4.0))},
      {"true", b(true), ok(i(1)), ok(i(0))},
      {"int", i(5), ok(i(5)), ok(i(0))},
      {"BigInt", pow2(64), ok(pow2(64)), ok(i(0))},
      {"float", f(-2.5), ok(f(-2.5)), ok(f(0.0))},
      {"fraction", frac(1, 2), no_real, no_imag},
      {"str", s("1"), no_real, no_imag},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_TRUE(matches(py_real(k.x), k.real));
    EXPECT_TRUE(matches(py_imag(k.x), k.imag));
  }
}

// Stand-ins for the symbolic and big-float records: an Expr that may be a Number or carry a
// numeric value, and an Mpf that carries its nearest double.
struct FakeExpr : ObjectRecord {
  // When set, this exact value takes priority over `approx` in the float conversion installed
  // below.
  std::optional<Value> number;
  std::optional<double> approx;
};
struct FakeMpf : ObjectRecord {
  double nearest = 0.0;
};

// Leaves `approx` empty, so any numeric result for such an Expr must come from the exact value.
Value expr_number(Value exact) {
  auto r = std::make_unique<FakeExpr>();
  r->number = std::move(exact);
  return adopt_object(ValueKind::Expr, std::move(r));
}
// With an empty optional the record has neither form, which makes it behave like a free symbol: it
// cannot be converted to a number.
Value expr_approx(std::optional<double> approx) {
  auto r = std::make_unique<FakeExpr>();
  r->approx = approx;
  return adopt_object(ValueKind::Expr, std::move(r));
}
Value mpf(double nearest) {
  auto r = std::make_unique<FakeMpf>();
  r->nearest = nearest;
  return adopt_object(ValueKind::Mpf, std::move(r));
}

// Installs three readers for the fake records and puts the whole global table back after each
// test, as the readers are only valid for FakeExpr and FakeMpf.
class ExtensionKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = extension_paths();
    // Returns an empty optional when the Expr is not an exact Number, which tells that case apart
    // from one that has only an approximation.
    extension_paths().expr_number = [](const Value& e) { return e.record<FakeExpr>()->number; };
    extension_paths().expr_as_f64 = [](const Value& e) -> PyResultOf<double> {
      const FakeExpr& r = *e.record<FakeExpr>();
      // A Number goes through the ordinary numeric conversion, so a failure there, such as an
      // Overflow, is passed on unchanged.
      if (r.number) return py_as_f64(*r.number);
      if (r.approx) return *r.approx;
      return std::unexpected(type_error("Cannot convert expression to float"));
    };
    extension_paths().mpf_to_f64 = [](const Value& m) { return m.record<FakeMpf>()->nearest; };
  }
  void TearDown() override { extension_paths() = saved_; }

 private:
  ExtensionPaths saved_;
};

TEST_F(ExtensionKinds, IntAbsFloat) {
  // An odd integer far above 2^53 cannot be held by a double, so a detour through floating point
  // would show in the last digit.
  const std::string beyond_float = "1000000000000000000000000000001";  // not a double: exactness shows
  const Expect symbol = type_err("Cannot convert expression to float");
  struct Case {
    const char* name;
    PyResult (*builtin)(const Value&);
    Value x;
    Expect want;
  };
  // The exact case appends a "1" to the digits and divides by 10, giving the wanted integer plus
  // 0.1, which int must cut off without rounding. An Expr with only an approximation is cut as a
  // Float is, so -2.7 gives -2. Having a numeric value is not enough for abs, which still refuses
  // an Expr though it accepts an Mpf.
  const std::vector<Case> cases{
      {"int of a Number is exact", py_int, expr_number(frac(mpz_of(beyond_float + "1"), Mpz(10))),
       ok(big(beyond_float))},
      {"int of a numeric Expr", py_int, expr_approx(-2.7), ok(i(-2))},
      {"int of a NaN Expr", py_int, expr_approx(kNaN), err(PyErrorKind::Value, "cannot convert float NaN to integer")},
      {"int of a symbol", py_int, expr_approx(std::nullopt), symbol},
      {"int of an mpf", py_int, mpf(-3.9), ok(i(-3))},
      {"int of an infinite mpf", py_int, mpf(kInf), overflow()},
      {"abs of an mpf", py_abs, mpf(-2.5), ok(f(2.5))},
      {"abs of an Expr", py_abs, expr_approx(1.0), operand_err("abs")},
      {"float of an mpf", py_float, mpf(0.1), ok(f(0.1))},
      {"float of a symbol", py_float, expr_approx(std::nullopt), symbol},
      {"real of an mpf", py_real, mpf(1.0), type_err("object has no attribute 'real'")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_TRUE(matches(k.builtin(k.x), k.want));
  }
}

TEST(TrimWhiteSpace, UnicodeRule) {
  // White space is trimmed only at the ends, so the space in "1 2" stays. Trimming works on whole
  // UTF-8 characters, so a lone byte that is merely part of one stops it. The literal "\x1c" "1"
  // is split because a hex escape would otherwise take the following 1 as another digit.
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {" \t\n\v\f\r1 2\u1680\u200a\u202f\u205f", "1 2"},
      {"\u00a0\u0085", ""},
      {"\x1c" "1\x1f", "\x1c" "1\x1f"},  // information separators are not White_Space
      {"\u200b1", "\u200b1"},             // zero-width space is not either
      {"\xc2 1", "\xc2 1"},               // a stray lead byte is kept, and so is what follows
      {"1\x85", "1\x85"},                 // a continuation byte alone is not U+0085
  };
  for (const auto& [text, want] : cases) {
    // Some of these texts are not valid UTF-8, so the bytes are copied into a string only to label
    // the case.
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(trim_white_space(text), want);
  }
}

}  // namespace
}  // namespace numeric_builtins_test
}  // namespace qv::py
