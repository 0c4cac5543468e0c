// Canonical sums, products and powers: collecting, folding, distribution, exact rational powers
// with their roots, the special values, and the guards that keep huge exact powers unevaluated.
#include <gtest/gtest.h>

#include "pysym/term_maps.hpp"
#include "pysym_test_support.hpp"

namespace qv::pysym {
namespace construct_test {
namespace {

using namespace test;

const Expr x = sym("x"), y = sym("y");
const Expr zoo = Expr::complex_infinity(), nan_ = Expr::nan();

// The got field is filled while a table is being initialised, so the constructors under test have
// already run before the first comparison is made.
struct Case {
  const char* name;
  Expr got;
  std::string want;  // the printed form
};

// A mismatch is reported with the row's name and does not stop the later rows, because the check
// is an expectation and not an assertion.
void run(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(text(c.got), c.want) << c.name;
}

// The maps do the collecting behind sums and products. A term is filed under what remains once its
// coefficient is split off, so 2*x and 3*x share the key x and their coefficients add up to 5.
TEST(PysymConstruct, TermMaps) {
  TermMap terms;
  term_map_add(terms, mul({num(2), x}));
  term_map_add(terms, mul({num(3), x}));
  ASSERT_EQ(terms.entries.size(), 1u);
  EXPECT_TRUE(terms.entries.begin()->second == Rational(5));

  TermMap cancelling;
  term_map_add(cancelling, x);
  term_map_add(cancelling, pysym_neg(x));
  EXPECT_EQ(cancelling.entries.size(), 1u);  // the zero coefficient stays until the walk
  // The walk takes the map by move, so the entry count has to be read before this call. The walk
  // is also where the term with coefficient 1 + -1 = 0 is dropped.
  EXPECT_TRUE(term_map_terms(std::move(cancelling)).empty());

  TermMap constants;
  // Plain numbers go to the separate constant, 1 + 2 = 3, and do not become keys among the
  // entries.
  for (const Expr& e : {num(1), x, num(2)}) term_map_add(constants, e);
  EXPECT_TRUE(constants.constant == Rational(3));

  FactorMap factors;
  // Factors are filed by base, with a list of exponents under each one. x and x**2 put two
  // exponents under x, while exp(y) counts as a power of E, which gives two bases in all.
  for (const Expr& e : {x, pow(x, num(2)), fn(FuncKind::Exp, y)}) factor_map_add(factors, e);
  ASSERT_EQ(factors.entries.size(), 2u);
  EXPECT_EQ(factors.entries.at(x).size(), 2u);
  EXPECT_EQ(factors.entries.at(Expr::e()).size(), 1u);

  // Numeric factors multiply into the coefficient, 2 * 1/2 = 1, and leave no base behind.
  FactorMap numbers;
  factor_map_add(numbers, num(2));
  factor_map_add(numbers, num(1, 2));
  EXPECT_TRUE(numbers.coefficient == Rational(1));
  EXPECT_TRUE(numbers.entries.empty());
}

// Scaling multiplies an expression by an exact rational. A sum takes the factor into each term, a
// product takes it as its leading number, and a factor of 0 or 1 leaves no product at all.
TEST(PysymConstruct, Scale) {
  const Case cases[] = {
      {"0 * x", pysym_scale(Rational(0), x), "0"},
      {"3 * 1", pysym_scale(Rational(3), num(1)), "3"},
      {"1 * x", pysym_scale(Rational(1), x), "x"},
      {"3 * (x + y)", pysym_scale(Rational(3), add({x, y})), "3*x + 3*y"},
      {"3 * x*y", pysym_scale(Rational(3), mul({x, y})), "3*x*y"},
      {"-1 * sin(x)", pysym_scale(Rational(-1), fn(FuncKind::Sin, x)), "-sin(x)"},
  };
  run(cases);
  // The product must stay flat: 3, x and y are three items side by side. A nested 3 * (x*y) would
  // have only two and would break the structural comparison with the same product built directly.
  const Expr scaled = pysym_scale(Rational(3), mul({x, y}));
  ASSERT_TRUE(scaled.is(ExprKind::Mul));
  EXPECT_EQ(scaled.items().size(), 3u);
}

TEST(PysymConstruct, Sums) {
  // The printed order is not the stored one: a constant prints last, and 2*x prints after y.
  // Adding a finite term to zoo leaves zoo, but zoo + zoo has no defined value and gives nan.
  const Case cases[] = {
      {"x + x", add({x, x}), "2*x"},
      {"x - x", add({x, pysym_neg(x)}), "0"},
      {"1 + 2", add({num(1), num(2)}), "3"},
      {"x + 1 + y + 2", add({x, num(1), y, num(2)}), "x + y + 3"},
      {"2*x + y", add({mul({num(2), x}), y}), "y + 2*x"},
      {"(x + 1) + (x - 1)", add({add({x, num(1)}), add({x, num(-1)})}), "2*x"},
      {"zoo + x", add({zoo, x}), "zoo"},
      {"zoo + zoo", add({zoo, zoo}), "nan"},
      {"nan + 1", add({nan_, num(1)}), "nan"},
      {"the empty sum", add({}), "0"},
  };
  run(cases);
  // A sum of one term hands back that very node and not an equal copy, so no Add with a single
  // item is built.
  EXPECT_TRUE(add({x}).same_node(x));
  const Expr three = add({x, num(1), y, num(2)});
  ASSERT_TRUE(three.is(ExprKind::Add));
  EXPECT_TRUE(three.items()[0].is_number(3));  // the constant leads the canonical order
}

TEST(PysymConstruct, Products) {
  // Equal bases have their exponents added: 1/2 + 1/2 = 1 turns sqrt(2) * sqrt(2) into 2, and E *
  // exp(x) becomes exp(x + 1). A number is distributed over a sum only when the two are the whole
  // product; the extra x in 2*x*(x + y) prevents it. A zero factor wins over a symbol but not over
  // zoo, where the result is nan.
  const Case cases[] = {
      {"2*x*x", mul({num(2), x, x}), "2*x**2"},
      {"x * x**-1", mul({x, pow(x, num(-1))}), "1"},
      {"2 * 1/2", mul({num(2), num(1, 2)}), "1"},
      {"the empty product", mul({}), "1"},
      {"0 * x", mul({num(0), x}), "0"},
      {"0 * zoo", mul({num(0), zoo}), "nan"},
      {"x * zoo", mul({x, zoo}), "zoo"},
      {"exp(x) * exp(y)", mul({fn(FuncKind::Exp, x), fn(FuncKind::Exp, y)}), "exp(x + y)"},
      {"E * exp(x)", mul({Expr::e(), fn(FuncKind::Exp, x)}), "exp(x + 1)"},
      {"E * E", mul({Expr::e(), Expr::e()}), "exp(2)"},
      {"2 * (x + y) distributes", mul({num(2), add({x, y})}), "2*x + 2*y"},
      {"2 * x * (x + y) does not", mul({num(2), x, add({x, y})}), "2*x*(x + y)"},
      {"sqrt(2) * sqrt(2)", mul({pow(num(2), num(1, 2)), pow(num(2), num(1, 2))}), "2"},
      {"sqrt(2) * sqrt(3)", mul({pow(num(2), num(1, 2)), pow(num(3), num(1, 2))}), "sqrt(2)*sqrt(3)"},
      {"x / x", pysym_div(x, x), "1"},
      {"-(x - y)", pysym_neg(add({x, pysym_neg(y)})), "y - x"},
      {"x / 0", pysym_div(x, num(0)), "zoo"},
      {"0 / 0", pysym_div(num(0), num(0)), "nan"},
  };
  run(cases);
  const Expr negated = pysym_neg(add({x, pysym_neg(y)}));
  ASSERT_TRUE(negated.is(ExprKind::Add));
  EXPECT_TRUE(pysym_eq(negated.items()[0], y));  // the canonical order: y, then -x
}

TEST(PysymConstruct, Powers) {
  // A nan base wins over the rule that a zero exponent gives 1, while zoo**0 is still 1. Nested
  // exponents multiply freely when the outer one is an integer. Under an outer 1/2, x**2 becomes
  // Abs(x), because x may be negative, x**4 becomes x**2, which cannot be, and x**3 stays under
  // the root. 0**x also stays, since its value depends on the sign of x.
  const Case cases[] = {
      {"x**0", pow(x, num(0)), "1"},
      {"0**0", pow(num(0), num(0)), "1"},
      {"zoo**0", pow(zoo, num(0)), "1"},
      {"x**1", pow(x, num(1)), "x"},
      {"1**x", pow(num(1), x), "1"},
      {"nan**0", pow(nan_, num(0)), "nan"},
      {"E**2", pow(Expr::e(), num(2)), "exp(2)"},
      {"E**1", pow(Expr::e(), num(1)), "E"},
      {"exp(x)**2", pow(fn(FuncKind::Exp, x), num(2)), "exp(2*x)"},
      {"0**-1", pow(num(0), num(-1)), "zoo"},
      {"0**(1/2)", pow(num(0), num(1, 2)), "0"},
      {"0**x", pow(num(0), x), "0**x"},
      {"zoo**2", pow(zoo, num(2)), "zoo"},
      {"zoo**-1", pow(zoo, num(-1)), "0"},
      {"zoo**x", pow(zoo, x), "nan"},
      {"(x**2)**3", pow(pow(x, num(2)), num(3)), "x**6"},
      {"(x**(1/2))**2", pow(pow(x, num(1, 2)), num(2)), "x"},
      {"(x**2)**(1/2)", pow(pow(x, num(2)), num(1, 2)), "Abs(x)"},
      {"(x**4)**(1/2)", pow(pow(x, num(4)), num(1, 2)), "x**2"},
      {"(x**3)**(1/2)", pow(pow(x, num(3)), num(1, 2)), "sqrt(x**3)"},
      {"Abs(x)**2", pow(fn(FuncKind::Abs, x), num(2)), "x**2"},
      {"Abs(x)**3", pow(fn(FuncKind::Abs, x), num(3)), "Abs(x)**3"},
      {"(2*x)**2", pow(mul({num(2), x}), num(2)), "4*x**2"},
      {"(2*x)**(1/2)", pow(mul({num(2), x}), num(1, 2)), "sqrt(2*x)"},
      {"(x + 1)**2", pow(add({x, num(1)}), num(2)), "(x + 1)**2"},
      {"(-1)**(1/2)", pow(num(-1), num(1, 2)), "sqrt(-1)"},
      {"(-2)**3", pow(num(-2), num(3)), "-8"},
      {"(2/3)**-2", pow(num(2, 3), num(-2)), "9/4"},
  };
  run(cases);
}

TEST(PysymConstruct, ExactRationalPowers) {
  // Whole powers leave the root: 12 = 2**2 * 3 gives 2*sqrt(3), and 8**(2/3) is 2**2 = 4. An
  // integer base with a negative exponent gets a rational denominator, sqrt(2)/2, but the fraction
  // 2/3 keeps a root on both sides. A negative base under a fractional exponent is left as it is.
  const Case cases[] = {
      {"4**(1/2)", pow(num(4), num(1, 2)), "2"},
      {"8**(2/3)", pow(num(8), num(2, 3)), "4"},
      {"12**(1/2)", pow(num(12), num(1, 2)), "2*sqrt(3)"},
      {"2**(-1/2)", pow(num(2), num(-1, 2)), "sqrt(2)/2"},
      {"(1/4)**(1/2)", pow(num(1, 4), num(1, 2)), "1/2"},
      {"2**(3/2)", pow(num(2), num(3, 2)), "2*sqrt(2)"},
      {"(2/3)**(1/2)", pow(num(2, 3), num(1, 2)), "sqrt(2)/sqrt(3)"},
      {"(-8)**(1/3)", pow(num(-8), num(1, 3)), "(-8)**(1/3)"},
  };
  run(cases);
  // (2/3)**(1/2) is the product 2**(1/2) * 3**(-1/2) in that fixed order.
  const Expr two_thirds = pow(num(2, 3), num(1, 2));
  ASSERT_TRUE(two_thirds.is(ExprKind::Mul));
  EXPECT_TRUE(two_thirds.items()[0].base().is_number(2));
}

TEST(PysymConstruct, RootSplit) {
  // The split writes x as k**q * m, with k taken out of the root and m left under it. For 72 and q
  // = 2 that is 6**2 * 2, so k is 6 and m is 2; a prime gives k = 1.
  struct Case {
    const char* name;
    py::Mpz x;
    std::uint64_t q;
    std::int64_t k, m;
  };
  const Case cases[] = {
      {"12, square", py::Mpz(12), 2, 2, 3},
      {"72, square", py::Mpz(72), 2, 6, 2},
      {"a perfect cube", py::Mpz(27), 3, 3, 1},
      {"a prime", py::Mpz(7), 2, 1, 7},
      {"one", py::Mpz(1), 5, 1, 1},
  };
  for (const Case& c : cases) {
    auto [k, m] = pysym_root_split(c.x, c.q);
    EXPECT_EQ(mpz_cmp_si(k.get(), c.k), 0) << c.name;
    EXPECT_EQ(mpz_cmp_si(m.get(), c.m), 0) << c.name;
  }
  // The square of a prime above the trial limit is still recognised by the root test; three
  // times it is not a perfect square and keeps its square factor.
  const std::int64_t p = 100003;
  // p * p is 10000600009, whose root is found exactly. Three times that is 30001800027, which
  // prints whole under the root.
  EXPECT_EQ(text(pow(num(p * p), num(1, 2))), "100003");
  EXPECT_EQ(text(pow(num(3 * p * p), num(1, 2))), "sqrt(30001800027)");
}

// Every copy of a trial divisor's power comes out at once: taken one at a time, the square root
// of 2**1000000 took 15 s and of 10**1000000 two minutes, each copy a division of the whole number.
TEST(PysymConstruct, RootSplitOfHugePowers) {
  auto power = [](unsigned long base, unsigned long n) {
    py::Mpz z;
    mpz_ui_pow_ui(z.get(), base, n);
    return z;
  };
  struct Case {
    const char* name;
    py::Mpz x;
    std::uint64_t q;
    py::Mpz k, m;
  };
  py::Mpz three_times(power(2, 1'000'000));
  mpz_mul_ui(three_times.get(), three_times.get(), 3);
  // The expected parts follow from dividing the exponent by q. 4194303 = 2 * 2097151 + 1 leaves
  // one factor 2 under the square root, and 1000000 = 3 * 333333 + 1 leaves one under the cube
  // root. The factors 3 and 7 are not q-th powers and stay in m.
  const Case cases[] = {
      {"2**1000000, square", power(2, 1'000'000), 2, power(2, 500'000), py::Mpz(1)},
      {"10**1000000, square", power(10, 1'000'000), 2, power(10, 500'000), py::Mpz(1)},
      {"the largest integer power of two, square", power(2, 4'194'303), 2, power(2, 2'097'151), py::Mpz(2)},
      {"2**1000000, cube", power(2, 1'000'000), 3, power(2, 333'333), py::Mpz(2)},
      {"3 * 2**1000000, square", three_times, 2, power(2, 500'000), py::Mpz(3)},
      {"6**100000 * 7, fifth", [&] {
         py::Mpz z(power(6, 100'000));
         mpz_mul_ui(z.get(), z.get(), 7);
         return z;
       }(), 5, power(6, 20'000), py::Mpz(7)},
  };
  for (const Case& c : cases) {
    auto [k, m] = pysym_root_split(c.x, c.q);
    // The parts are compared as integers, not as text, because the largest root here has over
    // 600000 decimal digits.
    EXPECT_EQ(mpz_cmp(k.get(), c.k.get()), 0) << c.name;
    EXPECT_EQ(mpz_cmp(m.get(), c.m.get()), 0) << c.name;
  }
  // The same split is reached through the power constructor. With nothing left under the root the
  // result has to be a plain Number, not a product or a Pow.
  const Expr root = pow(Expr::number(Rational::from_mpz(power(10, 1'000'000).get())), num(1, 2));
  ASSERT_TRUE(root.is(ExprKind::Number));
  EXPECT_EQ(mpz_cmp(root.value().numerator().get(), power(10, 500'000).get()), 0);
}

// Powers whose exact value would exceed the runtime's integer size limit stay unevaluated, and a
// root of enormous order is split without building d**q for any trial divisor.
TEST(PysymConstruct, HugeExactPowersStayUnevaluated) {
  // 2**(10**15) would need about 10**15 bits, so the power is kept as a node and still prints in
  // full.
  const Expr ten_to_15 = Expr::number(Rational::from_mpz(py::Mpz(1'000'000'000'000'000).get()));
  const Expr huge = pow(num(2), ten_to_15);
  ASSERT_TRUE(huge.is(ExprKind::Pow));
  EXPECT_EQ(text(huge), "2**1000000000000000");
  // The negative exponent turns 1/3 into a power of 3, so the size guard has to look at the
  // denominator as well as the numerator.
  EXPECT_TRUE(pow(num(1, 3), Expr::integer(-INT64_MAX)).is(ExprKind::Pow));
  // A base of -1 is exempt from the size limit, since its powers never grow; INT64_MAX is odd, so
  // the result is -1.
  EXPECT_EQ(text(pow(num(-1), Expr::integer(INT64_MAX))), "-1");
  // The root order is 2**32 - 1. Even the smallest trial divisor, 2, raised to that order is far
  // larger than 12, so nothing can come out of the root.
  const Rational tiny_root = Rational::from_parts(py::Mpz(1).get(), py::Mpz(4'294'967'295).get());
  EXPECT_EQ(text(pow(num(12), Expr::number(tiny_root))), "12**(1/4294967295)");
  // INT64_MAX is odd, so half of it is not an integer. This covers a huge fractional exponent on a
  // fractional base.
  EXPECT_EQ(text(pow(num(1, 2), Expr::number(Rational::from_parts(py::Mpz(INT64_MAX).get(), py::Mpz(2).get())))),
            "(1/2)**(9223372036854775807/2)");
}

}  // namespace
}  // namespace construct_test
}  // namespace qv::pysym
