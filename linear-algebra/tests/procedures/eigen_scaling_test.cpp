// Power-of-two scaling: which matrices are scaled and by what, exactness of the scaled entries, and
// the answers scaled back or refused with their size.
#include "procedures/eigen/eigen_scaling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "py/records.hpp"

namespace qv::la::eigen_scaling {
namespace eigen_scaling_test {
namespace {

using py::Value;

Value f(double v) { return Value::float64(v); }
Value list(std::initializer_list<Value> items) { return py::make_list(std::vector<Value>(items)); }
Value row_matrix(std::initializer_list<double> xs) {
  std::vector<Value> entries;
  for (double x : xs) entries.push_back(f(x));
  return list({py::make_list(std::move(entries))});
}

TEST(EigenScaling, ExponentOfTheLargestEntry) {
  struct Case {
    Value M;
    int want;
  };
  const Case cases[] = {
      // [1, 2^500): left alone.
      {row_matrix({1.0, 0.5}), 0},
      {row_matrix({-3.0, 1e-300}), 0},
      {row_matrix({0x1.fffffffffffffp499}), 0},
      // Below 1: the largest entry into [1, 2); from 2^500 on: into [2^499, 2^500).
      {row_matrix({0.75, -0.1}), -1},
      {row_matrix({1e-170, -3e-170}), -564},
      {row_matrix({0x1p500}), 1},
      {row_matrix({1.7e308}), 524},
      // A subnormal largest entry is brought into [1, 2) as well.
      {row_matrix({5e-324}), -1074},
      {row_matrix({1e-320, 3e-321}), -1064},
      // Nothing to scale by.
      {row_matrix({0.0, -0.0}), 0},
      {list({}), 0},
      // Exact kinds count by their value.
      {list({list({Value::int64(1) , py::make_fraction(py::Rational(1))})}), 0},
  };
  for (const Case& c : cases) {
    auto e = largest_exponent(c.M);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, c.want);
  }
  EXPECT_FALSE(largest_exponent(list({list({py::make_str("x")})})));
}

TEST(EigenScaling, ScaledEntriesAreExact) {
  auto scaled = scaled_matrix(list({list({f(3e-170), Value::int64(-5)}), list({Value::complex(1e200, -2e-200)})}), 100);
  ASSERT_TRUE(scaled);
  const auto& rows = py::seq_record(*scaled).items;
  EXPECT_EQ(py::seq_record(rows[0]).items[0].float_value(), 3e-170 * 0x1p100);
  EXPECT_EQ(py::seq_record(rows[0]).items[1].float_value(), -5 * 0x1p100);
  EXPECT_EQ(py::seq_record(rows[1]).items[0].re(), 1e200 * 0x1p100);
  EXPECT_EQ(py::seq_record(rows[1]).items[0].im(), -2e-200 * 0x1p100);
  // A subnormal matrix is scaled past 2^1023 exactly.
  auto subnormal = scaled_matrix(list({list({f(5e-324), f(-3e-321)})}), 1074);
  ASSERT_TRUE(subnormal);
  EXPECT_EQ(py::seq_record(py::seq_record(*subnormal).items[0]).items[0].float_value(), 1.0);
  EXPECT_EQ(py::seq_record(py::seq_record(*subnormal).items[0]).items[1].float_value(), -607.0);
  // k = 0 hands back the same value, unconverted.
  const Value ints = list({list({Value::int64(7)})});
  auto same = scaled_matrix(ints, 0);
  ASSERT_TRUE(same);
  EXPECT_TRUE(py::seq_record(py::seq_record(*same).items[0]).items[0].is(py::ValueKind::Int));
}

TEST(EigenScaling, AnswersScaledBackOrRefusedWithTheirSize) {
  const std::string above = "with these inputs, x comes out at about 2.7e308, larger than the largest number this "
                            "program can represent (about 1.8e308)";
  const std::string below = "with these inputs, x comes out at about 1e-332, smaller than the smallest number this "
                            "program can represent (about 5e-324): it is effectively zero";
  struct Case {
    const char* name;
    std::vector<double> values;
    int k;
    std::string refusal;  // empty: answered as values * 2^k
  };
  const Case cases[] = {
      {"within range", {1.5, -0.25}, 600, ""},
      {"zero stays zero", {0.0, 1.0}, -1000, ""},
      {"a small entry beside a representable largest one", {1e-30, 1.0}, -1000, ""},
      {"one entry beyond the floats", {1.0, 3.0}, 1023, above},
      {"the largest subnormal on a scale below 2^-970", {1e-17, 1.0}, -1100 + 40, ""},
      {"the largest nearest 0 on a scale below 2^-970", {1e-17, 1.0}, -1100, below},
      // Relative to a problem of size 2^-965 these are below rounding: shown as computed.
      {"below the normal floats and below the rounding", {1e-20, 1e-18}, -965, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Value> xs;
    for (double x : c.values) xs.push_back(f(x));
    auto got = unscaled_answers(py::make_list(std::move(xs)), c.k, "x");
    if (!c.refusal.empty()) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message, c.refusal);
      continue;
    }
    ASSERT_TRUE(got);
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(py::seq_record(*got).items[i].float_value(), c.values[i] * std::pow(2.0, c.k));
  }
  auto pair = unscaled_answer(Value::complex(1.5, -2.5), 1023, "z");
  ASSERT_FALSE(pair);
  EXPECT_EQ(pair.error().message, "with these inputs, z comes out at about 2.2e308, larger than the largest number this "
                                  "program can represent (about 1.8e308)");
}

}  // namespace
}  // namespace eigen_scaling_test
}  // namespace qv::la::eigen_scaling
