// The dispatcher's table and its refusals to dispatch: unknown keys, missing inputs.
#include "lib/dispatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>

#include "json/json.hpp"
#include "lib/model.hpp"

namespace qv::la {
namespace dispatch_test {
namespace {

// Near misses of a real key must be refused as firmly as nonsense, so the lookup may not trim
// blanks, fold case, accept a prefix or stop at a nul.
TEST(Dispatch, KeysOfNoCapabilityAreNotHandled) {
  struct Case {
    const char* name;
    std::string_view key;
  };
  // The last key is built with an explicit length of 12, the 11 letters of "determinant" plus the
  // nul; without the length, the view would end before the nul and equal the real key.
  const Case cases[] = {
      {"empty", ""},
      {"unknown", "no_such_capability"},
      {"upper case", "DETERMINANT"},
      {"blank before", " determinant"},
      {"blank after", "determinant "},
      {"prefix", "determ"},
      {"embedded nul", std::string_view("determinant\0", 12)},
  };
  // A valid A is supplied so that a refusal can only come from the key: the same matrix under
  // "determinant" is solved in InputsReachTheComputeInRowOrder.
  pack::InputMap inputs;
  inputs.emplace("A", py::InputMatrix{{1.0, 2.0}, {3.0, 4.0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(std::holds_alternative<pack::NotHandled>(la_dispatch(c.key, inputs)));
  }
}

TEST(Dispatch, TableKeysAreUniqueAndEveryRowIsComplete) {
  std::set<std::string_view> keys;
  for (const DispatchRow& row : la_dispatch_table()) {
    SCOPED_TRACE(row.key);
    // insert reports false in second when the key is already in the set, so a repeated key fails
    // at its second row.
    EXPECT_TRUE(keys.insert(row.key).second);
    EXPECT_FALSE(row.inputs.empty());
    EXPECT_NE(row.compute, nullptr);
    EXPECT_NE(row.check, nullptr);
  }
}

TEST(Dispatch, EveryNativeProcedureOfThePackHasARow) {
  for (const pack::Procedure& procedure : la_get_model().procedures) {
    // Procedures not marked native are not required to have a row.
    if (!procedure.native) continue;
    SCOPED_TRACE(procedure.key);
    // Held in a local so that begin and end below come from the same object.
    auto rows = la_dispatch_table();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const DispatchRow& row) { return row.key == procedure.key; }));
  }
}

// The outputs of a Solved result as compact JSON, [[symbol, value], ...]; "not solved" otherwise.
std::string solved_text(const pack::NativeResult& result) {
  const pack::Solved* solved = std::get_if<pack::Solved>(&result);
  if (solved == nullptr) return "not solved";
  json::JsonValue outputs = json::JsonValue::array();
  // Pairs are written in the order the result holds them, so the expected texts fix the order of
  // outputs as well as their values.
  for (const auto& [symbol, value] : solved->outputs)
    outputs.push(json::JsonValue::array({json::JsonValue::string(symbol), value}));
  return json::json_write(outputs);
}

TEST(Dispatch, InputsReachTheComputeInRowOrder) {
  const py::InputMatrix a = {{1.0, 2.0}, {3.0, 4.0}};
  struct Case {
    const char* name;
    std::string_view key;
    pack::InputMap inputs;
    std::string outputs;  // "not handled" for NotHandled
  };
  // Expected values are worked by hand: det is 1*4 - 2*3 = -2, and (1, 2) turned by 90 gives (-2,
  // 1). In the triple product, u = (0, 1, 0) and v = (1, 0, 0) give -1, while exchanging them
  // would give 1, so a wrong order shows in the sign.
  const Case cases[] = {
      {"determinant", "determinant", {{"A", a}}, R"([["det",-2.0]])"},
      {"closed formula through the shared check", "determinant_2x2", {{"A", a}}, R"([["det",-2.0]])"},
      {"an undeclared input is not passed on", "determinant", {{"A", a}, {"Z", std::int64_t{5}}},
       R"([["det",-2.0]])"},
      {"k before A", "scalar_matrix_multiplication", {{"k", std::int64_t{2}}, {"A", py::InputMatrix{{1.0, 2.0}}}},
       R"([["product",[[2.0,4.0]]]])"},
      {"k before v", "scalar_vector_multiplication", {{"k", 2.0}, {"v", py::InputVector{1.0, -3.0}}},
       R"([["product",[2.0,-6.0]]])"},
      {"v before the angle", "rotate_vector_2d", {{"v", py::InputVector{1.0, 2.0}}, {"angle", 90.0}},
       R"([["rotated",[-2.0,1.0]]])"},
      {"A before x", "matrix_vector_product", {{"A", a}, {"x", py::InputVector{1.0, 0.0}}}, R"([["image",[1.0,3.0]]])"},
      {"p before r", "distance_between_points", {{"p", py::InputVector{4.0}}, {"r", py::InputVector{1.0}}},
       R"([["distance",3.0]])"},
      {"u, v, w in order", "triple_scalar_product",
       {{"w", py::InputVector{0.0, 0.0, 1.0}}, {"u", py::InputVector{0.0, 1.0, 0.0}}, {"v", py::InputVector{1.0, 0.0, 0.0}}},
       R"([["triple",-1.0],["volume",1.0]])"},
      {"missing B", "matrix_multiplication", {{"A", a}}, "not handled"},
      {"missing angle", "rotate_vector_2d", {{"v", py::InputVector{1.0, 0.0}}}, "not handled"},
      {"missing w", "triple_scalar_product", {{"u", py::InputVector{1.0, 0.0, 0.0}}, {"v", py::InputVector{0.0, 1.0, 0.0}}},
       "not handled"},
      {"missing j", "minor_cofactor", {{"A", a}, {"i", std::int64_t{1}}}, "not handled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pack::NativeResult result = la_dispatch(c.key, c.inputs);
    // Refusals are settled here because solved_text would turn them into "not solved", which
    // matches no expected text.
    if (c.outputs == "not handled") {
      EXPECT_TRUE(std::holds_alternative<pack::NotHandled>(result));
      continue;
    }
    EXPECT_EQ(solved_text(result), c.outputs);
    // EXPECT_EQ does not stop the test, so the result may still be unsolved here.
    if (const auto* solved = std::get_if<pack::Solved>(&result)) {
      // The residual is compared exactly, without tolerance, so new cases need inputs whose check
      // leaves no rounding error.
      EXPECT_EQ(solved->residual, 0.0);
    }
  }
}

}  // namespace
}  // namespace dispatch_test
}  // namespace qv::la
