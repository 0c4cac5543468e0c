// The documented question forms of the least-squares and vector-space capabilities: the inputs each
// form and each of its variants expects to be read solve through the engine, except the variants
// whose inputs are documented as invalid, which are refused with the capability's condition.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "capability_case_support.hpp"
#include "pack/pack.hpp"

namespace qv::la::test {
namespace subspace_forms_test {
namespace {

const std::set<std::string> kKeys = {
    "change_of_basis",  "column_space",       "gram_schmidt", "least_squares_line", "least_squares_polynomial",
    "least_squares_solution", "linear_independence", "null_space", "projection_matrix", "pseudoinverse"};

// Raising one entry of the basis [1, 0, 0], [1, 1, 0], [1, 1, 1] by one can make two of its vectors
// equal; the form documents those two readings, and the capability refuses them.
const std::set<std::string> kDocumentedRefusals = {
    R"({"basis":"1, 1, 0; 1, 1, 0; 1, 1, 1","v":"2, 3, 4"})",
    R"({"basis":"1, 0, 0; 1, 1, 1; 1, 1, 1","v":"2, 3, 4"})",
};
const std::string kDependentBasis =
    "Coordinates of a vector in a basis: the basis vectors are linearly dependent, so they are not a basis.";

void expect_inputs_solve(const std::string& key, const json::JsonValue& inputs) {
  const std::string inputs_text = json::json_write(inputs);
  SCOPED_TRACE(inputs_text);
  const std::string request = R"({"key": ")" + key + R"(", "inputs": )" + inputs_text + R"(, "target": null})";
  const json::JsonValue outcome = parse_json(engine_solve_json(la_get_model(), request));
  if (kDocumentedRefusals.contains(inputs_text)) {
    EXPECT_EQ(member_text(outcome, "outcome"), "INVALID_INPUT");
    EXPECT_EQ(member_text(outcome, "message"), kDependentBasis);
    return;
  }
  EXPECT_EQ(member_text(outcome, "outcome"), "SOLVED") << member_text(outcome, "message");
}

TEST(SubspaceForms, EveryDocumentedReadingSolves) {
  std::set<std::string> keys_seen;
  int readings = 0;
  for (const json::JsonValue& form : la_get_model().forms) {
    const std::string key = pack::json_string_field(form, "key");
    if (!kKeys.contains(key)) continue;
    SCOPED_TRACE(pack::json_string_field(form, "q"));
    keys_seen.insert(key);
    expect_inputs_solve(key, *form.find("inputs"));
    ++readings;
    for (const json::JsonValue& check : form.find("checks")->items()) {
      SCOPED_TRACE(pack::json_string_field(check, "q"));
      expect_inputs_solve(key, *check.find("inputs"));
      ++readings;
    }
  }
  EXPECT_EQ(keys_seen, kKeys);
  // 21 solved forms with 138 variants between them.
  EXPECT_EQ(readings, 159);
}

}  // namespace
}  // namespace subspace_forms_test
}  // namespace qv::la::test
