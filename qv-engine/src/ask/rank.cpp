// ask_rank: the search box's, the router's and the warm-up's ranking. It is tuned for text still
// being typed: the last word of a text that does not end in white space is a partial word, matched
// by prefix with a higher weight and kept even when it is a stop word.
#include <algorithm>
#include <cmath>

#include "ask/ask.hpp"
#include "ask/rank.hpp"
#include "ask/spelling.hpp"
#include "ask/text_ops.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

constexpr std::size_t kRankedCharacters = 200;
constexpr std::size_t kQueryWords = 12;
constexpr std::size_t kGroupSize = 40;
constexpr std::size_t kSnippetCharacters = 160;
constexpr std::size_t kEditCharacters = 40;

double round_three_decimals(float score) {
  return std::round(static_cast<double>(score) * 1000.0) / 1000.0;
}

// The method text is the fallback; the first of the entry's texts with a content word among the
// expanded query terms replaces it.
std::string snippet(const CapabilityEntry& entry, const WordSet& terms) {
  std::string text = entry.method;
  for (const std::string& candidate : entry.texts) {
    const std::vector<std::string> words = content_words(candidate);
    if (std::ranges::any_of(words, [&](const std::string& w) { return word_set_contains(terms, w); })) {
      text = candidate;
      break;
    }
  }
  std::string kept = text_first_chars(text, kSnippetCharacters);
  if (kept.size() < text.size()) kept += "…";
  return kept;
}

}  // namespace

// The vocabulary must be sorted, since a one-character word is looked up by binary search and
// matches only itself, even when it is partial. Longer words are compared with the whole
// vocabulary, and the first branch that fits sets the weight.
TermGroup expand_query_word(std::span<const std::string> vocabulary, std::string_view word, bool partial) {
  TermGroup group;
  const std::size_t n = unicode::unicode_length(word);
  const float prefix_weight = partial ? 0.85f : 0.7f;
  if (vocabulary.empty()) return group;
  if (n <= 1) {
    if (std::ranges::binary_search(vocabulary, word)) group.push_back({std::string(word), 1.0f});
    return group;
  }
  // Words of 4 to 6 characters may differ by one edit, longer ones by two; shorter words get no
  // edit matching at all.
  const std::size_t d = n >= 7 ? 2 : 1;
  const std::u32string a = scalar_values(word, kEditCharacters);
  for (const std::string& v : vocabulary) {
    if (v == word) {
      group.push_back({v, 1.0f});
    } else if (v.size() >= word.size() && v.starts_with(word) && (n >= 3 || partial)) {
      group.push_back({v, prefix_weight});
    } else if (n >= 4) {
      const std::u32string b = scalar_values(v, kEditCharacters);
      // Words whose lengths differ by more than d need more than d edits, so the costlier
      // comparison is skipped. The larger size comes first because the sizes are unsigned.
      if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > d) continue;
      // Two swapped neighbouring letters cost two edits, so a swap is forgiven only in words of
      // seven characters or more, at weight 0.5.
      if (const auto distance = bounded_edit_distance(std::u32string_view(a), std::u32string_view(b), d, EditSwaps::TwoEdits)) group.push_back({v, *distance <= 1 ? 0.65f : 0.5f});
    }
  }
  // Sorting comes before the cut, so the heaviest alternatives survive it; the order by term makes
  // the choice among equal weights repeatable.
  std::ranges::stable_sort(group, [](const WeightedTerm& x, const WeightedTerm& y) {
    if (x.weight != y.weight) return x.weight > y.weight;
    return x.term < y.term;
  });
  if (group.size() > kGroupSize) group.resize(kGroupSize);
  return group;
}

std::string ask_rank(const pack::Pack& model, std::string_view query, std::size_t limit) {
  const std::shared_ptr<const QuestionIndex> index = question_index_get(model);
  const std::string ranked = text_first_chars(query, kRankedCharacters);
  // The test for empty text comes first, so the last character is decoded only when there is one.
  const bool partial = ranked.empty() || !unicode::unicode_is_white_space(unicode::unicode_decode_last(ranked).value);
  std::vector<std::string> words;
  for (const Token& token : tokenize(ranked)) {
    if (!token.is_word()) continue;
    words.push_back(without_apostrophes(token.lower));
    if (words.size() == kQueryWords) break;
  }
  std::vector<TermGroup> groups;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool is_partial = partial && i + 1 == words.size();
    if (is_stop_word(words[i]) && !is_partial) continue;
    groups.push_back(expand_query_word(index->vocabulary, word_stem(words[i]), is_partial));
    // A hyphenated word is searched whole and also by its pieces. The pieces count as finished
    // words even in the partial last word, so their prefix matches weigh 0.7.
    if (words[i].find('-') == std::string::npos) continue;
    for (std::string_view piece : split_at_char(words[i], '-'))
      if (piece.size() >= 2) groups.push_back(expand_query_word(index->vocabulary, word_stem(piece), false));
  }
  const std::string bonus_text = unicode::unicode_to_lower(unicode::unicode_trim_white_space(ranked));
  // The bonuses below go only to capabilities returned here; a matching name or key does not bring
  // in another one.
  std::vector<ScoredCapability> candidates = score_capabilities(*index, groups);
  for (ScoredCapability& candidate : candidates) {
    const CapabilityEntry& entry = index->entries[candidate.entry];
    const NameWords& name = index->name_words[candidate.entry];
    if (!name.words.empty()) {
      float sum = 0.0f;
      // Each name word takes its best weight over all groups, and the mean is scaled to at most 3.
      // For a two-word name with one exact match and one miss, the bonus is 3 * (1.0 + 0) / 2 =
      // 1.5.
      for (const std::string& word : name.words) {
        float best = 0.0f;
        for (const TermGroup& group : groups)
          for (const WeightedTerm& term : group)
            if (term.term == word) best = std::max(best, term.weight);
        sum += best;
      }
      candidate.score += 3.0f * sum / static_cast<float>(name.words.size());
    }
    // Blanks become underscores so that a key typed as words still matches: "lu decomposition"
    // equals the key "lu_decomposition". The 10 points for a key replace the 3 for a name that
    // contains the text; they do not add up.
    std::string as_key = bonus_text;
    std::ranges::replace(as_key, ' ', '_');
    if (!bonus_text.empty() && as_key == unicode::unicode_to_lower(entry.key)) {
      candidate.score += 10.0f;
    } else if (unicode::unicode_length(bonus_text) >= 3 &&
               unicode::unicode_to_lower(entry.name).find(bonus_text) != std::string::npos) {
      candidate.score += 3.0f;
    }
  }
  // Sorting has to follow the bonuses, and it uses the full scores; rounding happens only on
  // output, so two items may show the same score yet stand in a definite order.
  sort_scored(candidates, *index);
  WordSet terms;
  for (const TermGroup& group : groups)
    for (const WeightedTerm& term : group) terms.insert(term.term);
  json::JsonValue result = json::JsonValue::array();
  for (std::size_t i = 0; i < std::min(limit, candidates.size()); ++i) {
    const CapabilityEntry& entry = index->entries[candidates[i].entry];
    json::JsonValue item = json::JsonValue::object();
    item.append_member("key", json::JsonValue::string(entry.key));
    item.append_member("name", json::JsonValue::string(entry.name));
    item.append_member("kind", json::JsonValue::string(entry.kind));
    item.append_member("topic", json::JsonValue::string(entry.topic));
    item.append_member("score", json_float(round_three_decimals(candidates[i].score)));
    item.append_member("snippet", json::JsonValue::string(snippet(entry, terms)));
    result.push(std::move(item));
  }
  return json::json_write(result);
}

}  // namespace qv::ask
