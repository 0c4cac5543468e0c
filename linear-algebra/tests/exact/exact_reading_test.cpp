// Integer rows formed straight from Floats and Ints against the same rows through their rationals:
// entry by entry the same rational in both readings, for the numbers whose bits or digits are
// awkward (signed zeros, subnormals, the ends of the range, long digit strings, the extreme Ints),
// and nothing for what only the rationals' road reads or refuses.
#include "exact/exact_reading.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "py/exact.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace exact_reading_test {
namespace {

using py::Value;

Value rows_of(const std::vector<std::vector<Value>>& rows) {
  std::vector<Value> out;
  for (const auto& row : rows) out.push_back(py::make_list(row));
  return py::make_list(std::move(out));
}

TEST(ExactReading, NumberRowsAreTheRationalRowsOnACommonDenominator) {
  const double smallest = std::numeric_limits<double>::denorm_min();
  const std::vector<Value> awkward = {
      Value::float64(0.0),     Value::float64(-0.0),     Value::float64(0.1),    Value::float64(-2.5),
      Value::float64(1e-5),    Value::float64(123456789012345678.0),          Value::float64(0.30000000000000004),
      Value::float64(smallest), Value::float64(-2.2250738585072014e-308),     Value::float64(1.7976931348623157e308),
      Value::float64(1e300),   Value::float64(-1e-300),  Value::float64(7.0),    Value::int64(0),
      Value::int64(-12),       Value::int64(std::numeric_limits<std::int64_t>::min()),
      Value::int64(std::numeric_limits<std::int64_t>::max()),
  };
  // Each number alone, beside 0.5 (a denominator of 2 against the rest's), and all of them in rows
  // of three.
  std::vector<Value> matrices;
  for (const Value& x : awkward) {
    matrices.push_back(rows_of({{x}}));
    matrices.push_back(rows_of({{x, Value::float64(0.5)}, {Value::float64(-0.125), x}}));
  }
  std::vector<std::vector<Value>> all;
  for (std::size_t k = 0; k + 2 < awkward.size(); k += 3) all.push_back({awkward[k], awkward[k + 1], awkward[k + 2]});
  matrices.push_back(rows_of(all));
  for (const FloatReading reading : {FloatReading::kBinary, FloatReading::kShortestDecimal}) {
    for (const Value& m : matrices) {
      const std::optional<IntegerRows> direct = la_number_rows_on_common_denominator(m, reading);
      const std::optional<ExactRows> exact = la_exact_rows(m, reading);
      ASSERT_TRUE(direct && exact);
      const IntegerRows through = la_on_common_denominator(*exact);
      ASSERT_EQ(direct->num.size(), through.num.size());
      ASSERT_GT(mpz_sgn(direct->den.get()), 0);
      for (std::size_t i = 0; i < through.num.size(); ++i) {
        ASSERT_EQ(direct->num[i].size(), through.num[i].size());
        for (std::size_t j = 0; j < through.num[i].size(); ++j) {
          // a / d = b / e exactly when a e = b d.
          py::Mpz left, right;
          mpz_mul(left.get(), direct->num[i][j].get(), through.den.get());
          mpz_mul(right.get(), through.num[i][j].get(), direct->den.get());
          EXPECT_EQ(mpz_cmp(left.get(), right.get()), 0)
              << (reading == FloatReading::kBinary ? "binary" : "decimal") << " entry " << i << ", " << j;
        }
      }
    }
  }
}

TEST(ExactReading, NumberRowsReadOnlyListsOfFloatsAndInts) {
  const Value one = Value::float64(1.0);
  const struct {
    std::string name;
    Value rows;
  } cases[] = {
      {"a Bool", rows_of({{one, Value::boolean(true)}})},
      {"a NaN", rows_of({{Value::float64(std::numeric_limits<double>::quiet_NaN())}})},
      {"an infinity", rows_of({{Value::float64(-std::numeric_limits<double>::infinity())}})},
      {"a Fraction", rows_of({{py::make_fraction(py::Rational(3))}})},
      {"rows of two lengths", rows_of({{one, one}, {one}})},
      {"empty rows", rows_of({{}, {}})},
      {"no rows", py::make_list({})},
      {"a row that is a Tuple", py::make_list({py::make_tuple({one})})},
      {"a column of numbers", py::make_list({one, one})},
  };
  for (const auto& c : cases)
    for (const FloatReading reading : {FloatReading::kBinary, FloatReading::kShortestDecimal})
      EXPECT_FALSE(la_number_rows_on_common_denominator(c.rows, reading)) << c.name;
}

}  // namespace
}  // namespace exact_reading_test
}  // namespace qv::la
