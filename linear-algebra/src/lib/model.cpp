// The once-only building of the installed model and its accessors.
#include "lib/model.hpp"

#include <utility>

#include "installed_pack/installed_pack.hpp"
#include "lib/dispatch.hpp"
#include "platform/immortal.hpp"
#include "procedures/common/check.hpp"

namespace qv::la {

std::expected<std::reference_wrapper<const Model>, ModelBuildError> ModelCell::get() {
  if (const Model* model = published_.load(std::memory_order_acquire)) return std::cref(*model);
  std::unique_lock lock(mutex_);
  while (building_) finished_.wait(lock);
  if (const Model* model = published_.load(std::memory_order_relaxed)) return std::cref(*model);
  building_ = true;
  lock.unlock();

  // Whatever way the builder ends (a value, an error, an exception such as bad_alloc) the cell
  // leaves the building state and wakes the waiters, so that one of them can try again.
  struct EndBuilding {
    ModelCell& cell;
    std::unique_lock<std::mutex>& lock;
    ~EndBuilding() {
      if (!lock.owns_lock()) lock.lock();
      cell.building_ = false;
      cell.finished_.notify_all();
    }
  };
  EndBuilding end{*this, lock};
  std::expected<Model, ModelBuildError> built = builder_();
  lock.lock();
  if (!built) return std::unexpected(std::move(built.error()));
  model_.emplace(std::move(*built));
  published_.store(&*model_, std::memory_order_release);
  return std::cref(*model_);
}

std::expected<Model, ModelBuildError> la_build_model_from(std::string_view pack_text) {
  std::expected<pack::Pack, std::string> loaded = pack::pack_load(pack_text);
  if (!loaded) return std::unexpected(ModelBuildError{"the bundled model data is valid: " + py_text_fmt_debug(loaded.error())});
  loaded->native_compute = la_dispatch;
  return std::move(*loaded);
}

namespace {

ModelCell& installed_model_cell() {
  static platform::Immortal<ModelCell> installed([] { return la_build_model_from(installed_pack_text()); });
  return installed.get();
}

}  // namespace

std::expected<std::reference_wrapper<const Model>, ModelBuildError> la_try_get_model() {
  return installed_model_cell().get();
}

void la_init_model() { (void)la_get_model(); }

const Model& la_get_model() {
  auto model = la_try_get_model();
  if (!model) throw ModelBuildFailure(model.error());
  return model->get();
}

}  // namespace qv::la
