// The similarity ranking's own step: widening one query word into its weighted alternatives from
// the index's vocabulary (itself, longer words it begins, words within a small edit distance).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ask/scoring.hpp"

namespace qv::ask {

TermGroup expand_query_word(std::span<const std::string> vocabulary, std::string_view word, bool partial);

}  // namespace qv::ask
