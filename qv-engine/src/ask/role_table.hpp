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
  Function,   // an article, pronoun, preposition, conjunction or auxiliary: "the", "my", "for", "and", "am"
  Helper,     // a verb of asking, needing, helping or studying, in its forms: "need", "know", "studying"
  TimeManner, // a word of time or manner that does nothing to the values: "today", "tomorrow", "quickly"
  Asking,     // a phrase that asks without a question verb: "show me", "would you mind computing"
  Filler,     // a phrase taken off the start of a question before its form is matched: "what is", "find"
  NameLead,   // a word that leads names bound in order or opens a sentence that states an input:
              // "given", "let", "take", "consider"
  NumberWord, // a number written as a word: "two", "half"
  Determiner, // a determiner or ordinal that "one" may follow as a pronoun: "this one", "the next one"
  Asker,      // the asker as the object of a verb: "me", "us"
  Subject,    // a subject pronoun of a sentence that tells what happened: "I", "we", "he"
  Introducing, // a verb or phrase that introduces a value before it: "take", "consider", "start with"
  Degree,     // a word of degree between a negation and what it hedges: "not quite sure"
  Knowing,    // a word of the asker's knowing, which a negation before it hedges: "sure", "know"
  Negation,   // a word that negates or excludes, written without its apostrophe: "not", "dont", "instead"
  VerbLead,   // a word after which a word that may be a verb is one: an auxiliary, a modal, "to", a subject
  ObjectLead, // a word that opens the object of a verb right after the verb: "the", "it", "each", "everything"
  NounLead,   // a word after which a word that may be a noun is one: an article, a possessive, a preposition
  ContextLead, // a word that leads a numbered noun of context: "for my homework 5", "from chapter 3"
  QuestionVerb,     // a word that introduces the asked quantity: "find", "what", "how"
  SentenceOpener,   // as the first word of a question without a question verb, a word that names nothing
                    // to compute: "verify", "is", "suppose"
  PhraseFiller,     // a word passed over before the head of a noun phrase: "the", "value", "resulting"
  PhraseBoundary,   // a word that ends the head of a noun phrase once it has begun: "of", "with", "using"
  ComplementLead,   // a word that opens a phrase's complement right after its head: "of", "in", "for"
  ComplementFiller, // a word passed over inside a complement: "the", "its", "each"
  LexiconGap,       // a function word the English lexicon lacks, which lists only nouns, verbs, adjectives
                    // and adverbs: "without", "everything", "doesnt"
  Article,          // an article: "the", "a", "an"
  Quantifier,       // a word that takes every part of what follows it: "each", "every", "all"
  Arithmetic,       // a word of arithmetic that a capability's reading must hold itself: "ratio", "twice"
  StopWord,         // a word that never counts as content, the scoring's stop words: "the", "find", "value"
  Modal,            // "to" or a modal, after which a word is an infinitive: "to find", "should use"
  NamedMethod,      // a method a question may name for a result many capabilities share: "row reduction"
  JoiningWord,      // a word that joins the inputs a run names: "u and v", "A with B", "u onto v"
  SmallNumber,      // a count an operation may be written with in words: "one" to "ten"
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

// Per token of the question, the classes it stands in, as bits (1 << class): a one-word row by the
// token's lower case, a phrase row over every token of a phrase that stands there. The one pass
// every step may read instead of asking the table word by word.
using ClassBits = std::uint64_t;
std::vector<ClassBits> token_classes(std::span<const Token> question);
inline bool in_class(ClassBits bits, WordClass word_class) {
  return (bits & (ClassBits{1} << static_cast<unsigned>(word_class))) != 0;
}

// Where an asking phrase of the table stands: the token after it, or 0 when none stands at `at`.
std::size_t asking_phrase_end(std::span<const Token> question, std::size_t at);

// The role pass, the reader's first step: what the table alone says of every token of the
// question, before any capability's words are read: its classes, phrases included, and whether it
// stands in a phrase that asks without a question verb ("Show me", "Would you mind computing").
// It is made once a question; the readings of every capability read it.
struct QuestionRoles {
  std::vector<ClassBits> classes;
  std::vector<bool> asking;
};
QuestionRoles question_roles(std::span<const Token> question);

inline bool is_operand_lead(std::string_view lower) { return word_in_class(lower, WordClass::Lead); }
inline bool is_kind_word(std::string_view lower) { return word_in_class(lower, WordClass::Kind); }

}  // namespace qv::ask
