// Empty outcomes of the presentation calls, until explanations and figures exist.
#include "compute/presentation.hpp"

namespace qv::compute {

std::optional<std::string> explain_format_value(const json::JsonValue&) { return std::nullopt; }

std::optional<std::string> compute_explanation(const InstalledModel&, std::string_view,
                                               const std::vector<ResultRow>&) {
  return std::nullopt;
}

std::vector<FigureImage> compute_figures(const la::Model&, std::string_view, bool, double) { return {}; }

std::shared_ptr<const RgbaImage> compute_rasterise_figure(std::string_view, bool, float) { return nullptr; }

}  // namespace qv::compute
