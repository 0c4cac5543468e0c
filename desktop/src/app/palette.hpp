// The ten theme colours every screen draws with, as constant tables for the two themes.
#pragma once

#include <cstdint>

namespace qv::app {

// Opaque RGBA packed as ImGui's IM_COL32 (0xAABBGGRR), so a colour goes straight to the draw calls.
struct Palette {
  std::uint32_t background;
  std::uint32_t panel;
  std::uint32_t card;
  std::uint32_t border;
  std::uint32_t text;
  std::uint32_t muted;
  std::uint32_t accent;
  std::uint32_t success;
  std::uint32_t error;
  std::uint32_t field;

  bool operator==(const Palette&) const = default;
};

// 0xRRGGBB as an opaque packed colour.
constexpr std::uint32_t rgb(std::uint32_t hex) {
  return 0xFF000000u | ((hex & 0xFFu) << 16) | (hex & 0xFF00u) | ((hex >> 16) & 0xFFu);
}

inline constexpr Palette kLightPalette{rgb(0xf5f4f8), rgb(0xeeecf3), rgb(0xffffff), rgb(0xe0dee8), rgb(0x1d1b26),
                                       rgb(0x6b6878), rgb(0xe0306f), rgb(0x128a5e), rgb(0xb43a2a), rgb(0xfaf9fc)};
inline constexpr Palette kDarkPalette{rgb(0x121117), rgb(0x17161d), rgb(0x1d1c25), rgb(0x302e3b), rgb(0xe8e6ef),
                                      rgb(0xa09dac), rgb(0xff5c93), rgb(0x3dd69b), rgb(0xff8a7a), rgb(0x14131a)};

constexpr const Palette& app_palette(bool dark) { return dark ? kDarkPalette : kLightPalette; }

// Every channel of a packed colour, alpha included, times factor, plus 0.5, clamped to 0..255 and
// truncated: the premultiplied fills of highlights and selections.
constexpr std::uint32_t scale_colour(std::uint32_t colour, float factor) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float channel = static_cast<float>((colour >> shift) & 0xFFu) * factor + 0.5f;
    channel = channel < 0.0f ? 0.0f : (channel > 255.0f ? 255.0f : channel);
    out |= static_cast<std::uint32_t>(channel) << shift;
  }
  return out;
}

// A premultiplied colour laid over an opaque one, channel by channel rounded: the opaque colour the
// screen shows.
constexpr std::uint32_t composite(std::uint32_t premultiplied, std::uint32_t opaque) {
  const std::uint32_t alpha = premultiplied >> 24;
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t top = (premultiplied >> shift) & 0xFFu;
    const std::uint32_t under = (opaque >> shift) & 0xFFu;
    const std::uint32_t channel = top + (under * (255u - alpha) + 127u) / 255u;
    out |= (channel > 255u ? 255u : channel) << shift;
  }
  return out;
}

// The fills of hovered and pressed widgets (buttons, fields, drop-downs, selectable rows and tree
// headers): the card colour tinted toward the accent, opaque, so a widget reads the same on every
// panel. The toolkit's own are its blue, under which the side panel's grey topic headers fell to
// 1.6:1 in the dark theme. The tints keep the text and the muted text at 4.5:1 or better in both
// themes; the light theme's muted text has little room (4.6:1 on the panel), so its tints are the
// fainter ones and the fill lighter than the panel.
struct WidgetFills {
  std::uint32_t hovered;
  std::uint32_t active;

  bool operator==(const WidgetFills&) const = default;
};

constexpr WidgetFills widget_fills(bool dark) {
  const Palette& p = app_palette(dark);
  return {composite(scale_colour(p.accent, dark ? 0.12f : 0.06f), p.card),
          composite(scale_colour(p.accent, dark ? 0.20f : 0.10f), p.card)};
}

// The Compute button, filled so in both themes. The hovered and pressed shades only give the click
// its feedback; both are darker than the fill, so the white label reads at 4.8:1 and 5.3:1 on them
// (a lighter hovered shade left it at 3.7:1).
struct ComputeButtonColours {
  std::uint32_t fill;
  std::uint32_t hovered;
  std::uint32_t active;
  std::uint32_t text;
};
inline constexpr ComputeButtonColours kComputeButton{rgb(0xe0306f), rgb(0xd32d68), rgb(0xc8295f), rgb(0xffffff)};

}  // namespace qv::app
