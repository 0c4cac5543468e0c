// The engine's figures entry: what reaches the figure maker (inputs, limits, key, target and the
// cached solve) and the figures list it writes.
#include "lib/figures_json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "json/json.hpp"
#include "lib/solve_json.hpp"

namespace qv::la {
namespace figures_json_test {
namespace {

// What the recording maker last saw; the tests run it on one thread at a time.
struct Seen {
  int calls = 0;
  std::string key;
  std::vector<std::string> names;
  std::optional<std::string> target;
  std::optional<std::uint64_t> budget;
  std::optional<double> ms;
  // Empty when the maker was handed no cached outcome; `cached_steps` is then 0, so the two fields
  // tell the same story.
  std::optional<std::string> cached_code;
  std::uint64_t cached_steps = 0;
};
// The maker is passed as a plain function and carries no state of its own, so what it was given
// travels back to the tests through this one object.
Seen seen;

// Copies out the names, key and cached values, because the views and the pointer it is handed need
// not outlive the call. The pack is ignored.
std::vector<figures::Figure> recording_maker(const pack::Pack&, std::string_view key,
                                             std::span<const engine::NamedInput> inputs,
                                             const std::optional<std::string>& target,
                                             std::optional<std::uint64_t> budget, std::optional<double> ms,
                                             const figures::CachedOutcome* cached) {
  ++seen.calls;
  seen.key = key;
  // Without this, a second call of the maker within one request would append its names to those of
  // the first.
  seen.names.clear();
  for (const engine::NamedInput& input : inputs) seen.names.push_back(input.name);
  seen.target = target;
  seen.budget = budget;
  seen.ms = ms;
  seen.cached_code = cached ? std::optional<std::string>(cached->outcome.outcome) : std::nullopt;
  seen.cached_steps = cached ? cached->solve_steps : 0;
  // The quotes and the line break force the writer to escape text, and the second figure shows
  // that empty fields are still written out.
  return {{"plane", "The \"plane\"", "<svg/>", "a\ncaption"}, {"empty", "", "", ""}};
}

std::string call(std::string_view request) {
  // Resetting first means that `calls == 0` afterwards proves this request never reached the
  // maker, whatever ran before it.
  seen = Seen{};
  return engine_figures_json(la_get_model(), request, &recording_maker);
}

TEST(EngineFiguresJson, WritesTheMakersFiguresInOrder) {
  // These are raw strings, so `\"` and `\n` here are two characters each: the JSON escapes of the
  // single characters the maker returned.
  EXPECT_EQ(call(R"({"key": "determinant", "inputs": {}, "target": null})"),
            R"([{"slug":"plane","title":"The \"plane\"","svg":"<svg/>","caption":"a\ncaption"},)"
            R"({"slug":"empty","title":"","svg":"","caption":""}])");
  EXPECT_EQ(engine_figures_json(la_get_model(), R"({"key": "determinant", "inputs": {}, "target": null})"), "[]");
}

TEST(EngineFiguresJson, TextThatDoesNotParseGivesNoFiguresAndCallsNoMaker) {
  // The last text is a complete object followed by a stray `x`: a valid beginning is not enough,
  // the whole text must parse.
  for (std::string_view text : {"", "{", R"({"key": "determinant"} x)"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(call(text), "[]");
    EXPECT_EQ(seen.calls, 0);
  }
}

TEST(EngineFiguresJson, ReadsAtMostTheFirst64Inputs) {
  std::string object = "{";
  std::string pairs = "[";
  // Seventy inputs overshoot the limit by six, so x64 to x69 must be dropped, in the object form
  // and in the pair form alike.
  for (int i = 0; i < 70; ++i) {
    const std::string name = "x" + std::to_string(i);
    object += (i ? ",\"" : "\"") + name + "\":" + std::to_string(i);
    pairs += (i ? ",[\"" : "[\"") + name + "\"," + std::to_string(i) + "]";
  }
  object += "}";
  pairs += "]";
  for (const std::string& inputs : {object, pairs}) {
    // Twelve characters are enough to tell the forms apart: `{"x0":0,"x1"` against `[["x0",0],["`.
    SCOPED_TRACE(inputs.substr(0, 12));
    call(R"({"key": "k", "inputs": )" + inputs + "}");
    // Must stop the test on failure, since `front()` and `back()` on an empty list are undefined.
    ASSERT_EQ(seen.names.size(), 64u);
    EXPECT_EQ(seen.names.front(), "x0");
    EXPECT_EQ(seen.names.back(), "x63");
  }
}

TEST(EngineFiguresJson, ReadsKeyAndTargetOnlyAsTexts) {
  struct Case {
    const char* name;
    std::string request;
    std::string key;
    std::optional<std::string> target;
    std::vector<std::string> names;
  };
  // A pair whose name is not a text keeps its place under an empty name, and a pair without a
  // value still counts, hence "A", "" and "b". A wrong type for the key gives an empty key, and
  // for the target no target.
  const Case cases[] = {
      {"texts", R"({"key": "k", "inputs": [["A", 1], [5, 2], ["b"]], "target": "x"})", "k", "x", {"A", "", "b"}},
      {"not texts", R"({"key": 5, "inputs": 3, "target": 7})", "", std::nullopt, {}},
      {"not an object", "[1, 2]", "", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call(c.request);
    // JSON that parses reaches the maker even when it is not an object, unlike text that does not
    // parse.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.key, c.key);
    EXPECT_EQ(seen.target, c.target);
    EXPECT_EQ(seen.names, c.names);
  }
}

TEST(EngineFiguresJson, BudgetAndTimeLimitAreTakenOnlyInTheirExactForms) {
  struct Case {
    const char* name;
    std::string limits;
    std::optional<std::uint64_t> budget;
    std::optional<double> ms;
  };
  // 18446744073709551615 is 2^64 - 1, the largest budget that fits, and one more is refused. `1e3`
  // is refused although its value is whole, so the way the number is written matters. Zero is
  // accepted as a budget but not as a time limit, and 1e400 overflows a double.
  const Case cases[] = {
      {"neither", "", std::nullopt, std::nullopt},
      {"plain values", R"(, "budget": 120, "ms": 250.5)", 120, 250.5},
      {"largest budget, tiny limit", R"(, "budget": 18446744073709551615, "ms": 1e-300)", UINT64_MAX, 1e-300},
      {"zero budget is a budget", R"(, "budget": 0)", 0, std::nullopt},
      {"fractional budget", R"(, "budget": 12.5)", std::nullopt, std::nullopt},
      {"negative budget", R"(, "budget": -3)", std::nullopt, std::nullopt},
      {"budget with an exponent", R"(, "budget": 1e3)", std::nullopt, std::nullopt},
      {"budget beyond 64 bits", R"(, "budget": 18446744073709551616)", std::nullopt, std::nullopt},
      {"texts", R"(, "budget": "12", "ms": "5")", std::nullopt, std::nullopt},
      {"zero limit", R"(, "ms": 0)", std::nullopt, std::nullopt},
      {"negative limit", R"(, "ms": -5)", std::nullopt, std::nullopt},
      {"limit beyond the floats", R"(, "ms": 1e400)", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each `limits` text starts with its own comma, so it can be spliced in before the closing
    // brace, and an empty one leaves the request valid.
    call(R"({"key": "k", "inputs": {}, "target": null)" + c.limits + "}");
    EXPECT_EQ(seen.budget, c.budget);
    EXPECT_EQ(seen.ms, c.ms);
  }
}

// The cache is matched on key, inputs and target only, so the limits of a figures request do not
// stop it from reusing the solve; anything else about the request does.
TEST(EngineFiguresJson, HandsOnTheCachedSolveOnlyForTheSameRequest) {
  constexpr std::string_view kSolved = R"({"key":"determinant","inputs":{"A":"[[1, 2], [3, 4]]"},"target":null})";
  struct Case {
    const char* name;
    std::string request;
    bool cached;
  };
  // Member order and spacing do not matter, but the form of the inputs does: the same name and
  // value written as a pair instead of an object member is a miss.
  const Case cases[] = {
      {"same request", std::string(kSolved), true},
      {"same request with limits and spacing",
       R"({"budget": 5, "key": "determinant", "inputs": {"A": "[[1, 2], [3, 4]]"}, "target": null, "ms": 9})", true},
      {"another input", R"({"key":"determinant","inputs":{"A":"[[1, 2], [3, 5]]"},"target":null})", false},
      {"another target", R"({"key":"determinant","inputs":{"A":"[[1, 2], [3, 4]]"},"target":"det"})", false},
      {"another key", R"({"key":"determinant_2x2","inputs":{"A":"[[1, 2], [3, 4]]"},"target":null})", false},
      {"inputs as pairs", R"({"key":"determinant","inputs":[["A","[[1, 2], [3, 4]]"]],"target":null})", false},
  };
  // The temporary thread joins in its destructor at the end of this statement, so its body is
  // finished before the next thread starts and `seen` is never shared between two running threads.
  std::jthread([&] {
    // Run for its side effect of filling this thread's cache; the answer itself is dropped.
    engine_solve_json(la_get_model(), kSolved);
    ASSERT_TRUE(solved_outcome_cache().has_value());
    // Taken before the loop, so every hit is compared with the count left by the solve.
    const std::uint64_t steps = solved_outcome_cache()->solve_steps;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      call(c.request);
      EXPECT_EQ(seen.cached_code, c.cached ? std::optional<std::string>("SOLVED") : std::nullopt);
      EXPECT_EQ(seen.cached_steps, c.cached ? steps : 0);
    }
    // Read, never changed: the entry is still there for the next figures request.
    ASSERT_TRUE(solved_outcome_cache().has_value());
    EXPECT_EQ(solved_outcome_cache()->request_key, figures_request_key(json::json_parse(kSolved).value()));
  });
  // The solve belongs to the thread that made it.
  std::jthread([&] {
    call(kSolved);
    // A missing cache entry does not stop the request: the maker still runs, only without a cached
    // outcome.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.cached_code.has_value());
  });
}

// The vertical axis titles of the figures of a request, in order.
std::vector<std::string> vertical_titles(std::string_view request) {
  std::vector<std::string> titles;
  // No maker is passed here, so the titles come from the engine's own figures and not from the
  // recorder.
  const auto list = json::json_parse(engine_figures_json(la_get_model(), request));
  if (!list || !list->is_array()) return titles;
  constexpr std::string_view kRotated = "rotate(-90)\" text-anchor=\"middle\">";
  for (const json::JsonValue& figure : list->items()) {
    const std::string& svg = figure.find("svg")->as_string();
    // A title is the text between the end of the marker and the next `</text>`, so
    // `...middle">cond2</text>` yields `cond2`. Searching on from `at + 1` finds further titles in
    // the same drawing.
    for (std::size_t at = svg.find(kRotated); at != std::string::npos; at = svg.find(kRotated, at + 1)) {
      const std::size_t start = at + kRotated.size();
      titles.push_back(svg.substr(start, svg.find("</text>", start) - start));
    }
  }
  return titles;
}

// The condition number's meaning is too long for a vertical axis, so the axis of the curve of it
// is named by its short name.
TEST(EngineFiguresJson, ALongOutputMeaningGivesTheAxisItsShortName) {
  const std::vector<std::string> titles =
      vertical_titles(R"({"key": "condition_number", "inputs": {"A": "[[2, 0], [0, 0.5]]"}, "target": null})");
  // Also fails when no titles were found at all, a case in which the loop below would pass without
  // checking anything.
  EXPECT_NE(std::ranges::find(titles, "cond2"), titles.end()) << testing::PrintToString(titles);
  for (const std::string& title : titles) EXPECT_FALSE(title.starts_with("2-norm condition number")) << title;
}

}  // namespace
}  // namespace figures_json_test
}  // namespace qv::la
