// The text colour of values on shaded cells in both themes.
#include "figures/theme.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace qv::figures {
namespace theme_test {
namespace {

TEST(FiguresTheme, ContrastAndCellColours) {
  EXPECT_NEAR(figures_contrast("#ffffff", "#000000"), 21.0, 1e-9);
  EXPECT_NEAR(figures_contrast("#7f7c8a", "#7f7c8a"), 1.0, 1e-12);
  EXPECT_EQ(figures_cell_colour("#e0306f", 1.0, kLightTheme), "#e0306f");
  EXPECT_EQ(figures_cell_colour("#e0306f", 0.0, kDarkTheme), "#1d1c25");
  EXPECT_EQ(figures_cell_colour("#000000", 0.5, kLightTheme), "#808080");
}

// Over every opacity a cell map draws (0.12 to 0.90) and both signs, each theme's own text colour
// is the one that stands out more, so the document's light text colour and the dark theme's swap
// for its own are the choice in both; the grey of the style sheet falls to about 1.05:1 on the
// strongest light cells. Each reaches 4.5:1 up to 0.83 (positive) and 0.85 (negative) in both
// themes, and not beyond: the dark theme's text on the strongest cells falls to 4.09:1.
TEST(FiguresTheme, EachThemesTextStandsOutFromEveryCell) {
  for (const auto& [fill, readable_max] : {std::pair{"#e0306f", 83}, std::pair{"#7a5cf0", 85}})
    for (int percent = 12; percent <= 90; ++percent) {
      const double opacity = percent / 100.0;
      for (const FigureTheme* theme : {&kLightTheme, &kDarkTheme})
        EXPECT_EQ(figures_cell_text_colour(fill, opacity, *theme), theme->text) << fill << " " << percent;
      EXPECT_EQ(figures_cell_value_readable(fill, opacity), percent <= readable_max) << fill << " " << percent;
    }
  EXPECT_LT(figures_contrast("#7f7c8a", figures_cell_colour("#e0306f", 0.9, kLightTheme)), 1.1);
}

// Where the theme's own colour would not stand out, the other one does.
TEST(FiguresTheme, TheOtherTextColourWhereTheOwnOneFails) {
  EXPECT_EQ(figures_cell_text_colour("#1d1b26", 1.0, kLightTheme), kDarkTheme.text);
  EXPECT_EQ(figures_cell_text_colour("#e8e6ef", 1.0, kDarkTheme), kLightTheme.text);
  EXPECT_EQ(figures_cell_text_colour("#1d1b26", 0.2, kLightTheme), kLightTheme.text);
}

}  // namespace
}  // namespace theme_test
}  // namespace qv::figures
