// The central screens' pure decisions: widths, column counts, texts built from the records and the
// route banner's rules (see screen_layout.hpp).
#include "app/screen_layout.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "json/json.hpp"
#include "unicode/unicode.hpp"

namespace qv::app {
namespace {

// available / per_column rounded down, clamped to 1..3; NaN and negative widths give one column.
int columns_for(float available, float per_column) {
  // The negated comparison is what sends NaN to one column, since every comparison with NaN is
  // false. With 360 per column, 719 gives 1, 720 gives 2 and 1080 gives 3; no float is ever cast
  // to int, so huge widths are harmless too.
  if (!(available >= 2.0f * per_column)) return 1;
  return available >= 3.0f * per_column ? 3 : 2;
}

// A capability is identified by model and key together, so an equal key under another model does
// not match.
bool same_capability(const SearchRow& row, std::string_view model_id, std::string_view key) {
  return row.model_id == model_id && row.key == key;
}

}  // namespace

CentralColumnLayout app_central_column_layout(float available) {
  // At 800 points the column is 786 wide with an indent of 7; at 1300 the cap gives 1180 and 60.
  // At 0 the floor makes the column 1 wide, wider than the space, and the outer max keeps the
  // indent from going negative.
  const float width = std::max(std::min(available - 14.0f, 1180.0f), 1.0f);
  const float indent = std::max((available - width) * 0.5f, 0.0f);
  // Adding a half before the floor rounds to the nearest step: an indent of 10.05 becomes 322 / 32
  // = 10.0625.
  return {width, std::floor(indent * 32.0f + 0.5f) / 32.0f};
}

int app_grid_columns(float available) { return columns_for(available, 360.0f); }
int app_form_columns(float available) { return columns_for(available, 330.0f); }
int app_figure_columns(float available) { return available >= 900.0f ? 2 : 1; }

float app_column_width(float available, int columns, float spacing) {
  // A count of zero or less is treated as one column, which also keeps the division below defined.
  // Three columns in 1000 points with a spacing of 14 get (1000 - 28) / 3 = 324 each.
  const int n = std::max(columns, 1);
  return std::max((available - spacing * static_cast<float>(n - 1)) / static_cast<float>(n), 1.0f);
}

FigureDisplaySize app_figure_display_size(float available, std::uint32_t pixel_width, std::uint32_t pixel_height) {
  // Besides giving the empty size, this guards the division by pixel_width below.
  if (pixel_width == 0 || pixel_height == 0) return {};
  const float own = 0.5f * static_cast<float>(pixel_width) * 1.6f;
  // The figure shrinks to fit but is never enlarged past its own size: 1000 x 500 pixels have an
  // own width of 800, so 600 available points give 600 x 300 and 2000 give 800 x 400. A negative
  // width gives 0 x 0.
  const float width = std::max(std::min(available, own), 0.0f);
  return {width, width * static_cast<float>(pixel_height) / static_cast<float>(pixel_width)};
}

bool app_unit_box_wanted(const data::FormInput& row) { return !row.kind_unit.empty() && row.kind_unit != "1"; }

float app_value_box_width(float available, bool unit_box) {
  const float reserved = unit_box ? 96.0f : 0.0f;
  // The minimum wins over the available space: with a unit box, 400 points leave 296, but 140
  // would leave 36 and still yields 60.
  return std::max(available - reserved - 8.0f, 60.0f);
}

std::string_view app_input_hint(const data::FormInput& row) {
  // The format examples come first, so an optional vector or matrix row shows its example rather
  // than the note about the default.
  if (row.value_type == "vector") return "e.g. 1, 2, 3";
  if (row.value_type == "matrix") return "e.g. [[1, 2], [3, 4]]";
  return row.required ? "" : "leave empty for the default";
}

std::string app_choice_shown_text(const data::FormInput& row) {
  if (!row.value_text.empty()) return row.value_text;
  return row.required ? "— choose —" : "— default —";
}

std::vector<std::string> app_choice_entries(const data::FormInput& row) {
  // Boolean rows have fixed entries; whatever their choices field holds is ignored.
  if (row.value_type == "boolean") return {"true", "false"};
  return row.choices;
}

std::string app_target_entry_text(const data::FormInput& row) {
  return fmt::format("{} — {}", row.symbol, row.label);
}

std::string app_target_shown_text(const data::ComputeRequest& request) {
  // A target that is set but empty counts as no target here.
  if (!request.target || request.target->empty()) return {};
  for (const data::FormInput& row : request.rows) {
    if (row.symbol == *request.target) return app_target_entry_text(row);
  }
  return *request.target;
}

// The result holds indices into request.rows, not copies, so it is valid only while the rows keep
// their order and number. A target that matches no symbol hides nothing.
std::vector<std::size_t> app_shown_rows(const data::ComputeRequest& request) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < request.rows.size(); ++i) {
    if (!request.target || request.rows[i].symbol != *request.target) shown.push_back(i);
  }
  return shown;
}

void app_reset_to_example(data::ComputeRequest& request) {
  // The target's own row is reset as well, although the form hides it, so it holds its example if
  // another target is chosen later.
  for (data::FormInput& row : request.rows) {
    row.value_text = row.example_value;
    row.unit_text = row.example_unit;
  }
  request.target = request.default_target;
}

std::string_view app_form_help(const data::ComputeRequest& request) {
  return request.is_relation
             ? "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute."
             : "Fill in the inputs (prefilled with a worked example), then press Compute.";
}

std::string app_paste_text(std::string_view clipboard) {
  constexpr std::string_view kBlanks = " \t";
  std::string text(clipboard);
  // Tabs are replaced before the early return so that single-line pastes get the same treatment.
  // Such a text keeps its outer blanks; only the multi-line path trims.
  std::replace(text.begin(), text.end(), '\t', ' ');
  if (text.find_first_of("\r\n") == std::string::npos) return text;

  std::string out;
  std::size_t start = 0;
  // The last line needs no break after it: end then becomes text.size(), start moves one past it
  // and the loop stops. After a final break, one more empty line is read and dropped as blank.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    // CRLF is one break; a lone CR or LF is one too.
    start = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) continue;
    line = line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
    if (!out.empty()) {
      // Both back() and front() are valid here, because out is not empty and a blank line was
      // skipped above. The lines "[1, 2]" and "[3, 4]" have no separator between them and a
      // closing bracket at the end of a line does not count as one, so they join as "[1, 2]; [3,
      // 4]".
      const bool punctuated = std::string_view(",;[(").find(out.back()) != std::string_view::npos ||
                              std::string_view("]),;").find(line.front()) != std::string_view::npos;
      out += punctuated ? " " : "; ";
    }
    out += line;
  }
  return out;
}

// The result is a view, not a copy, so it must not be used after the model it came from is gone.
std::string_view app_screen_model_id(const CapabilityScreen& screen) {
  return screen.model != nullptr ? screen.model->id : data::kInstalledModelId;
}

bool app_route_is_own_reading(const Route& route, std::string_view model_id, std::string_view key) {
  return same_capability(route.row, model_id, key);
}

bool app_route_banner_visible(const std::optional<Route>& route, const std::optional<ModelCapability>& routed,
                              std::string_view model_id, std::string_view key) {
  // This check must stay first: it makes the dereference of route below valid, and it hides the
  // banner once the screen shows something other than the routed capability.
  if (!route || !routed || routed->model_id != model_id || routed->key != key) return false;
  if (app_route_is_own_reading(*route, model_id, key)) return true;
  return std::ranges::any_of(route->alternatives,
                             [&](const SearchRow& row) { return same_capability(row, model_id, key); });
}

std::string app_route_inputs_text(const Route& route) {
  if (route.inputs.empty()) return {};
  std::string joined;
  for (const RouteInput& input : route.inputs) {
    if (!joined.empty()) joined += ", ";
    joined += input.unit.empty() ? fmt::format("{} = {}", input.symbol, input.value)
                                 : fmt::format("{} = {} {}", input.symbol, input.value, input.unit);
  }
  return fmt::format("Read from the question: {}.", joined);
}

std::vector<OtherReading> app_route_other_readings(const Route& route, std::string_view model_id,
                                                   std::string_view key) {
  std::vector<OtherReading> readings;
  // The comparison is with the screen's capability, not the route's. While an alternative is open,
  // the route's own row therefore leads the list and offers the way back; on the route's own
  // reading only alternatives remain.
  auto add = [&](const SearchRow& row) {
    if (same_capability(row, model_id, key)) return;
    std::string label = row.model_id != model_id ? app_closest_label(row) : row.title;
    readings.push_back({row, std::move(label)});
  };
  add(route.row);
  for (const SearchRow& row : route.alternatives) add(row);
  return readings;
}

std::string app_closest_label(const SearchRow& row) { return fmt::format("{} ({})", row.title, row.model_display); }

std::string app_your_question_text(std::string_view question) {
  return fmt::format("Your question: {}", unicode::unicode_trim_white_space(question));
}

std::string app_model_counts_text(const data::IndexModel& model) {
  return fmt::format("{} capabilities in {} topics · version {}", data::data_capability_count(model),
                     model.topics.size(), model.version);
}

std::string app_model_display_name(const std::vector<data::IndexModel>& rows, std::string_view model_id) {
  const data::IndexModel* model = data::data_find_model(rows, model_id);
  return model != nullptr ? model->display : std::string(model_id);
}

std::string app_head_eyebrow(std::string_view display, std::string_view topic) {
  return app_upper(fmt::format("{} · {}", display, topic));
}

std::string app_upper(std::string_view text) { return unicode::unicode_to_upper(text); }

std::string app_condition_text(const json::JsonValue& condition) {
  // Strings bypass the JSON writer, which would add quotes and escapes.
  return condition.is_string() ? condition.as_string() : json::json_write(condition);
}

namespace {

struct OutcomeLabel {
  std::string_view outcome;
  std::string_view label;
};

constexpr OutcomeLabel kOutcomeLabels[] = {
    {"SOLVED", "Answer"},
    {"NO_SOLUTION", "No admissible answer"},
    {"UNRECOGNIZED_FORMAT", "Not understood"},
    {"AMBIGUOUS", "More than one reading"},
    {"OUT_OF_SCOPE", "Outside this model"},
    {"MISSING_INPUT", "A value is missing"},
    {"INVALID_INPUT", "An input cannot be used"},
};

}  // namespace

std::string_view app_outcome_label(std::string_view outcome) {
  // The match is exact and case-sensitive; a code without an entry falls through to the general
  // label below.
  for (const OutcomeLabel& entry : kOutcomeLabels) {
    if (entry.outcome == outcome) return entry.label;
  }
  return "Not computed";
}

std::string app_elapsed_text(double elapsed_ms) {
  // The decimals follow the unrounded time, so 0.999 keeps two ("1.00 ms") and 99.96 keeps one
  // ("100.0 ms"): the precision says how small the time was, not how it rounds.
  if (elapsed_ms < 1.0) return fmt::format("{:.2f} ms", elapsed_ms);
  if (elapsed_ms < 100.0) return fmt::format("{:.1f} ms", elapsed_ms);
  return fmt::format("{:.0f} ms", elapsed_ms);
}

std::string app_computed_in_text(double elapsed_ms) {
  return fmt::format("Computed in {} on this computer.", app_elapsed_text(elapsed_ms));
}

std::string app_assumptions_text(const std::vector<std::string>& assumptions) {
  if (assumptions.empty()) return {};
  std::string joined;
  for (const std::string& assumption : assumptions) {
    if (!joined.empty()) joined += "; ";
    joined += assumption;
  }
  return fmt::format("Assumes: {}", joined);
}

std::string app_cut_value(std::string_view value) {
  std::size_t offset = 0;
  // The loop counts scalar values while offset counts bytes, so a cut at the limit never splits a
  // UTF-8 sequence. A value that ends before the limit returns from inside the loop, one of
  // exactly kValueShownLimit scalars from the check after it.
  for (std::size_t count = 0; count < kValueShownLimit; ++count) {
    if (offset >= value.size()) return std::string(value);
    offset += unicode::unicode_decode(value.substr(offset)).length;
  }
  if (offset >= value.size()) return std::string(value);
  // The cut falls after the last element whose separator ", " begins within the limit.
  const std::size_t separator = value.substr(0, offset + 1).rfind(", ");
  // The search text reaches one byte past the limit so that a comma as the last byte within it is
  // still found with its blank. A separator at 0 is ignored, since cutting there would leave
  // nothing but the mark.
  if (separator != std::string_view::npos && separator > 0) offset = separator;
  return std::string(value.substr(0, offset)) + " …";
}

std::size_t app_tooltip_lines(float display_height, float line_height) {
  // Written as negated comparisons so that NaN heights also give one line, and tested before the
  // division.
  if (!(line_height > 0.0f) || !(display_height > 0.0f)) return 1;
  // The cast drops the fraction: a height of 1000 with lines of 30 gives 26.67, so 26 lines.
  return std::max<std::size_t>(static_cast<std::size_t>(0.8f * display_height / line_height), 1);
}

// The pieces are views into shown, which must outlive them; joined in order they give back the
// same text. "1, 2, 3" becomes "1, ", "2, " and "3".
std::vector<std::string_view> app_value_pieces(std::string_view shown) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = shown.find(", "); at != std::string_view::npos; at = shown.find(", ", start)) {
    pieces.push_back(shown.substr(start, at + 2 - start));
    start = at + 2;
  }
  // A text that ends in the separator gets no empty last piece, while an empty text still gives
  // one empty piece, so the result is never empty.
  if (start < shown.size() || pieces.empty()) pieces.push_back(shown.substr(start));
  return pieces;
}

std::string app_copy_text(const compute::ResultRow& row) {
  return row.unit.empty() ? row.full : row.full + " " + row.unit;
}

}  // namespace qv::app
