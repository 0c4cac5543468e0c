// The self-test run: the worker body over the installed models, the joined worker threads, the
// documented questions routed back, the equations typeset without a window, and the printed report.
#include "selftest/run.hpp"

#include <pthread.h>

#include <fmt/core.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

#include "app/launch.hpp"
#include "app/navigation.hpp"
#include "app/route.hpp"
#include "data/example_inputs.hpp"
#include "math/math.hpp"
#include "selftest/worker.hpp"

namespace qv::selftest {
namespace {

// As for the application's workers: the engine recurses over deep values.
constexpr std::size_t kThreadStackBytes = 64u * 1024u * 1024u;
constexpr float kMathSize = 21.0f;
constexpr float kConditionSize = 15.5f;
constexpr double kSelftestFigureScale = 1.0;

// Atomic because worker threads read the pointer while another thread may swap it; each failure
// loads it afresh, so a swap takes effect from the next report on.
std::atomic<FailureReport> g_failure_report{&selftest_default_failure_report};

// Milliseconds between two readings of the monotonic clock; 0 should it ever run backwards.
double elapsed_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
  // Counts in fractional milliseconds, so short runs keep their precision: 1,500,000 ns becomes
  // 1.5.
  const std::chrono::duration<double, std::milli> elapsed = end - start;
  return elapsed.count() > 0.0 ? elapsed.count() : 0.0;
}

// A run that stopped with an internal failure keeps nothing but its label: its payload is discarded.
CapabilityRun crashed(std::string label) {
  // A fresh record rather than a cleared one, so figures or an outcome gathered before the throw
  // can't leak into the report. The time is left for the caller to fill in.
  CapabilityRun run;
  run.label = std::move(label);
  run.end = RunEnd::Crashed;
  return run;
}

// One capability's run: form, computation and figures, guarded against internal failures.
CapabilityRun run_capability(const SelftestSources& sources, const data::InstalledModel& model, std::string label,
                             std::string_view key) {
  CapabilityRun run;
  run.label = std::move(label);
  const auto start = std::chrono::steady_clock::now();
  try {
    // A key without example inputs ends as NoForm, and nothing is computed for it.
    const std::optional<data::ComputeRequest> request = sources.example_inputs(key);
    if (!request) {
      run.end = RunEnd::NoForm;
    } else {
      const compute::ComputeResult result = sources.compute(model, *request);
      if (result.solved) {
        run.end = RunEnd::Solved;
        run.explained = result.answer.explanation.has_value();
        // Drawing happens inside the guard too: if it throws after the answer was solved, the run
        // counts as Crashed and the figures already listed are dropped.
        for (const compute::FigureImage& figure : sources.figures(model, result.request_text))
          run.figures.push_back(FigureRun{.slug = figure.slug, .has_image = figure.image != nullptr});
      } else {
        run.end = RunEnd::NotSolved;
        run.code = result.answer.outcome;
        run.message = result.answer.message;
      }
    }
  } catch (const std::exception& failure) {
    // Reported before the label is moved into the replacement record; the other way round, the
    // report would read a moved-from string.
    selftest_report_failure(run.label, failure.what());
    run = crashed(std::move(run.label));
  } catch (...) {
    selftest_report_failure(run.label, "an exception of unknown type");
    run = crashed(std::move(run.label));
  }
  // Set after the handlers, since they replace the whole record; crashed runs therefore carry
  // their time as well.
  run.ms = elapsed_ms(start, std::chrono::steady_clock::now());
  return run;
}

// A model the index doesn't know, or a missing index, still yields a report, with its position and
// time but no runs.
ModelReport run_model(const SelftestSources& sources, std::uint64_t position) {
  const data::InstalledModel& model = sources.models[position];
  ModelReport report;
  report.model_index = position;
  const auto start = std::chrono::steady_clock::now();
  const data::IndexModel* row = sources.index != nullptr ? data::data_find_model(*sources.index, model.id) : nullptr;
  if (row != nullptr)
    for (const data::IndexTopic& topic : row->topics)
      for (const auto& triple : topic.caps)
        selftest_record(report, run_capability(sources, model, selftest_label(model.id, triple[0]), triple[0]));
  report.elapsed_ms = elapsed_ms(start, std::chrono::steady_clock::now());
  return report;
}

// The argument is a heap-allocated callable that this thread now owns; it is freed when the body
// returns.
void* run_thread(void* raw) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
  (*body)();
  return nullptr;
}

// A joinable thread with the self-test's stack; the error code of pthread when it cannot start.
std::expected<pthread_t, int> start_thread(std::function<void()> body) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) return std::unexpected(error);
  // On the heap because the new thread may use the callable after this function has returned.
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  pthread_t thread{};
  int error = pthread_attr_setstacksize(&attributes, kThreadStackBytes);
  // Skipped when the stack size was refused, so no thread runs the deep recursion on a default
  // stack.
  if (error == 0) error = pthread_create(&thread, &attributes, &run_thread, owned.get());
  pthread_attr_destroy(&attributes);
  // The callable is still owned here, so a failed start frees it.
  if (error != 0) return std::unexpected(error);
  // Released only after a successful start, or a failure would leak it. The thread may already
  // have deleted the callable by now; release() doesn't touch the object, it only forgets the
  // pointer.
  static_cast<void>(owned.release());  // the thread owns it now
  return thread;
}

// Keeps just success or the error text; whatever else a successful check returns is dropped.
std::expected<void, std::string> check_tree(const json::JsonValue& tree, float size) {
  const auto checked = math::math_check_equation(tree, size);
  if (!checked) return std::unexpected(checked.error());
  return {};
}

// Any result other than a Route becomes nullopt, which the tally receives as a question that was
// not routed.
std::optional<RouteView> route_view(const app::RouteResult& result) {
  const app::Route* route = std::get_if<app::Route>(&result);
  if (route == nullptr) return std::nullopt;
  RouteView view{.read = {route->row.model_id, route->row.key}, .alternatives = {}};
  for (const app::SearchRow& alternative : route->alternatives)
    view.alternatives.push_back({alternative.model_id, alternative.key});
  return view;
}

// The failure report that the run puts back however it ends.
class QuietDuringRun {
 public:
  explicit QuietDuringRun(bool verbose) : active_(!verbose) {
    if (active_) previous_ = selftest_set_failure_report(&selftest_quiet_hook);
  }
  ~QuietDuringRun() { restore(); }
  QuietDuringRun(const QuietDuringRun&) = delete;
  QuietDuringRun& operator=(const QuietDuringRun&) = delete;
  // Clearing active_ makes a second call do nothing, so the destructor after an explicit restore
  // can't overwrite a report installed in between.
  void restore() {
    if (active_) selftest_set_failure_report(previous_);
    active_ = false;
  }

 private:
  bool active_;
  FailureReport previous_ = nullptr;
};

int run(const std::chrono::steady_clock::time_point start) {
  const SelftestSources sources = selftest_installed_sources();
  std::fputs(selftest_header_line(app::app_display_name(), sources.models.size()).c_str(), stdout);
  // Flushed now so the header shows before the long computation, even when output goes to a pipe.
  std::fflush(stdout);

  SelftestShared shared;
  shared.verbose = selftest_verbose(std::getenv("QELVON_SELFTEST_VERBOSE"));
  const unsigned threads = selftest_thread_count(std::thread::hardware_concurrency());
  // Must be in place before the threads start; its destructor covers the early return below and
  // exceptions.
  QuietDuringRun quiet(shared.verbose);
  if (const auto ran = selftest_run_threads(shared, sources, threads); !ran) {
    std::fprintf(stderr, "%s\n", ran.error().c_str());
    return 1;
  }
  quiet.restore();

  std::vector<std::string_view> model_ids;
  // Same order as sources.models, because each report's model_index is a position in that table
  // while the reports themselves arrive in finishing order.
  for (const data::InstalledModel& model : sources.models) model_ids.push_back(model.id);
  // The reports can be moved without the lock, as every worker has been joined.
  SelftestRun report{.model_ids = model_ids, .reports = std::move(shared.reports), .ask = {}, .math = {},
                     .total_seconds = 0.0, .threads = threads};
  // When this model is not installed or not in the index, both tallies stay empty and the report
  // is still printed.
  if (const std::optional<std::size_t> position = data::data_installed_position(data::kInstalledModelId);
      position && data::data_find_model(*sources.index, data::kInstalledModelId) != nullptr) {
    const data::ModelDocument& document = data::data_model_document(*position);
    report.ask = selftest_ask_tally(data::kInstalledModelId, document, app::route_question);
    report.math = selftest_math_tally(data::kInstalledModelId, document);
  }
  report.total_seconds = elapsed_ms(start, std::chrono::steady_clock::now()) / 1000.0;
  std::fputs(selftest_report(report).c_str(), stdout);
  std::fflush(stdout);
  return selftest_exit_status(report);
}

}  // namespace

void selftest_default_failure_report(std::string_view label, std::string_view what) {
  // Formatted whole and written in one call, so lines from several workers don't mix.
  const std::string line = fmt::format("internal failure in {}: {}\n", label, what);
  std::fputs(line.c_str(), stderr);
}

void selftest_quiet_hook(std::string_view, std::string_view) {}

FailureReport selftest_set_failure_report(FailureReport report) { return g_failure_report.exchange(report); }

void selftest_report_failure(std::string_view label, std::string_view what) { g_failure_report.load()(label, what); }

SelftestSources selftest_installed_sources() {
  return SelftestSources{
      .models = data::data_installed_models(),
      .index = &data::data_model_index(),
      .example_inputs = [](std::string_view key) { return data::data_example_inputs(key); },
      .compute = &app::app_compute_request,
      .figures =
          [](const data::InstalledModel& model, std::string_view request_text) {
            return compute::compute_figures(model.get_model(), request_text, false, kSelftestFigureScale);
          },
  };
}

void selftest_run_capability(SelftestShared& shared, const SelftestSources& sources) noexcept {
  for (;;) {
    // Each claim is unique, so no model is computed twice. Every thread leaves on one claim past
    // the end: with 3 models and 4 threads the counter stops at 7.
    const std::uint64_t position = shared.next_model.fetch_add(1);
    if (position >= sources.models.size()) return;
    // Inside the loop, so a failure costs one model and the thread goes on to the next.
    try {
      if (shared.verbose) std::fputs(selftest_start_line(sources.models[position].id).c_str(), stderr);
      ModelReport report = run_model(sources, position);
      // Taken only for the append; the computation above runs unlocked, or the threads would work
      // one at a time.
      const std::lock_guard lock(shared.mutex);
      shared.reports.push_back(std::move(report));
    } catch (const std::exception& failure) {
      // Only the tallying itself can get here (out of memory); the model's report is lost.
      selftest_report_failure(sources.models[position].id, failure.what());
    }
  }
}

std::expected<void, std::string> selftest_run_threads(SelftestShared& shared, const SelftestSources& sources,
                                                      unsigned threads) {
  std::vector<pthread_t> started;
  int failure = 0;
  for (unsigned i = 0; i < threads && failure == 0; ++i) {
    // The body refers to the caller's shared and sources, so the joins below have to finish before
    // this function returns.
    const auto thread = start_thread([&] { selftest_run_capability(shared, sources); });
    if (thread)
      started.push_back(*thread);
    else
      failure = thread.error();
  }
  // Also reached after a failed start: the threads already running first work through the
  // remaining models, and only then is the error returned.
  for (pthread_t thread : started) pthread_join(thread, nullptr);
  if (failure != 0) return std::unexpected(fmt::format("a self-test thread starts: {}", std::strerror(failure)));
  return {};
}

AskTally selftest_ask_tally(std::string_view model_id, const data::ModelDocument& document,
                            const SelftestRouter& route) {
  AskTally tally;
  for (const auto& [key, cap] : document.caps) {
    if (cap.question.empty()) continue;
    // Unrouted questions are passed on too, not skipped, so the tally sees every non-empty
    // question.
    selftest_count_question(tally, model_id, key, route_view(route(cap.question)));
  }
  return tally;
}

MathTally selftest_math_tally(std::string_view model_id, const data::ModelDocument& document) {
  MathTally tally;
  // Declared ahead of the loop because the typesetter checks need this context alive throughout.
  const math::HeadlessGui gui;
  for (const auto& [key, cap] : document.caps) {
    FormulaCheck check;
    check.has_eq_runs = !cap.eq.empty();
    if (cap.math) check.math = check_tree(*cap.math, kMathSize);
    // Counts all conditions, while cond_math gets results only for trees that are present and not
    // null: three conditions with one null tree give 3 and two results, so positions in the two
    // need not match.
    check.conditions = cap.conditions.size();
    for (const std::optional<json::JsonValue>& tree : cap.cond_math)
      if (tree && !tree->is_null()) check.cond_math.push_back(check_tree(*tree, kConditionSize));
    selftest_count_formula(tally, model_id, key, check);
  }
  return tally;
}

int run_selftest() {
  // Read before anything is loaded, so the total time includes fetching the sources.
  const auto start = std::chrono::steady_clock::now();
  try {
    return run(start);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "the self-test failed: %s\n", failure.what());
  } catch (...) {
    std::fputs("the self-test failed\n", stderr);
  }
  // Both handlers end here, giving an aborted run the same status as a FAIL verdict.
  return 1;
}

}  // namespace qv::selftest
