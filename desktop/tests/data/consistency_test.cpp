// The compiled-in documents agree with each other: for every capability of the index, the model
// document's record and the engine pack's procedure name the same inputs, outputs and conditions,
// and the explanation templates name only symbols the capability has.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/model_document.hpp"
#include "data/model_index.hpp"
#include "lib/model.hpp"

namespace qv::data {
namespace consistency_test {
namespace {

// Returns a pointer into the model's own list, or null when no procedure has the key; it stays
// valid only as long as that list is unchanged.
const pack::Procedure* find_procedure(const la::Model& model, std::string_view key) {
  for (const pack::Procedure& procedure : model.procedures)
    if (procedure.key == key) return &procedure;
  return nullptr;
}

// The symbols of every "{<prefix>:symbol}" placeholder in the text.
std::set<std::string> placeholders(std::string_view text, std::string_view prefix) {
  std::set<std::string> symbols;
  const std::string open = "{" + std::string(prefix) + ":";
  for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
    const std::size_t end = text.find('}', at);
    // Without a closing brace after this opening there is none after a later one either, so the
    // search can stop.
    if (end == std::string_view::npos) break;
    // For "{in:A}" at position 0 the opening is 4 characters long and the brace is at 5, so one
    // character from position 4 is taken: A.
    symbols.insert(std::string(text.substr(at + open.size(), end - at - open.size())));
  }
  return symbols;
}

TEST(CompiledInData, DocumentPackAndIndexAgree) {
  const la::Model& model = la::la_get_model();
  const ModelDocument& document = data_model_document(0);
  const IndexModel* row = data_find_model(data_model_index(), "linear_algebra");
  ASSERT_NE(row, nullptr);
  std::size_t listed = 0;
  for (const IndexTopic& topic : row->topics) {
    for (const auto& [key, title, kind] : topic.caps) {
      SCOPED_TRACE(key);
      ++listed;
      const CapData* cap = document.find_cap(key);
      const pack::Procedure* procedure = find_procedure(model, key);
      ASSERT_NE(cap, nullptr);
      ASSERT_NE(procedure, nullptr);
      EXPECT_EQ(cap->name, title);
      EXPECT_EQ(cap->kind, kind);
      EXPECT_EQ(cap->name, procedure->name);

      std::set<std::string> inputs;
      for (const pack::InputDecl& input : procedure->inputs) inputs.insert(input.symbol);
      std::set<std::string> example;
      for (const auto& [symbol, value] : cap->example) example.insert(symbol);
      // Inputs are compared as sets, so their order may differ between document and pack. The
      // outputs below are compared as vectors, where order counts.
      EXPECT_EQ(example, inputs);

      std::vector<std::string> outputs;
      for (const pack::OutputDecl& output : procedure->outputs) outputs.push_back(output.symbol);
      std::vector<std::string> documented;
      for (const Output& output : cap->outputs) documented.push_back(output.symbol);
      EXPECT_EQ(documented, outputs);

      // The form lists the conditions and the answer the pack's assumptions: the same texts.
      std::vector<std::string> conditions;
      for (const json::JsonValue& condition : cap->conditions) conditions.push_back(condition.as_string());
      EXPECT_EQ(conditions, procedure->assumptions);

      const Explain* explain = document.find_explain(key);
      ASSERT_NE(explain, nullptr);
      const std::set<std::string> output_set(outputs.begin(), outputs.end());
      // Pointers avoid copying the texts; they refer to members of the document's record, which
      // outlives the loop.
      std::vector<const std::optional<std::string>*> texts = {&explain->standard, &explain->short_form};
      for (const ExplainCase& explain_case : explain->cases) {
        texts.push_back(&explain_case.standard);
        texts.push_back(&explain_case.short_form);
        // A case's conditions may name outputs only, not inputs.
        for (const auto& [symbol, shown] : explain_case.when) EXPECT_TRUE(output_set.contains(symbol)) << symbol;
      }
      for (const auto& [symbol, words] : explain->forms) EXPECT_TRUE(output_set.contains(symbol)) << symbol;
      for (const std::optional<std::string>* text : texts) {
        // Both forms are required for the general explanation and for every case; the check also
        // has to come before the double dereference below.
        ASSERT_TRUE(text->has_value());
        for (const std::string& symbol : placeholders(**text, "in")) EXPECT_TRUE(inputs.contains(symbol)) << symbol;
        for (const std::string& symbol : placeholders(**text, "out"))
          EXPECT_TRUE(output_set.contains(symbol)) << symbol;
      }
    }
  }
  // Every listed key was found in the document and the pack, so as long as keys do not repeat,
  // equal counts mean that neither holds a capability the index leaves out.
  EXPECT_EQ(listed, document.caps.size());
  EXPECT_EQ(listed, model.procedures.size());
}

}  // namespace
}  // namespace consistency_test
}  // namespace qv::data
