// The equation widget and the condition rows laid out in a headless frame: one line when the
// equation fits, breaking at wide spaces and shrinking when it does not, the plain runs otherwise.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "json/json.hpp"
#include "math/math.hpp"

namespace qv::math {
namespace widgets_test {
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

// A group of n clauses "abc + abc" joined by 1-em spaces, the places where the widget may break.
json::JsonValue clauses(int n) {
  std::string children;
  for (int i = 0; i < n; ++i) {
    if (i > 0) children += R"j(["s",1.0],)j";
    children += R"j(["i","abc"],["o","+"],["i","abc"])j";
    if (i + 1 < n) children += ",";
  }
  return parse(R"j(["g",[)j" + children + "]]");
}

EquationSize measured(const json::JsonValue& tree, float size) {
  const auto checked = math_check_equation(tree, size);
  EXPECT_TRUE(checked.has_value()) << (checked ? "" : checked.error());
  return checked ? *checked : EquationSize{};
}

TEST(MathEquationWidget, AFittingEquationIsOneLineOfItsOwnSize) {
  const HeadlessGui gui;
  data::CapData cap;
  cap.math = clauses(1);
  const EquationSize size = measured(*cap.math, 21.0f);
  const ImVec2 shown = laid_out(600.0f, [&] { math_equation_widget(cap, kText); });
  // The layout rounds the cursor down to whole points.
  EXPECT_NEAR(shown.x, size.width, 1.0f);
  EXPECT_NEAR(shown.y, size.height + size.depth + 4.0f, 1.0f);
}

TEST(MathEquationWidget, ATooWideEquationBreaksAtItsWideSpacesAndShrinksNoFurtherThanTheFloor) {
  const HeadlessGui gui;
  data::CapData cap;
  cap.math = clauses(4);
  const EquationSize whole = measured(*cap.math, 21.0f);
  const EquationSize piece = measured(clauses(1), 21.0f);
  // Room for two pieces and the 21-point space between them, not for three.
  const float room = 2.0f * piece.width + 21.0f + 5.0f;
  ASSERT_GT(whole.width, room);
  const ImVec2 two_lines = laid_out(room, [&] { math_equation_widget(cap, kText); });
  const float line = piece.height + piece.depth + 4.0f;
  EXPECT_NEAR(two_lines.y, 2.0f * line + ImGui::GetStyle().ItemSpacing.y, 2.0f);
  EXPECT_NEAR(two_lines.x, 2.0f * piece.width + 21.0f, 1.0f);

  // A single piece too wide for 80 points (a narrower window still lays out against 80): shrunk
  // to 0.7 of 21 and clipped at the width.
  data::CapData one;
  one.math = parse(R"j(["g",[["i","abcdefghijklmnopqrstuvwxyz"]]])j");
  const ImVec2 floor = laid_out(10.0f, [&] { math_equation_widget(one, kText); });
  const EquationSize at_floor = measured(*one.math, 14.7f);
  EXPECT_FLOAT_EQ(floor.x, 80.0f);
  EXPECT_NEAR(floor.y, at_floor.height + at_floor.depth + 4.0f, 1.0f);
}

TEST(MathEquationWidget, WithoutAValidTreeTheRunsAreShown) {
  const HeadlessGui gui;
  data::CapData cap;
  const ImVec2 nothing = laid_out(600.0f, [&] { math_equation_widget(cap, kText); });
  EXPECT_EQ(nothing.x, 0.0f);
  cap.eq = {{"A", 0}, {"k", 1}, {" = A A ⋯ A", 0}, {"k", 2}};
  cap.math = parse(R"j(["zz"])j");
  const ImVec2 runs = laid_out(600.0f, [&] { math_equation_widget(cap, kText); });
  EXPECT_GT(runs.y, 15.0f);
  EXPECT_LT(runs.y, 40.0f);
  const ImVec2 wrapped = laid_out(60.0f, [&] { math_equation_widget(cap, kText); });
  EXPECT_GT(wrapped.y, runs.y);
}

TEST(MathConditionRow, ATreeShrinksToTheRowDownToItsFloorAndTextWithoutATreeWraps) {
  const HeadlessGui gui;
  const json::JsonValue tree = clauses(3);
  const EquationSize full = measured(tree, 15.5f);
  const ImVec2 fits = laid_out(1000.0f, [&] { math_condition_row(kText, kBullet, "", &tree); });
  const float bullet = ImGui::CalcTextSize("•").x + ImGui::GetStyle().ItemSpacing.x;
  EXPECT_NEAR(fits.x, bullet + full.width, 0.5f);

  // Shrunk below its base size a condition also takes the reduced operator spaces, so it ends up
  // a little narrower than the row.
  const float room = 0.9f * full.width;
  const ImVec2 shrunk = laid_out(bullet + room, [&] { math_condition_row(kText, kBullet, "", &tree); });
  EXPECT_LE(shrunk.x, bullet + room + 0.5f);
  EXPECT_GT(shrunk.x, bullet + 0.8f * full.width);
  const float narrow = 0.4f * full.width;
  ASSERT_GT(narrow, 80.0f);
  const ImVec2 floor = laid_out(bullet + narrow, [&] { math_condition_row(kText, kBullet, "", &tree); });
  EXPECT_NEAR(floor.x, bullet + narrow, 1.0f) << "clipped at the row";

  const float line = ImGui::GetTextLineHeight();
  const std::string text = "the matrix must be square and its entries finite numbers, which every row repeats";
  const ImVec2 plain = laid_out(200.0f, [&] { math_condition_row(kText, kBullet, text, nullptr); });
  EXPECT_LE(plain.x, 201.0f);
  EXPECT_GT(plain.y, 2.5f * line);
  const json::JsonValue broken = parse(R"j(["zz"])j");
  const ImVec2 fallback = laid_out(200.0f, [&] { math_condition_row(kText, kBullet, text, &broken); });
  EXPECT_FLOAT_EQ(fallback.y, plain.y);
}

}  // namespace
}  // namespace widgets_test
}  // namespace qv::math
