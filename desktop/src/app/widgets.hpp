// The drawing pieces the central screens share (framed boxes sized by their content, vertical
// space, text in a font and colour, section headings, wrapping rows of labels, equal columns,
// clickable labels, the busy spinner) and the parts of the central screen. UI thread, in a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "app/palette.hpp"
#include "app/state.hpp"

struct ImFont;

namespace qv::app {

// A frame around content: fill, an optional 1-point border (border 0 draws none), the inner margin
// on each side and the corner radius.
struct BoxStyle {
  std::uint32_t fill = 0;
  std::uint32_t border = 0;
  float pad_x = 16.0f;
  float pad_y = 16.0f;
  float radius = 10.0f;
};

// The card: card fill, 1-point card-border, margin 16, radius 10.
BoxStyle app_card_style(const Palette& palette);
// The head card's equation box: field fill, 1-point card-border, margin 14 x 10, radius 8.
BoxStyle app_equation_box_style(const Palette& palette);
// A result row's frame: field fill, no border, margin 12 x 8, radius 8.
BoxStyle app_result_box_style(const Palette& palette);

// Draws content in a frame that starts at the cursor and is `width` wide (the whole available width
// when width <= 0) and as tall as the content plus the margins. The content's available width is the
// frame's inner width, and it claims all of it. Frames nest.
void app_framed(const BoxStyle& style, const std::function<void()>& content, float width = 0.0f);

// A card of the central screen: the card frame across the column, then 10 points of space.
void app_card(const Palette& palette, const std::function<void()>& content);

// Draws content in a group that starts at the cursor and is exactly `width` wide: the content's
// available width ends there, text wraps there, and the group claims the whole width.
void app_width_group(float width, const std::function<void()>& content);

// Equal columns in one row, separated by the item spacing, starting at the cursor: column(i) draws
// the i-th of `used` (<= columns) columns; the row ends below its tallest column.
void app_column_row(int columns, int used, const std::function<void(int)>& column);

// The width still available on the current line.
float app_available_width();

// Vertical space of `points` on top of the ordinary spacing between items.
void app_add_space(float points);

// The screens' fonts: bold at a size, and the body (14.5), small (12), monospace (14) and italic styles.
ImFont* app_bold_font(float size);
ImFont* app_body_font();
ImFont* app_small_font();
ImFont* app_monospace_font();
ImFont* app_italic_font();

// Text on one line in a font and colour.
void app_text(std::string_view text, ImFont* font, std::uint32_t colour);
// Text wrapped at the available width, in a font and colour.
void app_text_wrapped(std::string_view text, ImFont* font, std::uint32_t colour);
// Body text in the style's own text colour, wrapped at the available width.
void app_body_text(std::string_view text);
// Text in the current font and colour, wrapped at the current text wrap position between words
// (math_wrap_lines; after_commas also after each comma, for compact JSON) and drawn as items of
// whole lines inside one group (the toolkit cannot draw one text item of more than about 16,000
// glyphs), so no text of any length can stop the program. With max_lines (not 0) no more lines are
// drawn, the last of them "…".
void app_long_text(std::string_view text, bool after_commas = false, std::size_t max_lines = 0);

// A section caption: the text upper-cased, bold at 11.5, in colour.
void app_section_heading(std::uint32_t colour, std::string_view text);

// A row of labels that continues on the next line when the next label does not fit. Construct it
// where the row starts; every item goes through it.
class WrapRow {
 public:
  WrapRow();
  // Text in a font and colour; a text wider than the whole row is wrapped on lines of its own.
  void text(std::string_view text, ImFont* font, std::uint32_t colour);
  // A label that reacts to the pointer; true when it was clicked in this frame.
  bool link(std::string_view label);
  // Places the cursor for a custom item `width` wide: on this line when it fits, else on the next.
  void place(float width);

 private:
  float left_;
  float right_;
  bool first_ = true;
  int links_ = 0;
};

// A small arc turning once a second, `size` points square, in colour.
void app_spinner(float size, std::uint32_t colour);

// ---- The parts of the central screen ----

// What the user asked for during one capability frame, applied after the screen is drawn.
struct FrameRequests {
  bool compute = false;
  bool reset = false;
  std::optional<ModelCapability> alternative;
};

// The centred column inside the central scroll area, and the screen drawn in it.
void app_central_column(AppState& state, const Palette& palette);
void app_central_screen(AppState& state, const Palette& palette);

// Home and the model overview: the notice card's content (the question that was not read, the
// message, and the closest capability clicked in this frame, if any) and the grid of one model's
// topics, which opens a clicked capability.
std::optional<SearchRow> app_notice_card(const Notice& notice, const Palette& palette);
void app_capability_grid(AppState& state, const Palette& palette, std::string_view model_id);

// The capability screen above the answer: the route banner's, the head card's and the form card's
// contents.
void app_route_banner(const AppState& state, const CapabilityScreen& screen, const Palette& palette,
                      FrameRequests& requests);
void app_capability_head(const CapabilityScreen& screen, const Palette& palette);
void app_form_card(AppState& state, CapabilityScreen& screen, const Palette& palette,
                   const std::optional<std::string>& missing_input, FrameRequests& requests);

// The answer view: the answer card's and the explanation card's contents, and the figures section.
void app_answer_card(const ShownAnswer& answer, const Palette& palette);
void app_explanation_card(std::string_view explanation);
void app_figures_section(const CapabilityScreen& screen, const Palette& palette);

}  // namespace qv::app
