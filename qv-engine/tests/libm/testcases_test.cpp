// The library against CPython's math test table (testdata/cpython/math_testcases.txt): every line's
// value to the ulp and its C exceptions (invalid, overflow, divide-by-zero) as flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "libm/libm.hpp"
#include "libm_test_support.hpp"
#include "math_testcases.hpp"

namespace qv::libm {
namespace testcases_test {
namespace {

using math_testcases::read_table;
using math_testcases::TableLine;
using testing::same_double;
using testing::show;
using testing::ulp_distance;

// The table's function names and the functions they test; a name missing here fails its lines.
struct TableFunction {
  std::string_view name;
  double (*function)(double);
};
constexpr TableFunction table_functions[] = {
    {"exp", libm_exp},     {"expm1", libm_expm1}, {"log", libm_log},     {"log2", libm_log2},
    {"log10", libm_log10}, {"log1p", libm_log1p}, {"sin", libm_sin},     {"cos", libm_cos},
    {"tan", libm_tan},     {"asin", libm_asin},   {"acos", libm_acos},   {"atan", libm_atan},
    {"sinh", libm_sinh},   {"cosh", libm_cosh},   {"tanh", libm_tanh},   {"asinh", libm_asinh},
    {"acosh", libm_acosh}, {"atanh", libm_atanh}, {"erf", libm_erf},     {"erfc", libm_erfc},
    {"gamma", libm_tgamma}, {"lgamma", libm_lgamma}, {"sqrt", libm_sqrt}, {"fabs", libm_fabs},
};

// The table's values are said to be correctly rounded, and so are ours: a line passes only with
// the very same double unless it is listed here with the distance the table's value is off by.
// No line is skipped.
struct Tolerance {
  std::string_view id;
  std::uint64_t ulps;
  std::string_view reason;
};
// 5.6e-309 is subnormal, so the double it reads as lies about 1e-15 (relatively) away from it; the
// table's gamma misses the gamma of that double, which is 1/x to the last bit here, by 8 ulps.
constexpr Tolerance tolerances[] = {
    {"gam0047", 8, "gamma of the subnormal 5.6e-309: the table's value is not correctly rounded"},
    {"gam0067", 8, "gamma of the subnormal -5.6e-309: the table's value is not correctly rounded"},
};

const Tolerance* tolerance_for(std::string_view id) {
  const auto it = std::ranges::find(tolerances, id, &Tolerance::id);
  return it == std::end(tolerances) ? nullptr : it;
}

TEST(LibmTable, MatchesCpythonMathTestcases) {
  std::vector<std::string> bad_lines;
  const std::vector<TableLine> lines = read_table(QV_TESTDATA_DIR "/cpython/math_testcases.txt", bad_lines);
  EXPECT_TRUE(bad_lines.empty()) << "unreadable line: " << bad_lines.front();
  // The file holds several hundred cases; far fewer means it was not found or not understood.
  ASSERT_GT(lines.size(), 400u);

  std::map<std::string, int> checked_per_function;
  for (const TableLine& line : lines) {
    SCOPED_TRACE(line.id + " " + line.function + "(" + line.argument_text + ")");
    const auto entry = std::ranges::find(table_functions, line.function, &TableFunction::name);
    if (entry == std::end(table_functions)) {
      ADD_FAILURE() << "no library function for " << line.function;
      continue;
    }
    const LibmResult got = libm_call(entry->function, line.argument);
    ++checked_per_function[line.function];

    const LibmFlags expected_flags{.invalid = line.has_flag("invalid"),
                                   .overflow = line.has_flag("overflow"),
                                   .divide_by_zero = line.has_flag("divide-by-zero")};
    EXPECT_EQ(got.flags.invalid, expected_flags.invalid);
    EXPECT_EQ(got.flags.overflow, expected_flags.overflow);
    EXPECT_EQ(got.flags.divide_by_zero, expected_flags.divide_by_zero);

    double value = got.value;
    double expected = line.expected;
    if (line.has_flag("ignore-sign")) {
      value = libm_fabs(value);
      expected = libm_fabs(expected);
    }
    if (std::isnan(expected) || std::isnan(value) || value == 0 || expected == 0) {
      // NaN must meet NaN, and a zero's sign is part of the result.
      EXPECT_TRUE(same_double(value, expected)) << "got " << show(value) << ", expected " << show(expected);
    } else {
      const Tolerance* tolerance = tolerance_for(line.id);
      EXPECT_LE(ulp_distance(value, expected), tolerance ? tolerance->ulps : 0)
          << "got " << show(value) << ", expected " << show(expected);
      if (tolerance) {
        // A tolerance that is no longer needed hides nothing, but says something untrue.
        EXPECT_GT(ulp_distance(value, expected), 0u) << "tolerance not needed: " << tolerance->reason;
      }
    }
  }

  // Every function the table tests was reached, so a misread name cannot pass silently.
  for (const char* function : {"erf", "erfc", "expm1", "gamma", "lgamma", "log1p", "log2"}) {
    EXPECT_GT(checked_per_function[function], 30) << function;
  }
}

}  // namespace
}  // namespace testcases_test
}  // namespace qv::libm
