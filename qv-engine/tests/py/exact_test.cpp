// Exact numbers: Rational's machine-word and GMP paths against GMP's own rationals on random cases
// (many near the 64-bit limits), and the correctly rounded ratio-to-double conversions against
// MPFR, rounding once in the double format (subnormals, ties, overflow).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <numeric>
#include <random>

#include "core_test_support.hpp"

namespace qv::py {
namespace exact_test {
namespace {

using namespace test;

// ---- references -------------------------------------------------------------------------------

// The double nearest to q as IEEE binary64 rounds it: MPFR with the double's exponent range, and
// subnormals rounded on their own grid.
double mpfr_nearest_double(mpq_srcptr q) {
  // The exponent range is MPFR state shared with other calls, so it is saved here and put back
  // before returning; MpzToDouble relies on the wider range.
  mpfr_exp_t old_emin = mpfr_get_emin(), old_emax = mpfr_get_emax();
  // MPFR writes a number as a significand in [1/2, 1) times a power of two. The smallest
  // subnormal, 2^-1074, is therefore 1/2 * 2^-1073, and finite doubles lie below 1 * 2^1024.
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  mpfr_t x;
  mpfr_init2(x, 53);
  // The returned t says on which side of q the 53-bit result lies. mpfr_subnormalize needs it to
  // round to the coarser subnormal grid as if straight from q; without it a value could be rounded
  // twice and land on the wrong side of a tie.
  int t = mpfr_set_q(x, q, MPFR_RNDN);
  mpfr_subnormalize(x, t, MPFR_RNDN);
  double d = mpfr_get_d(x, MPFR_RNDN);
  mpfr_clear(x);
  mpfr_set_emin(old_emin);
  mpfr_set_emax(old_emax);
  return d;
}
// Canonicalizing reduces the fraction and moves a negative sign from d to the numerator. d must
// not be zero, since GMP treats that as a division by zero.
double mpfr_nearest_double(mpz_srcptr n, mpz_srcptr d) {
  Mpq q;
  mpq_set_num(q.get(), n);
  mpq_set_den(q.get(), d);
  mpq_canonicalize(q.get());
  return mpfr_nearest_double(q.get());
}

// The canonical form every Rational keeps, whichever form it is in.
::testing::AssertionResult canonical(const Rational& r) {
  if (r.is_small()) {
    if (r.small_den() <= 0) return ::testing::AssertionFailure() << "small denominator not positive";
    if (r.small_num() == INT64_MIN) return ::testing::AssertionFailure() << "small numerator INT64_MIN";
    // The magnitude is taken in unsigned arithmetic, where negation wraps and cannot overflow: -7
    // becomes 7.
    std::uint64_t n = r.small_num() < 0 ? 0 - static_cast<std::uint64_t>(r.small_num()) : r.small_num();
    // gcd(0, d) is d, so this also requires zero to be stored as 0/1.
    if (std::gcd(n, static_cast<std::uint64_t>(r.small_den())) != 1)
      return ::testing::AssertionFailure() << "small form not reduced";
    return ::testing::AssertionSuccess();
  }
  // A canonical fraction is unchanged by canonicalizing, so any difference from the copy shows an
  // unreduced or badly signed form. A big form whose value would fit the small one passes here;
  // ArithmeticAgreesWithGmp checks that separately.
  Mpq copy;
  mpq_set(copy.get(), r.big());
  mpq_canonicalize(copy.get());
  if (!mpq_equal(copy.get(), r.big()) || mpz_sgn(mpq_denref(r.big())) <= 0)
    return ::testing::AssertionFailure() << "big form not canonical";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult equals(const Rational& r, mpq_srcptr want) {
  Mpq got;
  r.to_mpq(got.get());
  // mpq_equal compares numerators and denominators as they stand, so 2/4 would not equal 1/2. The
  // wanted value must already be canonical.
  if (mpq_equal(got.get(), want)) return ::testing::AssertionSuccess();
  char* g = mpq_get_str(nullptr, 10, got.get());
  char* w = mpq_get_str(nullptr, 10, want);
  ::testing::AssertionResult failure = ::testing::AssertionFailure() << "got " << g << ", want " << w;
  // Given a null buffer, mpq_get_str allocates with GMP's own allocator, so the text goes back
  // through the matching free function with its exact size, terminator included. The failure
  // message has copied both texts by then.
  void (*free_fn)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &free_fn);
  free_fn(g, std::strlen(g) + 1);
  free_fn(w, std::strlen(w) + 1);
  return failure;
}

std::string text(mpq_srcptr q) {
  char* s = mpq_get_str(nullptr, 10, q);
  // Copied before the GMP buffer is released; out.size() + 1 is then the size that the free
  // function expects.
  std::string out(s);
  void (*free_fn)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &free_fn);
  free_fn(s, out.size() + 1);
  return out;
}

// ---- random operands --------------------------------------------------------------------------

// Integers drawn to hit the edges of the machine-word paths: near ±2^63, ±2^62, ±2^32, small,
// random 63-bit, just beyond 64 bits, and wide.
class OperandSource {
 public:
  // The same seed gives the same sequence, so a failing case comes back on the next run.
  explicit OperandSource(std::uint64_t seed) : rng_(seed) {}

  Mpz integer() {
    Mpz z;
    // An offset from 0 to 999, drawn before the case is chosen. Cases 0 and 1 use it to step
    // inwards from a limit; cases 2 to 4 subtract 500 to land on both sides of their centre.
    std::int64_t k = static_cast<std::int64_t>(rng_() % 1000);
    switch (rng_() % 9) {
      case 0: z.set(INT64_MAX - k); break;
      case 1: z.set(INT64_MIN + k); break;
      case 2: z.set((std::int64_t{1} << 62) + k - 500); break;
      case 3: z.set((std::int64_t{1} << 32) + k - 500); break;
      case 4: z.set(k - 500); break;
      // Dropping one bit leaves 63, so the value fits a non-negative int64.
      case 5: z.set(static_cast<std::int64_t>(rng_() >> 1)); break;
      case 6: {  // 64 to 70 bits
        mpz_set_ui(z.get(), rng_());
        mpz_mul_2exp(z.get(), z.get(), rng_() % 7);
        // Setting bit 63 puts the value at 2^63 or more, beyond INT64_MAX, even when the random
        // word was small.
        mpz_setbit(z.get(), 63);
        break;
      }
      case 7: {  // a product of small factors, so that gcds are large
        z.set(1);
        for (int f = 0; f < 12; ++f) mpz_mul_ui(z.get(), z.get(), kFactors[rng_() % std::size(kFactors)]);
        break;
      }
      default: {  // wide, up to 300 bits
        int limbs = 1 + static_cast<int>(rng_() % 5);
        mpz_set_ui(z.get(), 0);
        for (int l = 0; l < limbs; ++l) {
          mpz_mul_2exp(z.get(), z.get(), 64);
          mpz_add_ui(z.get(), z.get(), rng_());
        }
        break;
      }
    }
    // Positive values turn negative about half the time. Those already negative, such as case 1's,
    // stay as they are, and so does INT64_MAX itself.
    if (rng_() % 2 && z.sign() > 0 && !(mpz_cmp_si(z.get(), INT64_MAX) == 0)) mpz_neg(z.get(), z.get());
    return z;
  }

  // A rational n/d (reduced by Rational), with d drawn from the same edges.
  Rational rational() {
    Mpz n = integer();
    Mpz d = integer();
    // A zero denominator is not allowed, so it becomes 1. A negative one is kept, which makes
    // from_parts move the sign to the numerator.
    if (d.sign() == 0) d.set(1);
    if (rng_() % 4 == 0) d.set(1);
    // Reduction can still bring such a numerator back into range: over 2 it becomes -2^62.
    if (rng_() % 8 == 0) n.set(INT64_MIN);  // a numerator that keeps the big form
    return Rational::from_parts(n.get(), d.get());
  }

  std::mt19937_64& rng() { return rng_; }

 private:
  // The entries 2 and 3 are repeated so that they are drawn more often, which makes a numerator
  // and denominator from this case likely to share factors.
  static constexpr unsigned long kFactors[] = {2, 3, 5, 7, 11, 13, 2, 2, 3, 4294967291UL, 65537};
  std::mt19937_64 rng_;
};

// ---- Rational against GMP ---------------------------------------------------------------------

TEST(Rational, ArithmeticAgreesWithGmp) {
  OperandSource source(12345);
  int small_small = 0, small_results = 0;
  Mpq x, y, want;
  for (int k = 0; k < 40000; ++k) {
    Rational a = source.rational(), b = source.rational();
    ASSERT_TRUE(canonical(a));
    a.to_mpq(x.get());
    b.to_mpq(y.get());
    if (a.is_small() && b.is_small()) ++small_small;
    // Attaches both operands to any failure reported in the rest of this iteration.
    SCOPED_TRACE(text(x.get()) + " and " + text(y.get()));

    // Captureless lambdas convert to plain function pointers, so each operator sits in the table
    // beside the GMP function that gives its expected value.
    struct Op {
      const char* name;
      Rational (*rational)(const Rational&, const Rational&);
      void (*gmp)(mpq_ptr, mpq_srcptr, mpq_srcptr);
    };
    const Op ops[] = {
        {"+", [](const Rational& p, const Rational& q) { return p + q; }, mpq_add},
        {"-", [](const Rational& p, const Rational& q) { return p - q; }, mpq_sub},
        {"*", [](const Rational& p, const Rational& q) { return p * q; }, mpq_mul},
        {"/", [](const Rational& p, const Rational& q) { return p / q; }, mpq_div},
    };
    for (const Op& op : ops) {
      // GMP raises a division by zero here, so the pair is skipped for this operator alone.
      if (std::string_view(op.name) == "/" && b.is_zero()) continue;
      Rational r = op.rational(a, b);
      op.gmp(want.get(), x.get(), y.get());
      // The form is checked before the value because `equals` compares the parts as stored.
      ASSERT_TRUE(canonical(r)) << op.name;
      ASSERT_TRUE(equals(r, want.get())) << op.name;
      // Whenever the value fits the small form, the result is in it (INT64_MIN aside).
      bool fits = mpz_fits_slong_p(mpq_numref(want.get())) && mpz_fits_slong_p(mpq_denref(want.get())) &&
                  mpz_cmp_si(mpq_numref(want.get()), INT64_MIN) != 0;
      // Checked both ways: a result that fits must have returned to the small form even if GMP
      // computed it, and one that does not fit must be big.
      ASSERT_EQ(r.is_small(), fits) << op.name;
      small_results += r.is_small();
    }
    int c = mpq_cmp(x.get(), y.get());
    // mpq_cmp promises just the sign of its result, so it is reduced to -1, 0 or 1, the exact
    // values required of compare.
    ASSERT_EQ(compare(a, b), (c > 0) - (c < 0));
    ASSERT_EQ(a == b, mpq_equal(x.get(), y.get()) != 0);
    ASSERT_EQ(a.sign(), mpq_sgn(x.get()));
    ASSERT_EQ(a.is_integer(), mpz_cmp_ui(mpq_denref(x.get()), 1) == 0);

    Rational n = -a;
    mpq_neg(want.get(), x.get());
    ASSERT_TRUE(canonical(n));
    ASSERT_TRUE(equals(n, want.get()));
    mpq_abs(want.get(), x.get());
    ASSERT_TRUE(equals(a.abs(), want.get()));

    Mpz floor_want, trunc_want;
    // The two divisions differ for negative non-integers: for -7/2 the first rounds down to -4 and
    // the second towards zero to -3.
    mpz_fdiv_q(floor_want.get(), mpq_numref(x.get()), mpq_denref(x.get()));
    mpz_tdiv_q(trunc_want.get(), mpq_numref(x.get()), mpq_denref(x.get()));
    ASSERT_EQ(mpz_cmp(a.floor().get(), floor_want.get()), 0);
    ASSERT_EQ(mpz_cmp(a.trunc().get(), trunc_want.get()), 0);
    ASSERT_EQ(mpz_cmp(a.numerator().get(), mpq_numref(x.get())), 0);
    ASSERT_EQ(mpz_cmp(a.denominator().get(), mpq_denref(x.get())), 0);

    ASSERT_TRUE(same_bits(a.to_double(), mpfr_nearest_double(x.get())));

    // Copies and moves keep the value in either form.
    Rational copy = a;
    Rational moved = std::move(copy);
    ASSERT_TRUE(equals(moved, x.get()));
    // Assigning to an object that has just been moved from checks that it can still take a new
    // value.
    copy = moved;
    ASSERT_TRUE(equals(copy, x.get()));
  }
  // The draw reaches both paths often.
  EXPECT_GT(small_small, 8000);
  // These floors catch a change to OperandSource that would leave the machine-word path barely
  // tested while every comparison still passed.
  EXPECT_GT(small_results, 5000);
}

// Operands at the 64-bit edges, where the machine-word paths need their 128-bit intermediates or
// must hand over to GMP.
TEST(Rational, EdgeCases) {
  const char* kMax = "9223372036854775807";
  const char* kMin = "-9223372036854775808";
  struct Case {
    const char* a;
    char op;
    const char* b;
  };
  // Several rows cross between the forms: kMin + 1 comes back into the small range, kMin * -1 is
  // 2^63 and leaves int64, and 9223372036854775808 - 1 starts big and ends as INT64_MAX.
  const Case cases[] = {
      {kMax, '+', kMax},
      {"-9223372036854775807", '-', "1"},
      {kMin, '+', "1"},
      {kMin, '*', "-1"},
      {kMax, '*', kMax},
      {kMax, '*', "-9223372036854775807"},
      {"1/9223372036854775807", '+', "1/9223372036854775807"},
      {"1/9223372036854775807", '+', "1/9223372036854775806"},
      {"9223372036854775807/2", '-', "9223372036854775805/3"},
      {"9223372036854775807/6", '+', "9223372036854775805/4"},
      {"1/2", '-', "1/2"},
      {"1/6", '+', "1/3"},
      {kMax, '/', "-9223372036854775807"},
      {"1", '/', kMin},
      {kMin, '/', kMin},
      {"9223372036854775807/9223372036854775806", '*', "9223372036854775806/9223372036854775807"},
      {"4611686018427387904/9223372036854775807", '/', "9223372036854775807/4611686018427387904"},
      {"-1/9223372036854775807", '-', "9223372036854775807"},
      {"9223372036854775808", '-', "1"},
      {"-9223372036854775809", '+', "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + c.b);
    Mpq x, y, want;
    ASSERT_EQ(mpq_set_str(x.get(), c.a, 10), 0);
    ASSERT_EQ(mpq_set_str(y.get(), c.b, 10), 0);
    // mpq_set_str keeps a fraction as written, while GMP's arithmetic and mpq_equal expect
    // canonical operands.
    mpq_canonicalize(x.get());
    mpq_canonicalize(y.get());
    Rational a = Rational::from_mpq(x.get()), b = Rational::from_mpq(y.get());
    Rational got;
    switch (c.op) {
      case '+': got = a + b; mpq_add(want.get(), x.get(), y.get()); break;
      case '-': got = a - b; mpq_sub(want.get(), x.get(), y.get()); break;
      case '*': got = a * b; mpq_mul(want.get(), x.get(), y.get()); break;
      default: got = a / b; mpq_div(want.get(), x.get(), y.get()); break;
    }
    EXPECT_TRUE(canonical(got));
    EXPECT_TRUE(equals(got, want.get()));
  }
  Rational min;
  min.set_int(INT64_MIN);
  EXPECT_FALSE(min.is_small());  // INT64_MIN has no small form
  Mpq min_q;
  mpq_set_si(min_q.get(), INT64_MIN, 1);
  // The inner negation gives 2^63, which no int64 holds, so the round trip has to pass through the
  // big form.
  EXPECT_TRUE(equals(-(-min), min_q.get()));
  Rational zero;
  EXPECT_TRUE(zero.is_zero() && zero.is_small() && zero.small_den() == 1);
  // The result of floor is an Mpz, which has no such exclusion: INT64_MIN fits an int64 there
  // although it has no small Rational form.
  EXPECT_TRUE(min.floor().fits_i64() && min.floor().to_i64() == INT64_MIN);
  const std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t> rounding[] = {
      // n, d, floor, trunc
      {7, 2, 3, 3},
      {-7, 2, -4, -3},
      {-1, 3, -1, 0},
      {6, 1, 6, 6},
      {-6, 1, -6, -6},
      {-INT64_MAX, 2, -4611686018427387904, -4611686018427387903},
  };
  for (const auto& [n, d, fl, tr] : rounding) {
    // This constructor takes parts already in lowest terms with a positive denominator, as every
    // row has. The last row is -4611686018427387903.5, whose floor ends in 904 and whose
    // truncation ends in 903.
    Rational q = Rational::from_small_canonical(n, d);
    EXPECT_EQ(q.floor().to_i64(), fl) << n << "/" << d;
    EXPECT_EQ(q.trunc().to_i64(), tr) << n << "/" << d;
  }
}

// Large denominators 2^a 5^b (an exact decimal's and its powers') are reduced by shifts and by
// removing fives; the result is GMP's canonical fraction whatever the numerator shares with them,
// and a denominator with any other odd factor takes the gcd. Sizes straddle the 16-limb threshold.
TEST(Rational, FromPartsOverDecimalDenominators) {
  std::mt19937_64 rng(2026);
  // Yields 0 to n - 1, so an exponent drawn with it may be 0 and the factor is then absent.
  auto below = [&](unsigned long n) { return static_cast<unsigned long>(rng() % n); };
  auto power = [](unsigned long base, unsigned long e) {
    Mpz z;
    mpz_ui_pow_ui(z.get(), base, e);
    return z;
  };
  Mpq want;
  int decimal = 0;
  for (int k = 0; k < 3000; ++k) {
    // d = +-2^a 5^b, times 3 or 7^c now and then.
    Mpz d = power(5, below(900));
    // 5^899 has 2088 bits and the shift adds up to 2199, so denominators run from a single limb to
    // far more than 16 limbs (1024 bits).
    mpz_mul_2exp(d.get(), d.get(), below(2200));
    // Two of the six outcomes spoil the denominator with a 3 or a power of 7; the other four leave
    // it purely 2^a 5^b.
    const unsigned long other = below(6);
    if (other == 0) mpz_mul_ui(d.get(), d.get(), 3);
    if (other == 1) mpz_mul(d.get(), d.get(), power(7, 1 + below(300)).get());
    if (below(2) == 0) mpz_neg(d.get(), d.get());
    // n = +-(a random odd part) 2^c 5^e: none, fewer or more of each factor than d holds.
    Mpz n;
    for (unsigned long limbs = below(48); limbs > 0; --limbs) {
      mpz_mul_2exp(n.get(), n.get(), 64);
      mpz_add_ui(n.get(), n.get(), rng());
    }
    // A quarter of the numerators restart from 0, 1 or 2, which covers zero and numerators made
    // almost wholly of twos and fives.
    if (below(4) == 0) mpz_set_ui(n.get(), below(3));
    mpz_mul(n.get(), n.get(), power(5, below(1200)).get());
    // The exponents here reach 1199 for five and 2799 for two, beyond the 899 and 2199 possible in
    // d, so either side may be the one that runs out of a shared factor.
    mpz_mul_2exp(n.get(), n.get(), below(2800));
    if (below(2) == 0) mpz_neg(n.get(), n.get());
    // Counts the draws meant for the decimal reduction: no 3 or 7 multiplied in, at least 16 limbs
    // and a non-zero numerator.
    if (other > 1 && mpz_size(d.get()) >= 16 && n.sign() != 0) ++decimal;

    const Rational r = Rational::from_parts(n.get(), d.get());
    // The raw parts are set directly, then GMP reduces them and fixes the sign, giving a reference
    // that does not depend on from_parts.
    mpz_set(mpq_numref(want.get()), n.get());
    mpz_set(mpq_denref(want.get()), d.get());
    mpq_canonicalize(want.get());
    ASSERT_TRUE(canonical(r)) << k;
    ASSERT_TRUE(equals(r, want.get())) << k;
  }
  EXPECT_GT(decimal, 1000) << "the decimal reduction is reached often";
}

// ---- conversions to double --------------------------------------------------------------------

// decimal * 2^shift, as a numerator and a power-of-two denominator.
std::pair<Mpz, Mpz> shifted(const char* decimal, long shift) {
  Mpz n = mpz_of(decimal), d(1);
  // A negative shift goes into the denominator to keep the ratio exact: shifted("3", -1076) is 3
  // over 2^1076.
  if (shift >= 0) mpz_mul_2exp(n.get(), n.get(), static_cast<mp_bitcnt_t>(shift));
  else mpz_mul_2exp(d.get(), d.get(), static_cast<mp_bitcnt_t>(-shift));
  return {std::move(n), std::move(d)};
}

// One pair is checked three ways: as given, with the numerator negated, and through
// Rational::to_double. A failed ASSERT_ leaves this function alone, so the random tests look at
// HasFatalFailure to stop.
void expect_nearest(const Mpz& n, const Mpz& d, const std::string& name) {
  double want = mpfr_nearest_double(n.get(), d.get());
  double got = ratio_to_double(n.get(), d.get());
  ASSERT_TRUE(same_bits(got, want)) << name << std::hexfloat << ": got " << got << ", want " << want;
  // Without this return the negated check would want -0.0, while negating an integer zero gives
  // the same zero again.
  if (mpz_sgn(n.get()) == 0) return;  // an exact zero has no sign: +0.0
  Mpz m(n);
  mpz_neg(m.get(), m.get());
  ASSERT_TRUE(same_bits(ratio_to_double(m.get(), d.get()), -want))
      << name << " negated" << std::hexfloat << ": got " << ratio_to_double(m.get(), d.get()) << ", want " << -want;
  ASSERT_TRUE(same_bits(Rational::from_parts(n.get(), d.get()).to_double(), want)) << name << " as Rational";
}

TEST(RatioToDouble, TargetedCases) {
  struct Case {
    const char* name;
    Mpz n, d;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, std::pair<Mpz, Mpz> nd) {
    cases.push_back({name, std::move(nd.first), std::move(nd.second)});
  };
  add("1/3", {Mpz(1), Mpz(3)});
  // 2^53 + 1 lies midway between 2^53 and 2^53 + 2 and goes down to 2^53, whose significand is
  // even. 2^53 + 3 lies midway between 2^53 + 2 and 2^53 + 4 and goes up.
  add("2^53 + 1 is a tie, to even", {mpz_pow2(53, 1), Mpz(1)});
  add("2^53 + 3 is a tie, to even (up)", {mpz_pow2(53, 3), Mpz(1)});
  // The ratio is (2^53 + 1) + 1/3, so the remainder of the division must break the tie upwards to
  // 2^53 + 2. The next case is 1/3 below the tie and must give 2^53.
  add("just above a tie", {[] {
        Mpz z = mpz_pow2(53, 1);
        mpz_mul_ui(z.get(), z.get(), 3);
        mpz_add_ui(z.get(), z.get(), 1);
        return z;
      }(),
      Mpz(3)});
  add("just below a tie", {[] {
        Mpz z = mpz_pow2(53, 1);
        mpz_mul_ui(z.get(), z.get(), 3);
        mpz_sub_ui(z.get(), z.get(), 1);
        return z;
      }(),
      Mpz(3)});
  add("largest double", shifted("9007199254740991", 971));
  // 2^1024 - 2^970 is midway between the largest double and 2^1024. One less must still round to
  // the largest double, and the tie itself, in the next case, goes to infinity.
  add("just below the overflow tie", {[] {
        Mpz z = mpz_pow2(1024);
        mpz_sub(z.get(), z.get(), mpz_pow2(970).get());
        mpz_sub_ui(z.get(), z.get(), 1);
        return z;
      }(),
      Mpz(1)});
  add("the overflow tie rounds to infinity", shifted("18014398509481983", 970));  // (2^54-1) * 2^970
  add("2^1024", {mpz_pow2(1024), Mpz(1)});
  add("2^1100 / 3", {mpz_pow2(1100), Mpz(3)});
  add("smallest normal", shifted("1", -1022));
  add("largest subnormal", shifted("4503599627370495", -1074));
  // In units of 2^-1074 this is 2^52 - 1/2, a tie between an odd and an even count, so it rounds
  // up to 2^52 units, the smallest normal.
  add("halfway between the largest subnormal and the smallest normal", shifted("9007199254740991", -1075));
  add("smallest subnormal", shifted("1", -1074));
  add("half the smallest subnormal is a tie, to zero", shifted("1", -1075));
  add("three quarters of the smallest subnormal", shifted("3", -1076));
  // 1 / (2^1075 - 1) exceeds half a unit by a tiny remainder, so it must round up to 2^-1074,
  // where the exact half goes to zero.
  add("just above half the smallest subnormal", {Mpz(1), [] {
        Mpz z = mpz_pow2(1075);
        mpz_sub_ui(z.get(), z.get(), 1);
        return z;
      }()});
  add("subnormal tie, to even (down)", shifted("5", -1075));   // 2.5 units
  add("subnormal tie, to even (up)", shifted("7", -1075));     // 3.5 units
  add("subnormal 1/3 of a unit above", {Mpz(4), [] {  // (1 + 1/3) units
        Mpz z = mpz_pow2(1074);
        mpz_mul_ui(z.get(), z.get(), 3);
        return z;
      }()});
  add("far below the range", shifted("1", -1200));
  // The quotient is 10, but both parts lie beyond the double range, so converting them first would
  // divide infinity by infinity.
  add("10^400 / 10^399", {[] {
        Mpz z;
        mpz_ui_pow_ui(z.get(), 10, 400);
        return z;
      }(),
      [] {
        Mpz z;
        mpz_ui_pow_ui(z.get(), 10, 399);
        return z;
      }()});
  add("zero", {Mpz(std::int64_t{0}), Mpz(7)});
  // The loop does not stop at a failing case, so one run reports every target that is wrong.
  for (const Case& c : cases) expect_nearest(c.n, c.d, c.name);
  // These two expectations are written out by hand, so they hold without the MPFR reference.
  EXPECT_EQ(ratio_to_double(mpz_of("1").get(), mpz_pow2(1075).get()), 0.0);
  EXPECT_EQ(ratio_to_double(mpz_pow2(1024).get(), Mpz(1).get()), kInf);
}

// Random numerators and denominators of 1 to 1200 bits cover every exponent from far underflow to
// far overflow; a second draw concentrates on the subnormal band and the top of the range.
TEST(RatioToDouble, AgreesWithMpfrOnRandomCases) {
  std::mt19937_64 rng(99);
  auto random_bits = [&](unsigned long bits) {
    Mpz z;
    mpz_set_ui(z.get(), 0);
    for (unsigned long have = 0; have < bits; have += 64) {
      mpz_mul_2exp(z.get(), z.get(), 64);
      mpz_add_ui(z.get(), z.get(), rng());
    }
    // The loop fills whole 64-bit words, so the excess is cut off here, and setting the top bit
    // then makes the length exactly `bits`.
    mpz_fdiv_r_2exp(z.get(), z.get(), bits);
    mpz_setbit(z.get(), bits - 1);
    // With one bit, clearing bit 0 would give zero, which is not allowed as a denominator.
    // Clearing the low half below keeps the top bit, so the result stays non-zero.
    if (bits > 1 && rng() % 3 == 0) mpz_clrbit(z.get(), 0);  // some even, some with trailing zeros
    if (rng() % 5 == 0) {
      mpz_fdiv_q_2exp(z.get(), z.get(), bits / 2);
      mpz_mul_2exp(z.get(), z.get(), bits / 2);
    }
    return z;
  };
  for (int k = 0; k < 30000; ++k) {
    unsigned long nb = 1 + rng() % 1200, db = 1 + rng() % 1200;
    if (k % 2) {  // target the edges: quotient near 2^-1074..2^-1020 or 2^1020..2^1024
      db = 40 + rng() % 300;
      long target = (rng() % 2) ? -1074 + static_cast<long>(rng() % 60) : 1019 + static_cast<long>(rng() % 6);
      // An nb-bit number over a db-bit one is within a factor of two of 2^(nb - db), so the
      // difference in lengths sets the exponent: db = 100 with target 1024 gives nb = 1124.
      long want_nb = static_cast<long>(db) + target;
      // The low targets would need a negative length here, as db is at most 339. The numerator's
      // length is drawn instead and the denominator made longer: nb = 10 with target -1074 gives
      // db = 1084.
      if (want_nb < 1) {
        nb = 1 + rng() % 60;
        db = static_cast<unsigned long>(static_cast<long>(nb) - target);
      } else {
        nb = static_cast<unsigned long>(want_nb);
      }
    }
    Mpz n = random_bits(nb), d = random_bits(db);
    expect_nearest(n, d, "random " + std::to_string(k));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Exact ties at every binade: an odd 54-bit numerator over a power of two lies halfway between two
// doubles; in the subnormal band an odd numerator over 2^1075 does.
TEST(RatioToDouble, TiesGoToEven) {
  std::mt19937_64 rng(5);
  for (int k = 0; k < 5000; ++k) {
    Mpz n;
    long shift;
    if (k % 2) {
      mpz_set_ui(n.get(), (rng() >> 10) | (std::uint64_t{1} << 53) | 1);  // odd, 54 bits
      // Shifts run from -1128 to 1011, so values reach past both ends of the double range. From
      // -1075 to 970 the value is an exact tie; outside that it checks subnormal rounding and
      // overflow instead.
      shift = static_cast<long>(rng() % 2140) - 1128;
    } else {
      // Setting the low bit keeps n odd and non-zero. Over 2^1075 it is then a whole number and a
      // half in units of 2^-1074: n = 5 is 2.5 units and rounds to 2.
      mpz_set_ui(n.get(), (rng() >> (12 + rng() % 40)) | 1);  // odd, up to 52 bits
      shift = -1075;
    }
    Mpz num(n), den(1);
    if (shift >= 0) mpz_mul_2exp(num.get(), num.get(), static_cast<mp_bitcnt_t>(shift));
    else mpz_mul_2exp(den.get(), den.get(), static_cast<mp_bitcnt_t>(-shift));
    expect_nearest(num, den, "tie " + std::to_string(k));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(MpzToDouble, AgreesWithMpfr) {
  std::mt19937_64 rng(3);
  mpfr_t x;
  mpfr_init2(x, 53);
  for (int k = 0; k < 20000; ++k) {
    Mpz z;
    // Up to 1100 bits, so some values pass 2^1024 and must convert to infinity.
    unsigned long bits = 1 + rng() % 1100;
    mpz_set_ui(z.get(), 0);
    for (unsigned long have = 0; have < bits; have += 64) {
      mpz_mul_2exp(z.get(), z.get(), 64);
      mpz_add_ui(z.get(), z.get(), rng());
    }
    // The top bit is not forced here, so z may be shorter than `bits`, or even zero.
    mpz_fdiv_r_2exp(z.get(), z.get(), bits);
    if (rng() % 2) mpz_neg(z.get(), z.get());
    mpfr_set_z(x, z.get(), MPFR_RNDN);  // an integer never needs subnormals; overflow gives inf
    // The value was already rounded to 53 bits by mpfr_set_z, so this step is exact unless the
    // value is too large for a double.
    double want = mpfr_get_d(x, MPFR_RNDN);
    ASSERT_TRUE(same_bits(mpz_to_double(z.get()), want)) << mpz_sizeinbase(z.get(), 2) << " bits";
  }
  mpfr_clear(x);
}

TEST(Mpz, HelpersAtTheEdges) {
  // The inputs cover truncation towards zero for both signs, a negative fraction that becomes
  // plain "0", and magnitudes from 2^63 up that do not fit an int64.
  const std::tuple<const char*, double, const char*> truncations[] = {
      {"2.9", 2.9, "2"}, {"-2.9", -2.9, "-2"}, {"-0.5", -0.5, "0"}, {"2^63", 0x1p63, "9223372036854775808"},
      {"-2^70", -0x1p70, "-1180591620717411303424"}, {"1e20", 1e20, "100000000000000000000"},
  };
  for (const auto& [name, x, want] : truncations) EXPECT_EQ(mpz_decimal_text(mpz_from_double_trunc(x).get()), want) << name;
  // Both int64 limits must fit, and the nearest integer beyond each of them must not.
  const std::tuple<const char*, Mpz, bool> fits[] = {
      {"INT64_MAX", Mpz(INT64_MAX), true},
      {"INT64_MIN", Mpz(INT64_MIN), true},
      {"2^63", mpz_pow2(63), false},
      {"-2^63 - 1", mpz_of("-9223372036854775809"), false},
  };
  for (const auto& [name, z, want] : fits) EXPECT_EQ(z.fits_i64(), want) << name;
  EXPECT_EQ(Mpz(INT64_MIN).to_i64(), INT64_MIN);
  EXPECT_EQ(mpz_decimal_text(Mpz(std::int64_t{0}).get()), "0");
  EXPECT_EQ(mpz_decimal_text(Mpz(-123).get()), "-123");
  // A power 2^k needs k + 1 bits. Zero is defined here as 0 bits, unlike mpz_sizeinbase, which
  // gives 1 for it.
  EXPECT_EQ(mpz_pow2(99).bit_length(), 100u);
  EXPECT_EQ(Mpz(std::int64_t{0}).bit_length(), 0u);
}

}  // namespace
}  // namespace exact_test
}  // namespace qv::py
