// The bar chart behind several figures: categories along the bottom, one bar per series in each,
// a value axis that turns logarithmic past four decades, value labels on small charts, category
// labels under the axis and a legend for several series. Writes a figure body only.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/frame.hpp"

namespace qv::figures {

// One series: value k belongs to category k; an absent value draws no bar. Finite values only.
struct BarSeries {
  std::string name;
  std::vector<std::optional<double>> values;
};

// The body of the chart, or an empty text when there is no category or no present value. The
// highlight list (category positions) matters only for a single series: highlighted bars take the
// series colour, the others the grey of series 4.
std::string figures_bar_chart(std::span<const std::string> categories, std::span<const BarSeries> series,
                              std::span<const std::size_t> highlight, std::string_view x_title,
                              const AxisTitle& y_title, std::string_view headline);

// One series with at most one highlighted category.
std::string figures_bar_chart_one_highlight(std::span<const std::string> categories, const BarSeries& series,
                                            std::optional<std::size_t> highlight, std::string_view x_title,
                                            const AxisTitle& y_title, std::string_view headline);

// "qvp-b", "qvp-b2", "qvp-b3", "qvp-b4" by series index modulo 4 (the legend swatches of curves
// too, since bars and curves share the series colours).
std::string figures_bar_class(std::size_t index);

}  // namespace qv::figures
