// The bridge's calls into answer presentation (explanations, value display and figures). Those
// subsystems are not built yet: each function here gives their empty outcome until they land.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compute/compute.hpp"
#include "json/json.hpp"

namespace qv::compute {

// A figure's raster, RGBA bytes row by row.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// One figure as the desktop keeps it.
struct FigureImage {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const RgbaImage> image;  // shared: a restyle copies figures, not pixels; null when not drawn
};

// The display text of a result value, or none (the bridge then shows its compact JSON). Always none
// for now: value formatting belongs to the explanations.
std::optional<std::string> explain_format_value(const json::JsonValue& value);

// The worked explanation of a solved answer. Always none for now: there are no templates yet.
std::optional<std::string> compute_explanation(const InstalledModel& model, std::string_view key,
                                               const std::vector<ResultRow>& rows);

// The figures of a solved request. Always empty for now: there is no figure maker yet.
std::vector<FigureImage> compute_figures(const la::Model& model, std::string_view request_text, bool dark,
                                         double scale);

// The SVG drawn as RGBA for the theme at scale, or null when it cannot be drawn. Always null for now:
// there is no rasteriser yet.
std::shared_ptr<const RgbaImage> compute_rasterise_figure(std::string_view svg, bool dark, float scale);

}  // namespace qv::compute
