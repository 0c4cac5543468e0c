#include "ask/ask.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qv::ask {
namespace {

TEST(AskTest, QuestionsReadAsNothingAndRankingsAreEmpty) {
  const json::JsonValue answer = ask_question("Find the determinant of [[1, 2], [3, 4]].");
  ASSERT_TRUE(answer.is_object());
  ASSERT_NE(answer.find("capability"), nullptr);
  EXPECT_TRUE(answer.find("capability")->is_null());
  EXPECT_TRUE(answer.find("answer")->is_null());
  EXPECT_EQ(ask_rank("determinant", 60), "[]");
}

TEST(AskTest, OverlongQuestionIsRefusedByCharactersNotBytes) {
  const std::string two_thousand_e_acute = [] {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "\xC3\xA9";
    return text;
  }();
  EXPECT_EQ(ask_question(two_thousand_e_acute).find("outcome")->as_string(), "OUT_OF_SCOPE");
  const json::JsonValue refused = ask_question(two_thousand_e_acute + "x");
  EXPECT_EQ(refused.find("outcome")->as_string(), "INVALID_INPUT");
  EXPECT_EQ(refused.find("message")->as_string(), "The question is too long to read.");
}

}  // namespace
}  // namespace qv::ask
