// Every text of every figure lies inside the 520 x 340 figure by the widths the faces give it,
// no text lies over another, values written in cells keep a third of their size apart and stay
// inside their cells, no axis repeats a tick label, every rectangle lies inside, no coordinate is
// NaN or infinite, and a curve over an input with a period steps at most an eighth of it: over
// each worked example's figures and over answers whose texts or values are at the edges (long
// headlines, tiny complex parts, long legend labels, huge bars, 5 x 5 and 10 x 10 inputs, numbers
// near 1e15 and the ends of the float range). The width model itself is held against the advances
// of the faces the rasteriser embeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "compute/compute.hpp"
#include "compute/raster.hpp"
#include "data/example_inputs.hpp"
#include "data/model_index.hpp"
#include "figures/figures.hpp"
#include "figures/text.hpp"
#include "figures/theme.hpp"
#include "json/json.hpp"
#include "lib/figures_json.hpp"
#include "libm/libm.hpp"
#include "lib/model.hpp"
#include "pack/pack.hpp"

namespace qv::compute {
namespace figure_text_bounds_test {
namespace {

// The estimated ascent and descent of a text, as shares of its size.
constexpr double kAscent = figures::kTextAscent;
constexpr double kDescent = figures::kTextDescent;
// Values of neighbouring cells closer than this share of their size read as one number.
constexpr double kValueGapShare = 1.0 / 3.0;
// A curve over an input with a period may step this share of the period from sample to sample.
constexpr double kPeriodStepShare = 1.0 / 8.0;

std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  return std::string(tag.substr(start, tag.find('"', start) - start));
}

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const std::size_t end = text.find(';', i);
      const std::string_view entity = text.substr(i + 1, end - i - 1);
      out += entity == "amp" ? "&" : entity == "lt" ? "<" : entity == "gt" ? ">" : "\"";
      i = end;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The horizontal steps of the curves, in data units, read through the horizontal axis's grid lines
// and their tick labels; none when the axis has fewer than two ticks or is not linear.
std::vector<double> curve_steps(const std::vector<std::pair<double, double>>& ticks,
                                const std::vector<std::vector<double>>& curves) {
  if (ticks.size() < 2) return {};
  const auto [x0, v0] = ticks.front();
  const auto [x1, v1] = ticks.back();
  const double scale = (v1 - v0) / (x1 - x0);
  for (const auto& [x, v] : ticks)
    if (std::fabs(v0 + (x - x0) * scale - v) > 0.01 * std::fabs(v1 - v0)) return {};
  std::vector<double> steps;
  for (const std::vector<double>& xs : curves)
    for (std::size_t i = 1; i < xs.size(); ++i) steps.push_back(std::fabs(xs[i] - xs[i - 1]) * std::fabs(scale));
  return steps;
}

std::string short_number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

// The x coordinates of each subpath of a curve's path data ("M x,y L x,y ... M ...").
std::vector<std::vector<double>> path_runs(std::string_view d) {
  std::vector<std::vector<double>> runs;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (d[i] != 'M' && d[i] != 'L') continue;
    if (d[i] == 'M' || runs.empty()) runs.emplace_back();
    runs.back().push_back(std::strtod(std::string(d.substr(i + 1, 24)).c_str(), nullptr));
  }
  return runs;
}

// The contrast a value on a cell must reach with the cell as drawn, in both themes.
constexpr double kCellValueContrastMin = 4.5;
// A band legend's swatch keeps this much blank between it and any band.
constexpr double kSwatchClearance = 2.0;
// A marker's text may name a place this far (in document units) from where the marker stands.
constexpr double kMarkerPlaceSlack = 2.0;

struct Rect {
  std::string css_class;
  double x, y, width, height;
};

bool rects_meet(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The contrast of a value on its cell in the lighter of the two themes' outcomes: the document's
// colour on the cell over the light ground, and the dark theme's swap of it on the cell over the
// dark ground.
double cell_value_contrast(std::string_view text_colour, std::string_view cell_class, double opacity) {
  const std::string_view fill = cell_class == "qvp-hn" ? "#7a5cf0" : "#e0306f";
  const std::string_view dark_text = text_colour == figures::kLightTheme.text ? figures::kDarkTheme.text : text_colour;
  return std::min(figures::figures_contrast(text_colour, figures::figures_cell_colour(fill, opacity, figures::kLightTheme)),
                  figures::figures_contrast(dark_text, figures::figures_cell_colour(fill, opacity, figures::kDarkTheme)));
}

// A headline cut short ends in an ellipsis; what stands before it after the last item's
// separator must be a whole "name = value" item, not a name alone.
bool headline_ends_on_a_name(std::string_view text) {
  for (std::string_view ellipsis : {"…", "..."})
    if (text.ends_with(ellipsis)) {
      text.remove_suffix(ellipsis.size());
      const std::size_t item = text.rfind(';');
      const std::string_view last = item == std::string_view::npos ? text : text.substr(item + 1);
      const std::size_t equals = last.find(" =");
      if (equals == std::string_view::npos) return true;
      return last.substr(equals + 2).find_first_not_of(" \t") == std::string_view::npos;
    }
  return false;
}

// A text cut short after a digit, a point or an exponent's letter or sign ("at x[4] = 1.123..."
// for 1.123e-300): its last number reads as another one.
bool cut_inside_a_number(std::string_view text) {
  for (std::string_view ellipsis : {"…", "..."})
    if (text.ends_with(ellipsis)) {
      text.remove_suffix(ellipsis.size());
      while (!text.empty() && std::string_view("eE+-").find(text.back()) != std::string_view::npos) text.remove_suffix(1);
      return !text.empty() && (std::isdigit(static_cast<unsigned char>(text.back())) || text.back() == '.');
    }
  return false;
}

// The line through the places of an axis's ticks and the values their labels name (or the
// logarithms of those values, on a logarithmic axis): none when some label names a value off that
// line, as ticks all written 1e+09 near 1e9 do. An axis of fewer than two ticks has a line of
// nothing.
struct TickLine {
  double x0 = 0.0, v0 = 0.0, x1 = 0.0, v1 = 0.0;
  bool log = false;
  double scale = 1.0;
  double place(double value) const {
    const double v = log ? std::log10(value) : value / scale;
    return x0 + (v - v0) * (x1 - x0) / (v1 - v0);
  }
};
std::optional<TickLine> tick_line(const std::vector<std::pair<double, double>>& ticks) {
  if (ticks.size() < 2) return TickLine{};
  // Values near the ends of the float range are compared at a scale where their differences fit.
  double scale = 0.0;
  for (const auto& tick : ticks) scale = std::max(scale, std::fabs(tick.second));
  if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
  // Two ticks lie on a line either way: ticks that are powers of ten, a constant factor of at least
  // ten apart, are read as a logarithmic axis's first.
  bool decades = true;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const double e = std::log10(ticks[i].second);
    decades = decades && std::isfinite(e) && std::fabs(e - std::round(e)) < 1e-9 &&
              (i < 2 || std::fabs(e - std::log10(ticks[i - 1].second) -
                                  (std::log10(ticks[1].second) - std::log10(ticks[0].second))) < 1e-9);
  }
  decades = decades && std::log10(ticks[1].second) - std::log10(ticks[0].second) >= 1.0 - 1e-9;
  for (const bool log : {decades, !decades}) {
    const auto value = [&](double v) { return log ? std::log10(v) : v / scale; };
    TickLine line{ticks.front().first, value(ticks.front().second), ticks.back().first, value(ticks.back().second), log,
                  scale};
    if (!(line.v1 != line.v0)) continue;
    bool on = true;
    for (const auto& [x, v] : ticks) on = on && std::fabs(line.place(v) - x) <= 0.01 * std::fabs(line.x1 - line.x0);
    if (on) return line;
  }
  return std::nullopt;
}

// The value the horizontal ticks are measured from: 0, or the first tick's where every tick lies
// past 2^53 and all within a millionth of it.
long double far_ticks_origin(const std::vector<std::pair<double, std::string>>& ticks) {
  if (ticks.empty()) return 0.0L;
  const long double first = std::strtold(ticks.front().second.c_str(), nullptr);
  for (const auto& tick : ticks) {
    const long double v = std::strtold(tick.second.c_str(), nullptr);
    if (!(std::fabs(v) >= 0x1p53L) || !(std::fabs(v - first) <= 1e-6L * std::fabs(first))) return 0.0L;
  }
  return first;
}

// The faults of one document: each text whose box leaves the figure or meets another text's box,
// each value in a cell closer to another than a third of its size, wider than its cell or below
// 4.5:1 against it in either theme, each tick label that its axis already has or that names a value
// not at its place, a marker's text cut inside a number or naming a place other than the marker's,
// a headline cut after a name without its value, a band legend's swatch over a band or flush with
// one, each coordinate attribute that holds a NaN or an infinity, and with the period of the swept
// input each step of a curve over an eighth of it and each curve drawn on a single column.
std::vector<std::string> figure_faults(std::string_view svg, std::optional<double> period = std::nullopt) {
  std::vector<std::string> faults;
  struct Box {
    std::string text;
    double left, right, top, bottom;
    bool value;
    std::string kind = {};  // "headline", "legend", "vertical title", "tick" or the style class
    double size = 0.0;
  };
  // Texts of different kinds keep a third of the larger one's size apart, across and up and down,
  // so that neither reads as part of the other: kinds are the style classes, the headline and the
  // legend's labels told apart from the marker's text and the band legend's.
  const auto kept_apart = [](std::string_view a, std::string_view b) { return a != b; };
  std::vector<Box> boxes;
  std::vector<std::string> x_ticks;
  std::vector<std::string> y_ticks;
  std::optional<double> cell_width;
  // The x of the last vertical grid line, NaN when its tick label has been read.
  double grid_x = NAN;
  std::vector<std::pair<double, std::string>> x_tick_texts;
  std::vector<std::pair<double, double>> x_tick_values;
  std::vector<std::vector<double>> curves;
  std::vector<Box> dots;
  std::optional<Rect> cell;
  double cell_opacity = NAN;  // the last rectangle's fill-opacity, NaN without one
  std::vector<Rect> bands;
  std::vector<Rect> band_swatches;
  std::optional<double> marker_x;
  std::vector<std::pair<double, std::string>> marker_texts;
  for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
    const std::string_view tag = svg.substr(at, svg.find('>', at) - at);
    if (tag.starts_with("<circle class=\"qvp-m\"")) marker_x = std::stod(attribute(tag, "cx").value_or("0"));
    // The vertical grid lines of the horizontal axis, each followed by its tick label.
    if (tag.starts_with("<line class=\"qvp-g\"") && attribute(tag, "y1") == "44")
      grid_x = std::stod(attribute(tag, "x1").value_or("0"));
    // The dots of the curves, which a marker's label must leave in sight.
    if (tag.starts_with("<circle class=\"qvp-d")) {
      const double cx = std::stod(attribute(tag, "cx").value_or("0"));
      const double cy = std::stod(attribute(tag, "cy").value_or("0"));
      const double r = std::stod(attribute(tag, "r").value_or("0"));
      dots.push_back({"dot", cx - r, cx + r, cy - r, cy + r, false});
    }
    if (tag.starts_with("<path class=\"qvp-c")) {
      for (std::vector<double>& run : path_runs(attribute(tag, "d").value_or(""))) curves.push_back(std::move(run));
    }
    for (const char* name : {"x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width", "height", "d", "points",
                             "transform", "font-size"}) {
      const std::optional<std::string> value = attribute(tag, name);
      if (value && (value->find("nan") != std::string::npos || value->find("NaN") != std::string::npos ||
                    value->find("inf") != std::string::npos))
        faults.push_back(std::string(name) + "=\"" + *value + "\" in " + std::string(tag.substr(0, 60)));
    }
    // Rectangles outside the plot's clip group (legend swatches, cells, frames) lie inside too.
    if (tag.starts_with("<rect ") && !tag.starts_with("<rect x=")) {
      const double x = std::stod(attribute(tag, "x").value_or("0"));
      const double y = std::stod(attribute(tag, "y").value_or("0"));
      const double w = std::stod(attribute(tag, "width").value_or("0"));
      const double h = std::stod(attribute(tag, "height").value_or("0"));
      if (!(x >= 0.0 && y >= 0.0 && x + w <= figures::kFigureWidth && y + h <= figures::kFigureHeight))
        faults.push_back("rectangle " + std::string(tag.substr(0, 80)));
      cell_width = w;
      const Rect rect{attribute(tag, "class").value_or(""), x, y, w, h};
      cell = rect;
      cell_opacity = NAN;
      if (const auto opacity = attribute(tag, "fill-opacity")) cell_opacity = std::stod(*opacity);
      // The band legend's swatches stand in their column at x 104; every other shade is a band.
      if (rect.css_class.starts_with("qvp-s"))
        (x == 104.0 && w == 12.0 && h == 10.0 ? band_swatches : bands).push_back(rect);
    }
    if (!tag.starts_with("<text ")) continue;
    const std::size_t content = at + tag.size() + 1;
    const std::string text = unescape(svg.substr(content, svg.find("</text>", content) - content));
    figures::FigureTextStyle style = figures::figures_text_style(attribute(tag, "class").value_or(""));
    if (const auto size = attribute(tag, "font-size")) style.size = std::stod(*size);
    const double width = figures::figures_text_width(text, style);
    const std::string anchor = attribute(tag, "text-anchor").value_or("start");
    const double before = anchor == "middle" ? width / 2.0 : anchor == "end" ? width : 0.0;
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
    if (const auto transform = attribute(tag, "transform")) {
      // translate(x,y) rotate(-90): the text runs upwards from (x, y).
      double x = 0.0, y = 0.0;
      if (std::sscanf(transform->c_str(), "translate(%lf,%lf) rotate(-90)", &x, &y) != 2) {
        faults.push_back("unknown transform " + *transform);
        continue;
      }
      left = x - kAscent * style.size;
      right = x + kDescent * style.size;
      bottom = y + before;
      top = bottom - width;
    } else {
      const double x = std::stod(attribute(tag, "x").value_or("0"));
      const double y = std::stod(attribute(tag, "y").value_or("0"));
      left = x - before;
      right = left + width;
      top = y - kAscent * style.size;
      bottom = y + kDescent * style.size;
    }
    if (!(left >= 0.0 && right <= figures::kFigureWidth && top >= 0.0 && bottom <= figures::kFigureHeight))
      faults.push_back("text \"" + text + "\" spans x " + std::to_string(left) + ".." + std::to_string(right) +
                       ", y " + std::to_string(top) + ".." + std::to_string(bottom));
    // Coordinates are written with one decimal: boxes that share less than its rounding only touch.
    // Two values in cells must keep a third of their size apart across.
    constexpr double kTouch = 0.1;
    const bool value = attribute(tag, "class") == "qvp-ht";
    const std::string css = attribute(tag, "class").value_or("");
    const std::string kind = css == "qvp-mt" && attribute(tag, "x") == "96"          ? "headline"
                             : css == "qvp-lt" && attribute(tag, "y") == "37"        ? "legend"
                             : css == "qvp-l" && attribute(tag, "transform").has_value() ? "vertical title"
                             : css == "qvp-t"                                          ? "tick"
                                                                                       : css;
    for (const Box& other : boxes) {
      double apart = value && other.value ? kValueGapShare * style.size - kTouch : -kTouch;
      double up_down = -kTouch;
      if (!kind.empty() && kept_apart(kind, other.kind)) apart = up_down = std::max(style.size, other.size) / 3.0 - kTouch;
      if (left - apart < other.right && other.left - apart < right && top - up_down < other.bottom &&
          other.top - up_down < bottom) {
        faults.push_back("texts \"" + other.text + "\" and \"" + text + "\" " + (apart > 0.0 ? "touch" : "overlap"));
        continue;
      }
      if (value && other.value) continue;
      // Texts of one kind side by side on a line keep a third of the larger size apart too: closer,
      // the tick labels "2e-310 3e-310" read as one text. Stacked ones that do not stand in one
      // column (a left or right edge in common, as a list or an axis's labels do) keep as much
      // between their lines, or two labels of different points read as two lines of one.
      const double third = std::max(style.size, other.size) / 3.0 - kTouch;
      const bool one_line = top < other.bottom - kTouch && other.top < bottom - kTouch;
      const bool one_column = std::fabs(left - other.left) < kTouch || std::fabs(right - other.right) < kTouch;
      const bool stacked = left < other.right - kTouch && other.left < right - kTouch;
      if (one_line && left - third < other.right && other.left - third < right)
        faults.push_back("texts \"" + other.text + "\" and \"" + text + "\" touch across");
      else if (stacked && !one_column && kind != "tick" && top - third < other.bottom && other.top - third < bottom)
        faults.push_back("texts \"" + other.text + "\" and \"" + text + "\" touch up and down");
    }
    if (value && cell_width && width > *cell_width)
      faults.push_back("value \"" + text + "\" is wider than its cell of " + std::to_string(*cell_width));
    if (const auto colour = attribute(tag, "style");
        value && colour && colour->starts_with("fill:") && cell && !std::isnan(cell_opacity) &&
        (cell->css_class == "qvp-hp" || cell->css_class == "qvp-hn")) {
      const double contrast = cell_value_contrast(colour->substr(5), cell->css_class, cell_opacity);
      if (contrast < kCellValueContrastMin)
        faults.push_back("value \"" + text + "\" stands out from its cell only " + short_number(contrast) + ":1");
    }
    if (kind == "headline" && cut_inside_a_number(text))
      faults.push_back("headline \"" + text + "\" is cut inside a number");
    if (kind == "headline" && headline_ends_on_a_name(text))
      faults.push_back("headline \"" + text + "\" ends on a name without its value");
    if (attribute(tag, "class") == "qvp-mt" && marker_x) marker_texts.emplace_back(*std::exchange(marker_x, std::nullopt), text);
    boxes.push_back({text, left, right, top, bottom, value, kind, style.size});
    // Tick labels: the horizontal axis's under the plot, the vertical axis's right-aligned at x 90.
    if (attribute(tag, "class") == "qvp-t") {
      std::vector<std::string>& ticks = attribute(tag, "y") == "298" ? x_ticks : y_ticks;
      if (std::ranges::find(ticks, text) != ticks.end()) faults.push_back("tick label \"" + text + "\" repeats");
      ticks.push_back(text);
      if (&ticks == &x_ticks && !std::isnan(grid_x)) x_tick_texts.emplace_back(grid_x, text);
      grid_x = NAN;
    }
  }
  for (const Box& label : boxes)
    for (const Box& dot : dots)
      if (label.left < dot.right && dot.left < label.right && label.top < dot.bottom && dot.top < label.bottom) {
        faults.push_back("text \"" + label.text + "\" covers a dot");
        break;
      }
  // Ticks a few hundred apart near 1e17 are compared as their distances from the first, which a
  // double holds where their values differ only in its last digits.
  const long double origin = far_ticks_origin(x_tick_texts);
  for (const auto& [x, text] : x_tick_texts)
    x_tick_values.emplace_back(x, static_cast<double>(std::strtold(text.c_str(), nullptr) - origin));
  const std::optional<TickLine> line = tick_line(x_tick_values);
  if (!line) faults.push_back("the horizontal tick labels name values not at their places");
  for (const auto& [x, text] : marker_texts)
    if (cut_inside_a_number(text)) faults.push_back("marker text \"" + text + "\" is cut inside a number");
  for (const auto& [x, text] : marker_texts) {
    // "det = 2 at A[1,1] = 3": the last number names the place on the horizontal axis.
    const std::size_t equals = text.rfind(" = ");
    // A label cut short ("at A[...") names no whole value.
    if (!line || x_tick_values.size() < 2 || equals == std::string::npos || text.find(" at ") == std::string::npos ||
        text.ends_with("...") || text.ends_with("…"))
      continue;
    char* end = nullptr;
    const std::string named = text.substr(equals + 3);
    const double value = static_cast<double>(std::strtold(named.c_str(), &end) - origin);
    if (end == named.c_str()) continue;
    if (const double place = line->place(value); !(std::fabs(place - x) <= kMarkerPlaceSlack))
      faults.push_back("marker text \"" + text + "\" names a place " + short_number(place - x) + " units off");
  }
  for (const Rect& swatch : band_swatches) {
    // A swatch needs blank around it: flush with a band of its own colour it merges into it.
    const Rect around{swatch.css_class, swatch.x - kSwatchClearance, swatch.y - kSwatchClearance,
                      swatch.width + 2.0 * kSwatchClearance, swatch.height + 2.0 * kSwatchClearance};
    for (const Rect& band : bands)
      if (rects_meet(around, band)) {
        faults.push_back("band legend swatch " + swatch.css_class + (rects_meet(swatch, band) ? " over" : " flush with") +
                         " a band of " + band.css_class);
        break;
      }
  }
  if (period) {
    for (double step : curve_steps(x_tick_values, curves))
      if (step > kPeriodStepShare * *period * 1.01)
        faults.push_back("a curve steps " + short_number(step) + " over a period of " + short_number(*period));
    // Samples of different angles drawn at one place show no turn at all, and a few of them on the
    // column of their neighbour draw a smooth turn as steps.
    for (const std::vector<double>& xs : curves) {
      std::size_t shared = 0;
      for (std::size_t i = 1; i < xs.size(); ++i) shared += xs[i] == xs[i - 1];
      if (shared != 0)
        faults.push_back("a curve of " + std::to_string(xs.size()) + " samples draws " + std::to_string(shared) +
                         " on the column of the one before");
    }
  }
  return faults;
}

// The period of the input that a figure sweeps, when the capability declares one for it: the
// figure's title ends "as <the input's name> varies".
std::optional<double> swept_period(std::string_view key, std::string_view title) {
  for (const pack::Procedure& procedure : la::la_get_model().procedures) {
    if (procedure.key != key) continue;
    for (const pack::InputDecl& input : procedure.inputs) {
      if (!input.period) continue;
      const std::string name = input.meaning.empty() ? input.symbol : input.meaning;
      if (title.ends_with(" as " + figures::figures_sentence_case(figures::figures_truncate(name, 50)) + " varies"))
        return static_cast<double>(*input.period);
    }
  }
  return std::nullopt;
}

// The figures of a request sampled without the wall-clock limit (a clock that stands still): what
// a figure samples then depends on its step budget alone, so every run checks the same figures
// however busy the machine is. A figure cut short by the clock on a loaded machine lays its texts
// out otherwise.
std::vector<figures::Figure> figures_without_the_clock(const pack::Pack& pack, std::string_view key,
                                                       std::span<const engine::NamedInput> inputs,
                                                       const std::optional<std::string>& target,
                                                       std::optional<std::uint64_t> budget,
                                                       std::optional<double> time_limit_ms,
                                                       const figures::CachedOutcome* cached) {
  return figures::figures_for_answer_with_clock(pack, key, inputs, target, budget, time_limit_ms, cached,
                                                [] { return std::int64_t{0}; });
}

// The figures of a capability's worked example with some rows given other values.
std::vector<json::JsonValue> figures_of(std::string_view key,
                                        const std::vector<std::pair<std::string, std::string>>& values) {
  std::optional<data::ComputeRequest> form = data::data_example_inputs(key);
  if (!form) return {};
  for (const auto& [symbol, value] : values)
    for (data::FormInput& row : form->rows)
      if (row.symbol == symbol) row.value_text = value;
  const ComputeResult result = compute_request(compute_installed_linear_algebra(), *form);
  if (!result.solved) return {};
  const auto list =
      json::json_parse(la::engine_figures_json(la::la_get_model(), result.request_text, &figures_without_the_clock));
  if (!list || !list->is_array()) return {};
  return {list->items().begin(), list->items().end()};
}

void expect_no_faults(const std::vector<json::JsonValue>& figures) {
  for (const json::JsonValue& figure : figures) {
    const std::string& slug = figure.find("slug")->as_string();
    // The slug is the capability key with "-" for "_", then "-live-" and the position.
    std::string key = slug.substr(0, slug.rfind("-live-"));
    std::ranges::replace(key, '-', '_');
    const std::optional<double> period = swept_period(key, figure.find("title")->as_string());
    for (const std::string& fault : figure_faults(figure.find("svg")->as_string(), period))
      ADD_FAILURE() << slug << ": " << fault;
  }
}

TEST(FigureTextBounds, TheCheckFindsFaults) {
  const std::string inside = "<svg><text class=\"qvp-mt\" x=\"96\" y=\"20\">det = 2</text></svg>";
  EXPECT_TRUE(figure_faults(inside).empty());
  const std::string wide = "<svg><text class=\"qvp-mt\" x=\"96\" y=\"20\">" + std::string(48, 'a') + "</text></svg>";
  EXPECT_EQ(figure_faults(wide).size(), 1u);
  EXPECT_EQ(figure_faults("<svg><text class=\"qvp-lt\" x=\"-4.0\" y=\"37\">a</text></svg>").size(), 1u);
  EXPECT_EQ(figure_faults("<svg><rect class=\"qvp-b\" x=\"1\" y=\"NaN\" width=\"2\" height=\"inf\"/></svg>").size(), 3u);
  EXPECT_EQ(figure_faults("<svg><rect class=\"qvp-b\" x=\"-4.0\" y=\"28\" width=\"12\" height=\"10\"/></svg>").size(), 1u);
  const std::string tall = "<svg><text class=\"qvp-l\" transform=\"translate(16,161.0) rotate(-90)\" "
                           "text-anchor=\"middle\">" + std::string(50, 'a') + "</text></svg>";
  EXPECT_EQ(figure_faults(tall).size(), 1u);
  const std::string crowded = "<svg><text class=\"qvp-bt\" x=\"200\" y=\"60\" text-anchor=\"middle\">1.235e+200</text>"
                              "<text class=\"qvp-bt\" x=\"240\" y=\"60\" text-anchor=\"middle\">2.47e+200</text></svg>";
  EXPECT_EQ(figure_faults(crowded).size(), 1u);
  // Labels one line apart do not meet; a vector's label across another's does.
  const std::string stacked = "<svg><text class=\"qvp-t\" x=\"90\" y=\"61.5\" text-anchor=\"end\">30</text>"
                              "<text class=\"qvp-t\" x=\"90\" y=\"96.4\" text-anchor=\"end\">25</text></svg>";
  EXPECT_TRUE(figure_faults(stacked).empty());
  const std::string crossed = "<svg><text class=\"qvp-bt\" x=\"300\" y=\"100\">coordinates (2, 1)</text>"
                              "<text class=\"qvp-bt\" x=\"340\" y=\"104\">v (3, 1)</text></svg>";
  EXPECT_EQ(figure_faults(crossed).size(), 1u);
  const std::string repeated = "<svg><text class=\"qvp-t\" x=\"100\" y=\"298\" text-anchor=\"middle\">1e+15</text>"
                               "<text class=\"qvp-t\" x=\"200\" y=\"298\" text-anchor=\"middle\">1e+15</text></svg>";
  EXPECT_EQ(figure_faults(repeated).size(), 1u);
  // Values in cells 24.4 wide at 8.128 px: "0.185" (24.4 units) beside "0.184" leaves no gap, and
  // "-0.0185" is wider than its cell; "0.18" beside "0.18" keeps 4.9 units apart.
  auto cells = [](const char* a, const char* b) {
    return std::string("<svg><rect class=\"qvp-hp\" x=\"110\" y=\"52\" width=\"24.4\" height=\"24.4\"/>") +
           "<text class=\"qvp-ht\" x=\"122.2\" y=\"67\" text-anchor=\"middle\" font-size=\"8.128\">" + a +
           "</text><rect class=\"qvp-hp\" x=\"135.4\" y=\"52\" width=\"24.4\" height=\"24.4\"/>"
           "<text class=\"qvp-ht\" x=\"147.6\" y=\"67\" text-anchor=\"middle\" font-size=\"8.128\">" + b +
           "</text></svg>";
  };
  EXPECT_EQ(figure_faults(cells("0.185", "0.184")).size(), 1u);
  EXPECT_EQ(figure_faults(cells("1", "-0.0185")).size(), 1u);
  EXPECT_TRUE(figure_faults(cells("0.18", "0.18")).empty());
  // A curve over an axis of 0 .. 720 in 408 units: a step of 51 units is 90 degrees, over an eighth
  // of 360; a step of 20.4 units is 36 degrees.
  auto curve = [](const char* d) {
    return std::string("<svg><line class=\"qvp-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/>"
                       "<text class=\"qvp-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">0</text>"
                       "<line class=\"qvp-g\" x1=\"504.0\" y1=\"44\" x2=\"504.0\" y2=\"278\"/>"
                       "<text class=\"qvp-t\" x=\"490.0\" y=\"298\" text-anchor=\"middle\">720</text>"
                       "<path class=\"qvp-c\" d=\"") +
           d + "\"/></svg>";
  };
  // A value at 4.38:1 on the strongest positive cell in the light theme, and the same cell a little
  // lighter.
  auto strong_cell = [](const char* opacity) {
    return std::string("<svg><rect class=\"qvp-hp\" x=\"237\" y=\"52\" width=\"69.0\" height=\"69.0\" fill-opacity=\"") +
           opacity + "\"/><text class=\"qvp-ht\" x=\"271.5\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\" "
           "style=\"fill:#1d1b26\">-0.7</text></svg>";
  };
  EXPECT_EQ(figure_faults(strong_cell("0.90")).size(), 1u);
  EXPECT_TRUE(figure_faults(strong_cell("0.80")).empty());
  // A headline cut after a name, and one cut after a whole item; one cut inside a number reads as
  // another number.
  auto headline = [](const char* text) {
    return std::string("<svg><text class=\"qvp-mt\" x=\"96\" y=\"20\">") + text + "</text></svg>";
  };
  EXPECT_EQ(figure_faults(headline("x = [0.3333, 0.3333];  residual_norm =…")).size(), 1u);
  EXPECT_EQ(figure_faults(headline("x = [0.3333, 0.3333];  residual_no…")).size(), 1u);
  EXPECT_TRUE(figure_faults(headline("x = [0.3333, 0.3333]…")).empty());
  EXPECT_EQ(figure_faults(headline("x = [0.3333, 0.33…")).size(), 1u);
  // Three ticks of an axis near 1e9 all written 1e+09 name values not at their places, and so does
  // the marker's text between two ticks 1e9 and 1e9 + 200 that names 1e9 at 33 above it.
  auto near_1e9 = [](const char* a, const char* b, const char* c, const char* marker) {
    return std::string("<svg><line class=\"qvp-g\" x1=\"100.0\" y1=\"44\" x2=\"100.0\" y2=\"278\"/>"
                       "<text class=\"qvp-t\" x=\"100.0\" y=\"298\" text-anchor=\"middle\">") + a +
           "</text><line class=\"qvp-g\" x1=\"300.0\" y1=\"44\" x2=\"300.0\" y2=\"278\"/>"
           "<text class=\"qvp-t\" x=\"300.0\" y=\"298\" text-anchor=\"middle\">" + b +
           "</text><line class=\"qvp-g\" x1=\"500.0\" y1=\"44\" x2=\"500.0\" y2=\"278\"/>"
           "<text class=\"qvp-t\" x=\"460.0\" y=\"298\" text-anchor=\"middle\">" + c +
           "</text><circle class=\"qvp-m\" cx=\"133.0\" cy=\"100.0\" r=\"6\"/>"
           "<text class=\"qvp-mt\" x=\"143.0\" y=\"90.0\">" + marker + "</text></svg>";
  };
  EXPECT_EQ(figure_faults(near_1e9("1e+09", "1e+09", "1e+09", "y = 1 at t = 1000000033")).size(), 3u)
      << "two repeats and the misplaced labels";
  EXPECT_EQ(figure_faults(near_1e9("1000000000", "1000000200", "1000000400", "y = 1 at t = 1e+09")).size(), 1u);
  EXPECT_TRUE(figure_faults(near_1e9("1000000000", "1000000200", "1000000400", "y = 1 at t = 1000000033")).empty());
  EXPECT_TRUE(figure_faults(near_1e9("1", "10", "100", "y = 1 at t = 1.45")).empty());
  // A tick label 3 units from the vertical title, and a headline 3.5 units above a legend label.
  const std::string tick_by_title = "<svg><text class=\"qvp-l\" transform=\"translate(16,161.0) rotate(-90)\" "
                                    "text-anchor=\"middle\">Value</text><text class=\"qvp-t\" x=\"90\" y=\"166.0\" "
                                    "text-anchor=\"end\">-1.235e+20</text></svg>";
  EXPECT_EQ(figure_faults(tick_by_title).size(), 1u);
  // A bar's value 1 unit above its category's label, and 5 units: texts of any two kinds keep a
  // third of the larger size (14) apart.
  auto value_over_category = [](const char* y) {
    return std::string("<svg><text class=\"qvp-bt\" x=\"300.0\" y=\"") + y +
           "\" text-anchor=\"middle\">-1.7e+308</text><text class=\"qvp-t\" x=\"300.0\" y=\"298\" "
           "text-anchor=\"middle\">2</text></svg>";
  };
  EXPECT_EQ(figure_faults(value_over_category("283.2")).size(), 1u);
  EXPECT_TRUE(figure_faults(value_over_category("279.5")).empty());
  auto over_legend = [](const char* x) {
    return std::string("<svg><text class=\"qvp-mt\" x=\"96\" y=\"20\">det = 2;  trace = 5</text>"
                       "<text class=\"qvp-lt\" x=\"") + x + "\" y=\"37\">lambda</text></svg>";
  };
  EXPECT_EQ(figure_faults(over_legend("200.0")).size(), 1u);
  EXPECT_TRUE(figure_faults(over_legend("300.0")).empty());
  // A band legend's swatch over a band of another colour, flush beside it, and clear of it.
  auto swatch_on = [](const char* band_x) {
    return std::string("<svg><rect class=\"qvp-s2\" x=\"") + band_x +
           "\" y=\"44\" width=\"100.0\" height=\"234\"/><rect class=\"qvp-s\" x=\"104\" y=\"261.0\" "
           "width=\"12\" height=\"10\"/></svg>";
  };
  // A marker's text cut inside its number, and one cut after a word.
  auto marker = [](const char* text) {
    return std::string("<svg><circle class=\"qvp-m\" cx=\"200.0\" cy=\"100.0\" r=\"6\"/>"
                       "<text class=\"qvp-mt\" x=\"210.0\" y=\"90.0\">") + text + "</text></svg>";
  };
  EXPECT_EQ(figure_faults(marker("x[1] = 1.5 at v[1] = 1.123...")).size(), 1u);
  EXPECT_EQ(figure_faults(marker("x[1] = 1.5 at v[1] = 1.123e-...")).size(), 1u);
  EXPECT_TRUE(figure_faults(marker("x[1] = 1.5 at the number...")).empty());
  EXPECT_EQ(figure_faults(swatch_on("96.0")).size(), 1u);
  EXPECT_EQ(figure_faults(swatch_on("116.0")).size(), 1u) << "flush with the band";
  EXPECT_TRUE(figure_faults(swatch_on("120.0")).empty());
  EXPECT_EQ(figure_faults(curve("M96.0,100.0 L147.0,120.0 L167.4,110.0"), 360.0).size(), 1u);
  EXPECT_TRUE(figure_faults(curve("M96.0,100.0 L116.4,120.0 M167.4,110.0 L187.8,100.0"), 360.0).empty());
  EXPECT_TRUE(figure_faults(curve("M96.0,100.0 L147.0,120.0")).empty());
  // Tick labels 50.4 wide at 14 px, centred 54.4 apart: 4 units between them, less than a third of
  // their size; 56 apart they are two numbers.
  const auto ticks = [](const char* second_x) {
    return std::string("<svg><text class=\"qvp-t\" x=\"136.8\" y=\"298\" text-anchor=\"middle\">2e-310</text>"
                       "<text class=\"qvp-t\" x=\"") + second_x + "\" y=\"298\" text-anchor=\"middle\">3e-310</text></svg>";
  };
  EXPECT_EQ(figure_faults(ticks("191.2")).size(), 1u);
  EXPECT_TRUE(figure_faults(ticks("192.8")).empty());
  // Two points' labels on lines a unit apart, not in one column, read as one text; lines of one
  // column (the roots' labels, an axis's ticks) are a list.
  const auto labels = [](const char* second_x, const char* second_y) {
    return std::string("<svg><text class=\"qvp-bt\" x=\"100\" y=\"56.2\">rotated (3.337, 3.723)</text>"
                       "<text class=\"qvp-bt\" x=\"") + second_x + "\" y=\"" + second_y + "\">v (3, 4)</text></svg>";
  };
  EXPECT_EQ(figure_faults(labels("200", "70.2")).size(), 1u);
  EXPECT_TRUE(figure_faults(labels("100", "70.2")).empty());
  EXPECT_TRUE(figure_faults(labels("200", "76")).empty());
  // A headline cut after a digit reads as a number cut short; a blank before the ellipsis ends it.
  EXPECT_EQ(figure_faults(headline("nnz = 5…")).size(), 1u);
  EXPECT_EQ(figure_faults(headline("solution = [0.8051, 0.2205…")).size(), 1u);
  EXPECT_TRUE(figure_faults(headline("nnz = 5 …")).empty());
  EXPECT_TRUE(figure_faults(headline("solution = [0.8051, 0.2205, …")).empty());
  // Any text over a dot hides it, a point's label as a marker's.
  EXPECT_EQ(figure_faults("<svg><circle class=\"qvp-d\" cx=\"130\" cy=\"96\" r=\"4.5\"/>"
                          "<text class=\"qvp-bt\" x=\"100\" y=\"100\">v (1, 0)</text></svg>")
                .size(),
            1u);
}

// The advance of each printable ASCII character and of the ellipsis in the three faces the
// rasteriser hands to the renderer (regular, bold, monospaced, in that order) against the width
// model of the styles drawn in them: a line of that character as wide as the figure may fall short
// of its real width by no more than the margin kept at the figure's edges. The bold digits, 0.70 em
// against an average of 0.58 em, would pass the edge by 8 units under a model by the average.
TEST(FigureTextBounds, TheWidthModelCoversTheEmbeddedFaces) {
  const FigureSvgOptions& options = compute_figure_svg_options();
  ASSERT_TRUE(options.ready);
  ASSERT_EQ(options.font_files.size(), 3u);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const char* const classes[] = {"qvp-lt", "qvp-l", "qvp-t"};
  std::vector<std::string> texts;
  for (char c = ' '; c <= '~'; ++c) texts.emplace_back(1, c);
  texts.emplace_back("…");
  for (std::size_t f = 0; f < 3; ++f) {
    SCOPED_TRACE(options.font_files[f]);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, options.font_files[f].c_str(), 0, &face), 0);
    const figures::FigureTextStyle style = figures::figures_text_style(classes[f]);
    for (const std::string& text : texts) {
      const FT_ULong code = text == "…" ? 0x2026 : static_cast<unsigned char>(text[0]);
      ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
      const double real = static_cast<double>(face->glyph->advance.x) / face->units_per_EM * style.size;
      const double model = figures::figures_text_width(text, style);
      const double line = std::floor(figures::kFigureWidth / model);
      EXPECT_LE(line * (real - model), figures::kFigureTextMargin) << "'" << text << "' real " << real << " model " << model;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

TEST(FigureTextBounds, EveryWorkedExampleFigureKeepsItsTextsInside) {
  const data::IndexModel* row = data::data_find_model(data::data_model_index(), "linear_algebra");
  ASSERT_NE(row, nullptr);
  for (const data::IndexTopic& topic : row->topics)
    for (const auto& triple : topic.caps) {
      SCOPED_TRACE(triple[0]);
      expect_no_faults(figures_of(triple[0], {}));
    }
}

// The text with every number written with a suffix: "e300" makes 2, 3.5 into 2e300, 3.5e300.
std::string with_suffix(std::string_view text, std::string_view suffix) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      out += text[i++];
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
    out.append(text.substr(i, j - i)).append(suffix);
    i = j;
  }
  return out;
}

// Every worked example with its numbers near the ends of the float range or with many digits:
// long tick labels at the plot's ends and close together, long coordinates beside points near the
// edges.
TEST(FigureTextBounds, ScaledWorkedExamplesKeepTheirTextsInside) {
  const data::IndexModel* row = data::data_find_model(data::data_model_index(), "linear_algebra");
  ASSERT_NE(row, nullptr);
  for (const char* suffix : {"e300", "e-300", "e200", "e-200", "e-310", "e-320", "123456789"})
    for (const data::IndexTopic& topic : row->topics)
      for (const auto& triple : topic.caps) {
        SCOPED_TRACE(triple[0] + " with " + suffix);
        std::optional<data::ComputeRequest> form = data::data_example_inputs(triple[0]);
        ASSERT_TRUE(form.has_value());
        std::vector<std::pair<std::string, std::string>> values;
        for (const data::FormInput& input : form->rows)
          if (input.value_type == "matrix" || input.value_type == "vector" || input.value_type == "number")
            values.emplace_back(input.symbol, with_suffix(input.value_text, suffix));
        expect_no_faults(figures_of(triple[0], values));
      }
}

// A 10 x 10 matrix of whole numbers, distinct enough to be nonsingular: 10 on the diagonal, i + j
// beside it.
std::string ten_by_ten(bool symmetric) {
  std::string text = "[";
  for (int i = 0; i < 10; ++i) {
    text += i > 0 ? ", [" : "[";
    for (int j = 0; j < 10; ++j) text += (j > 0 ? ", " : "") + std::to_string(i == j ? 40 + i : symmetric ? i + j : i + 2 * j);
    text += "]";
  }
  return text + "]";
}

// The capability's worked example with every matrix input replaced by `matrix` and every vector
// input by `vector` (the capabilities of other sizes refuse them and draw nothing); nothing when it
// takes neither.
std::vector<std::pair<std::string, std::string>> sized_inputs(std::string_view key, std::string_view matrix,
                                                              std::string_view vector) {
  std::optional<data::ComputeRequest> form = data::data_example_inputs(key);
  std::vector<std::pair<std::string, std::string>> values;
  if (!form) return values;
  for (const data::FormInput& input : form->rows)
    if (input.value_type == "matrix")
      values.emplace_back(input.symbol, matrix);
    else if (input.value_type == "vector")
      values.emplace_back(input.symbol, vector);
  return values;
}

// The worked example with its numbers written with a suffix ("e15" makes 2 into 2e15).
std::vector<std::pair<std::string, std::string>> suffixed_inputs(std::string_view key, std::string_view suffix) {
  std::optional<data::ComputeRequest> form = data::data_example_inputs(key);
  std::vector<std::pair<std::string, std::string>> values;
  if (!form) return values;
  for (const data::FormInput& input : form->rows)
    if (input.value_type == "matrix" || input.value_type == "vector" || input.value_type == "number")
      values.emplace_back(input.symbol, with_suffix(input.value_text, suffix));
  return values;
}

// Every capability whose worked example takes a matrix or a vector, given a 10 x 10 matrix and
// vectors of 10 distinct entries: long coefficient labels, ten bars, ten legend rows, a hundred
// cells.
TEST(FigureTextBounds, TenByTenInputsKeepTheirTextsInside) {
  const data::IndexModel* row = data::data_find_model(data::data_model_index(), "linear_algebra");
  ASSERT_NE(row, nullptr);
  for (const bool symmetric : {false, true})
    for (const data::IndexTopic& topic : row->topics)
      for (const auto& triple : topic.caps) {
        SCOPED_TRACE(triple[0]);
        const auto values = sized_inputs(triple[0], ten_by_ten(symmetric), "[3, 1, 4, 1.5, 9, 2.6, 5, 3.5, 8, 7.9]");
        if (!values.empty()) expect_no_faults(figures_of(triple[0], values));
      }
}

// Each capability with its numbers near 1e15 (ranges a few units wide at that size repeat their
// tick labels at 4 significant digits) or with the 5 x 5 tridiagonal matrix of 4 and -1, whose
// inverse has entries of five and six characters in cells 50 units wide, and vectors of five
// entries: by turns, one of the two for each capability, both with QV_FIGURE_SWEEP_ALL set.
TEST(FigureTextBounds, NearTenToTheFifteenAndFiveByFiveInputsKeepTheirTextsInside) {
  const data::IndexModel* row = data::data_find_model(data::data_model_index(), "linear_algebra");
  ASSERT_NE(row, nullptr);
  const bool all = std::getenv("QV_FIGURE_SWEEP_ALL") != nullptr;
  const std::string five =
      "[[4, -1, 0, 0, 0], [-1, 4, -1, 0, 0], [0, -1, 4, -1, 0], [0, 0, -1, 4, -1], [0, 0, 0, -1, 4]]";
  std::size_t index = 0;
  for (const data::IndexTopic& topic : row->topics)
    for (const auto& triple : topic.caps) {
      const auto sized = sized_inputs(triple[0], five, "[3, -1, 4, 1.5, -9]");
      const bool turn = index++ % 2 == 0;
      if (all || turn || sized.empty()) {
        SCOPED_TRACE(triple[0] + " near 1e15");
        expect_no_faults(figures_of(triple[0], suffixed_inputs(triple[0], "e15")));
      }
      if (!sized.empty() && (all || !turn)) {
        SCOPED_TRACE(triple[0] + " 5 x 5");
        expect_no_faults(figures_of(triple[0], sized));
      }
    }
}

// Two answer lists of two entries are drawn as vectors of the plane, with or without a plane vector
// among the inputs: a rule's nodes and weights, a sparse form's stored values and their indices.
TEST(FigureTextBounds, TwoAnswerListsOfTwoEntriesDrawThePlaneFigure) {
  const struct {
    const char* key;
    std::vector<std::pair<std::string, std::string>> values;
    const char* caption;
  } cases[] = {
      {"gauss_legendre_rule", {{"n", "2"}},
       "Each vector drawn from the origin: nodes = (-0.5774, 0.5774), weights = (1, 1) (answers drawn bold)."},
      {"csr_format", {{"A", "[[1e200, 0], [0, 2e200]]"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::vector<json::JsonValue> figures = figures_of(c.key, c.values);
    expect_no_faults(figures);
    const auto plane = std::ranges::find_if(
        figures, [](const json::JsonValue& f) { return f.find("title")->as_string() == "The vectors in the plane"; });
    ASSERT_NE(plane, figures.end());
    if (c.caption != nullptr) {
      EXPECT_TRUE(plane->find("caption")->as_string().starts_with(c.caption)) << plane->find("caption")->as_string();
    }
  }
}

// Two-column matrices of three rows are drawn as points: A as dots, and the sum (or difference)
// and B each in a shape of its own, which the caption names, so the two can be told apart.
TEST(FigureTextBounds, MatrixSumsDrawTheirTermsApart) {
  for (const char* key : {"matrix_addition", "matrix_subtraction"}) {
    SCOPED_TRACE(key);
    const std::vector<json::JsonValue> figures =
        figures_of(key, {{"A", "[[1, 2], [3, 4], [5, 6]]"}, {"B", "[[1, 0], [0, 1], [2, 2]]"}});
    expect_no_faults(figures);
    const auto points = std::ranges::find_if(
        figures, [](const json::JsonValue& f) { return f.find("title")->as_string() == "The points of A in the plane"; });
    ASSERT_NE(points, figures.end());
    const std::string& caption = points->find("caption")->as_string();
    EXPECT_NE(caption.find(" points). Diamonds: B (3 points)."), std::string::npos) << caption;
    EXPECT_NE(caption.find("Squares: "), std::string::npos) << caption;
    const std::string& svg = points->find("svg")->as_string();
    const auto count = [&](std::string_view what) {
      std::size_t n = 0;
      for (std::size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("<rect class=\"qvp-k\""), 3u);
    EXPECT_EQ(count("<path class=\"qvp-k\""), 3u);
  }
}

// The (x, y) points of a curve's path data ("M x,y L x,y ...").
std::vector<std::pair<double, double>> path_points(std::string_view d) {
  std::vector<std::pair<double, double>> points;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (d[i] != 'M' && d[i] != 'L') continue;
    double x = 0.0, y = 0.0;
    if (std::sscanf(std::string(d.substr(i + 1, 40)).c_str(), "%lf,%lf", &x, &y) == 2) points.emplace_back(x, y);
  }
  return points;
}

// The places and values of an axis's ticks: each grid line with the tick label that follows it.
struct AxisTicks {
  std::vector<std::pair<double, long double>> x, y;
};
AxisTicks axis_ticks(std::string_view svg) {
  AxisTicks ticks;
  std::optional<std::pair<bool, double>> line;  // (vertical, place)
  for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
    const std::string_view tag = svg.substr(at, svg.find('>', at) - at);
    if (tag.starts_with("<line class=\"qvp-g\"")) {
      const bool vertical = attribute(tag, "y1") == "44";
      line = std::pair{vertical, std::stod(attribute(tag, vertical ? "x1" : "y1").value_or("0"))};
    } else if (tag.starts_with("<text class=\"qvp-t\"") && line) {
      const std::size_t content = at + tag.size() + 1;
      const std::string label(svg.substr(content, svg.find("</text>", content) - content));
      (line->first ? ticks.x : ticks.y).emplace_back(line->second, std::strtold(label.c_str(), nullptr));
      line.reset();
    }
  }
  return ticks;
}

// The value at a place on an axis, read off its first and last ticks.
long double value_at(const std::vector<std::pair<double, long double>>& ticks, double place) {
  const auto& [p0, v0] = ticks.front();
  const auto& [p1, v1] = ticks.back();
  return v0 + (static_cast<long double>(place) - p0) * (v1 - v0) / (static_cast<long double>(p1) - p0);
}

// Past 2^53 each sample of the angle sweep is drawn at the angle it was solved for: read off the
// axes, every point of the curve of rotated[1] for v = (1, 0) lies on the cosine of its angle (the
// ticks' one-decimal places and the floats' spacing of 16 and 32 allow a few thousandths), where a
// sample solved at its shortest decimal (1e17 + 20 for the float 1e17 + 16) was up to 0.14 off. The
// ticks are whole numbers a round step apart, one of them the angle typed. At 4.5e15 the probes
// find the angle logarithmic, but its sweep keeps to the period and steps evenly: on a logarithmic
// axis the samples 18 degrees apart fell on shared columns and the axis had one tick.
TEST(FigureTextBounds, TheFarAngleSweepDrawsEachSampleWhereItWasSolved) {
  for (const char* angle : {"5e16", "1e17", "1.5e17", "-1e17", "1e16", "4.5e15"}) {
    SCOPED_TRACE(angle);
    const std::vector<json::JsonValue> figures = figures_of("rotate_vector_2d", {{"v", "1, 0"}, {"angle", angle}});
    const auto sweep = std::ranges::find_if(figures, [](const json::JsonValue& f) {
      return f.find("title")->as_string().ends_with(" as rotation angle in degrees (counterclockwise) varies");
    });
    ASSERT_NE(sweep, figures.end());
    const std::string& svg = sweep->find("svg")->as_string();
    const AxisTicks ticks = axis_ticks(svg);
    ASSERT_GE(ticks.x.size(), 2u);
    ASSERT_GE(ticks.y.size(), 2u);
    const long double typed = std::strtold(angle, nullptr);
    EXPECT_TRUE(std::ranges::any_of(ticks.x, [&](const auto& tick) { return tick.second == typed; }));
    for (std::size_t i = 1; i < ticks.x.size(); ++i)
      EXPECT_EQ(std::fmod(ticks.x[i].second - ticks.x[0].second, 100.0L), 0.0L) << static_cast<double>(ticks.x[i].second);
    const std::size_t at = svg.find("<path class=\"qvp-c\"");
    ASSERT_NE(at, std::string::npos);
    const auto points = path_points(attribute(svg.substr(at, svg.find('>', at) - at), "d").value_or(""));
    ASSERT_GE(points.size(), 9u);
    for (const auto& [px, py] : points) {
      const long double turn = std::fmod(value_at(ticks.x, px), 360.0L);
      const double expected = libm::libm_cos(static_cast<double>(turn) * 0.017453292519943295);
      EXPECT_NEAR(static_cast<double>(value_at(ticks.y, py)), expected, 0.01) << "at " << px;
    }
  }
}

TEST(FigureTextBounds, AnswersAtTheEdgesKeepTheirTextsInside) {
  struct Case {
    const char* key;
    std::vector<std::pair<std::string, std::string>> values;
  };
  const Case cases[] = {
      // Subnormal answers: logarithmic axes whose lowest decade is below 1e-308, linear ones whose
      // step the floats hold only to a few tenths of a percent.
      {"vector_norm", {{"v", "1e-320, 0"}}},
      {"singular_values", {{"A", "[[1e-320, 0], [0, 1]]"}}},
      {"newton_root", {{"coefficients", "1, -1e-320"}}},
      {"vector_projection", {{"u", "-3e-320, 3.98e-320"}, {"v", "4e4, 8e-320"}}},
      // Complex roots whose imaginary parts are tiny: long labels beside the markers.
      {"eigenvalues_2x2", {{"A", "[[1, -1e-9], [1e-9, 1]]"}}},
      // A repeated root: a legend of long labels.
      {"characteristic_polynomial", {{"A", "[[1, 0, 0], [0, 1, 0], [0, 0, 1]]"}}},
      // Bars at the top of the float range.
      {"determinant", {{"A", "[[1.7e308, 1], [1, 1]]"}}},
      {"determinant", {{"A", "[[-1.7e308, 1], [1, 1]]"}}},
      {"determinant_2x2", {{"A", "[[1.7e308, 0], [0, 1]]"}}},
      // Points and values spread across the whole float range.
      {"vector_addition", {{"u", "1e308, -1e308"}, {"v", "-1e308, 1e308"}}},
      {"vector_subtraction", {{"u", "1.7e308, -1.7e308"}, {"v", "1, 1"}}},
      {"matrix_transpose", {{"A", "[[1.7e308, -1.7e308], [-1.7e308, 1.7e308]]"}}},
      // A root whose label would run over the vertical axis's tick labels.
      {"eigenvalues_2x2", {{"A", "[[1, -1e15], [1, 1]]"}}},
      // A marked answer among the dots of three curves.
      {"gauss_legendre_rule", {{"n", "3"}}},
      // Ten turns of a periodic input, and one turn past 2^53.
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "3600"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "9007199254740993"}}},
      // Large angles: ticks and the marked angle a few hundred degrees apart near 1e6 to 4e14, where
      // four digits name them all alike and a millionth of a millionth of the angle spans samples.
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "1000033"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "1000000033"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "100000000000000"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "400000000000000"}}},
      // Past 7.2e14 two turns around the angle are narrower than a millionth of a millionth of it;
      // from 3e17 the floats there lie too far apart to show a turn, and the sweep is left out.
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "720000000000000"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "1e15"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "4.5e15"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "1e17"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "1e19"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "1.5e17"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "-1e17"}}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "123456789012345678"}}},
      // Tips a few degrees apart: their labels stacked at the rotated tip, or running on into each
      // other, and over the other tip's dot.
      {"rotate_vector_2d", {{"v", "3, 4"}, {"angle", "355"}}},
      {"rotate_vector_2d", {{"v", "3, 4"}, {"angle", "-5"}}},
      {"rotate_vector_2d", {{"v", "3e300, 3.5e300"}, {"angle", "5"}}},
      {"rotate_vector_2d", {{"v", "3e300, 3.5e300"}, {"angle", "0.5"}}},
      {"rotate_vector_2d", {{"v", "1e9, 1.0000003e9"}, {"angle", "3"}}},
      {"vector_projection", {{"u", "2, 3"}, {"v", "1, 0"}}},
      {"solve_2x2_system", {{"A", "1.640893505790683 2.489027863793585; 1 -1"}, {"b", "7, 1"}}},
      // Tick labels a round step apart that need most of it: 1.2e+08 beside 1.4e+08, 3.5e-12 beside
      // 4e-12.
      {"interpolating_polynomial",
       {{"x", "0, 86212957.75108969, 159382312.31066072"}, {"y", "71105704.21295688, 276345651.3596848, 575694362.4712381"}}},
      {"cross_product",
       {{"u", "7.699907932465479e-13, 2.29899440339738e-12, 2.2220929804748895e-12"},
        {"v", "4.580937242818002e-12, 5.653685375354299e-12, 4.809572170353595e-12"}}},
      // Headlines of one list too long for their room end after a whole entry.
      {"poisson_1d", {{"f", "[3, -1, 4, 1.5, -9]"}}},
      // A headline of two items, the second too long to fit after the first.
      {"least_squares_solution", {{"A", "[[1e300, 0], [0, 1e300], [1e300, 1e300]]"}, {"b", "1e300, 1e300, 0"}}},
      // Inverses whose entries need fewer digits to keep apart in their cells.
      {"matrix_inverse",
       {{"A", "[[6, 1, 0, 0, 0], [1, 6, 1, 0, 0], [0, 1, 6, 1, 0], [0, 0, 1, 6, 1], [0, 0, 0, 1, 6]]"}}},
      {"matrix_inverse", {{"A", ten_by_ten(true)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::vector<json::JsonValue> figures = figures_of(c.key, c.values);
    EXPECT_FALSE(figures.empty());
    expect_no_faults(figures);
  }
}

}  // namespace
}  // namespace figure_text_bounds_test
}  // namespace qv::compute
