// The one table of what a word or phrase of a question may be besides a capability's word: the
// courtesy, greeting, purpose and manner phrases that say nothing of the values, the words that
// may stand anywhere, the kind words and the words that lead an operand, the lexicon of the
// operations and changes a question may write on its values, the signals of a change or a
// condition, and the words that point back at an input or the result. The operation scan, the
// value reader and the account of the question all read their words from here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ask/tokens.hpp"

namespace qv::ask {

enum class WordClass : std::uint8_t {
  Courtesy,   // a phrase that asks politely, greets, signs off, says why or how to answer
  Neutral,    // a word that may stand anywhere and does nothing to the values ("whether", "versus")
  Kind,       // what kind of value an input is: "matrix", "vectors"
  Lead,       // a word that may stand before an operand: "the", "a", "an", "this", a kind word
  Operation,  // a verb, noun or adjective of a change done to a value: "square", "doubled", "swap"
  Change,     // the signal of a change or a condition: "if", "then", "instead", "unless"
  Pointer,    // a word that points back at an input or at the result: "it", "that", "the result"
  Method,     // a word that introduces how to compute: "using", "by", "with", "via"
  Opener,     // a courtesy phrase that opens a yes/no question: "could you", "can you"
  MethodNoun, // a noun that says a method is named and names none: "method", "algorithm"
  BindingLead,  // a word that may lead the bindings of the values: "for A = ...", "where A = ..."
  Count,
};

struct RoleRow {
  WordClass word_class;
  // The phrase as a question writes it, read by the question's own tokeniser; "#" stands for any
  // number ("exercise 3").
  std::string_view written;
};

// Every row of the table.
std::span<const RoleRow> role_rows();

// Whether one word (in lower case) is in the table under the class.
bool word_in_class(std::string_view lower, WordClass word_class);

// The phrases of a class as the tokeniser reads them, longest first, so that the longest phrase
// that stands at a place is the one read ("thanks a lot" before "thanks").
const std::vector<Tokens>& class_phrases(WordClass word_class);

// Whether the phrase matches the question's tokens from `at` on: words by their lower case, any
// number for "#", signs by their text.
bool phrase_matches(const Tokens& phrase, std::span<const Token> question, std::size_t at);

inline bool is_operand_lead(std::string_view lower) { return word_in_class(lower, WordClass::Lead); }
inline bool is_kind_word(std::string_view lower) { return word_in_class(lower, WordClass::Kind); }

}  // namespace qv::ask
