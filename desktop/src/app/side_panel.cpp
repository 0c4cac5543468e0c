// The side panel: the search box with its keys, and under it the search results or, while the box is
// blank, the browse tree of the installed model's topics and capabilities.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_layout.hpp"
#include "app/navigation.hpp"
#include "app/screens.hpp"
#include "app/widgets.hpp"
#include "search/search.hpp"
#include "data/model_index.hpp"
#include "math/math.hpp"

namespace qv::app {
namespace {

constexpr const char* kSearchHint = "Search this model  (Ctrl+K)";
constexpr const char* kNothingMatches = "Nothing matches. Try fewer or shorter words.";
constexpr std::size_t kSearchLimit = 60;
const ImVec2 kSearchBoxPadding{8.0f, 5.0f};
const ImVec2 kRowPadding{8.0f, 5.0f};
constexpr float kRowRounding = 6.0f;
// Between a result's title and its detail line: the rows read as one entry, not two items.
constexpr float kRowLineGap = 2.0f;
constexpr float kTreeTextSize = 13.5f;

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); }

// One result row: title over "{model} · {topic}", framed and clickable as a whole. Returns the click.
bool app_search_row(const SearchRow& row, std::size_t index, bool highlighted, bool scroll_into_view,
                    const Palette& palette, bool dark) {
  ImFont* font = ImGui::GetFont();
  const float font_size = ImGui::GetFontSize();
  const float width = ImGui::GetContentRegionAvail().x;
  const float wrap = std::max(width - kRowPadding.x * 2.0f, 1.0f);
  const std::string detail = search_row_detail(row);
  const ImVec2 title_size = font->CalcTextSizeA(font_size, FLT_MAX, wrap, row.title.c_str());
  const ImVec2 detail_size = font->CalcTextSizeA(font_size, FLT_MAX, wrap, detail.c_str());
  const ImVec2 size{width, kRowPadding.y * 2.0f + title_size.y + kRowLineGap + detail_size.y};

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::PushID(static_cast<int>(index));
  const bool clicked = ImGui::InvisibleButton("##row", size);
  ImGui::PopID();
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 corner{origin.x + size.x, origin.y + size.y};
  // The accent's faint fill lies on the card colour, not the panel, so the grey detail line keeps
  // 4.5:1 in the light theme too (4.0:1 on the panel).
  if (highlighted)
    draw->AddRectFilled(origin, corner, composite(search_row_fill(palette.accent, dark), palette.card), kRowRounding);
  const ImVec2 title_at{origin.x + kRowPadding.x, origin.y + kRowPadding.y};
  draw->AddText(font, font_size, title_at, palette.text, row.title.c_str(), nullptr, wrap);
  const ImVec2 detail_at{title_at.x, title_at.y + title_size.y + kRowLineGap};
  draw->AddText(font, font_size, detail_at, palette.muted, detail.c_str(), nullptr, wrap);

  if (scroll_into_view) ImGui::ScrollToItem(ImGuiScrollFlags_KeepVisibleEdgeY | ImGuiScrollFlags_NoScrollParent);
  return clicked;
}

void app_search_matches(AppState& state, const std::vector<SearchRow>& rows, const Palette& palette) {
  if (rows.empty()) {
    app_text_wrapped(kNothingMatches, app_body_font(), palette.muted);
    return;
  }
  std::optional<std::size_t> clicked;
  ImGui::PushID("search_results");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool highlighted = i == state.search_highlight;
    if (app_search_row(rows[i], i, highlighted, highlighted && rows.size() > 1, palette, state.dark)) clicked = i;
  }
  ImGui::PopID();
  if (clicked) app_open_capability(state, rows[*clicked].model_id, rows[*clicked].key, true);
}

// What the tree's clicks chose this frame; applied once the whole tree is drawn.
struct BrowseChoice {
  std::optional<ModelCapability> capability;
  std::optional<std::string> overview;
};

// A capability's entry, one selectable row: its title on one line where it fits the panel, else
// wrapped between words at the panel's width, so that a long title ("Eigenvalues and eigenvectors
// of a symmetric matrix" in the panel's opening width) is never cut at the panel's edge.
bool app_browse_entry(const std::string& title, bool selected) {
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  if (ImGui::CalcTextSize(title.c_str()).x <= width) return ImGui::Selectable(title.c_str(), selected);
  const ImVec2 size = ImGui::CalcTextSize(title.c_str(), nullptr, false, width);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::Selectable("##entry", selected, ImGuiSelectableFlags_None, ImVec2(0.0f, size.y));
  ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, ImGui::GetColorU32(ImGuiCol_Text),
                                      title.c_str(), nullptr, width);
  return clicked;
}

void app_browse_capabilities(const data::IndexModel& model, const data::IndexTopic& topic,
                             const std::optional<ModelCapability>& open, bool reveal_pending, BrowseChoice& choice) {
  ImGui::PushFont(math::math_font(math::FontFamily::Proportional, kTreeTextSize));
  for (const auto& [key, title, kind] : topic.caps) {
    const bool selected = open && open->model_id == model.id && open->key == key;
    ImGui::PushID(key.c_str());
    if (app_browse_entry(title, selected)) choice.capability = ModelCapability{model.id, key};
    ImGui::PopID();
    if (selected && reveal_pending) ImGui::SetScrollHereY(0.5f);
  }
  ImGui::PopFont();
}

void app_browse_topics(const data::IndexModel& model, const std::optional<ModelCapability>& reveal,
                       const std::optional<ModelCapability>& open, const Palette& palette, BrowseChoice& choice) {
  ImGui::PushID(model.id.c_str());
  if (ImGui::Selectable(browse_overview_label(data::data_capability_count(model)).c_str(), false))
    choice.overview = model.id;
  for (const data::IndexTopic& topic : model.topics) {
    const bool revealed = reveal_opens_topic(reveal, model.id, topic);
    if (revealed) ImGui::SetNextItemOpen(true, ImGuiCond_Always);
    ImGui::PushFont(math::math_font(math::FontFamily::Proportional, kTreeTextSize));
    ImGui::PushStyleColor(ImGuiCol_Text, palette.muted);
    // A frameless header: the topics read as a list, not as a stack of bars.
    const bool expanded = ImGui::TreeNodeEx(topic.name.c_str(), ImGuiTreeNodeFlags_SpanAvailWidth |
                                                                     ImGuiTreeNodeFlags_NoTreePushOnOpen);
    ImGui::PopStyleColor();
    ImGui::PopFont();
    if (expanded) {
      ImGui::PushID(topic.name.c_str());
      ImGui::Indent();
      app_browse_capabilities(model, topic, open, reveal.has_value(), choice);
      ImGui::Unindent();
      ImGui::PopID();
    }
  }
  ImGui::PopID();
}

void app_browse_tree(AppState& state, const Palette& palette) {
  // A reveal acts on the one frame that draws the tree.
  const std::optional<ModelCapability> reveal = state.reveal;
  state.reveal.reset();
  std::optional<ModelCapability> open;
  if (const CapabilityScreen* screen = state.capability()) {
    const std::string_view model_id = screen->model != nullptr ? screen->model->id : data::kInstalledModelId;
    open = ModelCapability{std::string(model_id), screen->key};
  }

  BrowseChoice choice;
  for (const data::IndexModel* model : browse_models(data::data_model_index()))
    app_browse_topics(*model, reveal, open, palette, choice);

  if (choice.capability) {
    app_open_capability(state, choice.capability->model_id, choice.capability->key, true);
    // The entry is already under the pointer: a reveal now would only make the tree jump.
    state.reveal.reset();
  } else if (choice.overview) {
    state.screen = ModelOverviewScreen{*choice.overview};
    state.scroll_to_top = true;
  }
}

void app_search_results(AppState& state, const std::vector<SearchRow>& rows, const Palette& palette) {
  if (text_is_blank(state.search_text))
    app_browse_tree(state, palette);
  else
    app_search_matches(state, rows, palette);
}

}  // namespace

void app_search_box(AppState& state, const Palette& palette) {
  ImGui::SetNextItemWidth(-FLT_MIN);
  if (state.focus_search) {
    ImGui::SetKeyboardFocusHere();
    state.focus_search = false;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, kSearchBoxPadding);
  const bool changed = ImGui::InputTextWithHint("##search", kSearchHint, &state.search_text);
  ImGui::PopStyleVar();
  if (changed) state.search_highlight = 0;
  // Escape and Enter take the focus away inside the field itself, so a field deactivated this frame
  // still saw this frame's keys.
  const bool lost_focus = ImGui::IsItemDeactivated();
  const bool focused = ImGui::IsItemActive() || lost_focus;

  const std::vector<SearchRow> rows = search::search_model(state.search_text, kSearchLimit);

  const SearchKeys keys{.focused = focused,
                        .down = key_pressed(ImGuiKey_DownArrow),
                        .up = key_pressed(ImGuiKey_UpArrow),
                        .escape = key_pressed(ImGuiKey_Escape)};
  const SearchKeyStep step = search_key_step(keys, state.search_highlight, rows.size());
  state.search_highlight = step.highlight;
  if (step.clear_text) state.search_text.clear();

  const bool enter = key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
  if (const auto row = search_enter_row(lost_focus, enter, state.search_highlight, rows.size()))
    app_open_capability(state, rows[*row].model_id, rows[*row].key, true);

  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  // The list scrolls over the side panel's own fill: the style's child fill is the central area's
  // colour, which would show here as a second panel of another shade.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
  ImGui::BeginChild("##search_results", ImVec2(0.0f, 0.0f), false);
  ImGui::PopStyleColor();
  app_search_results(state, rows, palette);
  ImGui::EndChild();
}

}  // namespace qv::app
