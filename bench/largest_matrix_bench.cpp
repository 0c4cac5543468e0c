// engine_solve_json for the largest matrix that the five capabilities without a size limit of their
// own accept (250,000 entries): the time of the whole request, from its JSON text to the Outcome's,
// and its peak memory. Two kinds of entries: short decimals ("12.375") and 17-digit floats spread
// over the whole exponent range ("-4.940656458412465e-297"), the worst case for exact arithmetic.
//
// The memory counters come from this program started afresh for the one request, which it solves
// once: peak_MB is that process's peak resident size (the model and the request text included) and
// solve_MB how far the solve raised it. Linux only (/proc); elsewhere both read 0.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "lib/model.hpp"
#include "lib/solve_json.hpp"
#include "num/float_text.hpp"

namespace {

// The short form: thousandths in [-99.999, 99.999]; the long form: the repr of a double with 17
// significant digits and a decimal exponent drawn from [-300, 300]. The raw mt19937 words are
// reduced by hand so that every build times the same matrices.
std::string entry_text(std::mt19937_64& generator, bool long_form) {
  if (!long_form) {
    const std::int64_t thousandths = static_cast<std::int64_t>(generator() % 199999u) - 99999;
    return qv::num::num_json_float_text(static_cast<double>(thousandths) / 1000.0);
  }
  std::string digits = (generator() % 2 == 0) ? "-" : "";
  digits += std::to_string(1 + generator() % 9) + ".";
  for (int i = 0; i < 16; ++i) digits += static_cast<char>('0' + generator() % 10);
  digits += "e" + std::to_string(static_cast<int>(generator() % 601) - 300);
  return qv::num::num_json_float_text(std::stod(digits));
}

std::string matrix_json(std::size_t rows, std::size_t columns, bool long_form, std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::string text = "[";
  for (std::size_t i = 0; i < rows; ++i) {
    text += i == 0 ? "[" : ",[";
    for (std::size_t j = 0; j < columns; ++j) {
      if (j > 0) text += ',';
      text += entry_text(generator, long_form);
    }
    text += ']';
  }
  return text + "]";
}

// A line "Name:   1234 kB" of /proc/self/status, in kB; 0 when it cannot be read.
long status_kb(std::string_view name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name)) return std::stol(line.substr(name.size()));
  }
  return 0;
}

struct Memory {
  double peak_mb = 0.0;
  double solve_mb = 0.0;
};

std::string request_for(std::string_view key, std::size_t rows, std::size_t columns, bool long_form) {
  std::string inputs = R"({"A": )" + matrix_json(rows, columns, long_form, 1u);
  if (key == "matrix_addition" || key == "matrix_subtraction")
    inputs += R"(, "B": )" + matrix_json(rows, columns, long_form, 2u);
  if (key == "scalar_matrix_multiplication") inputs += R"(, "k": -2.75)";
  return R"({"key": ")" + std::string(key) + R"(", "inputs": )" + inputs + "}}";
}

constexpr const char* kMeasureVariable = "QV_LARGEST_MATRIX_MEASURE";

// The measuring run: this program started again with kMeasureVariable set to "key rows columns
// form" builds that request, solves it once and writes "peak before" (kB) on standard output.
// A fresh process, so that no heap left over from earlier benchmarks hides what the solve takes.
[[maybe_unused]] const bool kMeasuringRun = [] {
  const char* spec = std::getenv(kMeasureVariable);
  if (spec == nullptr) return false;
  std::istringstream fields(spec);
  std::string key;
  std::size_t rows = 0, columns = 0;
  int long_form = 0;
  fields >> key >> rows >> columns >> long_form;
  const qv::la::Model& model = qv::la::la_get_model();
  const std::string request = request_for(key, rows, columns, long_form != 0);
  const long before = status_kb("VmRSS:");
  const std::string outcome = qv::la::engine_solve_json(model, request);
  benchmark::DoNotOptimize(outcome);
  std::printf("%ld %ld\n", status_kb("VmHWM:"), before);
  std::fflush(stdout);
  std::_Exit(0);
}();

Memory measure_in_fresh_process(std::string_view key, std::size_t rows, std::size_t columns, bool long_form) {
  const std::string spec =
      std::string(key) + " " + std::to_string(rows) + " " + std::to_string(columns) + " " + (long_form ? "1" : "0");
  // The shell that popen starts would read /proc/self/exe as itself: the path is resolved here.
  std::error_code error;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return {};
  const std::string command = std::string(kMeasureVariable) + "='" + spec + "' '" + program + "'";
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return {};
  long peak = 0, before = 0;
  const bool read_back = std::fscanf(child, "%ld %ld", &peak, &before) == 2;
  pclose(child);
  if (!read_back) return {};
  return {static_cast<double>(peak) / 1024.0, static_cast<double>(peak - before) / 1024.0};
}

void run(benchmark::State& state, std::string_view key, std::size_t rows, std::size_t columns, bool long_form) {
  const qv::la::Model& model = qv::la::la_get_model();
  const std::string request = request_for(key, rows, columns, long_form);
  const Memory memory = measure_in_fresh_process(key, rows, columns, long_form);
  const std::string first = qv::la::engine_solve_json(model, request);
  if (!first.starts_with(R"({"outcome":"SOLVED")")) {
    state.SkipWithError(first.substr(0, 200).c_str());
    return;
  }
  for (auto _ : state) {
    std::string outcome = qv::la::engine_solve_json(model, request);
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["peak_MB"] = memory.peak_mb;
  state.counters["solve_MB"] = memory.solve_mb;
  state.SetLabel(std::to_string(request.size() / 1000) + " kB request");
}

void BM_Largest(benchmark::State& state, std::string_view key, std::size_t rows, std::size_t columns, bool long_form) {
  run(state, key, rows, columns, long_form);
}

constexpr bool kShort = false;
constexpr bool kLong = true;

#define QV_LARGEST(name, key, rows, columns)                                                                  \
  BENCHMARK_CAPTURE(BM_Largest, name##_short, key, rows, columns, kShort)->Unit(benchmark::kMillisecond)->Iterations(3); \
  BENCHMARK_CAPTURE(BM_Largest, name##_long, key, rows, columns, kLong)->Unit(benchmark::kMillisecond)->Iterations(3)

QV_LARGEST(transpose_500x500, "matrix_transpose", 500, 500);
QV_LARGEST(transpose_1x250000, "matrix_transpose", 1, 250000);
QV_LARGEST(trace_500x500, "matrix_trace", 500, 500);
QV_LARGEST(addition_500x500, "matrix_addition", 500, 500);
QV_LARGEST(subtraction_500x500, "matrix_subtraction", 500, 500);
QV_LARGEST(scalar_multiple_500x500, "scalar_matrix_multiplication", 500, 500);

}  // namespace
