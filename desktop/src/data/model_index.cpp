// The model index reader: syntax first (the JSON reader reports line and column), then each record
// read strictly by its field table, then the filter to the installed model; and the retained index.
#include "data/model_index.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>

#include "json/json.hpp"
#include "platform/immortal.hpp"

namespace qv::data {
namespace {

using json::JsonValue;
using Fault = std::unexpected<std::string>;

// The record's fields, in order: the order of the array form, and the slot of each object key.
// A record is read into one slot per field before any value is judged, so a repeated key is found
// even when its first value was of the wrong type. Any key given twice is an error, one the record
// skips included, as in the model document's reader.
template <std::size_t N>
std::expected<std::array<const JsonValue*, N>, std::string> read_fields(
    const JsonValue& value, const std::array<std::string_view, N>& names, std::string_view record,
    const std::string& where) {
  std::array<const JsonValue*, N> slots{};
  if (value.is_array()) {
    const auto items = value.items();
    if (items.size() != N) {
      return Fault(std::string(record) + " at " + where + " written as an array has " +
                   std::to_string(items.size()) + " values, expected " + std::to_string(N));
    }
    for (std::size_t i = 0; i < N; ++i) slots[i] = &items[i];
    return slots;
  }
  if (!value.is_object()) {
    return Fault(std::string(record) + " at " + where + " is neither an object nor an array");
  }
  const auto members = value.members();
  for (std::size_t m = 0; m < members.size(); ++m) {
    for (std::size_t earlier = 0; earlier < m; ++earlier) {
      if (members[earlier].key == members[m].key) {
        return Fault("duplicate field `" + members[m].key + "` in " + std::string(record) + " at " + where);
      }
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (members[m].key == names[i]) slots[i] = &members[m].value;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (slots[i] == nullptr) {
      return Fault("missing field `" + std::string(names[i]) + "` in " + std::string(record) + " at " +
                   where);
    }
  }
  return slots;
}

std::expected<std::string, std::string> read_string(const JsonValue* value, std::string_view name,
                                                    const std::string& where) {
  if (!value->is_string()) {
    return Fault("field `" + std::string(name) + "` at " + where + " is not a string");
  }
  return value->as_string();
}

std::expected<std::array<std::string, 3>, std::string> read_triple(const JsonValue& value,
                                                                   const std::string& where) {
  if (!value.is_array() || value.items().size() != 3) {
    return Fault("capability at " + where + " is not an array of 3 strings");
  }
  std::array<std::string, 3> triple;
  for (std::size_t i = 0; i < 3; ++i) {
    const JsonValue& item = value.items()[i];
    if (!item.is_string()) return Fault("capability at " + where + " is not an array of 3 strings");
    triple[i] = item.as_string();
  }
  return triple;
}

constexpr std::array<std::string_view, 2> kTopicFields = {"name", "caps"};

std::expected<IndexTopic, std::string> read_topic(const JsonValue& value, const std::string& where) {
  auto slots = read_fields(value, kTopicFields, "topic", where);
  if (!slots) return Fault(std::move(slots.error()));
  IndexTopic topic;
  auto name = read_string((*slots)[0], "name", where);
  if (!name) return Fault(std::move(name.error()));
  topic.name = std::move(*name);
  const JsonValue* caps = (*slots)[1];
  if (!caps->is_array()) return Fault("field `caps` at " + where + " is not an array");
  topic.caps.reserve(caps->items().size());
  for (std::size_t i = 0; i < caps->items().size(); ++i) {
    auto triple = read_triple(caps->items()[i], where + " capability " + std::to_string(i + 1));
    if (!triple) return Fault(std::move(triple.error()));
    topic.caps.push_back(std::move(*triple));
  }
  return topic;
}

constexpr std::array<std::string_view, 6> kModelFields = {"id",      "display", "field",
                                                          "summary", "version", "topics"};

std::expected<IndexModel, std::string> read_model(const JsonValue& value, const std::string& where) {
  auto slots = read_fields(value, kModelFields, "model", where);
  if (!slots) return Fault(std::move(slots.error()));
  IndexModel model;
  std::array<std::string*, 5> strings = {&model.id, &model.display, &model.field, &model.summary,
                                         &model.version};
  for (std::size_t i = 0; i < strings.size(); ++i) {
    auto text = read_string((*slots)[i], kModelFields[i], where);
    if (!text) return Fault(std::move(text.error()));
    *strings[i] = std::move(*text);
  }
  const JsonValue* topics = (*slots)[5];
  if (!topics->is_array()) return Fault("field `topics` at " + where + " is not an array");
  model.topics.reserve(topics->items().size());
  for (std::size_t i = 0; i < topics->items().size(); ++i) {
    auto topic = read_topic(topics->items()[i], where + " topic " + std::to_string(i + 1));
    if (!topic) return Fault(std::move(topic.error()));
    model.topics.push_back(std::move(*topic));
  }
  return model;
}

}  // namespace

std::expected<std::vector<IndexModel>, std::string> data_load_index(std::string_view text) {
  auto document = json::json_parse(text);
  if (!document) return Fault(std::move(document.error().message));
  if (!document->is_array()) return Fault("the index is not an array of models");
  std::vector<IndexModel> kept;
  const auto rows = document->items();
  // Every row is read before any is dropped: a broken row of another model still breaks the load.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto model = read_model(rows[i], "row " + std::to_string(i + 1));
    if (!model) return Fault(std::move(model.error()));
    if (model->id == kInstalledModelId) kept.push_back(std::move(*model));
  }
  return kept;
}

std::expected<const std::vector<IndexModel>*, std::string> RetainedIndex::get() {
  if (const auto* rows = loaded_.load(std::memory_order_acquire)) return rows;
  std::lock_guard lock(mutex_);
  if (const auto* rows = loaded_.load(std::memory_order_relaxed)) return rows;
  loads_.fetch_add(1, std::memory_order_relaxed);
  auto read = data_load_index(text_);
  if (!read) return Fault("the bundled index is valid: " + read.error());
  rows_.emplace(std::move(*read));
  loaded_.store(&*rows_, std::memory_order_release);
  return &*rows_;
}

const std::vector<IndexModel>& data_model_index() {
  static platform::Immortal<RetainedIndex> retained(data_model_index_text());
  auto rows = retained.get().get();
  if (!rows) {
    // A broken compiled-in index is a build fault with no fallback; nothing may be thrown across
    // the library's boundary, so the process ends here with the reason.
    std::fputs((rows.error() + "\n").c_str(), stderr);
    std::abort();
  }
  return **rows;
}

const IndexModel* data_find_model(const std::vector<IndexModel>& rows, std::string_view id) {
  for (const auto& row : rows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::size_t data_capability_count(const IndexModel& model) {
  std::size_t count = 0;
  for (const IndexTopic& topic : model.topics) count += topic.caps.size();
  return count;
}

std::optional<IndexCapability> data_find_capability(const IndexModel& model, std::string_view key) {
  for (const IndexTopic& topic : model.topics)
    for (const auto& triple : topic.caps)
      if (triple[0] == key) return IndexCapability{.topic = &topic, .triple = &triple};
  return std::nullopt;
}

}  // namespace qv::data
