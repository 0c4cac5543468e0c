// math_wrap_lines: where the window's wrapped texts break.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "math/math.hpp"

namespace qv::math {
namespace {

// Lines break at blanks, at line breaks and (for compact JSON) after commas, never inside a number:
// each character is one unit wide here.
TEST(MathWrap, TextsWrapOnlyBetweenWordsAndElements) {
  const auto unit = [](char32_t) { return 1.0f; };
  struct Case {
    const char* name;
    std::string_view text;
    float width;
    bool after_commas;
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {"fits", "R = [[5, 2.2]]", 20.0f, false, {"R = [[5, 2.2]]"}},
      {"a number is never split after its point", "is [[-0.338719, 0.5]] here", 14.0f, false,
       {"is", "[[-0.338719,", "0.5]] here"}},
      {"blanks at the break are dropped", "ab   cd", 3.0f, false, {"ab", "cd"}},
      {"a line break ends a line", "ab\ncd ef", 10.0f, false, {"ab", "cd ef"}},
      {"a final line break opens no line", "ab\n", 10.0f, false, {"ab"}},
      {"a word wider than a line is cut", "abcdefgh ij", 3.0f, false, {"abc", "def", "gh", "ij"}},
      {"compact JSON breaks after its commas", "[0.125,-0.5,2.0]", 8.0f, true, {"[0.125,", "-0.5,", "2.0]"}},
      {"without commas allowed it is cut where it fills", "[0.125,-0.5]", 8.0f, false, {"[0.125,-", "0.5]"}},
      {"empty", "", 5.0f, false, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(math_wrap_lines(c.text, c.width, c.after_commas, unit), c.lines);
  }
  // The unit vector of 3000 entries, at any width: every line ends at a blank or at the end.
  std::string vector = "The unit vector is [";
  for (int i = 0; i < 3000; ++i) vector += (i > 0 ? ", " : "") + std::string("0.0182574");
  vector += "].";
  for (const float width : {17.0f, 40.0f, 83.0f}) {
    const std::vector<std::string_view> lines = math_wrap_lines(vector, width, false, unit);
    for (std::string_view line : lines) {
      const std::size_t end = static_cast<std::size_t>(line.data() - vector.data()) + line.size();
      EXPECT_TRUE(end == vector.size() || vector[end] == ' ') << "a line ends inside \"" << line << "\"";
      EXPECT_LE(line.size(), static_cast<std::size_t>(width));
    }
  }
}

}  // namespace
}  // namespace qv::math
