// The equation box and the condition rows laid out in a headless frame: the space they take, the
// shrinking of a wide tree and the wrapping of what still does not fit.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "json/json.hpp"
#include "math/math.hpp"

namespace qv::math {
namespace {

constexpr std::uint32_t kText = IM_COL32(20, 20, 20, 255);
constexpr std::uint32_t kBullet = IM_COL32(224, 48, 111, 255);

json::JsonValue parse(std::string_view text) {
  auto value = json::json_parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::JsonValue();
}

// A fresh window for each layout: a window begun twice in one frame keeps its first size.
int g_windows = 0;

// The size of what draw() adds to a window whose content region is width points wide.
template <typename Draw>
ImVec2 laid_out(float width, Draw draw) {
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(width + 2.0f * style.WindowPadding.x, 600.0f));
  const std::string name = "layout " + std::to_string(++g_windows);
  ImGui::Begin(name.c_str(), nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  ImGui::BeginGroup();
  draw();
  ImGui::EndGroup();
  const ImVec2 size = ImGui::GetItemRectSize();
  ImGui::End();
  return size;
}

TEST(MathConditionRow, AWideTreeShrinksToTheWidthAndStaysOnOneLine) {
  const HeadlessGui gui;
  const float line = ImGui::GetTextLineHeight();
  const json::JsonValue narrow = parse(R"j(["g",[["n","1"],["o","≤"],["i","k"]]])j");
  const ImVec2 small = laid_out(400.0f, [&] { math_condition_row(kText, kBullet, "1 <= k", &narrow); });
  EXPECT_LT(small.x, 120.0f);
  EXPECT_LT(small.y, 1.6f * line);

  // A little wider than the room at 15.5 points: laid out again smaller to fill it, on one line.
  std::string leaves;
  for (int i = 0; i < 7; ++i) leaves += R"j(["i","abc"],["o","+"],)j";
  const json::JsonValue wide = parse(R"j(["g",[)j" + leaves + R"j(["n","1"]]])j");
  const ImVec2 full = laid_out(1000.0f, [&] { math_condition_row(kText, kBullet, "", &wide); });
  ASSERT_GT(full.x, 300.0f);
  ASSERT_LT(full.x, 360.0f);
  const ImVec2 shrunk = laid_out(300.0f, [&] { math_condition_row(kText, kBullet, "", &wide); });
  EXPECT_LE(shrunk.x, 301.0f);  // the box is rounded up to whole points
  EXPECT_GT(shrunk.x, 298.0f);
  EXPECT_LT(shrunk.y, 1.6f * line);
}

TEST(MathConditionRow, WhatCannotShrinkEnoughWrapsAndTextWithoutATreeWraps) {
  const HeadlessGui gui;
  const float line = ImGui::GetTextLineHeight();
  std::string leaves;
  for (int i = 0; i < 30; ++i) leaves += R"j(["i","abc"],["o","+"],)j";
  const json::JsonValue very_wide = parse(R"j(["g",[)j" + leaves + R"j(["n","1"]]])j");
  const ImVec2 wrapped = laid_out(300.0f, [&] { math_condition_row(kText, kBullet, "", &very_wide); });
  EXPECT_LE(wrapped.x, 301.0f);
  EXPECT_GT(wrapped.y, 1.6f * line);

  const std::string text = "the matrix must be square and its entries finite numbers, which every row repeats";
  const ImVec2 plain = laid_out(200.0f, [&] { math_condition_row(kText, kBullet, text, nullptr); });
  EXPECT_LE(plain.x, 201.0f);
  EXPECT_GT(plain.y, 2.5f * line);

  // A tree the shape check refuses shows the condition's text instead.
  const json::JsonValue broken = parse(R"j(["zz"])j");
  const ImVec2 fallback = laid_out(200.0f, [&] { math_condition_row(kText, kBullet, text, &broken); });
  EXPECT_FLOAT_EQ(fallback.y, plain.y);
}

TEST(MathEquationWidget, RunsWithScriptsAndTheTreeWhenThereAreNoRuns) {
  const HeadlessGui gui;
  data::CapData cap;
  const ImVec2 nothing = laid_out(600.0f, [&] { math_equation_widget(cap, kText); });
  EXPECT_EQ(nothing.x, 0.0f);

  cap.eq = {{"A", 0}, {"k", 1}, {" = A A ⋯ A", 0}, {"k", 2}};
  const ImVec2 runs = laid_out(600.0f, [&] { math_equation_widget(cap, kText); });
  EXPECT_GT(runs.x, 60.0f);
  // The raised and lowered scripts make the box taller than a line of 19-point text.
  const ImFont* line_font = math_font(FontFamily::Proportional, 19.0f);
  EXPECT_GT(runs.y, (line_font->Ascent - line_font->Descent) * 1.05f);

  const ImVec2 squeezed = laid_out(40.0f, [&] { math_equation_widget(cap, kText); });
  EXPECT_LE(squeezed.x, runs.x * 12.0f / 19.0f + 1.0f) << "never below 12 points";
  EXPECT_LT(squeezed.x, runs.x);

  data::CapData tree_only;
  tree_only.math = parse(R"j(["g",[["r","tr"],["i","A"]]])j");
  const ImVec2 tree = laid_out(600.0f, [&] { math_equation_widget(tree_only, kText); });
  EXPECT_GT(tree.x, 20.0f);
}

}  // namespace
}  // namespace qv::math
