// The figure document: its fixed parts byte for byte, ids by position, at most four figures, the
// escaping of every text, and the two number forms of attributes.
#include "figures/svg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "golden.hpp"

namespace qv::figures {
namespace svg_test {
namespace {

// Builds figure documents and the pieces they are made of, and compares them with exact text,
// because the output must stay the same byte for byte. The document tests write a body with the
// svg helpers, push it with a title and caption onto a list of figures, and look for ids that come
// from the place in that list. The remaining tests use tables to pin down the escaping and the two
// number forms on which the attributes rest.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search goes on after the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, since an empty one is found at
  // every position and the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST(FiguresSvg, StyleSheetHasNoBlankAndKeepsTheThemeGreys) {
  // The exact size makes any edit of the sheet show up here, even one that the searches below
  // would miss.
  EXPECT_EQ(kFiguresStyleSheet.size(), 1230u);
  EXPECT_EQ(kFiguresStyleSheet.find(' '), std::string_view::npos);
  EXPECT_EQ(kFiguresStyleSheet.find('\n'), std::string_view::npos);
  // Switching to the dark theme by text replacement keeps the alpha suffixes.
  std::string dark = replace_all(std::string(kFiguresStyleSheet), "#8a8794", "#DDDDDD");
  // The replacement covers just the six colour digits, so the two alpha digits behind them
  // survive: #8a879455 becomes #DDDDDD55.
  EXPECT_NE(dark.find("#DDDDDD55"), std::string::npos);
  EXPECT_NE(dark.find("#DDDDDD73"), std::string::npos);
  EXPECT_NE(dark.find("#DDDDDD40"), std::string::npos);
  // These two rules have greys of their own, which the replacement above does not touch.
  EXPECT_NE(kFiguresStyleSheet.find(".qvp-t{fill:#85828f;"), std::string_view::npos);
  EXPECT_NE(kFiguresStyleSheet.find(".qvp-ht{fill:#7f7c8a;"), std::string_view::npos);
}

TEST(FiguresSvg, DocumentGolden) {
  std::vector<Figure> figures;
  std::string body;
  svg_empty(body, "rect", {{"class", "qvp-k"}, {"x", "96"}, {"y", "44"}, {"width", "10"}, {"height", "10"}});
  // Opens a group that the caller has to close, as the svg_end below does; the rectangle written
  // before it stays outside the clip.
  figures_write_clip_group(body);
  svg_empty(body, "circle", {{"class", "qvp-d"}, {"cx", "100"}, {"cy", "50"}, {"r", "3"}});
  svg_end(body, "g");
  // The inputs text begins with a blank because it is joined straight to the caption. The set name
  // has its underscore turned into a hyphen, as the slug shows.
  figures_push_document(" Your inputs: A = [[1, 2], [3, 4]].", figures_set_name("lu_decomposition"), figures,
                        FigureContent{"Rows & \"columns\"", body, "A caption <here>."});
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "lu-decomposition-live-1");
  // The figure keeps title and caption as plain text; only the SVG holds the escaped form.
  EXPECT_EQ(f.title, "Rows & \"columns\"");
  EXPECT_EQ(f.caption, "A caption <here>. Your inputs: A = [[1, 2], [3, 4]].");
  EXPECT_NE(f.svg.find("<title id=\"qvr-lu-decomposition-1-t\">Rows &amp; &quot;columns&quot;</title>"),
            std::string::npos);
  EXPECT_NE(f.svg.find("<clipPath id=\"qvr-lu-decomposition-1-k\">"), std::string::npos);
  EXPECT_NE(f.svg.find("clip-path=\"url(#qvr-lu-decomposition-1-k)\""), std::string::npos);
  // The clip id depends on the place of the figure in the list, so the marker in the body must be
  // gone once the document is built.
  EXPECT_EQ(f.svg.find("CLIPID"), std::string::npos);
  testing::expect_golden("document.svg", f.svg);
}

TEST(FiguresSvg, AtMostFourFiguresWithIdsByPosition) {
  std::vector<Figure> figures;
  // Empty content adds no figure and so uses up no number.
  figures_push_document("", "cholesky", figures, std::nullopt);
  EXPECT_TRUE(figures.empty());
  // The fifth push is dropped without an error, and the first four stay.
  for (int i = 0; i < 5; ++i) figures_push_document("", "cholesky", figures, FigureContent{"t", "", "c"});
  ASSERT_EQ(figures.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    EXPECT_EQ(figures[i].slug, "cholesky-live-" + n);
    EXPECT_NE(figures[i].svg.find("aria-labelledby=\"qvr-cholesky-" + n + "-t\""), std::string::npos);
    EXPECT_NE(figures[i].svg.find("aria-describedby=\"qvr-cholesky-" + n + "-d\""), std::string::npos);
  }
  // Without inputs the caption is the content's own; title and desc exist also when empty.
  EXPECT_EQ(figures[0].caption, "c");
  // Numbering follows the list, so after clearing it the next figure is number 1 again.
  figures.clear();
  figures_push_document(" Your inputs: n = 3.", "x", figures, FigureContent{"", "", ""});
  EXPECT_NE(figures[0].svg.find("<title id=\"qvr-x-1-t\"></title><desc id=\"qvr-x-1-d\"> Your inputs: n = 3.</desc>"),
            std::string::npos);
  EXPECT_TRUE(figures[0].svg.ends_with("</desc></svg>"));
}

TEST(FiguresSvg, EscapeTable) {
  struct Case {
    const char* name;
    std::string_view in;
    std::string_view out;
  };
  // The control case gives its length, as a plain literal would end at the zero byte. Its expected
  // text is split because b would otherwise be read as another hex digit of the escape before it.
  // In the ill-formed case the lone lead byte is replaced, but the parenthesis after it is kept.
  const Case cases[] = {
      {"markup", "a < b & c > \"d\" 'e'", "a &lt; b &amp; c &gt; &quot;d&quot; 'e'"},
      {"entity escaped again", "&lt;", "&amp;lt;"},
      {"non-ASCII passes", "\xCE\xBB = 2\xE2\x80\xA6", "\xCE\xBB = 2\xE2\x80\xA6"},
      {"tab, line feed, carriage return pass", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"C0 controls replaced", std::string_view("a\0b\x01\x1b", 5), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"ill-formed bytes replaced", "x\xC3(\xFF", "x\xEF\xBF\xBD(\xEF\xBF\xBD"},
      {"non-characters FFFE FFFF replaced", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(figures_xml_escape(c.in), c.out) << c.name;
}

TEST(FiguresSvg, ControlCharactersInATitleLeaveADocumentFreeOfThem) {
  std::vector<Figure> figures;
  figures_push_document(" Your inputs: s = a\x02.", "x", figures, FigureContent{"bell\x07", "", ""});
  // The cast is needed where char is signed, since bytes of non-ASCII characters would be negative
  // there and fall below 0x20. The check covers line feeds too, so the fixed parts of the document
  // have none.
  for (char c : figures[0].svg) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << int(c);
  EXPECT_EQ(figures[0].title, "bell\x07");
}

TEST(FiguresSvg, NumberForms) {
  struct Case {
    double x;
    const char* plain;
    const char* one_decimal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // One decimal is rounded from the exact binary value: 12.25 is a true tie and goes to the even
  // digit, 12.2, while 12.35 is stored slightly below and gives 12.3, and 0.05 slightly above and
  // gives 0.1. The plain form has no exponent even for 1e21 or 1e-7. NaN loses its sign, but
  // infinity and zero keep theirs.
  const Case cases[] = {
      {96, "96", "96.0"},
      {12.5, "12.5", "12.5"},
      {0.1, "0.1", "0.1"},
      {1e21, "1000000000000000000000", "1000000000000000000000.0"},
      {-0.0, "-0", "-0.0"},
      {300, "300", "300.0"},
      {161, "161", "161.0"},
      {12.25, "12.25", "12.2"},
      {12.35, "12.35", "12.3"},
      {0.05, "0.05", "0.1"},
      {-3.75, "-3.75", "-3.8"},
      {1e-7, "0.0000001", "0.0"},
      {nan, "NaN", "NaN"},
      {-nan, "NaN", "NaN"},
      {inf, "inf", "inf"},
      {-inf, "-inf", "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(figures_plain_number(c.x), c.plain) << c.x;
    EXPECT_EQ(figures_one_decimal(c.x), c.one_decimal) << c.x;
  }
}

TEST(FiguresSvg, EmptyElementsHaveOneForm) {
  std::string body;
  svg_empty(body, "line", {{"x1", "1"}, {"y1", "a\"b"}});
  svg_text_element(body, "text", {{"x", "0"}}, "<&>");
  // An element without content closes itself, and both attribute values and text are escaped on
  // the way in.
  EXPECT_EQ(body, "<line x1=\"1\" y1=\"a&quot;b\"/><text x=\"0\">&lt;&amp;&gt;</text>");
}

}  // namespace
}  // namespace svg_test
}  // namespace qv::figures
