// Matching: single matches in the three modes, the findall/split scan, Match groups by method
// and by subscript, the Pattern methods' argument checks, and the engine's limits on a run.
#include "pyre/match.hpp"

#include <gtest/gtest.h>

#include <string>

#include "py/repr.hpp"
#include "pyre/install.hpp"

namespace qv::pyre {
namespace match_test {
namespace {

using py::make_str;
using py::PyErrorKind;

// Matches print through this module's text forms.
class PyreMatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pyre_install(); }
};

// Always compiles without flags. The reference points into the cached record, so it outlives the
// local Value that found it.
const PatternRecord& compiled(std::string_view pattern) {
  auto p = pyre_compile(pattern, 0);
  // GoogleTest's ASSERT macros need a function that returns void, so this one can only use EXPECT.
  // Callers must pass a pattern that compiles.
  EXPECT_TRUE(p) << pattern;
  return pattern_record(*p);  // the cache keeps the record alive
}

struct SingleCase {
  const char* name;
  std::string_view pattern;
  std::string_view mode;
  std::string_view subject;
  std::optional<ByteSpan> whole;  // nullopt: None
};

TEST_F(PyreMatchTest, ModesAnchorAsTheirProgramsSay) {
  // Against "ab", the pattern "a|ab" first takes the shorter branch and has to come back for the
  // second to cover the whole text. In "x|a" the start anchor must bind both branches, not just
  // the first. A mode that is neither search nor match acts as fullmatch, so "findall" finds
  // nothing in "ab" here.
  const SingleCase cases[] = {
      {"search_anywhere", "b", "search", "abc", ByteSpan{1, 2}},
      {"match_only_at_start", "b", "match", "abc", std::nullopt},
      {"match_at_start", "a", "match", "abc", ByteSpan{0, 1}},
      {"fullmatch_needs_whole", "a", "fullmatch", "ab", std::nullopt},
      {"search_part", "a", "search", "ab", ByteSpan{0, 1}},
      {"fullmatch_backtracks_alternatives", "a|ab", "fullmatch", "ab", ByteSpan{0, 2}},
      {"match_alternatives_grouped", "x|a", "match", "ab", ByteSpan{0, 1}},
      {"other_mode_name_fullmatches", "a", "findall", "ab", std::nullopt},
      {"byte_offsets_after_two_byte_letter", "b", "search", "éb", ByteSpan{2, 3}},
      {"empty_subject", "a*", "fullmatch", "", ByteSpan{0, 0}},
  };
  for (const auto& c : cases) {
    auto m = pyre_pattern_match(compiled(c.pattern), c.mode, make_str(c.subject));
    ASSERT_TRUE(m) << c.name;
    // No match is None and not an error, so it is looked at only after the call is known to have
    // succeeded.
    if (!c.whole) {
      EXPECT_TRUE(m->is(py::ValueKind::None)) << c.name;
      continue;
    }
    ASSERT_TRUE(m->is(py::ValueKind::Match)) << c.name;
    EXPECT_EQ(match_record(*m).spans[0], c.whole) << c.name;
  }
}

struct ListCase {
  const char* name;
  std::string_view pattern;
  std::string_view subject;
  std::string_view repr;
};

TEST_F(PyreMatchTest, FindallScan) {
  // Without groups an item is the whole match, with one group that group's text, with more a tuple
  // in which an absent group is an empty string. For "a*" on "baac" the scan finds an empty match
  // at 0, "aa" from 1 to 3, drops the empty match at 3 because it touches the previous one, and
  // ends with an empty match at 4. After an empty match it moves on by a whole code point, so "éé"
  // gives three items and not five.
  const ListCase cases[] = {
      {"whole_matches", R"(\d+)", "a1b22", "['1', '22']"},
      {"one_group", R"((\d)\d*)", "a12b3", "['1', '3']"},
      {"tuples_absent_group_empty", R"((\d)(x)?)", "1x2", "[('1', 'x'), ('2', '')]"},
      {"empty_touching_previous_dropped", "a*", "baac", "['', 'aa', '']"},
      {"empty_and_non_empty", R"(\d*)", "1a22", "['1', '22']"},
      {"empty_pattern_each_position", "", "ab", "['', '', '']"},
      {"empty_steps_whole_code_points", "x*", "éé", "['', '', '']"},
      {"empty_subject", "a*", "", "['']"},
      {"no_match", "z", "abc", "[]"},
      {"non_ascii_matches", "é+", "aéébé", "['éé', 'é']"},
      {"lookbehind_sees_before_start", "(?<=a)b", "abab", "['b', 'b']"},
  };
  for (const auto& c : cases) {
    auto got = pyre_findall(compiled(c.pattern), c.subject);
    ASSERT_TRUE(got) << c.name << ": " << got.error().message;
    EXPECT_EQ(py::py_repr(*got), c.repr) << c.name;
  }
}

TEST_F(PyreMatchTest, SplitAtEveryMatch) {
  // Group texts are put between the pieces, and an absent group gives None where findall gives an
  // empty string. Empty matches split as well: "x*" matches "ab" at 0, 1 and 2, which leaves an
  // empty piece at each end. A text without a separator comes back as its only piece, even when it
  // is empty.
  const ListCase cases[] = {
      {"list_separator", R"([;,]\s*)", "1, 2;3", "['1', '2', '3']"},
      {"group_text_kept", "(,)", "a,b", "['a', ',', 'b']"},
      {"absent_group_is_none", "(x)|,", "a,b", "['a', None, 'b']"},
      {"leading_separator", ",", ",a", "['', 'a']"},
      {"trailing_separator", ",", "a,", "['a', '']"},
      {"empty_subject_no_match", ",", "", "['']"},
      {"no_limit_on_splits", ",", "a,b,c,d", "['a', 'b', 'c', 'd']"},
      {"empty_matches_split", "x*", "ab", "['', 'a', 'b', '']"},
      {"non_ascii_pieces", R"(\s+)", "é  ü", "['é', 'ü']"},
  };
  for (const auto& c : cases) {
    auto got = pyre_split(compiled(c.pattern), c.subject);
    ASSERT_TRUE(got) << c.name << ": " << got.error().message;
    EXPECT_EQ(py::py_repr(*got), c.repr) << c.name;
  }
}

struct MethodCase {
  const char* name;
  std::string_view pattern;
  std::string_view subject;
  std::string_view method;
  std::vector<Value> args;
  std::string_view repr;  // of the result; empty when it fails
  PyErrorKind kind = PyErrorKind::Other;
  std::string_view message = "";
};

TEST_F(PyreMatchTest, MatchMethods) {
  // The default stands in only for groups that took no part in the match; it may be any Value, and
  // arguments after it are ignored. groupdict lists names by group number, so z comes before y
  // when its group opens first.
  const MethodCase cases[] = {
      {"groups_absent_none", "(a)|(b)", "b", "groups", {}, "(None, 'b')"},
      {"groups_default", "(a)|(b)", "b", "groups", {make_str("")}, "('', 'b')"},
      {"groups_default_any_value", "(a)|(b)", "b", "groups", {Value::int64(0), make_str("ignored")}, "(0, 'b')"},
      {"groups_without_groups", "ab", "ab", "groups", {}, "()"},
      {"groups_one", "(a)b", "ab", "groups", {}, "('a',)"},
      {"groupdict_absent_none", "(?P<x>a)?b", "b", "groupdict", {}, "{'x': None}"},
      {"groupdict_default", "(?P<x>a)?b", "b", "groupdict", {Value::int64(7)}, "{'x': 7}"},
      {"groupdict_in_group_order", "(?P<z>a)(?P<y>b)", "ab", "groupdict", {}, "{'z': 'a', 'y': 'b'}"},
      {"groupdict_without_names", "(a)", "a", "groupdict", {}, "{}"},
      {"group_not_a_method", "(a)", "a", "group", {Value::int64(0)}, "", PyErrorKind::Unsupported, "Match.group"},
      {"span_not_a_method", "(a)", "a", "span", {}, "", PyErrorKind::Unsupported, "Match.span"},
  };
  for (const auto& c : cases) {
    auto m = pyre_pattern_match(compiled(c.pattern), "search", make_str(c.subject));
    ASSERT_TRUE(m && m->is(py::ValueKind::Match)) << c.name;
    auto got = pyre_match_method(match_record(*m), c.method, c.args);
    if (c.repr.empty()) {
      ASSERT_FALSE(got) << c.name;
      // The extra parentheses keep the comma between the braces from splitting the macro's
      // argument. The whole error is compared, kind and message together.
      EXPECT_EQ(got.error(), (py::PyError{c.kind, std::string(c.message)})) << c.name;
      continue;
    }
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(py::py_repr(*got), c.repr) << c.name;
  }
}

TEST_F(PyreMatchTest, SubscriptsByNumberAndName) {
  struct Case {
    const char* name;
    Value key;
    std::optional<std::string_view> repr;  // nullopt: PyError::Index
  };
  // Group 2 exists but took no part, so it gives None, while group 3 does not exist and is an
  // index error. The key's kind is checked strictly: True is not taken as 1, nor 0.0 as 0, and a
  // negative number does not count from the end.
  const Case cases[] = {
      {"whole", Value::int64(0), "'a'"},
      {"first_group", Value::int64(1), "'a'"},
      {"absent_group", Value::int64(2), "None"},
      {"by_name", make_str("second"), "None"},
      {"past_last_group", Value::int64(3), std::nullopt},
      {"negative", Value::int64(-1), std::nullopt},
      {"bool_is_not_a_number", Value::boolean(true), std::nullopt},
      {"unknown_name", make_str("third"), std::nullopt},
      {"float_key", Value::float64(0.0), std::nullopt},
  };
  auto m = pyre_pattern_match(compiled("(a)(?P<second>b)?"), "search", make_str("a"));
  ASSERT_TRUE(m && m->is(py::ValueKind::Match));
  for (const auto& c : cases) {
    auto got = pyre_match_getitem(match_record(*m), c.key);
    if (!c.repr) {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error(), py::index_error()) << c.name;
      continue;
    }
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(py::py_repr(*got), *c.repr) << c.name;
  }
}

TEST_F(PyreMatchTest, PatternMethodsCheckTheirText) {
  struct Case {
    const char* name;
    std::string_view method;
    std::vector<Value> args;
    std::string_view repr;  // empty when it fails
    py::PyError error = {};
  };
  // Only the first argument is used: the extra 1 given to fullmatch does not move the start, as
  // the span from 0 to 2 shows. A missing text and one of the wrong kind are type errors with
  // different messages, and the first names the method.
  const Case cases[] = {
      {"search", "search", {make_str("xaay")}, "<re.Match object; span=(1, 3), match='aa'>"},
      {"fullmatch", "fullmatch", {make_str("aa"), Value::int64(1)}, "<re.Match object; span=(0, 2), match='aa'>"},
      {"fullmatch_none", "fullmatch", {make_str("aab")}, "None"},
      {"findall", "findall", {make_str("aba")}, "['a', 'a']"},
      {"search_missing_text", "search", {}, "", py::type_error("search()")},
      {"findall_missing_text", "findall", {}, "", py::type_error("findall()")},
      {"fullmatch_not_text", "fullmatch", {Value::int64(1)}, "", py::type_error("a str is required")},
      {"match_is_not_a_method", "match", {make_str("a")}, "", py::unsupported_error("re.match")},
  };
  const PatternRecord& p = compiled("a+");
  for (const auto& c : cases) {
    auto got = pyre_pattern_method(p, c.method, c.args);
    if (c.repr.empty()) {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(py::py_repr(*got), c.repr) << c.name;
  }
}

TEST_F(PyreMatchTest, MatchKeepsItsSubjectAlive) {
  Value m;
  {
    // Declared in the inner block so that this reference is gone before the text is read below.
    Value subject = make_str(std::string(64, 'x') + "needle");
    auto got = pyre_pattern_match(compiled("ne+dle"), "search", subject);
    ASSERT_TRUE(got && got->is(py::ValueKind::Match));
    // The match holds the very same string record, not a copy of the text.
    EXPECT_TRUE(py::same_record(match_record(*got).subject, subject));
    // Moved to the outer variable because got ends with the block.
    m = std::move(*got);
  }
  // Group text is taken out of the subject when it is asked for, so this works only if the match
  // has kept the subject alive.
  auto text = pyre_match_getitem(match_record(m), Value::int64(0));
  ASSERT_TRUE(text);
  EXPECT_EQ(py::str_view(*text), "needle");
}

// Exponential backtracking stops at the engine's limits with its error, in every operation;
// nothing of a partial findall or split survives.
TEST_F(PyreMatchTest, CatastrophicBacktrackingFailsWithEngineError) {
  // The final b stops the dollar from holding after any run of a, and the nested repeats can
  // divide that run in exponentially many ways. The engine would try them all, so its limit is
  // what ends the run.
  const std::string subject = std::string(5000, 'a') + "b";
  const PatternRecord& p = compiled("(a+)+$");
  // On a text that starts with "xx" the first branch matches twice before the costly branch is
  // tried at offset 2. The error thus arrives when findall and split already have results in hand,
  // and they must return the error alone.
  const PatternRecord& after_matches = compiled("x|(a+)+$");
  std::vector<std::pair<const char*, PyResult>> results;
  results.emplace_back("search", pyre_pattern_match(p, "search", make_str(subject)));
  results.emplace_back("fullmatch", pyre_pattern_match(p, "fullmatch", make_str(subject)));
  results.emplace_back("findall_after_matches", pyre_findall(after_matches, "xx" + subject));
  results.emplace_back("split_after_matches", pyre_split(after_matches, "xx" + subject));
  for (const auto& [name, got] : results) {
    ASSERT_FALSE(got) << name;
    EXPECT_EQ(got.error(), py::other_error("re.error: match limit exceeded")) << name;
  }
}

TEST_F(PyreMatchTest, InvalidUtf8SubjectIsAnEngineError) {
  // The byte 0xFF never occurs in valid UTF-8, so the engine refuses the subject even though an
  // "a" stands before it.
  auto got = pyre_findall(compiled("a"), "a\xff");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, PyErrorKind::Other);
  // Only the prefix is checked, since the rest is the engine's own wording.
  EXPECT_TRUE(got.error().message.starts_with("re.error: ")) << got.error().message;
}

}  // namespace
}  // namespace match_test
}  // namespace qv::pyre
