// Truth values, the numeric readers (f64, i64, complex, exact integer, exact rational), a double's
// exact ratio, the exact comparison and equality, including its symmetry across the number kinds.
#include <gtest/gtest.h>

#include <random>

#include "core_test_support.hpp"

namespace qv::py {
namespace convert_test {
namespace {

using namespace test;

// 2^1024 - 2^970 + add: the overflow threshold of the nearest-double rounding, plus add.
Value near_overflow(long add) {
  // The largest double is 2^1024 - 2^971, and the next step up would be 2^1024. The threshold lies
  // halfway between them, and a tie goes to the even side, which is 2^1024. So add = -1 still
  // rounds down to the largest double, while add = 0 already overflows.
  Mpz z = mpz_pow2(1024, add);
  // GMP allows the result to be one of the operands. The temporary for 2^970 lives until the end
  // of the statement, so its pointer stays valid during the call.
  mpz_sub(z.get(), z.get(), mpz_pow2(970).get());
  return int_normalise(std::move(z));
}

Value function_value() {
  // The returned value is of no interest; the tests use the Function for its truth value and for
  // equality with itself.
  return make_function([](std::span<const Value>) -> PyResult { return Value(); });
}

TEST(Truthy, ByKind) {
  // Numbers are false exactly when they equal zero, so -0.0 is false, while NaN and the subnormal
  // 1e-320 are true. One non-zero part makes a Complex true. Containers go by their size and not
  // by their items, so [None] and (0,) are true.
  const std::tuple<const char*, Value, bool> cases[] = {
      {"None", none(), false},
      {"True", b(true), true},
      {"False", b(false), false},
      {"Int 0", i(0), false},
      {"Int -1", i(-1), true},
      {"BigInt", neg_pow2(64), true},
      {"Float NaN", f(kNan), true},
      {"Float -0.0", f(-0.0), false},
      {"Float 1e-320", f(1e-320), true},
      {"Complex 0+0j", c(0, 0), false},
      {"Complex -0-0j", c(-0.0, -0.0), false},
      {"Complex 0+1j", c(0, 1), true},
      {"Complex nan+0j", c(kNan, 0), true},
      {"Fraction 0", frac(0, 1), false},
      {"Fraction 1/3", frac(1, 3), true},
      {"empty Str", s(""), false},
      {"Str space", s(" "), true},
      {"empty List", list(), false},
      {"List [None]", list({none()}), true},
      {"empty Tuple", tuple(), false},
      {"Tuple (0,)", tuple({i(0)}), true},
      {"empty Dict", dict(), false},
      {"Dict", dict({{i(0), i(0)}}), true},
      {"empty Set", set(), false},
      {"Set", set({i(0)}), true},
      {"Function", function_value(), true},
  };
  for (const auto& [name, v, want] : cases) EXPECT_EQ(py_truthy(v), want) << name;
}

// Too large a magnitude ends differently by kind: a BigInt that rounds past the largest double is
// an Overflow error, but a Fraction becomes an infinity. A Fraction can also underflow to zero
// without an error: 1/2^1076 is a quarter of the smallest subnormal, 2^-1074, and so rounds to 0.
TEST(AsF64, ByKind) {
  // Just above 2^64 doubles lie 2^12 apart, so adding 2^11 is a tie. It goes to the even
  // neighbour, 2^64, and one more tips it up to 2^64+2^12. 3*2^11 lies halfway between the first
  // and second step and goes to the second, which is even. Cutting off the low bits would fail the
  // last two.
  const std::tuple<const char*, Value, ExpectOf<double>> cases[] = {
      {"True", b(true), ok_of(1.0)},
      {"Int 2^53+1 rounds to even", i((std::int64_t{1} << 53) + 1), ok_of(0x1p53)},
      {"Int min", i(INT64_MIN), ok_of(-0x1p63)},
      {"BigInt 2^1023", pow2(1023), ok_of(0x1p1023)},
      {"BigInt 2^1024 overflows", pow2(1024), err_of<double>(PyErrorKind::Overflow)},
      {"BigInt -2^1024 overflows", neg_pow2(1024), err_of<double>(PyErrorKind::Overflow)},
      {"BigInt just below the overflow tie", near_overflow(-1), ok_of(0x1.fffffffffffffp1023)},
      {"BigInt at the overflow tie", near_overflow(0), err_of<double>(PyErrorKind::Overflow)},
      {"BigInt 2^64+2^11 is a tie, to even", pow2(64, 1L << 11), ok_of(0x1p64)},
      {"BigInt 2^64+2^11+1 rounds up", pow2(64, (1L << 11) + 1), ok_of(0x1.0000000000001p64)},
      {"BigInt 2^64+3*2^11 is a tie, to even", pow2(64, 3L << 11), ok_of(0x1.0000000000002p64)},
      {"Float", f(-2.5), ok_of(-2.5)},
      {"Fraction 1/3", frac(1, 3), ok_of(0.3333333333333333)},
      {"Fraction -2/3", frac(-2, 3), ok_of(-0.6666666666666666)},
      {"Fraction 2000-bit numerator", frac(mpz_pow2(2000), Mpz(1)), ok_of(kInf)},
      {"Fraction 1/2^1074", frac(Mpz(1), mpz_pow2(1074)), ok_of(0x1p-1074)},
      {"Fraction 1/2^1076 underflows", frac(Mpz(1), mpz_pow2(1076)), ok_of(0.0)},
      {"Complex", c(1, 0), err_of<double>(PyErrorKind::Type, "a number is required")},
      {"Str", s("1.5"), err_of<double>(PyErrorKind::Type, "a number is required")},
      {"None", none(), err_of<double>(PyErrorKind::Type, "a number is required")},
      {"List", list({i(1)}), err_of<double>(PyErrorKind::Type, "a number is required")},
  };
  for (const auto& [name, v, want] : cases) {
    auto got = py_as_f64(v);
    // Bits are compared when both sides hold a value, so a zero of the wrong sign would not pass.
    // If either side is an error, matches decides, which also reports an error where a value was
    // due.
    if (want.value && got) {
      EXPECT_TRUE(same_bits(*got, *want.value)) << name << ": " << describe_result(got);
    } else {
      EXPECT_TRUE(matches(got, want)) << name;
    }
  }
  // The quotient -2^2000/3 is far below the lowest finite double, so this checks that the sign
  // survives the overflow to infinity.
  Mpz n = mpz_pow2(2000);
  mpz_neg(n.get(), n.get());
  EXPECT_EQ(*py_as_f64(frac(n, Mpz(3))), -kInf);
}

TEST(AsI64, ByKind) {
  // The kind is judged before the size. Int and BigInt values outside the 64-bit range are
  // Unsupported, while 2.0 and 2/1 are Type errors although they are whole. The range is tested
  // one step beyond each end: 2^63 and -2^63-1.
  const std::tuple<const char*, Value, ExpectOf<std::int64_t>> cases[] = {
      {"True", b(true), ok_of<std::int64_t>(1)},
      {"False", b(false), ok_of<std::int64_t>(0)},
      {"Int min", i(INT64_MIN), ok_of<std::int64_t>(INT64_MIN)},
      {"BigInt 2^63", pow2(63), err_of<std::int64_t>(PyErrorKind::Unsupported, "an integer beyond 64 bits")},
      {"BigInt -2^63-1", int_normalise(mpz_of("-9223372036854775809")),
       err_of<std::int64_t>(PyErrorKind::Unsupported, "an integer beyond 64 bits")},
      {"Float 2.0", f(2.0), err_of<std::int64_t>(PyErrorKind::Type, "an integer is required")},
      {"Fraction 2/1", frac(2, 1), err_of<std::int64_t>(PyErrorKind::Type, "an integer is required")},
      {"Str", s("1"), err_of<std::int64_t>(PyErrorKind::Type, "an integer is required")},
      {"Complex", c(1, 0), err_of<std::int64_t>(PyErrorKind::Type, "an integer is required")},
  };
  for (const auto& [name, v, want] : cases) EXPECT_TRUE(matches(py_as_i64(v), want)) << name;
  EXPECT_TRUE(neg_pow2(63).is(ValueKind::Int));  // -2^63 itself is an Int, never a BigInt
}

// This reader returns an optional and so gives no reason for declining: a BigInt too large for a
// double and a Str look the same to the caller. Real numbers get an imaginary part of 0.0.
TEST(AsComplex, ByKind) {
  using Pair = std::optional<std::pair<double, double>>;
  const std::tuple<const char*, Value, Pair> cases[] = {
      {"Complex", c(1, -2), std::pair{1.0, -2.0}},
      {"Int", i(3), std::pair{3.0, 0.0}},
      {"True", b(true), std::pair{1.0, 0.0}},
      {"Float NaN", f(kNan), std::pair{kNan, 0.0}},
      {"Fraction 1/4", frac(1, 4), std::pair{0.25, 0.0}},
      {"BigInt 2^100", pow2(100), std::pair{0x1p100, 0.0}},
      {"BigInt 2^2000 gives nothing", pow2(2000), std::nullopt},
      {"Str gives nothing", s("1"), std::nullopt},
      {"None gives nothing", none(), std::nullopt},
      {"Tuple gives nothing", tuple({f(1), f(2)}), std::nullopt},
  };
  for (const auto& [name, v, want] : cases) {
    auto got = py_as_complex(v);
    // Both optionals are dereferenced below, so a difference in presence has to end the test
    // first.
    ASSERT_EQ(got.has_value(), want.has_value()) << name;
    if (got) {
      // With == the NaN row could not pass, since NaN is unequal to itself.
      EXPECT_TRUE(same_bits(got->first, want->first) && same_bits(got->second, want->second)) << name;
    }
  }
}

TEST(AsExactNumbers, IntegersAndRationals) {
  // py_as_bigint: Bool, Int and BigInt; py_as_exact also Fraction; both decline everything else.
  const std::tuple<const char*, Value, const char*, const char*> cases[] = {
      // name, value, integer text or "", rational "n/d" text or ""
      {"True", b(true), "1", "1/1"},
      {"False", b(false), "0", "0/1"},
      {"Int min", i(INT64_MIN), "-9223372036854775808", "-9223372036854775808/1"},
      {"BigInt", pow2(64), "18446744073709551616", "18446744073709551616/1"},
      {"Fraction", frac(-3, 6), "", "-1/2"},
      {"Float", f(0.5), "", ""},
      {"Complex", c(1, 0), "", ""},
      {"Str", s("1"), "", ""},
      {"None", none(), "", ""},
  };
  // The Fraction row separates the two readers. -3/6 has no integer text, so py_as_bigint must
  // decline it, while py_as_exact must give it reduced, as -1/2. A Float is declined by both, even
  // 0.5, which has an exact ratio.
  for (const auto& [name, v, int_text, ratio_text] : cases) {
    SCOPED_TRACE(name);
    auto z = py_as_bigint(v);
    ASSERT_EQ(z.has_value(), *int_text != '\0');
    if (z) {
      EXPECT_EQ(mpz_decimal_text(z->get()), int_text);
    }
    auto q = py_as_exact(v);
    ASSERT_EQ(q.has_value(), *ratio_text != '\0');
    if (q) {
      // Numerator and denominator are compared as text, so an unreduced ratio or a minus sign on
      // the denominator fails.
      EXPECT_EQ(mpz_decimal_text(q->numerator().get()) + "/" + mpz_decimal_text(q->denominator().get()), ratio_text);
    }
  }
}

TEST(FloatAsRatio, Cases) {
  struct Case {
    const char* name;
    double x;
    const char* num;
    unsigned long den_log2;  // every denominator is a power of two
  };
  // Ratios are expected in lowest terms: 0.1 is 3602879701896397/2^55, and 1.5*2^-62 is 3/2^63.
  // The rows at 2^62 and 2^63, and at 2^-62 and 3*2^-63, lie on both sides of the point where a
  // numerator or denominator no longer fits a signed 64-bit integer.
  const Case cases[] = {
      {"0.1", 0.1, "3602879701896397", 55},
      {"5e-324", 5e-324, "1", 1074},
      {"-5e-324", -5e-324, "-1", 1074},
      {"largest subnormal", 0x0.fffffffffffffp-1022, "4503599627370495", 1074},
      {"2^-1022", 0x1p-1022, "1", 1022},
      {"0.0", 0.0, "0", 0},
      {"-0.0", -0.0, "0", 0},
      {"-1.5", -1.5, "-3", 1},
      {"2^62", 0x1p62, "4611686018427387904", 0},
      {"2^63", 0x1p63, "9223372036854775808", 0},
      {"-2^63", -0x1p63, "-9223372036854775808", 0},
      {"1e22", 1e22, "10000000000000000000000", 0},
      {"2^-62", 0x1p-62, "1", 62},
      {"3*2^-63", 0x1.8p-62, "3", 63},
      {"(2^53-1)*2^-116", 0x1.fffffffffffffp-64, "9007199254740991", 116},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = float_as_ratio(c.x);
    ASSERT_TRUE(r);
    EXPECT_EQ(mpz_decimal_text(r->numerator().get()), c.num);
    // Compared as big integers, because a denominator such as 2^1074 is far outside any built-in
    // integer type.
    EXPECT_EQ(mpz_cmp(r->denominator().get(), mpz_pow2(c.den_log2).get()), 0);
  }
  // NaN and the infinities have no ratio, and they fail with different errors: a value error for
  // NaN, an overflow error for either infinity.
  EXPECT_EQ(float_as_ratio(kNan).error(), value_error("cannot convert NaN to integer ratio"));
  EXPECT_EQ(float_as_ratio(kInf).error(), overflow_error());
  EXPECT_EQ(float_as_ratio(-kInf).error(), overflow_error());
}

// Every finite double's ratio is its exact value (GMP's exact conversion), canonical, and rounds back.
TEST(FloatAsRatio, AgreesWithGmpOnRandomDoubles) {
  // The fixed seed yields the same doubles on each run, so a failure can be repeated.
  std::mt19937_64 rng(20240601);
  Mpq want, got;
  for (int k = 0; k < 20000; ++k) {
    // Random bits spread the samples evenly over the exponents, from subnormals to values near
    // 2^1024. Drawing evenly from a range of values would leave the tiny ones almost untested.
    double x = std::bit_cast<double>(rng());
    // About one pattern in 2048 has all exponent bits set and is an infinity or NaN, which has no
    // ratio.
    if (!std::isfinite(x)) continue;
    auto r = float_as_ratio(x);
    ASSERT_TRUE(r);
    mpq_set_d(want.get(), x);
    r->to_mpq(got.get());
    // mpq_equal compares the numerators and the denominators separately, so 2/4 would not pass for
    // 1/2.
    ASSERT_TRUE(mpq_equal(got.get(), want.get())) << std::hexfloat << x;
    ASSERT_EQ(r->to_double(), x) << std::hexfloat << x;
    if (r->is_small()) {
      // The small form keeps its sign in the numerator and its denominator positive. INT64_MIN is
      // ruled out as a numerator because its negation does not fit 64 bits.
      ASSERT_GT(r->small_den(), 0);
      ASSERT_NE(r->small_num(), INT64_MIN);
    }
  }
}

TEST(NumCmpExact, Cases) {
  // Infinities and NaN have no exact ratio and are settled ahead of it. An infinite right operand
  // even wins over a Str on the left, which would otherwise be a type error. NaN gives Unordered
  // rather than an error. The double nearest 1/3 is 6004799503160661/2^54; three times that
  // numerator is 2^54-1, so the double lies just below 1/3 and the Fraction is Greater.
  const std::tuple<const char*, Value, Value, ExpectOf<Ordering>> cases[] = {
      {"Fraction < +inf", frac(1, 2), f(kInf), ok_of(Ordering::Less)},
      {"Fraction > -inf", frac(1, 2), f(-kInf), ok_of(Ordering::Greater)},
      {"+inf > BigInt", f(kInf), pow2(2000), ok_of(Ordering::Greater)},
      {"-inf < BigInt", f(-kInf), pow2(2000), ok_of(Ordering::Less)},
      {"an infinite b decides whatever a is", s("x"), f(kInf), ok_of(Ordering::Less)},
      {"Fraction with NaN", frac(1, 2), f(kNan), ok_of(Ordering::Unordered)},
      {"NaN with BigInt", f(kNan), pow2(70), ok_of(Ordering::Unordered)},
      {"Fraction with Str", frac(1, 2), s("a"), err_of<Ordering>(PyErrorKind::Type, "unsupported operand for <")},
      {"None with BigInt", none(), pow2(70), err_of<Ordering>(PyErrorKind::Type, "unsupported operand for <")},
      {"BigInt 2^63 = Float 2^63", pow2(63), f(0x1p63), ok_of(Ordering::Equal)},
      {"BigInt 2^63+1 > Float 2^63", pow2(63, 1), f(0x1p63), ok_of(Ordering::Greater)},
      {"1/3 > nearest double", frac(1, 3), f(1.0 / 3.0), ok_of(Ordering::Greater)},
      {"Fraction = Bool", frac(2, 2), b(true), ok_of(Ordering::Equal)},
      {"-2^2000 < -2^1999", neg_pow2(2000), neg_pow2(1999), ok_of(Ordering::Less)},
  };
  for (const auto& [name, a, b, want] : cases) EXPECT_TRUE(matches(num_cmp_exact(a, b), want)) << name;
}

TEST(Eq, Cases) {
  // Kept outside the table so that both operands of the row refer to one record.
  Value shared = list({i(1)});
  Value fn = function_value();
  // Int against Float goes through doubles, so 2^53+1 rounds to 2^53 and counts as equal, whereas
  // BigInt against Float is exact and 2^63+1 differs from 2^63. Operands that cannot be compared,
  // such as a Complex and 2^2000, are unequal and raise no error. A Function is unequal even to
  // itself.
  const std::tuple<const char*, Value, Value, bool> cases[] = {
      {"Int 1 == Float 1.0", i(1), f(1.0), true},
      {"True == Int 1", b(true), i(1), true},
      {"False == Float -0.0", b(false), f(-0.0), true},
      {"Fraction 1/2 == Float 0.5", frac(1, 2), f(0.5), true},
      {"Fraction 1/3 != nearest double", frac(1, 3), f(1.0 / 3.0), false},
      {"Complex 1+0j == Int 1", c(1, 0), i(1), true},
      {"Complex 1+1j != Int 1", c(1, 1), i(1), false},
      {"Complex 0.5+0j == Fraction 1/2", c(0.5, 0), frac(1, 2), true},
      {"Complex with NaN part", c(kNan, 0), c(kNan, 0), false},
      {"Complex 1+0j != BigInt 2^2000", c(1, 0), pow2(2000), false},
      {"Complex != Str", c(1, 0), s("1"), false},
      {"NaN != NaN", f(kNan), f(kNan), false},
      {"[NaN] != [NaN]", list({f(kNan)}), list({f(kNan)}), false},
      {"List != Tuple", list({i(1), i(2)}), tuple({i(1), i(2)}), false},
      {"nested lists", list({list({i(1)}), tuple({s("a")})}), list({list({f(1)}), tuple({s("a")})}), true},
      {"lists of different length", list({i(1)}), list({i(1), i(1)}), false},
      {"Dict {1: 2} != {1: 3}", dict({{i(1), i(2)}}), dict({{i(1), i(3)}}), false},
      {"Dict order does not matter", dict({{i(1), i(2)}, {i(3), i(4)}}), dict({{i(3), i(4)}, {i(1), i(2)}}), true},
      {"Dict keys compare by value", dict({{i(1), s("x")}}), dict({{f(1.0), s("x")}}), true},
      {"Dict of different size", dict({{i(1), i(2)}}), dict({{i(1), i(2)}, {i(2), i(2)}}), false},
      {"Sets {1, 2} == {2, 1}", set({i(1), i(2)}), set({i(2), i(1)}), true},
      {"Sets of different size", set({i(1)}), set({i(1), i(2)}), false},
      {"Set != List", set({i(1)}), list({i(1)}), false},
      {"Int 2^53+1 == Float 2^53 (doubles)", i((std::int64_t{1} << 53) + 1), f(0x1p53), true},
      {"BigInt 2^63 == Float 2^63", pow2(63), f(0x1p63), true},
      {"BigInt 2^63+1 != Float 2^63 (exact)", pow2(63, 1), f(0x1p63), false},
      {"BigInt != +inf", pow2(2000), f(kInf), false},
      {"BigInt == BigInt", pow2(100), pow2(100), true},
      {"Fraction 2/1 == Int 2", frac(2, 1), i(2), true},
      {"Fraction != Str", frac(1, 2), s("1/2"), false},
      {"None == None", none(), none(), true},
      {"None != 0", none(), i(0), false},
      {"0 != None", i(0), none(), false},
      {"Str by bytes", s("abc"), s("abc"), true},
      {"Str differing bytes", s("abc"), s("abd"), false},
      {"Str prefix", s("ab"), s("abc"), false},
      {"Str != Int", s("1"), i(1), false},
      {"a list and its copy", shared, shared, true},
      {"a Function and itself", fn, fn, false},
  };
  for (const auto& [name, a, b, want] : cases) {
    EXPECT_EQ(py_eq(a, b), want) << name;
    // py_ne has to be the exact opposite in each row, including those with NaN, where both
    // operands are the same number yet unequal.
    EXPECT_EQ(py_ne(a, b), !want) << name;
  }
}

// Equality must not depend on the order of the operands, across every pair of number kinds.
TEST(Eq, IsSymmetricOverTheNumberKinds) {
  // The values cluster where the comparison changes its method: around 2^53, where doubles start
  // to skip integers, around 2^63, where Int gives way to BigInt, and at 2^2000, which no double
  // can hold.
  const Value values[] = {
      b(false), b(true), i(0), i(1), i(-1), i(2), i((std::int64_t{1} << 53) + 1), i(INT64_MAX), i(INT64_MIN),
      pow2(63), pow2(63, 1), neg_pow2(64), pow2(2000),
      f(0.0), f(-0.0), f(1.0), f(0.5), f(0x1p53), f(0x1p63), f(-0x1p63), f(kInf), f(kNan), f(1.0 / 3.0),
      frac(1, 2), frac(1, 3), frac(2, 1), frac(0, 1), frac(-1, 1),
      c(0, 0), c(1, 0), c(0.5, 0), c(1, 1), c(kNan, 0), c(0x1p63, 0),
  };
  // The double loop meets each pair in both orders and each value with itself. It checks that the
  // two orders agree, not that the answer is right; the table above does that.
  for (const Value& a : values)
    for (const Value& x : values)
      EXPECT_EQ(py_eq(a, x), py_eq(x, a)) << describe(a) << " vs " << describe(x);
}

// A list that holds itself is compared to a fixed depth, then counted unequal, instead of recursing
// without end.
TEST(Eq, SelfContainingListsEndTheComparison) {
  Value a = list();
  append(a, a);
  Value b2 = list();
  append(b2, b2);
  // Comparing the single items leads back to comparing a with b2, so no level ever finds a
  // difference. The false result comes from the depth limit alone.
  EXPECT_FALSE(py_eq(a, b2));
  // Break the cycles so that the lists are freed.
  seq_record(a).items.clear();
  seq_record(b2).items.clear();
}

}  // namespace
}  // namespace convert_test
}  // namespace qv::py
