// The English lexicon the reader asks about a word it has no table for: its parts of speech, its
// noun and verb sense counts, and whether its senses name a quantity, a relation, an attribute or
// a change. The table is built from the English lexical database at build time and compiled in;
// a look-up reads it where it lies (nothing is built at start-up).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace qv::ask {

struct LexiconEntry {
  std::uint32_t bits = 0;

  static constexpr std::uint32_t kNoun = 1u << 0, kVerb = 1u << 1, kAdjective = 1u << 2, kAdverb = 1u << 3;
  static constexpr std::uint32_t kQuantity = 1u << 4, kRelation = 1u << 5, kAttribute = 1u << 6;
  static constexpr std::uint32_t kVerbChange = 1u << 7, kNounProcess = 1u << 16, kIrregularVerb = 1u << 17;
  // Set by the look-up, not the table: the word was found as an inflection of its base.
  static constexpr std::uint32_t kInflected = 1u << 24, kParticiple = 1u << 25;

  bool known() const { return (bits & (kNoun | kVerb | kAdjective | kAdverb)) != 0; }
  bool noun() const { return (bits & kNoun) != 0; }
  bool verb() const { return (bits & kVerb) != 0; }
  bool adjective() const { return (bits & kAdjective) != 0; }
  bool adverb() const { return (bits & kAdverb) != 0; }
  unsigned noun_senses() const { return (bits >> 8) & 15u; }  // capped at 15
  unsigned verb_senses() const { return (bits >> 12) & 15u; }
  unsigned modifier_senses() const { return (bits >> 20) & 15u; }  // as an adjective or adverb
  // A noun sense of quantity ("half", "thousand") or relation ("inverse", "percentage"), or a first
  // sense that is an attribute ("magnitude").
  bool noun_of_measure() const { return (bits & (kQuantity | kRelation | kAttribute)) != 0; }
  // A verb sense of change ("double", "scale"), or a first noun sense that is a process.
  bool of_change() const { return (bits & (kVerbChange | kNounProcess)) != 0; }
  // Written as a past or present participle, or an irregular verb form ("cutting", "doubled").
  bool participle() const { return (bits & (kParticiple | kIrregularVerb)) != 0; }
};

// The word (lower case, ASCII) as the table holds it, irregular forms included; no entry (nothing
// known) when it is not there.
LexiconEntry lexicon_exact(std::string_view lower);

// The word with its regular inflections read back to their base ("multiplying", "doubles",
// "quadrupled", "bigger"): the facts of the word itself and of every base it may be a form of, each
// base for the part of speech whose rule found it.
LexiconEntry lexicon_word(std::string_view lower);

// Every word of the table with its facts, in byte order (irregular forms included, no regular
// inflection): the candidates of a mistyped word.
void lexicon_each_word(const std::function<void(std::string_view, LexiconEntry)>& visit);

}  // namespace qv::ask
