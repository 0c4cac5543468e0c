// The two themes a figure is shown in: the ground each draws the figure on and its text colour, and
// the choice of a text colour for a value written on a shaded cell by its contrast with the cell.
#pragma once

#include <string>
#include <string_view>

namespace qv::figures {

// Colours are "#rrggbb". The document is written for the light theme; the dark theme swaps the
// light theme's text colour for its own by plain text replacement, as it swaps the greys.
struct FigureTheme {
  std::string_view ground;
  std::string_view text;
};
inline constexpr FigureTheme kLightTheme{"#ffffff", "#1d1b26"};
inline constexpr FigureTheme kDarkTheme{"#1d1c25", "#e8e6ef"};

// A value must stand out from its cell at least this much (the contrast normal text needs).
inline constexpr double kCellTextContrastMin = 4.5;

// The contrast ratio of two opaque colours by their relative luminance, 1 to 21.
double figures_contrast(std::string_view a, std::string_view b);

// The cell as drawn: `fill` at `opacity` over the theme's ground, as "#rrggbb".
std::string figures_cell_colour(std::string_view fill, double opacity, const FigureTheme& theme);

// The text colour for a value on a cell of `fill` at `opacity` in the theme: of the two themes'
// text colours, the theme's own when it reaches kCellTextContrastMin with the cell, else the one of
// higher contrast.
std::string_view figures_cell_text_colour(std::string_view fill, double opacity, const FigureTheme& theme);

// Whether a value in the text colour figures_cell_text_colour gives in the light theme (which the
// dark theme swaps for its own) reaches kCellTextContrastMin on a cell of `fill` at `opacity` in
// both themes.
bool figures_cell_value_readable(std::string_view fill, double opacity);

}  // namespace qv::figures
