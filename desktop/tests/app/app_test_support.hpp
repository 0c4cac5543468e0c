// Test doubles for the application's logic: a GUI context that counts repaints and makes fake
// textures, thread starters that capture or refuse bodies, and a bounded wait on the result channel.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/navigation.hpp"
#include "app/state.hpp"

namespace qv::app::testing {

class FakeTexture : public GuiTexture {
 public:
  FakeTexture(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
  void* id() const override { return nullptr; }
  std::uint32_t width() const override { return width_; }
  std::uint32_t height() const override { return height_; }

 private:
  std::uint32_t width_;
  std::uint32_t height_;
};

class FakeGuiContext : public GuiContext {
 public:
  void request_repaint() override { repaints.fetch_add(1); }
  std::unique_ptr<GuiTexture> upload_texture(const compute::FigureRaster& image, std::string_view name) override {
    texture_names.emplace_back(name);
    return std::make_unique<FakeTexture>(image.width, image.height);
  }

  std::atomic<int> repaints{0};
  std::vector<std::string> texture_names;  // UI thread only, as upload_texture is
};

inline AppState make_test_state(const std::shared_ptr<FakeGuiContext>& gui) {
  auto [tx, rx] = make_result_channel();
  return AppState(std::move(tx), std::move(rx), gui);
}

// Thread bodies kept instead of started, so a test runs them in the order it chooses.
inline std::vector<std::function<void()>>& captured_bodies() {
  static std::vector<std::function<void()>> bodies;
  return bodies;
}
inline bool capture_body(std::function<void()> body) {
  captured_bodies().push_back(std::move(body));
  return true;
}
inline bool refuse_body(std::function<void()>) { return false; }

// Puts a starter in place for one test and the previous one back after it.
class StarterScope {
 public:
  explicit StarterScope(ThreadStarter starter) : previous_(app_set_thread_starter(starter)) {
    captured_bodies().clear();
  }
  ~StarterScope() {
    app_set_thread_starter(previous_);
    captured_bodies().clear();
  }
  StarterScope(const StarterScope&) = delete;
  StarterScope& operator=(const StarterScope&) = delete;

 private:
  ThreadStarter previous_;
};

// Waits until done() holds or about 30 s have passed, running step() before each look; returns
// done(). A bound, not a timing claim: real workers finish in milliseconds, but a loaded machine
// may run a worker's later step (the repaint after the send) long after its earlier one.
template <typename Step, typename Done>
bool poll_until(Step step, Done done) {
  for (int attempt = 0; attempt < 3000; ++attempt) {
    step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Takes messages until done() holds or the bound has passed; returns done().
template <typename Done>
bool take_messages_until(AppState& state, Done done) {
  return poll_until([&] { app_take_messages(state); }, done);
}

// Waits, without taking messages, until done() holds or the bound has passed; returns done().
template <typename Done>
bool wait_until(Done done) {
  return poll_until([] {}, done);
}

inline compute::FigureImage figure(std::string slug, bool with_image) {
  compute::FigureImage image;
  image.slug = std::move(slug);
  image.svg = "<svg/>";
  if (with_image)
    image.image = std::make_shared<const compute::FigureRaster>(compute::FigureRaster{std::vector<std::uint8_t>(8), 2, 1});
  return image;
}

}  // namespace qv::app::testing
