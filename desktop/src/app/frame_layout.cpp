// The outer screens' decisions without the GUI: layout arithmetic, search keys, browse-tree
// questions, the top bar's sizes and the About window's texts.
#include "app/frame_layout.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <numeric>

#include "unicode/unicode.hpp"

namespace qv::app {
namespace {

// The size_t start value fixes the type of the running sum; a plain 0 would make it int and narrow
// every step.
std::size_t total_capabilities(std::span<const data::IndexModel> rows) {
  return std::accumulate(rows.begin(), rows.end(), std::size_t{0},
                         [](std::size_t sum, const data::IndexModel& row) { return sum + data::data_capability_count(row); });
}

}  // namespace

float clamp_side_width(float width) { return std::clamp(width, kSidePanelMinWidth, kSidePanelMaxWidth); }

// Grabbing a 330-wide panel at pointer 332 gives offset 2; a pointer at 700 then yields 560, and
// moving back to 500 yields 498.
float side_width_dragged(float pointer_x, float grab_offset) { return clamp_side_width(pointer_x - grab_offset); }

FrameLayout frame_layout(float display_width, float display_height, float top_bar_height, float side_width) {
  const float width = std::max(display_width, 0.0f);
  const float height = std::max(display_height, 0.0f);
  // The display height is applied last, so it wins over the minimum: a height of 12 gives a top
  // bar of 12 and leaves 0 below, never a negative height.
  const float top = std::min(std::max(top_bar_height, kTopBarMinHeight), height);
  // Capping by the display after the clamp may go under the side panel's minimum: a display 200
  // wide gives it all 200 and the central panel 0.
  const float side = std::min(clamp_side_width(side_width), width);
  const float below = height - top;
  return {.top_bar = {0.0f, 0.0f, width, top},
          .side_panel = {0.0f, top, side, below},
          .central = {side, top, width - side, below}};
}

bool text_is_blank(std::string_view text) { return unicode::unicode_trim_white_space(text).empty(); }

SearchKeyStep search_key_step(const SearchKeys& keys, std::uint64_t highlight, std::size_t row_count) {
  SearchKeyStep step{.highlight = highlight, .clear_text = false};
  if (!keys.focused) return step;
  // Adding 1 to the highlight rather than subtracting 1 from row_count keeps an empty list from
  // wrapping around. A highlight already past the end is left where it is.
  if (keys.down && step.highlight + 1 < row_count) ++step.highlight;
  if (keys.up && step.highlight > 0) --step.highlight;
  step.clear_text = keys.escape;
  return step;
}

std::optional<std::size_t> search_enter_row(bool lost_focus, bool enter, std::uint64_t highlight,
                                            std::size_t row_count) {
  // The range check also covers an empty list and a highlight left over from a longer one.
  if (!lost_focus || !enter || highlight >= row_count) return std::nullopt;
  return static_cast<std::size_t>(highlight);
}

std::uint32_t search_row_fill(std::uint32_t accent, bool dark) { return scale_colour(accent, dark ? 0.22f : 0.10f); }

std::uint32_t straight_from_premultiplied(std::uint32_t premultiplied) {
  const std::uint32_t alpha = premultiplied >> 24;
  // Without this return a transparent colour would divide by zero below.
  if (alpha == 0) return 0;
  std::uint32_t out = alpha << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t channel = (premultiplied >> shift) & 0xFFu;
    // Adding half the alpha rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 =
    // 128. The cap matters when a channel exceeds its alpha, as the quotient would otherwise spill
    // into the neighbouring channel's bits.
    out |= std::min((channel * 255 + alpha / 2) / alpha, 255u) << shift;
  }
  return out;
}

std::string search_row_detail(const SearchRow& row) { return fmt::format("{} · {}", row.model_display, row.topic); }

// The result points into rows, so the caller must keep that storage alive and unmoved while using
// it.
std::vector<const data::IndexModel*> browse_models(std::span<const data::IndexModel> rows) {
  std::vector<std::string_view> fields;
  for (const data::IndexModel& row : rows)
    if (std::ranges::find(fields, row.field) == fields.end()) fields.push_back(row.field);
  std::vector<const data::IndexModel*> models;
  for (std::string_view field : fields)
    for (const data::IndexModel& row : rows)
      if (row.field == field && row.id == data::kInstalledModelId) models.push_back(&row);
  return models;
}

std::string browse_overview_label(std::size_t capability_count) {
  return fmt::format("Overview · {} capabilities", capability_count);
}

bool reveal_opens_topic(const std::optional<ModelCapability>& reveal, std::string_view model_id,
                        const data::IndexTopic& topic) {
  if (!reveal || reveal->model_id != model_id) return false;
  // The first element of a capability entry is its key. A topic without capabilities never
  // matches.
  return std::ranges::any_of(topic.caps, [&](const auto& cap) { return cap[0] == reveal->key; });
}

// The floor applies before the 70 is taken off, so widths up to 350 all give 90, while 600 gives
// 340.
float ask_box_width(float available_width) { return std::max(available_width - 190.0f, 160.0f) - 70.0f; }

std::string_view theme_switch_label(bool dark) { return dark ? "\u2600 Light" : "\u263E Dark"; }

float right_aligned_start(float right_edge, float left_limit, std::span<const float> widths, float spacing) {
  // An empty run must leave here, because widths.size() - 1 below would wrap around.
  if (widths.empty()) return std::max(right_edge, left_limit);
  const float run = std::accumulate(widths.begin(), widths.end(), 0.0f) +
                    spacing * static_cast<float>(widths.size() - 1);
  // Widths 50 and 30 with spacing 8 make a run of 88, which starts at 312 for a right edge of 400.
  // With a left limit of 320 it starts there and overruns the edge by 8.
  return std::max(right_edge - run, left_limit);
}

float centred_offset(float row_height, float item_height) { return std::max((row_height - item_height) * 0.5f, 0.0f); }

std::string app_group_thousands(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits still to come form whole groups: for 1234567 at i = 1 (six
    // left) and i = 4 (three left). The i > 0 test prevents a leading comma on 123456.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string about_count_line(std::span<const data::IndexModel> rows) {
  const std::string capabilities = app_group_thousands(total_capabilities(rows));
  // Zero rows also take this branch, so front() below is only reached when a row exists.
  if (rows.size() != 1) return fmt::format("{} models, {} capabilities.", rows.size(), capabilities);
  const data::IndexModel& row = rows.front();
  return fmt::format("{} capabilities in {} topics (model version {}). The app with every model is at {}.",
                     capabilities, row.topics.size(), row.version, kMakerWebAddress);
}

}  // namespace qv::app
