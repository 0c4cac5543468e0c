// What the window does between Compute and the answer shown, without the window: the worked-example
// form of a capability, the compute bridge and the figures, as one compute worker runs them; and the
// same through a real detached worker and the result channel, as the screen receives it.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "app/navigation.hpp"
#include "app/state.hpp"
#include "compute/compute.hpp"
#include "compute/presentation.hpp"
#include "data/example_inputs.hpp"
#include "data/installed_model.hpp"

namespace {

void BM_WorkerPath(benchmark::State& state, const char* key) {
  const qv::data::InstalledModel& model = qv::data::data_installed_linear_algebra();
  const std::optional<qv::data::ComputeRequest> request = qv::data::data_example_inputs(key);
  if (!request) {
    state.SkipWithError("no worked example");
    return;
  }
  for (auto _ : state) {
    qv::compute::ComputeResult result = qv::compute::compute_request(model, *request);
    if (!result.solved) {
      state.SkipWithError("worked example not solved");
      return;
    }
    auto figures = qv::compute::compute_figures(model.get_model(), result.request_text, false, 2.0);
    benchmark::DoNotOptimize(figures);
  }
}
BENCHMARK_CAPTURE(BM_WorkerPath, matrix_inverse, "matrix_inverse");
BENCHMARK_CAPTURE(BM_WorkerPath, determinant_2x2, "determinant_2x2");

// A repaint request is all the worker asks of the GUI here.
class QuietGui final : public qv::app::GuiContext {
 public:
  void request_repaint() override {}
  std::unique_ptr<qv::app::GuiTexture> upload_texture(const qv::compute::FigureRaster&, std::string_view) override {
    return nullptr;
  }
};

// From the Compute press (app_start_compute) to the answer applied on the screen.
void BM_ComputeToAnswer(benchmark::State& state) {
  auto [tx, rx] = qv::app::make_result_channel();
  qv::app::AppState app(std::move(tx), std::move(rx), std::make_shared<QuietGui>());
  qv::app::app_open_capability(app, "linear_algebra", "matrix_inverse", false);
  if (app.capability() == nullptr) {
    state.SkipWithError("matrix_inverse did not open");
    return;
  }
  for (auto _ : state) {
    qv::app::app_start_compute(app);
    while (app.capability()->busy) {
      qv::app::app_take_messages(app);
      std::this_thread::yield();
    }
  }
  if (!app.capability()->answer || !app.capability()->answer->solved) state.SkipWithError("not solved");
}
BENCHMARK(BM_ComputeToAnswer)->UseRealTime();

}  // namespace
