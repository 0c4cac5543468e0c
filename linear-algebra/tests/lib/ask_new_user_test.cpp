// Twenty questions as a new user writes them, not taken from the documented forms: other
// wordings, other values, matrices spelled out with semicolons, no question verb, lower case. Each
// must give its reading: capability, outcome, inputs, and for a solved one its first value.
#include <gtest/gtest.h>

#include <string>

#include "ask/ask.hpp"
#include "ask/forms.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

namespace qv::la {
namespace ask_new_user_test {
namespace {

// Runs a table of freely worded questions through the question reader and checks each reading in
// stages. A row goes to ask::ask_question with the shared model, and the returned JSON is compared
// with the row's capability, outcome and inputs, then with the first output value. Expected inputs
// and values are kept as JSON text and parsed in the loop, so a new wording needs just a new row.
// The stages run from outer to inner members, because the later ones dereference what the earlier
// ones have shown to exist.
struct Case {
  const char* question;
  const char* capability;  // nullptr when nothing is read
  const char* outcome;
  // Key order is free, since members are looked up by name, but the set must be complete: an extra
  // or a missing input fails the row.
  const char* inputs;       // the inputs object read, as JSON
  const char* first_value;  // the first output value of a solved answer, as JSON
};

// Some rows pin a choice between close readings. A 3 x 3 matrix gives "determinant" when the
// question leaves its size unsaid, and "determinant_3x3" when it states the size. "Subtract X from
// Y" binds Y to A, so the list written second comes first: 3 - 1 = 2 in the top row. The cofactor
// row expects 2.0, the minor left after deleting row 1 and column 2 of [[4, 7], [2, 6]]; the
// signed cofactor would be -2.
constexpr Case kCases[] = {
    {"What is the determinant of [[2, 1], [5, 3]]?", "determinant", "SOLVED", R"({"A": [[2, 1], [5, 3]]})", "1.0"},
    {"What's the determinant of [[1, 2, 3], [0, 1, 4], [5, 6, 0]]?", "determinant", "SOLVED",
     R"({"A": [[1, 2, 3], [0, 1, 4], [5, 6, 0]]})", "1.0"},
    {"determinant of [1 2; 3 4]", "determinant", "SOLVED", R"({"A": [[1, 2], [3, 4]]})", "-2.0"},
    {"Find the determinant of the 3 x 3 matrix [1 0 0; 0 2 0; 0 0 3].", "determinant_3x3", "SOLVED",
     R"({"A": [[1, 0, 0], [0, 2, 0], [0, 0, 3]]})", "6.0"},
    {"Compute the inverse of [[1, 2], [3, 5]].", "matrix_inverse", "SOLVED", R"({"A": [[1, 2], [3, 5]]})",
     "[[-5.0, 2.0], [3.0, -1.0]]"},
    {"What is the inverse of the matrix [2 0; 0 4]?", "matrix_inverse", "SOLVED", R"({"A": [[2, 0], [0, 4]]})",
     "[[0.5, 0.0], [0.0, 0.25]]"},
    {"What is the transpose of [[1, 0, 2], [3, 4, 5]]?", "matrix_transpose", "SOLVED", R"({"A": [[1, 0, 2], [3, 4, 5]]})",
     "[[1.0, 3.0], [0.0, 4.0], [2.0, 5.0]]"},
    {"Transpose the matrix [[1, 2], [3, 4], [5, 6]].", "matrix_transpose", "SOLVED", R"({"A": [[1, 2], [3, 4], [5, 6]]})",
     "[[1.0, 3.0, 5.0], [2.0, 4.0, 6.0]]"},
    {"find the rank of [[1, 1], [2, 2]]", "matrix_rank", "SOLVED", R"({"A": [[1, 1], [2, 2]]})", "1.0"},
    {"What is the trace of the matrix [[5, 1], [2, 7]]?", "matrix_trace", "SOLVED", R"({"A": [[5, 1], [2, 7]]})", "12.0"},
    {"Find the trace of [1 2 3; 4 5 6; 7 8 9].", "matrix_trace", "SOLVED", R"({"A": [[1, 2, 3], [4, 5, 6], [7, 8, 9]]})",
     "15.0"},
    {"Please compute the adjugate of the matrix [[3, 1], [2, 4]].", "adjugate", "SOLVED", R"({"A": [[3, 1], [2, 4]]})",
     "[[4.0, -1.0], [-2.0, 3.0]]"},
    {"Calculate the Kronecker product of [[1, 0], [0, 1]] and [[2, 3], [4, 5]].", "kronecker_product", "SOLVED",
     R"({"A": [[1, 0], [0, 1]], "B": [[2, 3], [4, 5]]})",
     "[[2.0, 3.0, 0.0, 0.0], [4.0, 5.0, 0.0, 0.0], [0.0, 0.0, 2.0, 3.0], [0.0, 0.0, 4.0, 5.0]]"},
    {"Find the cofactor of the entry in row i = 1 and column j = 2 of [[4, 7], [2, 6]].", "minor_cofactor", "SOLVED",
     R"({"A": [[4, 7], [2, 6]], "i": 1, "j": 2})", "2.0"},
    {"Compute the power of the matrix A = [[0, 1], [1, 0]] with the exponent k = 7.", "matrix_power", "SOLVED",
     R"({"A": [[0, 1], [1, 0]], "k": 7})", "[[0.0, 1.0], [1.0, 0.0]]"},
    {"What is [[1, 1], [1, 1]] to the power 10?", "matrix_power", "SOLVED", R"({"A": [[1, 1], [1, 1]], "k": 10})",
     "[[512.0, 512.0], [512.0, 512.0]]"},
    {"Can you multiply the matrices [[1, 0], [0, 1]] and [[2, 3], [4, 5]]?", "matrix_multiplication", "SOLVED",
     R"({"A": [[1, 0], [0, 1]], "B": [[2, 3], [4, 5]]})", "[[2.0, 3.0], [4.0, 5.0]]"},
    {"What is -3 times [1 2; 3 4]?", "scalar_matrix_multiplication", "SOLVED", R"({"k": -3, "A": [[1, 2], [3, 4]]})",
     "[[-3.0, -6.0], [-9.0, -12.0]]"},
    {"Subtract the matrix [[1, 1], [0, 0]] from [[3, 3], [3, 3]].", "matrix_subtraction", "SOLVED",
     R"({"A": [[3, 3], [3, 3]], "B": [[1, 1], [0, 0]]})", "[[2.0, 2.0], [3.0, 3.0]]"},
    // An imperative without a noun for the result: the capability's own verb asks for it.
    {"Multiply [[1, 0], [0, 1]] by [[2, 3], [4, 5]].", "matrix_multiplication", "SOLVED",
     R"({"A": [[1, 0], [0, 1]], "B": [[2, 3], [4, 5]]})", "[[2.0, 3.0], [4.0, 5.0]]"},
};

TEST(AskNewUser, TwentyQuestionsGiveTheirReadings) {
  const Model& model = la_get_model();
  for (const Case& c : kCases) {
    // Adds the question to the failure output of the assertions below, several of which print no
    // context of their own.
    SCOPED_TRACE(c.question);
    const json::JsonValue answer = ask::ask_question(model, c.question);
    const json::JsonValue* capability = answer.find("capability");
    // An ASSERT leaves the whole test, so a failure here also skips the remaining rows; the EXPECT
    // checks let the loop go on.
    ASSERT_NE(capability, nullptr);
    ASSERT_TRUE(capability->is_string()) << json::json_write(answer);
    EXPECT_EQ(capability->as_string(), c.capability);
    EXPECT_EQ(json::json_string_member(answer, "outcome"), c.outcome) << json::json_write(answer);
    const auto expected = json::json_parse(c.inputs);
    ASSERT_TRUE(expected.has_value());
    const json::JsonValue* read = answer.find("inputs");
    ASSERT_NE(read, nullptr);
    // Equal counts, together with finding every expected key below, rule out an input that was
    // read but not expected.
    ASSERT_EQ(read->members().size(), expected->members().size()) << json::json_write(*read);
    for (const json::JsonMember& member : expected->members()) {
      const json::JsonValue* value = read->find(member.key);
      ASSERT_NE(value, nullptr) << member.key;
      EXPECT_TRUE(ask::expected_values_match(*value, member.value, false))
          << member.key << " read as " << json::json_write(*value);
    }
    if (c.first_value == nullptr) continue;
    const json::JsonValue* values = answer.find("answer") ? answer.find("answer")->find("values") : nullptr;
    // Guards the indexing below, which needs at least one output.
    ASSERT_TRUE(values != nullptr && values->is_array() && !values->items().empty()) << json::json_write(answer);
    const auto first = json::json_parse(c.first_value);
    ASSERT_TRUE(first.has_value());
    // Element 1 of an output entry holds its value. It is compared by == with no tolerance passed,
    // so a row's expected numbers must be what the solver really yields, such as 512.0 for [[1,
    // 1], [1, 1]] to the power 10, where each entry is 2^9.
    EXPECT_EQ(values->items()[0].items()[1], *first) << json::json_write(values->items()[0]);
  }
}

}  // namespace
}  // namespace ask_new_user_test
}  // namespace qv::la
