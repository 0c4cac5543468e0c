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

}  // namespace
}  // namespace role_table_test
}  // namespace qv::ask
