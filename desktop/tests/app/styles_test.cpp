// The widget style each theme leaves in the GUI context: the palette's roles, the selection fill,
// the shared spacing, and the toolkit's own visuals everywhere else.
#include "app/styles.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>

#include "app/palette.hpp"

namespace qv::app {
namespace styles_test {
namespace {

// Checks the colours and spacing that app_apply_styles writes into the current GUI context,
// reading them back through ImGui::GetStyle. The fixture gives a test its own context, so no style
// carries over between tests, while inside a test the two themes are applied in turn to one style
// and leftovers of the other theme would show. Expected values come from app_palette,
// widget_fills, a separate toolkit style or fixed numbers. The last test needs no context and asks
// only which theme the toolkit starts with.
class StylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    // CreateContext leaves a context that is already current in place, so the new one is selected
    // explicitly.
    ImGui::SetCurrentContext(context_);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

 private:
  ImGuiContext* context_ = nullptr;
};

// The style stores float channels; packing rounds them to 8 bits (0.5 becomes 128), which allows
// exact comparison with the palette's 32-bit colours.
std::uint32_t packed(ImGuiCol slot) { return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[slot]); }

struct RoleCase {
  const char* name;
  ImGuiCol slot;
  // A pointer to member, so one table row serves both themes: the loop applies it to whichever
  // palette is being checked.
  std::uint32_t Palette::*role;
};

TEST_F(StylesTest, EachThemeMapsThePaletteOntoTheWidgets) {
  const RoleCase cases[] = {
      {"text", ImGuiCol_Text, &Palette::text},
      {"border", ImGuiCol_Border, &Palette::border},
      {"separator", ImGuiCol_Separator, &Palette::border},
      {"accent on check marks", ImGuiCol_CheckMark, &Palette::accent},
      {"accent on the navigation frame", ImGuiCol_NavHighlight, &Palette::accent},
      {"faint background", ImGuiCol_TableRowBgAlt, &Palette::panel},
      {"field background", ImGuiCol_FrameBg, &Palette::field},
      {"window fill", ImGuiCol_WindowBg, &Palette::card},
      {"pop-up fill", ImGuiCol_PopupBg, &Palette::card},
      {"panel fill", ImGuiCol_ChildBg, &Palette::background},
  };
  // Light first, so a dark style that kept anything of the light one would show it.
  for (const bool dark : {false, true}) {
    app_apply_styles(dark);
    for (const RoleCase& c : cases) {
      EXPECT_EQ(packed(c.slot), app_palette(dark).*c.role) << c.name << (dark ? " dark" : " light");
    }
  }
}

TEST_F(StylesTest, SelectionFillIsThePremultipliedAccentFraction) {
  struct Case {
    bool dark;
    float red, green, blue, alpha;  // the premultiplied fill, 0..255
  };
  // In the dark row red equals alpha, so the stored red is 1.0, while green is stored as 41/115,
  // about 0.357.
  const Case cases[] = {{true, 115, 41, 66, 115}, {false, 56, 12, 28, 64}};
  for (const Case& c : cases) {
    app_apply_styles(c.dark);
    for (const ImGuiCol slot : {ImGuiCol_TextSelectedBg, ImGuiCol_Header}) {
      const ImVec4 fill = ImGui::GetStyle().Colors[slot];
      EXPECT_NEAR(fill.w * 255.0f, c.alpha, 0.01f);
      // The style holds straight alpha, so a channel is multiplied by the fill's alpha before
      // comparing. The tolerance is finer than 8-bit storage allows: dark green rounded to 91
      // would give 91 * 115 / 255 = 41.04, which fails against 41.
      EXPECT_NEAR(fill.x * fill.w * 255.0f, c.red, 0.01f);
      EXPECT_NEAR(fill.y * fill.w * 255.0f, c.green, 0.01f);
      EXPECT_NEAR(fill.z * fill.w * 255.0f, c.blue, 0.01f);
    }
  }
}

TEST_F(StylesTest, EverythingElseIsTheToolkitsThemeDefault) {
  for (const bool dark : {true, false}) {
    // A style built on its own already has the toolkit's default sizes; only the colours depend on
    // the theme chosen below.
    ImGuiStyle reference;
    if (dark) {
      ImGui::StyleColorsDark(&reference);
    } else {
      ImGui::StyleColorsLight(&reference);
    }
    // The opposite theme goes first, so a slot that the second call failed to reset would differ
    // from the reference.
    app_apply_styles(!dark);
    app_apply_styles(dark);
    const ImGuiStyle& style = ImGui::GetStyle();
    for (const ImGuiCol slot : {ImGuiCol_Button, ImGuiCol_TitleBgActive, ImGuiCol_ScrollbarBg, ImGuiCol_Tab,
                                ImGuiCol_PlotHistogram}) {
      EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[slot]), ImGui::ColorConvertFloat4ToU32(reference.Colors[slot]))
          << ImGui::GetStyleColorName(slot) << (dark ? " dark" : " light");
    }
    EXPECT_FLOAT_EQ(style.PopupRounding, reference.PopupRounding);
    EXPECT_FLOAT_EQ(style.WindowBorderSize, reference.WindowBorderSize);
  }
}

TEST_F(StylesTest, HoveredAndPressedWidgetsTakeTheThemesFills) {
  for (const bool dark : {true, false}) {
    app_apply_styles(!dark);
    app_apply_styles(dark);
    const WidgetFills fills = widget_fills(dark);
    for (const ImGuiCol slot : {ImGuiCol_ButtonHovered, ImGuiCol_FrameBgHovered, ImGuiCol_HeaderHovered})
      EXPECT_EQ(packed(slot), fills.hovered) << ImGui::GetStyleColorName(slot) << (dark ? " dark" : " light");
    for (const ImGuiCol slot : {ImGuiCol_ButtonActive, ImGuiCol_FrameBgActive, ImGuiCol_HeaderActive})
      EXPECT_EQ(packed(slot), fills.active) << ImGui::GetStyleColorName(slot) << (dark ? " dark" : " light");
    EXPECT_EQ(packed(ImGuiCol_TextDisabled), app_palette(dark).muted) << (dark ? "dark" : "light");
  }
}

// The spacing of the text styles is the one the widget styles set, and no interactive widget is
// lower than 26: a frame in the 14-point button font.
TEST_F(StylesTest, TextStylesShareTheWidgetSpacing) {
  app_apply_styles(true);
  const ImGuiStyle& style = ImGui::GetStyle();
  // A frame is as high as its font plus twice the vertical padding, so the padding must be at
  // least 6.
  EXPECT_GE(14.0f + 2.0f * style.FramePadding.y, 26.0f);
  // Starts from the toolkit's defaults, whose vertical frame padding is 3, so app_text_styles must
  // have written the padding for the comparison to hold.
  ImGuiStyle other;
  app_text_styles(other);
  EXPECT_FLOAT_EQ(other.ItemSpacing.x, style.ItemSpacing.x);
  EXPECT_FLOAT_EQ(other.ItemSpacing.y, style.ItemSpacing.y);
  EXPECT_FLOAT_EQ(other.FramePadding.x, style.FramePadding.x);
  EXPECT_FLOAT_EQ(other.FramePadding.y, style.FramePadding.y);
}

TEST(AppToolkitDefaultDark, TheToolkitStartsDark) { EXPECT_TRUE(app_toolkit_default_dark()); }

}  // namespace
}  // namespace styles_test
}  // namespace qv::app
