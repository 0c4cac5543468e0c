// The explanations' empty outcome: no template fills (even one without placeholders) and no value
// has a display text.
#include "explain/explain.hpp"

#include <gtest/gtest.h>

namespace qv::explain {
namespace {

TEST(Explain, GivesTheEmptyOutcome) {
  const json::JsonValue answer = json::json_parse(R"({"inputs": {"A": {"value": "[[1, 2], [3, 4]]", "unit": ""}},)"
                                                  R"("outputs": {"det": {"value": -2.0, "unit": ""}}})")
                                     .value();
  for (std::string_view text : {"", "The determinant is {det}.", "No placeholders at all."}) {
    SCOPED_TRACE(text);
    const auto filled = explain_fill(text, answer);
    ASSERT_FALSE(filled.has_value());
    EXPECT_EQ(filled.error(), "explanations are not available yet");
  }
  for (const json::JsonValue& value :
       {json::JsonValue::number("-2.0"), json::JsonValue::string("x"), json::JsonValue()})
    EXPECT_FALSE(explain_format_value(value).has_value());
}

}  // namespace
}  // namespace qv::explain
