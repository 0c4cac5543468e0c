// The program's embedded assets, each held once in the binary: the DejaVu faces that both the
// window's glyph atlas and the figure rasteriser draw with, and the window icon.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qv::assets {

enum class FontFace { Sans, SansBold, SansOblique, SansMono, Serif, SerifItalic, SerifBold };

// The face's TrueType file as the build found it (the system's DejaVu package).
std::span<const std::uint8_t> assets_font(FontFace face);

// The face's file name in that package ("DejaVuSans-Bold.ttf").
std::string_view assets_font_file_name(FontFace face);

// The window icon's PNG (desktop/data/icon.png at build time).
std::span<const std::uint8_t> assets_icon_png();

}  // namespace qv::assets
