// The math module against CPython's own table (testdata/cpython/math_testcases.txt), through
// pymath_call as the procedures call it: every line's value within the tolerance CPython's test
// gives that function, and its C flags as the module's errors (invalid and divide-by-zero as
// "math domain error", overflow as Overflow). No line is skipped: the module's deliberate
// differences from Python (fsum's NaN for infinities, cmath.sqrt's refused special values, the
// error texts) lie outside the functions this table covers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "math_testcases.hpp"
#include "pymath/math.hpp"
#include "pymath_test_support.hpp"

namespace qv::pymath {
namespace testcases_test {
namespace {

using namespace test;
using math_testcases::read_table;
using math_testcases::TableLine;

// CPython's test accepts a result within ulps of the table's value, or within an absolute
// distance. The functions that pass the maths library's value through are held to the last bit
// instead: that library is correctly rounded, and so is the table. gamma and lgamma keep
// CPython's own bounds, since their method (the same as CPython's) is not correctly rounded.
struct Tolerance {
  std::uint64_t ulps = 0;
  double absolute = 0.0;
};
Tolerance tolerance_for(const TableLine& line) {
  if (line.function == "gamma") return {20, 0.0};
  if (line.function == "lgamma") return {5, 1e-15};
  return {};
}

// The expected outcome as the math module states it.
PyResult expected_result(const TableLine& line) {
  if (line.has_flag("invalid") || line.has_flag("divide-by-zero")) return domain_error();
  if (line.has_flag("overflow")) return overflow();
  return f(line.expected);
}

TEST(PymathTable, MatchesCpythonMathTestcases) {
  std::vector<std::string> unreadable;
  const std::vector<TableLine> lines = read_table(QV_TESTDATA_DIR "/cpython/math_testcases.txt", unreadable);
  EXPECT_TRUE(unreadable.empty()) << "unreadable line: " << unreadable.front();
  // The file holds several hundred cases; far fewer means it was not found or not understood.
  ASSERT_GT(lines.size(), 400u);

  std::map<std::string, int> checked;
  for (const TableLine& line : lines) {
    SCOPED_TRACE(line.id + " " + line.function + "(" + line.argument_text + ")");
    const PyResult got = pymath_call(line.function, f(line.argument));
    const PyResult want = expected_result(line);
    ++checked[line.function];
    if (!want || !got || std::isnan(want->float_value()) || std::isinf(want->float_value()) ||
        want->float_value() == 0) {
      // Errors match by variant and message; NaNs, infinities and zeros (with their sign) exactly.
      ASSERT_FALSE(line.has_flag("ignore-sign")) << "no line of the table uses it";
      EXPECT_TRUE(same_result(got, want));
      continue;
    }
    ASSERT_TRUE(got->is(ValueKind::Float)) << describe(got);
    const double value = got->float_value();
    const double expected = want->float_value();
    const Tolerance tolerance = tolerance_for(line);
    const bool close = std::isfinite(value) && (ulp_distance(value, expected) <= tolerance.ulps ||
                                                std::fabs(value - expected) <= tolerance.absolute);
    EXPECT_TRUE(close) << "got " << show_double(value) << ", expected " << show_double(expected) << ", "
                       << (std::isfinite(value) ? ulp_distance(value, expected) : 0) << " ulps apart";
  }

  // Every function the table covers is one of the module's, and was reached: a misread name
  // cannot pass silently.
  for (const char* function : {"erf", "erfc", "expm1", "gamma", "lgamma", "log1p", "log2"}) {
    EXPECT_GT(checked[function], 30) << function;
  }
  EXPECT_EQ(checked.size(), 7u);
}

}  // namespace
}  // namespace testcases_test
}  // namespace qv::pymath
