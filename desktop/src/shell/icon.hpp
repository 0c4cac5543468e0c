// The window icon: the embedded PNG (assets_icon_png) decoded to 8-bit RGBA.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv::shell {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width x height x 4 bytes, rows top to bottom
};

// A PNG (or any format stb_image reads) decoded to RGBA; none when it does not decode.
std::optional<IconImage> shell_decode_icon(std::span<const std::uint8_t> encoded);

}  // namespace qv::shell
