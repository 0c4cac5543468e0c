// The decisions of the frame's outer screens that need no GUI: panel rectangles and the side panel's
// width, the search box's keys, the top bar's sizes and labels, the browse tree and the About texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.hpp"
#include "data/model_index.hpp"

namespace qv::app {

// ---- Window layout -------------------------------------------------------------------------------

inline constexpr float kSidePanelDefaultWidth = 330.0f;
inline constexpr float kSidePanelMinWidth = 250.0f;
inline constexpr float kSidePanelMaxWidth = 560.0f;
// The top bar keeps this height even before its content has been measured once.
inline constexpr float kTopBarMinHeight = 20.0f;

struct PanelRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  bool operator==(const PanelRect&) const = default;
};

// The three panels, which tile the display: the top bar over the full width, the side panel on the
// left below it, the central panel in the rest. No size is ever negative, however small the display.
struct FrameLayout {
  PanelRect top_bar;
  PanelRect side_panel;
  PanelRect central;

  bool operator==(const FrameLayout&) const = default;
};

float clamp_side_width(float width);

// The side width while its edge is dragged: the pointer minus where on the edge it was grabbed
// (grab_offset = pointer x - width at the start of the drag), clamped. Working from the grab point
// rather than adding motion keeps the edge under the pointer after it was pushed past a limit.
float side_width_dragged(float pointer_x, float grab_offset);

// top_bar_height is the top bar's outer height measured on the previous frame (0 before the first).
FrameLayout frame_layout(float display_width, float display_height, float top_bar_height, float side_width);

// ---- Side panel: search box ----------------------------------------------------------------------

// True when text holds nothing but Unicode white space (or is empty).
bool text_is_blank(std::string_view text);

// This frame's key presses as the search box sees them; focused means the box held the keyboard
// focus this frame (also when a key of this frame, such as Escape, just took it away).
struct SearchKeys {
  bool focused = false;
  bool down = false;
  bool up = false;
  bool escape = false;
};

struct SearchKeyStep {
  std::uint64_t highlight = 0;
  bool clear_text = false;

  bool operator==(const SearchKeyStep&) const = default;
};

// Down, then Up, then Escape, each at most one step per frame, and only while focused.
SearchKeyStep search_key_step(const SearchKeys& keys, std::uint64_t highlight, std::size_t row_count);

// The row that Enter opens: the highlighted one, when the box lost focus this frame with Enter pressed
// and the highlight is within the list.
std::optional<std::size_t> search_enter_row(bool lost_focus, bool enter, std::uint64_t highlight,
                                            std::size_t row_count);

// The highlighted result row's fill: the accent scaled by 0.22 in the dark theme, 0.10 in the light.
// The result is premultiplied (colour channels scaled with the alpha).
std::uint32_t search_row_fill(std::uint32_t accent, bool dark);

// A premultiplied packed colour as the straight-alpha colour that the GUI's blending expects, each
// colour channel divided by the alpha and rounded; a transparent colour stays all zero.
std::uint32_t straight_from_premultiplied(std::uint32_t premultiplied);

// "{model display} · {topic}", the second line of a result row.
std::string search_row_detail(const SearchRow& row);

// ---- Side panel: browse tree ---------------------------------------------------------------------

// The models the tree shows: the retained rows grouped by field (fields in order of first appearance),
// of each field only those whose id is the installed model's.
std::vector<const data::IndexModel*> browse_models(std::span<const data::IndexModel> rows);

// "Overview · {} capabilities".
std::string browse_overview_label(std::size_t capability_count);

// Whether a pending reveal names this model and one of the topic's capabilities: the topic's header is
// then forced open for the frame.
bool reveal_opens_topic(const std::optional<ModelCapability>& reveal, std::string_view model_id,
                        const data::IndexTopic& topic);

// ---- Top bar -------------------------------------------------------------------------------------

// The ask box's width: room for "Ask" and the actions at the right end, but never below 90 points.
float ask_box_width(float available_width);

// "☀ Light" while dark, "☾ Dark" while light: the switch names the theme it switches to.
std::string_view theme_switch_label(bool dark);

// Where a right-aligned run of items starts: item widths laid left to right with spacing between them,
// ending at right_edge; never left of left_limit.
float right_aligned_start(float right_edge, float left_limit, std::span<const float> widths, float spacing);

// The offset that centres an item of item_height in a row of row_height (0 when it does not fit).
float centred_offset(float row_height, float item_height);

// ---- About window --------------------------------------------------------------------------------

// The maker's web address, where the app with every model is found.
inline constexpr std::string_view kMakerWebAddress = "https://qelvon.example";

// The decimal digits of count with "," before every group of three from the right: 1234567 -> 1,234,567.
std::string app_group_thousands(std::uint64_t count);

// The About window's count line for the retained index rows: with exactly one row, its capabilities,
// topics and version followed by where the app with every model is found; otherwise the number of
// models and capabilities.
std::string about_count_line(std::span<const data::IndexModel> rows);

}  // namespace qv::app
