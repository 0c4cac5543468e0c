// The equation layout engine: a validated token tree becomes a MathBox of positioned text runs and
// drawn shapes. It is headless: text is measured through a MathMeasurer (the GUI's fonts in the
// program, a fake with exact numbers in the tests), and the widget paints the items.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/json.hpp"

namespace qv::math {

// The families the layout names: "prose" (the toolkit's proportional family, DejaVu Sans), "math"
// (upright serif), "math-it" (italic serif) and "math-bf" (bold serif).
enum class MathFamily : std::uint8_t { Prose, Math, MathItalic, MathBold };

// What the fonts say of one run of text: its advance width, and the distance from the run's top to
// the baseline of its first glyph (none for a run without glyphs).
struct MathTextMetrics {
  float width = 0.0f;
  std::optional<float> first_baseline;
};

class MathMeasurer {
 public:
  virtual ~MathMeasurer() = default;
  virtual MathTextMetrics measure(std::string_view text, MathFamily family, float size) const = 0;
};

// One laid-out run, shared by every box that holds it, so moving items never copies text.
struct MathGalley {
  std::string text;
  MathFamily family = MathFamily::Math;
  float size = 0.0f;
  std::uint32_t colour = 0;
  float width = 0.0f;
};

struct MathPoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const MathPoint&) const = default;
};

// The drawing items, in box-local coordinates (x right, y down, baseline at y = 0).
struct MathText {
  std::shared_ptr<const MathGalley> galley;
  MathPoint pos;  // the run's top-left corner
};
struct MathRect {
  MathPoint min;
  MathPoint max;
};
struct MathPolyline {
  std::vector<MathPoint> points;
  float width = 0.0f;
};
struct MathDot {
  MathPoint center;
  float radius = 0.0f;
};
struct MathRing {
  MathPoint center;
  float radius = 0.0f;
  float width = 0.0f;
};
using MathItem = std::variant<MathText, MathRect, MathPolyline, MathDot, MathRing>;

// A box spans y from -height to +depth; width is its advance. single_char is true only for the box
// of an `i` atom of exactly one character (scripts and accents lean on a slanted letter).
struct MathBox {
  std::vector<MathItem> items;
  float width = 0.0f;
  float height = 0.0f;
  float depth = 0.0f;
  bool single_char = false;
};

// size is the em of this level; base_size the whole equation's size (the floor of script sizes).
struct MathStyle {
  float size = 0.0f;
  float base_size = 0.0f;
  bool display = false;
};

struct MathContext {
  const MathMeasurer& fonts;
  std::uint32_t colour = 0;
  std::uint32_t prose_colour = 0;
};

// Maximum and minimum that ignore a NaN operand (the other one wins).
inline float math_max(float a, float b) { return a != a ? b : (b != b ? a : (a < b ? b : a)); }
inline float math_min(float a, float b) { return a != a ? b : (b != b ? a : (b < a ? b : a)); }

// The script style of a style: max(0.71 s, 0.5 b), never display.
MathStyle math_script_style(const MathStyle& style);

// The entry point and the recursion. The tree must have passed math_validate_tree; anything the
// engine does not understand lays out as the empty box.
MathBox layout_math(const MathContext& context, const json::JsonValue& tree, const MathStyle& style);

// Moves the source's items into the destination translated by (dx, dy) and grows its height and
// depth to cover them; the destination's width is the builder's to set.
void math_place_box(MathBox& destination, MathBox source, float dx, float dy);

MathBox math_layout_text(const MathMeasurer& fonts, std::string_view text, MathFamily family, float size,
                         std::uint32_t colour);
MathBox math_layout_group(const MathContext& context, std::span<const json::JsonValue> children,
                          const MathStyle& style);
MathBox math_layout_fraction(const MathContext& context, const json::JsonValue& numerator,
                             const json::JsonValue& denominator, bool rule, const MathStyle& style);
MathBox math_layout_radical(const MathContext& context, const json::JsonValue& radicand,
                            const json::JsonValue* index, const MathStyle& style);

// Scripts, big operators and accents (scripts.cpp). A null sub or sup is absent.
MathBox math_layout_scripts(const MathContext& context, const json::JsonValue& base, const json::JsonValue* sub,
                            const json::JsonValue* sup, const MathStyle& style);
MathBox math_layout_big_operator(const MathContext& context, std::string_view op, const json::JsonValue& lower,
                                 const json::JsonValue& upper, const MathStyle& style);
MathBox math_layout_accent(const MathContext& context, std::string_view accent, const json::JsonValue& body,
                           const MathStyle& style);
json::JsonValue math_make_group_node(std::span<const json::JsonValue> nodes);

// Delimiters and matrices (delimiters.cpp).
MathBox math_layout_delimited(const MathMeasurer& fonts, std::uint32_t colour, std::string_view left,
                              std::string_view right, float size, MathBox body);
MathBox math_layout_stretchy_delimiter(const MathMeasurer& fonts, std::uint32_t colour, std::string_view text,
                                       float height, float depth, float size);
std::vector<MathPoint> math_paren_points(float top, float bottom, float width, bool right);
MathBox math_layout_matrix(const MathContext& context, const json::JsonValue& rows, std::string_view left,
                           std::string_view right, float size, float base_size, std::string_view alignment);

// The text of a node's argument, or the empty text when it is absent or not a string.
std::string_view math_text_argument(const json::JsonValue& node, std::size_t index);

}  // namespace qv::math
