// The reader's word lists and word sets: the data-set nouns, the question's words, the noun-phrase
// reader (question verb, asked phrase, qualifier words) and the word sets of inputs and outputs.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/tokens.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

// The 26 nouns that name a collection of data rather than a quantity (compared in stem form).
bool is_dataset_noun(std::string_view word);

// The lower text of every Word token split at "-", apostrophes removed, empty pieces dropped.
std::vector<std::string> question_words(std::span<const Token> tokens);
// The words of a pack phrase: lower case, "-" and "_" read as blanks, then question_words.
std::vector<std::string> choice_words(std::string_view text);
// Whether `phrase` (not empty) occurs in `words` as a run of consecutive words.
bool words_contain_run(std::span<const std::string> words, std::span<const std::string> phrase);

// A noun phrase: at most 8 head words and at most 6 qualifier words after "of", "in", "for",
// "about" or "around"; lower case, apostrophes removed, not stemmed.
struct Phrase {
  std::vector<std::string> head;
  std::vector<std::string> qualifiers;
};
Phrase phrase_words(std::span<const Token> tokens, std::size_t start, std::size_t end);
inline Phrase phrase_words(std::span<const Token> tokens) { return phrase_words(tokens, 0, tokens.size()); }
// The head words of a text's own phrase (an output's meaning, a capability's name).
std::vector<std::string> text_phrase_head(std::string_view text);

bool is_question_verb(std::string_view word);
// (v, e): the last question verb and the first sentence end after it (or the count). Without a
// question verb, the last word of a phrase that asks without one ("show me", "would you mind
// computing", "I'd like to know"), else 0.
std::pair<std::size_t, std::size_t> question_verb_at(std::span<const Token> tokens);
// Whether the token at `verb` (as question_verb_at gives it) asks: a question verb or the end of an
// asking phrase.
bool asks_at(std::span<const Token> tokens, std::size_t verb);
// The head words of the asked-for phrase; empty for a yes/no opener without a question verb.
std::vector<std::string> asked_phrase_words(std::span<const Token> tokens);
// The forms of the asked words compared with outputs: each word's stem, then for a hyphenated word
// the stems of its pieces; stop words and data-set nouns left out.
std::vector<std::string> asked_word_forms(std::span<const std::string> words);

// The cue set of an input or output: the content words of its meaning and the stems of the
// non-empty "_" pieces of its lower-case symbol.
WordSet cue_words(std::string_view meaning, std::string_view symbol);
// The distinctive words of a capability name: content words of at least 3 characters, without "-",
// that are not data-set nouns.
WordSet name_word_set(std::string_view name);
// The stems of the "-" pieces of a word, empty pieces included.
std::vector<std::string> split_stem(std::string_view word);
// The first word of at least 3 characters that is no stop word, no data-set noun and not in
// `exclusion` (ignored when empty).
std::optional<std::string> first_unsaid_word(std::span<const std::string> words, const WordSet& exclusion);
// The stems of the question words, as a set.
WordSet question_stem_set(std::span<const Token> tokens);

std::size_t count_shared_words(const WordSet& a, const WordSet& b);
WordSet word_set_from(const std::vector<std::string>& words);

// The position of the first output, from `from` on, that `word` names: the stem of the last head
// word of its meaning, or of a "_" piece of its lower-case symbol, equals the word.
std::optional<std::size_t> output_named_by(std::span<const pack::OutputDecl> outputs, std::size_t from,
                                           std::string_view word);

}  // namespace qv::ask
