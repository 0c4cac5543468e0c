// The text forms of Pattern and Match values: the source as given, spans in code points.
#include "pyre/text_form.hpp"

#include <gtest/gtest.h>

#include "pyre/match.hpp"

namespace qv::pyre {
namespace text_form_test {
namespace {

// A flagged pattern prints the same as an unflagged one, because the text comes from the source
// alone. Quoting follows Python's repr: a backslash is doubled, and a source that holds a single
// quote is wrapped in double quotes, as in "it's".
TEST(PyreTextFormTest, PatternShowsItsSourceNotItsFlags) {
  const std::tuple<const char*, std::string_view, std::int64_t, std::string_view> cases[] = {
      {"plain", "[;,]\\s*", 0, R"(re.compile('[;,]\\s*'))"},
      {"flags_hidden", "a$", kReIgnoreCase | kReMultiline, "re.compile('a$')"},
      {"untranslated_source", "a{,2}\\Z", 0, R"(re.compile('a{,2}\\Z'))"},
      {"quote_in_source", "it's", 0, R"(re.compile("it's"))"},
  };
  for (const auto& [name, pattern, flags, repr] : cases) {
    auto p = pyre_compile(pattern, flags);
    ASSERT_TRUE(p) << name;
    EXPECT_EQ(pyre_pattern_repr(*p), repr) << name;
  }
}

TEST(PyreTextFormTest, MatchSpanInCodePoints) {
  // The subjects are UTF-8, so byte offsets and spans differ. In "éb" the letter b sits at byte 2
  // but the span is (1, 2), and the x after the four-byte U+1F600 also starts at 1.
  const std::tuple<const char*, std::string_view, std::string_view, std::string_view> cases[] = {
      {"ascii", "b+", "abbc", "<re.Match object; span=(1, 3), match='bb'>"},
      {"after_two_byte_letter", "b", "éb", "<re.Match object; span=(1, 2), match='b'>"},
      {"non_ascii_match", "ü+", "aüü€", "<re.Match object; span=(1, 3), match='üü'>"},
      {"after_four_byte_letter", "x", "\U0001F600x", "<re.Match object; span=(1, 2), match='x'>"},
      {"empty_match", "z*", "éa", "<re.Match object; span=(0, 0), match=''>"},
      {"escaped_text", "a\\s", "a\n", R"(<re.Match object; span=(0, 2), match='a\n'>)"},
  };
  for (const auto& [name, pattern, subject, repr] : cases) {
    auto p = pyre_compile(pattern, 0);
    ASSERT_TRUE(p) << name;
    // A search may match past the start of the subject, as most rows need. The kind is asserted
    // before the text is built, since a result can be present without being a Match.
    auto m = pyre_pattern_match(pattern_record(*p), "search", py::make_str(subject));
    ASSERT_TRUE(m && m->is(py::ValueKind::Match)) << name;
    EXPECT_EQ(pyre_match_repr(*m), repr) << name;
  }
}

}  // namespace
}  // namespace text_form_test
}  // namespace qv::pyre
