// Question routing: a question typed in words becomes a route to one capability, with the values the
// reader read, or a notice with the closest capabilities.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state.hpp"
#include "json/json.hpp"

namespace qv::app {

RouteResult route_question(std::string_view question);

// The same over an already produced reader answer and ranking text (the reader is not called).
RouteResult route_from_answer(std::string_view trimmed_question, const json::JsonValue& answer,
                              std::string_view ranking_text);

// The same with the search that fills a notice's closest capabilities when the reader offers none
// (search::search_model in the forms above).
using RouteSearch = std::function<std::vector<SearchRow>(std::string_view text, std::size_t limit)>;
RouteResult route_from_answer(std::string_view trimmed_question, const json::JsonValue& answer,
                              std::string_view ranking_text, const RouteSearch& search);

// A read string value split into a leading number and a unit ("3 kg" -> {"3", "kg"}); texts that are
// not a number, a blank and a unit stay whole with an empty unit.
std::pair<std::string, std::string> split_number_unit(std::string_view text);

}  // namespace qv::app
