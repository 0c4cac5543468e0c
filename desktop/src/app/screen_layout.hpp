// The central screens' decisions that need no GUI: column counts and widths, the texts the cards
// build from their records, the route banner's visibility and readings, and the answer's labels.
// Everything here is pure; the drawing code in central/home/capability_form/answer_view calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.hpp"
#include "compute/compute.hpp"
#include "data/model_index.hpp"

namespace qv::app {

// ---- Widths and column counts (points) ----

// The centred column: width = min(available − 14, 1180), never below 1 so that a tiny window still
// gets a real area; indent = max((available − width) / 2, 0) snapped to 1/32 point so that text edges
// do not shimmer while the window is resized.
struct CentralColumnLayout {
  float width = 0.0f;
  float indent = 0.0f;

  bool operator==(const CentralColumnLayout&) const = default;
};
CentralColumnLayout app_central_column_layout(float available);

// Topic cards per row: available / 360 rounded down, clamped to 1..3.
int app_grid_columns(float available);
// Input rows per line of the form card: available / 330 rounded down, clamped to 1..3.
int app_form_columns(float available);
// Figures per row: 2 from 900 points on, else 1.
int app_figure_columns(float available);

// The width each of `columns` equal columns gets when `spacing` separates neighbours.
float app_column_width(float available, int columns, float spacing);

// A figure texture of w × h pixels shown x = min(available, 0.5 · w · 1.6) wide (rasterised at scale
// 2, drawn at 1.6 times its own size), keeping its aspect ratio. A texture without pixels is 0 × 0.
struct FigureDisplaySize {
  float width = 0.0f;
  float height = 0.0f;
};
FigureDisplaySize app_figure_display_size(float available, std::uint32_t pixel_width, std::uint32_t pixel_height);

// ---- Capability form ----

// A unit box is shown only for quantities whose kind has a real unit (not empty, not "1").
bool app_unit_box_wanted(const data::FormInput& row);
// The value box's width: max(available − R − 8, 60), R = 96 when a unit box follows, else 0.
float app_value_box_width(float available, bool unit_box);
// The value box's hint: "" means the box shows none.
std::string_view app_input_hint(const data::FormInput& row);
// The text a boolean or choice drop-down shows when closed.
std::string app_choice_shown_text(const data::FormInput& row);
// The entries of a boolean or choice drop-down, without the leading "— default —" of an optional row.
std::vector<std::string> app_choice_entries(const data::FormInput& row);
// "{} — {}" (symbol, meaning): one entry of the target drop-down.
std::string app_target_entry_text(const data::FormInput& row);
// The target drop-down's closed text: the entry of the target's row, the target itself when no row
// has it, or empty when there is no target.
std::string app_target_shown_text(const data::ComputeRequest& request);
// The positions of the rows the form shows: all of them, except the target's row when a target is set.
std::vector<std::size_t> app_shown_rows(const data::ComputeRequest& request);
// "Back to the worked example": every row's value and unit from the example, the initial target.
void app_reset_to_example(data::ComputeRequest& request);
// The help sentence under the form card's heading.
std::string_view app_form_help(const data::ComputeRequest& request);
// Clipboard text as a single-line value box takes it. The toolkit drops every control character of
// a paste into such a box, so a matrix copied from a spreadsheet or an editor (cells split by tabs,
// rows by line breaks) would arrive as its digits run together: 1<TAB>2<NEWLINE>3<TAB>4 as 1234, a
// 1 x 1 matrix. Here every tab becomes a blank; a text with line breaks (LF, CR or CRLF) is cut into
// its lines, each trimmed of blanks and tabs, blank ones dropped (a copied block usually ends in a
// line break, which must not add an empty row), and the rest joined by the row separator "; ", so
// the paste reads 1 2; 3 4. A break that already sits beside a separator or bracket (after , ; [ (
// or before ] ) , ;) joins with one blank instead, so a matrix written out over several lines
// ([[1, 2],<NEWLINE>[3, 4]]) keeps its own punctuation.
std::string app_paste_text(std::string_view clipboard);

// The id of the model a capability screen computes with ("linear_algebra" when it has none).
std::string_view app_screen_model_id(const CapabilityScreen& screen);

// ---- Route banner ----

// The banner is drawn only when a route is stored, routed_capability names this screen, and the
// screen shows either the route's own reading or one of its alternatives.
bool app_route_banner_visible(const std::optional<Route>& route, const std::optional<ModelCapability>& routed,
                              std::string_view model_id, std::string_view key);
// Whether the screen shows the route's own reading (not an alternative the user picked).
bool app_route_is_own_reading(const Route& route, std::string_view model_id, std::string_view key);
// "Read from the question: a = 1, b = 2 m." for the route's inputs; empty when it has none.
std::string app_route_inputs_text(const Route& route);

// One clickable entry of "Or read as:": the row and its label.
struct OtherReading {
  SearchRow row;
  std::string label;
};
// The route's own row then its alternatives, without the screen's own capability; labelled
// "{} ({})" (title, model display name) when from another model, else the title.
std::vector<OtherReading> app_route_other_readings(const Route& route, std::string_view model_id,
                                                   std::string_view key);

// ---- Home, model overview, notice and head card ----

// "{} ({})": a closest capability's title and its model's display name.
std::string app_closest_label(const SearchRow& row);
// "Your question: {}" with the question a reading was made of, trimmed of White_Space at both ends.
std::string app_your_question_text(std::string_view question);
// "{} capabilities in {} topics · version {}" of an index row.
std::string app_model_counts_text(const data::IndexModel& model);
// The display name of the first row whose id is model_id; the id itself when none is.
std::string app_model_display_name(const std::vector<data::IndexModel>& rows, std::string_view model_id);
// The head card's eyebrow "{} · {}" (display name, topic), upper-cased.
std::string app_head_eyebrow(std::string_view display, std::string_view topic);
// The full Unicode upper-case mapping of a text (language-neutral: "ß" becomes "SS"). Ill-formed
// UTF-8 is returned unchanged.
std::string app_upper(std::string_view text);
// The condition's text as shown when it has no usable tree: a string as it is, any other JSON value
// in its compact form.
std::string app_condition_text(const json::JsonValue& condition);

// ---- Answer view ----

// The answer card's first line for an outcome code.
std::string_view app_outcome_label(std::string_view outcome);
// The time line's number: two decimals below 1 ms, one below 100 ms, none from there, then " ms".
std::string app_elapsed_text(double elapsed_ms);
// "Computed in {} on this computer."
std::string app_computed_in_text(double elapsed_ms);
// "Assumes: {}" with the assumptions joined by "; "; empty when there are none.
std::string app_assumptions_text(const std::vector<std::string>& assumptions);

// Longest value, and longest explanation, shown whole, in Unicode scalar values; longer ones are
// cut and marked " …": after the last whole element (before its ", ") that ends within the limit,
// so no number is shown cut ("0.022 …" for 0.0227196); a value without one within the limit is cut
// at the limit.
inline constexpr std::size_t kValueShownLimit = 1500;
std::string app_cut_value(std::string_view value);

// The most lines a tooltip shows in a display of that height (at least one): four fifths of it, so
// that the tooltip, which follows the pointer, never runs past the display with its end unseen.
std::size_t app_tooltip_lines(float display_height, float line_height);
// A shown value cut into the pieces the answer card keeps whole on one line: each ends after the
// ", " between two elements, so a long vector or matrix wraps only between its elements and never
// inside a number such as 1.5 (the toolkit would break after its point) or 1 - 2i. A value
// without that separator is one piece.
std::vector<std::string_view> app_value_pieces(std::string_view shown);
// What "Copy" puts on the clipboard: the complete digits, then a blank and the unit when there is one.
std::string app_copy_text(const compute::ResultRow& row);

}  // namespace qv::app
