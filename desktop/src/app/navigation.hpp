// Moving between screens and running computations away from the UI thread: opening a capability
// with its worked example, submitting a typed question and applying its reading, starting a
// computation, the compute worker, the warm-up thread and the intake of the workers' answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/launch.hpp"
#include "app/state.hpp"

namespace qv::app {

// Opens key of model_id on a new capability screen prefilled with its worked example; with run_now
// its computation starts at once. A model other than "linear_algebra" or a key the pack does not
// have leaves the screen as it was.
void app_open_capability(AppState& state, std::string_view model_id, std::string_view key, bool run_now);

// Routes the trimmed ask-box text; a blank question does nothing.
void app_submit_question(AppState& state);

// Opens (model_id, key) and applies the stored route's reading to its form.
void app_apply_routed_question(AppState& state, std::string_view model_id, std::string_view key);

// The form part of applying a reading: takes the route's target when the form offers a choice of
// target and has that row; then every row but the target takes the read value (and the read unit,
// unless the row is a pure number: kind_unit "" or "1"), or is emptied when nothing was read for
// it. Returns how many rows besides the target had a read value.
std::size_t app_fill_routed_form(data::ComputeRequest& request, const Route& route);

// The first required row besides the target whose value is blank after trimming white space.
const data::FormInput* app_first_blank_input(const data::ComputeRequest& request);

// Starts a computation of the current capability screen (nothing on another screen): the generation
// advances, the screen turns busy and a detached worker computes a copy of the form.
void app_start_compute(AppState& state);

// Goes back to Home: the capability screen (if any) is discarded and the stored route forgotten.
// The notice stays.
void app_go_home(AppState& state);

// The theme at start-up: exactly "dark" or "light" decide; any other text, or none, keeps the
// toolkit's own default.
bool app_choose_dark(const std::optional<std::string>& theme, bool toolkit_default_dark);

// The launch options' screen before the first frame: "--ask" is put in the ask box and submitted
// (and "--open" is then ignored); otherwise "--open" split at its first "/" opens the capability
// and computes it, or with an empty capability part the model overview. Anything else leaves Home.
void app_apply_launch(AppState& state, const LaunchOptions& options);

// What a compute worker owns.
struct ComputeJob {
  ResultSender result_tx;
  data::ComputeRequest request;
  const data::InstalledModel* model = nullptr;
  GuiContextHandle context;
  std::uint64_t generation = 0;
  bool dark = false;
};

// The compute bridge over an entry of the installed-model table (the worker's and the self-test's
// one way in). Never throws.
compute::ComputeResult app_compute_request(const data::InstalledModel& model, const data::ComputeRequest& request);

// The answer a computation gets when it failed internally or never started: outcome
// "INTERNAL_ERROR", the plain message, nothing else.
compute::ComputedAnswer app_internal_error_answer(std::string message);

// The body of a compute thread. Never throws: an internal failure still sends an INTERNAL_ERROR
// answer, so the screen never stays busy.
void compute_worker(ComputeJob job) noexcept;

// The body of the warm-up thread: builds the model and the question reader's index.
void app_warm_up() noexcept;

// What the restyle thread owns: copies of the shown figures (texts copied, images shared), the
// generation current at the theme switch and the new theme.
struct RestyleJob {
  std::vector<compute::FigureImage> figures;
  ResultSender result_tx;
  GuiContextHandle context;
  std::uint64_t generation = 0;
  bool dark = false;
};

// The body of the restyle thread: every figure rasterised again for the job's theme at scale 2 (a
// figure that fails keeps no image), one RestyledFigures message, then a repaint request.
void app_restyle_figures(RestyleJob job) noexcept;

// After the theme switch has set state.dark: on a capability screen whose figures were drawn for
// the other theme, starts the restyle thread. True when a thread was started; a thread that cannot
// start changes nothing (the figures keep their old colours).
bool app_start_restyle(AppState& state);

// Applies every waiting message of the result channel, in arrival order, to the capability screen
// when its generation is current; every other message is dropped. Textures are made through the
// state's GUI context.
void app_take_messages(AppState& state);

// Starts body on a detached, unnamed thread with a 64 MiB stack. False when the thread could not be
// started (body is then dropped without running). The body must not throw.
bool app_spawn_detached(std::function<void()> body);

// How app_start_compute and app_start_restyle start their threads: app_spawn_detached unless
// replaced (tests replace it to see a thread that cannot start). Returns the previous starter.
using ThreadStarter = bool (*)(std::function<void()> body);
ThreadStarter app_set_thread_starter(ThreadStarter starter);

// Starts body with the starter in use; false when it could not start.
bool app_start_thread(std::function<void()> body);

// The keyboard decisions of one frame, taken before any panel is drawn.
struct FrameKeys {
  bool ctrl_k = false;         // a Ctrl+K press was consumed this frame
  bool ctrl_enter = false;     // a Ctrl+Enter press was consumed this frame
  bool enter_pressed = false;  // a plain Enter press (any modifiers, repeats included) reached the frame
  bool widget_focused = false;  // a widget held keyboard focus as the previous frame left it
};

struct KeyActions {
  bool focus_search = false;
  bool start_compute = false;

  bool operator==(const KeyActions&) const = default;
};

KeyActions app_key_actions(const FrameKeys& keys, bool capability_screen);

}  // namespace qv::app
