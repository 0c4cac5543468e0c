// The embedded assets' bytes (QV_DEJAVU_DIR and QV_ICON_PNG come from the build).
#include "assets/assets.hpp"

#include <array>
#include <cstddef>

#include "assets/embed.hpp"

// Assembles seven font files and one icon into read-only data and hands out views of those bytes.
// Font lookups go through a constant table indexed by face, while the icon is read straight from
// its own pair of symbols. Nothing is copied or allocated, so the views stay valid for the whole
// run and callers must not free them.
QV_EMBED_FILE(qv_font_sans, QV_DEJAVU_DIR "/DejaVuSans.ttf");
QV_EMBED_FILE(qv_font_sans_bold, QV_DEJAVU_DIR "/DejaVuSans-Bold.ttf");
QV_EMBED_FILE(qv_font_sans_oblique, QV_DEJAVU_DIR "/DejaVuSans-Oblique.ttf");
QV_EMBED_FILE(qv_font_sans_mono, QV_DEJAVU_DIR "/DejaVuSansMono.ttf");
QV_EMBED_FILE(qv_font_serif, QV_DEJAVU_DIR "/DejaVuSerif.ttf");
QV_EMBED_FILE(qv_font_serif_italic, QV_DEJAVU_DIR "/DejaVuSerif-Italic.ttf");
QV_EMBED_FILE(qv_font_serif_bold, QV_DEJAVU_DIR "/DejaVuSerif-Bold.ttf");
QV_EMBED_FILE(qv_icon_png, QV_ICON_PNG);

namespace qv::assets {
namespace {

// Holds two addresses rather than a length, because the distance between separate symbols is not a
// constant expression and the table is constexpr; end is one past the last byte.
struct EmbeddedFont {
  FontFace face;
  std::string_view file_name;
  const unsigned char* begin;
  const unsigned char* end;
};

// In the order of FontFace.
constexpr std::array<EmbeddedFont, 7> kFonts{{
    {FontFace::Sans, "DejaVuSans.ttf", qv_font_sans, qv_font_sans_end},
    {FontFace::SansBold, "DejaVuSans-Bold.ttf", qv_font_sans_bold, qv_font_sans_bold_end},
    {FontFace::SansOblique, "DejaVuSans-Oblique.ttf", qv_font_sans_oblique, qv_font_sans_oblique_end},
    {FontFace::SansMono, "DejaVuSansMono.ttf", qv_font_sans_mono, qv_font_sans_mono_end},
    {FontFace::Serif, "DejaVuSerif.ttf", qv_font_serif, qv_font_serif_end},
    {FontFace::SerifItalic, "DejaVuSerif-Italic.ttf", qv_font_serif_italic, qv_font_serif_italic_end},
    {FontFace::SerifBold, "DejaVuSerif-Bold.ttf", qv_font_serif_bold, qv_font_serif_bold_end},
}};

// Stops the build when a row is out of place, since font_of indexes without searching: SansMono
// has value 3, so its row must be kFonts[3].
static_assert([] {
  for (std::size_t i = 0; i < kFonts.size(); ++i) {
    if (kFonts[i].face != static_cast<FontFace>(i)) return false;
  }
  return true;
}());

// There is no bounds check, so face must be one of the declared enumerators.
const EmbeddedFont& font_of(FontFace face) { return kFonts[static_cast<std::size_t>(face)]; }

}  // namespace

std::span<const std::uint8_t> assets_font(FontFace face) {
  const EmbeddedFont& font = font_of(face);
  return {font.begin, static_cast<std::size_t>(font.end - font.begin)};
}

std::string_view assets_font_file_name(FontFace face) { return font_of(face).file_name; }

std::span<const std::uint8_t> assets_icon_png() {
  return {qv_icon_png, static_cast<std::size_t>(qv_icon_png_end - qv_icon_png)};
}

}  // namespace qv::assets
