// Questions in a student's own words that do something to an input (a power, a transpose, an
// inverse, a sign, a scalar, a polynomial written out) or end a number with a mark other than a
// blank: none is answered for the input as written. Each is answered right, or comes back with a
// doubt and the form filled with what the question states, never with a number that was not one.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ask/ask.hpp"
#include "ask/forms.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

namespace qv::la {
namespace ask_written_operations_test {
namespace {

struct Case {
  const char* question;
  const char* capability;   // nullptr: any capability, or none
  const char* first_value;  // the first output value as JSON when the answer is SOLVED; nullptr: not SOLVED
  const char* inputs;       // inputs that must be read, as a JSON object; nullptr: none checked
  const char* unread;       // an input that must not be offered; nullptr: none
  const char* doubt;        // a text the message must hold; nullptr: none
};

constexpr Case kCases[] = {
    // An operation written after the input or its list.
    {"Find the trace of A^2 for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a power of A is not read"},
    {"What is the trace of [[1, 2], [3, 4]]^2?", "matrix_trace", nullptr, nullptr, nullptr, "a power of"},
    {"Find the transpose of A^T for A = [[1, 2], [3, 4]].", "matrix_transpose", nullptr, nullptr, nullptr,
     "the transpose of A is not read"},
    {"Find the singular values of [[3, 0], [4, 5]]^2.", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Find the null space of [[1, 2, 3], [2, 4, 6]]^T.", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Find the matrix exponential of A^2 for A = [[0, 1], [0, 0]].", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Find the adjugate of A^2 for A = [[1, 2], [3, 4]].", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Find the column space of [[1, 2], [2, 4]]^T.", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Find the inverse of A^-1 for A = [[2, 0], [0, 5]].", nullptr, nullptr, nullptr, nullptr, "the inverse of A is not read"},
    {"Find the determinant of A' for A = [[1, 2], [3, 4]].", nullptr, nullptr, nullptr, nullptr, "the transpose of A"},
    // Superscripts after a symbol or a list, and words after the input.
    {"Find the trace of A⁻¹ for A = [[2, 1], [1, 3]].", "matrix_trace", nullptr, nullptr, nullptr,
     "the inverse of A is not read"},
    {"Find the trace of [[1, 2], [3, 4]]².", "matrix_trace", nullptr, nullptr, nullptr, "a power of [[1, 2], [3, 4]]"},
    {"Find the trace of A³ for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a power of A is not read"},
    {"Find the Frobenius norm of [[1, 2], [3, 4]]⁻¹.", nullptr, nullptr, nullptr, nullptr, "the inverse of"},
    {"Find the trace of [[1, 2], [3, 4]]ᵀ.", "matrix_trace", nullptr, nullptr, nullptr, "the transpose of"},
    {"Find the eigenvalues of A-inverse, A = [[2, 0], [0, 5]].", nullptr, nullptr, nullptr, nullptr,
     "the inverse of A is not read"},
    {"Find the null space of [[1, 2, 3], [2, 4, 6]] transposed.", nullptr, nullptr, nullptr, nullptr, "the transpose of"},
    {"What is the inverse of the matrix A inverse for A = [[2, 1], [1, 3]]?", "matrix_inverse", nullptr, nullptr, nullptr,
     "the inverse of A is not read"},
    {"Find the trace of A squared for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a power of A"},
    {"Find the trace of A cubed for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a power of A"},
    {"Find the trace of A to the power 3 for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr,
     "a power of A"},
    {"Find the trace of the matrix A raised to 3 for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr,
     "a power of A"},
    {"Find the trace of A to the 3rd power for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr,
     "a power of A"},
    {"Find the trace of A**2 for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a power of A"},
    {"Find the trace of A^{2} for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a power of A"},
    {"Find the trace of A^(2) for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a power of A"},
    {"Find the trace of A times A for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a power of A"},
    {"Find the trace of A^2 where A is [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a power of A"},
    {"Find the length of the vector <1, 0, -1>^T.", nullptr, nullptr, nullptr, nullptr,
     "the transpose of <1, 0, -1> is not read"},
    // The same in words, nested in the asked result or elsewhere.
    {"Find the trace of the square of [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a power of"},
    {"What are the eigenvalues of the inverse of A = [[2, 0], [0, 5]]?", nullptr, nullptr, nullptr, nullptr,
     "the inverse of A is not read"},
    {"Is the inverse of A symmetric for A = [[2, 1], [1, 3]]?", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Find the eigenvalues of A and the inverse of A for A = [[2, 1], [1, 3]].", nullptr, nullptr, nullptr, nullptr,
     "the inverse of A is not read"},
    {"Transpose the matrix transpose of [1 2; 3 4].", "matrix_transpose", nullptr, nullptr, nullptr,
     "the transpose of [1 2; 3 4] is not read"},
    {"Find the unit vector of the opposite of v = (3, 4).", "unit_vector", nullptr, nullptr, nullptr,
     "the negative of v is not read"},
    // A sign or a scalar before the input.
    {"What is the dot product of u = -[1, 2, 3] and v = [3, 2, 1]?", "dot_product", nullptr, nullptr, nullptr,
     "the negative of [1, 2, 3] is not read"},
    {"What is the trace of A = -[[3, 1], [1, 5]]?", "matrix_trace", nullptr, nullptr, nullptr, "the negative of"},
    {"Find the cross product of -(1, 2, 3) and (4, 5, 6).", "cross_product", nullptr, nullptr, nullptr, "the negative of"},
    {"What is the trace of -A for A = [[3, 1], [1, 5]]?", "matrix_trace", nullptr, nullptr, nullptr, "the negative of A"},
    {"What is the trace of 2A for A = [[1, 2], [3, 4]]?", "matrix_trace", nullptr, nullptr, nullptr, "a multiple of A"},
    {"Find the dot product of -<1, 2, 3> and <4, 5, 6>.", "dot_product", nullptr, nullptr, nullptr,
     "the negative of <1, 2, 3> is not read"},
    {"Find the unit vector of -<3, 4>.", "unit_vector", nullptr, nullptr, nullptr, "the negative of <3, 4>"},
    {"Find the trace of twice A for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a multiple of A"},
    {"Find the trace of 3 A for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a multiple of A"},
    {"Find the trace of 3 times the matrix A for A = [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr,
     "a multiple of A"},
    {"Find the trace of A = 2 [[1, 2], [3, 4]].", "matrix_trace", nullptr, nullptr, nullptr, "a multiple of"},
    // The capability whose name is the operation reads one of it as its question, however written;
    // a second one on the same input is done twice. A difference is no sign, a number given to
    // another input no factor.
    {"Compute the inverse A^-1 of A = [[2, 0], [0, 5]].", "matrix_inverse", "[[0.5, 0.0], [0.0, 0.2]]",
     R"({"A": [[2, 0], [0, 5]]})", nullptr, nullptr},
    {"Find the matrix A inverse for A = [[2, 0], [0, 5]].", "matrix_inverse", "[[0.5, 0.0], [0.0, 0.2]]", nullptr, nullptr,
     nullptr},
    {"Find the inverse of the matrix A for A = [[2, 0], [0, 5]].", "matrix_inverse", "[[0.5, 0.0], [0.0, 0.2]]", nullptr,
     nullptr, nullptr},
    {"Find the transpose of the matrix A for A = [[1, 2], [3, 4]].", "matrix_transpose", "[[1.0, 3.0], [2.0, 4.0]]",
     nullptr, nullptr, nullptr},
    {"What is the inverse of the matrix [[2, 0], [0, 5]] inverse?", "matrix_inverse", nullptr, nullptr, nullptr,
     "the inverse of [[2, 0], [0, 5]] is not read"},
    {"What is [[2, 0], [0, 3]] to the power 4?", "matrix_power", "[[16.0, 0.0], [0.0, 81.0]]", nullptr, nullptr, nullptr},
    {"What is [[2, 0], [0, 3]]^2 to the power 4?", "matrix_power", nullptr, nullptr, nullptr, "a power of"},
    {"Compute 2.5 times the vector 2[2, 4, 6].", nullptr, nullptr, nullptr, nullptr, "a multiple of [2, 4, 6]"},
    {"Find the best rank-k approximation with k = 1 [[3, 0], [0, 1]].", "low_rank_approximation",
     "[[3.0, 0.0], [0.0, 0.0]]", R"({"k": 1})", nullptr, nullptr},
    {"Find the trace of A = [[3, 1], [1, 5]].", "matrix_trace", "8.0", R"({"A": [[3, 1], [1, 5]]})", nullptr, nullptr},
    {"What is the scalar multiple 3v of v = (1, 2)?", "scalar_vector_multiplication", "[3.0, 6.0]",
     R"({"k": 3, "v": [1, 2]})", nullptr, nullptr},
    // The capability's own operation written on its input, in apposition or before its name, is
    // read once, and none of its numbers is a value; so is its own writing of the result.
    {"Find the inverse matrix A^-1 for A = [[2, 5], [1, 3]].", "matrix_inverse", "[[3.0, -5.0], [-1.0, 2.0]]", nullptr,
     nullptr, nullptr},
    {"Find the inverse A^-1 of A = [[2, 5], [1, 3]].", "matrix_inverse", "[[3.0, -5.0], [-1.0, 2.0]]", nullptr, nullptr,
     nullptr},
    {"Compute the inverse A^{-1} of the matrix A = [[2, 5], [1, 3]].", "matrix_inverse", "[[3.0, -5.0], [-1.0, 2.0]]",
     nullptr, nullptr, nullptr},
    {"What is the inverse A^(-1) of A = [[2, 5], [1, 3]]?", "matrix_inverse", "[[3.0, -5.0], [-1.0, 2.0]]", nullptr,
     nullptr, nullptr},
    {"Find A^-1, the inverse matrix of A = [[2, 5], [1, 3]].", "matrix_inverse", "[[3.0, -5.0], [-1.0, 2.0]]", nullptr,
     nullptr, nullptr},
    {"Find the transpose matrix A^T for A = [[1, 2], [3, 4]].", "matrix_transpose", "[[1.0, 3.0], [2.0, 4.0]]", nullptr,
     nullptr, nullptr},
    {"Find the transpose Aᵀ where A = [[1, 2], [3, 4]].", "matrix_transpose", "[[1.0, 3.0], [2.0, 4.0]]", nullptr, nullptr,
     nullptr},
    {"Find the characteristic polynomial det(λI - A) of A = [[4, 1], [2, 3]].", "characteristic_polynomial",
     "[1.0, -7.0, 10.0]", nullptr, nullptr, nullptr},
    {"Find the characteristic polynomial det(xI - A) of A = [[4, 1], [2, 3]].", "characteristic_polynomial",
     "[1.0, -7.0, 10.0]", nullptr, nullptr, nullptr},
    {"Transpose the matrix A^T for A = [[1, 2], [3, 4]].", "matrix_transpose", nullptr, nullptr, nullptr,
     "the transpose of A is not read"},
    // An operation written on a word that is no input ("it", "that matrix", a word of method) or
    // a result of the input named after it is doubted; the capability's own writings still read.
    {"I have the matrix [[4, 7], [2, 6]]. Then invert it^2.", "matrix_inverse", nullptr, nullptr, nullptr,
     "a power of 'it' is not read"},
    {"Take the matrix [[1, 2], [3, 4]]. Find the adjugate of it².", "adjugate", nullptr, nullptr, nullptr,
     "a power of 'it' is not read"},
    {"Take the matrix [[1, 2], [3, 4]]. Find the adjugate of that matrix^T.", "adjugate", nullptr, nullptr, nullptr,
     "the transpose of 'that matrix' is not read"},
    {"Let A = [[3, 1], [4, 2]]. Compute the QR factorization of A by Householder reflections^2.", nullptr, nullptr,
     nullptr, nullptr, "a power of 'reflections' is not read"},
    {"Take the matrix [[1, 2], [3, 4]]. What is the classical adjoint adj(it)^-1.", "adjugate", nullptr, nullptr, nullptr,
     "the inverse of 'adj(it)' is not read"},
    {"Let A = [[1, 1], [0, 1]] and k = 3. What is A to the power k^2.", nullptr, nullptr, nullptr, nullptr,
     "a power of 'k' is not read"},
    // The letter of one of the capability's results with a mark its templates do not write on it
    // names another factor; the template's own "L L^T" still reads.
    {"Let A = [[3, 1], [4, 2]]. Factor A as Q R with orthonormal Q^2.", "qr_decomposition", nullptr, nullptr, nullptr,
     "a power of 'Q' is not read"},
    {"Consider the matrix A = [[3, 1], [4, 2]]. Factor that matrix as Q R with orthonormal Q^2.", "qr_decomposition",
     nullptr, nullptr, nullptr, "a power of 'Q' is not read"},
    {"Let A = [[3, 1], [4, 2]]. Factor A as Q R with orthonormal Qᵀ.", "qr_decomposition", nullptr, nullptr, nullptr,
     "the transpose of 'Q' is not read"},
    {"Let A = [[1, 2], [3, 4]]. Factor A into L and U^-1.", "lu_decomposition", nullptr, nullptr, nullptr,
     "the inverse of 'U' is not read"},
    {"Factor A as L L^T for A = [[4, 2], [2, 3]].", "cholesky", "[[2.0, 0.0], [1.0, 1.4142135623730951]]", nullptr, nullptr, nullptr},
    {"Find the inverse of [[4, 7], [2, 6]] of its inverse.", "matrix_inverse", nullptr, nullptr, nullptr,
     "'of its inverse' is not read"},
    {"Take the matrix [[1, 2], [3, 4]]. Find the adjugate of it of its inverse.", "adjugate", nullptr, nullptr, nullptr,
     "'of its inverse' is not read"},
    {"Let A = [[4, 1], [2, 3]]. Find the eigenvalue of smallest magnitude of A and its eigenvector of its inverse.",
     nullptr, nullptr, nullptr, nullptr, "'of its inverse' is not read"},
    {"Compute e^A for A = [[0, 1], [0, 0]].", "matrix_exponential", "[[1.0, 1.0], [0.0, 1.0]]", nullptr, nullptr, nullptr},
    {"Find A^k for A = [[1, 1], [0, 1]] and k = 3.", "matrix_power", "[[1.0, 3.0], [0.0, 1.0]]", nullptr, nullptr, nullptr},
    {"Take the matrix [[4, 7], [2, 6]]. Find its inverse.", "matrix_inverse", "[[0.6, -0.7], [-0.2, 0.4]]", nullptr,
     nullptr, nullptr},
    // Inputs named by their symbols take their values in the order named; joined by other words
    // the order is a doubt.
    {"Find the cross product of v and u for u = (1, 2, 2) and v = (2, 0, 1).", "cross_product", "[-2.0, -3.0, 4.0]",
     nullptr, nullptr, nullptr},
    {"Find the cross product of v and u where v = (2, 0, 1) and u = (1, 2, 2).", "cross_product", "[-2.0, -3.0, 4.0]",
     nullptr, nullptr, nullptr},
    {"Find the cross product of u and v for u = (1, 2, 2) and v = (2, 0, 1).", "cross_product", "[2.0, 3.0, -4.0]",
     nullptr, nullptr, nullptr},
    {"Find the Kronecker product of B and A for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "kronecker_product",
     "[[0.0, 0.0, 1.0, 2.0], [0.0, 0.0, 3.0, 4.0], [1.0, 2.0, 0.0, 0.0], [3.0, 4.0, 0.0, 0.0]]", nullptr, nullptr, nullptr},
    {"Find the Kronecker product of B with A for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "kronecker_product",
     "[[0.0, 0.0, 1.0, 2.0], [0.0, 0.0, 3.0, 4.0], [1.0, 2.0, 0.0, 0.0], [3.0, 4.0, 0.0, 0.0]]", nullptr, nullptr, nullptr},
    {"Find the vector difference of v and u for u = (1, 2, 2) and v = (2, 0, 1).", "vector_subtraction",
     "[1.0, -2.0, -1.0]", nullptr, nullptr, nullptr},
    {"Find the difference of the matrices B and A for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].",
     "matrix_subtraction", "[[-1.0, -1.0], [-2.0, -4.0]]", nullptr, nullptr, nullptr},
    {"Find the vector projection of v onto u for u = (1, 2, 2) and v = (2, 0, 1).", "vector_projection",
     "[0.4444444444444444, 0.8888888888888888, 0.8888888888888888]", nullptr, nullptr, nullptr},
    {"Find the scalar triple product of v, u and w for u = (1, 2, 2), v = (2, 0, 1) and w = (0, 1, 3).",
     "triple_scalar_product", "9.0", nullptr, nullptr, nullptr},
    {"Find the difference of the matrices B minus A for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", nullptr,
     nullptr, nullptr, nullptr, nullptr},
    // A remark in words after an input is no operation on it.
    {"Find the eigenvalues of A (a symmetric matrix) with A = [[2, 1], [1, 2]].", "symmetric_eigenvalues",
     "[0.9999999999999998, 2.9999999999999996]", nullptr, nullptr, nullptr},
    // Lists placed by position are taken in the order written, the order named.
    {"Find the cross product of v and u: (1, 2, 2) and (2, 0, 1).", "cross_product", "[2.0, 3.0, -4.0]", nullptr,
     nullptr, nullptr},
    {"Find the cross product of v and u for u = (1, 2, 2) and (2, 0, 1).", "cross_product", nullptr, nullptr, nullptr,
     "the inputs are named in another order than the capability takes them"},
    // A polynomial written without "^" takes no interval's numbers as its coefficients.
    {"Find the root of x by bisection on [-2, 1] with a = -2 and b = 1.", "bisection_root", nullptr,
     R"({"a": -2, "b": 1})", "coefficients", "the polynomial written out in x is not read"},
    {"Find the integral of x over [0, 4] using the midpoint rule with n = 4, a = 0, b = 4.", "midpoint_rule", nullptr,
     R"({"a": 0, "b": 4, "n": 4})", "coefficients", nullptr},
    {"Find the root of 2x by bisection on [-2, 1] with a = -2 and b = 1.", "bisection_root", nullptr, nullptr,
     "coefficients", nullptr},
    {"Find the root of x + 1 by bisection on [-2, 1] with a = -2 and b = 1.", "bisection_root", nullptr, nullptr,
     "coefficients", nullptr},
    {"Find the integral of t over [0, 4] using the midpoint rule with n = 4, a = 0, b = 4.", "midpoint_rule", nullptr,
     nullptr, "coefficients", nullptr},
    {"Find the integral of sqrt(x) over [0, 4] using the midpoint rule with n = 4, a = 0, b = 4.", "midpoint_rule", nullptr,
     nullptr, "coefficients", nullptr},
    {"Use Newton's method to find a root of the polynomial with coefficients [1, 0, -2] (that is x^2 - 2) starting from "
     "x0 = 1.",
     "newton_root", nullptr, R"({"coefficients": [1, 0, -2], "x0": 1})", nullptr, nullptr},
    // A common word of an output's meaning names no result.
    {"What is the vector between [1, 2] and [4, 6]?", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Find the vector from (1, 2) to (4, 6).", nullptr, nullptr, nullptr, nullptr, nullptr},
    // Marks that end a number.
    {"What is the dot product of u = <1, 2, 3> and v = <3, 2, 1>?", "dot_product", "10.0", R"({"u": [1, 2, 3]})", nullptr,
     nullptr},
    {"What is the dot product of u = ⟨1, 2, 3⟩ and v = ⟨3, 2, 1⟩?", "dot_product", "10.0", nullptr, nullptr, nullptr},
    {"Find the cross product of <1, 2, 3> and <4, 5, 6>.", "cross_product", "[-3.0, 6.0, -3.0]", nullptr, nullptr, nullptr},
    {"Find the length of the vector <3, 4>.", "vector_norm", "5.0", R"({"v": [3, 4]})", nullptr, nullptr},
    {"Find the length of the vector ⟨3, 4⟩.", "vector_norm", "5.0", R"({"v": [3, 4]})", nullptr, nullptr},
    {"What is the dot product of u = \"1, 2, 3\" and v = \"3, 2, 1\"?", "dot_product", "10.0", nullptr, nullptr, nullptr},
    {"Evaluate the natural spline through x = 0, 1, 2 and y = 1, 0, 1: what is its value at 0.5?", "natural_cubic_spline",
     nullptr, R"({"x": [0, 1, 2], "y": [1, 0, 1], "at": 0.5})", nullptr, nullptr},
    {"Integrate x^2 with the midpoint rule with n = 4, a = 0 and b = 2: what is the integral?", "midpoint_rule", nullptr,
     R"({"a": 0, "b": 2, "n": 4})", nullptr, nullptr},
    {"Find the scalar multiple of the vector v = (1, 2) by 3:", "scalar_vector_multiplication", "[3.0, 6.0]", nullptr,
     nullptr, nullptr},
    {"Find the scalar multiple of the vector v = (1, 2) by 3'", "scalar_vector_multiplication", "[3.0, 6.0]", nullptr,
     nullptr, nullptr},
    {"Rotate [1, 0] by 90degrees.", "rotate_vector_2d", "[0.0, 1.0]", R"({"v": [1, 0], "angle": 90})", nullptr, nullptr},
    // A glued text is one value: none of its numbers is offered.
    {"Find the scalar multiple of the vector v = (1, 2) by k = 1/2.", "scalar_vector_multiplication", nullptr, nullptr,
     "k", "'1/2' is not a number"},
    {"Find the scalar multiple of the vector v = (1, 2) by 3/4.", "scalar_vector_multiplication", nullptr, nullptr, "k",
     nullptr},
    {"Rotate the vector [1, 0] by pi/2 radians.", "rotate_vector_2d", nullptr, nullptr, "angle", nullptr},
    {"Use Newton's method to find a root of x^3 - 2x - 5 starting from x0 = 1/2.", "newton_root", nullptr, nullptr, "x0",
     nullptr},
};

TEST(AskWrittenOperations, NoQuestionIsAnsweredForTheInputAsWritten) {
  const Model& model = la_get_model();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.question);
    const json::JsonValue answer = ask::ask_question(model, c.question);
    const std::string text = json::json_write(answer);
    const std::string outcome(json::json_string_member(answer, "outcome"));
    if (c.capability != nullptr) {
      EXPECT_EQ(json::json_string_member(answer, "capability"), c.capability) << text;
    }
    if (c.first_value == nullptr) {
      EXPECT_NE(outcome, "SOLVED") << text;
    } else {
      EXPECT_EQ(outcome, "SOLVED") << text;
      const json::JsonValue* values = answer.find("answer") ? answer.find("answer")->find("values") : nullptr;
      ASSERT_TRUE(values != nullptr && values->is_array() && !values->items().empty()) << text;
      const auto first = json::json_parse(c.first_value);
      ASSERT_TRUE(first.has_value());
      EXPECT_EQ(values->items()[0].items()[1], *first) << text;
    }
    const json::JsonValue* read = answer.find("inputs");
    ASSERT_NE(read, nullptr);
    if (c.inputs != nullptr) {
      const auto expected = json::json_parse(c.inputs);
      ASSERT_TRUE(expected.has_value());
      for (const json::JsonMember& member : expected->members()) {
        const json::JsonValue* value = read->find(member.key);
        EXPECT_TRUE(value != nullptr && ask::expected_values_match(*value, member.value, false))
            << member.key << " read as " << (value ? json::json_write(*value) : "nothing");
      }
    }
    if (c.unread != nullptr) {
      EXPECT_EQ(read->find(c.unread), nullptr) << text;
    }
    if (c.doubt != nullptr) {
      EXPECT_NE(json::json_string_member(answer, "message").find(c.doubt), std::string::npos) << text;
    }
  }
}

// What is written on an input that the reader does not read, one table for each way of writing
// it. Each spelling, "$" standing for the input, is written on a matrix's symbol, on a bracketed
// matrix, on a vector's symbol and on a bracketed vector: none is answered, and the answer says
// what it did not read.
struct WrittenOnInput {
  const char* cause;
  std::vector<std::string> spellings;
};

const WrittenOnInput kWrittenOnInputs[] = {
    {"inside parentheses", {"($)^2", "($)^T", "($)⁻¹", "($)'", "-($)", "($)²", "the matrix ($)"}},
    {"a conjugate transpose, a transpose or a pseudoinverse mark the table lacks",
     {"$^H", "$^{H}", "$^*", "$†", "$^†", "$⊤", "$^⊤", "$^\\top", "$^{\\top}", "$^\\intercal", "$.T", "$ᵗ", "$ᴴ", "$⁺"}},
    {"the inverse transpose", {"$^-T", "$^{-T}", "$⁻ᵀ"}},
    {"a product side by side", {"$ $", "$ @ $", "$ᵀ$", "$'$", "$ $^T"}},
    {"a difference with what is no input", {"$ - I", "I - $", "$ - 2I", "$ - $^T", "$-I"}},
    {"a possessive", {"$'s square", "$'s inverse", "$'s transpose"}},
    {"a function", {"transpose($)", "t($)", "inverse($)", "inv($)", "exp($)", "e^$", "sqrt($)"}},
    {"an operation word the table lacks",
     {"negative $", "thrice $", "triple $", "double $", "half of $", "$/2", "1/$", "the reciprocal of $", "$ negated",
      "$ inverted", "the inverted $", "$ times itself"}},
    {"a blank before a superscript", {"$ ²", "$ ⁻¹", "$ ᵀ"}},
    {"names nested in words", {"the inverse of the matrix the inverse matrix of $", "the adjugate of the adjoint of $"}},
};

std::string written_with(std::string spelling, std::string_view input) {
  for (std::size_t at = 0; (at = spelling.find('$', at)) != std::string::npos; at += input.size())
    spelling.replace(at, 1, input);
  return spelling;
}

TEST(AskWrittenOperations, WhatIsWrittenOnAnInputIsNeverReadAsTheInput) {
  const Model& model = la_get_model();
  const struct {
    const char* input;
    const char* before;
    const char* after;
  } kInputs[] = {
      {"A", "Find the trace of ", " for A = [[1, 2], [3, 4]]."},
      {"[[1, 2], [3, 4]]", "Find the trace of ", "."},
      {"v", "Find the unit vector of ", " for v = (3, 4)."},
      {"[3, 4]", "Find the unit vector of ", "."},
  };
  for (const WrittenOnInput& written : kWrittenOnInputs)
    for (const std::string& spelling : written.spellings)
      for (const auto& input : kInputs) {
        const std::string question = input.before + written_with(spelling, input.input) + input.after;
        const json::JsonValue answer = ask::ask_question(model, question);
        const std::string message(json::json_string_member(answer, "message"));
        EXPECT_NE(json::json_string_member(answer, "outcome"), "SOLVED") << written.cause << ": " << question;
        EXPECT_NE(message.find(" is not read"), std::string::npos)
            << written.cause << ": " << question << ": " << json::json_write(answer);
      }
}

}  // namespace
}  // namespace ask_written_operations_test
}  // namespace qv::la
