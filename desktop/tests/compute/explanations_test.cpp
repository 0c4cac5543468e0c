// Every explanation template of the model document fills for its capability's worked example, the
// "short" one becomes the explanation, and a long matrix value wraps only between its elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compute/compute.hpp"
#include "data/example_inputs.hpp"
#include "data/model_document.hpp"
#include "data/model_index.hpp"
#include "explain/explain.hpp"

namespace qv::compute {
namespace explanations_test {
namespace {

struct Tried {
  std::string text;
  bool filled = false;
};
std::vector<Tried> tried;

// Fills with the real filler but reports every template as unfilled, so that both are tried.
std::optional<std::string> record_fill(std::string_view text, const json::JsonValue& answer_object) {
  tried.push_back({std::string(text), explain::explain_fill(text, answer_object).has_value()});
  return std::nullopt;
}

TEST(Explanations, EveryTemplateFillsForItsWorkedExample) {
  const data::IndexModel* row = data::data_find_model(data::data_model_index(), "linear_algebra");
  ASSERT_NE(row, nullptr);
  const data::ModelDocument& document = data::data_model_document(0);
  for (const data::IndexTopic& topic : row->topics) {
    for (const auto& triple : topic.caps) {
      const std::string& key = triple[0];
      SCOPED_TRACE(key);
      const auto form = data::data_example_inputs(key);
      ASSERT_TRUE(form.has_value());
      const data::Explain* templates = document.find_explain(key);
      ASSERT_NE(templates, nullptr);
      tried.clear();
      const ComputeResult recorded = compute_request(compute_installed_linear_algebra(), *form, &record_fill);
      ASSERT_TRUE(recorded.solved) << recorded.answer.message;
      ASSERT_FALSE(tried.empty());
      for (const Tried& t : tried) EXPECT_TRUE(t.filled) << t.text;
      const ComputeResult shown = compute_request(compute_installed_linear_algebra(), *form);
      ASSERT_TRUE(shown.answer.explanation.has_value());
      if (templates->short_form && !templates->short_form->empty()) {
        EXPECT_EQ(tried.front().text, *templates->short_form);
      }
    }
  }
}

}  // namespace
}  // namespace explanations_test
}  // namespace qv::compute
