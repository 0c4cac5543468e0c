// The program's fonts: the embedded DejaVu faces at every size the screens use, installed in the
// current GUI context's font atlas, and the lookup of an installed font by family and size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct ImFont;

namespace qv::math {

// Proportional, Bold, Italic and Monospace are the screens' faces (DejaVu Sans and its variants);
// Math, MathItalic and MathBold the equation families "math", "math-it" and "math-bf": a DejaVu
// Serif face with DejaVu Sans merged in for every character the serif faces lack.
enum class FontFamily { Proportional, Bold, Italic, Monospace, Math, MathItalic, MathBold };

// The sizes (points) at which a family is installed, ascending. ImGui draws a font crisply only at
// its installed size, so the screens should ask for one of these.
//   Proportional 12 13 13.5 14 14.5 15 15.5 16 17 19 21   Bold 11.5 13.5 14.5 15 17 19 22 24 26
//   Italic 14.5 15.5 19                                   Monospace 12 14
//   Math, MathItalic, MathBold 11 15.5 21 30.5 37 (scripts, conditions, equations, big operators)
std::span<const float> math_font_sizes(FontFamily family);

// Installs the embedded DejaVu faces in the current GUI context's font atlas at every size the
// screens use, for a framebuffer of pixel_scale pixels per point (io.FontGlobalScale becomes
// 1 / pixel_scale); the proportional face of 14.5 points becomes the default font. Call once per
// context before its first frame.
//
// Rasterising the atlas (about 48,000 glyphs) takes a quarter of a second or more, so the build
// rasterises it once, at one pixel per point, and the program loads those glyph tables ready-made
// and uses the pixels where the binary holds them (read-only; the toolkit's free passes them by):
// the atlas is then built already when this returns. At any other scale, or should the
// ready-made atlas not match these faces, sizes and ranges, the faces are handed to the toolkit and
// the atlas is rasterised when the renderer first asks for it.
void math_install_fonts(float pixel_scale = 1.0f);

// The installed font of family closest in size (points); the default font when the family is not
// installed. Needs a current GUI context.
ImFont* math_font(FontFamily family, float size);

// ---- The ready-made atlas (the build's generator and the tests) ----

// Hands the faces to the current context's atlas without rasterising anything (the atlas builds
// on the renderer's first request, or on GetTexData*).
void math_add_font_faces(float pixel_scale);

// The current context's built atlas as the record math_load_font_atlas reads: the atlas's size,
// white-pixel and line coordinates and custom rectangles, each font's metrics and glyphs, and the
// 8-bit coverage pixels. Empty when the atlas is not built or holds what the record cannot carry.
std::vector<std::uint8_t> math_font_atlas_record(float pixel_scale);

// Replaces the current context's fonts by a record of math_font_atlas_record made from these same
// faces, sizes and ranges at pixel_scale: true when it was, false (and nothing changed) when the
// record is of another definition, scale or toolkit version, or is damaged.
bool math_load_font_atlas(std::span<const std::uint8_t> record, float pixel_scale);

// The record the build made at one pixel per point; empty in the generator itself.
std::span<const std::uint8_t> math_embedded_font_atlas();

}  // namespace qv::math
