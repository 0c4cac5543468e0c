// Big floats: reading operands at 64 bits, computing at 117 and rounding to a Float, the power's
// integer and general cases with their errors, comparisons, truth values and the text form.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "pympf/install.hpp"
#include "pympf/mpf.hpp"
#include "pysym/install.hpp"
#include "pysym/values.hpp"

namespace qv::pympf {
namespace mpf_test {
namespace {

using py::PyErrorKind;
using py::PyResult;
using py::Value;

// Test-only constructors: the system itself never makes an Mpf.
Value mpf(double d) {
  // Installing here lets a test pass the value straight to the py operations without a setup step.
  // It runs again for each value made, so repeated calls have to stay harmless.
  pympf_install();
  // A double has 53 significant bits, so at 64 bits of operand precision the conversion below
  // loses nothing.
  BigFloat x(kOperandPrecision);
  mpfr_set_d(x.get(), d, MPFR_RNDN);
  return make_mpf(x);
}
// Decimal text reaches values that no double holds, such as 1e-400, or a tenth with more than 53
// bits. The default of 128 bits is wider than the 64 an operand is read at, so arithmetic on such
// a value has to round it first.
Value mpf_text(const char* text, mpfr_prec_t precision = 128) {
  pympf_install();
  BigFloat x(precision);
  mpfr_set_str(x.get(), text, 10, MPFR_RNDN);
  return make_mpf(x);
}

// When value is set it alone is compared. Otherwise both the error's kind and its message must
// match, so an empty message demands an error without text and does not mean that any text will
// do.
struct Expect {
  std::optional<double> value;  // a Float result
  PyErrorKind error = PyErrorKind::Other;
  std::string message;
};
Expect f(double d) { return {d, PyErrorKind::Other, {}}; }
Expect err(PyErrorKind kind, std::string message = {}) { return {std::nullopt, kind, std::move(message)}; }

struct Case {
  const char* name;
  // Holds a finished result: all the operations run while the table is being built, before the
  // first row is checked.
  PyResult got;
  Expect want;
};

TEST(Mpf, Operations) {
  // 2**100 + 1 has 101 significant bits, more than an operand keeps, and lies far outside int64.
  // Adding zero must still give the double nearest to it, which is 2**100.
  const Value big = [] {
    py::Mpz z;
    mpz_ui_pow_ui(z.get(), 2, 100);
    mpz_add_ui(z.get(), z.get(), 1);
    return py::int_normalise(std::move(z));
  }();
  // Has to come before the symbol is made, so that the sum with an expression is tried with the
  // pysym module in place and still ends in a type error.
  pysym::pysym_install();
  const Value symbol = pysym::value_from_expr(pysym::Expr::symbol("x"));
  const std::string negative_power = "a complex power (mpc) of a negative mpf";
  // Doubles near 1e16 are 2 apart, so 1e16 + 1 is a tie and goes to the even neighbour, 1e16. In
  // the same way 1.5 smallest subnormals become 2 and half of one becomes 0. A negative base
  // accepts the Int exponent 3 but refuses a Float exponent, even a whole one such as 1e9.
  const Case cases[] = {
      {"1e16 + 1 rounds to 1e16", py::py_add(mpf(1e16), Value::int64(1)), f(1e16)},
      {"2 ** 0.5", py::py_pow(mpf(2), Value::float64(0.5)), f(1.4142135623730951)},
      {"-2 ** 3", py::py_pow(mpf(-2), Value::int64(3)), f(-8.0)},
      {"-8 ** (1/3)", py::py_pow(mpf(-8), Value::float64(1.0 / 3)), err(PyErrorKind::Unsupported, negative_power)},
      {"-2 ** 1e9", py::py_pow(mpf(-2), Value::float64(1e9)), err(PyErrorKind::Unsupported, negative_power)},
      {"0 ** -1", py::py_pow(mpf(0), Value::int64(-1)), err(PyErrorKind::ZeroDivision)},
      {"0 ** -0.5", py::py_pow(mpf(0), Value::float64(-0.5)), err(PyErrorKind::ZeroDivision)},
      {"0 ** 0.5", py::py_pow(mpf(0), Value::float64(0.5)), f(0.0)},
      {"0 ** 0", py::py_pow(mpf(0), Value::int64(0)), f(1.0)},
      {"0 ** nan", py::py_pow(mpf(0), Value::float64(NAN)), f(0.0)},
      {"2 ** -2", py::py_pow(mpf(2), Value::int64(-2)), f(0.25)},
      {"/ 0", py::py_truediv(mpf(1), Value::int64(0)), err(PyErrorKind::ZeroDivision)},
      {"/ 0.0", py::py_truediv(mpf(1), Value::float64(0.0)), err(PyErrorKind::ZeroDivision)},
      {"/ False", py::py_truediv(mpf(1), Value::boolean(false)), err(PyErrorKind::ZeroDivision)},
      {"/ inf", py::py_truediv(mpf(1), Value::float64(HUGE_VAL)), f(0.0)},
      {"+ Str", py::py_add(mpf(1), py::make_str("a")), err(PyErrorKind::Type, "unsupported operand type(s) for +")},
      {"+ None", py::py_add(mpf(1), Value()), err(PyErrorKind::Type, "unsupported operand type(s) for +")},
      {"+ an expression", py::py_add(mpf(1), symbol), err(PyErrorKind::Type, "unsupported operand type(s) for +")},
      {"True + 1", py::py_add(Value::boolean(true), mpf(1)), f(2.0)},
      {"BigInt 2**100 + 1 + 0", py::py_add(big, mpf(0)), f(1.2676506002282294e+30)},
      {"Fraction 1/3 * 3", py::py_mul(py::make_fraction(py::Rational::from_small_canonical(1, 3)), mpf(3)), f(1.0)},
      {"a tenth at 128 bits", py::py_mul(mpf_text("0.1"), Value::int64(1)), f(0.1)},
      {"1e308 * 10 overflows to inf", py::py_mul(mpf(1e308), Value::int64(10)), f(HUGE_VAL)},
      {"the smallest subnormal / 2 ties to even, 0", py::py_truediv(mpf(4.9406564584124654e-324), Value::int64(2)), f(0.0)},
      {"3 subnormals / 2 ties to even", py::py_truediv(mpf(3 * 4.9406564584124654e-324), Value::int64(2)),
       f(2 * 4.9406564584124654e-324)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.want.value) {
      ASSERT_TRUE(c.got) << c.got.error().message;
      ASSERT_TRUE(c.got->is(py::ValueKind::Float));
      // The comparison is exact, with no tolerance, because the results are meant to be correctly
      // rounded. It treats 0.0 and -0.0 as equal and can never hold for a NaN, so a row cannot ask
      // for either distinction.
      EXPECT_EQ(c.got->float_value(), *c.want.value);
    } else {
      ASSERT_FALSE(c.got);
      EXPECT_EQ(c.got.error().kind, c.want.error);
      EXPECT_EQ(c.got.error().message, c.want.message);
    }
  }
  // Subtracting 1e16 from the rounded sum leaves nothing.
  EXPECT_EQ(py::py_sub(*py::py_add(mpf(1e16), Value::int64(1)), Value::float64(1e16))->float_value(), 0.0);
  // A Complex goes the Complex path, which reads the Mpf as its nearest double.
  const auto with_complex = py::py_add(mpf(1), Value::complex(0, 1));
  ASSERT_TRUE(with_complex);
  EXPECT_TRUE(with_complex->is(py::ValueKind::Complex));
}

TEST(Mpf, ConversionsComparisonsAndText) {
  // A tenth at 256 bits is not exactly 0.1, yet the text is the short form and not the full run of
  // stored digits.
  EXPECT_EQ(py::py_repr(mpf_text("0.1", 256)), "mpf('0.1')");
  EXPECT_TRUE(py::py_eq(mpf(0.5), Value::float64(0.5)));
  // A NaN is unequal even to another NaN but still counts as true; among these values only a zero
  // is false, whatever its sign.
  EXPECT_FALSE(py::py_eq(mpf(NAN), mpf(NAN)));
  EXPECT_TRUE(py::py_truthy(mpf(NAN)));
  EXPECT_TRUE(py::py_truthy(mpf(-HUGE_VAL)));
  EXPECT_FALSE(py::py_truthy(mpf(-0.0)));
  // A value far below the doubles is still true, and compares exactly with <.
  const Value tiny = mpf_text("1e-400");
  // The smallest positive double is about 4.9e-324, so 1e-400 reads as 0.0. Truth and order must
  // therefore look at the big float itself: through the double, the value would be false and 0 < 0
  // would fail.
  EXPECT_TRUE(py::py_truthy(tiny));
  EXPECT_EQ(*py::py_as_f64(tiny), 0.0);
  EXPECT_TRUE(*py::py_lt(Value::int64(0), tiny));
  EXPECT_EQ(py::py_neg(mpf(2))->float_value(), -2.0);
}

// Each thread makes its constants on first need and releases them when it ends.
TEST(Mpf, ThreadsComputeIndependently) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so the storage never moves and each thread writes only its own
  // slot without a lock.
  std::vector<double> results(8);
  for (int t = 0; t < 8; ++t) {
    // The index is captured by value because the loop goes on changing t while the threads run.
    threads.emplace_back([&results, t] { results[t] = py::py_pow(mpf(2), Value::float64(0.5))->float_value(); });
  }
  // Joining first makes every write visible to the check below.
  for (std::thread& thread : threads) thread.join();
  for (double r : results) EXPECT_EQ(r, 1.4142135623730951);
}

}  // namespace
}  // namespace mpf_test
}  // namespace qv::pympf
