// The application object between frames and the records the screens, the navigation and the workers
// share: form and screen records, the result channel's items and the channel itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/gui_context.hpp"
#include "app/palette.hpp"
#include "compute/compute.hpp"
#include "compute/presentation.hpp"
#include "data/installed_model.hpp"
#include "data/model_document.hpp"
#include "search/search.hpp"

namespace qv::app {

using search::SearchRow;


struct RouteInput {
  std::string symbol;
  std::string value;
  std::string unit;

  bool operator==(const RouteInput&) const = default;
};

// A question read as one capability of the installed model.
struct Route {
  SearchRow row;
  std::vector<RouteInput> inputs;
  std::vector<SearchRow> alternatives;  // at most 6, never row itself, no duplicates
  std::string outcome;
  std::string message;
  std::vector<std::string> needs;
  std::optional<std::string> target;
  bool answered = false;
  // The question this is the reading of, trimmed: the ask box may hold other text by now.
  std::string question = {};
  // How the reader read a mistyped word ("Read 'sqaure' as 'square'."); empty when it mended none.
  std::string spelling = {};
};

// A question that was not read: the message and at most 6 closest capabilities.
struct Notice {
  std::string message;
  std::vector<SearchRow> closest;
  // The question that was not read, trimmed: the ask box may hold other text by now.
  std::string question = {};
};

using RouteResult = std::variant<Route, Notice>;

// One figure on a capability screen with its texture (none when the figure has no image).
struct ShownFigure {
  compute::FigureImage figure;
  std::unique_ptr<GuiTexture> texture;
};

struct ShownAnswer {
  compute::ComputedAnswer answer;
  bool solved = false;
};

// The open capability screen; owned by AppState::screen.
struct CapabilityScreen {
  std::string key;
  std::string title;
  std::string topic;
  data::ComputeRequest request;
  std::vector<ShownFigure> figures;
  std::optional<ShownAnswer> answer;
  std::optional<std::string> request_text;
  const data::InstalledModel* model = nullptr;
  const data::CapData* cap_data = nullptr;
  bool figures_dark = false;
  bool busy = false;
};

struct HomeScreen {};
struct ModelOverviewScreen {
  std::string model_id;
};
using Screen = std::variant<HomeScreen, ModelOverviewScreen, CapabilityScreen>;

// Items of the result channel. A message owns everything it carries.
struct AnswerMessage {
  compute::ComputedAnswer answer;
  bool solved = false;
  std::string request_text;
  std::vector<compute::FigureImage> figures;
  std::uint64_t generation = 0;
  bool dark = false;
};

struct RestyledFiguresMessage {
  std::vector<compute::FigureImage> figures;
  std::uint64_t generation = 0;
  bool dark = false;
};

using AppMessage = std::variant<AnswerMessage, RestyledFiguresMessage>;

// The unbounded result channel: any number of senders (workers hold copies), one receiver (the UI
// thread). A send after the receiver is gone reports false and drops the message.
class ResultChannel {
 public:
  bool send(AppMessage message);
  std::optional<AppMessage> try_receive();
  void close_receiver();

 private:
  std::mutex mutex_;
  std::deque<AppMessage> queue_;
  bool receiver_closed_ = false;
};

class ResultSender {
 public:
  explicit ResultSender(std::shared_ptr<ResultChannel> channel) : channel_(std::move(channel)) {}
  bool send(AppMessage message) const { return channel_->send(std::move(message)); }

 private:
  std::shared_ptr<ResultChannel> channel_;
};

// Closes the channel when dropped, so late sends are refused rather than queued forever.
class ResultReceiver {
 public:
  explicit ResultReceiver(std::shared_ptr<ResultChannel> channel) : channel_(std::move(channel)) {}
  ResultReceiver(ResultReceiver&&) noexcept = default;
  ResultReceiver& operator=(ResultReceiver&&) noexcept = default;
  ~ResultReceiver();
  std::optional<AppMessage> try_receive() const { return channel_->try_receive(); }

 private:
  std::shared_ptr<ResultChannel> channel_;
};

std::pair<ResultSender, ResultReceiver> make_result_channel();

struct ModelCapability {
  std::string model_id;
  std::string key;

  bool operator==(const ModelCapability&) const = default;
};

// The application object, owned by the window shell and used on the UI thread only.
struct AppState {
  AppState(ResultSender tx, ResultReceiver rx, GuiContextHandle gui)
      : result_tx(std::move(tx)), result_rx(std::move(rx)), context(std::move(gui)) {}

  Screen screen = HomeScreen{};
  ResultSender result_tx;
  ResultReceiver result_rx;
  GuiContextHandle context;
  std::string search_text;
  std::string question;
  std::optional<Route> route;
  std::optional<Notice> notice;
  std::optional<std::string> missing_input;
  std::optional<ModelCapability> routed_capability;
  std::optional<ModelCapability> reveal;
  std::uint64_t search_highlight = 0;
  std::uint64_t generation = 0;
  bool dark = false;
  bool focus_search = false;
  bool about_open = false;
  bool scroll_to_top = false;

  CapabilityScreen* capability() { return std::get_if<CapabilityScreen>(&screen); }
  const CapabilityScreen* capability() const { return std::get_if<CapabilityScreen>(&screen); }
};

}  // namespace qv::app
