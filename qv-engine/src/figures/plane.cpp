// The plane-vector figure: vector mode and point mode over one equal-unit data range.
#include "figures/plane.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "coerce/coerce_decl.hpp"
#include "figures/axes.hpp"
#include "figures/candidates.hpp"
#include "figures/cells.hpp"
#include "figures/frame.hpp"
#include "figures/labels.hpp"
#include "figures/text.hpp"

namespace qv::figures {
namespace {

// The gap between a vector's point and its label, to the side and above.
constexpr double kLabelGap = 7.0;

constexpr std::size_t kVectorsMax = 5;
constexpr std::size_t kPointRowsMin = 3;
constexpr std::size_t kPointRowsMax = 400;
constexpr std::size_t kAnswerListMax = 400;
constexpr std::size_t kInputSquareRowsMax = 20;
constexpr std::size_t kSquaresDrawn = 40;
constexpr std::size_t kLegendLabelsMax = 4;
constexpr double kTiny = 1e-300;

struct PlaneVector {
  std::string name;
  double x = 0.0;
  double y = 0.0;
  bool answer = false;
};

struct PointSet {
  std::string name;
  std::vector<std::pair<double, double>> points;
};

std::optional<py::TypedInput> coerced(const FigureContext& context, const engine::NamedInput& named) {
  const FigureInput* input = figures_find_input(context.inputs, named.name);
  if (input == nullptr || input->signature == nullptr) return std::nullopt;
  coerce::CoerceResult typed = coerce::coerce_input(*input->signature, named.value);
  if (!typed) return std::nullopt;
  return std::move(*typed);
}

const py::InputMatrix* as_matrix(const std::optional<py::TypedInput>& typed) {
  if (!typed || py::typed_input_kind(*typed) != py::TypedInputKind::Matrix) return nullptr;
  return &std::get<py::InputMatrix>(*typed);
}

std::vector<std::pair<double, double>> first_two_columns(const std::vector<std::vector<double>>& rows) {
  std::vector<std::pair<double, double>> points;
  for (const auto& row : rows)
    if (row.size() >= 2) points.emplace_back(row[0], row[1]);
  return points;
}

// The equal-unit scales over the data; the larger span takes 1/1.16 of the plot height.
std::pair<AxisScale, AxisScale> data_scales(std::span<const double> xs, std::span<const double> ys) {
  const auto [xmin, xmax] = figures_extent(xs);
  const auto [ymin, ymax] = figures_extent(ys);
  double span = -INFINITY;
  if (!std::isnan(xmax - xmin)) span = std::max(span, xmax - xmin);
  if (!std::isnan(ymax - ymin)) span = std::max(span, ymax - ymin);
  if (!(span >= kTiny)) span = kTiny;
  return figures_equal_unit_axes(figures_middle(xmin, xmax), figures_middle(ymin, ymax), span);
}

std::string coordinates(double x, double y) { return "(" + figures_number(x) + ", " + figures_number(y) + ")"; }

// The box a vector's label takes, by the advances of its face.
struct LabelBox {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
};

LabelBox box_of(const BesideLabel& label, const FigureTextStyle& style, double baseline) {
  const double width = figures_text_width(label.text, style);
  const double left = label.anchor == "end" ? label.x - width : label.x;
  return {left, left + width, baseline - kTextAscent * style.size, baseline + kTextDescent * style.size};
}

bool meet(const LabelBox& a, const LabelBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether a label's box comes closer to another box than a third of the label's size: closer,
// two labels read as one text ("v (3, 4)" running on into "rotated (3.337, 3.723)" on the line
// above), and a label over a tip's dot hides it.
bool crowds(const LabelBox& a, const LabelBox& b, double size) {
  const double gap = size / 3.0;
  return meet({a.left - gap, a.right + gap, a.top - gap, a.bottom + gap}, b);
}

// The tips' dots are 4.5 in radius; a label keeps off every one of them.
constexpr double kTipRadius = 4.5;
// Past the four places beside a tip, a label tries this many lines further up and further down.
constexpr int kFurtherLines = 3;

// The label beside a tip on the side other than `label`'s, shortened to the room there.
BesideLabel other_side(const BesideLabel& label, std::string_view text, const FigureTextStyle& style, double tx) {
  if (label.anchor == "end")
    return {figures_fit_width(text, style, figures_room_at(tx + kLabelGap, "start")), tx + kLabelGap, ""};
  return {figures_fit_width(text, style, figures_room_at(tx - kLabelGap, "end")), tx - kLabelGap, "end"};
}

// The boxes of the tips drawn elsewhere than the i-th (beside which its label stands).
std::vector<LabelBox> other_tips(std::span<const LabelBox> tips, std::size_t i) {
  std::vector<LabelBox> others;
  for (const LabelBox& tip : tips)
    if (tip.left != tips[i].left || tip.top != tips[i].top) others.push_back(tip);
  return others;
}

struct PlacedLabel {
  BesideLabel label;
  double baseline = 0.0;
};

// A label 7 right of and 7 above its tip (or left of it where the right has no room). One that
// would come near a label already placed or a tip, as the labels of tips a unit apart do, goes to
// the other side of its tip, else below the tip on either side, else a line further up or down at
// a time; where every place comes near one, the first is kept.
PlacedLabel place_label(std::string_view text, double tx, double ty, std::vector<LabelBox>& placed,
                        std::span<const LabelBox> frame, std::span<const LabelBox> other_tips) {
  const FigureTextStyle style = figures_text_style("qvp-bt");
  const BesideLabel beside = figures_label_beside(text, style, tx, kLabelGap);
  const BesideLabel across = other_side(beside, text, style, tx);
  const double above = ty - kLabelGap;
  const double below = ty + kLabelGap + kTextAscent * style.size;
  const double line = (kTextAscent + kTextDescent + 1.0 / 3.0) * style.size;
  std::vector<PlacedLabel> candidates;
  for (int k = 0; k <= kFurtherLines; ++k)
    for (const double baseline : {above - k * line, below + k * line})
      for (const BesideLabel& side : {beside, across}) candidates.push_back({side, baseline});
  for (const PlacedLabel& candidate : candidates) {
    const LabelBox box = box_of(candidate.label, style, candidate.baseline);
    const auto near = [&](const LabelBox& other) { return crowds(box, other, style.size); };
    const auto on = [&](const LabelBox& other) { return meet(box, other); };
    if (box.top >= kFigureTextMargin && std::ranges::none_of(frame, on) && std::ranges::none_of(placed, near) &&
        std::ranges::none_of(other_tips, near)) {
      placed.push_back(box);
      return candidate;
    }
  }
  placed.push_back(box_of(beside, style, above));
  return candidates[0];
}

std::optional<FigureContent> vector_mode(const FigureContext& context, std::vector<PlaneVector> vectors) {
  for (const AnswerValue& v : context.answer_values) {
    if (!v.value.is_array() || v.value.items().empty() || v.value.items().size() > kAnswerListMax) continue;
    const auto numbers = figures_json_number_list(v.value.items());
    if (numbers && numbers->size() == 2) vectors.push_back({v.symbol, (*numbers)[0], (*numbers)[1], true});
  }
  const auto first_answer = std::ranges::find_if(vectors, [](const PlaneVector& p) { return p.answer; });
  if (first_answer != vectors.end()) {
    auto unit_of = [&](const PlaneVector& p) -> std::string {
      if (p.answer) {
        const AnswerValue* a = figures_find_value(context.answer_values, p.name);
        return a == nullptr ? std::string() : a->unit;
      }
      const FigureInput* input = figures_find_input(context.inputs, p.name);
      return input == nullptr ? std::string() : input->unit;
    };
    const std::string reference = unit_of(*first_answer);
    std::erase_if(vectors, [&](const PlaneVector& p) { return unit_of(p) != reference; });
  }
  std::vector<std::string> zeros;
  std::erase_if(vectors, [&](const PlaneVector& p) {
    if (p.x == 0.0 && p.y == 0.0) {
      zeros.push_back(p.name);
      return true;
    }
    return false;
  });
  if (vectors.size() < 2 || std::ranges::none_of(vectors, [](const PlaneVector& p) { return p.answer; }))
    return std::nullopt;
  if (vectors.size() > kVectorsMax) vectors.resize(kVectorsMax);

  std::vector<double> xs{0.0};
  std::vector<double> ys{0.0};
  for (const PlaneVector& p : vectors) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  const auto [x_scale, y_scale] = data_scales(xs, ys);
  FigureContent content;
  std::string& body = content.body;
  figures_write_axes(body, x_scale, y_scale, "First entry", "Second entry", context.summary);
  const std::string ox = figures_one_decimal(figures_axis_map(x_scale, 0.0));
  const std::string oy = figures_one_decimal(figures_axis_map(y_scale, 0.0));
  // Vectors whose tips are drawn at one spot with the same coordinates share one label naming
  // them all, written with the first of them.
  std::vector<std::string> tips;
  std::vector<std::string> label_texts(vectors.size());
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    const PlaneVector& p = vectors[i];
    tips.push_back(figures_one_decimal(figures_axis_map(x_scale, p.x)) + "," +
                   figures_one_decimal(figures_axis_map(y_scale, p.y)) + " " + coordinates(p.x, p.y));
    const std::size_t first = static_cast<std::size_t>(std::ranges::find(tips, tips[i]) - tips.begin());
    label_texts[first] += (first == i ? "" : ", ") + p.name;
  }
  // The tick labels left of the plot (ending at x 90, a third of their size kept clear of them)
  // and under it, and the headline, are taken already.
  const double label_size = figures_text_style("qvp-bt").size;
  const double tick_column = kPlotLeft - 6.0 + std::max(figures_text_style("qvp-t").size, label_size) / 3.0;
  const HeadlineRoom headline = figures_headline_room(context.summary, label_size);
  const LabelBox frame[] = {{0.0, std::max(tick_column, kPlotLeft - 5.0), 0.0, kFigureHeight},
                            {0.0, kFigureWidth, kPlotBottom + 9.0, kFigureHeight},
                            {headline.left, headline.right, headline.top, headline.bottom}};
  std::vector<LabelBox> placed;
  std::vector<LabelBox> tip_boxes;
  for (const PlaneVector& p : vectors) {
    const double tx = figures_axis_map(x_scale, p.x);
    const double ty = figures_axis_map(y_scale, p.y);
    tip_boxes.push_back({tx - kTipRadius, tx + kTipRadius, ty - kTipRadius, ty + kTipRadius});
  }
  std::vector<std::string> items;
  bool answer_drawn = false;
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    const PlaneVector& p = vectors[i];
    static constexpr const char* kLines[] = {"qvp-c", "qvp-c2", "qvp-c3"};
    static constexpr const char* kDots[] = {"qvp-d", "qvp-d2", "qvp-d3"};
    const std::string line = p.answer ? kLines[i % 3] : "qvp-c4";
    const std::string dot = p.answer ? kDots[i % 3] : "qvp-d4";
    const double tx = figures_axis_map(x_scale, p.x);
    const double ty = figures_axis_map(y_scale, p.y);
    svg_empty(body, "line",
              {{"class", line}, {"x1", ox}, {"y1", oy}, {"x2", figures_one_decimal(tx)}, {"y2", figures_one_decimal(ty)}});
    svg_empty(body, "circle",
              {{"class", dot}, {"cx", figures_one_decimal(tx)}, {"cy", figures_one_decimal(ty)}, {"r", "4.5"}});
    if (!label_texts[i].empty()) {
      const PlacedLabel label = place_label(label_texts[i] + " " + coordinates(p.x, p.y), tx, ty, placed, frame,
                                                  other_tips(tip_boxes, i));
      figures_write_beside_label(body, "qvp-bt", label.label, figures_one_decimal(label.baseline));
    }
    items.push_back(p.name + " = " + coordinates(p.x, p.y));
    answer_drawn = answer_drawn || p.answer;
  }
  content.title = "The vectors in the plane";
  std::string caption = "Each vector drawn from the origin: ";
  for (std::size_t i = 0; i < items.size(); ++i) caption += (i > 0 ? ", " : "") + items[i];
  // Only a figure that shows an answer vector says how answers look.
  caption += answer_drawn ? " (answers drawn bold)." : ".";
  if (!zeros.empty()) {
    caption += " Zero (not drawn): ";
    for (std::size_t i = 0; i < zeros.size(); ++i) caption += (i > 0 ? ", " : "") + zeros[i];
    caption += ".";
  }
  content.caption = std::move(caption);
  return content;
}

// Step 1 of point mode, the labels of the n points: an answer list of n numbers or texts, else an
// input vector of n entries; no name when there is neither.
struct PointLabels {
  std::optional<std::string> name;
  std::vector<std::string> texts;
};

PointLabels point_labels(const FigureContext& context, std::size_t n) {
  PointLabels out;
  std::optional<std::string>& labels_name = out.name;
  std::vector<std::string>& labels = out.texts;
  for (const AnswerValue& v : context.answer_values) {
    if (!v.value.is_array() || v.value.items().size() != n) continue;
    const auto items = v.value.items();
    if (!std::ranges::all_of(items, [](const json::JsonValue& e) { return e.is_number() || e.is_string(); })) continue;
    for (const json::JsonValue& e : items) {
      if (e.is_string()) {
        labels.push_back(e.as_string());
      } else {
        const std::optional<double> x = figures_json_finite(e);
        labels.push_back(x ? figures_number(*x) : std::string("0"));
      }
    }
    labels_name = v.symbol;
    break;
  }
  if (!labels_name)
    for (const engine::NamedInput& named : context.named_inputs) {
      const std::optional<py::TypedInput> typed = coerced(context, named);
      if (!typed || py::typed_input_kind(*typed) != py::TypedInputKind::Vector) continue;
      const auto& entries = std::get<py::InputVector>(*typed);
      if (entries.size() != n) continue;
      for (double e : entries) labels.push_back(figures_number(e));
      labels_name = named.name;
      break;
    }
  return out;
}

// Step 2, the square sets: two-column answer matrices, then two-column input matrices of at most
// 20 rows other than the main set.
std::vector<PointSet> square_sets(const FigureContext& context, const PointSet& main) {
  std::vector<PointSet> squares;
  for (const AnswerValue& v : context.answer_values) {
    const std::optional<Grid> grid = figures_json_matrix(v.value);
    if (grid && (*grid)[0].size() == 2) squares.push_back({v.symbol, first_two_columns(*grid)});
  }
  for (const engine::NamedInput& named : context.named_inputs) {
    const std::optional<py::TypedInput> typed = coerced(context, named);
    const py::InputMatrix* m = as_matrix(typed);
    if (m == nullptr || m->empty() || (*m)[0].size() != 2 || named.name == main.name || m->size() > kInputSquareRowsMax)
      continue;
    squares.push_back({named.name, first_two_columns(*m)});
  }
  return squares;
}

// Step 7, the dashed line where w.x + b = 0 across the plot (upright where w has no second
// entry), cut by the clip group; whether it was drawn.
bool write_separating_line(std::string& body, const PlaneVector* w, const std::optional<double>& b,
                           const AxisScale& x_scale, const AxisScale& y_scale) {
  auto px = [&](double x) { return figures_one_decimal(figures_axis_map(x_scale, x)); };
  auto py = [&](double y) { return figures_one_decimal(figures_axis_map(y_scale, y)); };
  bool line_drawn = false;
  if (w != nullptr && b) {
    const double w1 = w->x;
    const double w2 = w->y;
    if (std::fabs(w2) > kTiny) {
      svg_empty(body, "line",
                {{"class", "qvp-c4"},
                 {"stroke-dasharray", "6 4"},
                 {"x1", px(x_scale.lo)},
                 {"y1", py(-(w1 * x_scale.lo + *b) / w2)},
                 {"x2", px(x_scale.hi)},
                 {"y2", py(-(w1 * x_scale.hi + *b) / w2)}});
      line_drawn = true;
    } else if (std::fabs(w1) > kTiny) {
      svg_empty(body, "line",
                {{"class", "qvp-c4"},
                 {"stroke-dasharray", "6 4"},
                 {"x1", px(-*b / w1)},
                 {"y1", py(y_scale.lo)},
                 {"x2", px(-*b / w1)},
                 {"y2", py(y_scale.hi)}});
      line_drawn = true;
    }
  }
  return line_drawn;
}

// The vector w and the number b of a separating line w.x + b = 0 when the inputs name them, and the
// other plane vectors, drawn as stars.
struct PointExtras {
  const PlaneVector* w = nullptr;
  std::optional<double> b;
  std::vector<const PlaneVector*> stars;
};

PointExtras point_extras(const FigureContext& context, const std::vector<PlaneVector>& vectors) {
  PointExtras extras;
  for (const PlaneVector& p : vectors)
    if (p.name == "w") {
      extras.w = &p;
      break;
    }
  for (const engine::NamedInput& named : context.named_inputs)
    if (named.name == "b") {
      if (const std::optional<std::string> text = figures_input_text(named.value))
        if (const auto read = figures_read_number_with_unit(*text)) extras.b = read->first;
      break;
    }
  for (const PlaneVector& p : vectors)
    if (p.name != "w") extras.stars.push_back(&p);
  return extras;
}

constexpr const char* kPointDots[] = {"qvp-d", "qvp-d2", "qvp-d3", "qvp-d4"};

// The points of the main set, coloured by their label's place among the distinct labels when they
// have labels.
void write_points(std::string& body, const PointSet& main, const PointLabels& labels,
                  std::span<const std::string> distinct, const AxisScale& x_scale, const AxisScale& y_scale) {
  for (std::size_t k = 0; k < main.points.size(); ++k) {
    std::string css = "qvp-d";
    if (labels.name) {
      const std::string text = k < labels.texts.size() ? labels.texts[k] : std::string();
      css = kPointDots[static_cast<std::size_t>(std::ranges::find(distinct, text) - distinct.begin()) % 4];
    }
    svg_empty(body, "circle",
              {{"class", css},
               {"cx", figures_one_decimal(figures_axis_map(x_scale, main.points[k].first))},
               {"cy", figures_one_decimal(figures_axis_map(y_scale, main.points[k].second))},
               {"r", "5"}});
  }
}

// The shapes the square sets are drawn with, in turn, so that sets drawn together (B and the sum
// A + B) do not look alike: squares, then diamonds, then triangles, all outlined (a fourth set
// is drawn as squares again); and what the caption calls them.
enum class SetShape { Square, Diamond, Triangle };
constexpr SetShape kSetShapes[] = {SetShape::Square, SetShape::Diamond, SetShape::Triangle};
constexpr const char* kSetShapeNames[] = {"Squares", "Diamonds", "Triangles"};

SetShape set_shape(std::size_t set) { return kSetShapes[set % std::size(kSetShapes)]; }
const char* set_shape_name(std::size_t set) { return kSetShapeNames[set % std::size(kSetShapeNames)]; }

// A closed outline through the corners, each given from the point.
std::string outline_path(double px, double py, std::span<const std::pair<double, double>> corners) {
  std::string d;
  for (std::size_t c = 0; c < corners.size(); ++c) {
    d += c == 0 ? "M" : " L";
    d += figures_one_decimal(px + corners[c].first) + "," + figures_one_decimal(py + corners[c].second);
  }
  return d + " Z";
}

// One point of a square set: a 12 x 12 square centred on it, or a diamond or triangle of about
// that size.
void write_set_point(std::string& body, SetShape shape, double px, double py) {
  static constexpr std::pair<double, double> kDiamond[] = {{0, -8}, {8, 0}, {0, 8}, {-8, 0}};
  static constexpr std::pair<double, double> kTriangle[] = {{0, -8}, {8, 6}, {-8, 6}};
  switch (shape) {
    case SetShape::Square:
      svg_empty(body, "rect",
                {{"class", "qvp-k"},
                 {"x", figures_one_decimal(px - 6.0)},
                 {"y", figures_one_decimal(py - 6.0)},
                 {"width", "12"},
                 {"height", "12"}});
      break;
    case SetShape::Diamond:
      svg_empty(body, "path", {{"class", "qvp-k"}, {"d", outline_path(px, py, kDiamond)}});
      break;
    case SetShape::Triangle:
      svg_empty(body, "path", {{"class", "qvp-k"}, {"d", outline_path(px, py, kTriangle)}});
      break;
  }
}

// The points of the square sets (at most 40 of each), each set in a shape of its own, and the
// stars.
void write_squares_and_stars(std::string& body, const std::vector<PointSet>& squares,
                             const std::vector<const PlaneVector*>& stars, const AxisScale& x_scale,
                             const AxisScale& y_scale) {
  for (std::size_t s = 0; s < squares.size(); ++s)
    for (std::size_t k = 0; k < squares[s].points.size() && k < kSquaresDrawn; ++k)
      write_set_point(body, set_shape(s), figures_axis_map(x_scale, squares[s].points[k].first),
                      figures_axis_map(y_scale, squares[s].points[k].second));
  // A five-pointed star drawn in one stroke.
  static constexpr std::pair<double, double> kStar[] = {{0, -9}, {8, 6}, {-8, -3}, {8, -3}, {-8, 6}};
  for (const PlaneVector* p : stars)
    svg_empty(body, "path",
              {{"class", "qvp-m"},
               {"d", outline_path(figures_axis_map(x_scale, p->x), figures_axis_map(y_scale, p->y), kStar)}});
}

std::string point_caption(const PointSet& main, const PointLabels& labels, const std::vector<PointSet>& squares,
                          const PointExtras& extras, bool line_drawn) {
  std::string caption = "The " + std::to_string(main.points.size()) + " rows of " + main.name +
                        " as points (first column across, second up)";
  if (labels.name) caption += ", coloured by " + *labels.name;
  caption += ".";
  for (std::size_t s = 0; s < squares.size(); ++s)
    caption += " " + std::string(set_shape_name(s)) + ": " + squares[s].name + " (" +
               std::to_string(squares[s].points.size()) + " points).";
  for (const PlaneVector* p : extras.stars) caption += " Star: " + p->name + " = " + coordinates(p->x, p->y) + ".";
  // The line is named only when it is drawn: a zero w gives no line.
  if (line_drawn) caption += " Line: where w.x + b = 0.";
  return caption;
}

FigureContent point_mode(const FigureContext& context, const PointSet& main, const std::vector<PlaneVector>& vectors) {
  const std::size_t n = main.points.size();
  const PointLabels labels = point_labels(context, n);
  const std::vector<PointSet> squares = square_sets(context, main);
  const PointExtras extras = point_extras(context, vectors);

  std::vector<double> xs;
  std::vector<double> ys;
  auto add = [&](double x, double y) {
    xs.push_back(x);
    ys.push_back(y);
  };
  for (const auto& [x, y] : main.points) add(x, y);
  for (const PointSet& s : squares)
    for (const auto& [x, y] : s.points) add(x, y);
  for (const PlaneVector* p : extras.stars) add(p->x, p->y);
  const auto [x_scale, y_scale] = data_scales(xs, ys);

  FigureContent content;
  std::string& body = content.body;
  // The labels' distinct texts in order of first appearance.
  std::vector<std::string> label_texts;
  if (labels.name)
    for (std::size_t k = 0; k < n; ++k) {
      const std::string text = k < labels.texts.size() ? labels.texts[k] : std::string();
      if (std::ranges::find(label_texts, text) == label_texts.end()) label_texts.push_back(text);
    }
  std::vector<LegendEntry> legend;
  if (label_texts.size() <= kLegendLabelsMax)
    for (std::size_t i = 0; i < label_texts.size(); ++i) legend.push_back({*labels.name + " " + label_texts[i], kPointDots[i]});
  const LegendLayout legend_layout = figures_legend_layout(legend);
  figures_write_axes(body, x_scale, y_scale, "First column", "Second column", context.summary, legend_layout);
  figures_write_clip_group(body);
  const bool line_drawn = write_separating_line(body, extras.w, extras.b, x_scale, y_scale);
  write_points(body, main, labels, label_texts, x_scale, y_scale);
  write_squares_and_stars(body, squares, extras.stars, x_scale, y_scale);
  svg_end(body, "g");
  figures_write_legend(body, legend_layout);
  content.title = "The points of " + main.name + " in the plane";
  content.caption = point_caption(main, labels, squares, extras, line_drawn);
  return content;
}

}  // namespace

std::optional<FigureContent> figures_plane_vectors(const FigureContext& context) {
  std::vector<PlaneVector> vectors;
  std::optional<PointSet> main;
  for (const engine::NamedInput& named : context.named_inputs) {
    const std::optional<py::TypedInput> typed = coerced(context, named);
    if (!typed) continue;
    if (py::typed_input_kind(*typed) == py::TypedInputKind::Vector) {
      const auto& v = std::get<py::InputVector>(*typed);
      if (v.size() == 2) vectors.push_back({named.name, v[0], v[1], false});
    } else if (const py::InputMatrix* m = as_matrix(typed)) {
      if (!main && !m->empty() && (*m)[0].size() == 2 && m->size() >= kPointRowsMin && m->size() <= kPointRowsMax)
        main = PointSet{named.name, first_two_columns(*m)};
    }
  }
  for (const engine::NamedInput& named : context.named_inputs) {
    const FigureInput* input = figures_find_input(context.inputs, named.name);
    if (input != nullptr && input->type == "edges") return std::nullopt;
  }
  if (main) return point_mode(context, *main, vectors);
  return vector_mode(context, std::move(vectors));
}

}  // namespace qv::figures
