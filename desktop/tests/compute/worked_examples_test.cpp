// Every capability of the index, opened as its worked-example form and computed through the bridge,
// is solved, and its result rows carry the model document's output meanings.
#include <gtest/gtest.h>

#include "compute/compute.hpp"
#include "data/example_inputs.hpp"
#include "data/model_document.hpp"
#include "data/model_index.hpp"

namespace qv::compute {
namespace {

TEST(WorkedExamples, EveryCapabilitySolvesItsExample) {
  const data::IndexModel* row = data::data_find_model(data::data_model_index(), "linear_algebra");
  ASSERT_NE(row, nullptr);
  const data::ModelDocument& document = data::data_model_document(0);
  for (const data::IndexTopic& topic : row->topics) {
    for (const auto& triple : topic.caps) {
      const std::string& key = triple[0];
      SCOPED_TRACE(key);
      const auto form = data::data_example_inputs(key);
      ASSERT_TRUE(form.has_value());
      const ComputeResult result = compute_request(compute_installed_linear_algebra(), *form);
      EXPECT_EQ(result.answer.outcome, "SOLVED") << result.answer.message;
      EXPECT_TRUE(result.solved);
      const data::CapData* cap = document.find_cap(key);
      ASSERT_NE(cap, nullptr);
      ASSERT_EQ(result.answer.rows.size(), cap->outputs.size());
      for (std::size_t i = 0; i < cap->outputs.size(); ++i) {
        EXPECT_EQ(result.answer.rows[i].symbol, cap->outputs[i].symbol);
        EXPECT_EQ(result.answer.rows[i].meaning, cap->outputs[i].meaning);
      }
    }
  }
}

}  // namespace
}  // namespace qv::compute
