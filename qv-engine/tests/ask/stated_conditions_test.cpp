// The conditions a capability states on its list inputs, tested on read values: a vector's declared
// lengths, and the shape a matrix input's meaning gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ask/reading.hpp"
#include "json/json.hpp"

namespace qv::ask {
namespace stated_conditions_test {
namespace {

// Builds one declared input. The type tells a matrix from a vector, while the kind stays "number"
// for both. A matrix states its shape only through the words of its meaning; a vector's limits go
// in the two lengths, and leaving them out declares none.
pack::InputDecl list_input(std::string symbol, std::string type, std::string meaning,
                           std::optional<std::uint64_t> min_length = std::nullopt,
                           std::optional<std::uint64_t> max_length = std::nullopt) {
  pack::InputDecl input;
  input.symbol = std::move(symbol);
  input.kind = "number";
  input.type = std::move(type);
  input.meaning = std::move(meaning);
  input.min_length = min_length;
  input.max_length = max_length;
  return input;
}

// Wraps the input in a procedure of its own and binds the parsed value to the input's symbol, so
// the verdict depends on this one input alone.
bool keeps(const pack::InputDecl& input, std::string_view value) {
  pack::Procedure procedure;
  procedure.key = "p";
  procedure.inputs = {input};
  auto json = json::json_parse(value);
  // A value that does not parse is reported here, and value_or below then supplies a default value
  // instead of reading an empty result. ASSERT_TRUE could not stand here, since it needs a
  // function that returns void.
  EXPECT_TRUE(json.has_value()) << value;
  const std::vector<engine::NamedInput> inputs = {{input.symbol, json.value_or(json::JsonValue())}};
  return inputs_keep_stated_conditions(procedure, inputs);
}

// "Up to" and "at most" are bounds, so a smaller matrix would keep them, yet both dimensions
// count: [[1, 2, 3]] has one row but its three columns pass 2 x 2. Symmetry compares numbers by
// value, so 1.0 matches 1, and it implies a square shape. Rows of unequal length are not judged
// and count as kept. For vectors, 3 and 3 mean exactly three entries, while 2 and 3 let four fail.
TEST(StatedConditions, ListsKeepWhatTheirInputsState) {
  const struct {
    const char* name;
    pack::InputDecl input;
    const char* value;
    bool kept;
  } cases[] = {
      {"an exact shape", list_input("A", "matrix", "a 2 x 2 matrix"), "[[1, 2], [3, 4]]", true},
      {"three rows for two", list_input("A", "matrix", "a 2 x 2 matrix"), "[[1, 2], [3, 4], [5, 6]]", false},
      {"a bound: up to", list_input("A", "matrix", "a square matrix (up to 3 x 3)"), "[[1, 0, 0], [0, 1, 0], [0, 0, 1]]",
       true},
      {"beyond the bound", list_input("A", "matrix", "the matrix (up to 2 x 2)"), "[[1, 2, 3]]", false},
      {"a bound: at most", list_input("A", "matrix", "a square matrix (at most 2 x 2)"), "[[1, 0, 0], [0, 1, 0], [0, 0, 1]]",
       false},
      {"not square", list_input("A", "matrix", "a nonsingular square matrix"), "[[1, 2, 3], [4, 5, 6]]", false},
      {"symmetric", list_input("A", "matrix", "a symmetric matrix"), "[[2, 1.0], [1, 3]]", true},
      {"not symmetric", list_input("A", "matrix", "a symmetric matrix"), "[[1, 2], [3, 1]]", false},
      {"a symmetric matrix is square", list_input("A", "matrix", "a symmetric matrix"), "[[1, 2]]", false},
      {"nothing stated", list_input("A", "matrix", "the matrix"), "[[1, 2, 3]]", true},
      {"a ragged matrix is left to every reader alike", list_input("A", "matrix", "a symmetric matrix"),
       "[[1, 2], [2]]", true},
      {"a declared length", list_input("u", "vector", "first vector (3 entries)", 3, 3), "[1, 2, 3]", true},
      {"too short", list_input("u", "vector", "first vector (3 entries)", 3, 3), "[1, 2]", false},
      {"too long", list_input("u", "vector", "first side (2 or 3 entries)", 2, 3), "[1, 2, 3, 4]", false},
      {"no declared length", list_input("v", "vector", "the vector"), "[1]", true},
  };
  // The case name is the message, since several rows share the same value or the same meaning.
  for (const auto& c : cases) EXPECT_EQ(keeps(c.input, c.value), c.kept) << c.name;
}

}  // namespace
}  // namespace stated_conditions_test
}  // namespace qv::ask
