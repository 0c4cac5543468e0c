// The data-set nouns and the noun-phrase reader, which reads its words' classes from the role
// table; the data-set nouns are a filter of content words, as the stop words are, no role.
#include "ask/words.hpp"

#include <algorithm>
#include <array>

#include "ask/role_table.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

// Each view is copied into a string the set owns, so the set does not depend on the table after it
// is built.
template <std::size_t N>
WordSet table_set(const std::array<std::string_view, N>& table) {
  WordSet set;
  for (std::string_view word : table) set.emplace(word);
  return set;
}

// Entries must be in stem form, since callers look up stems. The declared size must match the
// entries: a larger one would leave empty views at the end, which table_set would add as an empty
// word.
constexpr std::array<std::string_view, 26> kDatasetNouns = {
    "set",    "data",   "list",   "item",   "value",   "given",   "score",     "point",      "these",
    "those",  "above",  "below",  "entry",  "group",   "sample",  "number",    "series",     "result",
    "figure", "record", "dataset", "reading", "following", "collection", "observation", "measurement",
};

bool in(const WordSet& set, std::string_view word) { return word_set_contains(set, word); }

}  // namespace

bool is_dataset_noun(std::string_view word) {
  // Built once, on the first call, and then shared by later calls.
  static const WordSet set = table_set(kDatasetNouns);
  return in(set, word);
}

bool is_question_verb(std::string_view word) { return word_in_class(word, WordClass::QuestionVerb); }

std::vector<std::string> question_words(std::span<const Token> tokens) {
  std::vector<std::string> words;
  for (const Token& token : tokens) {
    if (!token.is_word()) continue;
    // A hyphenated token gives one word per piece, so "row-echelon" becomes "row" and "echelon"
    // and can match a phrase written with a blank.
    for (std::string_view piece : split_at_char(token.lower, '-'))
      if (!piece.empty()) words.push_back(without_apostrophes(piece));
  }
  return words;
}

std::vector<std::string> choice_words(std::string_view text) {
  std::string lower = unicode::unicode_to_lower(text);
  // Both marks become blanks before tokenizing, so "two_sided" and "two-sided" give the same two
  // words; question_words by itself would split only at "-".
  std::ranges::replace(lower, '-', ' ');
  std::ranges::replace(lower, '_', ' ');
  return question_words(tokenize(lower));
}

bool words_contain_run(std::span<const std::string> words, std::span<const std::string> phrase) {
  // An empty phrase would otherwise match at the first position.
  if (phrase.empty() || phrase.size() > words.size()) return false;
  for (std::size_t i = 0; i + phrase.size() <= words.size(); ++i)
    if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(i))) return true;
  return false;
}

// Reads in two stages that share the cursor i: the head first, then, if the head stopped on a
// complement lead, the qualifiers after it. An `end` beyond the tokens is cut to their count, and
// a start at or past it gives an empty phrase.
Phrase phrase_words(std::span<const Token> tokens, std::size_t start, std::size_t end) {
  Phrase phrase;
  const std::size_t last = std::min(end, tokens.size());
  std::size_t i = start;
  while (i < last) {
    const Token& token = tokens[i];
    if (!token.is_word()) {
      // Numbers, "'" and "%" are skipped only in front of the head; once a head word is kept, any
      // token that is no word closes it.
      if (!phrase.head.empty()) break;
      if (token.kind == TokenKind::Number || token.is_symbol("'") || token.is_symbol("%")) {
        ++i;
        continue;
      }
      break;
    }
    std::string word = without_apostrophes(token.lower);
    if (phrase.head.empty() && word_in_class(word, WordClass::PhraseFiller)) {
      ++i;
      continue;
    }
    // Breaks without advancing, so i still points at the boundary word and the check after the
    // loop can see whether it leads a complement.
    if (!phrase.head.empty() && word_in_class(word, WordClass::PhraseBoundary)) break;
    phrase.head.push_back(std::move(word));
    ++i;
    // i already stands on the token after the eighth word, so qualifiers are still read if that
    // token is a complement lead.
    if (phrase.head.size() == 8) break;
  }
  if (i < last && tokens[i].is_word() && word_in_class(tokens[i].lower, WordClass::ComplementLead)) {
    for (std::size_t k = i + 1; k < last && phrase.qualifiers.size() < 6; ++k) {
      if (!tokens[k].is_word()) break;
      std::string word = without_apostrophes(tokens[k].lower);
      // Fillers do not count towards the six qualifiers, and they are tested first, so a word in
      // both classes is skipped rather than ending the phrase.
      if (word_in_class(word, WordClass::ComplementFiller)) continue;
      if (word_in_class(word, WordClass::PhraseBoundary)) break;
      phrase.qualifiers.push_back(std::move(word));
    }
  }
  return phrase;
}

std::vector<std::string> text_phrase_head(std::string_view text) { return phrase_words(tokenize(text)).head; }

namespace {

// The last word of the first asking phrase of the role table, or none.
std::optional<std::size_t> asking_phrase_last(std::span<const Token> tokens) {
  // An end of 0 means that no phrase starts at k; otherwise it is the position after the phrase,
  // hence the minus one.
  for (std::size_t k = 0; k < tokens.size(); ++k)
    if (const std::size_t after = asking_phrase_end(tokens, k); after > 0) return after - 1;
  return std::nullopt;
}

}  // namespace

// A verb of 0 is ambiguous: it is a question verb at the first token or the fallback when nothing
// asks. asks_at tells the two apart.
std::pair<std::size_t, std::size_t> question_verb_at(std::span<const Token> tokens) {
  if (tokens.empty()) return {0, 0};
  std::size_t verb = 0;
  bool found = false;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].is_word() && is_question_verb(tokens[i].lower)) {
      // No break here, so the last verb wins: with question verbs at tokens 2 and 9, the result is
      // 9 and the sentence end is sought from 10 on.
      verb = i;
      found = true;
    }
  // Without a question verb, a phrase that asks stands for it ("Show me", "I'd like to know").
  if (!found)
    if (const auto last = asking_phrase_last(tokens)) verb = *last;
  std::size_t end = tokens.size();
  for (std::size_t i = verb + 1; i < tokens.size(); ++i)
    if (ends_sentence(tokens[i])) {
      end = i;
      break;
    }
  return {verb, end};
}

bool asks_at(std::span<const Token> tokens, std::size_t verb) {
  if (verb >= tokens.size() || !tokens[verb].is_word()) return false;
  if (is_question_verb(tokens[verb].lower)) return true;
  // Without a question verb, only the position that question_verb_at falls back to counts, so both
  // functions must use the same phrase search.
  const auto last = asking_phrase_last(tokens);
  return last && *last == verb;
}

std::vector<std::string> asked_phrase_words(std::span<const Token> tokens) {
  if (tokens.empty()) return {};
  const auto [verb, end] = question_verb_at(tokens);
  if (asks_at(tokens, verb)) return phrase_words(tokens, verb + 1, end).head;
  // With nothing that asks, the text is read as a bare noun phrase from its first token, unless it
  // opens like a sentence or with a token that is no word.
  if (!tokens[0].is_word() || word_in_class(tokens[0].lower, WordClass::SentenceOpener)) return {};
  return phrase_words(tokens, 0, end).head;
}

std::vector<std::string> asked_word_forms(std::span<const std::string> words) {
  std::vector<std::string> forms;
  // Filters on the stem, not the written word, because the data-set nouns are compared as stems.
  // Repeated forms are kept, in the order of the words.
  const auto keep = [&](std::string stem) {
    if (!is_stop_word(stem) && !is_dataset_noun(stem)) forms.push_back(std::move(stem));
  };
  for (const std::string& word : words) {
    keep(word_stem(word));
    if (word.find('-') == std::string::npos) continue;
    for (std::string_view piece : split_at_char(word, '-'))
      if (!piece.empty()) keep(word_stem(piece));
  }
  return forms;
}

// Symbol pieces enter whatever their length: "x_max" adds the stems of both "x" and "max".
WordSet cue_words(std::string_view meaning, std::string_view symbol) {
  WordSet set = word_set_from(content_words(meaning));
  const std::string lowered = unicode::unicode_to_lower(symbol);  // outlives the views into it
  for (std::string_view piece : split_at_char(lowered, '_'))
    if (!piece.empty()) set.insert(word_stem(piece));
  return set;
}

WordSet name_word_set(std::string_view name) {
  WordSet set;
  // The temporary list lives until the loop ends, so its words can be moved out instead of copied.
  for (std::string& word : content_words(name))
    if (unicode::unicode_length(word) >= 3 && word.find('-') == std::string::npos && !is_dataset_noun(word))
      set.insert(std::move(word));
  return set;
}

// Keeping empty pieces makes the count one more than the number of hyphens, so positions still
// match the written word.
std::vector<std::string> split_stem(std::string_view word) {
  std::vector<std::string> stems;
  for (std::string_view piece : split_at_char(word, '-')) stems.push_back(word_stem(piece));
  return stems;
}

// Words are compared and returned as given, without stemming, so the caller must pass them in the
// same form as the exclusion set.
std::optional<std::string> first_unsaid_word(std::span<const std::string> words, const WordSet& exclusion) {
  for (const std::string& word : words) {
    if (unicode::unicode_length(word) < 3 || is_stop_word(word) || is_dataset_noun(word)) continue;
    if (!exclusion.empty() && in(exclusion, word)) continue;
    return word;
  }
  return std::nullopt;
}

WordSet question_stem_set(std::span<const Token> tokens) {
  WordSet set;
  for (const std::string& word : question_words(tokens)) set.insert(word_stem(word));
  return set;
}

// Both arguments are sets, so a shared word counts once and swapping them gives the same number.
std::size_t count_shared_words(const WordSet& a, const WordSet& b) {
  return static_cast<std::size_t>(std::ranges::count_if(a, [&](const std::string& w) { return in(b, w); }));
}

WordSet word_set_from(const std::vector<std::string>& words) { return WordSet(words.begin(), words.end()); }

// `word` must already be a lower-case stem. The result counts from the start of `outputs`, not
// from `from`, so a caller can look for the next match by passing the result plus one.
std::optional<std::size_t> output_named_by(std::span<const pack::OutputDecl> outputs, std::size_t from,
                                           std::string_view word) {
  for (std::size_t i = from; i < outputs.size(); ++i) {
    const std::vector<std::string> head = text_phrase_head(outputs[i].meaning);
    // Only the last head word names the output: a head of "inverse", "matrix" answers to "matrix",
    // not "inverse". Meaning and symbol are both tried before moving on, so an earlier output
    // matched by its symbol wins over a later one matched by its meaning.
    if (!head.empty() && word_stem(head.back()) == word) return i;
    // The lowered symbol must outlive its pieces, which are views into it.
    const std::string symbol = unicode::unicode_to_lower(outputs[i].symbol);
    for (std::string_view piece : split_at_char(symbol, '_'))
      if (!piece.empty() && word_stem(piece) == word) return i;
  }
  return std::nullopt;
}

}  // namespace qv::ask
