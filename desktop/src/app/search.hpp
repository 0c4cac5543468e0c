// The side panel's capability search and the list row that the search, the router and the notice
// card share.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "app/state.hpp"

namespace qv::app {

SearchRow make_search_row(std::string_view model_id, std::string_view key, std::string_view name, float score,
                          std::string_view topic);

// At most limit rows for text, best first, through the one-entry process-wide cache.
std::vector<SearchRow> search_model(std::string_view text, std::size_t limit);

// The rows of a ranking text, ordered (the part of search_model after the ranking).
std::vector<SearchRow> search_rows_from_ranking(std::string_view ranking_text, std::size_t limit);

}  // namespace qv::app
