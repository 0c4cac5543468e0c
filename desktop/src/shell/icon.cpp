// The embedded window icon and its decoding with stb_image.
#include "shell/icon.hpp"

#include <stb/stb_image.h>

#include <cstddef>
#include <limits>
#include <memory>

// Assembled from the PNG at build time (QV_ICON_PNG comes from the build).
__asm__(".pushsection .rodata\n.balign 16\n.global qv_icon_png\nqv_icon_png:\n.incbin \"" QV_ICON_PNG
        "\"\n.global qv_icon_png_end\nqv_icon_png_end:\n.popsection\n");

extern "C" {
extern const unsigned char qv_icon_png[], qv_icon_png_end[];
}

namespace qv::shell {
namespace {

struct StbiFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::span<const std::uint8_t> shell_icon_png() {
  return {qv_icon_png, static_cast<std::size_t>(qv_icon_png_end - qv_icon_png)};
}

std::optional<IconImage> shell_decode_icon(std::span<const std::uint8_t> encoded) {
  if (encoded.empty() || encoded.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::unique_ptr<stbi_uc, StbiFree> pixels(
      stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &width, &height, &channels, 4));
  if (!pixels || width <= 0 || height <= 0) return std::nullopt;
  IconImage image;
  image.width = width;
  image.height = height;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
  image.rgba.assign(pixels.get(), pixels.get() + bytes);
  return image;
}

}  // namespace qv::shell
