// Colour contrast of figure texts on shaded cells in the light and the dark theme.
#include "figures/theme.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "libm/libm.hpp"

namespace qv::figures {
namespace {

using Rgb = std::array<double, 3>;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// "#rrggbb" as channels 0..255; the colours passed are the figures' own constants.
Rgb channels(std::string_view colour) {
  Rgb out{};
  for (std::size_t i = 0; i < 3 && 2 * i + 2 < colour.size(); ++i)
    out[i] = static_cast<double>(16 * hex_digit(colour[2 * i + 1]) + hex_digit(colour[2 * i + 2]));
  return out;
}

// The relative luminance of sRGB channels.
double luminance(const Rgb& c) {
  constexpr std::array<double, 3> kWeights = {0.2126, 0.7152, 0.0722};
  double sum = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    const double s = c[i] / 255.0;
    const double linear = s <= 0.04045 ? s / 12.92 : libm::libm_pow((s + 0.055) / 1.055, 2.4);
    sum += kWeights[i] * linear;
  }
  return sum;
}

}  // namespace

double figures_contrast(std::string_view a, std::string_view b) {
  const double la = luminance(channels(a));
  const double lb = luminance(channels(b));
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string figures_cell_colour(std::string_view fill, double opacity, const FigureTheme& theme) {
  static constexpr char kHex[] = "0123456789abcdef";
  const Rgb f = channels(fill);
  const Rgb g = channels(theme.ground);
  const double a = std::clamp(opacity, 0.0, 1.0);
  std::string out = "#";
  for (std::size_t i = 0; i < 3; ++i) {
    const int c = static_cast<int>(std::round(a * f[i] + (1.0 - a) * g[i]));
    out += kHex[c / 16];
    out += kHex[c % 16];
  }
  return out;
}

std::string_view figures_cell_text_colour(std::string_view fill, double opacity, const FigureTheme& theme) {
  const std::string cell = figures_cell_colour(fill, opacity, theme);
  const std::string_view other = theme.text == kLightTheme.text ? kDarkTheme.text : kLightTheme.text;
  const double own = figures_contrast(theme.text, cell);
  if (own >= kCellTextContrastMin || own >= figures_contrast(other, cell)) return theme.text;
  return other;
}

bool figures_cell_value_readable(std::string_view fill, double opacity) {
  const std::string_view text = figures_cell_text_colour(fill, opacity, kLightTheme);
  // The dark theme swaps the light theme's text colour for its own and leaves the other as it is.
  const std::string_view dark_text = text == kLightTheme.text ? kDarkTheme.text : text;
  return figures_contrast(text, figures_cell_colour(fill, opacity, kLightTheme)) >= kCellTextContrastMin &&
         figures_contrast(dark_text, figures_cell_colour(fill, opacity, kDarkTheme)) >= kCellTextContrastMin;
}

}  // namespace qv::figures
