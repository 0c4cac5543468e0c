// Numbers far from 1 are shown with the digits the user typed: for requests with entries below the
// normal floats or near the ends of the float range, every number in e-notation with an exponent
// beyond 300 in the explanation, the result rows and the figure captions' echo of the inputs is one
// the case allows (the typed entries and the true answers, in their shortest form), never the binary
// value of a subnormal to six digits (9.99989e-321 for a typed 1e-320).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "compute/compute.hpp"
#include "data/example_inputs.hpp"
#include "json/json.hpp"
#include "lib/figures_json.hpp"
#include "text_matches.hpp"

namespace qv::compute {
namespace typed_digits_test {
namespace {

struct Case {
  const char* name;
  const char* key;
  std::map<std::string, std::string> inputs;
  std::set<std::string> allowed;
};

// The numbers of the texts that are written in e-notation with an exponent of 300 or more in
// magnitude.
std::vector<std::string> far_numbers(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& match : text_matches::find_all(text, R"(-?[0-9]+(\.[0-9]+)?e[+-]?[0-9]{3})"))
    found.push_back(match.groups[0]);
  return found;
}

TEST(TypedDigits, FarNumbersAreShownAsTyped) {
  const Case cases[] = {
      {"root_below_the_normal_floats", "newton_root", {{"coefficients", "1, -1e-320"}, {"x0", "1"}},
       {"1e-320", "-1e-320"}},
      {"length_of_subnormals", "vector_norm", {{"v", "3e-320, 4e-320"}}, {"3e-320", "4e-320", "5e-320", "7e-320"}},
      {"smallest_float", "vector_norm", {{"v", "5e-324"}}, {"5e-324"}},
      {"sum_of_subnormals", "vector_addition", {{"u", "1e-320, 0"}, {"v", "2e-320, 0"}},
       {"1e-320", "2e-320", "3e-320"}},
      {"scaled_subnormals", "scalar_vector_multiplication", {{"k", "2"}, {"v", "1e-310, -3e-310"}},
       {"1e-310", "-3e-310", "2e-310", "-6e-310"}},
      {"transpose_of_subnormals", "matrix_transpose", {{"A", "[[1e-320, 2e-320]]"}}, {"1e-320", "2e-320"}},
      {"trace_of_a_subnormal", "matrix_trace", {{"A", "[[1e-310, 0], [0, 0]]"}}, {"1e-310"}},
      {"length_near_the_largest", "vector_norm", {{"v", "3e300, 4e300"}},
       {"3e+300", "4e+300", "5e+300", "7e+300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<data::ComputeRequest> form = data::data_example_inputs(c.key);
    ASSERT_TRUE(form.has_value());
    for (data::FormInput& row : form->rows) {
      const auto typed = c.inputs.find(row.symbol);
      row.value_text = typed != c.inputs.end() ? typed->second : std::string();
    }
    const ComputeResult result = compute_request(compute_installed_linear_algebra(), *form);
    ASSERT_EQ(result.answer.outcome, "SOLVED") << result.answer.message;
    ASSERT_TRUE(result.answer.explanation.has_value());
    std::vector<std::string> texts = {*result.answer.explanation};
    for (const ResultRow& row : result.answer.rows) texts.push_back(row.shown);
    const auto figures = json::json_parse(la::engine_figures_json(la::la_get_model(), result.request_text));
    ASSERT_TRUE(figures && figures->is_array());
    // A caption's echo of the inputs; its sweep ranges are sample positions of their own.
    for (const json::JsonValue& figure : figures->items()) {
      const std::string caption(json::json_string_member(figure, "caption"));
      const std::size_t echo = caption.find("Your inputs:");
      if (echo != std::string::npos) texts.push_back(caption.substr(echo));
    }
    EXPECT_FALSE(far_numbers(*result.answer.explanation).empty()) << *result.answer.explanation;
    for (const std::string& text : texts)
      for (const std::string& number : far_numbers(text)) EXPECT_TRUE(c.allowed.contains(number)) << number << " in: " << text;
  }
}

}  // namespace
}  // namespace typed_digits_test
}  // namespace qv::compute
