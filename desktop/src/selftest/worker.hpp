// The self-test's worker threads: the body each runs (models claimed from one shared counter, every
// capability of a claimed model computed from its worked example and tallied), the operations it
// runs through, and the process-wide report of internal failures that its guard calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.hpp"
#include "compute/compute.hpp"
#include "compute/presentation.hpp"
#include "data/installed_model.hpp"
#include "data/model_document.hpp"
#include "data/model_index.hpp"
#include "selftest/report.hpp"

namespace qv::selftest {

// What the threads share: the next position of the installed-model table to claim, the verbose
// flag (read only) and the reports, appended once per model under the lock.
struct SelftestShared {
  std::atomic<std::uint64_t> next_model{0};
  bool verbose = false;
  std::mutex mutex;
  std::vector<ModelReport> reports;
};

// The operations one capability's run goes through; selftest_installed_sources gives the program's
// own, tests give fakes. Any of them may throw: the worker's guard counts that as crashed.
struct SelftestSources {
  std::span<const data::InstalledModel> models;
  const std::vector<data::IndexModel>* index = nullptr;
  std::function<std::optional<data::ComputeRequest>(std::string_view key)> example_inputs;
  std::function<compute::ComputeResult(const data::InstalledModel&, const data::ComputeRequest&)> compute;
  // The figures of a solved answer (light theme, scale 1.0 in the program's own).
  std::function<std::vector<compute::FigureImage>(const data::InstalledModel&, std::string_view request_text)>
      figures;
};

SelftestSources selftest_installed_sources();

// The body of one self-test thread: claims models until the counter passes the table's end.
void selftest_run_capability(SelftestShared& shared, const SelftestSources& sources) noexcept;

// Starts threads self-test threads (unnamed, 64 MiB stacks) on the body above and joins them all.
// When one cannot start, the ones started are joined and the error is "a self-test thread starts: "
// followed by the system's error.
std::expected<void, std::string> selftest_run_threads(SelftestShared& shared, const SelftestSources& sources,
                                                      unsigned threads);

// The documented questions of model_id's capability records routed back through route: a route
// counts when it reads the capability itself, or lists it among its alternatives.
using SelftestRouter = std::function<app::RouteResult(std::string_view question)>;
AskTally selftest_ask_tally(std::string_view model_id, const data::ModelDocument& document,
                            const SelftestRouter& route);

// Every equation and condition tree of the document checked with the typesetter, in a GUI context
// of the calling thread that is never shown (math 21 points, conditions 15.5).
MathTally selftest_math_tally(std::string_view model_id, const data::ModelDocument& document);

// The process's report of an internal failure caught while computing the capability labelled label.
using FailureReport = void (*)(std::string_view label, std::string_view what);

// Writes "internal failure in {label}: {what}" and a line break to standard error.
void selftest_default_failure_report(std::string_view label, std::string_view what);
// Prints nothing: installed while a run that is not verbose lasts.
void selftest_quiet_hook(std::string_view label, std::string_view what);
// Installs report as the process's report and returns the one it replaces.
FailureReport selftest_set_failure_report(FailureReport report);
// Reports through the installed report.
void selftest_report_failure(std::string_view label, std::string_view what);

}  // namespace qv::selftest
