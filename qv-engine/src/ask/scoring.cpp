// score_capabilities. All arithmetic is in 32-bit floats, in the order the products are written, so
// the scores (and the ranking text's three decimals) do not depend on the compiler.
#include "ask/scoring.hpp"

#include <algorithm>

namespace qv::ask {

// Equal scores fall back to the smaller key, so ties come out in the same order on each run;
// `entry` must be a valid position in `index.entries`.
void sort_scored(std::vector<ScoredCapability>& scored, const QuestionIndex& index) {
  std::ranges::stable_sort(scored, [&](const ScoredCapability& a, const ScoredCapability& b) {
    if (a.score != b.score) return a.score > b.score;
    return index.entries[a.entry].key < index.entries[b.entry].key;
  });
}

std::vector<ScoredCapability> score_capabilities(const QuestionIndex& index, const std::vector<TermGroup>& groups) {
  std::vector<ScoredCapability> result;
  if (index.entries.empty() || groups.empty()) return result;
  for (std::size_t e = 0; e < index.entries.size(); ++e) {
    float total = 0.0f;
    for (const TermGroup& group : groups) {
      // Only the strongest match in a group counts, so several matching terms of one group do not
      // add up: products 0.5 and 1.2 give 1.2, not 1.7.
      float best = 0.0f;
      for (const WeightedTerm& term : group) {
        const float* found = index.idf_of(term.term);
        const float idf = found != nullptr ? *found : 0.0f;
        for (const WeightedWords& set : index.entries[e].profile)
          if (word_set_contains(set.words, term.term)) best = std::max(best, set.weight * term.weight * idf);
      }
      total += best;
    }
    // An entry that matched nothing is dropped here, before the name bonus, which therefore cannot
    // bring it back.
    if (total > 0.0f) result.push_back({e, total});
  }
  sort_scored(result, index);
  // Terms weighted below 1 still score above but earn no name bonus.
  WordSet exact;
  for (const TermGroup& group : groups)
    for (const WeightedTerm& term : group)
      if (term.weight >= 1.0f) exact.insert(term.term);
  for (ScoredCapability& scored : result) {
    const NameWords& name = index.name_words[scored.entry];
    // Guards the division below against a zero sum.
    if (!(name.idf_sum > 0.0f)) continue;
    float stated = 0.0f;
    for (const std::string& word : name.words)
      if (word_set_contains(exact, word))
        if (const float* idf = index.idf_of(word)) stated += *idf;
    // With `stated` 3 and `idf_sum` 4 this adds 3.
    scored.score += 4.0f * stated / name.idf_sum;
  }
  // The bonus can change the order, so sort again.
  sort_scored(result, index);
  return result;
}

}  // namespace qv::ask
