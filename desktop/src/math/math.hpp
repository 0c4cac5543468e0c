// Equation typesetting as the screens and the self-test use it: the program's fonts in the GUI
// context, the validator of equation token trees, the size check of the self-test, and the equation
// and condition widgets that lay a tree out (layout.hpp) and paint it.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/model_document.hpp"
#include "json/json.hpp"
#include "math/fonts.hpp"
#include "math/layout.hpp"

struct ImFont;
struct ImDrawList;

namespace qv::math {

// Accepted, or the first fault: "not a node: {}", "unknown node {} with {} arguments", "{}: text",
// "g: row", "m: rows", "m: row" or "s: em".
std::expected<void, std::string> math_validate_tree(const json::JsonValue& tree);

struct EquationSize {
  float width = 0.0f;
  float height = 0.0f;
  float depth = 0.0f;
};

// Lays the tree out at size (display style, both sizes the same) and gives its extent, or the
// validator's message, or "empty or not finite: {w} x {h}+{d}" when a size is not finite or the
// width is not positive. The first form measures with the current GUI context's fonts (installed,
// atlas built; no window is needed).
std::expected<EquationSize, std::string> math_check_equation(const MathMeasurer& fonts, const json::JsonValue& tree,
                                                             float size);
std::expected<EquationSize, std::string> math_check_equation(const json::JsonValue& tree, float size);

// The current GUI context's fonts as the layout measures them: a family at the installed size
// closest to the one asked for, scaled to it.
const MathMeasurer& math_gui_measurer();

// A GUI context that is never shown, with the fonts installed and one frame begun, for laying text
// out without a window (the self-test's equation check). ImGui's current context is one for the
// whole process, so no other thread may use ImGui while it lives; the previous current context is
// restored when it ends.
class HeadlessGui {
 public:
  HeadlessGui();
  ~HeadlessGui();
  HeadlessGui(const HeadlessGui&) = delete;
  HeadlessGui& operator=(const HeadlessGui&) = delete;

 private:
  void* context_ = nullptr;
  void* previous_ = nullptr;
};

// Paints the items of a laid-out box with its baseline starting at origin; shapes in colour, text
// in its own colour.
void math_paint_box(ImDrawList* painter, std::span<const MathItem> items, std::uint32_t colour, float x,
                    float y);

// The capability's equation: the math tree typeset at 21 points in display style when it validates,
// broken at its wide spaces and shrunk (down to 0.7) when too wide; otherwise the "eq" runs.
void math_equation_widget(const data::CapData& cap, std::uint32_t text_colour);

// The lines of a text wrapped at `width`, as views into it. A line breaks only at blanks (which are
// dropped at the break), at a line break and, where after_commas, just after a comma (the list
// separator of compact JSON, where no number holds one); never after the point of a number, where
// the toolkit's own wrapping breaks, nor at the blanks of a complex number "a + bi" unless it is
// wider than a whole line. A word wider than a whole line is cut after its last character that
// fits, with at least one character a line. advance gives the width of one character.
std::vector<std::string_view> math_wrap_lines(std::string_view text, float width, bool after_commas,
                                              const std::function<float(char32_t)>& advance);

// The same lines in the current font of the GUI context at that width.
std::vector<std::string_view> math_wrap_lines_in_font(std::string_view text, float width, bool after_commas);

// One condition: a bullet in bullet_colour, then the tree (when given and accepted) at 15.5 points,
// shrunk to fit the available width (never below 11.625) and clipped beyond, or else the text,
// wrapped between words.
void math_condition_row(std::uint32_t text_colour, std::uint32_t bullet_colour, std::string_view text,
                        const json::JsonValue* tree);

}  // namespace qv::math
