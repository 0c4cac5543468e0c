// The graph figure: edges from an input or from the answer, the node layout, the nodes the answer
// and the inputs name, and the drawing with its title and caption.
#include "figures/graph.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

#include "coerce/coerce_decl.hpp"
#include "figures/frame.hpp"
#include "figures/labels.hpp"
#include "figures/text.hpp"
#include "libm/libm.hpp"
#include "num/float_text.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// Holds matrix coordinates in data units before fitted_positions and figure coordinates, with y
// growing downwards, after it.
struct Point {
  double x = 0.0;
  double y = 0.0;
};

// `name` is the edge input's name when `given` is set, else the symbol of the answer value. The
// title uses it, and ringed_nodes uses it to pass over the edge input itself.
struct Graph {
  std::vector<py::InputEdge> edges;
  std::string name;
  bool given = false;
};

// Names are compared exactly, so "1" and "01" are two different nodes.
bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A node name of an answer value: a string as it is, any other value as its compact JSON text.
std::string json_node_name(const json::JsonValue& value) {
  // An integer such as 3 becomes "3", the same text item_name gives it, so answer values can be
  // matched with nodes of computed edges.
  return value.is_string() ? value.as_string() : json::json_write(value);
}

// The edges of the first "edges" input that reads as an edge list; none when that list is empty or
// no input reads.
std::optional<Graph> edges_given(const FigureContext& context) {
  for (const engine::NamedInput& named : context.named_inputs) {
    const FigureInput* input = figures_find_input(context.inputs, named.name);
    if (input == nullptr || input->type != "edges" || input->signature == nullptr) continue;
    // Not const, because the edge list is moved out of it below.
    coerce::CoerceResult typed = coerce::coerce_input(*input->signature, named.value);
    if (!typed || py::typed_input_kind(*typed) != py::TypedInputKind::Edges) continue;
    auto& edges = std::get<py::InputEdges>(*typed);
    // An empty list ends the search at once, so later edge inputs are not tried. figures_graph
    // then turns to the edges in the answer.
    if (edges.empty()) return std::nullopt;
    return Graph{std::move(edges), named.name, true};
  }
  return std::nullopt;
}

// The node pairs of every answer value named like an edge list; none at all when one of the
// elements read is not a pair.
std::optional<Graph> edges_computed(const FigureContext& context) {
  // Edges of several matching values are collected into one graph, which carries the symbol of the
  // last. Without a match the graph is returned with no edges, and figures_graph turns it down.
  Graph graph;
  for (const AnswerValue& value : context.answer_values) {
    if (value.symbol.find("edge") == std::string::npos || !value.value.is_array()) continue;
    const auto items = value.value.items();
    // The cap holds for each value separately, and elements past it are not read. Several values
    // together can still exceed it, which is why figures_graph checks the total again.
    for (std::size_t i = 0; i < std::min(items.size(), kGraphEdgesMax); ++i) {
      // Only the first two entries of an element are used, and computed edges carry no weight. One
      // malformed element gives up the whole graph, including edges already taken from earlier
      // values.
      if (!items[i].is_array() || items[i].items().size() < 2) return std::nullopt;
      graph.edges.push_back(py::InputEdge{json_node_name(items[i].items()[0]), json_node_name(items[i].items()[1]),
                                          std::nullopt});
    }
    graph.name = value.symbol;
  }
  return graph;
}

// "+"? digits, below 2^64 and below the row count.
std::optional<std::size_t> row_number(std::string_view name, std::size_t rows) {
  // One leading plus is dropped, so "+2" and "2" name the same row. A lone "+" is then empty and
  // is rejected.
  if (name.starts_with('+')) name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap silently to a small,
    // valid-looking row. The largest value is 18446744073709551615: after 1844674407370955161 a
    // digit 5 still passes and a 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // Rows count from 0, so a matrix of three rows accepts the names 0, 1 and 2.
  if (value >= rows) return std::nullopt;
  return static_cast<std::size_t>(value);
}

// The points of the last matrix input that numbers every node by a row of two entries.
std::optional<std::vector<Point>> given_coordinates(const FigureContext& context,
                                                    const std::vector<std::string>& nodes) {
  std::optional<std::vector<Point>> found;
  for (const engine::NamedInput& named : context.named_inputs) {
    const FigureInput* input = figures_find_input(context.inputs, named.name);
    if (input == nullptr || input->type != "matrix" || input->signature == nullptr) continue;
    const coerce::CoerceResult typed = coerce::coerce_input(*input->signature, named.value);
    if (!typed || py::typed_input_kind(*typed) != py::TypedInputKind::Matrix) continue;
    const auto& rows = std::get<py::InputMatrix>(*typed);
    if (rows.empty() || rows[0].size() != 2) continue;
    std::vector<Point> points;
    for (const std::string& node : nodes) {
      // Stopping early leaves `points` shorter than `nodes`, and the size test after the loop then
      // ignores this matrix.
      const std::optional<std::size_t> row = row_number(node, rows.size());
      // Rows are as long as the first after coercion; a shorter one would not fit either.
      if (!row || rows[*row].size() < 2) break;
      points.push_back(Point{rows[*row][0], rows[*row][1]});
    }
    // A later matrix that fits replaces an earlier one, and one that does not fit leaves the
    // earlier result in place. Point i belongs to node i.
    if (points.size() == nodes.size()) found = std::move(points);
  }
  return found;
}

// Spreads n nodes evenly over an ellipse centred at (300, 165). The quarter turn subtracted puts
// node 0 at the top, and the rest follow clockwise because y grows downwards. For n = 4 they land
// at (300, 56), (436.25, 165), (300, 274) and (163.75, 165).
std::vector<Point> circle_positions(std::size_t n) {
  std::vector<Point> points;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n) - std::numbers::pi / 2.0;
    points.push_back(Point{300.0 + 136.25 * libm::libm_cos(a), 165.0 + 109.0 * libm::libm_sin(a)});
  }
  return points;
}

// An empty or non-finite range widened at both ends: by 1 at a lower end of 0, else by a tenth of
// its magnitude.
void widen_if_empty(double& lo, double& hi) {
  // The difference is tested as well as the order, because two finite ends can lie so far apart
  // that subtracting them overflows.
  if (hi > lo && std::isfinite(hi - lo)) return;
  const double pad = lo == 0.0 ? 1.0 : 0.1 * std::fabs(lo);
  lo -= pad;
  hi += pad;
}

// The points fitted into the plot area with one scale on both axes and a margin.
std::vector<Point> fitted_positions(const std::vector<Point>& points) {
  // The ranges start inverted, at plus and minus infinity, so the first number read sets both
  // ends. NaN coordinates are left out of them.
  double x_min = std::numeric_limits<double>::infinity();
  double x_max = -x_min;
  double y_min = x_min;
  double y_max = -x_min;
  for (const Point& p : points) {
    if (!std::isnan(p.x)) x_min = std::min(x_min, p.x), x_max = std::max(x_max, p.x);
    if (!std::isnan(p.y)) y_min = std::min(y_min, p.y), y_max = std::max(y_max, p.y);
  }
  // The larger of the two extents sets the scale for both axes. The tiny floor keeps the span
  // above zero when the points coincide.
  const double span = std::max({x_max - x_min, y_max - y_min, 1e-300});
  const double cx = (x_min + x_max) / 2.0;
  const double cy = (y_min + y_max) / 2.0;
  // The half-height of 0.58 spans leaves at least 8% of the span free on each side. The half-width
  // follows from the 408 by 234 plot area, so one unit is equally long both ways: for a span of
  // 10, h is 5.8 and w about 10.11, which gives about 20.17 figure units per data unit on either
  // axis.
  const double h = 0.58 * span;
  const double w = 408.0 * h / 234.0;
  double x_lo = cx - w;
  double x_hi = cx + w;
  double y_lo = cy - h;
  double y_hi = cy + h;
  // Needed when the points coincide: around 5 the tiny half-width is lost in rounding, both ends
  // equal 5, and the division below would be 0 by 0. Widened to 4.5 and 5.5, the range puts the
  // node in the middle, at (300, 161).
  widen_if_empty(x_lo, x_hi);
  widen_if_empty(y_lo, y_hi);
  std::vector<Point> placed;
  for (const Point& p : points) {
    // Maps x_lo to 96 and x_hi to 504. The y axis is turned over, with y_lo at 278 near the bottom
    // and y_hi at 44, so larger values stand higher.
    placed.push_back(Point{96.0 + 408.0 * (p.x - x_lo) / (x_hi - x_lo), 278.0 - 234.0 * (p.y - y_lo) / (y_hi - y_lo)});
  }
  return placed;
}

// The name an answer item gives a node: a string, or an integer number in decimal.
std::optional<std::string> item_name(const json::JsonValue& item) {
  if (item.is_string()) return item.as_string();
  if (item.is_number()) {
    if (const auto whole = coerce::json_number_int64(item.number_text())) return std::to_string(*whole);
  }
  return std::nullopt;
}

// What the answer says about the nodes: those to fill, and at most one list of values to write
// under them, with the symbol it came from.
struct NodeMarks {
  std::vector<std::string> filled;
  std::string values_symbol;
  std::vector<std::string> value_labels;  // one per node when not empty
};

// Matched anywhere in an answer's symbol, but only for single values; lists are judged by their
// contents.
constexpr std::string_view kNamingWords[] = {"best", "most", "node", "nearest", "farthest"};

// Sorts each answer value into one of three roles: a list of numbers as long as the node list
// labels the nodes, a shorter list of node names fills them, and a single value fills one node if
// its symbol has a naming word. Anything else marks nothing.
NodeMarks answer_marks(const FigureContext& context, const std::vector<std::string>& nodes) {
  NodeMarks marks;
  for (const AnswerValue& value : context.answer_values) {
    const json::JsonValue& json = value.value;
    if (json.is_array()) {
      const auto items = json.items();
      if (items.empty() || items.size() > kGraphListItemsMax) continue;
      std::vector<std::optional<std::string>> names;
      for (const json::JsonValue& item : items) names.push_back(item_name(item));
      const bool all_nodes = std::all_of(names.begin(), names.end(), [&](const auto& name) {
        return name.has_value() && contains(nodes, *name);
      });
      const bool all_numbers = std::all_of(items.begin(), items.end(), [](const json::JsonValue& item) {
        return figures_json_finite(item).has_value();
      });
      // Only the first such list is taken, and its entry i goes to node i in the order of `nodes`.
      // Later ones fall through to the test below, which their full length fails.
      if (items.size() == nodes.size() && all_numbers && marks.value_labels.empty()) {
        // With nodes 0 to 3, the list 2, 0, 1, 3 could be an ordering of the nodes as well as four
        // values, so it is not used as labels.
        if (all_nodes) continue;  // as many names as nodes mark nothing
        marks.values_symbol = value.symbol;
        for (const json::JsonValue& item : items) {
          marks.value_labels.push_back(num::num_format_shown(kCellDigits, *figures_json_finite(item)));
        }
        continue;
      }
      // One item that is not a node name rules out the whole list. Repeated names fill their node
      // once.
      if (all_nodes && items.size() < nodes.size()) {
        for (const auto& name : names) {
          if (!contains(marks.filled, *name)) marks.filled.push_back(*name);
        }
      }
      continue;
    }
    const std::optional<std::string> name =
        json.is_string() || json.is_number() ? item_name(json) : std::optional<std::string>();
    if (!name || !contains(nodes, *name)) continue;
    // A plain number can equal a node's name by chance, such as a count of 2 in a graph with a
    // node "2", so a single value needs a naming word in its symbol as well.
    const bool naming = std::any_of(std::begin(kNamingWords), std::end(kNamingWords), [&](std::string_view word) {
      return value.symbol.find(word) != std::string::npos;
    });
    if (naming) marks.filled.push_back(*name);
  }
  return marks;
}

// Collects the nodes that the other inputs name, such as a start or an end, in the order they are
// met and without repeats.
std::vector<std::string> ringed_nodes(const FigureContext& context, const Graph& graph,
                                      const std::vector<std::string>& nodes) {
  std::vector<std::string> ringed;
  for (const engine::NamedInput& named : context.named_inputs) {
    // The edge input names every node itself, so it is left out when the graph was read from it.
    if (named.name == graph.name) continue;
    const FigureInput* input = figures_find_input(context.inputs, named.name);
    if (input == nullptr) continue;
    const std::string text = figures_input_text(named.value).value_or(std::string());
    std::vector<std::string> tokens;
    // These types may name several nodes and are split into tokens. A "number" input below is one
    // token as a whole, and inputs of other types give none and are skipped.
    if (input->type == "text" || input->type == "integer" || input->type == "vector") {
      tokens = figures_node_tokens(text);
    } else if (input->type == "number") {
      tokens.emplace_back(unicode::unicode_trim_white_space(text));
    }
    // Tokens are counted with repeats, and an input with as many as there are nodes, or more,
    // rings nothing.
    if (tokens.empty() || tokens.size() >= nodes.size()) continue;
    // All or nothing: one token that is not a node drops the whole input, so ordinary text that
    // happens to contain a node's name rings nothing.
    if (!std::all_of(tokens.begin(), tokens.end(), [&](const std::string& token) { return contains(nodes, token); })) {
      continue;
    }
    for (const std::string& token : tokens) {
      if (!contains(ringed, token)) ringed.push_back(token);
    }
  }
  return ringed;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : ", ") + items[i];
  return out;
}

}  // namespace

// Splits at commas, semicolons and spaces and drops empty pieces: "A, B;;C" gives A, B and C.
// Other white space is trimmed from the ends of a piece but does not split it.
std::vector<std::string> figures_node_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t start = 0;
  // The loop runs one step past the last character so that the end of the text closes the final
  // piece like a separator.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != ' ') continue;
    const std::string_view piece = unicode::unicode_trim_white_space(text.substr(start, i - start));
    if (!piece.empty()) tokens.emplace_back(piece);
    start = i + 1;
  }
  return tokens;
}

// Edges come from an input if one reads, else from the answer. Their endpoints give the node list,
// and positions, marks and rings are then worked out against that list before anything is drawn.
// No figure results without edges or when there are too many edges or nodes.
std::optional<FigureContent> figures_graph(const FigureContext& context) {
  std::optional<Graph> graph = edges_given(context);
  if (!graph) graph = edges_computed(context);
  if (!graph || graph->edges.empty() || graph->edges.size() > kGraphEdgesMax) return std::nullopt;
  // Nodes are listed in the order the edges first mention them: A-B, B-C gives A, B, C. Positions
  // and value labels share this index, so the list must not be reordered afterwards.
  std::vector<std::string> nodes;
  for (const py::InputEdge& edge : graph->edges) {
    for (const std::string* name : {&edge.u, &edge.v}) {
      if (!contains(nodes, *name)) nodes.push_back(*name);
    }
  }
  if (nodes.size() > kGraphNodesMax) return std::nullopt;

  const std::optional<std::vector<Point>> coordinates = given_coordinates(context, nodes);
  // Coordinates are used only if they cover every node; otherwise all nodes go on the circle, so
  // the two layouts do not mix.
  const std::vector<Point> positions = coordinates ? fitted_positions(*coordinates) : circle_positions(nodes.size());
  const NodeMarks marks = answer_marks(context, nodes);
  const std::vector<std::string> ringed = ringed_nodes(context, *graph, nodes);
  // The search result is used unchecked, which holds because both ends of every edge were put into
  // `nodes` above. A name from elsewhere would index past the end.
  const auto position_of = [&](const std::string& name) {
    return positions[static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), name) - nodes.begin())];
  };

  const bool weights_written = graph->edges.size() <= kGraphWeightLabelsMax;
  bool any_weight_written = false;
  std::string body;
  figures_write_headline(body, context.summary);
  // Edges are written before nodes because SVG paints in document order: the circles then cover
  // the line ends that run to their centres.
  for (const py::InputEdge& edge : graph->edges) {
    const Point a = position_of(edge.u);
    const Point b = position_of(edge.v);
    svg_empty(body, "line",
              {{"class", "qvp-k"},
               {"x1", figures_one_decimal(a.x)},
               {"y1", figures_one_decimal(a.y)},
               {"x2", figures_one_decimal(b.x)},
               {"y2", figures_one_decimal(b.y)}});
    if (weights_written && edge.weight) {
      any_weight_written = true;
      svg_text_element(body, "text",
                       {{"class", "qvp-vt"},
                        {"x", figures_one_decimal((a.x + b.x) / 2.0 + 4.0)},
                        {"y", figures_one_decimal((a.y + b.y) / 2.0 - 4.0)},
                        {"text-anchor", "middle"}},
                       figures_number(*edge.weight));
    }
  }
  // Sets the ring and the distance of the value label too: up to 16 nodes the ring has radius 18
  // and the label sits 28 below the centre, beyond that 14 and 24.
  const double radius = nodes.size() <= 16 ? 13.0 : 9.0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const std::string cx = figures_one_decimal(positions[i].x);
    const std::string cy = figures_one_decimal(positions[i].y);
    // The ring is a separate, larger circle written before the node's own, so a node can be ringed
    // and filled at once.
    if (contains(ringed, nodes[i])) {
      svg_empty(body, "circle", {{"class", "qvp-k"}, {"cx", cx}, {"cy", cy}, {"r", figures_one_decimal(radius + 5.0)}});
    }
    svg_empty(body, "circle",
              {{"class", contains(marks.filled, nodes[i]) ? "qvp-d" : "qvp-d4"},
               {"cx", cx},
               {"cy", cy},
               {"r", figures_plain_number(radius)}});
    // The label is cut to 4 characters, while the captions below list filled and ringed nodes by
    // their full names. The 4.5 lowers the baseline so that the text sits around the centre.
    svg_text_element(body, "text",
                     {{"class", "qvp-bt"},
                      {"x", cx},
                      {"y", figures_one_decimal(positions[i].y + 4.5)},
                      {"text-anchor", "middle"}},
                     figures_truncate(nodes[i], 4));
    // When not empty, the list has exactly one label per node, as answer_marks takes only a list
    // of that length, so index i is valid.
    if (!marks.value_labels.empty()) {
      svg_text_element(body, "text",
                       {{"class", "qvp-vt"},
                        {"x", cx},
                        {"y", figures_one_decimal(positions[i].y + radius + 15.0)},
                        {"text-anchor", "middle"}},
                       marks.value_labels[i]);
    }
  }

  FigureContent content;
  content.title = graph->given ? "The network of " + graph->name + " (" + std::to_string(nodes.size()) + " nodes, " +
                                     std::to_string(graph->edges.size()) + " edges)"
                               : "The computed " + graph->name + " as a graph";
  // Edges the answer computed are not "as given"; and the weights phrase is said only when the
  // weights are in fact written on the lines (a weighted graph of more than 30 edges has none).
  content.caption = "The " + std::to_string(graph->edges.size()) + " edges " +
                    (graph->given ? "as given" : "as computed") +
                    (any_weight_written ? " (weights written on them)" : "") + ", drawn " +
                    (coordinates ? "at the given coordinates" : "with the nodes on a circle") + ".";
  // Each of these sentences is added only when its mark occurs in the drawing, so the caption
  // explains nothing the reader cannot find there.
  if (!marks.filled.empty()) content.caption += " Filled: nodes named by the answer (" + joined(marks.filled) + ").";
  if (!ringed.empty()) content.caption += " Ringed: nodes named in the inputs (" + joined(ringed) + ").";
  if (!marks.value_labels.empty()) content.caption += " Under each node: its " + marks.values_symbol + ".";
  content.body = std::move(body);
  return content;
}

}  // namespace qv::figures
