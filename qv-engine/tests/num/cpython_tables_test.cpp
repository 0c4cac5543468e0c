// The number texts against CPython's own reference tables in the test data: repr round trips
// of hard literals, and the "%r" and "g" lines of its formatting cases.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "num/float_text.hpp"
#include "num/parse_float.hpp"

namespace qv::num {
namespace cpython_tables_test {
namespace {

const std::string kTableDir = std::string(QV_TESTDATA_DIR) + "/cpython/";

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

int significant_digits(std::string_view repr) {
  int digits = 0;
  bool leading = true;
  for (const char c : repr.substr(0, repr.find('e'))) {
    if (c < '0' || c > '9' || (leading && c == '0')) continue;
    leading = false;
    ++digits;
  }
  return digits;
}

// Each literal, read and printed, must read back as the same double (its sign included), with no
// more digits than a double ever needs.
TEST(NumCpythonTablesTest, FloatingPointsReprRoundTrips) {
  std::ifstream in(kTableDir + "floating_points.txt");
  ASSERT_TRUE(in) << "missing " << kTableDir << "floating_points.txt";
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    const std::string_view literal = trim(std::string_view(line).substr(0, line.find('#')));
    if (literal.empty()) continue;
    const std::optional<double> value = coerce_parse_float(literal);
    ASSERT_TRUE(value.has_value()) << literal;
    const std::string repr = num_float_repr(*value);
    const std::optional<double> back = coerce_parse_float(repr);
    ASSERT_TRUE(back.has_value()) << literal << " printed as " << repr;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(*value))
        << literal << " printed as " << repr;
    EXPECT_LE(significant_digits(repr), 17) << literal << " printed as " << repr;
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

// The presentations of the table that no number text of ours offers; their lines are skipped.
struct SkippedKind {
  char conversion;
  const char* reason;
};

constexpr SkippedKind kSkippedKinds[] = {
    {'#', "the alternate form (a point and trailing zeros always kept) is not offered"},
    {'f', "the fixed-point presentation is not offered"},
    {'e', "the exponent presentation with a fixed digit count is not offered"},
};

// The index in kSkippedKinds of the kind a format belongs to, or nothing when we check it.
std::optional<std::size_t> skipped_kind(std::string_view format) {
  for (std::size_t i = 0; i < std::size(kSkippedKinds); ++i) {
    if (format.find(kSkippedKinds[i].conversion) != std::string_view::npos) return i;
  }
  return std::nullopt;
}

// Lines "format input -> output", "--" comments. "%r" is repr; "%.Ng" is "g" with precision N
// (N = 0 among them, which we take as 1 just as Python does) and "%g" precision 6.
TEST(NumCpythonTablesTest, FormatFloatCases) {
  std::ifstream in(kTableDir + "formatfloat_testcases.txt");
  ASSERT_TRUE(in) << "missing " << kTableDir << "formatfloat_testcases.txt";
  int checked_repr = 0;
  int checked_sig = 0;
  int skipped[std::size(kSkippedKinds)] = {};
  for (std::string line; std::getline(in, line);) {
    const std::string_view text = trim(line);
    if (text.empty() || text.starts_with("--")) continue;
    const auto space = text.find(' ');
    const auto arrow = text.find(" -> ");
    ASSERT_TRUE(space != std::string_view::npos && arrow != std::string_view::npos && space < arrow) << text;
    const std::string_view format = text.substr(0, space);
    const std::string_view input = trim(text.substr(space, arrow - space));
    const std::string_view expected = text.substr(arrow + 4);
    if (const auto kind = skipped_kind(format)) {
      ++skipped[*kind];
      continue;
    }

    const std::optional<double> x = coerce_parse_float(input);
    ASSERT_TRUE(x.has_value()) << text;
    if (format == "%r") {
      EXPECT_EQ(num_float_repr(*x), expected) << text;
      ++checked_repr;
    } else if (format.starts_with("%") && format.ends_with("g")) {
      unsigned precision = 6;
      if (format.starts_with("%.")) {
        const std::string_view digits = format.substr(2, format.size() - 3);
        ASSERT_EQ(std::from_chars(digits.data(), digits.data() + digits.size(), precision).ptr,
                  digits.data() + digits.size())
            << text;
      }
      EXPECT_EQ(num_format_sig(precision, *x), expected) << text;
      ++checked_sig;
    } else {
      ADD_FAILURE() << "a kind of line this test does not know: " << text;
    }
  }
  EXPECT_GT(checked_repr, 20);
  EXPECT_GT(checked_sig, 60);
  for (std::size_t i = 0; i < std::size(kSkippedKinds); ++i) {
    RecordProperty(std::string("skipped_") + kSkippedKinds[i].conversion,
                   std::to_string(skipped[i]) + " lines: " + kSkippedKinds[i].reason);
  }
}

}  // namespace
}  // namespace cpython_tables_test
}  // namespace qv::num
