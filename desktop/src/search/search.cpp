// The capability rows of the side panel's search: make_search_row from the retained index, the
// ranking read into ordered rows, and search_model's one-entry cache (text and limit to rows).
#include "search/search.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <optional>

#include "ask/ask.hpp"
#include "data/model_index.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"
#include "platform/immortal.hpp"
#include "unicode/unicode.hpp"

namespace qv::search {
namespace {

// The one cache entry. std::mutex cannot be poisoned, so the "bypass a poisoned lock" rule has no
// case here: a thread that ends while holding it is impossible, as lock_guard releases on unwind.
struct SearchCache {
  std::mutex mutex;
  std::optional<std::string> text;
  std::size_t limit = 0;
  std::vector<SearchRow> rows;
};

SearchCache& search_cache() {
  static platform::Immortal<SearchCache> cache;
  return cache.get();
}

std::string_view trim_leading_white_space(std::string_view text) {
  while (!text.empty()) {
    const unicode::CodePoint c = unicode::unicode_decode(text);
    if (!unicode::unicode_is_white_space(c.value)) break;
    text.remove_prefix(c.length);
  }
  return text;
}

std::optional<double> number_value(const json::JsonValue& value) {
  if (!value.is_number()) return std::nullopt;
  const std::string text(value.number_text());
  double out = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // A written number beyond the double range (1e400) is out of range: not finite.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return out;
}

// Higher score first; equal or unordered scores by model id, then key, in byte order.
bool search_row_before(const SearchRow& a, const SearchRow& b) {
  if (a.score > b.score) return true;
  if (b.score > a.score) return false;
  if (a.model_id != b.model_id) return a.model_id < b.model_id;
  return a.key < b.key;
}

}  // namespace

SearchRow make_search_row(std::string_view model_id, std::string_view key, std::string_view name, float score,
                          std::string_view topic) {
  SearchRow row;
  row.key = std::string(key);
  row.model_id = std::string(model_id);
  row.score = score;
  const data::IndexModel* model = data::data_find_model(data::data_model_index(), model_id);
  row.model_display = model != nullptr ? model->display : std::string(model_id);
  if (model != nullptr) {
    if (const std::optional<data::IndexCapability> listed = data::data_find_capability(*model, key)) {
      row.title = (*listed->triple)[1];
      row.topic = listed->topic->name;
      return row;
    }
  }
  row.title = std::string(name.empty() ? key : name);
  row.topic = std::string(topic);
  return row;
}

std::vector<SearchRow> search_rows_from_ranking(std::string_view ranking_text, std::size_t limit) {
  std::vector<SearchRow> rows;
  const auto ranking = json::json_parse(ranking_text);
  if (!ranking || !ranking->is_array()) return rows;
  for (const json::JsonValue& item : ranking->items()) {
    const json::JsonValue* key = item.find("key");
    if (key == nullptr || !key->is_string()) continue;
    float score = 0.0f;
    if (const json::JsonValue* value = item.find("score"); value != nullptr)
      if (const std::optional<double> number = number_value(*value); number && std::isfinite(*number))
        score = static_cast<float>(*number);
    rows.push_back(make_search_row(data::kInstalledModelId, key->as_string(), json::json_string_member(item, "name"), score,
                                   json::json_string_member(item, "topic")));
  }
  std::stable_sort(rows.begin(), rows.end(), search_row_before);
  if (rows.size() > limit) rows.resize(limit);
  return rows;
}

std::vector<SearchRow> search_model_ranked(std::string_view text, std::size_t limit, const SearchRank& rank) {
  const std::string_view key = trim_leading_white_space(text);
  if (unicode::unicode_trim_white_space(key).empty()) return {};
  SearchCache& cache = search_cache();
  {
    const std::lock_guard lock(cache.mutex);
    if (cache.text == key && cache.limit == limit) return cache.rows;
  }
  // The lock is not held while ranking: two simultaneous misses both rank, and the later one's
  // entry stays.
  try {
    la::la_init_model();
  } catch (const la::ModelBuildFailure&) {
    // The ranking reads the reader's own index; the model's failure shows where it is computed.
  }
  std::vector<SearchRow> rows = search_rows_from_ranking(rank(key, limit), limit);
  const std::lock_guard lock(cache.mutex);
  cache.text = std::string(key);
  cache.limit = limit;
  cache.rows = rows;
  return rows;
}

std::vector<SearchRow> search_model(std::string_view text, std::size_t limit) {
  return search_model_ranked(text, limit, [](std::string_view key, std::size_t n) {
    const auto model = la::la_try_get_model();
    return model ? ask::ask_rank(model->get(), key, n) : std::string("[]");
  });
}

void search_clear_cache() {
  SearchCache& cache = search_cache();
  const std::lock_guard lock(cache.mutex);
  cache.text.reset();
  cache.limit = 0;
  cache.rows.clear();
}

}  // namespace qv::search
