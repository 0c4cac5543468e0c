// The exact elimination side by side: per request through the engine's JSON entry (what qv-solve
// does for a line: compute and check) for determinant, matrix_inverse and matrix_rank, the same
// algorithm on CPython's fractions.Fraction (fraction_elimination.py beside this file, run once per
// figure), and FLINT's fmpq_mat doing the same work where FLINT is installed. All three work on the
// same 20 deterministic n x n matrices of 3-decimal entries, for n = 4, 8 and 10; at kernel level
// (the exact kernels on Fractions, the script's kernels, fmpq_mat alone) also for n = 16 and 20.
// The engine's figures also for the same matrices typed with "e-300" and "e300" (/e-300, /e300):
// scaled as a whole by a power of ten, a matrix should cost about what the unscaled one costs.
// Compare the figures of one run with each other: the machines are shared and noisy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/model.hpp"
#include "lib/solve_json.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "py/records.hpp"

#ifdef QV_HAVE_FLINT
#include <flint/fmpq.h>
#include <flint/fmpq_mat.h>
#endif

namespace {

constexpr int kMatrices = 20;
constexpr std::string_view kKeys[] = {"determinant", "matrix_inverse", "matrix_rank"};
// The powers of ten of the scaled figures.
constexpr int kExponents[] = {-300, 300};

// Entry (i, j) of matrix m in thousandths, in [-9999, 9999]: raw mt19937_64 words (fixed by the
// standard, unlike its distributions), so every build and the script see the same matrices.
using Thousandths = std::vector<std::vector<std::int64_t>>;
std::vector<Thousandths> matrices(int n) {
  std::vector<Thousandths> out;
  for (int m = 0; m < kMatrices; ++m) {
    std::mt19937_64 random(20261215u + static_cast<std::uint64_t>(1000 * n + m));
    Thousandths a(n, std::vector<std::int64_t>(n));
    for (auto& row : a)
      for (auto& x : row) x = static_cast<std::int64_t>(random() % 19999) - 9999;
    out.push_back(std::move(a));
  }
  return out;
}

// The entry as typed, with the exponent "e<exponent>" unless that is 0.
std::string decimal_text(std::int64_t thousandths, int exponent = 0) {
  const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%lld.%03lld", thousandths < 0 ? "-" : "", static_cast<long long>(magnitude / 1000),
                static_cast<long long>(magnitude % 1000));
  std::string text = buffer;
  if (exponent != 0) text += "e" + std::to_string(exponent);
  return text;
}

// "[[e, ...], ...]", with each entry quoted when `quoted` (the script's JSON line).
std::string matrix_text(const Thousandths& a, bool quoted, int exponent = 0) {
  std::string text = "[";
  for (std::size_t i = 0; i < a.size(); ++i) {
    text += i == 0 ? "[" : ", [";
    for (std::size_t j = 0; j < a[i].size(); ++j) {
      if (j > 0) text += ", ";
      const std::string entry = decimal_text(a[i][j], exponent);
      text += quoted ? "\"" + entry + "\"" : entry;
    }
    text += "]";
  }
  return text + "]";
}

// ---- the engine ---------------------------------------------------------------------------------

void BM_Request(benchmark::State& state, std::string_view key, int exponent) {
  const qv::la::Model& model = qv::la::la_get_model();
  std::vector<std::string> requests;
  for (const Thousandths& a : matrices(static_cast<int>(state.range(0))))
    requests.push_back(std::string(R"({"key": ")") + std::string(key) + R"(", "inputs": {"A": ")" +
                       matrix_text(a, false, exponent) + R"("}, "target": null})");
  for (const std::string& request : requests)
    if (!qv::la::engine_solve_json(model, request).starts_with(R"({"outcome":"SOLVED")")) {
      state.SkipWithError("a request did not solve");
      return;
    }
  std::size_t next = 0;
  for (auto _ : state) {
    std::string outcome = qv::la::engine_solve_json(model, requests[next]);
    benchmark::DoNotOptimize(outcome);
    next = (next + 1) % requests.size();
  }
}

// The matrix of Fractions a / 1000 times 10^exponent.
qv::py::Value fraction_matrix(const Thousandths& a, int exponent = 0) {
  qv::py::Mpz power;
  mpz_ui_pow_ui(power.get(), 10, static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
  std::vector<qv::py::Value> rows;
  for (const auto& row : a) {
    std::vector<qv::py::Value> entries;
    for (std::int64_t x : row) {
      qv::py::Mpz n(x), d(1000);
      mpz_mul(exponent < 0 ? d.get() : n.get(), exponent < 0 ? d.get() : n.get(), power.get());
      entries.push_back(qv::py::make_fraction(qv::py::Rational::from_parts(n.get(), d.get())));
    }
    rows.push_back(qv::py::make_list(std::move(entries)));
  }
  return qv::py::make_list(std::move(rows));
}

void BM_Kernel(benchmark::State& state, std::string_view key, int exponent) {
  std::vector<qv::py::Value> inputs;
  for (const Thousandths& a : matrices(static_cast<int>(state.range(0)))) inputs.push_back(fraction_matrix(a, exponent));
  auto kernel = key == "determinant"      ? qv::la::la_compute_determinant
                : key == "matrix_inverse" ? qv::la::la_invert_matrix
                                          : qv::la::la_compute_rank;
  std::size_t next = 0;
  for (auto _ : state) {
    auto result = kernel(inputs[next]);
    if (!result) state.SkipWithError("the kernel failed");
    benchmark::DoNotOptimize(result);
    next = (next + 1) % inputs.size();
  }
}

// ---- CPython ------------------------------------------------------------------------------------

// The script's seconds per call for each key, run once per (mode, n); empty when python3 or the
// script cannot be run.
std::map<std::string, double> cpython_seconds(const std::string& mode, int n) {
  static std::map<std::string, std::map<std::string, double>> cache;
  const std::string tag = mode + std::to_string(n);
  if (auto found = cache.find(tag); found != cache.end()) return found->second;
  const std::string input = "exact_elimination_bench_" + tag + ".jsonl";
  {
    std::ofstream file(input);
    for (const Thousandths& a : matrices(n)) file << matrix_text(a, true) << '\n';
  }
  const std::string command = "python3 " QV_BENCH_SOURCE_DIR "/fraction_elimination.py " + mode + " 3 < " + input;
  std::map<std::string, double> seconds;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char name[64];
    double value = 0;
    while (std::fscanf(pipe, "%63s %lf", name, &value) == 2) seconds[name] = value;
    pclose(pipe);
  }
  std::remove(input.c_str());
  return cache[tag] = seconds;
}

void BM_CPython(benchmark::State& state, std::string_view key, const char* mode) {
  const auto seconds = cpython_seconds(mode, static_cast<int>(state.range(0)));
  const auto found = seconds.find(std::string(key));
  if (found == seconds.end()) {
    state.SkipWithError("python3 with fraction_elimination.py is not available");
    return;
  }
  for (auto _ : state) state.SetIterationTime(found->second);
}

// ---- FLINT --------------------------------------------------------------------------------------

#ifdef QV_HAVE_FLINT
// An fmpq_mat read from the decimal texts, as a request reads its matrix.
struct FlintMatrix {
  explicit FlintMatrix(const std::vector<std::string>& texts, int n) {
    fmpq_mat_init(m, n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const std::string& t = texts[static_cast<std::size_t>(i * n + j)];
        // "-d.ddd" is the integer of its digits over 1000.
        std::string digits;
        for (char c : t)
          if (c != '.') digits += c;
        fmpq_set_si(fmpq_mat_entry(m, i, j), std::strtol(digits.c_str(), nullptr, 10), 1000);
      }
  }
  ~FlintMatrix() { fmpq_mat_clear(m); }
  fmpq_mat_t m;
};

double flint_double(const fmpq_t q) {
  mpq_t x;
  mpq_init(x);
  fmpq_get_mpq(x, q);
  const double d = mpq_get_d(x);
  mpq_clear(x);
  return d;
}

// The request's work on fmpq_mat: the compute and the same check (the determinant and the rank
// recomputed from the texts, the inverse multiplied by A on both sides in doubles).
void flint_request(std::string_view key, const std::vector<std::string>& texts, int n) {
  const int passes = key != "matrix_inverse" ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    FlintMatrix a(texts, n);
    if (key == "determinant") {
      fmpq_t d;
      fmpq_init(d);
      fmpq_mat_det(d, a.m);
      benchmark::DoNotOptimize(flint_double(d));
      fmpq_clear(d);
    } else if (key == "matrix_rank") {
      // FLINT's rank of a rational matrix is the pivot count of its reduced form, as here.
      fmpq_mat_t reduced;
      fmpq_mat_init(reduced, n, n);
      benchmark::DoNotOptimize(fmpq_mat_rref(reduced, a.m));
      fmpq_mat_clear(reduced);
    } else {
      fmpq_mat_t inverse;
      fmpq_mat_init(inverse, n, n);
      fmpq_mat_inv(inverse, a.m);
      std::vector<double> x(static_cast<std::size_t>(n * n)), av(x.size());
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          x[static_cast<std::size_t>(i * n + j)] = flint_double(fmpq_mat_entry(inverse, i, j));
          av[static_cast<std::size_t>(i * n + j)] = std::strtod(texts[static_cast<std::size_t>(i * n + j)].c_str(), nullptr);
        }
      fmpq_mat_clear(inverse);
      double sum = 0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          for (int k = 0; k < n; ++k)
            sum += av[static_cast<std::size_t>(i * n + k)] * x[static_cast<std::size_t>(k * n + j)] +
                   x[static_cast<std::size_t>(i * n + k)] * av[static_cast<std::size_t>(k * n + j)];
      benchmark::DoNotOptimize(sum);
    }
  }
}

void BM_Flint(benchmark::State& state, std::string_view key, bool request) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::vector<std::string>> inputs;
  for (const Thousandths& a : matrices(n)) {
    std::vector<std::string> texts;
    for (const auto& row : a)
      for (std::int64_t x : row) texts.push_back(decimal_text(x));
    inputs.push_back(std::move(texts));
  }
  std::size_t next = 0;
  if (request) {
    for (auto _ : state) {
      flint_request(key, inputs[next], n);
      next = (next + 1) % inputs.size();
    }
    return;
  }
  // The kernel alone, on matrices read beforehand.
  std::vector<std::unique_ptr<FlintMatrix>> read;
  for (const auto& texts : inputs) read.push_back(std::make_unique<FlintMatrix>(texts, n));
  fmpq_t d;
  fmpq_init(d);
  fmpq_mat_t inverse;  // the inverse, or the reduced form for the rank
  fmpq_mat_init(inverse, n, n);
  for (auto _ : state) {
    const FlintMatrix& a = *read[next];
    if (key == "determinant") fmpq_mat_det(d, a.m);
    else if (key == "matrix_rank") benchmark::DoNotOptimize(fmpq_mat_rref(inverse, a.m));
    else fmpq_mat_inv(inverse, a.m);
    next = (next + 1) % read.size();
  }
  fmpq_mat_clear(inverse);
  fmpq_clear(d);
}
#else
void BM_Flint(benchmark::State& state, std::string_view, bool) { state.SkipWithError("FLINT is not installed"); }
#endif

// Requests for n = 4, 8, 10 (the capabilities' limit); kernels also for 16 and 20.
void request_sizes(benchmark::internal::Benchmark* b) { b->Arg(4)->Arg(8)->Arg(10)->Unit(benchmark::kMicrosecond); }
void kernel_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(4)->Arg(8)->Arg(10)->Arg(16)->Arg(20)->Unit(benchmark::kMicrosecond);
}

const bool registered = [] {
  for (std::string_view key : kKeys) {
    const std::string name(key);
    benchmark::RegisterBenchmark(("Request/" + name).c_str(), BM_Request, key, 0)->Apply(request_sizes);
    // The determinant of a 10 x 10 at 1e300 is beyond the doubles, a refusal of its own.
    if (key != "determinant")
      for (int exponent : kExponents)
        benchmark::RegisterBenchmark(("Request/" + name + "/e" + std::to_string(exponent)).c_str(), BM_Request, key,
                                     exponent)
            ->Apply(request_sizes);
    benchmark::RegisterBenchmark(("CPythonRequest/" + name).c_str(), BM_CPython, key, "requests")
        ->Apply(request_sizes)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark(("FlintRequest/" + name).c_str(), BM_Flint, key, true)->Apply(request_sizes);
  }
  for (std::string_view key : kKeys) {
    const std::string name(key);
    benchmark::RegisterBenchmark(("Kernel/" + name).c_str(), BM_Kernel, key, 0)->Apply(kernel_sizes);
    for (int exponent : kExponents)
      benchmark::RegisterBenchmark(("Kernel/" + name + "/e" + std::to_string(exponent)).c_str(), BM_Kernel, key, exponent)
          ->Apply(kernel_sizes);
    benchmark::RegisterBenchmark(("CPythonKernel/" + name).c_str(), BM_CPython, key, "kernels")
        ->Apply(kernel_sizes)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark(("FlintKernel/" + name).c_str(), BM_Flint, key, false)->Apply(kernel_sizes);
  }
  return true;
}();

}  // namespace
