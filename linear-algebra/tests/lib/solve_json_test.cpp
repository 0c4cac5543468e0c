// The engine's JSON entry: malformed requests, the forms of "inputs", and the per-thread cache.
#include "lib/solve_json.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "json/json.hpp"

namespace qv::la {
namespace solve_json_test {
namespace {

json::JsonValue parse(const std::string& text) {
  auto parsed = json::json_parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(json::JsonValue());
}

std::string member_text(const json::JsonValue& object, std::string_view key) {
  const json::JsonValue* value = object.find(key);
  return value != nullptr && value->is_string() ? value->as_string() : std::string("<missing>");
}

TEST(EngineSolveJson, TextThatDoesNotParseIsAnUnrecognizedFormat) {
  struct Case {
    const char* name;
    std::string_view line;
  };
  const Case cases[] = {
      {"empty line", ""},
      {"not JSON", "determinant of [[1, 2], [3, 4]]"},
      {"unclosed object", R"({"key": "determinant")"},
      {"trailing text", R"({"key": "determinant"} x)"},
      {"invalid UTF-8", "{\"key\": \"\xff\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json::JsonValue outcome = parse(engine_solve_json(la_get_model(), c.line));
    EXPECT_EQ(member_text(outcome, "outcome"), "UNRECOGNIZED_FORMAT");
    const std::string message = member_text(outcome, "message");
    EXPECT_TRUE(message.starts_with("not a JSON request: ")) << message;
    EXPECT_GT(message.size(), std::string_view("not a JSON request: ").size());
    ASSERT_NE(outcome.find("value"), nullptr);
    EXPECT_TRUE(outcome.find("value")->is_null());
  }
}

TEST(EngineSolveJson, RequestsOfTheWrongShapeStillGetAnOutcome) {
  // A pair whose name is no text gives the name "", a pair without a value the value null: both
  // show in the engine's refusal.
  const std::string not_an_input =
      "'' is not an input of determinant. It takes: A (a square matrix (up to 10 x 10)).";
  struct Case {
    const char* name;
    std::string_view line;
    std::string_view outcome;
    std::string message;  // empty: any message that is not empty
  };
  const Case cases[] = {
      {"array", "[1, 2]", "INVALID_INPUT", "unknown capability ''"},
      {"number", "42", "INVALID_INPUT", "unknown capability ''"},
      {"key not a text", R"({"key": 5, "inputs": {}, "target": null})", "INVALID_INPUT", "unknown capability ''"},
      {"inputs a number", R"({"key": "determinant", "inputs": 7, "target": null})", "NEEDS_INPUT", ""},
      {"no inputs", R"({"key": "determinant", "target": null})", "NEEDS_INPUT", ""},
      {"empty inputs", R"({"key": "determinant", "inputs": {}, "target": null})", "NEEDS_INPUT", ""},
      {"pair not a list", R"({"key": "determinant", "inputs": [7], "target": null})", "INVALID_INPUT", not_an_input},
      {"pair name not a text", R"({"key": "determinant", "inputs": [[1, "[[1]]"]], "target": null})",
       "INVALID_INPUT", not_an_input},
      {"pair without a value", R"({"key": "determinant", "inputs": [["A"]], "target": null})", "INVALID_INPUT",
       "A: expected a matrix, got None."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json::JsonValue outcome = parse(engine_solve_json(la_get_model(), c.line));
    EXPECT_EQ(member_text(outcome, "outcome"), c.outcome);
    const std::string message = member_text(outcome, "message");
    if (c.message.empty()) {
      EXPECT_FALSE(message.empty());
      EXPECT_NE(message, "<missing>");
    } else {
      EXPECT_EQ(message, c.message);
    }
  }
}

TEST(FiguresRequestKey, ListsKeyInputsAndTargetWithNullForMissing) {
  struct Case {
    const char* name;
    std::string request;
    std::string key;
  };
  const Case cases[] = {
      {"complete", R"({"target": "x", "inputs": {"A": "[[1]]"}, "key": "k"})", R"(["k",{"A":"[[1]]"},"x"])"},
      {"missing members", R"({"key": "k"})", R"(["k",null,null])"},
      {"not an object", "[1]", "[null,null,null]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(figures_request_key(parse(c.request)), c.key);
  }
}

// The key writes texts that need no escape straight into place and leaves every other value to
// the JSON writer: the key is that writer's text of [key, inputs, target] whichever way each part
// goes, an escape at any place in a long text (in an eight-byte word or the bytes after the last) included.
TEST(FiguresRequestKey, IsTheWrittenListOfKeyInputsAndTarget) {
  const std::string digits(130, '7');
  const auto text_with = [&](std::size_t at, std::string_view inserted) {
    return "\"" + digits.substr(0, at) + std::string(inserted) + digits.substr(at) + "\"";
  };
  const std::string requests[] = {
      R"({"key": "k", "inputs": {"A": "[[1, 2]]", "b": [1, 2.50, -0], "c": {"d": "e"}, "f": 3}, "target": null})",
      R"({"key": "k\"q", "inputs": {"A\\b": "x\ty", "\u00e9": "\u2212 1", "n": "a\u0001"}, "target": "\n"})",
      R"({"key": "k", "inputs": {}, "target": 1})",
      R"({"key": ["k"], "inputs": [["A", "1 2"], ["B", "3\"4"]], "target": {"t": "\""}})",
      R"({"key": "k", "inputs": "just \\ text", "target": "x"})",
      R"({"key": "k", "inputs": {"A": "a", "A": "b\\"}})",
      R"({"inputs": {"u": )" + text_with(0, "\\\"") + R"(, "v": )" + text_with(63, "\\n") + "}}",
      R"({"inputs": {"u": )" + text_with(64, "\u00ff") + R"(, "v": )" + text_with(127, "\\\\") + "}}",
      R"({"inputs": {"u": )" + text_with(130, "\\u001f") + R"(, "v": )" + text_with(65, "") + "}}",
      R"({"inputs": {"u": )" + text_with(8, "\\t") + R"(, "v": )" + text_with(129, "\\\"") + "}}",
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(request);
    const json::JsonValue parsed = parse(request);
    std::string expected = "[";
    for (std::string_view member : {"key", "inputs", "target"}) {
      const json::JsonValue* value = parsed.find(member);
      if (expected.size() > 1) expected += ',';
      expected += value != nullptr ? json::json_write(*value) : "null";
    }
    expected += ']';
    EXPECT_EQ(figures_request_key(parsed), expected);
  }
}

TEST(EngineSolveJson, AnUnsolvedRequestEmptiesTheCacheAndUnparsedTextLeavesIt) {
  std::jthread([] {
    EXPECT_FALSE(solved_outcome_cache().has_value());
    engine_solve_json(la_get_model(), R"({"key": "determinant", "inputs": {}, "target": null})");
    EXPECT_FALSE(solved_outcome_cache().has_value());
    engine_solve_json(la_get_model(), "{");
    EXPECT_FALSE(solved_outcome_cache().has_value());
  });
}

TEST(EngineSolveJson, ASolvedRequestIsCachedOnItsOwnThread) {
  constexpr std::string_view kRequest = R"({"key": "determinant", "inputs": {"A": "[[1, 2], [3, 4]]"}, "target": null})";
  std::jthread([&] {
    json::JsonValue outcome = parse(engine_solve_json(la_get_model(), kRequest));
    EXPECT_EQ(member_text(outcome, "outcome"), "SOLVED");
    ASSERT_NE(outcome.find("value"), nullptr);
    EXPECT_EQ(json::json_write(*outcome.find("value")), "-2.0");
    EXPECT_EQ(json::json_write(*outcome.find("values")), R"([["det",-2.0,""]])");

    const std::optional<CachedSolve>& cache = solved_outcome_cache();
    ASSERT_TRUE(cache.has_value());
    EXPECT_EQ(cache->outcome.outcome, "SOLVED");
    EXPECT_EQ(cache->outcome.value, -2.0);
    EXPECT_EQ(cache->request_key, R"(["determinant",{"A":"[[1, 2], [3, 4]]"},null])");
    EXPECT_GT(cache->solve_steps, 0u);

    // Another thread has a cache of its own.
    std::jthread([] { EXPECT_FALSE(solved_outcome_cache().has_value()); }).join();

    engine_solve_json(la_get_model(), "not a request");
    EXPECT_TRUE(solved_outcome_cache().has_value());
    engine_solve_json(la_get_model(), R"({"key": "determinant", "inputs": {"A": "[[1, 2]]"}, "target": null})");
    EXPECT_FALSE(solved_outcome_cache().has_value());
  });
}

// The inputs move out of the request to be solved and back into it for the key: a solved
// request's key is the one its text gives, lists, repeated names and pairs included.
TEST(EngineSolveJson, ASolvedRequestIsKeyedByTheWholeRequest) {
  const std::string requests[] = {
      R"({"key": "determinant", "inputs": {"A": [[1, 2], [3, 4]]}, "target": null})",
      R"({"key": "determinant", "inputs": {"A": [[9]], "A": ["1 2", "3 4"]}, "target": "det"})",
      R"({"key": "determinant", "inputs": [["A", [[9]]], ["A", [[1, -0], [2.50, 1e0]], "extra"]]})",
      R"({"target": null, "inputs": {"u": [1, 2, 3], "v": "4, -5, 6"}, "key": "dot_product"})",
  };
  std::jthread([&] {
    for (const std::string& request : requests) {
      SCOPED_TRACE(request);
      EXPECT_EQ(member_text(parse(engine_solve_json(la_get_model(), request)), "outcome"), "SOLVED");
      ASSERT_TRUE(solved_outcome_cache().has_value());
      EXPECT_EQ(solved_outcome_cache()->request_key, figures_request_key(parse(request)));
    }
  });
}

TEST(EngineSolveJson, InputsGivenAsPairsSolveLikeAnObject) {
  json::JsonValue outcome = parse(engine_solve_json(
      la_get_model(), R"({"key": "determinant", "inputs": [["A", "[[1, 2], [3, 4]]", "extra"]], "target": null})"));
  EXPECT_EQ(member_text(outcome, "outcome"), "SOLVED");
  ASSERT_NE(outcome.find("value"), nullptr);
  EXPECT_EQ(json::json_write(*outcome.find("value")), "-2.0");
}

}  // namespace
}  // namespace solve_json_test
}  // namespace qv::la
