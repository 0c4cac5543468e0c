// A mistyped word is read as the one word it is nearest to, or as the one of two as near that the
// question holds evidence for, and the answer says so: the question then answers as the question
// typed rightly does, a mended change word is still doubted, and a word that two words are as near
// to with evidence for both or for neither, or beside a word that may change what is asked, a short
// word, a known word, a quoted word or a name stays as typed. A question typed all in lower case
// reads its symbols as the capabilities write them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ask/ask.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

namespace qv::la {
namespace ask_spelling_test {
namespace {

std::string answer_text(const json::JsonValue& answer) {
  const json::JsonValue* result = answer.find("answer");
  return result != nullptr ? json::json_write(*result) : std::string();
}

TEST(AskSpelling, AMendedQuestionAnswersAsTheQuestionTypedRightly) {
  const Model& model = la_get_model();
  const struct {
    std::string_view typed, meant, note;
  } kCases[] = {
      {"Find the adjuagte of [[1, 2], [3, 4]].", "Find the adjugate of [[1, 2], [3, 4]].",
       "Read 'adjuagte' as 'adjugate'."},
      {"What is the angle bteween [1, 0, 0] and [0, 0, 2]?", "What is the angle between [1, 0, 0] and [0, 0, 2]?",
       "Read 'bteween' as 'between'."},
      {"Find the determinant of the sqaure matrix [[1, 2], [3, 4]].",
       "Find the determinant of the square matrix [[1, 2], [3, 4]].", "Read 'sqaure' as 'square'."},
      // A form of a word: the plural, and a capital kept.
      {"What are the eiegnvalues of [[1, 2], [3, 4]]?", "What are the eigenvalues of [[1, 2], [3, 4]]?",
       "Read 'eiegnvalues' as 'eigenvalues'."},
      {"Normalzie [3, 4].", "Normalize [3, 4].", "Read 'Normalzie' as 'Normalize'."},
      {"Use biesction to find the root of x^3 - x - 2 on [1, 2].",
       "Use bisection to find the root of x^3 - x - 2 on [1, 2].", "Read 'biesction' as 'bisection'."},
      // A piece of a hyphenated word, and a word before a possessive "'s".
      {"How ill-conditoined is A for A = [[2, 0], [0, 0.5]]?", "How ill-conditioned is A for A = [[2, 0], [0, 0.5]]?",
       "Read 'ill-conditoined' as 'ill-conditioned'."},
      {"Use Smipson's rule to integrate the data (0, 1), (1, 2), (2, 5).",
       "Use Simpson's rule to integrate the data (0, 1), (1, 2), (2, 5).", "Read 'Smipson's' as 'Simpson's'."},
      // Two words as near, one of them a word of a capability that holds another word of the
      // question ("matrix", not "martin", beside "rank"; "invert", not "inert", beside "matrix").
      {"What is the rank of the martix [1 2; 2 4]?", "What is the rank of the matrix [1 2; 2 4]?",
       "Read 'martix' as 'matrix'."},
      {"Ivnert the matrix [[4, 7], [2, 6]].", "Invert the matrix [[4, 7], [2, 6]].", "Read 'Ivnert' as 'Invert'."},
      {"Let A = [[3, 0], [4, 5]]. What are the singular vaules of A?", "Let A = [[3, 0], [4, 5]]. What are the singular values of A?",
       "Read 'vaules' as 'values'."},
      // Two words one edit away, only one of them a slip of the hand ("commute" needs an 'm' typed
      // for a 'p', far apart on the keys; "wether" an 'h' struck beside no key that touches it).
      {"Copmute the determinant of [[1, 2], [3, 4]].", "Compute the determinant of [[1, 2], [3, 4]].",
       "Read 'Copmute' as 'Compute'."},
      {"Tell me wehther [[2, -1], [-1, 2]] is positive definite.", "Tell me whether [[2, -1], [-1, 2]] is positive definite.",
       "Read 'wehther' as 'whether'."},
      // Of the forms of one word, the one with the typed letters, and a word over a stem.
      {"Add the matricse [[1, 2], [3, 4]] and [[5, 6], [7, 8]].", "Add the matrices [[1, 2], [3, 4]] and [[5, 6], [7, 8]].",
       "Read 'matricse' as 'matrices'."},
  };
  for (const auto& c : kCases) {
    const json::JsonValue typed = ask::ask_question(model, c.typed);
    const json::JsonValue meant = ask::ask_question(model, c.meant);
    ASSERT_EQ(json::json_string_member(meant, "outcome"), "SOLVED") << c.meant;
    EXPECT_EQ(json::json_string_member(typed, "outcome"), "SOLVED") << c.typed;
    EXPECT_EQ(json::json_string_member(typed, "capability"), json::json_string_member(meant, "capability")) << c.typed;
    EXPECT_EQ(answer_text(typed), answer_text(meant)) << c.typed;
    EXPECT_EQ(json::json_string_member(typed, "spelling"), c.note) << c.typed;
    EXPECT_EQ(meant.find("spelling"), nullptr) << c.meant;
  }
}

TEST(AskSpelling, AMendedChangeIsStillDoubtedAndQuotedAsRead) {
  const Model& model = la_get_model();
  const struct {
    std::string_view question, note, quoted;
  } kCases[] = {
      {"Find the determinant of [[1, 2], [3, 4]] then qudaruple it.", "Read 'qudaruple' as 'quadruple'.", "quadruple"},
      {"Find the determinant of [[1, 2], [3, 4]] and squrae it.", "Read 'squrae' as 'square'.", "square it"},
      {"Find the trace of [[1, 2], [3, 5]] after it is qaudrupled.", "Read 'qaudrupled' as 'quadrupled'.", "quadrupled"},
      {"Find the trace of [[1, 2], [3, 5]]. Report the recipocral of the outcome.", "Read 'recipocral' as 'reciprocal'.",
       "reciprocal"},
      {"Trpile the matrix [[1, 2], [3, 5]]. Then find its trace.", "Read 'Trpile' as 'Triple'.", "Triple"},
      {"Find the determinant of [[1, 2], [3, 4]]. Multiplyign everything by two first.",
       "Read 'Multiplyign' as 'Multiplying'.", "Multiplying everything"},
      // "double" and "lobule" as near: the change is the reader's own word.
      {"Dobule the matrix [[1, 2], [3, 5]]. Then find its trace.", "Read 'Dobule' as 'Double'.", "Double"},
  };
  for (const auto& c : kCases) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    EXPECT_NE(json::json_string_member(answer, "outcome"), "SOLVED") << c.question;
    EXPECT_EQ(json::json_string_member(answer, "spelling"), c.note) << c.question;
    EXPECT_NE(json::json_string_member(answer, "message").find(c.quoted), std::string_view::npos) << c.question;
  }
}

// A word that opens a command before its object is a verb: of two slips as near, the one that is
// no verb gives way ("reduce", not the noun "deuce"; "compute" before "commute" either way).
TEST(AskSpelling, AWordThatOpensACommandIsReadAsAVerb) {
  const Model& model = la_get_model();
  const struct {
    std::string_view question, note;
  } kCases[] = {
      {"Rdeuce [[1, 2], [3, 4]] to reduced row echelon form.", "Read 'Rdeuce' as 'Reduce'."},
      {"Rdeuce the matrix [[1, 2], [3, 4]] to reduced row echelon form.", "Read 'Rdeuce' as 'Reduce'."},
  };
  for (const auto& c : kCases) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    EXPECT_EQ(json::json_string_member(answer, "spelling"), c.note) << c.question;
    EXPECT_EQ(json::json_string_member(answer, "message").find("Rdeuce"), std::string_view::npos) << c.question;
  }
}

// A question typed all in lower case: a name bound to a matrix is the capital symbol ("a" for A,
// "b" for B), "a" before a noun stays the article, and the pack's capital abbreviations read as
// such ("lu", "ax", "l l^t").
TEST(AskSpelling, AQuestionInLowerCaseReadsAsTheQuestionWithItsCapitals) {
  const Model& model = la_get_model();
  const struct {
    std::string_view typed, meant;
  } kCases[] = {
      {"factor a as l l^t for a = [[4, 2], [2, 3]]", "Factor A as L L^T for A = [[4, 2], [2, 3]]."},
      {"approximate a by a matrix of rank k for a = [[3, 0], [0, 1]] and k = 1",
       "Approximate A by a matrix of rank k for A = [[3, 0], [0, 1]] and k = 1."},
      {"find the lu decomposition of [[1, 2], [3, 4]]", "Find the LU decomposition of [[1, 2], [3, 4]]."},
      {"solve ax = b by conjugate gradients for a = [[4, 1], [1, 3]] and b = (1, 2)",
       "Solve Ax = b by conjugate gradients for A = [[4, 1], [1, 3]] and b = (1, 2)."},
      {"what is a + b for a = [[1, 2], [3, 4]] and b = [[5, 6], [7, 8]]",
       "What is A + B for A = [[1, 2], [3, 4]] and B = [[5, 6], [7, 8]]?"},
      {"let a = [[2, -1], [-1, 2]]. is the symmetric matrix a positive definite",
       "Let A = [[2, -1], [-1, 2]]. Is the symmetric matrix A positive definite?"},
      {"what is the determinant of the 2 x 2 matrix a for a = [[1, 2], [3, 4]]",
       "What is the determinant of the 2 x 2 matrix A for A = [[1, 2], [3, 4]]?"},
  };
  for (const auto& c : kCases) {
    const json::JsonValue typed = ask::ask_question(model, c.typed);
    const json::JsonValue meant = ask::ask_question(model, c.meant);
    ASSERT_EQ(json::json_string_member(meant, "outcome"), "SOLVED") << c.meant;
    EXPECT_EQ(json::json_string_member(typed, "outcome"), "SOLVED") << c.typed << "\n" << json::json_write(typed);
    EXPECT_EQ(json::json_string_member(typed, "capability"), json::json_string_member(meant, "capability")) << c.typed;
    EXPECT_EQ(answer_text(typed), answer_text(meant)) << c.typed;
  }
}

TEST(AskSpelling, AWordWithNoOneNearestWordOrThatIsNoTypoStaysAsTyped) {
  const Model& model = la_get_model();
  const char* const kQuestions[] = {
      "Find the unitt vector in the direction of (3, 4).",             // "unit", and "unite" that may change
      "Use a natural cubi spline through the points (0, 0), (1, 1), (2, 0) to estimate the value at x = 0.5.",
      // "cubic" of the spline and the reader's own "cube": two words the question holds evidence for
      "Find the trace of [[1, 2], [3, 5]] when the matrix is halve d.",
      "Find teh determinant of [[1, 2], [3, 4]].",                    // three letters
      "Find the trace of [[1, 2], [3, 5]] when decremented.",         // a form of the noun "decrement"
      "Find the determinant of [[1, 2], [3, 4]] without anything else.",  // function words
      "Find the \"adjuagte\" of [[1, 2], [3, 4]].",                   // quoted
      "Find the adjugate (adjuagte) of [[1, 2], [3, 4]].",            // in brackets
      "Let adjuagte = [[1, 2], [3, 4]]. Find the determinant of adjuagte.",  // a name bound to a value
      "Find the ADJUAGTE of [[1, 2], [3, 4]].",                       // capitals: an abbreviation
  };
  for (const char* question : kQuestions) {
    const json::JsonValue answer = ask::ask_question(model, question);
    EXPECT_EQ(answer.find("spelling"), nullptr) << question;
    EXPECT_NE(json::json_string_member(answer, "outcome"), "SOLVED") << question;
  }
}

}  // namespace
}  // namespace ask_spelling_test
}  // namespace qv::la
