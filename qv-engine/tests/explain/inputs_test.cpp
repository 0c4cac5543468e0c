// Vector and matrix inputs read as the engine reads them, whatever was typed, and the values that
// are left as given.
#include "explain/inputs.hpp"

#include <gtest/gtest.h>

#include "explain/explain.hpp"

namespace qv::explain {
namespace inputs_test {
namespace {

TEST(ExplainReadInput, ShowsTheValueAsRead) {
  struct Case {
    const char* name;
    std::string_view type;
    coerce::InputValue value;
    std::optional<std::string> shown;  // none: kept as given
  };
  const Case cases[] = {
      {"vector with commas", "vector", std::string("3, 0"), "[3, 0]"},
      {"vector in brackets", "vector", std::string("[1.50, -2]"), "[1.5, -2]"},
      {"matrix by semicolons", "matrix", std::string("1 2 3; 4 5 6"), "[[1, 2, 3], [4, 5, 6]]"},
      {"matrix over lines", "matrix", std::string("1 2\n3 4\n"), "[[1, 2], [3, 4]]"},
      {"matrix as JSON", "matrix", json::json_parse("[[1, 2], [3, 4]]").value(), "[[1, 2], [3, 4]]"},
      {"a large whole entry", "vector", std::string("1234567, 0"), "[1234567, 0]"},
      {"a word in a vector", "vector", std::string("1, x"), std::nullopt},
      {"a number input", "number", std::string("3"), std::nullopt},
      {"a text input", "text", std::string("1, 2"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<json::JsonValue> read = explain_read_input(c.type, c.value);
    EXPECT_EQ(read ? explain_format_value(*read) : std::nullopt, c.shown);
  }
}

}  // namespace
}  // namespace inputs_test
}  // namespace qv::explain
