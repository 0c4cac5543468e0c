// The figure rasteriser: an SVG figure document drawn as straight-alpha RGBA pixels for the light or
// the dark theme, on worker threads only. A call sanitises the coordinates, swaps three greys for
// the dark theme, parses, sizes, draws and un-premultiplies; any failure gives no image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::compute {

// One rasterised figure: width x height pixels, 4 bytes each (red, green, blue, alpha) with straight
// (not premultiplied) alpha, rows top to bottom. Invariant: rgba.size() == width * height * 4 and
// both sides lie in 1..kFigureMaxSide.
struct FigureRaster {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

inline constexpr std::uint32_t kFigureMaxSide = 4096;

// The SVG drawn for the theme at scale (2.0 on the workers, 1.0 in the self-test), or none when the
// text is empty, is not an SVG document the parser accepts, or cannot be drawn. Safe to call from
// any number of threads at once.
std::optional<FigureRaster> compute_rasterise_figure(std::string_view svg, bool dark, float scale);

// Stage 1: every coordinate attribute value written as ` name="..."` rewritten so that no number is
// extreme: `d` paths through compute_clip_path_data, the other fourteen through
// compute_clamp_attribute_numbers. One pass, no XML parse; everything else is copied unchanged.
std::string compute_sanitise_figure_svg(std::string_view svg);

// One `d` value: a path of absolute M and L commands with a coordinate beyond 3000 in magnitude is
// clipped to the band 4000 units around the 520 x 340 frame; any other path is capped.
std::string compute_clip_path_data(std::string_view value);

// One value of the other coordinate attributes: every number beyond 100000 in magnitude capped to
// +-100000 (an overflowing one written "0"); every other character kept in place.
std::string compute_clamp_attribute_numbers(std::string_view value);

// Appends the pending number token to out, capped as compute_clamp_attribute_numbers does, and
// empties the token.
void compute_flush_number_token(std::string& token, std::string& out);

// A rewritten number: fixed point with two decimals (exact ties to even), trailing zeros and then a
// trailing point removed; "-" or nothing becomes "0".
std::string compute_format_coordinate(double x);

// Stage 2: in the dark theme the three greys of the figures' style sheet become lighter tones and
// the light theme's text colour of values on cells becomes the dark theme's (exact, case-sensitive,
// every occurrence, alpha suffixes kept); the light theme changes nothing.
std::string compute_theme_figure_colours(std::string text, bool dark);

// The pixel count of one side: the document's size in user units times the scale, rounded up,
// saturated to 32 bits, then 0 made 1 and anything above kFigureMaxSide made kFigureMaxSide.
std::uint32_t compute_figure_pixel_side(float size, float scale);

// Stage 5 for one pixel: premultiplied (r, g, b, a) to straight alpha. Alpha 255 is copied; otherwise
// each colour is c / (a / 255) rounded half up and kept within 0..255, a fully transparent pixel 0.
std::array<std::uint8_t, 4> compute_straight_alpha(std::array<std::uint8_t, 4> premultiplied);

// The shared font setup of the parser: a private fontconfig configuration holding exactly the three
// embedded DejaVu Sans faces (regular, bold, mono), the generic families mapped onto them and every
// other family falling back to DejaVu Sans, so that no system font is ever used. Built once per
// process by compute_init_figure_fonts, read-only afterwards.
struct FigureSvgOptions {
  bool ready = false;                    // false: the fonts could not be set up and no figure is drawn
  std::vector<std::string> font_files;   // the in-memory files the configuration reads, in load order
};

// Builds the shared options; called once, under the process's one-time initialisation, by the first
// call of compute_rasterise_figure that reaches the parsing stage.
FigureSvgOptions compute_init_figure_fonts();

// The shared options, built on first use.
const FigureSvgOptions& compute_figure_svg_options();

}  // namespace qv::compute
