// Whether a word a reading leaves over says nothing of the values: a function word, a verb of
// asking, needing, helping or studying, a word of time or manner, or a word the lexicon gives as a
// noun at its place whose noun senses hold nothing of quantity, relation or change ("homework",
// "exam", "lab", "chapter", "physics"). Anything else (a verb or participle, an adjective or adverb,
// a noun of quantity or relation, a number word, a word the lexicon does not know) may change what
// is asked, and the reader quotes it instead of guessing.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "ask/role_table.hpp"
#include "ask/tokens.hpp"

namespace qv::ask {

// A verb of asking, needing, helping or studying of the role table, as written there or in a
// regular form of it ("appreciated", "hoping", "studied").
bool helper_verb(std::string_view lower);

// The token at i, with the classes of the question's tokens (token_classes).
bool harmless_word(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i);

// A noun of the lexicon that says nothing of the values, at its place in the question: the noun
// reading comes first by its senses, or an article, possessive, preposition or another such noun
// stands before it ("the test", "for class", "a physics lab").
bool harmless_noun(std::span<const Token> question, std::size_t i);

// A word that its place shows to say nothing of the values, whatever else it may be: "one" after a
// determiner ("this one"), a verb whose object is the asker ("My teacher gave us this").
bool harmless_by_place(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i);

// A negation of the asker's own knowing in a clause of nothing but harmless words ("I'm not sure
// how to do this:", "I don't know how to start."): it negates nothing the question asks.
bool hedge_negation(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i);

}  // namespace qv::ask
