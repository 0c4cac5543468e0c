// Home and the model overview: the notice card of a question that was not read, and the grid of a
// model's capabilities (its header card and one card per topic in one to three columns).
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/navigation.hpp"
#include "app/screen_layout.hpp"
#include "app/widgets.hpp"
#include "data/model_index.hpp"

namespace qv::app {
namespace {

void app_model_header_card(const data::IndexModel& model, const Palette& palette) {
  app_text_wrapped(app_upper(model.field), app_bold_font(11.5f), palette.muted);
  app_text_wrapped(model.display, app_bold_font(26.0f), palette.text);
  app_text_wrapped(model.summary, app_body_font(), palette.muted);
  app_text_wrapped(app_model_counts_text(model), app_body_font(), palette.accent);
}

// The topic's card content; the key of the capability clicked in this frame, if any.
std::optional<std::string> app_topic_card(const data::IndexTopic& topic, const Palette& palette) {
  app_text_wrapped(topic.name, app_bold_font(15.0f), palette.text);
  app_add_space(2.0f);
  std::optional<std::string> chosen;
  for (const auto& [key, title, kind] : topic.caps) {
    // One row per title: a row of its own wraps a title longer than the column.
    WrapRow row;
    if (row.link(title)) chosen = key;
  }
  return chosen;
}

}  // namespace

std::optional<SearchRow> app_notice_card(const Notice& notice, const Palette& palette) {
  app_text(std::string_view("Not read"), app_bold_font(14.5f), palette.text);
  app_text_wrapped(app_your_question_text(notice.question), app_italic_font(), palette.muted);
  app_text_wrapped(notice.message, app_body_font(), palette.error);
  if (notice.closest.empty()) return std::nullopt;
  std::optional<SearchRow> chosen;
  ImGui::PushID("notice");
  WrapRow row;
  row.text("Closest capabilities:", app_body_font(), palette.muted);
  for (const SearchRow& closest : notice.closest) {
    if (row.link(app_closest_label(closest))) chosen = closest;
  }
  ImGui::PopID();
  return chosen;
}

void app_capability_grid(AppState& state, const Palette& palette, std::string_view model_id) {
  const data::IndexModel* model = data::data_find_model(data::data_model_index(), model_id);
  if (model == nullptr) return;
  // The id may live in the screen that opening a capability replaces, so it is kept here.
  const std::string grid_model_id(model_id);

  app_card(palette, [&] { app_model_header_card(*model, palette); });

  const int columns = app_grid_columns(app_available_width());
  std::optional<std::string> chosen;
  const auto& topics = model->topics;
  for (std::size_t first = 0; first < topics.size(); first += static_cast<std::size_t>(columns)) {
    const int used = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(columns), topics.size() - first));
    ImGui::PushID(static_cast<int>(first));
    app_column_row(columns, used, [&](int i) {
      app_framed(app_card_style(palette), [&] {
        if (auto key = app_topic_card(topics[first + static_cast<std::size_t>(i)], palette)) chosen = std::move(key);
      });
    });
    ImGui::PopID();
    app_add_space(6.0f);
  }
  if (chosen) app_open_capability(state, grid_model_id, *chosen, true);
}

}  // namespace qv::app
