// The question reader's tokens and its one canonical word form: the tokeniser, the stop words, the
// word stem and the content words of a text, applied alike to questions and to the pack's texts.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qv::ask {

enum class TokenKind : std::uint8_t { Word = 0, Number = 1, Group = 2, Symbol = 3 };

// One token. text is as written in the normalised question (a number list in parentheses or angle
// brackets rebuilt as "(1, 2.5)" or "<1, 2.5>"); lower is its lower-case form (identical to text
// for such a list); number is NaN unless kind is Number; after_space says whether white space (or
// the start) precedes it.
struct Token {
  std::string lower;
  std::string text;
  double number = std::nan("");
  bool after_space = false;
  TokenKind kind = TokenKind::Symbol;
  // A times sign the question types in another form than its text: "×" and "·" are both read as
  // "*", yet a cross and a dot product tell them apart. 0 where the sign is typed as it reads.
  char32_t typed = 0;

  bool is_word() const { return kind == TokenKind::Word; }
  bool is_symbol(std::string_view s) const { return kind == TokenKind::Symbol && text == s; }
};

// The signs of a question's sentences, one set each for every step: those that close a sentence
// (".", "?", "!"); those that end a sentence or a statement in it, where a question verb's phrase
// ends too (and ";"); those that end a clause (and "," and ";").
inline bool is_sentence_sign(const Token& t) { return t.is_symbol(".") || t.is_symbol("?") || t.is_symbol("!"); }
inline bool ends_sentence(const Token& t) { return is_sentence_sign(t) || t.is_symbol(";"); }
inline bool is_clause_sign(const Token& t) { return ends_sentence(t) || t.is_symbol(","); }

using Tokens = std::vector<Token>;

inline constexpr std::size_t kMaxQuestionCharacters = 2000;
inline constexpr std::size_t kMaxTokens = 400;

// A hashed set of words; its iteration order is never part of a result.
struct WordHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
using WordSet = std::unordered_set<std::string, WordHash, std::equal_to<>>;

inline bool word_set_contains(const WordSet& set, std::string_view word) { return set.find(word) != set.end(); }

// Normalises the first 2000 characters and cuts them into at most 400 tokens; never fails.
Tokens tokenize(std::string_view text);

// The 110 words that never count as content.
bool is_stop_word(std::string_view word);
std::span<const std::string_view> stop_words();

// The canonical form of one lower-case word: Greek letters by name, a plural "s" or "ies" undone.
std::string word_stem(std::string_view word);

// The stems of the content words of a text, in text order, duplicates kept; a hyphenated word also
// gives the stems of its pieces after its own.
std::vector<std::string> content_words(std::string_view text);

// The first n characters (scalar values) of a text.
std::string text_first_chars(std::string_view text, std::size_t n);

// The text with every apostrophe removed.
std::string without_apostrophes(std::string_view word);

// The pieces of a text between occurrences of a character, empty pieces kept; they borrow the
// text, so it must outlive them (never split a temporary).
std::vector<std::string_view> split_at_char(std::string_view text, char c);

void string_set_extend(WordSet& set, const std::vector<std::string>& words);

}  // namespace qv::ask
