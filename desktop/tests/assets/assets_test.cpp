// The embedded assets: each face is the TrueType file its name says, once, and the icon is a PNG.
#include "assets/assets.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace qv::assets {
namespace assets_test {
namespace {

// The 'name' table's full font name (name id 4) in its Windows (UTF-16BE) or Macintosh (bytes)
// record, as a plain text; empty when the table cannot be read.
std::string full_font_name(std::span<const std::uint8_t> ttf) {
  // Font files are big-endian: the bytes 01 02 read as 258. A read that would pass the end gives
  // 0, so a count taken from there runs no loop.
  const auto u16 = [&](std::size_t at) -> unsigned {
    return at + 2 <= ttf.size() ? (unsigned{ttf[at]} << 8) | ttf[at + 1] : 0u;
  };
  const auto u32 = [&](std::size_t at) -> std::size_t { return (std::size_t{u16(at)} << 16) | u16(at + 2); };
  // The table count sits at offset 4 of the file header; the directory follows at offset 12 with
  // 16 bytes an entry.
  const unsigned tables = u16(4);
  for (unsigned t = 0; t < tables; ++t) {
    const std::size_t entry = 12 + 16 * std::size_t{t};
    if (std::string_view(reinterpret_cast<const char*>(ttf.data() + entry), 4) != "name") continue;
    // A directory entry is tag, checksum, offset and length, so the offset, counted from the start
    // of the file, is at byte 8.
    const std::size_t table = u32(entry + 8);
    // The table's own header gives the start of its string storage relative to the table, and the
    // records' string offsets count from there.
    const std::size_t strings = table + u16(table + 4);
    for (unsigned r = 0; r < u16(table + 2); ++r) {
      // Records of 12 bytes follow a 6-byte header: platform, encoding, language, name id, length
      // and string offset, two bytes each.
      const std::size_t record = table + 6 + 12 * std::size_t{r};
      if (u16(record + 6) != 4) continue;
      const unsigned platform = u16(record);
      const std::size_t length = u16(record + 8);
      const std::size_t at = strings + u16(record + 10);
      // A string running past the file gives an empty name, which then fails the comparison in the
      // test.
      if (at + length > ttf.size()) return {};
      std::string name;
      if (platform == 3) {
        // Keeps the low byte of each UTF-16BE unit, enough for plain Latin names: 00 44 gives "D".
        // An odd last byte is ignored.
        for (std::size_t i = 0; i + 1 < length; i += 2) name += static_cast<char>(ttf[at + i + 1]);
      } else {
        name.assign(reinterpret_cast<const char*>(ttf.data() + at), length);
      }
      return name;
    }
  }
  return {};
}

TEST(Assets, EachFaceIsTheFontItsFileNames) {
  struct Case {
    FontFace face;
    std::string_view file_name;
    std::string_view full_name;
  };
  constexpr Case cases[] = {
      {FontFace::Sans, "DejaVuSans.ttf", "DejaVu Sans"},
      {FontFace::SansBold, "DejaVuSans-Bold.ttf", "DejaVu Sans Bold"},
      {FontFace::SansOblique, "DejaVuSans-Oblique.ttf", "DejaVu Sans Oblique"},
      {FontFace::SansMono, "DejaVuSansMono.ttf", "DejaVu Sans Mono"},
      {FontFace::Serif, "DejaVuSerif.ttf", "DejaVu Serif"},
      {FontFace::SerifItalic, "DejaVuSerif-Italic.ttf", "DejaVu Serif Italic"},
      {FontFace::SerifBold, "DejaVuSerif-Bold.ttf", "DejaVu Serif Bold"},
  };
  // Where the faces' bytes begin; a second insert of the same address fails, which exposes two
  // faces mapped to one embedded file.
  std::set<const std::uint8_t*> starts;
  for (const Case& c : cases) {
    const std::span<const std::uint8_t> ttf = assets_font(c.face);
    EXPECT_EQ(assets_font_file_name(c.face), c.file_name);
    // Stops the test here, because the tag check below reads four bytes through the raw pointer.
    ASSERT_GT(ttf.size(), 12u) << c.file_name;
    // A TrueType outline font: the version 1.0 tag.
    EXPECT_EQ((std::basic_string_view<std::uint8_t>(ttf.data(), 4)), (std::basic_string_view<std::uint8_t>(
                                                                          reinterpret_cast<const std::uint8_t*>("\0\1\0\0"), 4)))
        << c.file_name;
    EXPECT_EQ(full_font_name(ttf), c.full_name) << c.file_name;
    EXPECT_TRUE(starts.insert(ttf.data()).second) << c.file_name << " shares its bytes with another face";
  }
}

TEST(Assets, TheIconIsAPng) {
  const std::span<const std::uint8_t> png = assets_icon_png();
  // Must be an assertion that stops the test: the loop below reads eight bytes without checking.
  ASSERT_GT(png.size(), 8u);
  constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(png[i], kSignature[i]) << "byte " << i;
}

}  // namespace
}  // namespace assets_test
}  // namespace qv::assets
