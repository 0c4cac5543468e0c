// Question routing over reader answers written here: the route's fields, the notice's message and
// closest capabilities, and the number-and-unit split of read texts.
#include "app/route.hpp"

#include <gtest/gtest.h>

#include "app/screens.hpp"

#include "data/model_document.hpp"
#include "search/search.hpp"
#include "json/json.hpp"

namespace qv::app {
namespace route_test {
namespace {

// Notices carry this text unless the outcome is AMBIGUOUS and the answer brings its own message.
// It is compared whole, so the wording has to change here together with the routing code.
constexpr std::string_view kNotRead =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

// Text that does not parse fails the test with that text printed, then a default value stands in,
// so the caller runs on without reading a missing result.
json::JsonValue parse(std::string_view text) {
  auto value = json::json_parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(json::JsonValue());
}

// Passes no search function, so it suits only answers that name a capability. A notice is recorded
// as a failure and replaced by an empty Route, because std::get on the wrong alternative would
// throw and hide the other cases.
Route route_of(std::string_view answer, std::string_view ranking = "[]") {
  RouteResult result = route_from_answer("q", parse(answer), ranking);
  EXPECT_TRUE(std::holds_alternative<Route>(result)) << answer;
  return std::holds_alternative<Route>(result) ? std::get<Route>(result) : Route{};
}

// Reduces rows to their keys in order, with duplicates kept, so that one comparison covers
// selection, order and count.
std::vector<std::string> keys_of(const std::vector<SearchRow>& rows) {
  std::vector<std::string> keys;
  for (const SearchRow& row : rows) keys.push_back(row.key);
  return keys;
}

// A split needs a complete number, then white space, then a unit. Text that misses any part comes
// back trimmed as the value with an empty unit. For " -2.5e-3  m/s " the outer blanks go, the
// number ends at "-3", and the two inner blanks are dropped before "m/s".
TEST(SplitNumberUnit, SplitsOnlyANumberABlankAndAUnit) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string value, unit;
  };
  // In "2e kg" the number could only be "2", but an "e" follows it instead of a blank, so nothing
  // is split. The no-break space takes two bytes in UTF-8, so a test for white space byte by byte
  // would miss it.
  const Case cases[] = {
      {"number and unit", "3 kg", "3", "kg"},
      {"signed exponent and a spaced unit", " -2.5e-3  m/s ", "-2.5e-3", "m/s"},
      {"leading point", ".5 m", ".5", "m"},
      {"upper-case exponent with plus", "1E+3 N", "1E+3", "N"},
      {"no-break space is white space", "5\u00a0kg", "5", "kg"},
      {"unit written against the number", "3kg", "3kg", ""},
      {"an e without digits is not an exponent", "2e kg", "2e kg", ""},
      {"a number alone, trimmed", "  4.5\t", "4.5", ""},
      {"a list of numbers", "1, 2, 3", "1, 2, 3", ""},
      {"a matrix", "[[1, 2], [3, 4]]", "[[1, 2], [3, 4]]", ""},
      {"a sign and a blank", "+ 5 kg", "+ 5 kg", ""},
      {"points without a digit", ". m", ". m", ""},
      {"a word", "identity", "identity", ""},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(split_number_unit(c.text), std::make_pair(c.value, c.unit)) << c.name;
}

// Strings go through the number-and-unit split, so "3 kg" fills both boxes. A flat list is joined
// with ", " and its strings lose their quotes, while nested lists and objects become compact JSON.
// A null is empty on its own but reads "null" inside a list.
TEST(RouteFromAnswer, TurnsEachJsonKindOfAReadValueIntoFormText) {
  const Route route = route_of(R"({"capability": "matrix_power", "request": {"inputs": {
      "A": "[[1, 2], [3, 4]]", "n": 4.5, "v": [1, 2, 3], "m": [[1, 2], [3, 4]], "s": ["a", null, true],
      "x": null, "b": true, "o": {"k": 1}, "e": [], "u": "3 kg"}}})");
  // The order is that of the JSON object, not alphabetical, and the vector comparison checks it
  // too.
  const std::vector<RouteInput> expected = {
      {"A", "[[1, 2], [3, 4]]", ""}, {"n", "4.5", ""},         {"v", "1, 2, 3", ""}, {"m", "[[1,2],[3,4]]", ""},
      {"s", "a, null, true", ""},    {"x", "", ""},            {"b", "true", ""},    {"o", "{\"k\":1}", ""},
      {"e", "", ""},                 {"u", "3", "kg"},
  };
  EXPECT_EQ(route.inputs, expected);
}

// One source is taken whole and the two are never merged: with A in the request and B at the top
// level, B is gone. A request whose inputs are not an object falls back to the top level, and if
// that is no object either the form stays empty.
TEST(RouteFromAnswer, PrefersTheRequestsInputsToTheTopLevelOnes) {
  struct Case {
    const char* name;
    std::string_view answer;
    std::vector<RouteInput> expected;
  };
  const Case cases[] = {
      {"request inputs win", R"({"capability": "k", "request": {"inputs": {"A": "1"}}, "inputs": {"B": "2"}})",
       {{"A", "1", ""}}},
      {"request without an input object", R"({"capability": "k", "request": {"inputs": [1]}, "inputs": {"B": "2"}})",
       {{"B", "2", ""}}},
      {"no request", R"({"capability": "k", "inputs": {"B": "2"}})", {{"B", "2", ""}}},
      {"no inputs anywhere", R"({"capability": "k", "inputs": "A=1"})", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(route_of(c.answer).inputs, c.expected) << c.name;
}

// Answered needs an answer key that is not null and an outcome other than AMBIGUOUS. The value
// itself does not count, so an answer of 0 under NEEDS_INPUT is still an answer.
TEST(RouteFromAnswer, ReadsAnsweredFromTheOutcomeAndTheAnswerKey) {
  struct Case {
    const char* name;
    std::string_view answer;
    bool answered;
  };
  const Case cases[] = {
      {"an answer", R"({"capability": "k", "outcome": "SOLVED", "answer": {"value": 1}})", true},
      {"an answer of another outcome", R"({"capability": "k", "outcome": "NEEDS_INPUT", "answer": 0})", true},
      {"ambiguous with an answer", R"({"capability": "k", "outcome": "AMBIGUOUS", "answer": {"value": 1}})", false},
      {"a null answer", R"({"capability": "k", "outcome": "SOLVED", "answer": null})", false},
      {"no answer key", R"({"capability": "k", "outcome": "SOLVED"})", false},
  };
  for (const Case& c : cases) EXPECT_EQ(route_of(c.answer).answered, c.answered) << c.name;
}

TEST(RouteFromAnswer, FillsTheRowTargetNeedsSpellingAndAlternatives) {
  const Route route = route_of(
      R"({"capability": "adjugate", "name": "Adj", "outcome": "NEEDS_INPUT", "message": "Give A.",
          "spelling": "Read 'adjuagte' as 'adjugate'.",
          "request": {"key": "adjugate", "inputs": {}, "target": "adjA"}, "needs": ["A", 3, "B"],
          "alternatives": [{"capability": "determinant", "name": "Det"}, {"capability": "adjugate"},
                           {"capability": "determinant"}, {"name": "no key"}, {"capability": "a1"},
                           {"capability": "a2"}, {"capability": "a3"}, {"capability": "a4"},
                           {"capability": "a5"}, {"capability": "a6"}]})",
      R"([{"key": "determinant", "score": 0.9}, {"key": "adjugate", "score": 0.25}])");
  // The expected title is the full one, not the "Adj" of the answer, and the score comes from the
  // ranking. The extra parentheses keep the commas inside the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(route.row, (SearchRow{"adjugate", "Adjugate (classical adjoint) of a matrix", "Determinants",
                                  "Linear Algebra", "linear_algebra", 0.25f}));
  EXPECT_EQ(route.outcome, "NEEDS_INPUT");
  EXPECT_EQ(route.message, "Give A.");
  EXPECT_EQ(route.spelling, "Read 'adjuagte' as 'adjugate'.");
  EXPECT_EQ(route.target, "adjA");
  // The 3 in the list is no string and is skipped without dropping the names around it.
  EXPECT_EQ(route.needs, (std::vector<std::string>{"A", "B"}));
  // Never itself, no duplicate, at most six, in the reader's order, with score 0.
  EXPECT_EQ(keys_of(route.alternatives),
            (std::vector<std::string>{"determinant", "a1", "a2", "a3", "a4", "a5"}));
  EXPECT_EQ(route.alternatives[0].title, "Determinant of an n x n matrix");
  // The ranking gives determinant 0.9, yet an alternative does not take it over.
  EXPECT_EQ(route.alternatives[0].score, 0.0f);
  // A key that has no title of its own is shown as the key.
  EXPECT_EQ(route.alternatives[1].title, "a1");
}

// A ranking that cannot be used costs only the score, never the route. The first matching entry
// decides, so 0.125 wins over the later 0.5. Both are exact in binary, which lets the floats be
// compared with EXPECT_EQ.
TEST(RouteFromAnswer, ScoresTheRoutedCapabilityFromTheRanking) {
  struct Case {
    const char* name;
    std::string_view ranking;
    float score;
  };
  const Case cases[] = {
      {"first entry with the key", R"([{"key": "k", "score": 0.125}, {"key": "k", "score": 0.5}])", 0.125f},
      {"not among the ranked", R"([{"key": "other", "score": 0.5}])", 0.0f},
      {"score not a number", R"([{"key": "k", "score": "0.5"}])", 0.0f},
      {"ranking not JSON", "[{", 0.0f},
      {"ranking not a list", R"({"key": "k", "score": 0.5})", 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(route_of(R"({"capability": "k"})", c.ranking).row.score, c.score) << c.name;
  // A target that is not a string leaves the field unset rather than turning 3 into text.
  EXPECT_FALSE(route_of(R"({"capability": "k", "request": {"target": 3}})").target.has_value());
}

TEST(RouteFromAnswer, GivesANoticeWhenNoCapabilityWasRead) {
  std::vector<std::pair<std::string, std::size_t>> searches;
  // Records each call and returns eight rows whatever the limit, so an expected list of s0 to s5
  // shows that the routing cuts to six itself instead of relying on the search.
  const RouteSearch search = [&](std::string_view text, std::size_t limit) {
    searches.emplace_back(text, limit);
    std::vector<SearchRow> rows;
    for (int i = 0; i < 8; ++i) rows.push_back(search::make_search_row("linear_algebra", "s" + std::to_string(i), "", 0, ""));
    return rows;
  };
  struct Case {
    const char* name;
    std::string_view answer;
    std::string message;
    std::vector<std::string> closest;
  };
  // Here "a" may appear twice, unlike in a route's alternatives. Entries whose capability is not a
  // string are left out, and a capability of 3 counts as none read.
  const Case cases[] = {
      {"ambiguous: the reader's message and its alternatives, duplicates kept",
       R"({"capability": null, "outcome": "AMBIGUOUS", "message": "Which one?",
           "alternatives": [{"capability": "a"}, {"capability": "a"}, {"capability": 1}, {"capability": "b"}]})",
       "Which one?", {"a", "a", "b"}},
      {"ambiguous without a message", R"({"outcome": "AMBIGUOUS", "alternatives": [{"capability": "a"}]})",
       std::string(kNotRead), {"a"}},
      {"another outcome's message is not shown",
       R"({"outcome": "OUT_OF_SCOPE", "message": "no", "alternatives": [{"capability": "a"}]})", std::string(kNotRead),
       {"a"}},
      {"at most six alternatives",
       R"({"alternatives": [{"capability": "a1"}, {"capability": "a2"}, {"capability": "a3"}, {"capability": "a4"},
                            {"capability": "a5"}, {"capability": "a6"}, {"capability": "a7"}]})",
       std::string(kNotRead), {"a1", "a2", "a3", "a4", "a5", "a6"}},
      {"no alternatives: the first six of the search", R"({"capability": 3, "outcome": "OUT_OF_SCOPE"})",
       std::string(kNotRead), {"s0", "s1", "s2", "s3", "s4", "s5"}},
  };
  for (const Case& c : cases) {
    // The log is shared by all cases through the lambda's reference, so calls left from an earlier
    // case would spoil the comparison below.
    searches.clear();
    const RouteResult result = route_from_answer("the question", parse(c.answer), "[]", search);
    ASSERT_TRUE(std::holds_alternative<Notice>(result)) << c.name;
    const Notice& notice = std::get<Notice>(result);
    EXPECT_EQ(notice.message, c.message) << c.name;
    EXPECT_EQ(keys_of(notice.closest), c.closest) << c.name;
    // A case is taken as searched when its first expected key starts with "s". New cases therefore
    // need at least one closest key, and their alternatives must not start with that letter.
    const bool searched = c.closest.front().starts_with("s");
    // The search must run exactly once with the question's text and limit 6, or not at all when
    // the answer has alternatives.
    const std::vector<std::pair<std::string, std::size_t>> expected_searches =
        searched ? std::vector<std::pair<std::string, std::size_t>>{{"the question", 6}}
                 : std::vector<std::pair<std::string, std::size_t>>{};
    EXPECT_EQ(searches, expected_searches) << c.name;
  }
}

// The third text holds an em space, so blank means Unicode white space and not just ASCII. No
// capabilities are offered for such a question.
TEST(RouteQuestion, ABlankQuestionAsksToTypeOne) {
  for (std::string_view question : {"", "   ", "\t\u2003\n"}) {
    const RouteResult result = route_question(question);
    ASSERT_TRUE(std::holds_alternative<Notice>(result));
    EXPECT_EQ(std::get<Notice>(result).message, "Type a question, e.g. one of the worked examples.");
    EXPECT_TRUE(std::get<Notice>(result).closest.empty());
  }
}

// The model document's question of every capability routes to that capability (the self-test's
// ASK line counts the same), with the values it states in the form.
TEST(RouteQuestion, EveryDocumentedQuestionRoutesToItsCapability) {
  const data::ModelDocument& document = data::data_model_document(0);
  // Capabilities without a question are skipped, so the count, checked after the loop, keeps the
  // test from passing on a document that has hardly any.
  std::size_t asked = 0;
  for (const auto& [key, cap] : document.caps) {
    if (cap.question.empty()) continue;
    ++asked;
    const RouteResult result = route_question(cap.question);
    // The first question that gives a notice ends the whole loop, since reading a Route from it
    // would throw.
    ASSERT_TRUE(std::holds_alternative<Route>(result)) << cap.question;
    const Route& route = std::get<Route>(result);
    EXPECT_EQ(route.row.key, key) << cap.question;
    EXPECT_FALSE(route.inputs.empty()) << cap.question;
  }
  EXPECT_GE(asked, 15u);
}

// The ask box's hint shows a question that the model answers when it is typed as shown.
TEST(RouteQuestion, TheAskHintsExampleIsAnswered) {
  // The next line cuts off as many characters as the lead has, which leaves the example only if
  // the hint really starts with it.
  ASSERT_TRUE(kAskHint.starts_with(kAskHintLead));
  const RouteResult result = route_question(kAskHint.substr(kAskHintLead.size()));
  ASSERT_TRUE(std::holds_alternative<Route>(result));
  const Route& route = std::get<Route>(result);
  EXPECT_EQ(route.row.key, "adjugate");
  // Routing alone is not enough here: the example has to be solved, and the message tells why if
  // it is not.
  EXPECT_EQ(route.outcome, "SOLVED") << route.message;
}

}  // namespace
}  // namespace route_test
}  // namespace qv::app
