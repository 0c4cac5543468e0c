// The compiled-in index of subject models: its records, the strict reader that keeps only the
// installed model's rows, and the process-wide retained index, loaded once and never changed.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::data {

// One topic of a model. Each triple is {capability key, title, kind}, in display order.
struct IndexTopic {
  std::string name;
  std::vector<std::array<std::string, 3>> caps;

  bool operator==(const IndexTopic&) const = default;
};

// One subject model of the catalogue; topics are in display order.
struct IndexModel {
  std::string id;
  std::string display;
  std::string field;
  std::string summary;
  std::string version;
  std::vector<IndexTopic> topics;

  bool operator==(const IndexModel&) const = default;
};

// The only model the program installs; rows of every other id are dropped after reading.
inline constexpr std::string_view kInstalledModelId = "linear_algebra";

// The compiled-in index text (generated from desktop/data/model_index.json at build time).
std::string_view data_model_index_text();

// Reads an index document strictly and returns its rows whose id is exactly kInstalledModelId, in
// document order. Every row, dropped ones included, must be valid: a record is an object (keys in
// any order, unknown keys skipped with any value, none repeated or missing) or an array of exactly
// its values in field order; each triple is an array of three strings; only white space may follow
// the document. The error names the fault and where it is.
std::expected<std::vector<IndexModel>, std::string> data_load_index(std::string_view text);

// A once-only load of one index text. The first get() parses it while concurrent callers wait;
// after a success every call is one atomic load, and the rows never change or move. A failed load
// stores nothing, so the next caller parses again. The text must outlive the object.
class RetainedIndex {
 public:
  explicit RetainedIndex(std::string_view text) noexcept : text_(text) {}
  RetainedIndex(const RetainedIndex&) = delete;
  RetainedIndex& operator=(const RetainedIndex&) = delete;

  // The rows, or "the bundled index is valid: " followed by the reader's error.
  std::expected<const std::vector<IndexModel>*, std::string> get();
  // How many times the text has been parsed (successful or not).
  int loads() const noexcept { return loads_.load(std::memory_order_relaxed); }

 private:
  std::string_view text_;
  std::atomic<const std::vector<IndexModel>*> loaded_{nullptr};
  std::atomic<int> loads_{0};
  std::mutex mutex_;
  std::optional<std::vector<IndexModel>> rows_;
};

// The retained rows of the compiled-in index, for every thread. A broken compiled-in index cannot be
// recovered from: the process writes the error to standard error and aborts.
const std::vector<IndexModel>& data_model_index();

// The first row whose id equals id byte for byte, or nullptr.
const IndexModel* data_find_model(const std::vector<IndexModel>& rows, std::string_view id);

// How many capabilities the model lists, over all its topics.
std::size_t data_capability_count(const IndexModel& model);

// The first topic of the model, in index order, that lists key, with the key's triple in it.
struct IndexCapability {
  const IndexTopic* topic = nullptr;
  const std::array<std::string, 3>* triple = nullptr;
};
std::optional<IndexCapability> data_find_capability(const IndexModel& model, std::string_view key);

}  // namespace qv::data
