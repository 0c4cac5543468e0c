// Compiling: the translation of Python's syntax, the flag prefix, compile failures, the
// per-thread cache, the group table, and what the translated programs match.
#include "pyre/pattern.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "pyre/match.hpp"

namespace qv::pyre {
namespace compile_test {
namespace {

using py::PyErrorKind;

// Checks the translation of patterns as text, then compiles patterns and looks at the errors, the
// cache, the group table and the matches that result. pyre_compile returns a Value, and
// pattern_record gives access to the record inside it, which is what matching takes. The cache
// belongs to the thread and lives on between tests, so a test either compares its size before and
// after a call or counts in a fresh thread. Expected spans are byte offsets, not character
// positions.
constexpr std::int64_t kI = kReIgnoreCase;
constexpr std::int64_t kM = kReMultiline;
constexpr std::int64_t kS = kReDotAll;
constexpr std::int64_t kX = kReVerbose;

struct TranslateCase {
  const char* name;
  std::string_view pattern;
  std::int64_t flags;
  // The translated body alone: rows with flags set show that the flag prefix is not part of it.
  std::string_view translated;
};

TEST(PyreTranslateTest, RewritesWherePythonDiffers) {
  // Without multiline, Python's dollar also holds before a final newline, so it is spelled out as
  // two alternatives. Braces stay a count only with a number on at least one side of at most one
  // comma; the rest are escaped. In "{{2}}" the first brace starts no count and becomes a literal,
  // "{2}" then repeats it, and the last brace is literal too. An escape is read as a pair, so an
  // escaped backslash followed by Z is not taken for the end-of-text escape.
  const TranslateCase cases[] = {
      {"dollar_is_end_or_final_newline", "x$", 0, R"(x(?:\z|(?=\n\z)))"},
      {"dollar_multiline_copied", "x$", kM, "x$"},
      {"escaped_dollar_copied", R"(x\$)", 0, R"(x\$)"},
      {"dollar_in_class_copied", "[$]", 0, "[$]"},
      {"big_z_is_end_of_text", R"(a\Z)", 0, R"(a\z)"},
      {"big_z_in_class_copied", R"([\Z])", 0, R"([\Z])"},
      {"escaped_backslash_then_z", R"(\\Z)", 0, R"(\\Z)"},
      {"count", "a{2}", 0, "a{2}"},
      {"count_without_lower_bound", "a{,2}", 0, "a{0,2}"},
      {"count_without_upper_bound", "a{2,}", 0, "a{2,}"},
      {"count_range", "a{2,5}", 0, "a{2,5}"},
      {"empty_braces_literal", "a{}", 0, R"(a\{\})"},
      {"lone_comma_literal", "a{,}", 0, R"(a\{,\})"},
      {"letter_in_braces_literal", "a{x}", 0, R"(a\{x\})"},
      {"two_commas_literal", "a{1,2,3}", 0, R"(a\{1,2,3\})"},
      {"unclosed_brace_literal", "a{2", 0, R"(a\{2)"},
      {"literal_brace_then_count", "{{2}}", 0, R"(\{{2}\})"},
      {"lone_closing_brace", "}", 0, R"(\})"},
      {"brace_in_class_copied", "[{}]", 0, "[{}]"},
      {"bracket_first_in_class", "[]a]", 0, R"([\]a])"},
      {"bracket_first_in_negated_class", "[^]]", 0, R"([^\]])"},
      {"open_bracket_in_class", "[[]", 0, R"([\[])"},
      {"posix_like_class_stays_literal", "[[:a]", 0, R"([\[:a])"},
      {"escaped_bracket_in_class", R"([\]])", 0, R"([\]])"},
      {"class_ends_at_first_bracket", "[a]$", 0, R"([a](?:\z|(?=\n\z)))"},
      {"non_ascii_copied", "é{,2}$", kM, "é{0,2}$"},
      {"escaped_non_ascii_copied", "\\é", 0, "\\é"},
  };
  for (const auto& c : cases) {
    auto got = pyre_translate(c.pattern, c.flags);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.translated) << c.name;
  }
}

TEST(PyreTranslateTest, FlagPrefixLettersInFixedOrder) {
  // The letters come out as i, m, s, x however the flags were combined, and no flags give an empty
  // prefix, not an empty group.
  const std::pair<std::int64_t, std::string_view> cases[] = {
      {0, ""}, {kI | kS, "(?is)"}, {kX | kS | kM | kI, "(?imsx)"}, {kM, "(?m)"}};
  for (const auto& [flags, prefix] : cases) EXPECT_EQ(pyre_flag_prefix(flags), prefix) << flags;
}

struct FailureCase {
  const char* name;
  std::string_view pattern;
  std::int64_t flags;
  PyErrorKind kind;
  std::string_view message;  // a prefix of the message when prefix_only
  // Set for the rows whose message ends in the engine's own wording, so that the test fixes only
  // the part this module adds.
  bool prefix_only;
};

TEST(PyreCompileTest, FailuresAreNotCached) {
  // A refused flag is reported with the whole number passed in, accepted bits included: 256 with
  // ignore-case, whose value is 2, reads 258. In the verbose row the first parenthesis sits in a
  // comment that ends at the newline, so the second one is the group left open.
  const FailureCase cases[] = {
      {"flag_unicode", "a", 32, PyErrorKind::Unsupported, "re flags 32", false},
      {"flag_locale", "a", 4, PyErrorKind::Unsupported, "re flags 4", false},
      {"flag_ascii_with_accepted", "a", 256 | kI, PyErrorKind::Unsupported, "re flags 258", false},
      {"flag_negative", "a", -1, PyErrorKind::Unsupported, "re flags -1", false},
      {"trailing_backslash", R"(ab\)", 0, PyErrorKind::Other, "re.error: bad escape (end of pattern)", false},
      {"unclosed_group", "(a", 0, PyErrorKind::Other, "re.error: ", true},
      {"nothing_to_repeat", "{2}", 0, PyErrorKind::Other, "re.error: ", true},
      {"verbose_unclosed_group", "a # (\n(", kX, PyErrorKind::Other, "re.error: ", true},
  };
  for (const auto& c : cases) {
    for (int attempt = 0; attempt < 2; ++attempt) {  // the same failure again: nothing was cached
      // Other tests on this thread may have filled the cache already, so only the change in size
      // means anything.
      const std::size_t before = pyre_cache_size();
      auto got = pyre_compile(c.pattern, c.flags);
      ASSERT_FALSE(got.has_value()) << c.name;
      EXPECT_EQ(got.error().kind, c.kind) << c.name;
      if (c.prefix_only) {
        EXPECT_TRUE(got.error().message.starts_with(c.message)) << c.name << ": " << got.error().message;
        // Something must follow the prefix: a bare "re.error: " would tell the user nothing.
        EXPECT_GT(got.error().message.size(), c.message.size()) << c.name;
      } else {
        EXPECT_EQ(got.error().message, c.message) << c.name;
      }
      EXPECT_EQ(pyre_cache_size(), before) << c.name;
    }
  }
}

TEST(PyreCompileTest, CacheSharesOneRecordPerTextAndFlags) {
  // The first two calls differ in nothing and share a record; the third has the same text but
  // other flags, so the key needs both.
  auto a = pyre_compile("cache-(\\d)", 0);
  auto b = pyre_compile("cache-(\\d)", 0);
  auto c = pyre_compile("cache-(\\d)", kI);
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(a->is(py::ValueKind::Pattern));
  EXPECT_TRUE(py::same_record(*a, *b));
  EXPECT_FALSE(py::same_record(*a, *c));
  EXPECT_EQ(pattern_record(*a).source, "cache-(\\d)");
  EXPECT_EQ(pattern_record(*c).flags, kI);
  // The caller's references and the cache's: one each.
  EXPECT_EQ(a->header()->strong, 3u);
}

TEST(PyreCompileTest, EachThreadHasItsOwnCache) {
  auto here = pyre_compile("per-thread", 0);
  ASSERT_TRUE(here);
  std::size_t there_size = 0;
  bool there_distinct = false;
  // The address is a sound identity here because the Value above keeps its record alive, so the
  // other thread cannot be given the same memory.
  const py::RecordHeader* mine = here->header();
  // Joined at once, which makes the captured references safe to use and the results safe to read
  // below. The comparison happens inside the thread, where its own Value still holds the record.
  std::thread([&] {
    auto there = pyre_compile("per-thread", 0);
    there_distinct = there && there->header() != mine;
    // Has to be read in the thread itself, since the size is that of the calling thread's cache. A
    // count of 1 shows that it began empty.
    there_size = pyre_cache_size();
  }).join();
  EXPECT_TRUE(there_distinct);
  EXPECT_EQ(there_size, 1u);
}

struct GroupsCase {
  const char* name;
  std::string_view pattern;
  std::uint32_t group_count;
  // Pairs of name and group number, in rising number. An unnamed group leaves a gap: of three
  // groups with the middle one unnamed, the table holds 1 and 3.
  std::vector<GroupName> names;
};

TEST(PyreCompileTest, GroupCountAndNamesInGroupOrder) {
  const GroupsCase cases[] = {
      {"none", "abc", 0, {}},
      {"named_and_unnamed", R"((?P<key>\w+)=(\d+))", 2, {{"key", 1}}},
      {"names_by_number_not_by_name", "(?P<b>x)(y)(?P<a>z)", 3, {{"b", 1}, {"a", 3}}},
      {"non_capturing_not_counted", "(?:a)(b)", 1, {}},
  };
  for (const auto& c : cases) {
    auto p = pyre_compile(c.pattern, 0);
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(pattern_record(*p).group_count, c.group_count) << c.name;
    EXPECT_EQ(pattern_record(*p).group_names, c.names) << c.name;
  }
}

struct SemanticsCase {
  const char* name;
  std::string_view pattern;
  std::int64_t flags;
  std::string_view mode;
  std::string_view subject;
  // Start and end in bytes, end excluded, so a single "é" spans 0 to 2.
  std::optional<ByteSpan> whole;  // nullopt: no match
};

// What the translated programs match, with Python's meaning.
TEST(PyreCompileTest, TranslatedProgramsMatchAsPythonDoes) {
  // Only a line feed counts as a line end, so a multiline dollar does not match before the
  // carriage return in "a\r\nb". The verbose rows end in a comment: if anything were added to the
  // pattern on that same line, such as an anchor, it would be swallowed by the comment and
  // fullmatch would go wrong.
  const SemanticsCase cases[] = {
      {"dollar_before_final_newline", "x$", 0, "search", "x\n", ByteSpan{0, 1}},
      {"dollar_not_before_inner_newline", "x$", 0, "search", "x\ny", std::nullopt},
      {"dollar_multiline_inner_newline", "x$", kM, "search", "x\ny", ByteSpan{0, 1}},
      {"dollar_lf_only_not_before_cr", "a$", kM, "search", "a\r\nb", std::nullopt},
      {"big_z_at_end", R"(a\Z)", 0, "search", "a", ByteSpan{0, 1}},
      {"big_z_not_before_newline", R"(a\Z)", 0, "search", "a\n", std::nullopt},
      {"count_repeats", "a{2}", 0, "fullmatch", "aa", ByteSpan{0, 2}},
      {"count_upper_bound", "a{,2}", 0, "fullmatch", "aaa", std::nullopt},
      {"count_zero_lower_bound", "ba{,2}", 0, "fullmatch", "b", ByteSpan{0, 1}},
      {"count_at_least", "a{2,}", 0, "fullmatch", "aaaa", ByteSpan{0, 4}},
      {"count_at_least_too_few", "a{2,}", 0, "fullmatch", "a", std::nullopt},
      {"empty_braces_literal", "a{}", 0, "fullmatch", "a{}", ByteSpan{0, 3}},
      {"lone_comma_literal", "a{,}", 0, "fullmatch", "a{,}", ByteSpan{0, 4}},
      {"letter_braces_literal", "a{x}", 0, "fullmatch", "a{x}", ByteSpan{0, 4}},
      {"two_commas_literal", "a{1,2,3}", 0, "fullmatch", "a{1,2,3}", ByteSpan{0, 8}},
      {"unclosed_brace_literal", "a{2", 0, "fullmatch", "a{2", ByteSpan{0, 3}},
      {"lone_closing_brace", "}", 0, "fullmatch", "}", ByteSpan{0, 1}},
      {"bracket_first_matches_bracket", "[]a]", 0, "fullmatch", "]", ByteSpan{0, 1}},
      {"bracket_first_matches_letter", "[]a]", 0, "fullmatch", "a", ByteSpan{0, 1}},
      {"negated_bracket_refuses_bracket", "[^]]", 0, "fullmatch", "]", std::nullopt},
      {"negated_bracket_takes_other", "[^]]", 0, "fullmatch", "x", ByteSpan{0, 1}},
      {"open_bracket_class", "[[]", 0, "fullmatch", "[", ByteSpan{0, 1}},
      {"escaped_bracket_class", R"([\]])", 0, "fullmatch", "]", ByteSpan{0, 1}},
      {"ignorecase", "abc", kI, "fullmatch", "ABC", ByteSpan{0, 3}},
      {"ignorecase_non_ascii", "é", kI, "fullmatch", "É", ByteSpan{0, 2}},
      {"dot_refuses_newline", "a.b", 0, "fullmatch", "a\nb", std::nullopt},
      {"dot_takes_carriage_return", "a.b", 0, "fullmatch", "a\rb", ByteSpan{0, 3}},
      {"dotall", "a.b", kS, "fullmatch", "a\nb", ByteSpan{0, 3}},
      {"multiline_caret", "^b", kM, "search", "a\nb", ByteSpan{2, 3}},
      {"verbose_trailing_comment", "a b  # letters", kX, "fullmatch", "ab", ByteSpan{0, 2}},
      {"verbose_trailing_comment_match", "a # letter", kX, "match", "ab", ByteSpan{0, 1}},
      {"word_is_unicode", R"(\w+)", 0, "fullmatch", "éa_1", ByteSpan{0, 5}},
      {"digit_is_unicode", R"(\d)", 0, "fullmatch", "\u0663", ByteSpan{0, 2}},
      {"dot_is_one_code_point", ".", 0, "fullmatch", "é", ByteSpan{0, 2}},
      {"named_backreference", R"((?P<q>['"])\w*(?P=q))", 0, "fullmatch", "'ab'", ByteSpan{0, 4}},
  };
  for (const auto& c : cases) {
    auto p = pyre_compile(c.pattern, c.flags);
    ASSERT_TRUE(p) << c.name << ": " << p.error().message;
    auto m = pyre_pattern_match(pattern_record(*p), c.mode, py::make_str(c.subject));
    ASSERT_TRUE(m) << c.name << ": " << m.error().message;
    // Finding nothing is a successful result holding None, which is why the error check above
    // comes first.
    if (!c.whole) {
      EXPECT_TRUE(m->is(py::ValueKind::None)) << c.name;
      continue;
    }
    ASSERT_TRUE(m->is(py::ValueKind::Match)) << c.name;
    // Span 0 is the whole match; the groups follow it by number.
    EXPECT_EQ(match_record(*m).spans[0], c.whole) << c.name;
  }
}

}  // namespace
}  // namespace compile_test
}  // namespace qv::pyre
