// The figures of a solved answer as the desktop keeps them: the engine's figures entry replayed with
// the answer's request text, its list read back, each figure rasterised for the theme.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compute/raster.hpp"
#include "lib/model.hpp"

namespace qv::compute {

// One figure as the desktop keeps it; the SVG stays so that a theme switch can draw it again.
struct FigureImage {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const FigureRaster> image;  // shared: a restyle copies figures, not pixels; null when not drawn
};

// The figures of the request, in the engine's order. Run on the thread that just computed the
// request, so the engine reuses that thread's cached solve. Never fails: any problem gives fewer
// figures or none.
std::vector<FigureImage> compute_figures(const la::Model& model, std::string_view request_text, bool dark,
                                         double scale);

// A figures text read back: strictly one JSON list (only white space after it, else no figures),
// one FigureImage per element with each of "slug", "title", "caption" and "svg" its text or empty,
// and the image drawn by compute_rasterise_figure (null when that fails; the figure stays listed).
std::vector<FigureImage> compute_read_figures(std::string_view figures_text, bool dark, float scale);

}  // namespace qv::compute
