// The figure text's rewrite before parsing: coordinate attributes capped or clipped, the number
// text, and the dark theme's colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/palette.hpp"
#include "compute/raster.hpp"
#include "figures/theme.hpp"

namespace qv::compute {
namespace sanitise_test {
namespace {

std::string attribute(std::string_view name, std::string_view value) {
  return "<svg><path " + std::string(name) + "=\"" + std::string(value) + "\"/></svg>";
}

TEST(FigureSanitise, RewritesEachCoordinateAttributeByItsRule) {
  struct Case {
    const char* name;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"cx", "150000", "100000"},
      {"cy", "-2e5", "-100000"},
      {"r", "1e400", "0"},
      {"x", "12.5", "12.5"},
      {"x", "1e5", "1e5"},
      {"x", "auto", "auto"},
      {"points", "10,20 150000,-2e6", "10,20 100000,-100000"},
      {"points", "1-200000", "1-100000"},  // a minus after a number separates; the number after is capped
      {"width", "+2e+9", "100000"},
      {"height", "e5", "e5"},
      {"d", "M0,0 L5000,100", "M0,0 L4520,90.4"},
      {"d", "M-6000,100 L2000,100", "M-4000,100 L2000,100"},
      {"d", "M5000,5000 L6000,6000", "M0,0"},
      {"d", "M0,0 9000,0", "M0,0 L4520,0"},
      {"d", "M0,0 L10,10 L20,0", "M0,0 L10,10 L20,0"},
      {"d", "M0,0 L5000,0 Z", "M0,0 L5000,0 Z"},
      {"d", "M0,0 L500000,0 Z", "M0,0 L100000,0 Z"},
      // Never clipped, only capped: lower-case or curve commands, a tab, a number before the first
      // command, an odd count of numbers.
      {"d", "m0,0 l500000,0", "m0,0 l100000,0"},
      {"d", "M0,0 C5000,0 0,0 9000,0", "M0,0 C5000,0 0,0 9000,0"},
      {"d", "M0,0\tL5000,0", "M0,0\tL5000,0"},
      {"d", "5 M0,0 L5000,0", "5 M0,0 L5000,0"},
      {"d", "M0,0 L5000", "M0,0 L5000"},
      // Leaves and re-enters the band: the re-entry starts with a move, visible runs join.
      {"d", "M0,0 L10,0 L9000,0 L9000,10 L10,10 L20,20", "M0,0 L10,0 L4520,0 M4520,10 L10,10 L20,20"},
      // An overflowing number makes the path not simple: it is capped, the infinity written 0.
      {"d", "M0,0 L1e400,0", "M0,0 L0,0"},
      // Two finite coordinates whose difference overflows: capped rather than clipped into NaN.
      {"d", "M1e308,0 L-1e308,0", "M100000,0 L-100000,0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compute_sanitise_figure_svg(attribute(c.name, c.value)), attribute(c.name, c.expected))
        << c.name << "=" << c.value;
  }
}

TEST(FigureSanitise, RewritesOnlyCoordinateAttributesWrittenAfterASpaceInDoubleQuotes) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case unchanged[] = {
      {"at the start", "cx=\"150000\""},
      {"right after a value", "<a y=\"1\"cx=\"150000\"/>"},
      {"after a tab", "<a\tcx=\"150000\"/>"},
      {"after a line break", "<a\ncx=\"150000\"/>"},
      {"single quotes", "<a cx='150000'/>"},
      {"viewBox", "<svg viewBox=\"0 0 150000 9e9\"/>"},
      {"transform", "<g transform=\"translate(150000,0)\"/>"},
      {"other names", "<a dx=\"150000\" CX=\"150000\" stroke-width=\"150000\"/>"},
      {"no closing quote", "<a cx=\"150000/>"},
      {"no value at all", "plain text, 150000 = 1"},
      {"empty", ""},
  };
  for (const Case& c : unchanged) EXPECT_EQ(compute_sanitise_figure_svg(c.text), c.text) << c.name;
  EXPECT_EQ(compute_sanitise_figure_svg("<a x=\"1e6\" class=\"1e6\" y=\"-1e6\"/>"),
            "<a x=\"100000\" class=\"1e6\" y=\"-100000\"/>");
  // A value without its closing quote ends the rewrite; what came before is kept as rewritten.
  EXPECT_EQ(compute_sanitise_figure_svg("<a x=\"1e6\" y=\"1e6"), "<a x=\"100000\" y=\"1e6");
}

TEST(FigureSanitise, FormatsRewrittenNumbersWithAtMostTwoDecimals) {
  struct Case {
    double number;
    const char* text;
  };
  const Case cases[] = {
      {2.5, "2.5"},     {3.0, "3"},       {100000.0, "100000"}, {90.4, "90.4"}, {1.005, "1"},
      {-0.001, "-0"},   {-0.0, "-0"},     {0.0, "0"},           {0.125, "0.12"}, {0.375, "0.38"},
      {-4000.0, "-4000"}, {4519.999, "4520"}, {10.10, "10.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(compute_format_coordinate(c.number), c.text) << c.number;
}

TEST(FigureSanitise, FlushingATokenEmptiesIt) {
  std::string token = "2e6";
  std::string out = "L";
  compute_flush_number_token(token, out);
  EXPECT_EQ(out, "L100000");
  EXPECT_TRUE(token.empty());
  compute_flush_number_token(token, out);
  EXPECT_EQ(out, "L100000");
}

TEST(FigureColours, TheDarkThemeLightensTheThreeGreysAndTheCellTextOnly) {
  const std::string text = R"(.g{stroke:#8a879455}.a{fill:#85828f}.b{fill:#7f7c8a}.c{fill:#8a8794}.u{fill:#85828F})"
                           R"(<text style="fill:#1d1b26">)";
  EXPECT_EQ(compute_theme_figure_colours(text, false), text);
  EXPECT_EQ(compute_theme_figure_colours(text, true),
            R"(.g{stroke:#a19eac55}.a{fill:#b4b1bf}.b{fill:#b9b6c4}.c{fill:#a19eac}.u{fill:#85828F})"
            R"(<text style="fill:#e8e6ef">)");
}

// The figures choose the text of values on cells by the themes' text colours and the ground the
// figure card gives them: the same colours as the window's palettes.
TEST(FigureColours, TheFiguresThemesAreTheWindowsPalettes) {
  auto hex = [](std::uint32_t packed) {  // 0xAABBGGRR as "#rrggbb"
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", packed & 0xFFu, (packed >> 8) & 0xFFu, (packed >> 16) & 0xFFu);
    return std::string(text);
  };
  for (const bool dark : {false, true}) {
    const app::Palette& palette = app::app_palette(dark);
    const figures::FigureTheme& theme = dark ? figures::kDarkTheme : figures::kLightTheme;
    EXPECT_EQ(hex(palette.card), theme.ground) << dark;
    EXPECT_EQ(hex(palette.text), theme.text) << dark;
  }
}

}  // namespace
}  // namespace sanitise_test
}  // namespace qv::compute
