// The embedded window icon decodes to the 256 x 256 RGBA image it was drawn as.
#include "shell/icon.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "assets/assets.hpp"

namespace qv::shell {
namespace icon_test {
namespace {

TEST(ShellIcon, TheEmbeddedPngDecodesToTheDrawnImage) {
  const std::span<const std::uint8_t> png = assets::assets_icon_png();
  // Fatal, so that png[1] below is never read from an empty span; a PNG's signature alone takes 8
  // bytes.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  const std::optional<IconImage> icon = shell_decode_icon(png);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 256);
  EXPECT_EQ(icon->height, 256);
  // Fatal as well, because the lambda below indexes the pixels without a bounds check.
  ASSERT_EQ(icon->rgba.size(), 256u * 256u * 4u);
  const auto at = [&](int x, int y) {
    // Rows run one after another at four bytes a pixel: (128, 30) starts at (30 * 256 + 128) * 4 =
    // 31232.
    const std::size_t i = (static_cast<std::size_t>(y) * 256u + static_cast<std::size_t>(x)) * 4u;
    return std::array<std::uint8_t, 4>{icon->rgba[i], icon->rgba[i + 1], icon->rgba[i + 2], icon->rgba[i + 3]};
  };
  // Only alpha is compared, since the colour of a fully transparent pixel does not show.
  EXPECT_EQ(at(0, 0)[3], 0) << "transparent outside the rounded square";
  EXPECT_EQ(at(128, 30), (std::array<std::uint8_t, 4>{0xE0, 0x30, 0x6F, 0xFF})) << "the accent square";
  EXPECT_EQ(at(68, 128), (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF})) << "the left bracket";
}

TEST(ShellIcon, BytesThatAreNoImageGiveNoIcon) {
  // No bytes at all, a PNG signature cut off after four of its eight bytes, and 64 bytes that are
  // long enough for a signature but hold none.
  const std::vector<std::uint8_t> cases[] = {{}, {0x89, 'P', 'N', 'G'}, std::vector<std::uint8_t>(64, 0x41)};
  for (const auto& bytes : cases) EXPECT_FALSE(shell_decode_icon(bytes).has_value()) << bytes.size() << " bytes";
}

}  // namespace
}  // namespace icon_test
}  // namespace qv::shell
