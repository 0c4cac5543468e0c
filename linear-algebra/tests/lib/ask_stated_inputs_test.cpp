// How a question states its inputs besides "A = ...": a sentence that only states an input ("Take
// the matrix [...]."), a word of place before the value ("the matrix below: [...]"), a pronoun
// that points back at the one stated input, the result named by a chain of the capability's words
// ("the eigenvalue of smallest magnitude of A") and a value written in the capability's own
// writing of its result ("[[2, 1], [1, 1]]^5"). Each reads the input as written; anything done to
// the input around them is still a doubt.
#include <gtest/gtest.h>

#include <string>

#include "ask/ask.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

#include "ask_question_support.hpp"

namespace qv::la {
namespace ask_stated_inputs_test {
namespace {

using ask_question_support::first_value;

// The first value of the solved answer, or, with kRefused, no solved answer and a message that
// holds the doubt.
constexpr const char* kRefused = nullptr;
struct Case {
  const char* question;
  const char* first_value;
  const char* doubt = "";
};

void check(const Case& c) {
  SCOPED_TRACE(c.question);
  const json::JsonValue answer = ask::ask_question(la_get_model(), c.question);
  if (c.first_value == kRefused) {
    EXPECT_NE(json::json_string_member(answer, "outcome"), "SOLVED") << json::json_write(answer);
    EXPECT_NE(std::string(json::json_string_member(answer, "message")).find(c.doubt), std::string::npos)
        << json::json_write(answer);
    return;
  }
  const auto got = json::json_parse(first_value(answer));
  const auto expected = json::json_parse(c.first_value);
  ASSERT_TRUE(got.has_value()) << json::json_write(answer);
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(json::json_write(*got), json::json_write(*expected)) << json::json_write(answer);
}

TEST(AskStatedInputs, ASentenceThatStatesTheInputIsItsBinding) {
  const Case cases[] = {
      {"Take the matrix [[1, 2], [3, 4]]. Find the adjugate of it.", "[[4.0, -2.0], [-3.0, 1.0]]"},
      {"Look at the matrix [[1, 2], [3, 4]]. Find its trace.", "5.0"},
      {"Take the matrix A = [[1, 2], [3, 5]]. Find the trace of A.", "6.0"},
      {"Take A = [[1, 2], [3, 5]]. What is the trace of A?", "6.0"},
      {"Here's a matrix: [[1, 2], [3, 4]]. What is its trace?", "5.0"},
      {"Take the matrix [[4, 7], [2, 6]] and find its trace.", "10.0"},
      {"Take the matrix [[1, 2], [3, 4]]. Then find its trace.", "5.0"},
      // What is done to the input around the sentence is read as before.
      {"Take the matrix [[1, 2], [3, 4]]. Double it. Find its trace.", kRefused, "'Double it' is not read"},
      {"Take twice the matrix [[1, 2], [3, 4]]. Find its trace.", kRefused, "a multiple of"},
      {"Take the matrix [[1, 2], [3, 4]] squared. Find its trace.", kRefused, "a power of"},
      {"Take the transpose of [[1, 2], [3, 4]]. Find its trace.", kRefused},
      // "then" after nothing but the stated input orders nothing done to it.
      {"I have the matrix [[4, 7], [2, 6]]. Then invert it.", "[[0.6, -0.7], [-0.2, 0.4]]"},
      {"I have the matrix [[4, 7], [2, 6]]. Then double it.", kRefused, "'Then double it' is not read"},
      {"Imagine the matrix [[4, 7], [2, 6]] were doubled. Then invert it.", kRefused, "'were doubled' is not read"},
      {"Find the trace of [[1, 2], [3, 4]]. Then transpose it.", kRefused},
      // The word opens the sentence, or it names no input.
      {"Find the trace and take the matrix [[1, 2], [3, 4]].", kRefused},
  };
  for (const Case& c : cases) check(c);
}

TEST(AskStatedInputs, AWordOfPlaceBeforeTheValuePointsAtIt) {
  const Case cases[] = {
      {"Find the trace of the square matrix below: [[1, 2], [3, 4]].", "5.0"},
      {"What is the rank of the matrix above: [[1, 2], [2, 4]]?", "1.0"},
      {"Find the adjugate of the square matrix below: [[1, 2], [3, 4]].", "[[4.0, -2.0], [-3.0, 1.0]]"},
      {"Is the symmetric matrix below positive definite: [[2, -1], [-1, 2]]?", "true"},
      {"Find the trace of the matrix below: [[1, 2], [3, 4]] after it is doubled.", kRefused},
      {"Find the trace of the matrix below twice: [[1, 2], [3, 4]].", kRefused},
      // A change before the ":" is no name the value is bound to.
      {"Find the trace of the square matrix below, doubled: [[1, 2], [3, 4]].", kRefused, "'doubled' is not read"},
      {"Find the trace of the square matrix, quadrupled: [[1, 2], [3, 4]].", kRefused, "'quadrupled' is not read"},
      {"Find the trace of the matrix below: 2[[1, 2], [3, 4]].", kRefused},
  };
  for (const Case& c : cases) check(c);
}

TEST(AskStatedInputs, AChainOfTheCapabilitysWordsNamesItsResultOnce) {
  const Case cases[] = {
      {"Find the eigenvalue of smallest magnitude of [[4, 1], [2, 3]].", "2.0000000000000004"},
      {"Let A = [[4, 1], [2, 3]]. Find the eigenvalue of smallest magnitude of A and its eigenvector.",
       "2.0000000000000004"},
      {"Find the eigenvalue of smallest magnitude of the inverse of [[4, 1], [2, 3]].", kRefused, "the inverse of"},
      {"Find the inverse of the inverse matrix of [[1, 2], [3, 5]].", kRefused, "is not read"},
      {"Find the trace of the trace of [[1, 2], [3, 5]].", kRefused, "is not read"},
  };
  for (const Case& c : cases) check(c);
}

// Points written as pairs are the columns x and y where they are introduced as points or are the
// only lists the question states, in any number; lists that no word tells apart go in the order
// written.
TEST(AskStatedInputs, PairsAndListsInTheOrderWritten) {
  const Case cases[] = {
      {"Fit a line to (1, 2), (2, 3), (3, 5), (4, 4).", "0.8"},
      {"Fit a line to the data: (1, 2), (2, 3), (3, 5), (4, 4).", "0.8"},
      {"Find the least squares line for the points (1, 2), (2, 3), (3, 5), (4, 4), (5, 6).", "0.9"},
      {"For my linear algebra class: Find the difference of the vectors [5, 3] and [2, 7].", "[3.0, -4.0]"},
      {"Subtract the vector [1, 1] from the vector [5, 3].", "[4.0, 2.0]"},
      // A run broken by other words, a list of another kind, or a point that is no pair.
      {"Fit a line to (1, 2), (2, 3) and then (3, 5), (4, 4).", kRefused},
      {"Fit a line to (1, 2), (2, 3), (3, 5) with weights [1, 1, 2].", kRefused},
      {"Fit a line to (1, 2), (2, 3), (3, 5, 1).", kRefused},
  };
  for (const Case& c : cases) check(c);
}

// A value written where the capability's own writing of its result has an input's symbol is that
// input's value; a letter the question gives no value stands for no input ("e^A" is no power).
TEST(AskStatedInputs, AValueInTheOwnWritingOfTheResultIsItsInput) {
  const Case cases[] = {
      {"Compute [[2, 1], [1, 1]]^5.", "[[89.0, 55.0], [55.0, 34.0]]"},
      {"What is [[1, 1], [0, 1]]^3?", "[[1.0, 3.0], [0.0, 1.0]]"},
      {"Compute A^3 for A = [[1, 1], [0, 1]].", "[[1.0, 3.0], [0.0, 1.0]]"},
      {"What is M^2 for M = [[1, 1], [0, 1]]?", "[[1.0, 2.0], [0.0, 1.0]]"},
      {"What is 3A for A = [[1, 2], [3, 4]]?", "[[3.0, 6.0], [9.0, 12.0]]"},
      {"Compute e^A for A = [[0, 1], [0, 0]].", "[[1.0, 1.0], [0.0, 1.0]]"},
      {"Let A = [[0, 1], [0, 0]]. What is e^A?", "[[1.0, 1.0], [0.0, 1.0]]"},
      {"Compute A times B for A = [[1, 2], [3, 4]] and B = [[5, 6], [7, 8]].", "[[19.0, 22.0], [43.0, 50.0]]"},
      {"Compute [[2, 0], [1, 3]] times [[1, 1], [0, 2]].", "[[2.0, 2.0], [1.0, 7.0]]"},
      {"Would you mind computing [[1, 1], [0, 1]]^3?", "[[1.0, 3.0], [0.0, 1.0]]"},
      // Anything else written on the writing is still a doubt.
      {"Would you mind computing twice [[1, 1], [0, 1]]?", kRefused},
      {"Compute [[2, 1], [1, 1]]^5 squared.", kRefused},
      {"Compute [[2, 1], [1, 1]]^5 for k = 3.", kRefused, "k is given twice"},
      {"Compute A^3 for A = [[1, 1], [0, 1]]².", kRefused, "a power of"},
      {"Compute A^3 for A = the square of [[1, 1], [0, 1]].", kRefused, "a power of"},
      {"What is 3v for v = 2[1, 2]?", kRefused, "is not a number"},
      {"What is 3A for A = [[1, 2], [3, 4]] once it is doubled?", kRefused},
      {"Compute 2e^A for A = [[0, 1], [0, 0]].", kRefused},
      {"Compute e^(2A) for A = [[0, 1], [0, 0]].", kRefused},
      {"Compute A times B for A = [[1, 2], [3, 4]] and B = [[5, 6], [7, 8]], transposed.", kRefused},
  };
  for (const Case& c : cases) check(c);
}

}  // namespace
}  // namespace ask_stated_inputs_test
}  // namespace qv::la
