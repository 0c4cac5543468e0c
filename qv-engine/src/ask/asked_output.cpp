// choose_asked_output: the output a question asks for, from its own words. The head word of the
// asked phrase names outputs by their meaning's last head word or their symbol; the words of the
// phrase then decide between them, and the capability's name or the words of the asked sentence
// decide when the head word names none.
#include <algorithm>

#include "ask/reading.hpp"
#include "ask/words.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

WordSet output_cue_set(const pack::OutputDecl& output) {
  const std::string symbol = unicode::unicode_to_lower(output.symbol);
  WordSet set = cue_words(output.meaning, output.symbol);
  set.insert(word_stem(symbol));
  return set;
}

namespace {

std::optional<std::string> by_word_overlap(const pack::Procedure& procedure, std::span<const Token> tokens, bool reader) {
  const auto [verb, end] = question_verb_at(tokens);
  WordSet q;
  for (std::size_t i = verb; i < end && i < tokens.size(); ++i) {
    if (!tokens[i].is_word()) continue;
    std::string stem = word_stem(without_apostrophes(tokens[i].lower));
    if (!is_stop_word(stem) && !is_dataset_noun(stem)) q.insert(std::move(stem));
  }
  std::vector<std::pair<std::size_t, const pack::OutputDecl*>> counts;
  // For the general reader a symbol's pieces are its words too: "positive_definite" says
  // "positive definite".
  for (const pack::OutputDecl& output : procedure.outputs) {
    WordSet words = word_set_from(content_words(output.meaning));
    words.insert(word_stem(unicode::unicode_to_lower(output.symbol)));
    if (reader) words.merge(output_cue_set(output));
    counts.emplace_back(count_shared_words(q, words), &output);
  }
  if (counts.size() == 1) return counts[0].first > 0 ? std::optional(counts[0].second->symbol) : std::nullopt;
  std::ranges::stable_sort(counts, [](const auto& a, const auto& b) { return a.first > b.first; });
  if (counts.size() >= 2 && counts[0].first > 0 && counts[0].first > counts[1].first) return counts[0].second->symbol;
  return std::nullopt;
}

std::optional<std::string> head_word(const std::vector<std::string>& w) {
  if (w.size() == 1) return w[0];
  for (auto it = w.rbegin(); it != w.rend(); ++it)
    if (unicode::unicode_length(*it) >= 2) return *it;
  return std::nullopt;
}

// The stems of the words after "in" in a text: "degree" of "angle in degrees".
WordSet unit_phrase_stems(std::span<const Token> tokens) {
  WordSet stems;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
    if (tokens[i].is_word() && tokens[i].lower == "in" && tokens[i + 1].is_word() && !is_stop_word(tokens[i + 1].lower))
      stems.insert(word_stem(tokens[i + 1].lower));
  return stems;
}

// Whether the word is the head of the capability's name, or for the general reader of the other
// name in parentheses after it ("kernel" of "Null space (kernel) of a matrix").
bool names_capability(std::string_view name, std::string_view word, bool reader) {
  const Tokens tokens = tokenize(name);
  const Phrase own = phrase_words(tokens, 0, tokens.size());
  if (own.head.empty()) return false;
  if (word_stem(own.head.back()) == word) return true;
  if (!reader) return false;
  const auto open = std::ranges::find_if(tokens, [](const Token& t) { return t.is_symbol("("); });
  const auto at = static_cast<std::size_t>(open - tokens.begin());
  if (open == tokens.end() || at == 0 || !tokens[at - 1].is_word() || phrase_words(tokens, 0, at).head != own.head) return false;
  const Phrase other = phrase_words(tokens, at + 1, tokens.size());
  return !other.head.empty() && word_stem(other.head.back()) == word;
}

std::optional<std::string> chosen_output(const pack::Procedure& procedure, std::span<const Token> tokens, bool reader) {
  const std::vector<std::string> w = asked_word_forms(asked_phrase_words(tokens));
  const std::optional<std::string> head = head_word(w);
  if (!head) return by_word_overlap(procedure, tokens, reader);
  const std::span<const pack::OutputDecl> outputs = procedure.outputs;
  std::vector<std::size_t> candidates;
  for (auto at = output_named_by(outputs, 0, *head); at; at = output_named_by(outputs, *at + 1, *head))
    candidates.push_back(*at);
  if (candidates.empty())
    for (std::size_t i = 0; i < outputs.size(); ++i) candidates.push_back(i);
  // Outputs the asked words name equally well are told apart by nothing the question says; the
  // general reader takes the primary one among them ("the condition number" is the capability's
  // own result).
  std::vector<std::size_t> best;
  std::size_t best_count = 0;
  for (std::size_t i : candidates) {
    const WordSet cues = output_cue_set(outputs[i]);
    if (!word_set_contains(cues, *head)) continue;
    const auto count = static_cast<std::size_t>(
        std::ranges::count_if(w, [&](const std::string& word) { return word_set_contains(cues, word); }));
    if (best.empty() || count > best_count) {
      best = {i};
      best_count = count;
    } else if (count == best_count) {
      best.push_back(i);
    }
  }
  if (best.size() == 1) return outputs[best.front()].symbol;
  if (!best.empty()) {
    const bool primary = std::ranges::any_of(best, [&](std::size_t i) { return outputs[i].symbol == procedure.primary; });
    return primary && reader ? std::optional(procedure.primary) : std::nullopt;
  }
  if (!names_capability(procedure.name, *head, reader) || outputs.empty()) return std::nullopt;
  if (std::ranges::any_of(outputs, [&](const pack::OutputDecl& o) { return o.symbol == procedure.primary; }))
    return procedure.primary;
  if (outputs.size() == 1) return outputs[0].symbol;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> output_named_by_unit(const pack::Procedure& procedure, std::span<const Token> tokens) {
  const WordSet asked = unit_phrase_stems(tokens);
  if (asked.empty()) return std::nullopt;
  const pack::OutputDecl* named = nullptr;
  for (const pack::OutputDecl& output : procedure.outputs) {
    const WordSet own = unit_phrase_stems(tokenize(output.meaning));
    if (std::ranges::none_of(asked, [&](const std::string& stem) { return word_set_contains(own, stem); })) continue;
    if (named != nullptr) return std::nullopt;
    named = &output;
  }
  return named != nullptr ? std::optional(named->symbol) : std::nullopt;
}

// Between outputs the asked words do not tell apart, the unit the question asks the result in
// decides ("the angle ... in degrees").
std::optional<std::string> choose_asked_output(const pack::Procedure& procedure, std::span<const Token> tokens,
                                               bool reader) {
  if (auto chosen = chosen_output(procedure, tokens, reader)) return chosen;
  return output_named_by_unit(procedure, tokens);
}

// A head word that names no output and is common (found in more capabilities than the
// significance threshold allows) can choose an output only through the words of a meaning or of
// the capability's name, which may say something else ("vector" in "no vector is a combination of
// the others").
bool asked_output_by_common_word(const QuestionIndex& index, const pack::Procedure& procedure,
                                 std::span<const Token> tokens) {
  const std::optional<std::string> head = head_word(asked_word_forms(asked_phrase_words(tokens)));
  if (!head || output_named_by(procedure.outputs, 0, *head)) return false;
  const float* idf = index.idf_of(*head);
  return idf != nullptr && *idf < significance_threshold(index);
}

}  // namespace qv::ask
