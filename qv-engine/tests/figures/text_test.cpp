// Figure texts: shortening counted in characters, case changes and the trailing parenthetical.
#include "figures/text.hpp"

#include <gtest/gtest.h>

namespace qv::figures {
namespace text_test {
namespace {

TEST(FiguresText, TruncateAndKeepTail) {
  struct Case {
    std::string_view text;
    std::size_t n;
    std::string_view truncated;
  };
  const std::string greek = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "\xCE\xB1";
    return s;
  }();
  const Case cases[] = {
      {"abcdefghij", 10, "abcdefghij"},
      {"abcdefghij", 9, "abcdef..."},
      {greek, 48, greek},
      {"abcd efgh", 8, "abcd..."},
      // The first n - 3 characters are kept wherever they end, inside a word or a number.
      {"The coefficients of the characteristic polynomial", 30, "The coefficients of the cha..."},
      {"x = [1.234, 2.5, 3.75]", 16, "x = [1.234, 2..."},
      {"[[2, 0, 1], [1, 3, 2], [1, 1, 1]]", 28, "[[2, 0, 1], [1, 3, 2], [1..."},
      {"\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5", 4, "\xCE\xB1..."},
      {"", 4, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_truncate(c.text, c.n), c.truncated) << c.text << " " << c.n;

  EXPECT_EQ(figures_keep_tail("column_total", 8), ".._total");
  EXPECT_EQ(figures_keep_tail("row", 8), "row");
  EXPECT_EQ(figures_keep_tail("\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4", 3), "..\xCE\xB4");
}

// A value written as a list is cut after a whole item, and every bracket still open is closed, in
// at most n characters; a text with no item that fits so is cut as any other text.
TEST(FiguresText, ListsAreCutAfterAWholeItem) {
  const struct {
    const char* text;
    std::size_t n;
    const char* truncated;
  } cases[] = {
      {"[[0, 1, 0, 2], [1, 3, 1, 0], [0, 1, 4, 1], [2, 0, 1, 5]]", 28, "[[0, 1, 0, 2], [1, 3, ...]]"},
      {"[[2, 0, 1], [1, 3, 2], [1, 1, 1]]", 28, "[[2, 0, 1], [1, 3, 2], ...]"},
      {"x = [1.234, 2.5, 3.75]", 16, "x = [1.234, ...]"},
      {"1, -3, 2.5, 7, 11, 13, 17, 19, 23", 16, "1, -3, 2.5, ..."},
      {"[[1], [2]]", 28, "[[1], [2]]"},
      {"[123456789012345678901234567890]", 12, "[...]"},
      {"123456789012345678901234567890", 12, "123456789..."},
  };
  for (const auto& c : cases) {
    const std::string cut = figures_truncate_items(c.text, c.n);
    EXPECT_EQ(cut, c.truncated) << c.text << " " << c.n;
    EXPECT_LE(cut.size(), c.n) << c.text;
  }
}

TEST(FiguresText, CaseChanges) {
  struct Case {
    std::string_view in;
    std::string_view capitalized;
    std::string_view sentence;
  };
  const Case cases[] = {
      {"", "", ""},
      {"determinant of A", "Determinant of A", "determinant of A"},
      {"Determinant of A", "Determinant of A", "determinant of A"},
      {"\xC3\xA9lan", "\xC3\x89lan", "\xC3\xA9lan"},
      {"\xC3\x89l", "\xC3\x89l", "\xC3\xA9l"},
      {"1st", "1st", "1st"},
      {"Id", "Id", "id"},
      {"LU factors", "LU factors", "LU factors"},
      {"A", "A", "A"},
      {"L2 norm", "L2 norm", "L2 norm"},
      {"Determinant, scaled", "Determinant, scaled", "Determinant, scaled"},
      {" Determinant", " Determinant", " Determinant"},
      {"\xC3\x9F", "SS", "\xC3\x9F"},
      {"\xC2\xB5m", "\xCE\x9Cm", "\xC2\xB5m"},  // U+00B5 is past U+00B4: mapped
      // A symbol or a formula keeps its case; the article "a" before a word is no symbol.
      {"x values", "x values", "x values"},
      {"u . (v x w)", "u . (v x w)", "u . (v x w)"},
      {"p(t) at t", "p(t) at t", "p(t) at t"},
      {"cond2", "cond2", "cond2"},
      {"leading_minors", "leading_minors", "leading_minors"},
      {"\xCE\xBB, the eigenvalue", "\xCE\xBB, the eigenvalue", "\xCE\xBB, the eigenvalue"},
      {"a", "a", "a"},
      {"a basis of A", "A basis of A", "a basis of A"},
      {"a 2 x 2 matrix", "A 2 x 2 matrix", "a 2 x 2 matrix"},
      {"a = 1", "a = 1", "a = 1"},
      {"a, b", "a, b", "a, b"},
      {"least-squares fit", "Least-squares fit", "least-squares fit"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(figures_capitalize(c.in), c.capitalized) << c.in;
    EXPECT_EQ(figures_sentence_case(c.in), c.sentence) << c.in;
  }
  EXPECT_EQ(figures_lowercase_first(U'\u0130', "x"), "i\xCC\x87x");
  EXPECT_EQ(figures_lowercase_first(U'Q', "R"), "qR");
}

TEST(FiguresText, StripParenthetical) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"Rank (of A)", "Rank"}, {"f(x)", "f(x)"},     {"Rank (of A) here", "Rank (of A) here"},
      {"Sum (a (b))", "Sum (a"}, {" (x)", ""},       {"Speed (m/s)", "Speed"},
      // An operand after an operator is no remark.
      {"u . (v x w)", "u . (v x w)"}, {"nnz / (rows x columns)", "nnz / (rows x columns)"}, {"a - (b)", "a - (b)"},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_strip_parenthetical(c.in), c.out) << c.in;
}

// Each text class's face is the one its rule in the style sheet gives: size, monospaced family and
// weight 600; a class without a rule (or a rule without a size, "qvp-ht") takes the document's 12.
TEST(FiguresText, TextFacesComeFromTheStyleSheet) {
  struct Case {
    const char* css_class;
    double size;
    bool monospace;
    bool bold;
  };
  const Case cases[] = {{"qvp-t", 14, true, false},  {"qvp-l", 15, false, true},  {"qvp-mt", 15, true, true},
                        {"qvp-bt", 13, false, true}, {"qvp-lt", 13, false, false}, {"qvp-vt", 13, true, false},
                        {"qvp-ht", 12, true, false}, {"qvp-c4", 12, false, false}, {"qvp", 12, false, false}};
  for (const Case& c : cases) {
    const FigureTextStyle style = figures_text_style(c.css_class);
    EXPECT_EQ(style.size, c.size) << c.css_class;
    EXPECT_EQ(style.monospace, c.monospace) << c.css_class;
    EXPECT_EQ(style.bold, c.bold) << c.css_class;
  }
}

TEST(FiguresText, WidthsFitAndPlacesInsideTheFigure) {
  const FigureTextStyle headline = figures_text_style("qvp-mt");
  EXPECT_EQ(headline.size, 15.0);
  EXPECT_TRUE(headline.monospace);
  EXPECT_DOUBLE_EQ(figures_text_width("det = -2", headline), 72.0);
  // The proportional styles add the faces' own advances (2048 units to the em); a character
  // outside ASCII, "…" here, counts a whole em.
  EXPECT_DOUBLE_EQ(figures_text_width("ab…", figures_text_style("qvp-lt")), (1255.0 + 1300.0 + 2048.0) / 2048.0 * 13.0);
  // A bold digit is 1425 units wide, well above the 0.58 em of an average bold character: a width
  // model by the average would let a bold number run past the figure's edge.
  EXPECT_DOUBLE_EQ(figures_text_width("10", figures_text_style("qvp-l")), 2.0 * 1425.0 / 2048.0 * 15.0);
  EXPECT_EQ(figures_text_style("no such class").size, 12.0);

  EXPECT_EQ(figures_fit_width("abcdef", headline, 54.0), "abcdef");
  EXPECT_EQ(figures_fit_width("abcdefg", headline, 54.0), "abcde…");
  EXPECT_EQ(figures_fit_width("abc defg", headline, 45.0), "abc…");
  // Cut back to the last whole word, without the comma it ends on, unless that loses more than half.
  EXPECT_EQ(figures_fit_width("abc defg hij", headline, 99.0), "abc defg…");
  EXPECT_EQ(figures_fit_width("abc, defg", headline, 72.0), "abc…");
  EXPECT_EQ(figures_fit_width("a bcdefghijk", headline, 99.0), "a bcdefghi…");
  EXPECT_EQ(figures_fit_width("abc", headline, 5.0), "…");

  EXPECT_DOUBLE_EQ(figures_room_at(96.0, "start"), 422.0);
  EXPECT_DOUBLE_EQ(figures_room_at(90.0, "end"), 88.0);
  EXPECT_DOUBLE_EQ(figures_room_at(300.0, "middle"), 436.0);

  struct Case {
    const char* name;
    double x;
    std::string text;
    BesideLabel expected;
  };
  const Case cases[] = {
      {"right of the point", 300.0, "l1 = 2", {"l1 = 2", 309.0, ""}},
      {"left when the right is short", 410.0, "lambda1 = 1 + 1e-09i", {"lambda1 = 1 + 1e-09i", 401.0, "end"}},
      {"cut on the wider side", 260.0, std::string(40, 'a'), {std::string(26, 'a') + "…", 269.0, ""}},
  };
  for (const Case& c : cases) {
    const BesideLabel label = figures_label_beside(c.text, headline, c.x, 9.0);
    EXPECT_EQ(label.text, c.expected.text) << c.name;
    EXPECT_EQ(label.x, c.expected.x) << c.name;
    EXPECT_EQ(label.anchor, c.expected.anchor) << c.name;
  }

  EXPECT_EQ(figures_centre_inside(300.0, 100.0), 300.0);
  EXPECT_EQ(figures_centre_inside(504.0, 67.2), 518.0 - 33.6);
  EXPECT_EQ(figures_centre_inside(10.0, 40.0), 22.0);
}

}  // namespace
}  // namespace text_test
}  // namespace qv::figures
