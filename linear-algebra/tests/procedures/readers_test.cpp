// The input readers: the refusal texts and the order in which the rules are tested, the exact and
// float conversions, shape, identity, MAX_DIM and the value-lookup key.
#include "reading/readers.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "exact/decimal_units.hpp"
#include "num/float_text.hpp"
#include "py/collections.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/work.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {
namespace readers_test {
namespace {

using py::PyResult;
using py::Value;

// The short builders fix the kind of each value as well as its number, because the readers treat
// the kinds differently: i(1) prints as 1, f(1.0) as 1.0, and b(true) is refused as a matrix entry
// though it equals 1. Most tests below are tables of such values, each with the text its reader
// must produce.
Value i(std::int64_t v) { return Value::int64(v); }
Value f(double v) { return Value::float64(v); }
Value b(bool v) { return Value::boolean(v); }
Value s(std::string_view text) { return py::make_str(text); }
Value none() { return Value::none(); }
Value list(std::initializer_list<Value> items = {}) { return py::make_list(std::vector<Value>(items)); }
Value tuple(std::initializer_list<Value> items = {}) { return py::make_tuple(std::vector<Value>(items)); }
// Divides two exact Rationals, so frac(1, 3) is one third without rounding. The denominator must
// not be zero.
Value frac(std::int64_t n, std::int64_t d) { return py::make_fraction(py::Rational(n) / py::Rational(d)); }
// Builds 10^k exactly. The tests use it on both sides of two borders: 10^20 no longer fits 64 bits
// but converts to a float, while 10^400 lies beyond the largest double, about 1.8 * 10^308.
Value ten_pow(unsigned long k) {
  py::Mpz z;
  mpz_ui_pow_ui(z.get(), 10, k);
  return py::int_normalise(std::move(z));
}
// rows x cols of Ints, each entry `entry`.
Value filled(std::size_t rows, std::size_t cols, const Value& entry = Value::int64(1)) {
  // Each row is a list of its own, so changing one would not change the others.
  std::vector<Value> out;
  for (std::size_t r = 0; r < rows; ++r) out.push_back(py::make_list(std::vector<Value>(cols, entry)));
  return py::make_list(std::move(out));
}
// A flat list of n ones, for cases where only the length matters.
Value ints(std::size_t n) { return py::make_list(std::vector<Value>(n, Value::int64(1))); }

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A success as its repr, a failure as its kind and message.
std::string describe(const PyResult& r) { return r ? py::py_repr(*r) : py::py_error_report(r.error()); }

// The limit is an argument of la_read_matrix, not something it assumes, so the cases pass it
// explicitly. The result is dereferenced without a test; MaxDim at the end of the file pins its
// value to 10.
Value max_dim() { return *la_get_max_dim(); }

// The fields after the name are the arguments of la_read_matrix in their order, without the
// symbol, which is "A" throughout. None for rows or cols means that count is not demanded.
struct MatrixCase {
  const char* name;
  Value value;
  Value square;
  Value rows;
  Value cols;
  Value limit;
  std::string expected;  // empty: accepted, and the result prints as the input does
};

// The order shows in inputs that break two rules at once, since only the first refusal is
// reported. Ragged text is called not rectangular, so shape comes before the entries; a 12 x 11
// matrix of NaN is called not finite, so the entries come before squareness; 11 x 12 is called not
// square, so squareness comes before the size limit. A new case that breaks several rules must
// expect the earliest one.
TEST(ReadMatrix, RulesInOrder) {
  const Value yes = b(true);
  const Value no = b(false);
  // A list holding one empty row counts as a 1 x 0 matrix: it is accepted as it stands, but it is
  // not square and does not have 2 columns. An empty outer list has no rows and is no matrix at
  // all. An integer too large for a float ends in Overflow, not in the refusal for entries that
  // are not finite.
  const MatrixCase cases[] = {
      {"empty list", list(), no, none(), none(), max_dim(), "Value(A must be a matrix (a list of rows))"},
      {"number", i(5), no, none(), none(), max_dim(), "Value(A must be a matrix (a list of rows))"},
      {"text", s("[[1]]"), no, none(), none(), max_dim(), "Value(A must be a matrix (a list of rows))"},
      {"row that is a number", list({list({i(1)}), i(2)}), no, none(), none(), max_dim(),
       "Value(A must be a matrix (a list of rows))"},
      {"only row empty", list({list()}), no, none(), none(), max_dim(), ""},
      {"only row empty, square", list({list()}), yes, none(), none(), max_dim(), "Value(A must be square)"},
      {"only row empty, two columns", list({list()}), no, none(), i(2), max_dim(), "Value(A must have 2 columns)"},
      {"ragged text is not rectangular", list({list({i(1), s("x")}), list({s("y")})}), no, none(), none(), max_dim(),
       "Value(A must be rectangular (rows of equal length))"},
      {"tuple of tuples", tuple({tuple({i(1), f(2.5)}), tuple({i(3), i(4)})}), yes, none(), none(), max_dim(),
       "[[1, 2.5], [3, 4]]"},
      {"Bool entry", list({list({i(1), b(true)})}), no, none(), none(), max_dim(),
       "Value(A must contain finite real numbers)"},
      {"NaN entry", list({list({f(kNan)})}), no, none(), none(), max_dim(), "Value(A must contain finite real numbers)"},
      {"infinite entry", list({list({f(-kInf)})}), no, none(), none(), max_dim(),
       "Value(A must contain finite real numbers)"},
      {"Fraction entry", list({list({frac(1, 2)})}), no, none(), none(), max_dim(),
       "Value(A must contain finite real numbers)"},
      {"Complex entry", list({list({Value::complex(1, 0)})}), no, none(), none(), max_dim(),
       "Value(A must contain finite real numbers)"},
      {"BigInt entry", list({list({ten_pow(30)})}), no, none(), none(), max_dim(), ""},
      {"BigInt beyond the float range", list({list({ten_pow(400)})}), no, none(), none(), max_dim(), "Overflow"},
      {"not square", filled(2, 3), yes, none(), none(), max_dim(), "Value(A must be square)"},
      {"square before rows", filled(2, 3), yes, i(2), none(), max_dim(), "Value(A must be square)"},
      {"wrong row count", filled(3, 3), yes, i(2), none(), max_dim(), "Value(A must have 2 rows)"},
      {"row count as a Float is written as one", filled(3, 3), yes, f(2.0), none(), max_dim(),
       "Value(A must have 2.0 rows)"},
      {"row count compared by value", filled(3, 3), yes, f(3.0), none(), max_dim(), ""},
      {"rows before columns", filled(3, 3), no, i(2), i(2), max_dim(), "Value(A must have 2 rows)"},
      {"wrong column count", filled(3, 3), no, i(3), i(2), max_dim(), "Value(A must have 2 columns)"},
      {"11 x 11", filled(11, 11), yes, none(), none(), max_dim(), "Value(A may have at most 10 rows and columns)"},
      {"3 x 11", filled(3, 11), no, none(), none(), max_dim(), "Value(A may have at most 10 rows and columns)"},
      {"10 x 10", filled(10, 10), yes, none(), none(), max_dim(), ""},
      {"11 x 12 read as square", filled(11, 12), yes, none(), none(), max_dim(), "Value(A must be square)"},
      {"NaN in a matrix of the wrong size", filled(12, 11, f(kNan)), yes, none(), none(), max_dim(),
       "Value(A must contain finite real numbers)"},
      {"no limit with 0", filled(12, 12), no, none(), none(), i(0), ""},
      {"no limit with None", filled(12, 12), yes, none(), none(), none(), ""},
      {"limit 6", filled(7, 7), yes, none(), none(), i(6), "Value(A may have at most 6 rows and columns)"},
      {"limit that cannot be compared", filled(1, 1), no, none(), none(), s("x"),
       "Type('<' not supported)"},
  };
  for (const auto& c : cases) {
    PyResult got = la_read_matrix(c.value, s("A"), c.square, c.rows, c.cols, c.limit);
    // The shortcut for accepted input works only where the input is already lists. The tuple case
    // spells out its text because the reader returns lists, which print with square brackets.
    EXPECT_EQ(describe(got), c.expected.empty() ? py::py_repr(c.value) : c.expected) << c.name;
  }
}

// The symbol goes into the message as given, so a longer name must come out whole in place of A.
TEST(ReadMatrix, NameIsWrittenAsAField) {
  EXPECT_EQ(describe(la_read_matrix(i(1), s("vectors"), b(false), none(), none(), max_dim())),
            "Value(vectors must be a matrix (a list of rows))");
}

// The result is new Lists holding the caller's entries; the caller's rows are not touched.
TEST(ReadMatrix, ResultIsANewCopyOfTheRows) {
  const Value row = list({f(1.5), i(2)});
  const Value input = list({row});
  PyResult got = la_read_matrix(input, s("A"), b(false), none(), none(), max_dim());
  ASSERT_TRUE(got) << describe(got);
  // Identity is compared here, not equality: the copy has the same contents as the input, so
  // comparing values could not tell the two apart.
  ASSERT_FALSE(py::same_record(*got, input));
  const Value& got_row = py::seq_record(*got).items[0];
  EXPECT_FALSE(py::same_record(got_row, row));
  // Emptying a row of the result is the direct proof that nothing is shared. If the reader had
  // reused the caller's row, the input would now print as [[]].
  py::seq_record(got_row).items.clear();
  EXPECT_EQ(py::py_repr(input), "[[1.5, 2]]");
}

// The fields follow the arguments of la_read_vector. Unlike in MatrixCase, the expected text is
// written out in each row, accepted input included.
struct VectorCase {
  const char* name;
  Value value;
  const char* symbol;
  Value length;
  Value min_length;
  Value max_length;
  std::string expected;
};

// Here too the doubly wrong inputs fix the order. A NaN beside a nested list is refused for its
// shape, not for the NaN, and an empty list with an exact length of 3 is told it needs at least 1
// entry, so the minimum is tested before the exact length.
TEST(ReadVector, RulesInOrder) {
  const VectorCase cases[] = {
      {"nested list", list({list({i(1), i(2)})}), "v", none(), i(1), none(), "Value(v must be a list of numbers)"},
      {"shape before finiteness", list({f(kNan), list()}), "v", none(), i(1), none(),
       "Value(v must be a list of numbers)"},
      {"number", f(1.0), "v", none(), i(1), none(), "Value(v must be a list of numbers)"},
      {"empty with minimum 1", list(), "v", none(), i(1), none(), "Value(v needs at least 1 entries)"},
      {"empty with minimum 0", list(), "data", none(), i(0), none(), "[]"},
      {"Bool entry", list({b(false)}), "v", none(), i(1), none(), "Value(v must contain finite real numbers)"},
      {"four entries, length 3", ints(4), "u", i(3), i(1), none(), "Value(u must have exactly 3 entries)"},
      {"empty, length 3: too short first", list(), "u", i(3), i(1), none(), "Value(u needs at least 1 entries)"},
      {"two entries, length 3", ints(2), "u", i(3), i(1), none(), "Value(u must have exactly 3 entries)"},
      {"1001 entries, at most 1000", ints(1001), "x", none(), i(2), i(1000),
       "Value(x allows at most 1000 entries)"},
      {"four entries, 2 to 3", ints(4), "u", none(), i(2), i(3), "Value(u allows at most 3 entries)"},
      {"one entry, at least 2", ints(1), "diag", none(), i(2), i(200), "Value(diag needs at least 2 entries)"},
      {"tuple becomes a list", tuple({i(1), f(2.5), ten_pow(20)}), "v", none(), i(1), none(),
       "[1, 2.5, 100000000000000000000]"},
      {"minimum None fails inside <", ints(2), "v", none(), none(), none(),
       "Type('<' not supported)"},
  };
  for (const auto& c : cases) {
    PyResult got = la_read_vector(c.value, s(c.symbol), c.length, c.min_length, c.max_length);
    EXPECT_EQ(describe(got), c.expected) << c.name;
  }
  // The other side of the 1001-entry case: a length equal to the maximum is still accepted.
  EXPECT_TRUE(la_read_vector(ints(1000), s("x"), none(), i(2), i(1000))) << "the largest bounded vector";
}

// The limit comparisons are counted operators: under a step limit they fail with the runtime's own
// error, unchanged.
TEST(Readers, LimitComparisonsCountWorkSteps) {
  const Value matrix = filled(2, 2);
  // The matrix is built before the counter is read, so its construction cannot enter the count.
  // The two steps are the comparisons of 2 rows and 2 columns with the limit; the square test,
  // though asked for, adds none.
  const std::uint64_t before = py::work_steps();
  ASSERT_TRUE(la_read_matrix(matrix, s("A"), b(true), none(), none(), max_dim()));
  EXPECT_EQ(py::work_steps() - before, 2u) << "rows, then columns";
  ASSERT_TRUE(la_read_vector(ints(3), s("v"), none(), i(1), i(5)));
  // Still measured from the first reading: 2 steps for the matrix and 2 for the vector make 4.
  EXPECT_EQ(py::work_steps() - before, 4u) << "minimum, then maximum";

  // The limit is set to the steps already taken, so the next counted comparison is the one that
  // goes over it.
  py::set_work_limit(py::work_steps());
  PyResult limited = la_read_matrix(matrix, s("A"), b(true), none(), none(), max_dim());
  // The limit is lifted and its flag cleared before the result is examined, so that neither can
  // affect describe or the tests that run after this one on the same thread.
  py::set_work_limit(UINT64_MAX);
  py::clear_work_limit_hit();
  EXPECT_EQ(describe(limited), "Unsupported(work limit)");
}

// Shared by the tests whose function needs no more than the value, or the value and a fixed name:
// the input and the text it must give.
struct ExactCase {
  const char* name;
  Value value;
  std::string expected;
};

// A float stands for the decimal it prints as, not for its binary value, so 0.1 becomes 1/10. The
// sum 0.1 + 0.2 prints as 0.30000000000000004, that is 30000000000000004 / 10^17, and dividing
// both by 4 gives the expected fraction. Negative zero loses its sign, as a fraction has only one
// zero.
TEST(MakeExact, ShortestDecimalValue) {
  const ExactCase cases[] = {
      {"0.1", f(0.1), "Fraction(1, 10)"},
      {"Int", i(2), "Fraction(2, 1)"},
      {"2.5", f(2.5), "Fraction(5, 2)"},
      {"1e-05", f(1e-05), "Fraction(1, 100000)"},
      {"1e16", f(1e16), "Fraction(10000000000000000, 1)"},
      {"0.1 + 0.2 keeps its seventeen digits", f(0.1 + 0.2), "Fraction(7500000000000001, 25000000000000000)"},
      {"negative zero", f(-0.0), "Fraction(0, 1)"},
      {"BigInt exactly", ten_pow(30), "Fraction(1000000000000000000000000000000, 1)"},
      {"Bool", b(true), "Value(x must contain finite real numbers)"},
      {"Fraction", frac(1, 3), "Value(x must contain finite real numbers)"},
      {"NaN", f(kNan), "Value(x must contain finite real numbers)"},
      {"Str", s("1"), "Value(x must contain finite real numbers)"},
      {"None", none(), "Value(x must contain finite real numbers)"},
      {"BigInt beyond the float range", ten_pow(400), "Overflow"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_make_exact(c.value, s("x"))), c.expected) << c.name;
  // An accepted value comes back as the float it was, not as a fraction.
  EXPECT_EQ(describe(la_check_finite(f(-2.5), s("x"))), "-2.5");
}

// The exact value of a Float is that of its repr text read as a Fraction, for doubles of every
// binade: subnormals, the extremes, integers past 2^53 and random bit patterns.
TEST(MakeExact, FloatsAreTheFractionsOfTheirReprTexts) {
  // The chosen values include the smallest subnormal of either sign, the smallest normal double
  // and the largest finite one, where a conversion is most likely to go wrong.
  std::vector<double> xs = {5e-324, -5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 1e22, 1e23,
                            9007199254740993.0, 0.3, -1e-300, 123456.789, 1.0 / 3.0, 6.02214076e23};
  // The seed is fixed and the standard defines this generator's sequence, so a failing value turns
  // up again on the next run.
  std::mt19937_64 random(42);
  while (xs.size() < 4000) {
    // Reading 64 random bits as a double spreads the samples evenly over the exponents, where
    // drawing from a numeric interval would favour the largest magnitudes. NaNs and infinities are
    // dropped, and the loop goes on until there are 4000 values with the listed ones.
    const double x = std::bit_cast<double>(random());
    if (std::isfinite(x)) xs.push_back(x);
  }
  for (double x : xs) {
    // The expected value takes another route: the float's text is parsed by the Fraction
    // constructor. Both sides are then compared as text, and the first mismatch ends the test and
    // names the float.
    const Value text = s(num::num_float_repr(x));
    const PyResult from_text = pyfrac::pyfrac_new(std::span<const Value>(&text, 1));
    ASSERT_EQ(describe(la_make_exact(f(x), s("x"))), describe(from_text)) << num::num_float_repr(x);
  }
}

// Rows given as tuples come back as lists. These functions take no name, so their refusals speak
// of input.
TEST(MakeExact, MatricesAndVectors) {
  const ExactCase cases[] = {
      {"matrix of lists and tuples", list({list({i(1), f(0.5)}), tuple({i(-2), f(1e-3)})}),
       "[[Fraction(1, 1), Fraction(1, 2)], [Fraction(-2, 1), Fraction(1, 1000)]]"},
      {"bad entry under the name input", list({list({i(1), b(true)})}),
       "Value(input must contain finite real numbers)"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_make_exact_matrix(c.value)), c.expected) << c.name;
  EXPECT_EQ(describe(la_make_exact_vector(tuple({f(0.25), i(3)}))), "[Fraction(1, 4), Fraction(3, 1)]");
  EXPECT_EQ(describe(la_make_exact_vector(list({s("1")}))), "Value(input must contain finite real numbers)");
}

// In decimal units: D 10^q is exactly the matrix la_make_exact_matrix makes, for random floats at
// every decimal order, Ints and zeros beside them; a matrix near 1 (or one of other kinds) keeps q = 0
// and is la_make_exact_matrix's own.
TEST(MakeExact, MatricesInDecimalUnitsAreTheExactMatrixOverAPowerOfTen) {
  std::mt19937_64 random(63);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<Value> rows;
    for (int r = 0; r < 3; ++r) {
      std::vector<Value> row;
      for (int c = 0; c < 3; ++c) {
        // One entry in eight, on average, is a small integer and one in eight is zero; the rest
        // are random doubles. Single matrices therefore mix very different magnitudes.
        const std::uint64_t pick = random() % 8;
        const double x = std::bit_cast<double>(random());
        // The remainder, 0 to 2000, is made signed before 1000 is taken away. Subtracting first
        // would wrap round in unsigned arithmetic for remainders below 1000. A bit pattern that is
        // not finite is replaced by -1.5e300, since the reader would refuse it.
        row.push_back(pick == 0 ? i(static_cast<std::int64_t>(random() % 2001) - 1000)
                      : pick == 1 ? f(0.0)
                      : std::isfinite(x) ? f(x)
                                         : f(-1.5e300));
      }
      rows.push_back(py::make_list(std::move(row)));
    }
    const Value matrix = py::make_list(std::move(rows));
    const auto units = la_make_exact_matrix_in_decimal_units(matrix);
    ASSERT_TRUE(units);
    const PyResult exact = la_make_exact_matrix(matrix);
    ASSERT_TRUE(exact);
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) {
        // These are references into the records held by units and exact, so both must outlive the
        // comparison.
        const py::Rational& d = py::fraction_value(py::seq_record(py::seq_record(units->matrix()).items[r]).items[c]);
        const py::Rational& e = py::fraction_value(py::seq_record(py::seq_record(*exact).items[r]).items[c]);
        py::Mpz power;
        // The GMP call takes an unsigned exponent, so the power is built from the size of q, and
        // the sign decides below whether to multiply or divide.
        mpz_ui_pow_ui(power.get(), 10, static_cast<unsigned long>(units->q() < 0 ? -units->q() : units->q()));
        const py::Rational p = py::Rational::from_mpz(power.get());
        // With q = 2 an entry 3/2 of D stands for 150, and with q = -2 for 3/200. The arithmetic
        // is on exact rationals, so equality needs no tolerance.
        ASSERT_TRUE((units->q() >= 0 ? d * p : d / p) == e) << describe(matrix) << " at " << r << ", " << c;
      }
  }
  // Near 1 is meant broadly: entries from 4e-20 to 3e20 in size still leave q at 0, and the matrix
  // must then print just as the plain exact one does.
  const Value near_one = list({list({f(1.5), i(2)}), list({f(-3e20), f(4e-20)})});
  const auto kept = la_make_exact_matrix_in_decimal_units(near_one);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->q(), 0);
  EXPECT_EQ(describe(kept->matrix()), describe(la_make_exact_matrix(near_one)));
  // The order is near that of the largest entry, so that D holds numbers near 1.
  const auto typed_at_1e300 = la_make_exact_matrix_in_decimal_units(list({list({f(1.234e300), i(5)})}));
  ASSERT_TRUE(typed_at_1e300);
  // The window leaves the exact choice of q open. At 298 the large entry becomes 123.4 and at 301
  // it becomes 0.1234. The 5 beside it becomes tiny, but as a fraction it loses nothing.
  EXPECT_GE(typed_at_1e300->q(), 298);
  EXPECT_LE(typed_at_1e300->q(), 301);
}

TEST(ReadSymmetricMatrix, ExactComparison) {
  // The very next double after 0.1, the smallest difference two entries can have there. It must be
  // refused, which shows that the comparison has no tolerance.
  const double above = std::nextafter(0.1, 1.0);
  // Entries are compared by value but returned with their own kinds, so an Int 2 matches a Float
  // 2.0 and both print as they were typed. The 11 x 11 matrix of ones is symmetric, so only the
  // size limit can refuse it.
  const ExactCase cases[] = {
      {"Int and Float match, entries unchanged", list({list({i(1), i(2)}), list({f(2.0), i(1)})}),
       "[[1, 2], [2.0, 1]]"},
      {"close but not equal", list({list({i(1), f(0.1)}), list({f(0.1000001), i(1)})}),
       "Value(A must be symmetric)"},
      {"neighbouring floats", list({list({i(1), f(0.1)}), list({f(above), i(1)})}), "Value(A must be symmetric)"},
      {"square is tested first", list({list({i(1), i(2)})}), "Value(A must be square)"},
      {"MAX_DIM applies", filled(11, 11), "Value(A may have at most 10 rows and columns)"},
      {"1 x 1", list({list({f(4.0)})}), "[[4.0]]"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_read_symmetric_matrix(c.value, s("A"))), c.expected) << c.name;
}

// The nesting is kept while tuples turn into lists, and a single number gives a single float. Text
// is read as a number if it spells one. An error deep inside a row becomes the result of the whole
// call.
TEST(ConvertToFloat, NestedAndScalar) {
  const ExactCase cases[] = {
      {"tuple with a list of a Fraction", tuple({i(1), list({frac(1, 2)})}), "[1.0, [0.5]]"},
      {"Int", i(3), "3.0"},
      {"BigInt", ten_pow(20), "1e+20"},
      {"Str literal", s("2.5"), "2.5"},
      {"empty", list(), "[]"},
      {"Complex", Value::complex(1, 1), "Type(a number is required)"},
      {"error inside a row", list({list({i(1), none()})}), "Type(a number is required)"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_convert_to_float(c.value)), c.expected) << c.name;
}

// A matrix gives (rows, columns), while a flat or empty list gives a tuple of one length. The two
// numbers fail differently because the argument's truth decides what is tried on it: 5 is indexed,
// while 0 is asked for its length.
TEST(GetShape, RowsAndColumnsOrLength) {
  const ExactCase cases[] = {
      {"empty", list(), "(0,)"},
      {"vector", list({i(1), i(2), i(3)}), "(3,)"},
      {"3 x 2", list({list({i(1), i(2)}), list({i(3), i(4)}), list({i(5), i(6)})}), "(3, 2)"},
      {"tuple rows", tuple({tuple({i(1)})}), "(1, 1)"},
      {"a true number", i(5), "Type(object is not subscriptable)"},
      {"a false number", i(0), "Type(object has no len())"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_get_shape(c.value)), c.expected) << c.name;
}

// As with range, a negative size gives an empty result and True counts as 1, but a Float is
// refused even when it is whole. The size 10^20 is an integer, so it fails for not fitting 64 bits
// and not for its kind.
TEST(MakeIdentity, ReadsItsSizeAsRangeDoes) {
  const ExactCase cases[] = {
      {"0", i(0), "[]"},
      {"negative", i(-3), "[]"},
      {"True", b(true), "[[1.0]]"},
      {"2", i(2), "[[1.0, 0.0], [0.0, 1.0]]"},
      {"Float", f(2.0), "Type(an integer is required)"},
      {"BigInt", ten_pow(20), "Unsupported(an integer beyond 64 bits)"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_make_identity(c.value)), c.expected) << c.name;
}

TEST(ValueKey, SortsIndicesByValue) {
  // The key is made while the cell is still empty and looks into it at each call, not when it is
  // made. The same key therefore fails at first and works once a list has been assigned. The cell
  // must outlive the key's use.
  py::Cell values;
  const Value key = la_make_value_key(values);
  const Value indices = list({i(0), i(1), i(2)});
  EXPECT_EQ(describe(py::py_sorted_key(indices, key, false)), "Other(NameError)") << "not yet assigned";
  py::py_cell_set(values, list({f(3.0), f(1.0), f(2.0)}));
  // The values are 3.0, 1.0 and 2.0, so the smallest is at index 1, then 2, then 0. The indices
  // are returned, not the values.
  EXPECT_EQ(describe(py::py_sorted_key(indices, key, false)), "[1, 2, 0]");
  EXPECT_EQ(describe(py::py_call(key, {})), "Type(an integer is required)")
      << "no argument reads k as None";
}

TEST(MaxDim, TenOnEveryThread) {
  EXPECT_EQ(describe(la_get_max_dim()), "10");
  std::string other;
  // The thread is joined before other is read, so the string is not touched by two threads at
  // once, and the expectation itself runs on the test's own thread.
  std::thread([&] { other = describe(la_get_max_dim()); }).join();
  EXPECT_EQ(other, "10");
}

}  // namespace
}  // namespace readers_test
}  // namespace qv::la
