// The ready-made glyph atlas: what the program loads at start-up is the atlas it would rasterise
// from its faces (every pixel, metric, glyph and code-point table), it is loaded only at the scale
// and definition it was made for, and a damaged record changes nothing.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "math/fonts.hpp"

namespace qv::math {
namespace font_atlas_test {
namespace {

// A GUI context of its own for the duration of a test.
class ContextScope {
 public:
  // CreateContext switches back to a context that was already current, so the new one is selected
  // explicitly and calls such as GetIO then reach it.
  ContextScope() : context_(ImGui::CreateContext()) { ImGui::SetCurrentContext(context_); }
  // Destroying the context also destroys the atlas it owns and leaves no current context. An
  // earlier one is not put back, so these scopes may follow one another but must not nest.
  ~ContextScope() { ImGui::DestroyContext(context_); }
  // A copy would hold the same pointer and destroy the context twice.
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* context_;
};

// Everything of the current context's atlas the renderer and the text layout read.
struct AtlasImage {
  int width = 0;
  int height = 0;
  // A copy of the pixels rather than a pointer into the atlas, so an image can still be compared
  // after its context is gone.
  std::vector<unsigned char> pixels;
  ImVec2 uv_white;
  std::vector<ImVec4> uv_lines;
  struct Font {
    float size, scale, ascent, descent, fallback_advance;
    // The fallback glyph is kept as its code point, with 0 for none, because glyph pointers from
    // two atlases can never be equal.
    ImWchar fallback_char, ellipsis_char, dot_char, fallback_glyph;
    std::vector<ImFontGlyph> glyphs;
    std::vector<float> advance;
    std::vector<ImWchar> lookup;
  };
  std::vector<Font> fonts;
  // Index into fonts, or -1 when the context's default font is unset or not in this atlas.
  int default_font = -1;
  float global_scale = 0.0f;
};

AtlasImage current_atlas() {
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas& atlas = *io.Fonts;
  unsigned char* pixels = nullptr;
  AtlasImage image;
  // This must come before anything else is read: it builds the atlas if it has no pixels yet, and
  // the build fills in the glyphs and metrics copied below. An atlas that already has pixels is
  // returned as it stands.
  atlas.GetTexDataAsAlpha8(&pixels, &image.width, &image.height);
  // Alpha8 means one byte per pixel, so width times height is the byte count; the cast makes the
  // product a size_t instead of an int.
  image.pixels.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height);
  image.uv_white = atlas.TexUvWhitePixel;
  // The table has one entry for each line width from 0 up to and including the maximum, hence the
  // + 1.
  image.uv_lines.assign(atlas.TexUvLines, atlas.TexUvLines + IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1);
  for (int i = 0; i < atlas.Fonts.Size; ++i) {
    const ImFont* f = atlas.Fonts[i];
    // The values are matched to the fields of Font by position. Several neighbours share a type,
    // so a swapped pair would still compile; keep both orders in step.
    image.fonts.push_back({f->FontSize, f->Scale, f->Ascent, f->Descent, f->FallbackAdvanceX, f->FallbackChar,
                           f->EllipsisChar, f->DotChar,
                           f->FallbackGlyph != nullptr ? static_cast<ImWchar>(f->FallbackGlyph->Codepoint) : ImWchar(0),
                           std::vector<ImFontGlyph>(f->Glyphs.begin(), f->Glyphs.end()),
                           std::vector<float>(f->IndexAdvanceX.begin(), f->IndexAdvanceX.end()),
                           std::vector<ImWchar>(f->IndexLookup.begin(), f->IndexLookup.end())});
    if (f == io.FontDefault) image.default_font = i;
  }
  image.global_scale = io.FontGlobalScale;
  return image;
}

bool same_glyph(const ImFontGlyph& a, const ImFontGlyph& b) {
  // Plain equality with no tolerance: a loaded glyph has to carry the very numbers the build gave.
  // Comparing by field also leaves any padding out of it.
  return a.Colored == b.Colored && a.Visible == b.Visible && a.Codepoint == b.Codepoint && a.AdvanceX == b.AdvanceX &&
         a.X0 == b.X0 && a.Y0 == b.Y0 && a.X1 == b.X1 && a.Y1 == b.Y1 && a.U0 == b.U0 && a.V0 == b.V0 &&
         a.U1 == b.U1 && a.V1 == b.V1;
}

// A failed ASSERT here returns from this helper only, and the calling test runs on. The sizes are
// asserted before each loop that indexes both images by the built one's count.
void expect_same_atlas(const AtlasImage& loaded, const AtlasImage& built) {
  ASSERT_EQ(loaded.width, built.width);
  ASSERT_EQ(loaded.height, built.height);
  EXPECT_TRUE(loaded.pixels == built.pixels) << "the pixels differ";
  EXPECT_EQ(loaded.uv_white.x, built.uv_white.x);
  EXPECT_EQ(loaded.uv_white.y, built.uv_white.y);
  for (std::size_t i = 0; i < built.uv_lines.size(); ++i) {
    // ImVec4 is compared by its bytes, so even a difference in the last bit of a coordinate
    // counts.
    EXPECT_EQ(std::memcmp(&loaded.uv_lines[i], &built.uv_lines[i], sizeof(ImVec4)), 0) << "line " << i;
  }
  EXPECT_EQ(loaded.default_font, built.default_font);
  EXPECT_EQ(loaded.global_scale, built.global_scale);
  ASSERT_EQ(loaded.fonts.size(), built.fonts.size());
  for (std::size_t i = 0; i < built.fonts.size(); ++i) {
    const AtlasImage::Font& a = loaded.fonts[i];
    const AtlasImage::Font& b = built.fonts[i];
    SCOPED_TRACE("font " + std::to_string(i) + " at " + std::to_string(b.size));
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.ascent, b.ascent);
    EXPECT_EQ(a.descent, b.descent);
    EXPECT_EQ(a.fallback_advance, b.fallback_advance);
    EXPECT_EQ(a.fallback_char, b.fallback_char);
    EXPECT_EQ(a.ellipsis_char, b.ellipsis_char);
    EXPECT_EQ(a.dot_char, b.dot_char);
    EXPECT_EQ(a.fallback_glyph, b.fallback_glyph);
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    std::size_t differing = 0;
    // Differences are counted and reported once per font, as a wrong atlas could otherwise print a
    // failure for thousands of glyphs.
    for (std::size_t g = 0; g < b.glyphs.size(); ++g) differing += same_glyph(a.glyphs[g], b.glyphs[g]) ? 0 : 1;
    EXPECT_EQ(differing, 0u);
    EXPECT_TRUE(a.advance == b.advance);
    EXPECT_TRUE(a.lookup == b.lookup);
  }
}

TEST(FontAtlas, TheReadyMadeAtlasIsTheOneTheFacesRasteriseTo) {
  AtlasImage built;
  {
    // The inner scope ends before the second context is created; only the copied image is carried
    // over.
    const ContextScope scope;
    math_add_font_faces(1.0f);
    built = current_atlas();
  }
  ASSERT_FALSE(math_embedded_font_atlas().empty());
  const ContextScope scope;
  math_install_fonts(1.0f);
  // Loaded, not rasterised: the faces were never handed to the toolkit.
  EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
  // Each face added to an atlas leaves an entry in ConfigData, so 0 rules out that the faces were
  // added and built after all.
  EXPECT_EQ(ImGui::GetIO().Fonts->ConfigData.Size, 0);
  expect_same_atlas(current_atlas(), built);
}

TEST(FontAtlas, ARecordRoundTrips) {
  std::vector<std::uint8_t> record;
  AtlasImage built;
  {
    const ContextScope scope;
    math_add_font_faces(1.0f);
    built = current_atlas();
    record = math_font_atlas_record(1.0f);
  }
  ASSERT_FALSE(record.empty());
  // The form of std::equal with four iterators compares the lengths too, so a record that is
  // merely a prefix of the other does not pass.
  EXPECT_TRUE(std::equal(record.begin(), record.end(), math_embedded_font_atlas().begin(),
                         math_embedded_font_atlas().end()))
      << "the embedded record is not what these faces make";
  const ContextScope scope;
  ASSERT_TRUE(math_load_font_atlas(record, 1.0f));
  expect_same_atlas(current_atlas(), built);
}

TEST(FontAtlas, AForeignOrDamagedRecordChangesNothing) {
  const std::span<const std::uint8_t> embedded = math_embedded_font_atlas();
  // Keeps the edits below in range: they touch bytes 0 and 9, the first 20 bytes and the last one.
  ASSERT_GT(embedded.size(), 1000u);
  const std::vector<std::uint8_t> good(embedded.begin(), embedded.end());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> record;
    float scale;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, 1.0f});
  // The bytes are intact here; only the requested scale differs, so the scale alone must cause the
  // refusal.
  cases.push_back({"made for another scale", good, 2.0f});
  cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), 1.0f});
  cases.push_back({"cut inside the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), 1.0f});
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"trailing bytes", longer, 1.0f});
  std::vector<std::uint8_t> magic = good;
  // XOR with 0xFF flips all eight bits, so the byte differs whatever its value was.
  magic[0] ^= 0xFF;
  cases.push_back({"another format", magic, 1.0f});
  std::vector<std::uint8_t> definition = good;
  definition[9] ^= 0x01;  // inside the fingerprint
  cases.push_back({"another definition", definition, 1.0f});

  const ContextScope scope;
  // One font and one config entry give the atlas a state that a half-finished load would disturb.
  // The context is shared by all cases, so both counts must still be 1 after each refusal.
  ImGui::GetIO().Fonts->AddFontDefault();
  for (const Case& c : cases) {
    EXPECT_FALSE(math_load_font_atlas(c.record, c.scale)) << c.name;
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1) << c.name;
    EXPECT_EQ(ImGui::GetIO().Fonts->ConfigData.Size, 1) << c.name;
  }
}

TEST(FontAtlas, OtherScalesRasteriseTheFacesAtStart) {
  const ContextScope scope;
  math_install_fonts(2.0f);
  // At this scale the faces are only queued; the pixels are made when they are first asked for.
  EXPECT_FALSE(ImGui::GetIO().Fonts->IsBuilt());
  EXPECT_GT(ImGui::GetIO().Fonts->ConfigData.Size, 0);
  // The first face is the proportional one at its smallest size, 12 points: 24 pixels.
  EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->ConfigData[0].SizePixels, 24.0f);
}

// The installed pixels are the binary's own, read in place: clearing the atlas, rebuilding it from
// the toolkit's own font and destroying the context free only what the toolkit allocated, and
// the record stays whole for the next install.
TEST(FontAtlas, TheInstalledPixelsAreTheEmbeddedRecordsAndOutliveTheAtlas) {
  const std::span<const std::uint8_t> embedded = math_embedded_font_atlas();
  // A copy taken before the install, to show at the end that no step wrote into the embedded
  // bytes.
  const std::vector<std::uint8_t> before(embedded.begin(), embedded.end());
  {
    const ContextScope scope;
    math_install_fonts(1.0f);
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // The field is read directly because GetTexDataAsAlpha8 would build missing pixels and hide
    // that none were installed.
    const auto* pixels = atlas.TexPixelsAlpha8;
    ASSERT_NE(pixels, nullptr);
    EXPECT_GE(pixels, embedded.data());
    // Together with the check above, this places the whole image inside the record, not just its
    // first byte.
    EXPECT_LE(pixels + static_cast<std::size_t>(atlas.TexWidth) * atlas.TexHeight, embedded.data() + embedded.size());
    atlas.ClearTexData();
    EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr);
    // Drops the installed fonts as well, so the rebuild below starts from an empty atlas with the
    // toolkit's font alone.
    atlas.Clear();
    atlas.AddFontDefault();
    unsigned char* rebuilt = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsAlpha8(&rebuilt, &width, &height);
    ASSERT_NE(rebuilt, nullptr);
    // The rebuilt image must have a buffer of its own; an address inside the record would mean the
    // build had drawn over the embedded bytes.
    EXPECT_FALSE(rebuilt >= embedded.data() && rebuilt < embedded.data() + embedded.size());
    math_install_fonts(1.0f);  // over the toolkit's own atlas, which it frees
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), embedded.begin(), embedded.end()));
  // The earlier context has been destroyed by now, so this install depends on nothing but the
  // record.
  const ContextScope scope;
  math_install_fonts(1.0f);
  EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
}

TEST(FontAtlas, InstallingTwiceLeavesTheSameFonts) {
  const ContextScope scope;
  math_install_fonts(1.0f);
  const AtlasImage first = current_atlas();
  math_install_fonts(1.0f);
  // Had the second install appended its fonts to the first, the font count would differ and the
  // comparison would stop there.
  expect_same_atlas(current_atlas(), first);
}

}  // namespace
}  // namespace font_atlas_test
}  // namespace qv::math
