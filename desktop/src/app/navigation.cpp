// Moving between screens: opening a capability with its worked example, going Home, submitting a
// question and applying its reading to the form, and starting the compute and restyle threads.
#include "app/navigation.hpp"

#include <algorithm>

#include "app/route.hpp"
#include "data/example_inputs.hpp"
#include "data/installed_model.hpp"
#include "data/model_index.hpp"
#include "lib/model.hpp"
#include "unicode/unicode.hpp"

namespace qv::app {
namespace {

bool is_blank(std::string_view text) { return unicode::unicode_trim_white_space(text).empty(); }

std::string title_from_key(std::string_view key) {
  std::string title(key);
  std::ranges::replace(title, '_', ' ');
  return title;
}

std::string topic_of(std::string_view model_id, std::string_view key) {
  const data::IndexModel* model = data::data_find_model(data::data_model_index(), model_id);
  if (model == nullptr) return {};
  const std::optional<data::IndexCapability> listed = data::data_find_capability(*model, key);
  return listed ? listed->topic->name : std::string();
}

// Opens the screen; false when the model or the key is not installed (the screen stays).
bool open_capability_screen(AppState& state, std::string_view model_id, std::string_view key) {
  if (model_id != data::kInstalledModelId) return false;
  std::optional<data::ComputeRequest> request;
  try {
    request = data::data_example_inputs(key);
  } catch (const la::ModelBuildFailure&) {
    // A pack that does not build has no forms; the screen stays as it was.
  }
  if (!request) return false;
  const std::optional<std::size_t> position = data::data_installed_position(model_id);
  const data::CapData* cap_data = position ? data::data_model_document(*position).find_cap(key) : nullptr;
  CapabilityScreen screen;
  screen.key = std::string(key);
  screen.title = cap_data != nullptr ? cap_data->name : title_from_key(key);
  screen.topic = topic_of(model_id, key);
  screen.request = std::move(*request);
  screen.model = &data::data_installed_linear_algebra();
  screen.cap_data = cap_data;
  screen.figures_dark = state.dark;
  state.screen = std::move(screen);
  // Differs from the text, where only a start advanced the generation: an answer still running for
  // the previous screen would otherwise carry the current generation and land on this one.
  ++state.generation;
  state.reveal = ModelCapability{std::string(model_id), std::string(key)};
  state.routed_capability.reset();
  state.scroll_to_top = true;
  return true;
}

const RouteInput* find_input(const Route& route, std::string_view symbol) {
  const auto it = std::ranges::find(route.inputs, symbol, &RouteInput::symbol);
  return it == route.inputs.end() ? nullptr : &*it;
}

bool is_target(const std::optional<std::string>& target, std::string_view symbol) { return target == symbol; }

std::optional<std::string> routed_target(const data::ComputeRequest& request, const Route& route) {
  if (request.is_relation && route.target &&
      std::ranges::any_of(request.rows, [&](const data::FormInput& row) { return row.symbol == *route.target; }))
    return route.target;
  return request.target;
}

bool any_input_read(const data::ComputeRequest& request, const Route& route) {
  const std::optional<std::string> target = routed_target(request, route);
  return std::ranges::any_of(request.rows, [&](const data::FormInput& row) {
    return !is_target(target, row.symbol) && find_input(route, row.symbol) != nullptr;
  });
}

}  // namespace

std::size_t app_fill_routed_form(data::ComputeRequest& request, const Route& route) {
  request.target = routed_target(request, route);
  std::size_t read = 0;
  for (data::FormInput& row : request.rows) {
    if (is_target(request.target, row.symbol)) continue;
    if (const RouteInput* input = find_input(route, row.symbol)) {
      ++read;
      row.value_text = input->value;
      // A pure number takes no unit: a unit read beside it is not copied.
      if (!row.kind_unit.empty() && row.kind_unit != "1") row.unit_text = input->unit;
    } else {
      // The worked example's value is dropped; its unit stays.
      row.value_text.clear();
    }
  }
  return read;
}

const data::FormInput* app_first_blank_input(const data::ComputeRequest& request) {
  const auto blank = std::ranges::find_if(request.rows, [&](const data::FormInput& row) {
    return row.required && !is_target(request.target, row.symbol) && is_blank(row.value_text);
  });
  return blank == request.rows.end() ? nullptr : &*blank;
}

void app_open_capability(AppState& state, std::string_view model_id, std::string_view key, bool run_now) {
  if (open_capability_screen(state, model_id, key) && run_now) app_start_compute(state);
}

void app_go_home(AppState& state) {
  state.screen = HomeScreen{};
  state.route.reset();
  // As on opening a capability: an answer still running is made stale (see open_capability_screen).
  ++state.generation;
}

void app_submit_question(AppState& state) {
  const std::string_view question = unicode::unicode_trim_white_space(state.question);
  if (question.empty()) return;
  RouteResult result = route_question(question);
  if (Route* route = std::get_if<Route>(&result)) {
    state.notice.reset();
    const std::string model_id = route->row.model_id;
    const std::string key = route->row.key;
    state.route = std::move(*route);
    app_apply_routed_question(state, model_id, key);
  } else {
    state.route.reset();
    state.notice = std::move(std::get<Notice>(result));
  }
}

void app_apply_routed_question(AppState& state, std::string_view model_id, std::string_view key) {
  if (!state.route) {
    app_open_capability(state, model_id, key, true);
    return;
  }
  const Route route = *state.route;
  const bool same = route.row.model_id == model_id && route.row.key == key;
  // Stops when the opening failed: the text goes on to the current screen, which would then be an
  // earlier capability's form filled with this reading.
  if (!open_capability_screen(state, model_id, key)) return;
  state.routed_capability = ModelCapability{std::string(model_id), std::string(key)};
  data::ComputeRequest& request = state.capability()->request;
  request.target = routed_target(request, route);
  // The worked example stays whole when another capability of the same reading reads nothing.
  if (!same && !any_input_read(request, route)) {
    app_start_compute(state);
    return;
  }
  app_fill_routed_form(request, route);
  const data::FormInput* blank = app_first_blank_input(request);
  const bool has_blank = blank != nullptr;

  if ((same && route.answered) || (!same && !has_blank)) {
    app_start_compute(state);
    return;
  }
  if (same && !route.needs.empty())
    state.missing_input = route.needs.front();
  else if (has_blank)
    state.missing_input = blank->symbol;
  else
    state.missing_input.reset();
}

void app_start_compute(AppState& state) {
  CapabilityScreen* screen = state.capability();
  if (screen == nullptr) return;
  ++state.generation;
  screen->busy = true;
  ComputeJob job{.result_tx = state.result_tx,
                 .request = screen->request,
                 .model = screen->model,
                 .context = state.context,
                 .generation = state.generation,
                 .dark = state.dark};
  if (app_start_thread([job = std::move(job)]() mutable { compute_worker(std::move(job)); })) return;
  // Differs from the text, where a worker that cannot start leaves the screen busy until a later
  // computation answers: the answer is sent here instead, with this start's generation.
  static_cast<void>(state.result_tx.send(AnswerMessage{
      .answer = app_internal_error_answer("the computation could not be started: no thread is available"),
      .solved = false,
      .request_text = {},
      .figures = {},
      .generation = state.generation,
      .dark = state.dark}));
  if (state.context) state.context->request_repaint();
}

bool app_start_restyle(AppState& state) {
  const CapabilityScreen* screen = state.capability();
  if (screen == nullptr || screen->figures.empty() || screen->figures_dark == state.dark) return false;
  RestyleJob job{.figures = {}, .result_tx = state.result_tx, .context = state.context,
                 .generation = state.generation, .dark = state.dark};
  job.figures.reserve(screen->figures.size());
  for (const ShownFigure& shown : screen->figures) job.figures.push_back(shown.figure);
  return app_start_thread([job = std::move(job)]() mutable { app_restyle_figures(std::move(job)); });
}

}  // namespace qv::app
