// Moving between screens and running computations away from the UI thread: opening a capability
// with its worked example, submitting a typed question and applying its reading, starting a
// computation, the compute worker, the warm-up thread and the intake of the workers' answers.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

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

// Starts a computation of the current capability screen (nothing on another screen): the generation
// advances, the screen turns busy and a detached worker computes a copy of the form.
void app_start_compute(AppState& state);

// Goes back to Home: the capability screen (if any) is discarded and the stored route forgotten.
void app_go_home(AppState& state);

// What a compute worker owns.
struct ComputeJob {
  ResultSender result_tx;
  compute::ComputeRequest request;
  const data::InstalledModel* model = nullptr;
  GuiContextHandle context;
  std::uint64_t generation = 0;
  bool dark = false;
};

// The body of a compute thread. Never throws: an internal failure still sends an INTERNAL_ERROR
// answer, so the screen never stays busy.
void compute_worker(ComputeJob job) noexcept;

// The body of the warm-up thread: builds the model and the question reader's index.
void app_warm_up() noexcept;

// Applies every waiting message of the result channel, in arrival order, to the capability screen
// when its generation is current; every other message is dropped. Textures are made through the
// state's GUI context.
void app_take_messages(AppState& state);

// Starts body on a detached, unnamed thread with a 64 MiB stack. False when the thread could not be
// started (body is then dropped without running). The body must not throw.
bool app_spawn_detached(std::function<void()> body);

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
