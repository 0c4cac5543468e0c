// + - * / and unary minus over the number tower: result kinds, promotion and normalisation, the
// size guard, division's zero and overflow rules, sequences, set difference, unique_values, the
// order of the big-float path, and the scaled vector norm (checked against MPFR).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <functional>
#include <random>

#include "core_test_support.hpp"
#include "py/arith.hpp"
#include "py/work.hpp"

namespace qv::py {
namespace arith_test {
namespace {

using namespace test;

using BinaryOp = PyResult (*)(const Value&, const Value&);
// One row of a table: an operation, its two operands and the wanted value or error. The operands
// are held as Values, so a record used in a row stays referenced for as long as the table exists.
struct BinaryCase {
  const char* name;
  BinaryOp op;
  Value a, b;
  Expect want;
};

// The check is not fatal, so one wrong row does not hide the others, and the row's name tells
// which of them failed.
void run(std::span<const BinaryCase> cases) {
  for (const BinaryCase& c : cases) EXPECT_TRUE(matches(c.op(c.a, c.b), c.want)) << c.name;
}

Expect zero_div() { return err(PyErrorKind::ZeroDivision); }
Expect overflow() { return err(PyErrorKind::Overflow); }
// The size guard refuses a product with this text. The text is narrower than the rule: integers
// such as 2^63 are ordinary BigInt results, and only products above the bit limit end here.
Expect beyond_64() { return err(PyErrorKind::Unsupported, "an integer beyond 64 bits"); }

TEST(Arith, IntegersPromoteAndNormalise) {
  // An integer result is an Int whenever it fits in 64 signed bits and a BigInt otherwise,
  // whatever the operands were. The rows cross that border both ways. Booleans count as 0 and 1
  // and give integers. The second argument of pow2 is added to the power, so 2^100 - (2^100 - 5)
  // leaves 5.
  const BinaryCase cases[] = {
      {"Int max + 1 is a BigInt", py_add, i(INT64_MAX), i(1), ok(pow2(63))},
      {"BigInt 2^63 - 1 is an Int", py_sub, pow2(63), i(1), ok(i(INT64_MAX))},
      {"Int min - 1", py_sub, i(INT64_MIN), i(1), ok(int_normalise(mpz_of("-9223372036854775809")))},
      {"Int min * -1", py_mul, i(INT64_MIN), i(-1), ok(pow2(63))},
      {"Int max * Int max", py_mul, i(INT64_MAX), i(INT64_MAX), ok(big("85070591730234615847396907784232501249"))},
      {"True + True", py_add, b(true), b(true), ok(i(2))},
      {"True - Int", py_sub, b(true), i(3), ok(i(-2))},
      {"False * Int", py_mul, b(false), i(7), ok(i(0))},
      {"BigInt + Int back to Int", py_add, neg_pow2(64), pow2(64), ok(i(0))},
      {"BigInt - BigInt", py_sub, pow2(100), pow2(100, -5), ok(i(5))},
      {"BigInt * 0", py_mul, pow2(100), i(0), ok(i(0))},
      {"BigInt * True", py_mul, pow2(100), b(true), ok(pow2(100))},
      {"BigInt + False", py_add, pow2(64), b(false), ok(pow2(64))},
      {"BigInt - Int down to the Int min", py_sub, neg_pow2(64), i(INT64_MIN), ok(i(INT64_MIN))},
  };
  run(cases);
}

TEST(Arith, ProductSizeGuard) {
  // The guard is 2^22 = 4,194,304 bits. Since 2^n has n + 1 bits, pow2(kGuard - 1) sits exactly on
  // the limit, and doubling it gives one bit too many.
  const unsigned long kGuard = 1UL << 22;  // bits
  Value top = pow2(kGuard - 1);            // exactly 4,194,304 bits
  Mpz wide = mpz_pow2(kGuard / 2);         // 2,097,153 bits
  Value wide_v = int_normalise(Mpz(wide));
  // A product of a p-bit and a q-bit number has p + q or p + q - 1 bits, so adding up the lengths
  // cannot decide the borderline case. Here 2,097,153 + 2,097,152 is 4,194,305, yet the product
  // has 4,194,304 bits and must be accepted. Squaring 2^2,099,999 gives 4,199,999 bits, which is
  // clearly over.
  const BinaryCase cases[] = {
      {"4,194,304 bits * 1", py_mul, top, i(1), ok(top)},
      {"4,194,304 bits * -1", py_mul, i(-1), top, ok(int_normalise([&] {
         Mpz z = mpz_pow2(kGuard - 1);
         // GMP allows the same number as source and destination, so the sign is flipped in place.
         mpz_neg(z.get(), z.get());
         return z;
       }()))},
      {"4,194,304 bits * 2", py_mul, top, i(2), beyond_64()},
      {"2,100,000 bits squared", py_mul, pow2(2'099'999), pow2(2'099'999), beyond_64()},
      // The operands' bit lengths sum to one over the limit, but the product is just within it.
      {"2^(2^21) * 2^(2^21-1)", py_mul, wide_v, pow2(kGuard / 2 - 1), ok(top)},
      {"sums are not guarded", py_add, top, top, ok(pow2(kGuard))},
  };
  run(cases);
  // The 64-bit overflow path is not guarded either, and gives the exact BigInt.
  EXPECT_TRUE(matches(py_mul(i(INT64_MIN), i(INT64_MIN)), ok(pow2(126))));
}

TEST(Arith, ComplexFractionsAndFloats) {
  // A Complex operand makes the result Complex, and a Float turns a Fraction or integer into a
  // Float. Fractions among themselves stay Fractions even when whole, so 1/2 + 1/2 is 1/1 and not
  // the Int 1. An integer too large for a double is an Overflow beside a Float but an operand
  // error beside a Complex. Float arithmetic itself raises nothing: 1e308 * 10 is infinity.
  const BinaryCase cases[] = {
      {"Complex + Complex", py_add, c(1, 2), c(3, 4), ok(c(4, 6))},
      {"Complex - Bool", py_sub, c(1, 2), b(true), ok(c(0, 2))},
      {"Int * Complex", py_mul, i(2), c(1, -3), ok(c(2, -6))},
      {"Complex * Complex", py_mul, c(1, 2), c(3, 4), ok(c(-5, 10))},
      {"Complex + Fraction", py_add, c(0, 1), frac(1, 2), ok(c(0.5, 1))},
      {"Complex + BigInt 2^100", py_add, c(0, 1), pow2(100), ok(c(0x1p100, 1))},
      {"Complex + BigInt 2^2000", py_add, c(0, 1), pow2(2000), operand_err("+")},
      {"Complex + Str", py_add, c(0, 1), s("a"), operand_err("+")},
      {"Complex inf * 0 is NaN, no error", py_mul, c(kInf, 0), c(0, 0), ok(c(kNan, kNan))},
      {"1/2 + 1/2 is the Fraction 1/1", py_add, frac(1, 2), frac(1, 2), ok(frac(1, 1))},
      {"1/3 - 1/3 is the Fraction 0", py_sub, frac(1, 3), frac(1, 3), ok(frac(0, 1))},
      {"Fraction + Int", py_add, frac(1, 2), i(1), ok(frac(3, 2))},
      {"Bool * Fraction", py_mul, b(true), frac(2, 3), ok(frac(2, 3))},
      {"Fraction * BigInt", py_mul, frac(1, 3), pow2(64), ok(frac(mpz_pow2(64), Mpz(3)))},
      {"Fraction + Float", py_add, frac(1, 2), f(0.25), ok(f(0.75))},
      {"Float - Fraction", py_sub, f(1.0), frac(1, 3), ok(f(1.0 - 1.0 / 3.0))},
      {"Fraction + Str", py_add, frac(1, 2), s("a"), operand_err("+")},
      {"Fraction + None", py_add, frac(1, 2), none(), operand_err("+")},
      {"Int + Float", py_add, i(1), f(0.5), ok(f(1.5))},
      {"Bool + Float", py_add, b(true), f(0.5), ok(f(1.5))},
      {"0.1 + 0.2", py_add, f(0.1), f(0.2), ok(f(0.30000000000000004))},
      {"BigInt + Float", py_add, pow2(64), f(1.0), ok(f(0x1p64))},
      {"BigInt 2^1024 + Float", py_add, pow2(1024), f(1.0), overflow()},
      {"Float + BigInt 2^1024", py_add, f(1.0), pow2(1024), overflow()},
      {"Float overflow is infinity", py_mul, f(1e308), f(10), ok(f(kInf))},
      {"inf - inf is NaN", py_sub, f(kInf), f(kInf), ok(f(kNan))},
      {"0.0 * -1 is -0.0", py_mul, f(0.0), i(-1), ok(f(-0.0))},
      {"None + Int", py_add, none(), i(1), operand_err("+")},
      {"Int - None", py_sub, i(1), none(), operand_err("-")},
      {"Dict * Int", py_mul, dict(), i(2), operand_err("*")},
  };
  run(cases);
}

TEST(Arith, SequencesAndSetDifference) {
  // An empty list serves as the element because it has a record of its own, so the checks after
  // the table can tell a shared reference from an equal copy.
  Value x = list();
  // Text and lists repeat by an Int count on either side, and a negative count gives an empty
  // result. A Bool, Fraction or BigInt count is refused, as is repeating a tuple. Subtraction
  // accepts lists and sets and gives a set. Elements match by equality and not by kind, so the
  // Float 0.5 removes the Fraction 1/2, and of 1, 1.0 and True only the first survives.
  const BinaryCase cases[] = {
      {"ab * 3", py_mul, s("ab"), i(3), ok(s("ababab"))},
      {"3 * ab", py_mul, i(3), s("ab"), ok(s("ababab"))},
      {"-1 * ab", py_mul, i(-1), s("ab"), ok(s(""))},
      {"ab * 0", py_mul, s("ab"), i(0), ok(s(""))},
      {"ab * True", py_mul, s("ab"), b(true), operand_err("*")},
      {"ab * Fraction", py_mul, s("ab"), frac(2, 1), operand_err("*")},
      {"ab * BigInt", py_mul, s("ab"), pow2(64), operand_err("*")},
      {"Tuple * 2", py_mul, tuple({i(1)}), i(2), operand_err("*")},
      {"[1, 2] * 2", py_mul, list({i(1), i(2)}), i(2), ok(list({i(1), i(2), i(1), i(2)}))},
      {"0 * [1]", py_mul, i(0), list({i(1)}), ok(list())},
      // The count alone costs nothing when there is nothing to repeat.
      {"empty text * 10**18", py_mul, s(""), i(1'000'000'000'000'000'000), ok(s(""))},
      {"10**18 * empty list", py_mul, i(1'000'000'000'000'000'000), list(), ok(list())},
      {"text + text", py_add, s("ab"), s("c\xC3\xA9"), ok(s("abc\xC3\xA9"))},
      {"list + list", py_add, list({i(1)}), list({s("a")}), ok(list({i(1), s("a")}))},
      {"tuple + tuple", py_add, tuple({i(1)}), tuple(), ok(tuple({i(1)}))},
      {"list + tuple", py_add, list({i(1)}), tuple({i(2)}), operand_err("+")},
      {"text + Int", py_add, s("a"), i(1), operand_err("+")},
      {"text - text", py_sub, s("a"), s("a"), operand_err("-")},
      {"set + set", py_add, set(), set(), operand_err("+")},
      {"[1, 2, 2, 3] - [2]", py_sub, list({i(1), i(2), i(2), i(3)}), list({i(2)}), ok(set({i(1), i(3)}))},
      {"set - list", py_sub, set({i(3), i(1)}), list({i(1)}), ok(set({i(3)}))},
      {"list - set keeps the first of equals", py_sub, list({i(1), f(1.0), b(true), i(2)}), set(),
       ok(set({i(1), i(2)}))},
      {"by equality across kinds", py_sub, list({frac(1, 2), i(4)}), set({f(0.5)}), ok(set({i(4)}))},
      {"tuple - list", py_sub, tuple({i(1)}), list(), operand_err("-")},
  };
  run(cases);
  // Repetition holds new references to the same element.
  auto r = py_mul(list({x}), i(3));
  ASSERT_TRUE(r);
  // The count must be exact before the loop, since a shorter result would pass the identity checks
  // with fewer elements looked at.
  ASSERT_EQ(seq_record(*r).items.size(), 3u);
  for (const Value& e : seq_record(*r).items) EXPECT_TRUE(same_record(e, x));
  // Four references are the variable x itself and the three elements of the result. The
  // one-element list passed to py_mul was a temporary and has already released its own. Adding
  // another holder of x above this point changes the number.
  EXPECT_EQ(x.header()->strong, 4u);
  // Concatenation copies references too; it never changes its operands.
  Value left = list({x});
  // Using the same list on both sides exposes an implementation that appends to its left operand,
  // because left would then show two items.
  auto joined = py_add(left, left);
  ASSERT_TRUE(joined);
  EXPECT_EQ(seq_record(left).items.size(), 1u);
  EXPECT_TRUE(same_record(seq_record(*joined).items[1], x));
}

TEST(Arith, TrueDivision) {
  // Above 2^53 doubles are two apart, so 2^53 + 1 has no exact double. It lies halfway between two
  // neighbours and rounds to the even one, which makes the quotient by 1 come out as 2^53.
  const std::int64_t two53 = std::int64_t{1} << 53;
  // BigInt quotients are rounded once from the exact ratio, so 10^400 / 10^399 is 10.0 though
  // neither operand fits a double. With a Float on one side the integer has to be converted, and
  // 2^1024 then overflows. A zero divisor is noticed before that conversion. For (1+2j) / (4+2j)
  // Smith's method takes the ratio 2/4 = 0.5 and the denominator 4 + 2 * 0.5 = 5, giving 2/5 = 0.4
  // and 1.5/5 = 0.3.
  const BinaryCase cases[] = {
      {"7 / 2", py_truediv, i(7), i(2), ok(f(3.5))},
      {"6 / 3 is a Float", py_truediv, i(6), i(3), ok(f(2.0))},
      {"0 / -5 is -0.0", py_truediv, i(0), i(-5), ok(f(-0.0))},
      {"Int above 2^53 goes through doubles", py_truediv, i(two53 + 1), i(1), ok(f(0x1p53))},
      {"1 / 0", py_truediv, i(1), i(0), zero_div()},
      {"1 / False", py_truediv, i(1), b(false), zero_div()},
      {"1.0 / -0.0", py_truediv, f(1.0), f(-0.0), zero_div()},
      {"Float / Int 0", py_truediv, f(1.0), i(0), zero_div()},
      {"Fraction 1/2 / 0", py_truediv, frac(1, 2), i(0), zero_div()},
      {"Fraction / Fraction 0", py_truediv, frac(1, 2), frac(0, 1), zero_div()},
      {"BigInt / 0", py_truediv, pow2(100), i(0), zero_div()},
      {"Complex 1+1j / 0", py_truediv, c(1, 1), i(0), zero_div()},
      {"Complex / 0j", py_truediv, c(1, 1), c(0, 0), zero_div()},
      {"Fraction 1/3 / 2", py_truediv, frac(1, 3), i(2), ok(frac(1, 6))},
      {"Int / Fraction", py_truediv, i(1), frac(-1, 3), ok(frac(-3, 1))},
      {"0 / Fraction is a Fraction", py_truediv, i(0), frac(1, 2), ok(frac(0, 1))},
      {"Fraction / Float", py_truediv, frac(1, 2), f(0.25), ok(f(2.0))},
      {"Float / Fraction", py_truediv, f(1.0), frac(1, 4), ok(f(4.0))},
      {"Fraction / Float 0.0", py_truediv, frac(1, 2), f(0.0), zero_div()},
      {"10^400 / 10^399 is 10.0 exactly", py_truediv, ten_pow(400), ten_pow(399), ok(f(10.0))},
      {"-10^400 / 10^399", py_truediv, ten_pow(400), int_normalise(mpz_of("-1" + std::string(399, '0'))), ok(f(-10.0))},
      {"10^400 / 1 overflows", py_truediv, ten_pow(400), i(1), overflow()},
      {"1 / 10^400 underflows to 0.0", py_truediv, i(1), ten_pow(400), ok(f(0.0))},
      {"BigInt / BigInt correctly rounded", py_truediv, pow2(200, 1), pow2(200), ok(f(1.0))},
      {"(2^65+3) / 2 rounds once", py_truediv, pow2(65, 3), i(2), ok(f(0x1p64))},
      {"2^1024 / 0.0: the divisor is read first", py_truediv, pow2(1024), f(0.0), zero_div()},
      {"2^1024 / 1.0", py_truediv, pow2(1024), f(1.0), overflow()},
      {"1.0 / 2^1024", py_truediv, f(1.0), pow2(1024), overflow()},
      {"(1+1j) / (1-1j)", py_truediv, c(1, 1), c(1, -1), ok(c(0, 1))},
      {"Smith, real part larger", py_truediv, c(1, 2), c(4, 2), ok(c(0.4, 0.3))},
      {"Smith, imaginary part larger", py_truediv, c(1, 2), c(2, 4), ok(c(0.5, 0))},
      {"NaN divisor gives NaN parts", py_truediv, c(1, 1), c(kNan, 1), ok(c(kNan, kNan))},
      {"Complex / Fraction", py_truediv, c(1, 0), frac(1, 2), ok(c(2, 0))},
      {"Int / Complex", py_truediv, i(2), c(0, 1), ok(c(0, -2))},
      {"Complex / BigInt 2^2000", py_truediv, c(1, 0), pow2(2000), operand_err("/")},
      {"text / Int", py_truediv, s("a"), i(1), operand_err("/")},
      {"Int / None", py_truediv, i(1), none(), operand_err("/")},
  };
  run(cases);
}

TEST(Arith, Negation) {
  // The 64-bit range has one more negative value than positive ones. Negating its minimum
  // therefore needs a BigInt, and negating 2^63 has to come back as an Int. The error names "unary
  // -", which keeps it apart from the "-" of a failed subtraction.
  const std::tuple<const char*, Value, Expect> cases[] = {
      {"True", b(true), ok(i(-1))},
      {"False", b(false), ok(i(0))},
      {"Int", i(5), ok(i(-5))},
      {"Int min is the BigInt 2^63", i(INT64_MIN), ok(pow2(63))},
      {"BigInt 2^63 is the Int min", pow2(63), ok(i(INT64_MIN))},
      {"BigInt", pow2(100), ok(int_normalise([] {
         Mpz z = mpz_pow2(100);
         mpz_neg(z.get(), z.get());
         return z;
       }()))},
      {"Float 0.0 is -0.0", f(0.0), ok(f(-0.0))},
      {"Float NaN stays NaN", f(kNan), ok(f(kNan))},
      {"Complex", c(0.0, -1), ok(c(-0.0, 1))},
      {"Fraction", frac(1, 3), ok(frac(-1, 3))},
      {"Str", s("a"), operand_err("unary -")},
      {"None", none(), operand_err("unary -")},
      {"List", list(), operand_err("unary -")},
  };
  for (const auto& [name, x, want] : cases) EXPECT_TRUE(matches(py_neg(x), want)) << name;
}

TEST(Arith, UniqueValuesKeepsTheFirstOfEquals) {
  Value first_a = s("a");
  auto kept = unique_values({i(1), f(1.0), b(true), i(2), frac(2, 1), first_a, s("a"), f(kNan), f(kNan)});
  // Nine values go in. 1.0 and True fall to the Int 1, the Fraction 2/1 falls to the Int 2, and
  // the second "a" falls to the first. The two NaNs both stay, which leaves five.
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_TRUE(identical(kept[0], i(1)));
  EXPECT_TRUE(identical(kept[1], i(2)));
  // The two texts are equal, so comparing contents could not show which one was kept. Comparing
  // the records can.
  EXPECT_TRUE(same_record(kept[2], first_a));
  EXPECT_TRUE(kept[3].is(ValueKind::Float) && kept[4].is(ValueKind::Float));  // NaN never equals NaN
}

// Stand-in Mpf values that carry a double, to check where the big-float path sits among the paths.
struct StandInMpf : ObjectRecord {
  explicit StandInMpf(double v) : value(v) {}
  double value;
};
// The big-float functions are reached through a global table of hooks. This fixture replaces two
// of them for the length of a test, so the result reveals which path an operation took without any
// real big-float arithmetic.
class BigFloatPath : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = extension_paths();
    // The record is read as a StandInMpf without a check of its type. Mpf values in these tests
    // must therefore come from the mpf helper below.
    extension_paths().mpf_to_f64 = [](const Value& v) { return v.record<StandInMpf>()->value; };
    extension_paths().mpf_binary_op = [](const Value&, const Value&, std::string_view op) -> std::optional<PyResult> {
      return make_str("big-float " + std::string(op));
    };
  }
  // googletest runs this even after a fatal failure in the test body. The hooks, the work limit
  // and its hit flag are process-wide, so leaving any of them behind would affect the tests that
  // follow.
  void TearDown() override {
    extension_paths() = saved_;
    set_work_limit(UINT64_MAX);
    clear_work_limit_hit();
  }
  // The new record is owned by the returned Value, which is tagged Mpf so that the operations
  // treat it as a big float.
  static Value mpf(double v) { return adopt_object(ValueKind::Mpf, std::make_unique<StandInMpf>(v)); }
  ExtensionPaths saved_;
};

TEST_F(BigFloatPath, TakesMpfOperandsUnlessAComplexIsThere) {
  // A Complex on either side outranks the big float, which is then read as a double: 0.5 + (1+1j)
  // is 1.5+1j. Otherwise one Mpf operand is enough, whichever side it is on and even when the
  // other is a text.
  const BinaryCase cases[] = {
      {"Mpf + Int", py_add, mpf(1), i(1), ok(s("big-float +"))},
      {"Str * Mpf", py_mul, s("a"), mpf(1), ok(s("big-float *"))},
      {"Mpf / Fraction", py_truediv, mpf(1), frac(1, 2), ok(s("big-float /"))},
      {"Mpf + Complex goes the complex way", py_add, mpf(0.5), c(1, 1), ok(c(1.5, 1))},
      {"Complex / Mpf goes the complex way", py_truediv, c(1, 1), mpf(2), ok(c(0.5, 0.5))},
      {"Int - Mpf", py_sub, i(0), mpf(0), ok(s("big-float -"))},
  };
  run(cases);
  // Negation does not go through the binary hook. It reads the value as a double and returns a
  // Float, so the result is -2.5 and not a "big-float" text.
  EXPECT_TRUE(matches(py_neg(mpf(2.5)), ok(f(-2.5))));
  // The work step comes before the big-float path.
  set_work_limit(work_steps());
  // The limit was just set to the steps already used, so the next counted step exceeds it. If the
  // big-float path came first, the result would be the text "big-float +" instead of the error.
  EXPECT_TRUE(matches(py_add(mpf(1), i(1)), err(PyErrorKind::Unsupported, "work limit")));
}

// The correctly rounded norm: the sum of squares exact in MPFR (4000 bits cover the spread of these
// vectors), then one rounding of its square root.
double reference_norm(std::span<const double> xs) {
  mpfr_t sum, sq;
  mpfr_init2(sum, 4000);
  mpfr_init2(sq, 4000);
  // mpfr_init2 leaves a number as NaN, and a sum started from that would stay NaN. The second
  // argument selects the sign of the zero.
  mpfr_set_zero(sum, 1);
  for (double x : xs) {
    mpfr_set_d(sq, x, MPFR_RNDN);
    mpfr_sqr(sq, sq, MPFR_RNDN);  // exact at this precision
    mpfr_add(sum, sum, sq, MPFR_RNDN);
  }
  mpfr_t root;
  // 53 bits is the precision of a normal double, so the square root does the rounding and the
  // conversion below has nothing left to round for a normal result.
  mpfr_init2(root, 53);
  mpfr_sqrt(root, sum, MPFR_RNDN);
  double r = mpfr_get_d(root, MPFR_RNDN);
  // mpfr_clears takes a variable number of arguments and stops at a null pointer. The cast gives
  // that null the pointer type the function reads.
  mpfr_clears(sum, sq, root, static_cast<mpfr_ptr>(nullptr));
  return r;
}

// Prepares what vector_norm takes: the magnitudes, whether a NaN was seen, and the largest value
// that is not NaN. The vector is passed by value because it is overwritten with the magnitudes.
// For NaN and -infinity the flag is set and the maximum is infinity, and the norm has to be
// infinity.
double norm_of(std::vector<double> xs) {
  // Starting from zero gives an empty or all-zero vector the maximum 0, for which the norm must be
  // 0.
  double max = 0;
  bool nan = false;
  for (double& x : xs) {
    x = std::fabs(x);
    if (std::isnan(x)) nan = true;
    else max = std::max(max, x);
  }
  return vector_norm(xs, nan, max);
}

TEST(VectorNorm, Cases) {
  // This is the smallest positive double. Its square underflows to zero, just as the square of
  // 3e300 overflows, so plain summing of squares would fail both the subnormal and the large rows.
  const double min_sub = 0x1p-1074;
  const std::tuple<const char*, std::vector<double>, double> cases[] = {
      {"(3, 4)", {3, 4}, 5},
      {"(-3, 4)", {-3, 4}, 5},
      {"one value", {-7.25}, 7.25},
      {"no values", {}, 0},
      {"zeros", {0, -0.0, 0}, 0},
      {"NaN and infinity", {kNan, kInf}, kInf},
      {"NaN and -infinity", {-kInf, kNan}, kInf},
      {"NaN with finite values", {1, kNan}, kNan},
      {"no overflow", {3e300, 4e300}, 5e300},
      {"near the top", {1e308, 1e308}, 1.4142135623730951e308},
      {"subnormals", {3 * min_sub, 4 * min_sub}, 5 * min_sub},
      {"tiny and normal", {min_sub, 1.0}, 1.0},
      {"(1, 1)", {1, 1}, 1.4142135623730951},
      {"(5, 12, 84)", {5, 12, 84}, 85},
  };
  // Comparing bits suits the special values: == would reject a correct NaN and would let -0.0 pass
  // for 0.
  for (const auto& [name, xs, want] : cases) EXPECT_TRUE(same_bits(norm_of(xs), want)) << name << ": " << norm_of(xs);
}

// Random vectors over a wide exponent range: never more than one ulp off, and correctly rounded in
// nearly all cases.
TEST(VectorNorm, AgreesWithMpfr) {
  // The fixed seed makes every run draw the same numbers, so a failure can be reproduced.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(-1, 1);
  // The exponents reach from -1110 to 1040, beyond both ends of the double range. Some entries
  // therefore become subnormal, zero or infinite, and the reference has to agree there too.
  std::uniform_int_distribution<int> len(2, 8), expo(-40, 40), base(-1070, 1000);
  int misrounded = 0, total = 0;
  for (int k = 0; k < 20000; ++k) {
    std::vector<double> xs(len(rng));
    // The shift is drawn once per vector, so the vectors differ widely in scale while the
    // exponents within one lie at most 80 apart. That keeps several entries relevant to the sum.
    int shift = base(rng);
    for (double& x : xs) x = std::ldexp(mant(rng), shift + expo(rng));
    double got = norm_of(xs), want = reference_norm(xs);
    ++total;
    if (got != want) {
      ++misrounded;
      // The allowance is the gap from the reference to the next double above it. For an infinite
      // reference that gap is NaN and the comparison fails, so a finite result is not accepted
      // there.
      ASSERT_LE(std::fabs(got - want), std::nextafter(want, kInf) - want) << "more than one ulp off";
    }
  }
  // With 20000 vectors this allows at most 20 results that differ from the reference, each already
  // held to one ulp by the assertion in the loop.
  EXPECT_LE(misrounded, total / 1000) << misrounded << " of " << total << " not correctly rounded";
}

}  // namespace
}  // namespace arith_test
}  // namespace qv::py
