// compute_figures: the engine's figures entry for a solved request, and its list read back and
// rasterised.
#include "compute/presentation.hpp"

#include "json/json.hpp"
#include "lib/figures_json.hpp"

namespace qv::compute {

std::vector<FigureImage> compute_read_figures(std::string_view figures_text, bool dark, float scale) {
  // json_parse refuses anything after the value but white space, which is the strictness wanted.
  const std::expected<json::JsonValue, json::JsonError> list = json::json_parse(figures_text);
  std::vector<FigureImage> figures;
  if (!list || !list->is_array()) return figures;
  for (const json::JsonValue& element : list->items()) {
    FigureImage figure;
    figure.svg = std::string(json::json_string_member(element, "svg"));
    figure.slug = std::string(json::json_string_member(element, "slug"));
    figure.title = std::string(json::json_string_member(element, "title"));
    figure.caption = std::string(json::json_string_member(element, "caption"));
    if (std::optional<FigureRaster> raster = compute_rasterise_figure(figure.svg, dark, scale))
      figure.image = std::make_shared<const FigureRaster>(*std::move(raster));
    figures.push_back(std::move(figure));
  }
  return figures;
}

std::vector<FigureImage> compute_figures(const la::Model& model, std::string_view request_text, bool dark,
                                         double scale) {
  return compute_read_figures(la::engine_figures_json(model, request_text), dark, static_cast<float>(scale));
}

}  // namespace qv::compute
