// The program's fonts: the DejaVu faces compiled into the binary, installed in the GUI context's
// atlas at every size the screens use, and the lookup of an installed font by family and size.
#include <imgui.h>
#include <imgui_freetype.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "math/math.hpp"

// The faces are assembled into .rodata from the font files at build time (QV_DEJAVU_DIR comes from
// the build), so the program never opens a font file at run time.
#define QV_EMBED_FONT(symbol, file)                                                                       \
  __asm__(".pushsection .rodata\n.balign 16\n.global " #symbol "\n" #symbol ":\n.incbin \"" QV_DEJAVU_DIR \
          "/" file "\"\n.global " #symbol "_end\n" #symbol "_end:\n.popsection\n")

QV_EMBED_FONT(qv_font_sans, "DejaVuSans.ttf");
QV_EMBED_FONT(qv_font_sans_bold, "DejaVuSans-Bold.ttf");
QV_EMBED_FONT(qv_font_sans_oblique, "DejaVuSans-Oblique.ttf");
QV_EMBED_FONT(qv_font_sans_mono, "DejaVuSansMono.ttf");
QV_EMBED_FONT(qv_font_serif, "DejaVuSerif.ttf");
QV_EMBED_FONT(qv_font_serif_italic, "DejaVuSerif-Italic.ttf");
QV_EMBED_FONT(qv_font_serif_bold, "DejaVuSerif-Bold.ttf");

extern "C" {
extern const unsigned char qv_font_sans[], qv_font_sans_end[];
extern const unsigned char qv_font_sans_bold[], qv_font_sans_bold_end[];
extern const unsigned char qv_font_sans_oblique[], qv_font_sans_oblique_end[];
extern const unsigned char qv_font_sans_mono[], qv_font_sans_mono_end[];
extern const unsigned char qv_font_serif[], qv_font_serif_end[];
extern const unsigned char qv_font_serif_italic[], qv_font_serif_italic_end[];
extern const unsigned char qv_font_serif_bold[], qv_font_serif_bold_end[];
}

namespace qv::math {
namespace {

// Every block the model's texts and the screens draw from, for the proportional face, which carries
// the document's texts and equations. ImWchar is 16 bits in the system's ImGui, so nothing beyond
// the Basic Multilingual Plane can be installed.
constexpr ImWchar kTextRanges[] = {
    0x0020, 0x00FF,  // Basic Latin and Latin-1 (× · ° ² µ)
    0x0100, 0x017F,  // Latin Extended-A
    0x02B0, 0x02FF,  // spacing modifier letters (ˆ ˇ ˉ)
    0x0370, 0x03FF,  // Greek
    0x1D2C, 0x1D6A,  // modifier letters (ᵀ ᵢ)
    0x1D9B, 0x1DBF,  // more modifier letters (ᶜ ᶠ ᶻ)
    0x2000, 0x206F,  // general punctuation (— … • ‖ ‘ ’)
    0x2070, 0x209F,  // superscripts and subscripts
    0x2100, 0x214F,  // letterlike symbols (ℝ ℂ ℕ)
    0x2190, 0x21FF,  // arrows (→ ↑ ↓)
    0x2200, 0x22FF,  // mathematical operators (∑ ∫ ∏ ≤ ≠ ⊗ ⋯ − √)
    0x2300, 0x23FF,  // miscellaneous technical (⌈ ⌉ ⌊ ⌋ and the bracket pieces)
    0x25A0, 0x25FF,  // geometric shapes (▸ ▾ ●)
    0x2600, 0x2600,  // ☀, the light-theme switch
    0x263E, 0x263E,  // ☾, the dark-theme switch
    0x27E8, 0x27E9,  // ⟨ ⟩
    0x2C7C, 0x2C7C,  // ⱼ
    0,
};

// The headings, values and code faces: the same without the rarer symbol blocks, which keeps the
// atlas (built at every start) a third smaller.
constexpr ImWchar kHeadingRanges[] = {
    0x0020, 0x00FF, 0x0100, 0x017F, 0x0370, 0x03FF, 0x1D40, 0x1D40, 0x2000, 0x206F, 0x2070, 0x209F,
    0x2190, 0x21FF, 0x2200, 0x22FF, 0x2600, 0x2600, 0x263E, 0x263E, 0,
};

// The equations' characters: letters, Greek, operators, arrows, brackets and the letterlike symbols.
constexpr ImWchar kMathRanges[] = {
    0x0020, 0x00FF, 0x0100, 0x017F, 0x02B0, 0x02FF, 0x0300, 0x036F, 0x0370, 0x03FF, 0x2000, 0x206F,
    0x2070, 0x209F, 0x20D0, 0x20FF, 0x2100, 0x214F, 0x2190, 0x21FF, 0x2200, 0x22FF, 0x2300, 0x23FF,
    0x27E8, 0x27E9, 0,
};

struct FaceData {
  const unsigned char* begin;
  const unsigned char* end;
};

constexpr FaceData kSans{qv_font_sans, qv_font_sans_end};
constexpr FaceData kSerif{qv_font_serif, qv_font_serif_end};

// One installed family: its faces in order (a character comes from the first that has it; the
// later ones are merged into the same ImGui font) at each of its sizes.
struct Face {
  FontFamily family;
  std::array<FaceData, 3> faces;  // unused places have no data
  std::span<const float> sizes;
  const ImWchar* ranges;
};

constexpr float kProportionalSizes[] = {12.0f, 13.0f, 13.5f, 14.0f, 14.5f, 15.0f, 15.5f, 16.0f, 17.0f, 19.0f, 21.0f};
// 14.5 is the default size, at which the bold labels of the notice card, the route banner, the
// target row and the Compute button are drawn.
constexpr float kBoldSizes[] = {11.5f, 13.5f, 14.5f, 15.0f, 17.0f, 19.0f, 22.0f, 24.0f, 26.0f};
constexpr float kItalicSizes[] = {14.5f, 15.5f, 19.0f};
constexpr float kMonospaceSizes[] = {12.0f, 14.0f};
// The equation at 21, its scripts (14.91) and conditions at 15.5, second-level scripts at 10.5 to
// 11, big operators at 23.1 to 36.75: each drawn from the nearest of these, scaled.
constexpr float kMathSizes[] = {11.0f, 15.5f, 21.0f, 30.5f, 37.0f};
constexpr float kDefaultSize = 14.5f;

// The fonts enter the atlas in this order, each face at each of its sizes.
const std::array<Face, 7> kFaces{{
    {FontFamily::Proportional, {{kSans}}, kProportionalSizes, kTextRanges},
    {FontFamily::Bold, {{{qv_font_sans_bold, qv_font_sans_bold_end}, kSans}}, kBoldSizes, kHeadingRanges},
    {FontFamily::Italic, {{{qv_font_sans_oblique, qv_font_sans_oblique_end}}}, kItalicSizes, kHeadingRanges},
    {FontFamily::Monospace, {{{qv_font_sans_mono, qv_font_sans_mono_end}, kSans}}, kMonospaceSizes, kHeadingRanges},
    {FontFamily::Math, {{kSerif, kSans}}, kMathSizes, kMathRanges},
    {FontFamily::MathItalic, {{{qv_font_serif_italic, qv_font_serif_italic_end}, kSerif, kSans}}, kMathSizes, kMathRanges},
    {FontFamily::MathBold, {{{qv_font_serif_bold, qv_font_serif_bold_end}, kSerif, kSans}}, kMathSizes, kMathRanges},
}};

const Face& face_of(FontFamily family) {
  for (const Face& face : kFaces) {
    if (face.family == family) return face;
  }
  return kFaces[0];
}

}  // namespace

std::span<const float> math_font_sizes(FontFamily family) { return face_of(family).sizes; }

void math_install_fonts(float pixel_scale) {
  if (!(pixel_scale >= 1.0f) || !std::isfinite(pixel_scale)) pixel_scale = 1.0f;
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas& atlas = *io.Fonts;
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  // Wide textures keep the atlas within the 8192-pixel side every current driver accepts.
  atlas.TexDesiredWidth = 4096;
  ImFont* default_font = nullptr;
  for (const Face& face : kFaces) {
    for (const float size : face.sizes) {
      ImFont* font = nullptr;
      for (const FaceData& data : face.faces) {
        if (data.begin == nullptr) break;
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // the binary's copy stays read-only
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.MergeMode = font != nullptr;  // a merged face only adds the characters before it lacked
        ImFont* added = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(data.begin),
                                                   static_cast<int>(data.end - data.begin), size * pixel_scale,
                                                   &config, face.ranges);
        if (font == nullptr) font = added;
      }
      if (face.family == FontFamily::Proportional && size == kDefaultSize) default_font = font;
    }
  }
  io.FontDefault = default_font;
  io.FontGlobalScale = 1.0f / pixel_scale;
}

ImFont* math_font(FontFamily family, float size) {
  const ImGuiIO& io = ImGui::GetIO();
  const ImVector<ImFont*>& fonts = io.Fonts->Fonts;
  // math_install_fonts is the atlas's only writer, so a font's place in it tells its family and
  // size (the atlas may have dropped the fonts' configuration data once built).
  std::size_t first = 0;
  for (const Face& face : kFaces) {
    if (face.family != family) {
      first += face.sizes.size();
      continue;
    }
    if (first + face.sizes.size() > static_cast<std::size_t>(fonts.Size)) break;
    std::size_t best = 0;
    for (std::size_t i = 1; i < face.sizes.size(); ++i) {
      if (std::fabs(face.sizes[i] - size) < std::fabs(face.sizes[best] - size)) best = i;
    }
    return fonts[static_cast<int>(first + best)];
  }
  if (io.FontDefault != nullptr) return io.FontDefault;
  return fonts.empty() ? nullptr : fonts[0];
}

}  // namespace qv::math
