// The window icon's decoding with stb_image.
#include "shell/icon.hpp"

#include <stb/stb_image.h>

#include <cstddef>
#include <limits>
#include <memory>

namespace qv::shell {
namespace {

// The pixels come from stb_image's allocator, so its own function frees them on every return path.
struct StbiFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::optional<IconImage> shell_decode_icon(std::span<const std::uint8_t> encoded) {
  // stb_image takes the length as an int, so a larger size must not reach the cast below.
  if (encoded.empty() || encoded.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 4 forces RGBA output whatever the file holds; channels receives the file's own count
  // and is not used. A 48 x 48 icon thus gives 9216 bytes.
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
