// The compiled-in lexicon and the chatter rule read with it: words find their base through the
// exception lists and the detachment rules, the sense classes tell a noun of quantity or relation
// from a harmless one, and a word's place decides whether a noun-or-verb is a noun.
#include "ask/lexicon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/chatter.hpp"
#include "ask/role_table.hpp"
#include "ask/tokens.hpp"

namespace qv::ask {
namespace lexicon_test {
namespace {

TEST(Lexicon, InflectedFormsFindTheirBase) {
  const struct {
    const char* word;
    bool verb, noun, change, participle;
  } kCases[] = {
      {"multiplying", true, false, true, true},  // -ing
      {"doubles", true, true, true, false},      // a plural noun and a verb's third person
      {"quadrupled", true, false, true, true},   // -ed after a final e
      {"cutting", true, true, true, true},       // an irregular form of the exception list
      {"flipped", true, false, true, true},      // the doubled consonant, from the exception list
      {"went", true, false, true, true},
      {"geese", false, true, false, false},
      {"homework", false, true, false, false},
  };
  for (const auto& c : kCases) {
    const LexiconEntry e = lexicon_word(c.word);
    EXPECT_TRUE(e.known()) << c.word;
    EXPECT_EQ(e.verb(), c.verb) << c.word;
    EXPECT_EQ(e.noun(), c.noun) << c.word;
    EXPECT_EQ(e.of_change(), c.change) << c.word;
    EXPECT_EQ(e.participle(), c.participle) << c.word;
  }
  EXPECT_TRUE(lexicon_word("bigger").adjective());
  for (const char* unknown : {"", "zzz", "frobnicate", "qv", "A"}) EXPECT_FALSE(lexicon_word(unknown).known()) << unknown;
  // An exact look-up does not read inflections; a word longer than any in the table is unknown.
  EXPECT_FALSE(lexicon_exact("multiplying").known());
  EXPECT_FALSE(lexicon_word(std::string(300, 'a')).known());
}

TEST(Lexicon, SenseClassesTellMeasureFromHarmlessNouns) {
  for (const char* measure : {"reciprocal", "inverse", "half", "thousand", "thousands", "percentage", "magnitude"})
    EXPECT_TRUE(lexicon_word(measure).noun_of_measure()) << measure;
  for (const char* plain : {"homework", "exam", "lab", "chapter", "physics", "class", "question", "book"}) {
    const LexiconEntry e = lexicon_word(plain);
    EXPECT_TRUE(e.noun() && !e.noun_of_measure() && !e.of_change()) << plain;
  }
  EXPECT_GT(lexicon_word("book").noun_senses(), lexicon_word("book").verb_senses());
  EXPECT_TRUE(lexicon_word("twice").adverb());
  EXPECT_TRUE(lexicon_word("tenfold").adjective());
}

// The question's word at `at` (a word's index among the tokens) by the chatter rule.
bool harmless_at(const std::string& question, std::size_t at) {
  const Tokens tokens = tokenize(question);
  return harmless_word(tokens, token_classes(tokens), at);
}

TEST(Chatter, TheTablesAndTheLexiconAtTheWordsPlace) {
  const struct {
    const char* question;
    std::size_t at;
    bool harmless;
  } kCases[] = {
      {"for a physics lab", 2, true},         {"for a physics lab", 3, true},
      {"I need it for tomorrow", 1, true},    {"I need it for tomorrow", 4, true},
      {"for the book", 2, true},              {"book it", 0, false},  // a verb before its object
      {"for my class", 2, true},              {"the values are offset", 3, false},  // after an auxiliary
      {"and compress the outcome", 1, false}, {", offset .", 1, false},  // alone in its clause
      {"in thousands", 1, false},             {"as a percentage", 2, false},
      {"quadrupled", 0, false},               {"tenfold", 0, false},
      {"over two", 1, false},                 {"the frobnicated one", 1, false},
      {"sign-flipped", 0, false},             {"lab-report", 0, true},
      {"my teacher's notes", 1, true},        {"do it quickly", 2, true},
  };
  for (const auto& c : kCases) EXPECT_EQ(harmless_at(c.question, c.at), c.harmless) << c.question << " @" << c.at;
}

}  // namespace
}  // namespace lexicon_test
}  // namespace qv::ask
