// Capability scoring: weighted query words against every capability's profile, each match
// weighted by the word's rarity, plus a bonus for the words of the capability's name stated
// exactly. Shared by the ranking and the question entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ask/index.hpp"

namespace qv::ask {

struct WeightedTerm {
  std::string term;
  float weight = 0.0f;
};
using TermGroup = std::vector<WeightedTerm>;

struct ScoredCapability {
  std::size_t entry = 0;
  float score = 0.0f;
};

// The capabilities scoring above 0, best first; equal scores by key in byte order.
std::vector<ScoredCapability> score_capabilities(const QuestionIndex& index, const std::vector<TermGroup>& groups);

// Stable ordering by score descending, then key ascending.
void sort_scored(std::vector<ScoredCapability>& scored, const QuestionIndex& index);

}  // namespace qv::ask
