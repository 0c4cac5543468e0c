// Questions as people type them, read by the question reader and, where the reading is complete,
// solved by the engine: vectors in parentheses, written assignments, "at 2.5", "to the power 3",
// "add ... and ...". Each gives its capability, outcome and inputs, and a solved one its first
// value. A first table holds the readings that once went wrong, each with its own example: a number
// read in part, the one number left off the one input left, a list on an input of another shape,
// parenthesised vectors taken for points, and incomplete readings whose values their capability
// refuses.
#include <gtest/gtest.h>

#include <string>

#include "ask/ask.hpp"
#include "ask/forms.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

namespace qv::la {
namespace ask_typed_questions_test {
namespace {

struct Case {
  const char* question;
  const char* capability;
  const char* outcome;
  const char* inputs;       // the inputs object read, as JSON
  const char* first_value;  // the first output value of a solved answer, as JSON, or nullptr
  const char* message_part = nullptr;  // a part of the message, when it matters
};

// The text of what differs from the case, empty when the answer reads as the case says.
std::string misreading(const Case& c) {
  const json::JsonValue answer = ask::ask_question(la_get_model(), c.question);
  const std::string written = json::json_write(answer);
  const json::JsonValue* capability = answer.find("capability");
  if (capability == nullptr || !capability->is_string() || capability->as_string() != c.capability)
    return "expected " + std::string(c.capability) + ": " + written;
  if (json::json_string_member(answer, "outcome") != c.outcome)
    return "expected " + std::string(c.outcome) + ": " + written;
  const auto expected = json::json_parse(c.inputs);
  const json::JsonValue* read = answer.find("inputs");
  if (!expected || read == nullptr || read->members().size() != expected->members().size())
    return "inputs differ: " + written;
  for (const json::JsonMember& member : expected->members()) {
    const json::JsonValue* value = read->find(member.key);
    if (value == nullptr || !ask::expected_values_match(*value, member.value, false))
      return member.key + " read as " + (value ? json::json_write(*value) : "nothing") + ": " + written;
  }
  const std::string message(json::json_string_member(answer, "message"));
  if (c.message_part != nullptr && message.find(c.message_part) == std::string::npos)
    return "the message does not say '" + std::string(c.message_part) + "': " + written;
  if (c.first_value == nullptr) return {};
  const json::JsonValue* solved = answer.find("answer");
  const json::JsonValue* values = solved != nullptr ? solved->find("values") : nullptr;
  if (values == nullptr || !values->is_array() || values->items().empty()) return "no values: " + written;
  const auto first = json::json_parse(c.first_value);
  if (!first || !ask::expected_values_match(values->items()[0].items()[1], *first, false))
    return "first value " + json::json_write(values->items()[0]) + ": " + written;
  return {};
}

constexpr Case kMendedReadings[] = {
    // "1_000" is one number to the engine and "٣4" is written with a digit beyond ASCII: neither
    // group is read in part as (4, 5, 1) or (4, 5, 6), so nothing is solved with another vector.
    {"Find the dot product of (1, 2, 3) and (4, 5, 1_000).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "it needs: v"},
    {"Find the dot product of (1, 2, 3) and (\u0663" "4, 5, 6).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "it needs: v"},
    {"Rotate (1, 0) by 1_000 degrees.", "rotate_vector_2d", "NEEDS_INPUT", R"({"v": [1, 0]})", nullptr,
     "it needs: angle"},
    // The one number left goes to the one required number input left, although "at" is a stop
    // word and "the exponent" is no word of the question.
    {"Interpolate linearly through x = [1, 3, 5] and y = [2, 6, 4] and give the value at 4.", "linear_interpolation",
     "NEEDS_INPUT", R"({"x": [1, 3, 5], "y": [2, 6, 4], "at": 4})", nullptr},
    {"Raise [[2, 1], [0, 1]] to the power 3.", "matrix_power", "SOLVED", R"({"A": [[2, 1], [0, 1]], "k": 3})",
     "[[8.0, 7.0], [0.0, 1.0]]"},
    // A noun right after the number names what it counts: 4 decimals are no rank k.
    {"What is the best rank approximation of [[3, 0], [0, 1]] to 4 decimals?", "low_rank_approximation", "NEEDS_INPUT",
     R"({"A": [[3, 0], [0, 1]]})", nullptr, "it needs: k"},
    // A matrix written as "B = ..." is no value of the vector b of an iteration, and a vector no
    // reading of the matrix norms.
    {"Add A = [[1, 2], [0, 1]] and B = [[3, 0], [1, 1]].", "matrix_addition", "SOLVED",
     R"({"A": [[1, 2], [0, 1]], "B": [[3, 0], [1, 1]]})", "[[4.0, 2.0], [1.0, 2.0]]"},
    {"What is the norm of (6, 8)?", "vector_norm", "SOLVED", R"({"v": [6, 8]})", "10.0"},
    // Vectors in parentheses are the vectors of as many vector inputs, and the rows of a matrix of
    // vectors; points stay a documented form's reading when there are more groups than inputs, or
    // pairs for the columns x and y.
    {"Are (1, 1, 0), (0, 1, 1) and (1, 0, 1) linearly independent?", "linear_independence", "SOLVED",
     R"({"vectors": [[1, 1, 0], [0, 1, 1], [1, 0, 1]]})", "true"},
    {"Are (1, 2) and (1, 2, 3) linearly independent?", "linear_independence", "INVALID_INPUT",
     R"({"vectors": [[1, 2], [1, 2, 3]]})", nullptr, "rows of equal length"},
    {"Find the dot product of (1, 2), (3, 4) and (5, 6).", "dot_product", "NEEDS_INPUT",
     R"({"u": [1, 2], "v": [3, 4]})", nullptr, "points written in parentheses are read only as pairs (x, y)"},
    // The points' coordinates go to x and y, as the question puts them.
    {"Interpolate linearly through the points (0, 1) and (2, 3) at 1.", "linear_interpolation", "NEEDS_INPUT",
     R"({"x": [0, 2], "y": [1, 3], "at": 1})", nullptr},
    // A capability whose conditions the values break tells nothing apart: the matrix is not
    // symmetric, so the eigenvalues of a 2 x 2 matrix answer.
    {"Find the eigenvalues of [[1, 2], [3, 1]].", "eigenvalues_2x2", "SOLVED", R"({"A": [[1, 2], [3, 1]]})",
     "-1.449489742783178"},
    // An incomplete reading whose values its capability refuses gives way to the next that fits:
    // the matrix has 3 rows for the 2 x 2 determinant. When none fits and reads a value, the first
    // is offered.
    {"Evaluate the determinant of the 2 by 2 matrix [[1, 2, 3], [4, 5, 6], [7, 8, 10]].", "determinant_3x3",
     "NEEDS_INPUT", R"({"A": [[1, 2, 3], [4, 5, 6], [7, 8, 10]]})", nullptr},
    {"Find the determinant of [1, 2, 3].", "determinant_2x2", "NEEDS_INPUT", R"({})", nullptr, "it needs: A"},
    // A complete reading whose values its capability refuses is no rival either: the 3 x 3
    // determinant does not take a 2 x 2 matrix.
    {"Find the determinant of A = [[0.5, 1.5], [2, -1]].", "determinant_2x2", "AMBIGUOUS",
     R"({"A": [[0.5, 1.5], [2, -1]]})", nullptr,
     "This question can be read by several capabilities (determinant_2x2, determinant): choose one."},
    // A number glued to what follows is no entry of a written list, whatever follows it: the
    // list is not read as (4, 5, 2) or (4, 5, 6), and the doubt names the text.
    {"Find the dot product of (1, 2, 3) and (4, 5, 2^3).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "it needs: v; 3 stated value(s) could not be placed; '2^3' is not a number"},
    {"Find the dot product of u = (1, 2, 3) and v = (4, 5, 1e5e).", "dot_product", "NEEDS_INPUT",
     R"({"u": [1, 2, 3]})", nullptr, "'1e5e' is not a number"},
    {"Find the cross product of (1, 2, 3) and (4, 5, 0x10).", "cross_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "'0x10' is not a number"},
    {"Find the dot product of (1, 2, 3) and (4, 5, 6x10).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "'6x10' is not a number"},
    {"Find the dot product of (1, 2, 3) and (4, 5, .6.).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "'.6.' is not a number"},
    {"Find the dot product of (1, 2, 3) and (4, 5, 6!).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "'6!' is not a number"},
    {"Find the dot product of (1, 2, 3) and (4, 5, 6..).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "'6..' is not a number"},
    {"Find the dot product of (1, 2, 3) and (4, 5, 6-).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "'6-' is not a number"},
    {"Find the cross product of u = (1, 2, 3) and v = (4, 5, 6h).", "cross_product", "NEEDS_INPUT",
     R"({"u": [1, 2, 3]})", nullptr, "'6h' is not a number"},
    {"Find the dot product of (1, 2, 3) and (4, 5, 6°).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "'6°' is not a number"},
    {"Find the dot product of (1, 2, 3) and (6h, 4, 5).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "'6h' is not a number"},
    {"Find the dot product of (1, 2, 3) and (4, 5, 6, 7^2).", "dot_product", "NEEDS_INPUT", R"({"u": [1, 2, 3]})",
     nullptr, "4 stated value(s) could not be placed; '7^2' is not a number"},
    // Nor is such a number the value of a written assignment or a free number.
    {"Raise A = [[1, 1], [0, 1]] to the power k = 2^3.", "matrix_power", "NEEDS_INPUT",
     R"({"A": [[1, 1], [0, 1]]})", nullptr, "'2^3' is not a number"},
    // The numbers at the end of a question stay whole before its closing punctuation, and a number
    // keeps its glued unit, the word of a compound and an ordinal.
    {"Find the dot product of (1, 2, 3) and 4, 5, 6!", "dot_product", "SOLVED",
     R"({"u": [1, 2, 3], "v": [4.0, 5.0, 6.0]})", "32.0"},
    // The same characters with other blanks are not the documented question's numbers.
    {"What is the Frobenius norm of [12; 3 4]?", "matrix_norms", "INVALID_INPUT", R"({"A": [[12], [3, 4]]})",
     nullptr, "rows of equal length"},
    // A polynomial written out in x is not read by the general reader, and no other list of the
    // question (the interval) stands for its coefficients.
    {"Find the root of x^3 - x^2 by bisection on the interval [-2, 1.5] with a = -2 and b = 1.5.", "bisection_root",
     "NEEDS_INPUT", R"({"a": -2.0, "b": 1.5})", nullptr,
     "it needs: coefficients; 1 stated value(s) could not be placed; the polynomial written out in x is not read"},
    {"Approximate the integral of x^3 - x^2 over [0, 2] by the midpoint rule with n = 4, a = 0 and b = 2.",
     "midpoint_rule", "NEEDS_INPUT", R"({"a": 0.0, "b": 2.0, "n": 4.0})", nullptr,
     "the polynomial written out in x is not read; give coefficients as a list"},
    {"Find the integral of x^4 on [0, 1] by the midpoint rule with a = 0, b = 1 and n = 2.", "midpoint_rule",
     "NEEDS_INPUT", R"({"a": 0.0, "b": 1.0, "n": 2.0})", nullptr, "the polynomial written out in x is not read"},
    {"Compute the integral of x^2 over [0, 2] by Gauss-Legendre quadrature with n = 2, a = 0 and b = 2.",
     "gauss_legendre_integral", "NEEDS_INPUT", R"({"a": 0.0, "b": 2.0, "n": 2.0})", nullptr,
     "the polynomial written out in x is not read"},
    {"Find the integral of x³ on [0, 1] by the midpoint rule with a = 0, b = 1 and n = 2.", "midpoint_rule",
     "NEEDS_INPUT", R"({"a": 0.0, "b": 1.0, "n": 2.0})", nullptr, "the polynomial written out in x is not read"},
    // A documented form whose variants change its matrix reads another matrix worded alike; one
    // whose variants leave a matrix as documented leaves another one to the question reader, and
    // the same characters with other blanks are no match of the documented matrix.
    {"Find the eigenvalues of the 2 x 2 matrix [[4, 1], [2, 3]].", "eigenvalues_2x2", "SOLVED",
     R"({"A": [[4, 1], [2, 3]]})", "2.0"},
    {"What is the product of [1 2 3; 4 5 6] and [2 0; 0 1; 1 1]?", "matrix_multiplication", "SOLVED",
     R"({"A": [[1, 2, 3], [4, 5, 6]], "B": [[2, 0], [0, 1], [1, 1]]})", "[[5.0, 5.0], [14.0, 11.0]]"},
    {"What is the product of [1 2 3; 4 5 6] and [10; 0 1; 1 1]?", "matrix_multiplication", "INVALID_INPUT",
     R"({"A": [[1, 2, 3], [4, 5, 6]], "B": [[10], [0, 1], [1, 1]]})", nullptr, "rows of equal length"},
};

TEST(AskTypedQuestions, MendedReadingsKeepToTheQuestion) {
  for (const Case& c : kMendedReadings) EXPECT_EQ(misreading(c), "") << c.question;
}

constexpr Case kTypedQuestions[] = {
    {"What is the sum of (1, 2, 3) and (3, 2, 1)?", "vector_addition", "SOLVED",
     R"({"u": [1, 2, 3], "v": [3, 2, 1]})", "[4.0, 4.0, 4.0]"},
    {"What is the dot product of u = (3, 1) and v = (2, 5)?", "dot_product", "SOLVED",
     R"({"u": [3, 1], "v": [2, 5]})", "11.0"},
    {"Find the dot product of (2, 0, 1) and (1, 3, 5).", "dot_product", "SOLVED",
     R"({"u": [2, 0, 1], "v": [1, 3, 5]})", "7.0"},
    {"What is the cross product of u = (1, 0, 2) and v = (3, 1, 0)?", "cross_product", "SOLVED",
     R"({"u": [1, 0, 2], "v": [3, 1, 0]})", "[-2.0, 6.0, 1.0]"},
    {"Compute the cross product of (0, 1, 0) and (0, 0, 1).", "cross_product", "SOLVED",
     R"({"u": [0, 1, 0], "v": [0, 0, 1]})", "[1.0, 0.0, 0.0]"},
    {"Add the vectors (2, 0, 1) and (1, 1, 1).", "vector_addition", "SOLVED",
     R"({"u": [2, 0, 1], "v": [1, 1, 1]})", "[3.0, 1.0, 2.0]"},
    {"What is the difference of the vectors (5, 4, 3) and (1, 1, 1)?", "vector_subtraction", "SOLVED",
     R"({"u": [5, 4, 3], "v": [1, 1, 1]})", "[4.0, 3.0, 2.0]"},
    {"Find the triple scalar product of (1, 0, 0), (0, 1, 0) and (0, 0, 1).", "triple_scalar_product", "SOLVED",
     R"({"u": [1, 0, 0], "v": [0, 1, 0], "w": [0, 0, 1]})", "1.0"},
    {"What is the scalar triple product of u = (1, 2, 3), v = (0, 1, 1) and w = (2, 0, 1)?",
     "triple_scalar_product", "SOLVED",
     R"({"u": [1, 2, 3], "v": [0, 1, 1], "w": [2, 0, 1]})", "-1.0"},
    {"What is the outer product of (1, 2) and (3, 4)?", "outer_product", "SOLVED",
     R"({"u": [1, 2], "v": [3, 4]})", "[[3.0, 4.0], [6.0, 8.0]]"},
    {"What is the angle between (1, 0) and (0, 1)?", "angle_between_vectors", "SOLVED",
     R"({"u": [1, 0], "v": [0, 1]})", "90.0"},
    {"Find the distance between the points (1, 1) and (4, 5).", "distance_between_points", "SOLVED",
     R"({"p": [1, 1], "r": [4, 5]})", "5.0"},
    {"Find the area of the parallelogram spanned by (2, 0) and (1, 3).", "parallelogram_area", "SOLVED",
     R"({"u": [2, 0], "v": [1, 3]})", "6.0"},
    {"Find the unit vector of v = (3, 4).", "unit_vector", "SOLVED", R"({"v": [3, 4]})", "[0.6, 0.8]"},
    {"What is the length of the vector (2, 3, 6)?", "vector_norm", "SOLVED", R"({"v": [2, 3, 6]})", "7.0"},
    {"What is the norm of (3, 4)?", "vector_norm", "SOLVED", R"({"v": [3, 4]})", "5.0"},
    {"Find the magnitude of v = (1, 2, 2).", "vector_norm", "NEEDS_INPUT", R"({"v": [1, 2, 2]})", nullptr},
    {"What is 3 times the vector (1, 2, 3)?", "scalar_vector_multiplication", "SOLVED",
     R"({"k": 3.0, "v": [1, 2, 3]})", "[3.0, 6.0, 9.0]"},
    {"Multiply the vector (2, 1) by 3.", "scalar_vector_multiplication", "SOLVED",
     R"({"k": 3.0, "v": [2, 1]})", "[6.0, 3.0]"},
    {"Rotate the vector (0, 2) by 90 degrees.", "rotate_vector_2d", "SOLVED",
     R"({"angle": 90.0, "v": [0, 2]})", "[-2.0, 0.0]"},
    {"Multiply the matrix [[1, 2], [3, 4]] by the vector (1, 1).", "matrix_vector_product", "SOLVED",
     R"({"A": [[1, 2], [3, 4]], "x": [1, 1]})", "[3.0, 7.0]"},
    {"What is the product of the matrix [[1, 2], [3, 4]] and the vector (1, 0)?", "matrix_vector_product",
     "NEEDS_INPUT",
     R"({"A": [[1, 2], [3, 4]], "x": [1, 0]})", nullptr},
    {"What is the sum of the matrices [[1, 2], [3, 4]] and [[4, 3], [2, 1]]?", "matrix_addition", "SOLVED",
     R"({"A": [[1, 2], [3, 4]], "B": [[4, 3], [2, 1]]})", "[[5.0, 5.0], [5.0, 5.0]]"},
    {"What is the sum of A = [[1, 2], [3, 4]] and B = [[1, 1], [1, 1]]?", "matrix_addition", "SOLVED",
     R"({"A": [[1, 2], [3, 4]], "B": [[1, 1], [1, 1]]})", "[[2.0, 3.0], [4.0, 5.0]]"},
    {"Add A = [[1, 0], [2, 3]] and B = [[4, 1], [0, 2]].", "matrix_addition", "SOLVED",
     R"({"A": [[1, 0], [2, 3]], "B": [[4, 1], [0, 2]]})", "[[5.0, 1.0], [2.0, 5.0]]"},
    {"What is the product of A = [[1, 1], [0, 1]] and B = [[1, 0], [1, 1]]?", "matrix_multiplication", "SOLVED",
     R"({"A": [[1, 1], [0, 1]], "B": [[1, 0], [1, 1]]})", "[[2.0, 1.0], [1.0, 1.0]]"},
    {"What is the product of the matrices [[2, 0], [0, 2]] and [[1, 3], [5, 7]]?", "matrix_multiplication", "SOLVED",
     R"({"A": [[2, 0], [0, 2]], "B": [[1, 3], [5, 7]]})", "[[2.0, 6.0], [10.0, 14.0]]"},
    {"Multiply A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "matrix_multiplication", "SOLVED",
     R"({"A": [[1, 2], [3, 4]], "B": [[0, 1], [1, 0]]})", "[[2.0, 1.0], [4.0, 3.0]]"},
    {"What is the Kronecker product of A = [[1, 0], [0, 2]] and B = [[1, 1], [1, 1]]?", "kronecker_product", "SOLVED",
     R"({"A": [[1, 0], [0, 2]], "B": [[1, 1], [1, 1]]})",
     "[[1.0, 1.0, 0.0, 0.0], [1.0, 1.0, 0.0, 0.0], [0.0, 0.0, 2.0, 2.0], [0.0, 0.0, 2.0, 2.0]]"},
    {"What is 2.5 times [[2, 4], [6, 8]]?", "scalar_matrix_multiplication", "SOLVED",
     R"({"A": [[2, 4], [6, 8]], "k": 2.5})", "[[5.0, 10.0], [15.0, 20.0]]"},
    {"What is A to the power 3 for A = [[2, 0], [0, 1]]?", "matrix_power", "SOLVED",
     R"({"A": [[2, 0], [0, 1]], "k": 3})", "[[8.0, 0.0], [0.0, 1.0]]"},
    {"What is A to the power 4 for A = [[1, 0], [1, 1]]?", "matrix_power", "SOLVED",
     R"({"A": [[1, 0], [1, 1]], "k": 4})", "[[1.0, 0.0], [4.0, 1.0]]"},
    {"What is the matrix [[1, 1], [1, 0]] to the power 6?", "matrix_power", "SOLVED",
     R"({"A": [[1, 1], [1, 0]], "k": 6})", "[[13.0, 8.0], [8.0, 5.0]]"},
    {"Raise [[1, 1], [0, 1]] to the power 3.", "matrix_power", "SOLVED",
     R"({"A": [[1, 1], [0, 1]], "k": 3})", "[[1.0, 3.0], [0.0, 1.0]]"},
    {"Evaluate the natural cubic spline through x = [0, 1, 2, 3] and y = [0, 1, 0, 1] at 1.5.",
     "natural_cubic_spline", "SOLVED",
     R"({"x": [0, 1, 2, 3], "y": [0, 1, 0, 1], "at": 1.5})", "0.5"},
    {"Interpolate linearly through x = [0, 2, 4] and y = [1, 5, 3] at 3.", "linear_interpolation", "NEEDS_INPUT",
     R"({"x": [0, 2, 4], "y": [1, 5, 3], "at": 3.0})", nullptr},
    {"What is the value at 2.5 of the linear interpolation of x = [1, 2, 3] and y = [4, 8, 6]?",
     "linear_interpolation", "NEEDS_INPUT",
     R"({"x": [1, 2, 3], "y": [4, 8, 6], "at": 2.5})", nullptr},
    {"What is the Lagrange interpolation value at 2.5 for x = [0, 1, 2, 3] and y = [0, 1, 8, 27]?",
     "lagrange_interpolation", "SOLVED",
     R"({"x": [0, 1, 2, 3], "y": [0, 1, 8, 27], "at": 2.5})", "15.625"},
    {"Fit a polynomial of degree 2 to x = [0, 1, 2, 3] and y = [1, 2, 5, 10].",
     "least_squares_polynomial", "NEEDS_INPUT",
     R"({"x": [0, 1, 2, 3], "y": [1, 2, 5, 10], "degree": 2})", nullptr},
    {"Are (1, 0, 0), (0, 1, 0) and (0, 0, 1) linearly independent?", "linear_independence", "SOLVED",
     R"({"vectors": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]})", "true"},
    {"Is the set (1, 1), (1, -1) linearly independent?", "linear_independence", "NEEDS_INPUT",
     R"({"vectors": [[1, 1], [1, -1]]})", nullptr},
    {"Orthonormalize (1, 1, 0), (1, 0, 1) and (0, 1, 1).", "gram_schmidt", "SOLVED",
     R"({"vectors": [[1, 1, 0], [1, 0, 1], [0, 1, 1]]})",
     "[[0.7071067811865475, 0.7071067811865475, 0.0], [0.4082482904638631, -0.408248290463863, 0.8164965809277261], "
     "[-0.5773502691896257, 0.5773502691896257, 0.5773502691896256]]"},
    {"What is the inverse of the matrix A = [[2, 1], [1, 1]]?", "matrix_inverse", "SOLVED",
     R"({"A": [[2, 1], [1, 1]]})", "[[1.0, -1.0], [-1.0, 2.0]]"},
    {"What are the singular values of A = [[2, 0], [0, 1]]?", "singular_values", "SOLVED",
     R"({"A": [[2, 0], [0, 1]]})", "[2.0, 1.0]"},
    {"What is the transpose of A = [[1, 2], [3, 4], [5, 6]]?", "matrix_transpose", "SOLVED",
     R"({"A": [[1, 2], [3, 4], [5, 6]]})", "[[1.0, 3.0, 5.0], [2.0, 4.0, 6.0]]"},
    {"Find the determinant of [[2, 1, 3], [0, 1, 4], [1, 0, 2]].", "determinant", "SOLVED",
     R"({"A": [[2, 1, 3], [0, 1, 4], [1, 0, 2]]})", "5.0"},
    {"What is the determinant of the 2 x 2 matrix [[5, 2], [1, 3]]?", "determinant_2x2", "SOLVED",
     R"({"A": [[5, 2], [1, 3]]})", "13.0"},
    {"Find the cofactor of the entry in row i = 2 and column j = 1 of [[1, 2], [3, 4]].", "minor_cofactor", "SOLVED",
     R"({"A": [[1, 2], [3, 4]], "i": 2.0, "j": 1.0})", "2.0"},
    {"What is the Frobenius norm of the matrix [[1, 2], [2, 1]]?", "matrix_norms", "SOLVED",
     R"({"A": [[1, 2], [2, 1]]})", "3.1622776601683795"},
    {"Solve the linear system with A = [[2, 1], [1, 3]] and b = (3, 5).", "solve_linear_system", "NEEDS_INPUT",
     R"({"A": [[2, 1], [1, 3]], "b": [3, 5]})", nullptr},
    {"What is the projection of u = (2, 3) onto v = (1, 1)?", "vector_projection", "SOLVED",
     R"({"u": [2, 3], "v": [1, 1]})", "[2.5, 2.5]"},
};

TEST(AskTypedQuestions, FiftyOneQuestionsGiveTheirReadings) {
  for (const Case& c : kTypedQuestions) EXPECT_EQ(misreading(c), "") << c.question;
}

}  // namespace
}  // namespace ask_typed_questions_test
}  // namespace qv::la
