// The side panel's capability search and the list row that the search, the router and the notice
// card share.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>


namespace qv::search {

// One capability as a list entry.
struct SearchRow {
  std::string key;
  std::string title;
  std::string topic;
  std::string model_display;
  std::string model_id;
  float score = 0.0f;

  bool operator==(const SearchRow&) const = default;
};


SearchRow make_search_row(std::string_view model_id, std::string_view key, std::string_view name, float score,
                          std::string_view topic);

// At most limit rows for text, best first, through the one-entry process-wide cache.
std::vector<SearchRow> search_model(std::string_view text, std::size_t limit);

// The same with the ranking given: rank(key text, limit) returns the ranking's JSON text. The cache
// is the same one; search_model ranks with the question reader's ask_rank.
using SearchRank = std::function<std::string(std::string_view text, std::size_t limit)>;
std::vector<SearchRow> search_model_ranked(std::string_view text, std::size_t limit, const SearchRank& rank);

// Empties the process-wide cache (tests start from a known cache).
void search_clear_cache();

// The rows of a ranking text, ordered (the part of search_model after the ranking).
std::vector<SearchRow> search_rows_from_ranking(std::string_view ranking_text, std::size_t limit);

}  // namespace qv::search
