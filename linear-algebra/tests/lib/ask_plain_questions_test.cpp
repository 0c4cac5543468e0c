// Plain questions reach their capability: the everyday names of results, the capability's own verbs
// and writings, points written as pairs, and the capability's own question templates filled with
// its example values. A question that changes what is asked stays unanswered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "ask/ask.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"
#include "ask_question_support.hpp"

namespace qv::la {
namespace ask_plain_questions_test {
namespace {

using ask_question_support::first_value;
using Case = ask_question_support::AnswerCase;

TEST(AskPlainQuestions, EverydayWordsOwnVerbsAndWritingsAnswer) {
  const Case kCases[] = {
      // The everyday name of a result, where another capability's name shares its words.
      {"What are the eigenvalues of [[1, 2], [3, 4]]?", "eigenvalues_2x2", "-0.3722813232690143"},
      {"Find the eigen values of [[2, 1], [1, 2]].", "eigenvalues_2x2", "1.0"},
      {"Is [[2, -1], [-1, 2]] positive definite?", "positive_definiteness", "true"},
      {"Is [[1, 2], [2, 1]] positive definite?", "positive_definiteness", "false"},
      {"Find the eigenvectors of [[5, 2], [2, 2]].", "symmetric_eigenvectors", "[1.0,6.0]"},
      {"Find the length of [1, 2, 2].", "vector_norm", "3.0"},
      {"What is the norm of (6, 8)?", "vector_norm", "10.0"},
      // The result written with its inputs: the capability's own writing.
      {"What is A + B for A = [[1, 2], [3, 4]] and B = [[5, 6], [7, 8]]?", "matrix_addition", "[[6.0,8.0],[10.0,12.0]]"},
      {"What is A^-1 for A = [[4, 7], [2, 6]]?", "matrix_inverse", "[[0.6,-0.7],[-0.2,0.4]]"},
      {"Compute A ⊗ B for A = [[1, 0], [0, 1]] and B = [[1, 2], [3, 4]].", "kronecker_product",
       "[[1.0,2.0,0.0,0.0],[3.0,4.0,0.0,0.0],[0.0,0.0,1.0,2.0],[0.0,0.0,3.0,4.0]]"},
      // The capability's own verb before the values asks for its result.
      {"Add [[1, 2], [3, 4]] and [[4, 3], [2, 1]].", "matrix_addition", "[[5.0,5.0],[5.0,5.0]]"},
      {"Multiply [[1, 2], [3, 4]] and [[4, 3], [2, 1]].", "matrix_multiplication", "[[8.0,5.0],[20.0,13.0]]"},
      {"Invert [[1, 2], [3, 5]].", "matrix_inverse", "[[-5.0,2.0],[3.0,-1.0]]"},
      {"Normalize [3, 4].", "unit_vector", "[0.6,0.8]"},
      {"Rotate [1, 0] by 90 degrees.", "rotate_vector_2d", "[0.0,1.0]"},
      {"Rotate the vector [0, 2] by 45 degrees counterclockwise.", "rotate_vector_2d",
       "[-1.414213562373095,1.4142135623730951]"},
      // The documented form reads "clockwise" as the angle's sign; the closing sentence is chatter.
      {"Rotate the vector (1, 1) clockwise by 45 degrees. This is for my homework.", "rotate_vector_2d",
       "[1.414213562373095,-3.3306690738754696e-16]"},
      {"Raise the matrix A to the power k for A = [[2, 1], [1, 1]] and k = 5.", "matrix_power",
       "[[89.0,55.0],[55.0,34.0]]"},
      {"Let A = [[1, 2], [3, 4]] and B = [[5, 6], [7, 8]]. Add the matrices A and B.", "matrix_addition",
       "[[6.0,8.0],[10.0,12.0]]"},
      {"Solve the linear system Ax = b with A = [[2, 1], [1, 3]] and b = [3, 5].", "solve_linear_system", "[0.8,1.4]"},
      // Points written as pairs, in any number, and vectors listed after the basis they form.
      {"Find the least squares line for the points (1, 2), (2, 3), (3, 5).", "least_squares_line", "1.5"},
      {"Find the natural cubic spline through (0, 0), (1, 1), (2, 0), (3, 1) at x = 1.5.", "natural_cubic_spline", "0.5"},
      {"Find the Newton divided differences for the points (1, 1), (2, 4), (4, 16), (5, 25).",
       "newton_divided_differences", "[1.0,3.0,1.0,0.0]"},
      {"Compute the coordinates of (4, 4) in the basis (3, 2) and (2, 2).", "change_of_basis", "[0.0,2.0]"},
      // A documented question with another number of points is the same question.
      {"Use Lagrange interpolation through the points (0, 1), (1, 3), (2, 2), (3, 5) to estimate the value at x = 1.5.",
       "lagrange_interpolation", "2.4375"},
      {"Use a natural cubic spline through the points (0, 0), (1, 1), (2, 0), (3, 1) to estimate the value at x = 0.5.",
       "natural_cubic_spline", "0.75"},
      {"Find the interpolating polynomial through the points (0, 1) and (1, 3).", "interpolating_polynomial", "[1.0,2.0]"},
      // A documented value bound to its own symbol is read where the question writes it.
      {"Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 4.", "polynomial_evaluation", "39.0"},
      // The values say the condition that tells the symmetric eigenvalues from the general ones;
      // where both the 2 x 2 and the symmetric ones fit, the question does not say which.
      {"What are the eigenvalues of [[2, 1, 0], [1, 2, 1], [0, 1, 2]]?", "symmetric_eigenvalues", "[0.585786437626905,2.0,3.4142135623730936]"},
      {"What are the eigenvalues of [[1, 2, 0], [0, 3, 0], [2, -4, 2]]?", "general_eigenvalues", "[0.999999999999998,1.9999999999999991,3.0000000000000018]"},
      {"What are the eigenvalues of [[2, 1], [1, 2]]?", "eigenvalues_2x2", "1.0"},
      // A stated shape is no value.
      {"Let A = [[2, 1], [1, 2]]. Find the eigenvalues of the 2 x 2 matrix A.", "eigenvalues_2x2", "1.0"},
      {"Let A = [[1, 2], [3, 4]]. Find the trace of the square matrix A.", "matrix_trace", "5.0"},
  };
  ask_question_support::expect_answers(kCases);
}

// What changes the question, or leaves the asked result open, is never answered.
TEST(AskPlainQuestions, WhatChangesTheQuestionStaysUnanswered) {
  const char* const kQuestions[] = {
      "Invert the matrix [[1, 2], [3, 5]]^-1.",                    // the inverse written twice
      "Invert the matrix inverse of [[1, 2], [3, 5]].",
      "Find the eigenvalue of [[1, 2], [3, 4]].",                  // the smaller or the larger one
      "Find the least squares line for the points square of (1, 2), (2, 3), (3, 5).",
      "Find the dot product of (1, 2), (3, 4) and (5, 6).",       // three lists for two vectors
      "Find the determinant of the 3 x 3 matrix [[1, 2], [3, 4]].",  // a shape the matrix does not have
      // A point that is no pair, or one with a word on it, among more points than documented.
      "Use a natural cubic spline through the points (0, 0), (1, 1), (2, 0), (3, 1, 2) to estimate the value at x = 0.5.",
      "Use Lagrange interpolation through the points (0, 1), (1, 3), (2, 2), twice (3, 5) to estimate the value at x = 1.5.",
      "Use Lagrange interpolation through the points (0, 1), (1, 3), (2, 2), (3, 5)^2 to estimate the value at x = 1.5.",
  };
  const Model& model = la_get_model();
  for (const char* question : kQuestions) {
    const json::JsonValue answer = ask::ask_question(model, question);
    EXPECT_NE(json::json_string_member(answer, "outcome"), "SOLVED") << question << ": " << json::json_write(answer);
  }
  // Pairs that are not all read as points are named once, with what to write instead.
  const std::string message(
      json::json_string_member(ask::ask_question(model, "Find the dot product of (1, 2), (3, 4) and (5, 6)."), "message"));
  EXPECT_NE(message.find("write the lists instead"), std::string::npos) << message;
  EXPECT_EQ(message.find("pairs", message.find("pairs") + 1), std::string::npos) << message;
}

// A value as a question writes it: "1 1; 1 -1" as "[[1, 1], [1, -1]]", "1, 0" as "(1, 0)".
std::string written(const std::string& value, const std::string& type) {
  if (value.empty() || value.front() == '[' || value.front() == '(') return value;
  if (type == "vector") return "(" + value + ")";
  if (type != "matrix") return value;
  std::string out = "[[";
  bool gap = false;
  for (char c : value) {
    if (c == ';') {
      out += "], [";
      gap = false;
    } else if (c == ' ' || c == ',') {
      gap = out.back() != '[';
    } else {
      if (gap) out += ", ";
      gap = false;
      out += c;
    }
  }
  return out + "]]";
}

// Whether the template names the input's symbol as a word of its own, and whether it binds it
// there ("x0 = 2").
bool names_symbol(const std::string& text, const std::string& symbol, bool bound) {
  std::string escaped;
  for (char c : symbol) escaped += std::string(std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? "" : "\\") + c;
  const std::regex named("(^|[^\\w'])" + escaped + (bound ? "\\s*=" : "(?![\\w'])(?!\\s*=)"));
  return std::regex_search(text, named);
}

// Every question template of every capability reads as that capability. One that writes its own
// values is answered by it; one that names its inputs by symbol and writes none of their values,
// asked with the values of the capability's first documented question bound before it ("Let A =
// .... T") or after it ("T for A = ..."), is answered with the value its own capability gives
// for them; one that names no input asks for that capability's form.
TEST(AskPlainQuestions, TemplatesAnswerOnlyAsTheirCapability) {
  const Model& model = la_get_model();
  // A template writes values where a digit stands outside a shape ("2 x 2", "1-D"), a norm's
  // name ("the 2-norm", "the 1-, infinity- and 2-norms") and a power of the result ("A^-1").
  const std::regex shapes("[0-9]+ x [0-9]+|[0-9]+-(norms?|D)\\b|[0-9]+-,|\\^-1|\\^\\(1/2\\)");
  const std::regex digit("[0-9]");
  // Equations written in letters ("a x + b y = e") name coefficients, no input.
  const std::regex letter_equation(" x \\+ ");
  std::size_t solved = 0;
  for (const pack::Procedure& procedure : model.procedures) {
    const auto form = std::ranges::find_if(model.forms, [&](const json::JsonValue& f) {
      return json::json_string_member(f, "key") == procedure.key && json::json_string_member(f, "outcome") == "SOLVED";
    });
    if (form == model.forms.end() || form->find("inputs") == nullptr) continue;
    std::vector<std::string> bound;
    for (const json::JsonMember& input : form->find("inputs")->members()) {
      if (!input.value.is_string()) continue;
      const auto declared = std::ranges::find(procedure.inputs, input.key, &pack::InputDecl::symbol);
      const std::string type = declared == procedure.inputs.end() ? "" : declared->type;
      bound.push_back(input.key + " = " + written(input.value.as_string(), type));
    }
    std::string bindings;
    for (std::size_t i = 0; i < bound.size(); ++i)
      bindings += (i == 0 ? "" : i + 1 == bound.size() ? " and " : ", ") + bound[i];
    json::JsonValue request = json::JsonValue::object();
    request.append_member("key", json::JsonValue::string(procedure.key));
    request.append_member("inputs", *form->find("inputs"));
    const auto solution = json::json_parse(engine_solve_json(model, json::json_write(request)));
    ASSERT_TRUE(solution.has_value()) << procedure.key;
    json::JsonValue expected = json::JsonValue::object();
    expected.append_member("outcome", json::JsonValue::string("SOLVED"));
    expected.append_member("answer", *solution);
    for (const std::string& text : procedure.templates) {
      const json::JsonValue alone = ask::ask_question(model, text);
      EXPECT_EQ(json::json_string_member(alone, "capability"), procedure.key) << text << ": " << json::json_write(alone);
      const bool values = std::regex_search(std::regex_replace(text, shapes, ""), digit);
      if (values) {
        EXPECT_EQ(json::json_string_member(alone, "outcome"), "SOLVED") << text << ": " << json::json_write(alone);
        continue;
      }
      const bool named = std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) { return names_symbol(text, in.symbol, false); });
      const bool binds = std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) { return names_symbol(text, in.symbol, true); });
      if (!named || binds || std::regex_search(text, letter_equation)) continue;
      const std::string open = text.substr(0, text.find_last_not_of(".?!") + 1);
      for (const std::string& question : {"Let " + bindings + ". " + text, open + " for " + bindings + (text.back() == '?' ? "?" : ".")}) {
        const json::JsonValue answer = ask::ask_question(model, question);
        EXPECT_EQ(json::json_string_member(answer, "capability"), procedure.key) << question << ": " << json::json_write(answer);
        // A number input the form writes as a number is left out of the bindings: such a question
        // reads as its capability, unsolved.
        if (bound.size() < form->find("inputs")->members().size()) continue;
        EXPECT_EQ(first_value(answer), first_value(expected)) << question << ": " << json::json_write(answer);
        solved += json::json_string_member(answer, "outcome") == "SOLVED" ? 1 : 0;
      }
    }
  }
  EXPECT_GT(solved, 0u);
}

}  // namespace
}  // namespace ask_plain_questions_test
}  // namespace qv::la
