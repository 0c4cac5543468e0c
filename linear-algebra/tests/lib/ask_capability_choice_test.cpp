// Which capability and which of its results a plain question reaches: a capability's own question
// template written whole, its result named by its symbol or by the other name its name gives, a
// verb whose participle names it, and where two capabilities give the same value, the one whose
// template the question writes. What the question changes, or asks of another capability, stays
// unanswered.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "ask/ask.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"
#include "ask_question_support.hpp"

namespace qv::la {
namespace ask_capability_choice_test {
namespace {

using Case = ask_question_support::AnswerCase;
using ask_question_support::expect_answers;

// A template written whole, with its values bound before or after it, reads as its capability even
// where its words are another capability's too or leave a modifier of the result unsaid.
TEST(AskCapabilityChoice, OwnTemplatesReadAsTheirCapability) {
  const Case kCases[] = {
      // Same value, two capabilities: the one whose template it is answers, not AMBIGUOUS.
      {"What is the determinant of the 2 x 2 matrix A for A = [[1, 2], [3, 4]]?", "determinant_2x2", "-2.0"},
      {"Let A = [[2, 0, 1], [1, 3, 2], [1, 1, 2]]. What is the determinant of the 3 x 3 matrix A?", "determinant_3x3", "6.0"},
      // The abbreviation of the name says what the longer name words would.
      {"Find the QR decomposition of the matrix A for A = [[3, 1], [4, 2]].", "qr_decomposition",
       "[[0.5999999999999999,-0.7999999999999999],[0.7999999999999999,0.6000000000000001]]"},
      {"Let A = [[1, 2], [3, 4]]. Find the LU decomposition of the square matrix A.", "lu_decomposition",
       "[[0.0,1.0],[1.0,0.0]]"},
      // The scoring alone sent these to another capability.
      {"Let A = [[1, 2, 3], [2, 4, 6], [1, 0, 1]]. How many linearly independent rows does A have?", "matrix_rank", "2.0"},
      {"What is the sum of the diagonal entries of A for A = [[1, 2], [3, 4]]?", "matrix_trace", "5.0"},
      {"Compute A times B for A = [[1, 2], [3, 4]] and B = [[5, 6], [7, 8]].", "matrix_multiplication",
       "[[19.0,22.0],[43.0,50.0]]"},
      {"Let k = 3 and A = [[1, 2], [3, 4]]. What is k times the matrix A?", "scalar_matrix_multiplication",
       "[[3.0,6.0],[9.0,12.0]]"},
      {"Let A = [[2, 1], [1, 2]]. Solve the characteristic equation of the 2 x 2 matrix A.", "eigenvalues_2x2", "1.0"},
      // The asked phrase names an input, or a word of the template only.
      {"Convert the matrix A to CSR format for A = [[1, 0, 2], [0, 0, 3], [4, 5, 0]].", "csr_format",
       "[1.0,2.0,3.0,4.0,5.0]"},
      {"Let sub = (1, 1), diag = (4, 4, 4), sup = (1, 1) and d = (5, 6, 5). Solve the tridiagonal system with the given "
       "sub-diagonal, diagonal, super-diagonal and right-hand side.",
       "tridiagonal_solve", "[1.0,1.0,1.0]"},
      {"Let A = [[4, 1], [2, 3]]. Find the eigenvalue of smallest magnitude of A and its eigenvector.", "inverse_iteration",
       "2.0000000000000004"},
      // The input named by "it", "that matrix", a value in place of its symbol or "below: ...".
      {"I have the matrix [[1, 2], [3, 4]]. Then find the LU decomposition of it.", "lu_decomposition",
       "[[0.0,1.0],[1.0,0.0]]"},
      {"Consider the matrix A = [[1, 2], [3, 4]]. What is the determinant of that matrix?", "determinant_2x2", "-2.0"},
      {"What is the determinant of the 2 x 2 matrix below: [[1, 2], [3, 4]]?", "determinant_2x2", "-2.0"},
      {"I have the matrix [[2, 0, 1], [1, 3, 2], [1, 1, 2]]. Then use the rule of Sarrus on it.", "determinant_3x3", "6.0"},
      {"Find the LU decomposition of the square matrix [[1, 2], [3, 4]].", "lu_decomposition", "[[0.0,1.0],[1.0,0.0]]"},
      // "below" in mid-template, its value after the colon that closes the template.
      {"Convert the matrix below to CSR format: [[1, 0, 2], [0, 0, 3], [4, 5, 0]].", "csr_format", "[1.0,2.0,3.0,4.0,5.0]"},
      {"Is the symmetric matrix below positive definite: [[2, -1], [-1, 2]]?", "positive_definiteness", "true"},
      {"What are the eigenvalues of the real symmetric matrix below in ascending order: [[2, 1], [1, 2]]?",
       "symmetric_eigenvalues", "[0.9999999999999998,2.9999999999999996]"},
  };
  expect_answers(kCases);
}

// Everyday ways of asking that the template mechanism does not reach.
TEST(AskCapabilityChoice, ResultNamesAnswer) {
  const Case kCases[] = {
      {"What is the kernel of [[1, 2, 3], [2, 4, 6]]?", "null_space", "2.0"},    // the name's other name
      {"Row reduce [[1, 2, 3], [4, 5, 6], [7, 8, 9]].", "rref", "[[1.0,0.0,-1.0],[0.0,1.0,2.0],[0.0,0.0,0.0]]"},  // "reduced" row echelon form
      {"Factor [[1, 2], [3, 4]] into L and U.", "lu_decomposition", "[[0.0,1.0],[1.0,0.0]]"},  // the factors by their symbols
      {"Compute e^A for A = [[0, 1], [0, 0]].", "matrix_exponential", "[[1.0,1.0],[0.0,1.0]]"},  // a template's writing
      {"Find the eigenvalue of smallest magnitude of [[4, 1], [2, 3]].", "inverse_iteration", "2.0000000000000004"},
      {"Find the eigenvalue of largest magnitude of [[4, 1], [2, 3]].", "power_iteration", "4.999999999999999"},  // its keywords
  };
  expect_answers(kCases);
}

// A template written whole does not answer what the question changes or asks besides it.
TEST(AskCapabilityChoice, TemplatesDoNotAnswerWhatElseIsAsked) {
  const char* const kQuestions[] = {
      "Let A = [[1, 2], [3, 4]]. What is the determinant of the 2 x 2 matrix A? Then double it.",
      "What is the determinant of the 2 x 2 matrix A for A = [[1, 2], [3, 4]] after A is tripled?",
      "What is the determinant of the 2 x 2 matrix A for A = [[1, 2, 3], [4, 5, 6], [7, 8, 10]]?",
      "Compute A times B for A = [[1, 2], [3, 4]] and B = [[5, 6], [7, 8]], using the transpose of B.",
      "Find the QR decomposition of the matrix A for A = [[3, 1], [4, 2]] and the inverse of R.",
      "Find the eigenvalue of largest magnitude of A and its eigenvector for A = [[4, 1], [2, 3]] using inverse iteration.",
      // "it" that names another result than the input.
      "Find the inverse of [[1, 2], [3, 5]]. Then find the trace of it.",
      "Let A = [[1, 2], [3, 4]]. Double it. What is the determinant of it?",
      "I have the matrix [[1, 2], [3, 4]]. Multiply it by 2. Then find the LU decomposition of it.",
      "I have the matrix [[1, 2], [3, 4]]. What is the determinant of it when it is transposed and negated?",
      "What is the determinant of the 2 x 2 matrix below: [[1, 2], [3, 4]] plus the identity?",
      "Convert the matrix below to CSR format: [[1, 0, 2], [0, 0, 3], [4, 5, 0]]^T.",
      "Convert the matrix below to CSR format after squaring it: [[1, 0, 2], [0, 0, 3], [4, 5, 0]].",
  };
  const Model& model = la_get_model();
  for (const char* question : kQuestions) {
    const json::JsonValue answer = ask::ask_question(model, question);
    EXPECT_NE(json::json_string_member(answer, "outcome"), "SOLVED") << question << ": " << json::json_write(answer);
  }
}

}  // namespace
}  // namespace ask_capability_choice_test
}  // namespace qv::la
