// Delimiters and matrices. Brackets, bars and braces that must grow with their content are drawn
// as polylines of exactly the height needed (parentheses and braces as sampled curves), never as
// scaled glyphs; every other delimiter text is an ordinary glyph. Matrix grids are centred on the
// maths axis, 0.3 em above the baseline.
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "libm/libm.hpp"
#include "math/layout.hpp"

namespace qv::math {
namespace {

using json::JsonValue;

constexpr float kPi = 3.1415927f;

// The offsets of a straight delimiter's points as fractions of its width, top (-H), bottom (D) or
// middle, one polyline per row.
enum class At : std::uint8_t { Top, Bottom, Middle };
struct StraightPoint {
  float x;
  // Kept symbolic because the height and depth are known only at layout time, when each mark
  // becomes a y value.
  At at;
};
struct StraightDelimiter {
  std::string_view text;
  std::vector<std::vector<StraightPoint>> lines;
};

// Built once, on the first call. The parentheses and braces are missing because they are sampled
// curves, and any text not listed here falls through to an ordinary glyph.
const std::vector<StraightDelimiter>& straight_delimiters() {
  static const std::vector<StraightDelimiter> table = {
      {"[", {{{0.8f, At::Top}, {0.35f, At::Top}, {0.35f, At::Bottom}, {0.8f, At::Bottom}}}},
      {"]", {{{0.2f, At::Top}, {0.65f, At::Top}, {0.65f, At::Bottom}, {0.2f, At::Bottom}}}},
      {"⌈", {{{0.8f, At::Top}, {0.35f, At::Top}, {0.35f, At::Bottom}}}},
      {"⌊", {{{0.35f, At::Top}, {0.35f, At::Bottom}, {0.8f, At::Bottom}}}},
      {"⌉", {{{0.2f, At::Top}, {0.65f, At::Top}, {0.65f, At::Bottom}}}},
      {"⌋", {{{0.65f, At::Top}, {0.65f, At::Bottom}, {0.2f, At::Bottom}}}},
      {"|", {{{0.5f, At::Top}, {0.5f, At::Bottom}}}},
      {"‖", {{{0.35f, At::Top}, {0.35f, At::Bottom}}, {{0.65f, At::Top}, {0.65f, At::Bottom}}}},
      {"⟨", {{{0.8f, At::Top}, {0.25f, At::Middle}, {0.8f, At::Bottom}}}},
      {"⟩", {{{0.2f, At::Top}, {0.75f, At::Middle}, {0.2f, At::Bottom}}}},
  };
  return table;
}

// Goes from 0 to 1 with zero slope at both ends, so a brace's curls meet its straight stems
// without a corner. It does not clamp, so v must already lie in 0 to 1.
float smooth_step(float v) { return v * v * (3.0f - 2.0f * v); }

// A brace's x as a fraction of its width at distance u from its middle (0 there, 1 at the ends):
// the point at 0.08 in the middle, the stems at 0.45, the ends curled out to 0.82.
float brace_offset(float u) {
  if (u > 0.82f) return 0.45f + 0.37f * smooth_step((u - 0.82f) / 0.18f);
  if (u < 0.18f) return 0.45f - 0.37f * smooth_step((0.18f - u) / 0.18f);
  return 0.45f;
}

// Samples the brace from top to bottom in 48 equal steps. The even count puts sample 24 on the
// middle, so the point is drawn at its full reach. With h = 10 and d = 6 the middle is y = -2, and
// k = 0 gives y = -10, distance 8 and u = 1.
std::vector<MathPoint> brace_points(float h, float d, float w, bool right) {
  std::vector<MathPoint> points;
  const float middle = (d - h) / 2.0f;
  for (int k = 0; k <= 48; ++k) {
    const float y = (static_cast<float>(k) / 48.0f) * (h + d) - h;
    const float distance = y - middle < 0.0f ? middle - y : y - middle;
    // Capped at 1 so that rounding at the two ends cannot push the curl past its last position.
    const float u = math_min(distance / ((h + d) / 2.0f), 1.0f);
    const float f = brace_offset(u);
    points.push_back({(right ? 1.0f - f : f) * w, y});
  }
  return points;
}

}  // namespace

// Half a sine wave bows the curve: a left parenthesis starts and ends at 0.7 of the width and
// reaches 0.25 at mid-height, and a right one mirrors it from 0.3 to 0.75. The y axis points down,
// so top is negative for a point above the baseline.
std::vector<MathPoint> math_paren_points(float top, float bottom, float width, bool right) {
  std::vector<MathPoint> points;
  for (int k = 0; k <= 16; ++k) {
    const float t = static_cast<float>(k) * 0.0625f;
    const float g = 0.45f * width * static_cast<float>(libm::libm_sin(static_cast<double>(kPi * t)));
    points.push_back({right ? 0.3f * width + g : 0.7f * width - g, top + t * (bottom - top)});
  }
  return points;
}

// The drawn shapes report exactly the height and depth asked for. Fonts and colour matter only to
// the glyph fallback, which ignores both extents.
MathBox math_layout_stretchy_delimiter(const MathMeasurer& fonts, std::uint32_t colour, std::string_view text,
                                       float height, float depth, float size) {
  const float w = 0.45f * size;
  // The 1.3 floor keeps small delimiters visible: size 21 gives a stroke of 1.575, while size 15.5
  // would give 1.1625 and is raised to 1.3.
  const float stroke = math_max(0.075f * size, 1.3f);
  MathBox box;
  box.width = w;
  box.height = height;
  box.depth = depth;
  const auto add = [&](std::vector<MathPoint> points) {
    box.items.push_back(MathPolyline{.points = std::move(points), .width = stroke});
  };
  if (text == "(" || text == ")") {
    add(math_paren_points(-height, depth, w, text == ")"));
    return box;
  }
  if (text == "{" || text == "}") {
    add(brace_points(height, depth, w, text == "}"));
    return box;
  }
  for (const StraightDelimiter& delimiter : straight_delimiters()) {
    if (delimiter.text != text) continue;
    // Each line becomes its own polyline, so the two bars of ‖ are not joined by a stroke.
    for (const std::vector<StraightPoint>& line : delimiter.lines) {
      std::vector<MathPoint> points;
      for (const StraightPoint& p : line) {
        // Middle is halfway between the two ends, not the baseline: height 10 and depth 6 put the
        // tip of an angle bracket at y = -2.
        const float y = p.at == At::Top ? -height : (p.at == At::Bottom ? depth : (depth - height) / 2.0f);
        points.push_back({p.x * w, y});
      }
      add(std::move(points));
    }
    return box;
  }
  return math_layout_text(fonts, text, MathFamily::Math, size, colour);
}

MathBox math_layout_delimited(const MathMeasurer& fonts, std::uint32_t colour, std::string_view left,
                              std::string_view right, float size, MathBox body) {
  const float s = size;
  // One decision for both sides, so a pair never mixes a glyph with a drawn shape on account of
  // size. At size 20 the body must exceed 23 in total.
  const bool tall = body.height + body.depth > 1.15f * s;
  const auto delimiter = [&](std::string_view text) {
    if (text.empty()) {
      MathBox empty;
      empty.width = 0.05f * s;
      return empty;
    }
    // The minimums keep a delimiter from shrinking around a body that lies mostly on one side of
    // the baseline. At size 20 it reaches at least 16.4 up and 6 down, padding included.
    if (tall)
      return math_layout_stretchy_delimiter(fonts, colour, text, math_max(0.74f * s, body.height) + 0.08f * s,
                                            math_max(0.22f * s, body.depth) + 0.08f * s, s);
    return math_layout_text(fonts, text, MathFamily::Math, s, colour);
  };
  // Both delimiters are laid out before the body is moved away, because the lambda reads the
  // body's height and depth.
  MathBox l = delimiter(left);
  MathBox r = delimiter(right);
  const float gap = tall ? 0.1f * s : 0.04f * s;
  const float l_width = l.width;
  const float body_width = body.width;
  const float r_width = r.width;
  MathBox box;
  math_place_box(box, std::move(l), 0.0f, 0.0f);
  math_place_box(box, std::move(body), l_width + gap, 0.0f);
  math_place_box(box, std::move(r), l_width + gap + body_width + gap, 0.0f);
  box.width = l_width + gap + body_width + gap + r_width;
  return box;
}

// Lays out every cell first, since column widths and row heights depend on all of them, then
// places the cells and finally fits the delimiters to the finished grid.
MathBox math_layout_matrix(const MathContext& context, const JsonValue& rows, std::string_view left,
                           std::string_view right, float size, float base_size, std::string_view alignment) {
  const float s = size;
  const MathStyle cell_style{s, base_size, false};
  std::vector<std::vector<MathBox>> cells;
  if (rows.is_array()) {
    for (const JsonValue& row : rows.items()) {
      std::vector<MathBox>& laid = cells.emplace_back();
      // A row that is not an array stays as an empty row and still takes up the minimum row
      // height.
      if (!row.is_array()) continue;
      for (const JsonValue& cell : row.items()) laid.push_back(layout_math(context, cell, cell_style));
    }
  }
  // Rows may differ in length; the longest sets the column count, and shorter ones leave their
  // last columns blank.
  std::size_t n = 0;
  for (const std::vector<MathBox>& row : cells) n = row.size() > n ? row.size() : n;
  std::vector<float> colw(n, 0.0f);
  for (const std::vector<MathBox>& row : cells)
    for (std::size_t j = 0; j < row.size(); ++j) colw[j] = math_max(colw[j], row[j].width);
  std::vector<float> heights;
  std::vector<float> depths;
  float grid = 0.0f;
  for (const std::vector<MathBox>& row : cells) {
    float h = 0.7f * s;
    float d = 0.2f * s;
    for (const MathBox& cell : row) {
      h = math_max(h, cell.height);
      d = math_max(d, cell.depth);
    }
    heights.push_back(h);
    depths.push_back(d);
    grid += h + d;
  }
  if (!cells.empty()) grid += static_cast<float>(cells.size() - 1) * (0.28f * s);
  // The distance from the baseline up to the grid's top edge. Two minimum rows at size 20 make a
  // grid of 18 + 5.6 + 18 = 41.6, so top is 6 + 20.8 = 26.8 and the row baselines fall at -12.8
  // and 10.8.
  const float top = 0.3f * s + grid / 2.0f;

  const bool flush_left = alignment == "l";
  const bool right_left = alignment == "rl";
  const auto gap_after = [&](std::size_t j) {
    if (flush_left) return s;
    if (right_left) return j % 2 == 0 ? s : 0.0f;
    return 0.8f * s;
  };
  // Shifts a cell within its column: flush left for "l", alternately right and left for "rl",
  // centred for any other alignment.
  const auto offset = [&](std::size_t j, float width) {
    if (flush_left) return 0.0f;
    if (right_left) return j % 2 == 0 ? colw[j] - width : 0.0f;
    return (colw[j] - width) / 2.0f;
  };

  MathBox box;
  float y = 0.0f;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float baseline = y - top + heights[i];
    float x = 0.0f;
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      // The cell's width is read before the next line moves the cell out.
      const float dx = x + offset(j, cells[i][j].width);
      math_place_box(box, std::move(cells[i][j]), dx, baseline);
      x += colw[j] + (j + 1 < n ? gap_after(j) : 0.0f);
    }
    y += heights[i] + depths[i] + 0.28f * s;
  }
  float width = 0.0f;
  for (std::size_t j = 0; j < n; ++j) width += colw[j] + (j + 1 < n ? gap_after(j) : 0.0f);
  box.width = width;
  // Short cells may not fill their rows, so the box is widened to the whole grid, which keeps it
  // centred on the axis and gives the delimiters the full extent.
  box.height = math_max(box.height, top);
  box.depth = math_max(box.depth, grid - top);
  if (left.empty() && right.empty()) return box;

  const float above = box.height + 0.06f * s;
  const float below = box.depth + 0.06f * s;
  MathBox l;
  MathBox r;
  if (!left.empty()) l = math_layout_stretchy_delimiter(context.fonts, context.colour, left, above, below, s);
  if (!right.empty()) r = math_layout_stretchy_delimiter(context.fonts, context.colour, right, above, below, s);
  // Widths are copied before the boxes are moved into the frame, as the later offsets and the
  // total still need them.
  const float l_width = l.width;
  const float grid_width = box.width;
  const float r_width = r.width;
  MathBox framed;
  math_place_box(framed, std::move(l), 0.0f, 0.0f);
  math_place_box(framed, std::move(box), l_width + 0.18f * s, 0.0f);
  if (!right.empty()) math_place_box(framed, std::move(r), l_width + 0.18f * s + grid_width + 0.18f * s, 0.0f);
  framed.width = l_width + 0.18f * s + grid_width + 0.18f * s + r_width;
  return framed;
}

}  // namespace qv::math
