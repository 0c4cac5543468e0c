// The role table: every word of the change lexicon the reader promises is in it, a word may stand
// in several classes, phrases are read longest first and match numbers for "#".
#include "ask/role_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qv::ask {
namespace role_table_test {
namespace {

TEST(RoleTable, TheLexiconHoldsEveryChangeInItsForms) {
  const struct {
    WordClass word_class;
    const char* words;
  } kCases[] = {
      {WordClass::Operation,
       "square squared cube cubed double doubled triple halve negate invert inverted transpose transposed conjugate "
       "flip swap swapped reverse rotate reflect mirror scale shift add subtract multiply divide raise normalize "
       "replace set change increase decrease remove append"},
      {WordClass::Change, "if were after once then but instead except assuming suppose unless replaced"},
      {WordClass::Pointer, "it its them this that result answer rows"},
      {WordClass::Lead, "the a an this matrix matrices vector vectors"},
      {WordClass::Kind, "matrix matrices vector vectors"},
      {WordClass::Method, "using by with via"},
      {WordClass::MethodNoun, "method algorithm"},
      {WordClass::BindingLead, "for where with given"},
  };
  for (const auto& c : kCases)
    for (const Token& word : tokenize(c.words)) EXPECT_TRUE(word_in_class(word.lower, c.word_class)) << word.lower;
  // A class holds only its own words: "this" leads an operand and points, it is no kind word.
  EXPECT_FALSE(word_in_class("this", WordClass::Kind));
  EXPECT_FALSE(word_in_class("square", WordClass::Courtesy));
  EXPECT_FALSE(word_in_class("hey", WordClass::Operation));
}

TEST(RoleTable, PhrasesAreReadLongestFirstAndNumbersStandForHash) {
  const std::vector<Tokens>& courtesy = class_phrases(WordClass::Courtesy);
  for (std::size_t i = 1; i < courtesy.size(); ++i) EXPECT_GE(courtesy[i - 1].size(), courtesy[i].size());
  const struct {
    const char* question;
    std::size_t at;
    std::size_t length;  // in tokens, of the first courtesy phrase that matches there; 0: none
  } kCases[] = {
      {"Thanks a lot! Find it.", 0, 3},        {"Exercise 12, find it.", 0, 2},  {"Exercise twelve, find it.", 0, 0},
      {"Quick question: find it", 0, 3},       {"Find it for my homework", 2, 3}, {"Find it for my matrix", 2, 0},
      {"Thanks! Find it.", 0, 1},
  };
  for (const auto& c : kCases) {
    const Tokens tokens = tokenize(c.question);
    std::size_t length = 0;
    for (const Tokens& phrase : courtesy)
      if (phrase_matches(phrase, tokens, c.at)) {
        length = phrase.size();
        break;
      }
    EXPECT_EQ(length, c.length) << c.question;
  }
}

// The word tables that other steps read in their fixed order keep every word, and each row of a
// class compared word by word is read by the tokeniser as one word: a row read as several tokens
// would be a phrase, which no word of a question equals.
TEST(RoleTable, WordTablesKeepTheirWordsAsSingleWords) {
  const struct {
    WordClass word_class;
    std::size_t rows;
  } kCases[] = {
      {WordClass::QuestionVerb, 14},   {WordClass::SentenceOpener, 50}, {WordClass::PhraseFiller, 29},
      {WordClass::PhraseBoundary, 55}, {WordClass::ComplementLead, 5},  {WordClass::ComplementFiller, 10},
      {WordClass::Arithmetic, 30},     {WordClass::VerbLead, 33},       {WordClass::ObjectLead, 18},
      {WordClass::NounLead, 27},       {WordClass::ContextLead, 11},    {WordClass::LexiconGap, 62},
      {WordClass::Article, 3},         {WordClass::Quantifier, 3},      {WordClass::Modal, 10},
      {WordClass::JoiningWord, 3},     {WordClass::SmallNumber, 10},
  };
  for (const auto& c : kCases) {
    std::size_t rows = 0;
    for (const RoleRow& row : role_rows()) {
      if (row.word_class != c.word_class) continue;
      ++rows;
      const Tokens tokens = tokenize(row.written);
      ASSERT_EQ(tokens.size(), 1u) << row.written;
      EXPECT_TRUE(word_in_class(tokens[0].lower, c.word_class)) << row.written;
    }
    EXPECT_EQ(rows, c.rows) << static_cast<int>(c.word_class);
  }
  // The stop words are the scoring's own table: every one a question can hold as a word is a
  // stop word of the role pass.
  for (std::string_view word : stop_words()) {
    if (const Tokens tokens = tokenize(word); tokens.size() == 1) {
      EXPECT_TRUE(word_in_class(tokens[0].lower, WordClass::StopWord)) << word;
    }
  }
  EXPECT_FALSE(word_in_class("matrix", WordClass::StopWord));
}

// The role pass reads every token once: a one-word class by the word, a phrase over all its tokens,
// and the phrases that ask without a question verb are marked where they stand.
TEST(RoleTable, TheRolePassMarksClassesAndAskingPhrases) {
  const Tokens tokens = tokenize("Hi there, show me the trace of it.");
  const QuestionRoles roles = question_roles(tokens);
  ASSERT_EQ(roles.classes.size(), tokens.size());
  const std::vector<bool> asking = {false, false, false, true, true, false, false, false, false, false};
  EXPECT_EQ(roles.asking, asking);
  EXPECT_TRUE(in_class(roles.classes[0], WordClass::Courtesy));
  EXPECT_TRUE(in_class(roles.classes[1], WordClass::Courtesy));  // "there" of "hi there"
  EXPECT_TRUE(in_class(roles.classes[5], WordClass::Article));
  EXPECT_TRUE(in_class(roles.classes[5], WordClass::StopWord));
  EXPECT_TRUE(in_class(roles.classes[8], WordClass::Pointer));
  EXPECT_FALSE(in_class(roles.classes[6], WordClass::StopWord));  // "trace"
}

}  // namespace
}  // namespace role_table_test
}  // namespace qv::ask
