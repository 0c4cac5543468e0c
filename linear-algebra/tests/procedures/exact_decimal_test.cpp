// Exact decimals against the Fraction path they stand in for: on random floats of every magnitude
// (17 digits, exponents across the whole range, zeros, subnormals) the exact value of a Float, the
// rounded sum, difference and product, and the entry-wise capabilities' answers and work steps are
// the same bit for bit.
#include "exact/exact_decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "num/float_text.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "py/work.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {
namespace exact_decimal_test {
namespace {

using py::Value;

// Floats from raw bit patterns, so that every exponent and the subnormals are drawn, plus the
// values that trip rounding: zeros, the extremes, ties.
std::vector<double> sample_floats() {
  std::vector<double> xs = {0.0, -0.0, 1.0, -1.0, 0.1, 0.2, 0.3, 2.5, 1e16, 9007199254740993.0, 5e-324, -5e-324,
                            2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308, 1e-300,
                            123456789.123, 0.30000000000000004};
  std::mt19937_64 generator(20261215u);
  while (xs.size() < 600) {
    const double x = std::bit_cast<double>(generator());
    if (std::isfinite(x)) xs.push_back(x);
  }
  std::mt19937_64 small(7u);
  for (int i = 0; i < 200; ++i) xs.push_back(static_cast<double>(static_cast<std::int64_t>(small() % 2001) - 1000) / 8.0);
  return xs;
}

// The reference: la_make_exact's Fraction as the text of repr reads it.
Value fraction_of_repr(double x) {
  const Value text = py::make_str(num::num_float_repr(x));
  return *pyfrac::pyfrac_new(std::span<const Value>(&text, 1));
}

bool same_float(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

TEST(ExactDecimal, AFloatIsTheDecimalOfItsRepr) {
  for (const double x : sample_floats()) {
    const auto decimal = la_exact_decimal(Value::float64(x));
    ASSERT_TRUE(decimal.has_value()) << x;
    const Value fraction = py::make_fraction(la_decimal_to_rational(*decimal));
    EXPECT_TRUE(py::py_eq(fraction, fraction_of_repr(x))) << num::num_float_repr(x);
    const auto exact = la_make_exact(Value::float64(x), py::make_str("x"));
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(py::py_repr(*exact), py::py_repr(fraction_of_repr(x))) << num::num_float_repr(x);
  }
  EXPECT_FALSE(la_exact_decimal(Value::float64(std::numeric_limits<double>::infinity())).has_value());
  EXPECT_FALSE(la_exact_decimal(Value::boolean(true)).has_value());
  EXPECT_EQ(py::py_repr(py::make_fraction(la_decimal_to_rational(*la_exact_decimal(Value::int64(-12))))),
            "Fraction(-12, 1)");
}

TEST(ExactDecimal, RoundedResultsAreThoseOfTheFractions) {
  const std::vector<double> xs = sample_floats();
  struct Operation {
    const char* name;
    ExactDecimal (*decimal)(const ExactDecimal&, const ExactDecimal&);
    py::PyResult (*fraction)(const Value&, const Value&);
  };
  const Operation operations[] = {
      {"sum", la_decimal_add, py::py_add}, {"difference", la_decimal_sub, py::py_sub}, {"product", la_decimal_mul, py::py_mul}};
  std::mt19937 pick(11u);
  for (const Operation& op : operations) {
    for (int n = 0; n < 3000; ++n) {
      const double a = xs[pick() % xs.size()];
      const double b = xs[pick() % xs.size()];
      const double got = la_decimal_to_double(op.decimal(*la_exact_decimal(Value::float64(a)), *la_exact_decimal(Value::float64(b))));
      const double want = py::py_float(*op.fraction(fraction_of_repr(a), fraction_of_repr(b)))->float_value();
      EXPECT_TRUE(same_float(got, want)) << op.name << " of " << num::num_float_repr(a) << " and "
                                         << num::num_float_repr(b) << ": " << got << " vs " << want;
    }
  }
}

// The sum of two rows of Floats takes the decimals: its entries are the rounded Fraction sums and it
// counts the one step per entry that the runtime's + counts on the Fraction path.
TEST(ExactDecimal, EntrywiseCapabilitiesCountOneStepPerEntry) {
  const std::vector<double> xs = sample_floats();
  std::vector<Value> row_a;
  std::vector<Value> row_b;
  for (std::size_t j = 0; j + 1 < xs.size(); j += 2) {
    row_a.push_back(Value::float64(xs[j]));
    row_b.push_back(Value::float64(xs[j + 1]));
  }
  const std::size_t n = row_a.size();
  const Value A = py::make_list({py::make_list(row_a)});
  const Value B = py::make_list({py::make_list(row_b)});
  const Value args[] = {A, B};
  const std::uint64_t before = py::work_steps();
  const auto sum = la_matrix_addition_compute(args);
  const std::uint64_t steps = py::work_steps() - before;
  ASSERT_TRUE(sum.has_value());
  // The reader compares nothing for an unbounded matrix; the Fraction path counts one + per entry.
  EXPECT_EQ(steps, n);
  const auto& got = py::seq_record(py::seq_record(*py::py_getitem(*sum, py::make_str("sum"))).items[0]).items;
  for (std::size_t j = 0; j < n; ++j) {
    const double want =
        py::py_float(*py::py_add(fraction_of_repr(xs[2 * j]), fraction_of_repr(xs[2 * j + 1])))->float_value();
    EXPECT_TRUE(same_float(got[j].float_value(), want)) << j;
  }

  // A BigInt entry takes the Fraction path and still counts one step.
  const Value big = *py::py_mul(Value::int64(INT64_MAX), Value::int64(4));
  const Value args_big[] = {py::make_list({py::make_list({big})}), py::make_list({py::make_list({Value::float64(0.5)})})};
  const std::uint64_t start = py::work_steps();
  ASSERT_TRUE(la_matrix_addition_compute(args_big).has_value());
  EXPECT_EQ(py::work_steps() - start, 1u);
}

// Sums and differences whose aligned digits fit a word are rounded without GMP: on short decimals
// of many magnitudes (the entries users type), Ints up to the 64-bit limits, and the edges of that
// road (2^53, 10^22, 10^23, shifts of 18 and 19 places) every entry is the rounded Fraction result,
// at one step each.
TEST(ExactDecimal, EntriesRoundedFromWordsAreThoseOfTheFractions) {
  std::vector<Value> xs = {Value::int64(0), Value::int64(INT64_MAX), Value::int64(INT64_MIN), Value::int64(-1),
                           Value::int64(9007199254740992), Value::int64(9007199254740993),
                           Value::float64(9007199254740992.0), Value::float64(1e22), Value::float64(1e23),
                           Value::float64(1e-22), Value::float64(1e-23), Value::float64(-0.0), Value::float64(0.1),
                           Value::float64(1e18), Value::float64(1e-18), Value::float64(5e-324)};
  std::mt19937_64 generator(15u);
  while (xs.size() < 400) {
    // d digits at 10^e: "1.23456789012345"-like entries and their neighbours in size.
    const int digits = 1 + static_cast<int>(generator() % 17);
    std::int64_t n = 0;
    for (int k = 0; k < digits; ++k) n = n * 10 + static_cast<std::int64_t>(generator() % 10);
    const int exponent = static_cast<int>(generator() % 51) - 25;
    const double x = std::stod(std::to_string(generator() % 2 == 0 ? n : -n) + "e" + std::to_string(exponent));
    xs.push_back(Value::float64(x));
  }
  const Value name = py::make_str("x");
  struct Operation {
    const char* name;
    const EntryArithmetic& arithmetic;
  };
  const Operation operations[] = {{"sum", kEntrySum}, {"difference", kEntryDifference}, {"product", kEntryProduct}};
  std::mt19937 pick(5u);
  for (const Operation& op : operations) {
    for (int trial = 0; trial < 20000; ++trial) {
      const Value& a = xs[pick() % xs.size()];
      const Value& b = xs[pick() % xs.size()];
      const std::uint64_t before = py::work_steps();
      const auto got = la_exact_entry(a, b, op.arithmetic, name);
      ASSERT_EQ(py::work_steps() - before, 1u);
      ASSERT_TRUE(got.has_value());
      const Value want = *py::py_float(*op.arithmetic.exact(*la_make_exact(a, name), *la_make_exact(b, name)));
      EXPECT_TRUE(same_float(got->float_value(), want.float_value()))
          << op.name << " of " << py::py_repr(a) << " and " << py::py_repr(b) << ": " << py::py_repr(*got) << " vs "
          << py::py_repr(want);
    }
  }
}

}  // namespace
}  // namespace exact_decimal_test
}  // namespace qv::la
