// The two joins of a check's float measures and its exact judge: which residual each gives, when
// the exact judge is asked at all, and the work limit passing through untouched.
#include "procedures/common/exact_judge.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <optional>

#include "py/error.hpp"

namespace qv::la {
namespace {

py::PyResult residual(double r) { return py::Value::float64(r); }
py::PyResult failed(py::PyError error) { return std::unexpected(std::move(error)); }

// Each case: the float measures' result, the exact judge's, and each policy's residual (NaN for an
// error passed on) and whether it asked the exact judge.
TEST(ExactJudge, EachPolicyJoinsFloatsAndExactOneWay) {
  const double kError = -1.0;
  const struct {
    const char* name;
    py::PyResult floats;
    py::PyResult exact;
    double else_exact;
    bool else_asks;
    double and_exact;
  } cases[] = {
      {"floats confirm, exact agrees", residual(1e-12), residual(1e-16), 1e-12, false, 1e-12},
      {"floats confirm, exact sees a fault", residual(1e-12), residual(1e-6), 1e-12, false, 1e-6},
      {"floats cannot confirm, exact confirms", residual(1e-3), residual(1e-16), 1e-16, true, 1e-16},
      {"floats fail to measure, exact confirms", failed(py::overflow_error()), residual(1e-16), 1e-16, true, 1e-16},
      {"the exact judge fails", residual(1e-3), failed(py::value_error("x")), kError, true, kError},
      {"the work limit passes through", failed(py::unsupported_error("limit")), residual(0.0), kError, false, kError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool asked = false;
    const ExactJudge judge = [&] {
      asked = true;
      return c.exact;
    };
    const py::PyResult else_exact = la_floats_else_exact(c.floats, judge);
    EXPECT_EQ(asked, c.else_asks);
    EXPECT_EQ(else_exact ? else_exact->float_value() : kError, c.else_exact);
    asked = false;
    const py::PyResult and_exact = la_floats_and_exact(c.floats, judge);
    EXPECT_EQ(asked, c.floats || c.floats.error().kind != py::PyErrorKind::Unsupported);
    EXPECT_EQ(and_exact ? and_exact->float_value() : kError, c.and_exact);
  }
  // The work limit's own error, not another, is what escapes.
  const py::PyResult limited = la_floats_and_exact(failed(py::unsupported_error("limit")), [] { return residual(0); });
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().kind, py::PyErrorKind::Unsupported);
}

}  // namespace
}  // namespace qv::la
