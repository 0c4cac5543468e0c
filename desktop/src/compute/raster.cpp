// The rasteriser's empty outcome, until it is built: no SVG is drawn.
#include "compute/raster.hpp"

namespace qv::compute {

std::shared_ptr<const RgbaImage> compute_rasterise_figure(std::string_view, bool, float) { return nullptr; }

}  // namespace qv::compute
