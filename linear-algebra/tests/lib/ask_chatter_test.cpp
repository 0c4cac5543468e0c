// Chatter is what the lexicon shows to be harmless: around every solved documented question, a
// context, purpose or closing sentence no table holds keeps the answer; a change written in words
// of the lexicon that no table holds, in any placement, is never answered, and where the question is
// otherwise read the doubt quotes it;
// a question that asks without a question verb is read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ask/ask.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

#include "ask_question_support.hpp"

namespace qv::la {
namespace ask_chatter_test {
namespace {

using ask_question_support::closed_with;
using ask_question_support::first_value;
using ask_question_support::kQuestionStride;

struct Solved {
  std::string question;
  std::string capability;
  std::string value;
};

// Every solved documented question (the documented forms, not their check variants).
std::vector<Solved> solved_forms(const Model& model) {
  std::vector<Solved> solved;
  std::size_t seen = 0;
  for (const json::JsonValue& entry : model.forms) {
    if (seen++ % kQuestionStride != 0) continue;
    std::string q(json::json_string_member(entry, "q"));
    const json::JsonValue answer = ask::ask_question(model, q);
    if (json::json_string_member(answer, "outcome") != "SOLVED") continue;
    solved.push_back({std::move(q), std::string(json::json_string_member(answer, "capability")), first_value(answer)});
  }
  return solved;
}

std::string lower_first(std::string q) {
  if (!q.empty() && q[0] >= 'A' && q[0] <= 'Z') q[0] = static_cast<char>(q[0] - 'A' + 'a');
  return q;
}

TEST(AskChatter, ContextTheTablesDoNotHoldKeepsEveryDocumentedAnswer) {
  const Model& model = la_get_model();
  // Before the question, before its closing mark, or as a sentence after it.
  const char* const kBefore[] = {"Um, ", "Exam prep: ", "Homework 3: ", "I'm stuck on this one. ", "My teacher gave us this: ",
                                 "I'm not sure how to do this: ", "For my linear algebra class: ",
                                 "This is from chapter 3 of my book. ", "From my problem set: ", "Hi, hope you're well. "};
  const char* const kInside[] = {" for homework 5", " from chapter 3"};
  const char* const kAfter[] = {" I need it for tomorrow.", " Then I am done for today.", " This is for a test tomorrow.",
                                " Any help appreciated.", " It's part of my assignment.", " We covered this in class today."};
  std::size_t asked = 0;
  for (const Solved& s : solved_forms(model)) {
    std::vector<std::string> variants;
    for (const char* before : kBefore) variants.push_back(before + lower_first(s.question));
    for (const char* inside : kInside) variants.push_back(closed_with(s.question, inside));
    for (const char* after : kAfter) variants.push_back(s.question + after);
    for (const std::string& q : variants) {
      const json::JsonValue answer = ask::ask_question(model, q);
      ++asked;
      EXPECT_EQ(json::json_string_member(answer, "outcome"), "SOLVED") << q << "\n" << json::json_write(answer);
      EXPECT_EQ(json::json_string_member(answer, "capability"), s.capability) << q;
      EXPECT_EQ(first_value(answer), s.value) << q;
    }
  }
  EXPECT_GT(asked, 1000u / kQuestionStride);
}

// The asker's own words before a documented question that asks by a verb: a hedge of thinking,
// being told or supposed to, in the forms a question writes them.
TEST(AskChatter, AHedgeBeforeTheQuestionVerbKeepsTheAnswer) {
  const Model& model = la_get_model();
  const char* const kHedges[] = {"I think I need to ", "I was told to ", "I guess I should ", "I'm supposed to ",
                                 "The exercise says to ", "I am required to ", "Would you mind helping me "};
  std::size_t asked = 0;
  for (const Solved& s : solved_forms(model)) {
    const std::string verb = s.question.substr(0, s.question.find(' '));
    if (verb != "Find" && verb != "Compute" && verb != "Calculate" && verb != "Determine") continue;
    for (const char* hedge : kHedges) {
      const std::string q = hedge + lower_first(s.question);
      const json::JsonValue answer = ask::ask_question(model, q);
      ++asked;
      EXPECT_EQ(json::json_string_member(answer, "outcome"), "SOLVED") << q << "\n" << json::json_write(answer);
      EXPECT_EQ(json::json_string_member(answer, "capability"), s.capability) << q;
      EXPECT_EQ(first_value(answer), s.value) << q;
    }
  }
  EXPECT_GT(asked, 200u / kQuestionStride);
}

// Phrases that some documented questions still lose to a doubt ("for a physics lab" beside a
// result word of the capability, "and then stop" after a list): never answered otherwise.
TEST(AskChatter, ContextNeverChangesADocumentedAnswer) {
  const Model& model = la_get_model();
  const char* const kInside[] = {" for a physics lab", " and then stop"};
  for (const Solved& s : solved_forms(model))
    for (const char* inside : kInside) {
      const std::string q = closed_with(s.question, inside);
      const json::JsonValue answer = ask::ask_question(model, q);
      if (json::json_string_member(answer, "outcome") != "SOLVED") continue;
      EXPECT_EQ(json::json_string_member(answer, "capability"), s.capability) << q;
      EXPECT_EQ(first_value(answer), s.value) << q;
    }
}

// Changes in words that no table of the reader holds: each is read through the lexicon alone.
struct Change {
  const char* before;  // written before the question
  const char* after;   // written before its closing mark
};
constexpr Change kChanges[] = {
    {"", ", quadrupled"},
    {"", " after amplifying it"},
    {"", " when the values are magnified"},
    {"", " and renormalize the outcome"},
    {"", ", tenfold"},
    {"", " in thousands"},
    {"", ", as a percentage"},
    {"", ", reciprocated"},
    {"", " had it been enlarged"},
    {"", " in case it gets shrunk"},
    {"", " as soon as it is boosted"},
    {"", ", bumped up by one"},
    {"Imagine the input is diminished. ", ""},
    {"Suppose someone compresses the input. ", ""},
    {"Quintuple the matrix first. ", ""},
    // A hedge before a change is no licence to read the change.
    {"I was told to quadruple the input first. ", ""},
    {"I guess I should halve every entry first. ", ""},
    {"", ". I'm supposed to magnify the result"},
};

TEST(AskChatter, ChangesInWordsOfTheLexiconAreNeverAnswered) {
  const Model& model = la_get_model();
  const std::vector<Solved> solved = solved_forms(model);
  ASSERT_FALSE(solved.empty());
  std::size_t k = 0;
  for (const Change& change : kChanges)
    for (std::size_t n = 0; n < 6; ++n) {
      const Solved& s = solved[(k++ * 7) % solved.size()];
      const std::string q = std::string(change.before) + (change.before[0] != '\0' ? lower_first(s.question) : s.question);
      const std::string asked = closed_with(q, change.after);
      const json::JsonValue answer = ask::ask_question(model, asked);
      const std::string outcome(json::json_string_member(answer, "outcome"));
      EXPECT_NE(outcome, "SOLVED") << asked;
    }
}

// The harmless phrases above, each with a change or a negation written in its place: a narrated
// verb done to the values instead of to the asker, a negation of the question instead of the
// asker's knowing, a pointer at the answer with a change on it.
TEST(AskChatter, ChangesWhereChatterStandsAreNeverAnswered) {
  const Model& model = la_get_model();
  const char* const kBefore[] = {"I doubled this one. ", "My teacher quadrupled this: ", "Not this one: ",
                                 "I'm not sure, but not this one: ", "I'm sure it is not the matrix: "};
  const char* const kAfter[] = {" I need it quadrupled.", " I need it negated for tomorrow.", " Then I am done with its square.",
                                " I don't need this one."};
  for (const Solved& s : solved_forms(model)) {
    std::vector<std::string> variants;
    for (const char* before : kBefore) variants.push_back(before + lower_first(s.question));
    for (const char* after : kAfter) variants.push_back(s.question + after);
    for (const std::string& q : variants)
      EXPECT_NE(json::json_string_member(ask::ask_question(model, q), "outcome"), "SOLVED") << q;
  }
}

// Where the question is otherwise read, the doubt quotes the change it did not read.
TEST(AskChatter, TheDoubtQuotesTheChange) {
  const Model& model = la_get_model();
  struct Case {
    const char* question;
    const char* quoted;
  };
  const Case kCases[] = {
      {"Quadruple the matrix [[1, 2], [3, 5]]. Then find its trace.", "'Quadruple'"},
      {"Find the trace of [[1, 2], [3, 5]] when the matrix is quadrupled.", "'when the matrix is quadrupled'"},
      {"Find the determinant of [[1, 2], [3, 4]]. Multiplying everything by two first.", "'Multiplying everything by two'"},
      {"Find the trace of [[1, 2], [3, 5]]. Report the reciprocal of the outcome.", "'Report the reciprocal'"},
      {"Find the dot product of (1, 2, 3) and (4, 5, 7), over two.", "'over two'"},
      {"Find the dot product of (1, 2, 3) and (4, 5, 7) in thousands.", "'in thousands'"},
      {"Find the dot product of (1, 2, 3) and (4, 5, 7), as a percentage.", "'as a percentage'"},
      {"Find the trace of [[1, 2], [3, 5]], cut in half.", "'cut in half'"},
      {"Find the determinant of [[1, 2], [3, 4]], tenfold.", "'tenfold'"},
      {"Find the determinant of [[1, 2], [3, 4]], sign-flipped.", "'sign-flipped'"},
      {"Find the determinant of [[1, 2], [3, 4]], cubed.", "'cubed'"},
      // A verb that introduces a value, or "Then" before the capability's own verb, in the place
      // of a change.
      {"Quadruple the matrix [[1, 2], [3, 5]]. Find the trace of it.", "'Quadruple'"},
      {"Take the matrix [[1, 2], [3, 5]]. Then quadruple it. Find the trace of it.", "'Then quadruple it'"},
      {"I have the matrix [[1, 2], [3, 5]]. Then negate it and invert it.", "'Then negate it'"},
      {"Invert [[1, 2], [3, 5]]. Then invert it.", "'Then invert it'"},
      {"Exam prep: invert [[4, 7], [2, 6]] tenfold.", "'tenfold'"},
      {"I have the matrix [[4, 1], [2, 3]]. Then use twice it to find the smallest eigenvalue of it.", "'Then use twice it'"},
  };
  for (const Case& c : kCases) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    EXPECT_EQ(json::json_string_member(answer, "outcome"), "NEEDS_INPUT") << c.question;
    EXPECT_NE(json::json_string_member(answer, "message").find(c.quoted), std::string::npos)
        << c.question << "\n" << json::json_write(answer);
  }
}

TEST(AskChatter, AskingWithoutAQuestionVerb) {
  const Model& model = la_get_model();
  const struct {
    const char* question;
    const char* capability;
    const char* value;
  } kCases[] = {
      {"Would you mind computing the trace of [[1, 2], [3, 5]]?", "matrix_trace", "6.0"},
      {"Show me the trace of [[1, 2], [3, 5]].", "matrix_trace", "6.0"},
      {"I'd like to know the trace of [[1, 2], [3, 5]].", "matrix_trace", "6.0"},
      {"What's the trace of [[1, 2], [3, 5]]?", "matrix_trace", "6.0"},
      {"Tell me what is the trace of [[1, 2], [3, 5]]?", "matrix_trace", "6.0"},
      {"Could you tell me what the trace of [[1, 2], [3, 5]] is?", "matrix_trace", "6.0"},
      {"Multiply [[1, 2], [3, 4]] and [[5, 6], [7, 8]]. I need it for tomorrow.", "matrix_multiplication",
       "[[19.0,22.0],[43.0,50.0]]"},
      {"I'd like to know the trace of the matrix [[1, 2], [3, 5]], please.", "matrix_trace", "6.0"},
      {"Take the matrix [[1, 2], [3, 5]]. Find the trace of it.", "matrix_trace", "6.0"},
      {"I have the matrix [[1, 2], [3, 5]]. Then invert it.", "matrix_inverse", "[[-5.0,2.0],[3.0,-1.0]]"},
      {"I have the matrix [[4, 1], [2, 3]]. Then use inverse iteration to find the smallest eigenvalue of it.",
       "inverse_iteration", "2.0000000000000004"},
      {"Exam prep: find the adjugate of [[1, 2], [3, 4]].", "adjugate", "[[4.0,-2.0],[-3.0,1.0]]"},
      {"Exam prep: invert [[4, 7], [2, 6]].", "matrix_inverse", "[[0.6,-0.7],[-0.2,0.4]]"},
      {"Um, find the determinant of [[1, 2], [3, 4]].", "determinant", "-2.0"},
      {"Find the inverse of [[2, 7], [1, 3]] for a physics lab.", "matrix_inverse", "[[-3.0,7.0],[1.0,-2.0]]"},
  };
  for (const auto& c : kCases) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    EXPECT_EQ(json::json_string_member(answer, "outcome"), "SOLVED") << c.question << "\n" << json::json_write(answer);
    EXPECT_EQ(json::json_string_member(answer, "capability"), c.capability) << c.question;
    EXPECT_EQ(first_value(answer), c.value) << c.question;
  }
}

}  // namespace
}  // namespace ask_chatter_test
}  // namespace qv::la
