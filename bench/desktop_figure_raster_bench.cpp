// What one figure costs on a worker: the figure builder's Karnaugh map document (text, cells and
// greys) rasterised at the workers' scale 2.0, light and dark, on a new thread, and its sanitising
// alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "compute/raster.hpp"

namespace {

std::string figure_document() {
  std::ifstream in(QV_FIGURE_DOCUMENT, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_RasteriseFigure(benchmark::State& state) {
  const std::string svg = figure_document();
  const bool dark = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(qv::compute::compute_rasterise_figure(svg, dark, 2.0f));
}
BENCHMARK(BM_RasteriseFigure)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each computation runs on a new worker thread, whose first figure also sets up that thread's text
// layout caches.
void BM_RasteriseFigureOnANewThread(benchmark::State& state) {
  const std::string svg = figure_document();
  for (auto _ : state) {
    std::thread worker([&] { benchmark::DoNotOptimize(qv::compute::compute_rasterise_figure(svg, false, 2.0f)); });
    worker.join();
  }
}
BENCHMARK(BM_RasteriseFigureOnANewThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SanitiseFigure(benchmark::State& state) {
  const std::string svg = figure_document();
  for (auto _ : state) benchmark::DoNotOptimize(qv::compute::compute_sanitise_figure_svg(svg));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(svg.size()));
}
BENCHMARK(BM_SanitiseFigure);

}  // namespace
