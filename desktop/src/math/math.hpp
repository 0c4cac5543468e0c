// Equation typesetting as the screens and the self-test use it: the program's fonts in the GUI
// context, the shape check of equation token trees, and the equation and condition widgets. The
// typesetter proper is not built yet: a tree that passes the shape check is drawn as the plain text
// of its leaves, and the equation box shows the record's "eq" runs.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "data/model_document.hpp"
#include "json/json.hpp"

struct ImFont;

namespace qv::math {

enum class FontFamily { Proportional, Bold, Italic, Monospace };

// The sizes (points) at which a family is installed, ascending. ImGui draws a font crisply only at
// its installed size, so the screens should ask for one of these.
//   Proportional 12 13 13.5 14 14.5 15 15.5 16 17 19 21   Bold 11.5 13.5 14.5 15 17 19 22 24 26
//   Italic 14.5 15.5 19                                   Monospace 12 14
std::span<const float> math_font_sizes(FontFamily family);

// Installs the embedded DejaVu faces in the current GUI context's font atlas at every size the
// screens use, for a framebuffer of pixel_scale pixels per point (io.FontGlobalScale becomes
// 1 / pixel_scale); the proportional face of 14.5 points becomes the default font. Call once per
// context before its first frame.
void math_install_fonts(float pixel_scale = 1.0f);

// The installed font of family closest in size (points); the default font when the family is not
// installed. Needs a current GUI context.
ImFont* math_font(FontFamily family, float size);

// The shape check of one token tree: accepted, or "not a node: …" / "unknown node … with … arguments".
std::expected<void, std::string> math_validate_tree(const json::JsonValue& tree);

// The stand-in typesetting of a tree that math_validate_tree accepted: its leaves' text in order on
// one line, with the few marks a reader needs to tell the structure apart (see tree.cpp).
std::string math_plain_text(const json::JsonValue& tree);

struct EquationSize {
  float width = 0.0f;
  float height = 0.0f;
  float depth = 0.0f;
};

// Lays the tree out with the installed fonts at size (points) and gives its extent, or the shape
// check's error, or "empty or not finite: {w} x {h}+{d}" when a size is not finite or the width is
// not positive. Needs a current GUI context with fonts installed (no window is needed).
std::expected<EquationSize, std::string> math_check_equation(const json::JsonValue& tree, float size);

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

// The capability's equation inside the head card's equation box: the "eq" runs on one line at
// 19 points (superscripts and subscripts smaller, raised or lowered), or the math tree's plain text
// when there are no runs; shrunk to the available width, never below 12 points.
void math_equation_widget(const data::CapData& cap, std::uint32_t text_colour);

// One condition: a bullet in bullet_colour, then the tree (when given and accepted) at 15.5 points,
// shrunk to fit the available width (never below 11.625), or else the condition's text; both wrap
// when they are still too wide.
void math_condition_row(std::uint32_t text_colour, std::uint32_t bullet_colour, std::string_view text,
                        const json::JsonValue* tree);

}  // namespace qv::math
