// Tests of the worked-example forms: the compiled-in model's forms, and on a small hand-made model the
// rules for labels, units, types, the relation branch and its target.
#include "data/example_inputs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::data {
namespace example_inputs_test {
namespace {


// The fields of a row that the rules decide, in one comparable line.
std::string describe(const FormInput& row) {
  std::string choices;
  for (const std::string& choice : row.choices) choices += choice + "/";
  return row.symbol + " | " + row.label + " | " + row.kind_unit + " | " + row.value_type + " | " + choices + " | " +
         row.value_text + " | " + row.unit_text + " | " + row.example_value + " | " + row.example_unit + " | " +
         (row.required ? "required" : "optional");
}

std::vector<std::string> describe(const ComputeRequest& request) {
  std::vector<std::string> rows;
  for (const FormInput& row : request.rows) rows.push_back(describe(row));
  return rows;
}

TEST(ExampleInputs, CompiledInForms) {
  const auto det = data_example_inputs("determinant_2x2");
  ASSERT_TRUE(det.has_value());
  EXPECT_EQ(det->key, "determinant_2x2");
  EXPECT_EQ(describe(*det), (std::vector<std::string>{
                                "A | a 2 x 2 matrix | 1 | matrix |  | [[1, 2], [3, 4]] | 1 | [[1, 2], [3, 4]] | 1 | required"}));
  EXPECT_FALSE(det->target.has_value());
  EXPECT_FALSE(det->default_target.has_value());
  EXPECT_EQ(det->model_id, "linear_algebra");
  EXPECT_FALSE(det->is_relation);

  const auto minor = data_example_inputs("minor_cofactor");
  ASSERT_TRUE(minor.has_value());
  EXPECT_EQ(describe(*minor),
            (std::vector<std::string>{
                "A | a square matrix | 1 | matrix |  | [[1, 2, 3], [4, 5, 6], [7, 8, 10]] | 1 | "
                "[[1, 2, 3], [4, 5, 6], [7, 8, 10]] | 1 | required",
                "i | row of the entry (1-based) | 1 | integer |  | 2 | 1 | 2 | 1 | required",
                "j | column of the entry (1-based) | 1 | integer |  | 3 | 1 | 3 | 1 | required"}));

  EXPECT_FALSE(data_example_inputs("no_such_capability").has_value());
  EXPECT_FALSE(data_example_inputs("Determinant_2x2").has_value());
}

// A model with a dimensioned kind, one procedure and two relations, and a document for them.
struct SmallModel {
  la::Model model;
  ModelDocument document;

  SmallModel() {
    model.kinds["number"] = pack::Kind{"number", "1", {}, false};
    model.kinds["length"] = pack::Kind{"length", "m", {}, false};
    pack::Procedure procedure;
    procedure.key = "walk";
    procedure.inputs = {
        {"d", "length", "the distance", true, "", {}, {}, {}, {}, {}, {}},
        {"mode", "number", "how", false, "choice", {"fast", "slow"}, {}, {}, {}, {}, {}},
        {"x", "speed_of_light", "", true, "vector", {}, {}, {}, {}, {}, {}},
        {"n", "number", "count", true, "integer", {}, {}, {}, {}, {}, {}},
    };
    model.procedures.push_back(procedure);
    pack::Relation relation;
    relation.key = "area";
    relation.lhs = "a";
    relation.symbols = {{"a", "length", "", "", "the area", {}},
                        {"w", "plane_width", "", "", "", {}},
                        {"h", "length", "", "", "height", pack::SymbolDefault{"m", {}, {}, 1.0}}};
    model.relations.push_back(relation);
    relation.key = "walk";  // a relation and a procedure of one key: the relation is the form
    model.relations.push_back(relation);

    CapData walk;
    walk.name = "Walk";
    walk.example = {{"d", {"2", ""}}, {"mode", {"fast", ""}}, {"x", {"[1, 2]", "c"}}, {"other", {"9", ""}}};
    document.caps["walk"] = walk;
    CapData area;
    area.name = "Area";
    area.example = {{"w", {"3", "km"}}};
    area.target = "w";
    document.caps["area"] = area;
  }
};

TEST(ExampleInputs, ProcedureRowsFollowThePackAndTheExample) {
  SmallModel small;
  small.model.relations.pop_back();
  const auto form = data_example_form(small.model, small.document, "walk");
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(describe(*form), (std::vector<std::string>{
                                 // An empty example unit takes the kind's unit.
                                 "d | the distance | m | number |  | 2 | m | 2 | m | required",
                                 "mode | how | 1 | choice | fast/slow/ | fast | 1 | fast | 1 | optional",
                                 // A kind the model lacks has no unit; the example's own unit stays.
                                 "x |  |  | vector |  | [1, 2] | c | [1, 2] | c | required",
                                 // No example entry: empty value, the kind's unit.
                                 "n | count | 1 | integer |  |  | 1 |  | 1 | required"}));
  EXPECT_FALSE(form->is_relation);
  EXPECT_FALSE(form->target.has_value());

  // Without a record every row starts empty with its kind's unit.
  const auto bare = data_example_form(small.model, ModelDocument{}, "walk");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(describe(bare->rows[0]), "d | the distance | m | number |  |  | m |  | m | required");
  EXPECT_FALSE(data_example_form(small.model, small.document, "run").has_value());
}

TEST(ExampleInputs, RelationRowsAndTarget) {
  struct Case {
    const char* name;
    std::optional<std::string> document_target;
    std::string target;
  };
  const Case cases[] = {
      {"the document's target when it is a symbol", "w", "w"},
      {"the relation's own target for an unknown symbol", "v", "a"},
      {"the relation's own target without one", std::nullopt, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallModel small;
    small.document.caps["area"].target = c.document_target;
    const auto form = data_example_form(small.model, small.document, "area");
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(describe(*form), (std::vector<std::string>{
                                   "a | the area | m | number |  |  | m |  | m | required",
                                   // No description: the kind's name with blanks for underscores.
                                   "w | plane width |  | number |  | 3 | km | 3 | km | required",
                                   // A symbol with a default value may be left blank.
                                   "h | height | m | number |  |  | m |  | m | optional"}));
    EXPECT_TRUE(form->is_relation);
    EXPECT_EQ(form->target, c.target);
    EXPECT_EQ(form->default_target, c.target);
  }

  SmallModel small;
  const auto walk = data_example_form(small.model, small.document, "walk");
  ASSERT_TRUE(walk.has_value());
  EXPECT_TRUE(walk->is_relation);
}

TEST(ExampleInputs, KindUnits) {
  SmallModel small;
  EXPECT_EQ(model_kind_unit(small.model, "length"), "m");
  EXPECT_EQ(model_kind_unit(small.model, "number"), "1");
  EXPECT_EQ(model_kind_unit(small.model, "Length"), "");
  EXPECT_EQ(model_kind_unit(la::la_get_model(), "number"), "1");
}

}  // namespace
}  // namespace example_inputs_test
}  // namespace qv::data
