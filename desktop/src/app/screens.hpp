// The drawing of one frame: the panels, the screens and the About window. Everything here runs on
// the UI thread inside the frame update and reads and changes only AppState.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/navigation.hpp"
#include "app/state.hpp"

namespace qv::app {

// The frame update: intake of the workers' messages, palette, keys, then the top bar, the side
// panel, the central panel and the About window, laid out from the display size.
void app_update(AppState& state, const FrameKeys& keys);

// The ask box's hint: the model's first documented question, which the model answers.
inline constexpr std::string_view kAskHintLead = "Ask in words, e.g. ";
inline constexpr std::string_view kAskHint = "Ask in words, e.g. Find the adjugate of [[1, 2], [3, 4]].";

// Top bar (product word, ask box, "Ask", About and the theme switch) and the About window's content.
void app_top_bar_panel(AppState& state, const Palette& palette);
void app_about_contents(std::uint32_t muted, std::uint32_t accent);

// The side panel's content: the search box and its results or the browse tree.
void app_search_box(AppState& state, const Palette& palette);

// The central panel's content: the scroll area with the centred column and the current screen.
void app_central_scroll(AppState& state, const Palette& palette);

}  // namespace qv::app
