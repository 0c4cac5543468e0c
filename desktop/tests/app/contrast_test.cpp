// Text stays readable on every fill it is drawn on, in both themes: the contrast ratio of each text
// colour on each fill (the panels, the widget fills of every state the style sets, the highlighted
// search row), with translucent fills laid over each panel they can sit on, is 4.5:1 or better.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/frame_layout.hpp"
#include "app/palette.hpp"
#include "app/styles.hpp"
#include "libm/libm.hpp"

namespace qv::app {
namespace contrast_test {
namespace {

struct Rgb {
  double r, g, b;  // 0..255
};

Rgb rgb_of(std::uint32_t packed) {
  return {static_cast<double>(packed & 0xFFu), static_cast<double>((packed >> 8) & 0xFFu),
          static_cast<double>((packed >> 16) & 0xFFu)};
}

// Straight alpha over an opaque colour, as the toolkit blends.
Rgb over(const ImVec4& top, const Rgb& under) {
  const double a = top.w;
  return {top.x * 255.0 * a + under.r * (1.0 - a), top.y * 255.0 * a + under.g * (1.0 - a),
          top.z * 255.0 * a + under.b * (1.0 - a)};
}

// The relative luminance of an sRGB colour.
double luminance(const Rgb& c) {
  auto linear = [](double channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : libm::libm_pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(const Rgb& a, const Rgb& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

TEST(Contrast, TheRatioIsTheKnownOne) {
  EXPECT_NEAR(contrast(rgb_of(0xFFFFFFFFu), rgb_of(0xFF000000u)), 21.0, 1e-9);
  EXPECT_NEAR(contrast(rgb_of(rgb(0x777777)), rgb_of(rgb(0xffffff))), 4.48, 0.005);
}

struct Surface {
  const char* name;
  std::uint32_t colour;
};

std::vector<Surface> surfaces(const Palette& p) {
  return {{"background", p.background}, {"panel", p.panel}, {"card", p.card}, {"field", p.field}};
}

class TextOnFills : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // Every text colour on every fill over every panel, failures reported by name.
  void expect_readable(const char* theme, const std::vector<std::pair<const char*, Rgb>>& texts,
                       const char* fill_name, const ImVec4& fill, const Palette& palette) {
    for (const Surface& surface : surfaces(palette)) {
      const Rgb shown = over(fill, rgb_of(surface.colour));
      for (const auto& [text_name, text] : texts) {
        EXPECT_GE(contrast(text, shown), 4.5)
            << theme << ": " << text_name << " on " << fill_name << " over " << surface.name;
      }
    }
  }

 private:
  ImGuiContext* context_ = nullptr;
};

TEST_F(TextOnFills, EveryTextColourOnEveryFillOfBothThemes) {
  enum Texts : unsigned { kLabel = 1, kHint = 2, kMuted = 4 };
  // Each fill and what is drawn on it: every widget fill carries the widgets' labels and entries (the
  // About window's title bar included), a field's fill also its hint, and the header fills also the
  // side panel's muted topic headers.
  struct Fill {
    ImGuiCol slot;
    unsigned texts;
  };
  const Fill fills[] = {
      {ImGuiCol_Button, kLabel},        {ImGuiCol_ButtonHovered, kLabel},
      {ImGuiCol_ButtonActive, kLabel},  {ImGuiCol_FrameBg, kLabel | kHint},
      {ImGuiCol_FrameBgHovered, kLabel | kHint}, {ImGuiCol_FrameBgActive, kLabel | kHint},
      {ImGuiCol_Header, kLabel},        {ImGuiCol_HeaderHovered, kLabel | kMuted},
      {ImGuiCol_HeaderActive, kLabel | kMuted}, {ImGuiCol_TitleBg, kLabel},
      {ImGuiCol_TitleBgActive, kLabel}, {ImGuiCol_PopupBg, kLabel},
      {ImGuiCol_WindowBg, kLabel},      {ImGuiCol_ChildBg, kLabel},
      {ImGuiCol_MenuBarBg, kLabel},     {ImGuiCol_TableRowBgAlt, kLabel},
  };
  for (const bool dark : {false, true}) {
    const char* theme = dark ? "dark" : "light";
    app_apply_styles(dark);
    const Palette& p = app_palette(dark);
    const ImGuiStyle& style = ImGui::GetStyle();
    const Rgb label = over(style.Colors[ImGuiCol_Text], rgb_of(p.card));
    const Rgb hint = over(style.Colors[ImGuiCol_TextDisabled], rgb_of(p.card));
    // The screens' own text and muted text on every panel.
    for (const Surface& surface : surfaces(p)) {
      expect_readable(theme, {{"text", rgb_of(p.text)}, {"muted text", rgb_of(p.muted)}}, surface.name,
                      ImGui::ColorConvertU32ToFloat4(surface.colour), p);
    }
    for (const Fill& fill : fills) {
      std::vector<std::pair<const char*, Rgb>> texts{{"label", label}};
      if (fill.texts & kHint) texts.emplace_back("hint", hint);
      if (fill.texts & kMuted) texts.emplace_back("muted text", rgb_of(p.muted));
      expect_readable(theme, texts, ImGui::GetStyleColorName(fill.slot), style.Colors[fill.slot], p);
    }
    const Rgb selected_on_field = over(style.Colors[ImGuiCol_TextSelectedBg], rgb_of(p.field));
    EXPECT_GE(contrast(label, selected_on_field), 4.5) << theme << ": selected text";

    // The highlighted search result: its title in the text colour, its detail line muted.
    const ImVec4 row = ImGui::ColorConvertU32ToFloat4(composite(search_row_fill(p.accent, dark), p.card));
    expect_readable(theme, {{"text", rgb_of(p.text)}, {"muted text", rgb_of(p.muted)}}, "search highlight", row, p);
  }
}

TEST(ComputeButton, ItsLabelReadsOnTheHoveredAndPressedShades) {
  EXPECT_GE(contrast(rgb_of(kComputeButton.text), rgb_of(kComputeButton.hovered)), 4.5);
  EXPECT_GE(contrast(rgb_of(kComputeButton.text), rgb_of(kComputeButton.active)), 4.5);
  // The fill itself is the given accent pink, white on it 4.36:1.
  EXPECT_EQ(kComputeButton.fill, rgb(0xe0306f));
  EXPECT_NEAR(contrast(rgb_of(kComputeButton.text), rgb_of(kComputeButton.fill)), 4.36, 0.005);
}

TEST(WidgetFills, TheCardTintedTowardTheAccent) {
  // Accent times the factor (premultiplied), laid over the card colour.
  EXPECT_EQ(widget_fills(false), (WidgetFills{rgb(0xfdf3f7), rgb(0xfbeaf0)}));
  EXPECT_EQ(widget_fills(true), (WidgetFills{rgb(0x382433), rgb(0x4a283b)}));
  EXPECT_EQ(composite(0x80808080u, rgb(0xffffff)), rgb(0xffffff));
  EXPECT_EQ(composite(0u, rgb(0x123456)), rgb(0x123456));
  EXPECT_EQ(composite(rgb(0xabcdef), rgb(0x123456)), rgb(0xabcdef));
}

}  // namespace
}  // namespace contrast_test
}  // namespace qv::app
