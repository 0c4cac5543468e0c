// The application's background threads: the detached-thread starter (unnamed, 64 MiB stack), the
// compute worker, the warm-up and the restyle thread. Every body catches everything: nothing may
// leave a thread entry.
#include <pthread.h>

#include <atomic>
#include <exception>
#include <memory>

#include "app/navigation.hpp"
#include "ask/ask.hpp"
#include "lib/model.hpp"

namespace qv::app {
namespace {

// Every thread the desktop starts gets the same 64 MiB stack: the engine's readers and evaluation
// recurse over the values they are given.
constexpr std::size_t kThreadStackBytes = 64u * 1024u * 1024u;
constexpr double kWindowFigureScale = 2.0;

std::atomic<ThreadStarter> g_thread_starter{&app_spawn_detached};

void* run_body(void* raw) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
  try {
    (*body)();
  } catch (...) {
    // Bodies are noexcept by contract; this only keeps a broken one from ending the process.
  }
  return nullptr;
}

std::string failure_text(std::string_view prefix, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const la::ModelBuildFailure& error) {
    return std::string(prefix) + ": the model could not be built: " + error.what();
  } catch (const std::exception& error) {
    return std::string(prefix) + ": " + error.what();
  } catch (...) {
    return std::string(prefix);
  }
}

}  // namespace

bool app_spawn_detached(std::function<void()> body) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  bool started = pthread_attr_setstacksize(&attributes, kThreadStackBytes) == 0 &&
                 pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0;
  if (started) {
    pthread_t thread;
    started = pthread_create(&thread, &attributes, &run_body, owned.get()) == 0;
    if (started) static_cast<void>(owned.release());  // the thread owns it now
  }
  pthread_attr_destroy(&attributes);
  return started;
}

ThreadStarter app_set_thread_starter(ThreadStarter starter) { return g_thread_starter.exchange(starter); }

// The starter in use, for the navigation's starts.
bool app_start_thread(std::function<void()> body) { return g_thread_starter.load()(std::move(body)); }

compute::ComputedAnswer app_internal_error_answer(std::string message) {
  compute::ComputedAnswer answer;
  answer.outcome = "INTERNAL_ERROR";
  answer.message = std::move(message);
  return answer;
}

compute::ComputeResult app_compute_request(const data::InstalledModel& model, const data::ComputeRequest& request) {
  return compute::compute_request(model, request);
}

// Differs from the worker as first written, which ended without sending when it failed internally:
// the screen then stayed busy until another computation. Every failure now still sends an answer.
void compute_worker(ComputeJob job) noexcept {
  AnswerMessage message;
  message.generation = job.generation;
  message.dark = job.dark;
  try {
    if (job.model == nullptr) {
      message.answer = app_internal_error_answer("the computation failed: no installed model");
    } else {
      compute::ComputeResult result = app_compute_request(*job.model, job.request);
      if (result.solved)
        message.figures =
            compute::compute_figures(job.model->get_model(), result.request_text, job.dark, kWindowFigureScale);
      message.answer = std::move(result.answer);
      message.solved = result.solved;
      message.request_text = std::move(result.request_text);
    }
  } catch (...) {
    message.answer = app_internal_error_answer(failure_text("the computation failed", std::current_exception()));
    message.solved = false;
    message.figures.clear();
  }
  try {
    // A refused send means the window has closed; the answer is dropped with the job.
    static_cast<void>(job.result_tx.send(std::move(message)));
    if (job.context) job.context->request_repaint();
  } catch (...) {
    // Out of memory while queueing: nothing left to tell anyone.
  }
}

void app_warm_up() noexcept {
  try {
    la::la_init_model();
    static_cast<void>(ask::ask_rank(la::la_get_model(), "energy", 1));
  } catch (...) {
    // A model that cannot be built shows as an INTERNAL_ERROR answer when a computation needs it.
  }
}

void app_restyle_figures(RestyleJob job) noexcept {
  try {
    for (compute::FigureImage& figure : job.figures) {
      try {
        std::optional<compute::FigureRaster> raster =
            compute::compute_rasterise_figure(figure.svg, job.dark, static_cast<float>(kWindowFigureScale));
        // A new holder: the screen's list may still share the old image.
        figure.image = raster ? std::make_shared<const compute::FigureRaster>(*std::move(raster)) : nullptr;
      } catch (...) {
        figure.image = nullptr;
      }
    }
    static_cast<void>(job.result_tx.send(
        RestyledFiguresMessage{.figures = std::move(job.figures), .generation = job.generation, .dark = job.dark}));
    if (job.context) job.context->request_repaint();
  } catch (...) {
    // Out of memory while queueing: the figures keep their old colours.
  }
}

}  // namespace qv::app
