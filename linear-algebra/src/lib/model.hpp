// The installed model: the one process-wide Model (the engine pack read from the compiled-in
// document, its native_compute set to la_dispatch), built once on first use and immutable after.
#pragma once

#include <atomic>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pack/pack.hpp"

namespace qv::la {

// The Model is exactly the engine's Pack record, nothing added.
using Model = pack::Pack;

// A building that failed: the compiled-in pack did not load. message is "the bundled model data is
// valid: " followed by the reader's error in its debug form (quoted and escaped).
struct ModelBuildError {
  std::string message;
};

// How la_get_model and la_init_model stop the thread that found a broken pack. The accessor must
// hand back a reference, so it has no value to carry the failure in; instead it throws this one
// dedicated type, which every thread entry catches (and nothing else throws). Callers that would
// rather not rely on that take la_try_get_model, which never throws.
class ModelBuildFailure : public std::runtime_error {
 public:
  explicit ModelBuildFailure(const ModelBuildError& error) : std::runtime_error(error.message) {}
};

// A one-time-initialisation cell for a Model. States: not built, building (a thread runs the
// builder, the others wait on the condition variable), built (final: the published pointer is set
// and read with one acquire load, no lock) and failed, which is not remembered: the next caller,
// a woken waiter or a later one, runs the builder again. The builder runs without the lock held,
// so a waiter is never blocked behind anything but the building itself.
class ModelCell {
 public:
  using Builder = std::function<std::expected<Model, ModelBuildError>()>;

  explicit ModelCell(Builder builder) : builder_(std::move(builder)) {}
  ModelCell(const ModelCell&) = delete;
  ModelCell& operator=(const ModelCell&) = delete;

  // The built Model, building it in this thread or waiting for the thread that is building it.
  std::expected<std::reference_wrapper<const Model>, ModelBuildError> get();

  bool built() const noexcept { return published_.load(std::memory_order_acquire) != nullptr; }

 private:
  Builder builder_;
  std::atomic<const Model*> published_{nullptr};
  std::mutex mutex_;
  std::condition_variable finished_;
  bool building_ = false;       // guarded by mutex_
  std::optional<Model> model_;  // written once, under mutex_, before published_ is set
};

// The builder of the installed model from a pack document: pack_load, then native_compute set to
// la_dispatch. The process-wide cell runs it on the compiled-in document; tests hand it others.
std::expected<Model, ModelBuildError> la_build_model_from(std::string_view pack_text);

// The installed model, or the building's failure; never throws and never stops the program.
std::expected<std::reference_wrapper<const Model>, ModelBuildError> la_try_get_model();

// Returns once the installed model is built. On a broken compiled-in pack throws ModelBuildFailure
// (see above); every retry meets the same failure.
void la_init_model();

// The installed model, valid for the rest of the process (la_init_model first when unbuilt). The
// accessor slot of the desktop's table of installed models.
const Model& la_get_model();

}  // namespace qv::la
