// The window icon: the PNG compiled into the program and its decoding to 8-bit RGBA.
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

// The embedded PNG's bytes (desktop/data/icon.png at build time).
std::span<const std::uint8_t> shell_icon_png();

// A PNG (or any format stb_image reads) decoded to RGBA; none when it does not decode.
std::optional<IconImage> shell_decode_icon(std::span<const std::uint8_t> encoded);

}  // namespace qv::shell
