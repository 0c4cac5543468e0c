// The shared drawing pieces laid out in a GUI context that is never shown: frames sized by their
// content and narrowing it, equal columns, wrapping rows and added space; then every kind of central
// screen drawn for one frame, leaving the toolkit's stacks as it found them.
#include "app/widgets.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen_layout.hpp"
#include "app/screens.hpp"
#include "app/styles.hpp"
#include "math/math.hpp"

namespace qv::app {
namespace widgets_test {
namespace {

constexpr float kWindowWidth = 1000.0f;

// One fixed window without padding inside a headless context, so positions are easy to reason about.
// The context (its font atlas takes a while to build) is shared; each test gets a frame of its own.
class WidgetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gui_ = std::make_unique<math::HeadlessGui>(); }
  static void TearDownTestSuite() { gui_.reset(); }

  void SetUp() override {
    ImGui::EndFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(kWindowWidth, 800.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::Begin("widgets test", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
  }
  void TearDown() override { ImGui::End(); }

  static inline std::unique_ptr<math::HeadlessGui> gui_;
};

TEST_F(WidgetsTest, FramesSizeToTheirContentAndNarrowIt) {
  const Palette& palette = kLightPalette;
  struct Case {
    const char* name;
    BoxStyle style;
    float width;        // 0: the whole available width
    float outer_width;  // expected
  };
  const Case cases[] = {
      {"card across the window", app_card_style(palette), 0.0f, kWindowWidth},
      {"card of a given width", app_card_style(palette), 400.0f, 400.0f},
      {"equation box margins", app_equation_box_style(palette), 0.0f, kWindowWidth},
      {"result frame margins", app_result_box_style(palette), 300.0f, 300.0f},
  };
  for (const Case& c : cases) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    float inner_available = -1.0f;
    ImVec2 content_start;
    app_framed(c.style, [&] {
      content_start = ImGui::GetCursorScreenPos();
      inner_available = ImGui::GetContentRegionAvail().x;
      ImGui::Dummy(ImVec2(50.0f, 40.0f));
    }, c.width);
    EXPECT_EQ(ImGui::GetItemRectMin().x, start.x) << c.name;
    EXPECT_EQ(ImGui::GetItemRectMin().y, start.y) << c.name;
    EXPECT_EQ(ImGui::GetItemRectSize().x, c.outer_width) << c.name;
    EXPECT_EQ(ImGui::GetItemRectSize().y, 40.0f + 2.0f * c.style.pad_y) << c.name;
    EXPECT_EQ(content_start.x, start.x + c.style.pad_x) << c.name;
    EXPECT_EQ(content_start.y, start.y + c.style.pad_y) << c.name;
    EXPECT_EQ(inner_available, c.outer_width - 2.0f * c.style.pad_x) << c.name;
    // What follows the frame starts below it at the left edge, and the window's own width is back.
    EXPECT_EQ(ImGui::GetCursorScreenPos().x, start.x) << c.name;
    EXPECT_EQ(ImGui::GetContentRegionAvail().x, kWindowWidth) << c.name;
  }
}

TEST_F(WidgetsTest, NestedFramesNarrowTwice) {
  float innermost = -1.0f;
  app_framed(app_card_style(kDarkPalette), [&] {
    app_framed(app_result_box_style(kDarkPalette), [&] { innermost = ImGui::GetContentRegionAvail().x; });
  });
  EXPECT_EQ(innermost, kWindowWidth - 32.0f - 24.0f);
}

TEST_F(WidgetsTest, ColumnsShareTheWidthAndTheRowEndsBelowTheTallest) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float width = (kWindowWidth - 2.0f * spacing) / 3.0f;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  std::vector<float> lefts;
  std::vector<float> availables;
  app_column_row(3, 2, [&](int i) {
    lefts.push_back(ImGui::GetCursorScreenPos().x);
    availables.push_back(ImGui::GetContentRegionAvail().x);
    ImGui::Dummy(ImVec2(10.0f, i == 0 ? 20.0f : 70.0f));
  });
  EXPECT_EQ(lefts, (std::vector<float>{start.x, start.x + width + spacing}));
  EXPECT_EQ(availables, (std::vector<float>{width, width}));
  EXPECT_EQ(ImGui::GetItemRectSize().y, 70.0f);
  EXPECT_EQ(ImGui::GetCursorScreenPos().y, start.y + 70.0f + ImGui::GetStyle().ItemSpacing.y);
}

TEST_F(WidgetsTest, WrapRowKeepsItemsOnALineWhileTheyFit) {
  app_width_group(200.0f, [&] {
    WrapRow row;
    row.place(80.0f);
    ImGui::Dummy(ImVec2(80.0f, 10.0f));
    const float first_y = ImGui::GetItemRectMin().y;
    row.place(80.0f);
    ImGui::Dummy(ImVec2(80.0f, 10.0f));
    EXPECT_EQ(ImGui::GetItemRectMin().y, first_y) << "fits: same line";
    row.place(80.0f);
    ImGui::Dummy(ImVec2(80.0f, 10.0f));
    EXPECT_GT(ImGui::GetItemRectMin().y, first_y) << "does not fit: next line";
    EXPECT_EQ(ImGui::GetItemRectMin().x, ImGui::GetWindowPos().x) << "the next line starts at the row's left";
  });
}

TEST_F(WidgetsTest, AddedSpaceComesOnTopOfTheItemSpacing) {
  ImGui::Dummy(ImVec2(10.0f, 10.0f));
  const float plain = ImGui::GetCursorScreenPos().y;
  app_add_space(24.0f);
  EXPECT_EQ(ImGui::GetCursorScreenPos().y, plain + 24.0f);
  ImGui::Dummy(ImVec2(10.0f, 10.0f));
  EXPECT_EQ(ImGui::GetItemRectMin().y, plain + 24.0f);
}

// Every line of a wrapped text lies on the pixel grid, also at sizes whose line step is a half pixel
// (an off-grid line is drawn blurred); the text's extent is the toolkit's own.
TEST_F(WidgetsTest, WrappedLinesSitOnWholePixels) {
  const std::string text = "The determinant of a square matrix of any size up to ten by ten, by row reduction.";
  struct Case {
    const char* name;
    ImFont* font;
  };
  const Case cases[] = {
      {"body, 14.5", app_body_font()},
      {"small, 12", app_small_font()},
      {"caption, bold 11.5", app_bold_font(11.5f)},
      {"browse tree, 13.5", math::math_font(math::FontFamily::Proportional, 13.5f)},
  };
  for (const Case& c : cases) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const int first = list.VtxBuffer.Size;
    app_width_group(150.0f, [&] { app_text_wrapped(text, c.font, 0xffffffffu); });
    const float font_size = c.font->FontSize;
    ImGui::PushFont(c.font);
    const ImVec2 expected = ImGui::CalcTextSize(text.c_str(), nullptr, false, 150.0f);
    ImGui::PopFont();
    EXPECT_GE(expected.y, 3.0f * font_size) << c.name << ": the case needs several lines";
    EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, expected.y) << c.name;
    ASSERT_GT(list.VtxBuffer.Size, first) << c.name;
    for (int i = first; i < list.VtxBuffer.Size; ++i) {
      ASSERT_EQ(list.VtxBuffer[i].pos.y, std::floor(list.VtxBuffer[i].pos.y)) << c.name << ", vertex " << i - first;
    }
  }
}

// A wrapped text breaks where math_wrap_lines says, not where the toolkit would: after the point
// of a number. At this width the toolkit breaks "-0.338719]" into "-0." and "338719]".
TEST_F(WidgetsTest, WrappedTextsBreakOnlyBetweenWords) {
  const std::string text = "with Q = [[0.707107, -0.338719], [0.5, 0.25]] and R";
  ImGui::PushFont(app_body_font());
  const float width = ImGui::CalcTextSize("with Q = [[0.707107, -0.").x + 1.0f;
  const std::vector<std::string_view> lines = math::math_wrap_lines_in_font(text, width, false);
  const ImFont* font = ImGui::GetFont();
  const char* toolkit_end =
      font->CalcWordWrapPositionA(ImGui::GetFontSize() / font->FontSize, text.data(), text.data() + text.size(), width);
  ImGui::PopFont();
  EXPECT_EQ(std::string_view(text.data(), static_cast<std::size_t>(toolkit_end - text.data())), "with Q = [[0.707107, -0.");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "with Q = [[0.707107,");
  EXPECT_EQ(lines[1].substr(0, 10), "-0.338719]");
  app_width_group(width, [&] { app_text_wrapped(text, app_body_font(), 0xffffffffu); });
  // The lines on whole pixels: the height may lose up to half a pixel.
  EXPECT_NEAR(ImGui::GetItemRectSize().y, static_cast<float>(lines.size()) * app_body_font()->FontSize, 0.5f);
}

TEST_F(WidgetsTest, ALongTextIsDrawnInItemsTheToolkitCanIndex) {
  // The toolkit indexes a draw list's vertices in 16 bits, starting afresh for a primitive that
  // would pass that only where the renderer says it can (as the window's renderer does).
  ImGui::End();
  ImGui::EndFrame();
  ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  SetUp();
  std::string text;
  for (int i = 0; text.size() < 60000; ++i) text += std::to_string(i * 7919 % 100003) + (i % 97 == 0 ? ",\n" : ", ");
  struct Case {
    const char* name;
    float width;
  };
  const Case cases[] = {{"wide", 900.0f}, {"narrow", 120.0f}};
  for (const Case& c : cases) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    app_width_group(c.width, [&] { app_text_wrapped(text, app_body_font(), 0xffffffffu); });
    ImGui::PushFont(app_body_font());
    const ImVec2 expected = ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size(), false, c.width);
    ImGui::PopFont();
    // The lines of one text, in as many items as it takes (each item starts on a whole pixel, so
    // the height may lose up to half a pixel at each of the 15 or so items of 4096 bytes).
    EXPECT_NEAR(ImGui::GetItemRectSize().y, expected.y, 0.5f * static_cast<float>(text.size() / 4096 + 1)) << c.name;
    EXPECT_LT(list._VtxCurrentIdx, 1u << 16) << c.name;
  }
  ImGui::End();
  ImGui::EndFrame();
  ImGui::GetIO().BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
  SetUp();
}

TEST_F(WidgetsTest, TheExplanationIsCutAsTheRowsAre) {
  std::string explanation;
  for (int i = 0; explanation.size() < 20000; ++i) explanation += std::to_string(i) + ", ";
  const auto height = [](const std::function<void()>& draw) {
    app_width_group(600.0f, draw);
    return ImGui::GetItemRectSize().y;
  };
  const float drawn = height([&] { app_explanation_card(explanation); });
  // The card shows the first 1500 characters and " …", as a long result value.
  EXPECT_EQ(drawn, height([&] { app_explanation_card(app_cut_value(explanation)); }));
  EXPECT_LT(drawn, height([&] { app_body_text(explanation); }) / 5.0f);
}

TEST_F(WidgetsTest, AClickReachesOnlyTheLinkUnderThePointer) {
  // Two rows in different scopes with the same label, as the notice card and the route banner can
  // have: a press and release on the second must not click the first.
  ImRect second_rect;
  auto frame = [&](bool* clicked_first, bool* clicked_second) {
    ImGui::PushID("first row");
    WrapRow first;
    *clicked_first = first.link("Trace (Linear Algebra)");
    ImGui::PopID();
    ImGui::PushID("second row");
    WrapRow second;
    *clicked_second = second.link("Trace (Linear Algebra)");
    second_rect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::PopID();
  };
  auto next_frame = [&] {
    TearDown();
    SetUp();
  };
  bool clicked_first = false;
  bool clicked_second = false;
  frame(&clicked_first, &clicked_second);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = second_rect.GetCenter();
  next_frame();
  frame(&clicked_first, &clicked_second);
  io.MouseDown[0] = true;
  next_frame();
  frame(&clicked_first, &clicked_second);
  EXPECT_FALSE(clicked_second) << "a press alone is not a click";
  io.MouseDown[0] = false;
  next_frame();
  frame(&clicked_first, &clicked_second);
  EXPECT_TRUE(clicked_second);
  EXPECT_FALSE(clicked_first);
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
}

// The toolkit's stacks that a drawing function must leave as it found them.
struct Stacks {
  int ids, groups, fonts, colours, vars, wrap;
  bool operator==(const Stacks&) const = default;
};

Stacks stacks() {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = g.CurrentWindow;
  return {window->IDStack.Size, g.GroupStack.Size, g.FontStack.Size, g.ColorStack.Size, g.StyleVarStack.Size,
          window->DC.TextWrapPosStack.Size};
}

data::FormInput form_row(std::string symbol, std::string type, bool required, std::string unit) {
  data::FormInput row;
  row.symbol = std::move(symbol);
  row.label = "meaning";
  row.value_type = std::move(type);
  row.required = required;
  row.kind_unit = unit;
  row.unit_text = std::move(unit);
  row.choices = {"one", "two"};
  return row;
}

CapabilityScreen sample_capability_screen() {
  CapabilityScreen screen;
  screen.key = "trace";
  screen.title = "Trace";
  screen.topic = "Matrices";
  screen.request.rows = {form_row("A", "matrix", true, ""), form_row("d", "number", false, "m"),
                         form_row("b", "boolean", true, ""), form_row("c", "choice", false, "")};
  screen.request.is_relation = true;
  screen.request.target = "d";
  screen.busy = true;
  compute::ComputedAnswer answer;
  answer.outcome = "SOLVED";
  answer.rows = {{"t", "the trace", "5", "5.0000", ""}, {"x", "", std::string(2000, '9'), std::string(2000, '9'), "m"}};
  answer.heading = "Trace";
  answer.assumptions = {"first", "second"};
  answer.explanation = "The sum of the diagonal.";
  answer.elapsed_ms = 0.5;
  screen.answer = ShownAnswer{answer, true};
  for (const char* title : {"A figure", "Another", "A third"}) {
    screen.figures.push_back(ShownFigure{compute::FigureImage{"slug", title, "Its caption", "", nullptr}, nullptr});
  }
  return screen;
}

TEST(CentralScreens, EveryScreenDrawsAFrameWithBalancedStacks) {
  math::HeadlessGui gui;
  auto [tx, rx] = make_result_channel();
  AppState state(std::move(tx), std::move(rx), nullptr);
  state.question = "  the trace of a matrix  ";
  const SearchRow trace{"trace", "Trace", "Matrices", "Linear Algebra", "linear_algebra", 0.0f};
  state.notice = Notice{"The question was not read.", {trace}};
  Route route;
  route.row = SearchRow{"rank", "Rank", "Matrices", "Linear Algebra", "linear_algebra", 0.0f};
  route.alternatives = {trace};
  route.inputs = {{"A", "[[1, 2], [3, 4]]", ""}};
  state.route = route;
  state.routed_capability = ModelCapability{"linear_algebra", "trace"};

  struct Case {
    const char* name;
    Screen (*make)();
  };
  const Case cases[] = {
      {"home", [] { return Screen(HomeScreen{}); }},
      {"overview", [] { return Screen(ModelOverviewScreen{"linear_algebra"}); }},
      {"overview of an unknown model", [] { return Screen(ModelOverviewScreen{"no_such_model"}); }},
      {"capability with banner, answer and figures", [] { return Screen(sample_capability_screen()); }},
  };
  for (const Case& c : cases) {
    state.screen = c.make();
    state.scroll_to_top = true;
    state.missing_input = "A";
    const bool capability = state.capability() != nullptr;
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(1200.0f, 800.0f));
    ImGui::Begin("central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    const Stacks before = stacks();
    app_central_scroll(state, kDarkPalette);
    EXPECT_EQ(stacks(), before) << c.name;
    EXPECT_FALSE(state.scroll_to_top) << c.name;
    // Only a capability frame takes the missing input; a drawn notice stays.
    EXPECT_EQ(state.missing_input.has_value(), !capability) << c.name;
    EXPECT_TRUE(state.notice.has_value()) << c.name;
    ImGui::End();
    ImGui::EndFrame();
    ImGui::NewFrame();
  }
}

// The side panel's result list scrolls over the panel's own fill in both themes: a list that paints
// the style's child fill shows a second panel of the central area's colour inside the side panel.
TEST(SidePanel, TheResultListPaintsNoFillOfItsOwn) {
  math::HeadlessGui gui;
  auto [tx, rx] = make_result_channel();
  AppState state(std::move(tx), std::move(rx), nullptr);
  for (const bool dark : {true, false}) {
    app_apply_styles(dark);
    const ImU32 child_fill = ImGui::GetColorU32(ImGuiCol_ChildBg);
    ASSERT_NE(child_fill & IM_COL32_A_MASK, 0u) << "the style gives child areas a fill";
    // The second frame: a window's first one lays it out without drawing everything.
    ImGuiWindow* panel = nullptr;
    for (int frame = 0; frame < 2; ++frame) {
      ImGui::EndFrame();
      ImGui::NewFrame();
      ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
      ImGui::SetNextWindowSize(ImVec2(330.0f, 700.0f));
      ImGui::Begin("side panel test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      panel = ImGui::GetCurrentWindow();
      app_search_box(state, dark ? kDarkPalette : kLightPalette);
      ImGui::End();
    }
    int lists = 0;
    for (ImGuiWindow* window : GImGui->Windows) {
      if (window->ParentWindow == panel && window->Active) ++lists;
    }
    EXPECT_EQ(lists, 1);
    // A child area's fill goes into its parent's draw list.
    for (const ImDrawVert& vertex : panel->DrawList->VtxBuffer) {
      ASSERT_NE(vertex.col, child_fill) << (dark ? "dark" : "light");
    }
  }
}

}  // namespace
}  // namespace widgets_test
}  // namespace qv::app
