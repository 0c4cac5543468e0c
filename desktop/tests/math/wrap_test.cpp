// math_wrap_lines: where the window's wrapped texts break.
#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "math/math.hpp"
#include "text_matches.hpp"

namespace qv::math {
namespace wrap_test {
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
      {"a complex number stays whole", "are 0.5 - 0.176777i and 2 + 1e-05i", 18.0f, false,
       {"are", "0.5 - 0.176777i", "and 2 + 1e-05i"}},
      {"so it does in a list", "[-0.5 + 0.5i, 0.5 - infi]", 14.0f, false, {"[-0.5 + 0.5i,", "0.5 - infi]"}},
      {"a complex number wider than a line breaks at its own blanks", "x 0.5 - 0.176777i", 10.0f, false,
       {"x", "0.5 -", "0.176777i"}},
      {"a sign between words is no complex number", "rows 2 - 3 in", 7.0f, false, {"rows 2", "- 3 in"}},
      {"nor is a word ending in i", "2 + pi", 4.0f, false, {"2 +", "pi"}},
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

// Every number of an explanation, a real one or a complex "a + bi", as byte ranges of the text.
std::vector<std::pair<std::size_t, std::size_t>> numbers_of(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const auto& match : text_matches::find_all(
           text, R"(-?(inf|nan|[0-9]+(\.[0-9]+)?(e[+-][0-9]+)?)( [+-] (inf|nan|[0-9]+(\.[0-9]+)?(e[+-][0-9]+)?)i)?)"))
    ranges.emplace_back(match.position, match.position + match.length);
  return ranges;
}

// The explanation card's text in its own font, at every width a card takes from a narrow window to
// a wide one: no line starts inside a number. The worked examples' explanations, and sentences as
// the eigenvalue and root capabilities write complex results.
TEST(MathWrap, NoNumberOfAnExplanationIsSplitAtAnyCardWidth) {
  std::vector<std::string> texts = {
      "The eigenvalues of [[0.5, -0.25], [0.125, 0.5]] are [0.5 - 0.176777i, 0.5 + 0.176777i], so its "
      "spectral radius is 0.53033.",
      "The roots of the polynomial are -0.5 + 0.866025i and -0.5 - 0.866025i, both of modulus 1.",
      "The eigenvalues of the 2 x 2 matrix [[1e-05, -2], [3, 1e-05]] are 1e-05 + 2.44949i and 1e-05 - 2.44949i.",
  };
  std::ifstream file(QV_WORKED_EXPLANATIONS);
  ASSERT_TRUE(file) << QV_WORKED_EXPLANATIONS;
  for (std::string line; std::getline(file, line);) texts.push_back(line.substr(line.find('\t') + 1));
  ASSERT_GT(texts.size(), 80u);

  const HeadlessGui gui;
  ImGui::PushFont(math_font(FontFamily::Proportional, 14.5f));
  for (const std::string& text : texts) {
    const auto numbers = numbers_of(text);
    for (int width = 150; width <= 800; ++width) {
      for (std::string_view line : math_wrap_lines_in_font(text, static_cast<float>(width), false)) {
        const auto at = static_cast<std::size_t>(line.data() - text.data());
        for (const auto& [begin, end] : numbers)
          ASSERT_FALSE(at > begin && at < end) << "at " << width << " px a line starts inside \""
                                               << text.substr(begin, end - begin) << "\" of: " << text;
      }
    }
  }
  ImGui::PopFont();
}

}  // namespace
}  // namespace wrap_test
}  // namespace qv::math
