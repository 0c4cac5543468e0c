// The relation (formula) readings on a fixture pack with kinds, labels, situation tags, implied
// values and defaults: targets from the label of the asked quantity, stated quantities placed by
// dimension and words, and the notes and doubts of the wording.
#include <gtest/gtest.h>

#include <string>

#include "ask/ask.hpp"
#include "ask_test_support.hpp"
#include "json/json.hpp"

namespace qv::ask {
namespace relations_test {
namespace {

using testing::relation_pack;

std::string member(const json::JsonValue& answer, std::string_view key) {
  const json::JsonValue* value = answer.find(key);
  if (value == nullptr) return "<none>";
  return value->is_string() ? value->as_string() : json::json_write(*value);
}

// The first row is the baseline that solves. The next five change one thing in it: a situation
// dropped, a wording added ("relative to the road", "decelerating", "braking"), or the speed left
// out. Each must turn SOLVED into NEEDS_INPUT with its own reason, so a doubt that stops being
// raised shows up as a wrongly solved question.
TEST(RelationReadings, TargetsQuantitiesTagsAndDoubts) {
  const struct {
    const char* question;
    const char* capability;  // nullptr: nothing read
    const char* outcome;
    // Compared as whole JSON text, so the order of the members and the spelling of a number count:
    // "4184.0 J/K" would not match "4184 J/K". In the heating row the question gives no value in
    // J/K; C has to come from "a litre of water", and "final" places 30 degC on T2.
    const char* inputs;   // nullptr: not compared
    const char* message;  // a part of the message, nullptr: not compared
  } cases[] = {
      {"A car moves at 20 m/s for 10 s in a straight line at constant speed. What distance does it travel?",
       "uniform_motion", "SOLVED", R"({"v":"20 m/s","t":"10 s"})", nullptr},
      {"A car moves at 20 m/s for 10 s at constant speed. What distance does it travel?", "uniform_motion",
       "NEEDS_INPUT", nullptr, "the situation 'straight line' is not stated"},
      {"A car moves at 20 m/s relative to the road for 10 s in a straight line at constant speed. What distance does "
       "it travel?",
       "uniform_motion", "NEEDS_INPUT", nullptr, "the wording 'relative to' is not read by this reader"},
      {"A decelerating car moves at 20 m/s for 10 s in a straight line at constant speed. What distance does it "
       "travel?",
       "uniform_motion", "NEEDS_INPUT", nullptr, "the wording 'decelerat' is not read by this reader"},
      {"A car moves at 20 m/s for 10 s in a straight line at constant speed. What braking distance does it need?",
       "uniform_motion", "NEEDS_INPUT", nullptr, "the asked 'braking' is not part of distance travelled"},
      {"A car moves in a straight line at constant speed for 10 s. What distance does it travel?", "uniform_motion",
       "NEEDS_INPUT", R"({"t":"10 s"})", "it needs: v"},
      {"What heat is supplied to a litre of water heated to a final temperature of 30 degC?", "heating", "NEEDS_INPUT",
       R"({"C":"4184.0 J/K","T2":"30 degC"})", "the wording sets which state a stated quantity belongs to"},
      {"What is the speed [1, 2] of a car in a straight line?", "uniform_motion", "NEEDS_INPUT", nullptr,
       "a list of values"},
      {"A car covers a distance in 10 s. What does it do?", nullptr, "OUT_OF_SCOPE", nullptr,
       "No capability of this model reads this question (the asked quantity is not named)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const json::JsonValue answer = ask_question(relation_pack(), c.question);
    EXPECT_EQ(member(answer, "capability"), c.capability ? c.capability : "null") << json::json_write(answer);
    EXPECT_EQ(member(answer, "outcome"), c.outcome) << member(answer, "message");
    if (c.inputs != nullptr) {
      EXPECT_EQ(member(answer, "inputs"), c.inputs);
    }
    if (c.message != nullptr) {
      EXPECT_NE(member(answer, "message").find(c.message), std::string::npos) << member(answer, "message");
    }
  }
}

// Beyond the outcome, the request itself must name the quantity solved for, here "d" for the asked
// distance. The outcome is then read from the nested "answer" object, not from the outer answer
// that the table above checks.
TEST(RelationReadings, AFormulaAnswerCarriesItsTargetInTheRequest) {
  const json::JsonValue answer = ask_question(
      relation_pack(), "A car moves at 20 m/s for 10 s in a straight line at constant speed. What distance does it travel?");
  EXPECT_EQ(member(answer, "kind"), "formula");
  EXPECT_EQ(member(*answer.find("request"), "target"), "d");
  const json::JsonValue* solved = answer.find("answer");
  // The assertion ends the test on a missing member, because the next line dereferences the
  // pointer.
  ASSERT_NE(solved, nullptr);
  EXPECT_EQ(member(*solved, "outcome"), "SOLVED");
}

}  // namespace
}  // namespace relations_test
}  // namespace qv::ask
