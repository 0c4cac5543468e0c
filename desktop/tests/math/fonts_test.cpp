// The embedded fonts in a headless GUI context: every family and size, the default font, the glyphs
// the screens need, and the context bookkeeping of HeadlessGui.
#include <gtest/gtest.h>
#include <imgui.h>

#include "math/math.hpp"

namespace qv::math {
namespace fonts_test {
namespace {

TEST(MathFonts, EveryFamilyIsInstalledAtEachOfItsSizes) {
  const HeadlessGui gui;
  const FontFamily families[] = {FontFamily::Proportional, FontFamily::Bold, FontFamily::Italic, FontFamily::Monospace};
  for (const FontFamily family : families) {
    // The sizes come from the font module's own list, so this proves that each listed size is
    // installed, not that the list holds the right ones; the next test names those.
    for (const float size : math_font_sizes(family)) {
      const ImFont* font = math_font(family, size);
      ASSERT_NE(font, nullptr);
      EXPECT_FLOAT_EQ(font->FontSize, size) << static_cast<int>(family) << " at " << size;
    }
  }
  // The faces differ: the same text is wider in bold and in monospace than in the plain face.
  const char* text = "Determinant of a matrix";
  // All three widths are measured at 17, whatever size the font was made at: the 14-point
  // monospace is scaled up by 17/14. The huge maximum width and the wrap width of 0 keep the text
  // on one uncut line.
  const float plain = math_font(FontFamily::Proportional, 17.0f)->CalcTextSizeA(17.0f, 1e9f, 0.0f, text).x;
  EXPECT_GT(math_font(FontFamily::Bold, 17.0f)->CalcTextSizeA(17.0f, 1e9f, 0.0f, text).x, plain * 1.05f);
  EXPECT_GT(math_font(FontFamily::Monospace, 14.0f)->CalcTextSizeA(17.0f, 1e9f, 0.0f, text).x, plain * 1.05f);
}

// The sizes the screens draw at are installed themselves, not replaced by a neighbour half a point off.
TEST(MathFonts, EverySizeTheScreensDrawAtIsInstalled) {
  const HeadlessGui gui;
  struct Case {
    const char* name;
    FontFamily family;
    float size;
  };
  const Case cases[] = {
      {"section captions and eyebrows", FontFamily::Bold, 11.5f},
      {"bold labels at the default size", FontFamily::Bold, 14.5f},
      {"topic and figure titles", FontFamily::Bold, 15.0f},
      {"card headings and outcome labels", FontFamily::Bold, 17.0f},
      {"result values and the product word", FontFamily::Bold, 19.0f},
      {"capability and About titles", FontFamily::Bold, 24.0f},
      {"model name", FontFamily::Bold, 26.0f},
      {"small text", FontFamily::Proportional, 12.0f},
      {"browse tree", FontFamily::Proportional, 13.5f},
      {"body text", FontFamily::Proportional, 14.5f},
      {"conditions", FontFamily::Proportional, 15.5f},
      {"result units", FontFamily::Proportional, 16.0f},
      {"result symbols", FontFamily::Proportional, 17.0f},
      {"questions in italics", FontFamily::Italic, 14.5f},
      {"input symbols", FontFamily::Monospace, 14.0f},
  };
  // math_font answers with the nearest size when the exact one is absent, so a missing size shows
  // up as a different FontSize and not as a null pointer.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(math_font(c.family, c.size)->FontSize, c.size) << c.name;
}

TEST(MathFonts, DefaultIsProportionalAtFourteenAndAHalfAndNearestSizeIsChosen) {
  const HeadlessGui gui;
  EXPECT_EQ(ImGui::GetIO().FontDefault, math_font(FontFamily::Proportional, 14.5f));
  // With no font pushed, the current font has to be the default one.
  EXPECT_EQ(ImGui::GetFont(), math_font(FontFamily::Proportional, 14.5f));
  // 23.2 is 0.8 from 24 but 4.2 from 19, so 24 wins. The two requests after it lie beyond the ends
  // of their lists and get the end size: 40 gives 14 and 1 gives 12.
  EXPECT_FLOAT_EQ(math_font(FontFamily::Bold, 23.2f)->FontSize, 24.0f);
  EXPECT_FLOAT_EQ(math_font(FontFamily::Monospace, 40.0f)->FontSize, 14.0f);
  EXPECT_FLOAT_EQ(math_font(FontFamily::Proportional, 1.0f)->FontSize, 12.0f);
}

TEST(MathFonts, TheScreensGlyphsAreInEveryFamily) {
  const HeadlessGui gui;
  const ImWchar needed[] = {0x00D7, 0x00E9, 0x0160, 0x03BB, 0x2014, 0x2026, 0x2022, 0x00B7, 0x00B2, 0x2081, 0x1D40,
                            0x2191, 0x2193, 0x2211, 0x222B, 0x220F, 0x2264, 0x22EF, 0x2297, 0x2600, 0x263E};
  const FontFamily families[] = {FontFamily::Proportional, FontFamily::Bold, FontFamily::Italic};
  for (const FontFamily family : families) {
    // 15 need not be a size of every family, as math_font settles for the nearest one.
    ImFont* font = math_font(family, 15.0f);
    for (const ImWchar c : needed) {
      // FindGlyph would return the fallback glyph for a missing character and hide the gap; this
      // variant returns null.
      EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << "U+" << std::hex << c << " family " << static_cast<int>(family);
    }
  }
}

TEST(MathFonts, PixelScaleRasterisesLargerAndScalesBack) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  // The context is made by hand here so that the fonts are installed at scale 2.
  math_install_fonts(2.0f);
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  // At this scale the install leaves the atlas unbuilt, and the fonts get their FontSize in the
  // build, so the pixels are requested before any size is checked.
  ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);
  // Sizes are still requested in points while FontSize is in pixels: 17 points at scale 2 are 34
  // pixels.
  EXPECT_FLOAT_EQ(math_font(FontFamily::Bold, 17.0f)->FontSize, 34.0f);
  EXPECT_EQ(ImGui::GetIO().FontDefault, math_font(FontFamily::Proportional, 14.5f));
  // 14.5 points are rasterised at 29 pixels, and the global scale of 0.5 brings them back to 14.5
  // on screen.
  EXPECT_FLOAT_EQ(math_font(FontFamily::Proportional, 14.5f)->FontSize * ImGui::GetIO().FontGlobalScale, 14.5f);
  ImGui::DestroyContext(context);
}

TEST(MathFonts, WithoutInstalledFontsTheAtlasDefaultIsGiven) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  // The atlas holds no font at all yet, so callers get null and must be ready for it.
  EXPECT_EQ(math_font(FontFamily::Bold, 17.0f), nullptr);
  ImGui::GetIO().Fonts->AddFontDefault();
  // The only font there is returned, whatever family and size were asked for.
  EXPECT_EQ(math_font(FontFamily::Bold, 17.0f), ImGui::GetIO().Fonts->Fonts[0]);
  ImGui::DestroyContext(context);
}

TEST(HeadlessGuiTest, RestoresThePreviousContext) {
  ImGuiContext* outer = ImGui::CreateContext();
  ImGui::SetCurrentContext(outer);
  {
    const HeadlessGui gui;
    EXPECT_NE(ImGui::GetCurrentContext(), outer);
    {
      // Guards nest: when the inner one ends, the context of the guard around it has to return,
      // and outer must stay hidden until that one ends too.
      const HeadlessGui inner;
      EXPECT_NE(ImGui::GetCurrentContext(), outer);
    }
    EXPECT_NE(ImGui::GetCurrentContext(), outer);
  }
  EXPECT_EQ(ImGui::GetCurrentContext(), outer);
  ImGui::DestroyContext(outer);
  // Destroying the current context leaves none selected, so no dangling pointer reaches the next
  // test.
  EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

}  // namespace
}  // namespace fonts_test
}  // namespace qv::math
