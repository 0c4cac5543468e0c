// Coefficient lists, Horner evaluation and derivative lists: the reader's refusals in their order,
// the leading-zero drop, float results and kinds, and the steps the evaluation counts.
#include "procedures/numerical/polynomials.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace polynomials_test {
namespace {

using py::PyResult;
using py::Value;

Value i(std::int64_t v) { return Value::int64(v); }
Value f(double v) { return Value::float64(v); }
Value list(std::initializer_list<Value> items = {}) { return py::make_list(std::vector<Value>(items)); }
Value ints(std::size_t n, std::int64_t v) { return py::make_list(std::vector<Value>(n, Value::int64(v))); }
std::string describe(const PyResult& r) { return r ? py::py_repr(*r) : py::py_error_report(r.error()); }

TEST(Polynomials, ReadCoefficients) {
  struct Case {
    const char* name;
    Value value;
    std::string want;
  };
  const Case cases[] = {
      {"leading zeros dropped", list({i(0), i(0), i(1), i(2)}), "[1, 2]"},
      {"all zeros keep one", list({i(0), f(0.0), f(-0.0)}), "[-0.0]"},
      {"floats kept as floats", list({f(2.0), f(-6.0)}), "[2.0, -6.0]"},
      {"thirteen entries", ints(13, 1), describe(ints(13, 1))},
      {"fourteen, even with a leading zero", [] {
         auto v = ints(14, 1);
         py::seq_record(v).items[0] = Value::int64(0);
         return v;
       }(),
       "Value(coefficients allows at most 13 entries)"},
      {"empty", list(), "Value(coefficients needs at least 1 entries)"},
      {"nested", list({list({i(1), i(2)}), i(3)}), "Value(coefficients must be a list of numbers)"},
      {"a NaN", list({i(1), f(NAN)}), "Value(coefficients must contain finite real numbers)"},
      {"a bool", list({Value::boolean(true)}), "Value(coefficients must contain finite real numbers)"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(la_read_coefficients(c.value, py::make_str("coefficients"))), c.want) << c.name;
}

TEST(Polynomials, EvaluateAndDifferentiate) {
  EXPECT_EQ(describe(la_eval_polynomial(list({i(1), i(2)}), i(3))), "5.0");
  EXPECT_EQ(describe(la_eval_polynomial(list(), i(3))), "0.0");
  EXPECT_EQ(describe(la_eval_polynomial(list({i(1), i(0), i(0)}), f(0.1))), "0.010000000000000002");
  // Nothing is tested: the first step 0.0 * inf is already NaN.
  EXPECT_EQ(describe(la_eval_polynomial(list({i(1), i(0)}), f(HUGE_VAL))), "nan");
  EXPECT_EQ(describe(la_derivative_coefficients(list({i(1), i(0), i(-2), i(-5)}))), "[3, 0, -2]");
  EXPECT_EQ(describe(la_derivative_coefficients(list({f(2.0), f(1.0)}))), "[2.0]");
  EXPECT_EQ(describe(la_derivative_coefficients(list({i(5)}))), "[0.0]");
}

// Horner's scheme costs one * and one + per coefficient; the derivative list one - and one * per entry.
TEST(Polynomials, CountedSteps) {
  const auto before = py::work_steps();
  ASSERT_TRUE(la_eval_polynomial(list({i(1), i(2), i(3)}), i(2)));
  EXPECT_EQ(py::work_steps() - before, 6u);
  const auto mid = py::work_steps();
  ASSERT_TRUE(la_derivative_coefficients(list({i(1), i(2), i(3)})));
  EXPECT_EQ(py::work_steps() - mid, 5u);  // len - 1, then (n - i) and c * (n - i) twice
}

}  // namespace
}  // namespace polynomials_test
}  // namespace qv::la
