// The rasteriser's entry point: an SVG figure drawn as RGBA pixels for a theme. The rasteriser is
// not built yet: until it is, no figure is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qv::compute {

// A figure's raster: width x height pixels, RGBA bytes row by row (pixels.size() is 4 x width x height).
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The SVG drawn for the theme at scale, or null when it cannot be parsed or drawn. For now always
// null, so every figure is listed as not drawn.
std::shared_ptr<const RgbaImage> compute_rasterise_figure(std::string_view svg, bool dark, float scale);

}  // namespace qv::compute
