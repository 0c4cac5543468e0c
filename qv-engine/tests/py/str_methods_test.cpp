// The methods of a Str: translate's mappings and failures, endswith with Tuples, the strip sets,
// center's padding split, replace with an empty pattern, the character-class predicates, and the
// trailing white-space trimmer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_support.hpp"
#include "py/methods.hpp"

namespace qv::py {
namespace str_methods_test {
namespace {

using namespace qv::py::test;

// Runs tables of Str method calls through py_call_method and compares each outcome, value or
// error, with the row's Expect. run_cases builds the receiver from the row's text, makes the call,
// then reads the receiver again. Predicates asks six questions of one text and so has its own row
// type and loop, while the trimming test calls str_trim_end directly because it compares pointers
// and lengths. No state passes from one row to the next.
struct StrCase {
  const char* name;
  std::string text;
  std::string method;
  std::vector<Value> args;
  Expect want;
};

// The message is part of the expectation because one method can hit different limits. For center,
// 2^64 fails while the width is read as a 64-bit integer, whereas 2^62 fits and is refused for the
// size of the result.
Expect unsupported(std::string message) { return err(PyErrorKind::Unsupported, std::move(message)); }

// Taking the table as a reference to an array lets N be deduced and the range-for find the end; a
// pointer parameter would lose the length.
template <std::size_t N>
void run_cases(const StrCase (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Value receiver = s(c.text);
    EXPECT_TRUE(matches(py_call_method(receiver, c.method, c.args), c.want));
    // This runs after failing calls too, so a method that altered the receiver before giving up
    // would show here.
    EXPECT_EQ(str_view(receiver), c.text);  // a Str never changes
  }
}

TEST(StrMethodsTest, Translate) {
  const Expect bad_mapping = type_err("character mapping must return integer, None or str");
  // Expected for an Int that is no Unicode scalar value: -1, the surrogate 0xD800, or 0x110000,
  // one past the largest code point. 2^32 + 97 belongs here as well, since cutting it to 32 bits
  // would leave 97 and wrongly yield an a.
  const Expect out_of_range = err(PyErrorKind::Value, "chr() arg not in range");
  // The table is consulted once per character, by code point: None deletes, a Str is inserted, an
  // Int becomes that character. So abc with 97 to None, 98 to xy and 99 to 65 gives xyA. A bad
  // table or entry fails only when a character reaches it, hence empty text accepts 5 as a table.
  // Keys match by equality, so 97.0 finds a. Literals such as "\x01" "a" are split because a hex
  // escape would swallow the following a.
  const StrCase cases[] = {
      {"empty_text_ignores_a_bad_table", "", "translate", {i(5)}, ok(s(""))},
      {"table_not_a_dict", "abc", "translate", {i(5)}, operand_err("translate")},
      {"no_table", "abc", "translate", {}, type_err("translate() missing an argument")},
      {"delete_text_and_code", "abc", "translate", {dict({{i(97), none()}, {i(98), s("xy")}, {i(99), i(65)}})},
       ok(s("xyA"))},
      {"unmapped_characters_kept", "a\xC3\xA9z", "translate", {dict({{i(122), s("")}})}, ok(s("a\xC3\xA9"))},
      {"non_ascii_key", "\xC3\xA9t\xC3\xA9", "translate", {dict({{i(0xE9), s("e")}})}, ok(s("ete"))},
      {"to_astral_code_point", "a", "translate", {dict({{i(97), i(0x1F600)}})}, ok(s("\xF0\x9F\x98\x80"))},
      {"to_largest_scalar", "a", "translate", {dict({{i(97), i(0x10FFFF)}})}, ok(s("\xF4\x8F\xBF\xBF"))},
      {"float_key_matches", "abc", "translate", {dict({{f(97.0), s("z")}})}, ok(s("zbc"))},
      {"bool_key_matches_code_one", "\x01" "a", "translate", {dict({{b(true), s("T")}})}, ok(s("Ta"))},
      {"first_equal_key_wins", "a", "translate", {dict({{f(97.0), s("1")}, {i(97), s("2")}})}, ok(s("1"))},
      {"float_value", "abc", "translate", {dict({{i(97), f(1.5)}})}, bad_mapping},
      {"bool_value", "abc", "translate", {dict({{i(97), b(true)}})}, bad_mapping},
      {"bigint_value", "abc", "translate", {dict({{i(97), pow2(70)}})}, bad_mapping},
      {"negative_code", "abc", "translate", {dict({{i(97), i(-1)}})}, out_of_range},
      {"code_past_range_by_64_bits", "abc", "translate", {dict({{i(97), pow2(32, 97)}})}, out_of_range},
      {"surrogate_code", "abc", "translate", {dict({{i(97), i(0xD800)}})}, out_of_range},
      {"code_past_max", "abc", "translate", {dict({{i(97), i(0x110000)}})}, out_of_range},
      {"failure_only_when_reached", "bbb", "translate", {dict({{i(97), f(1.5)}})}, ok(s("bbb"))},
  };
  run_cases(cases);
}

TEST(StrMethodsTest, EndsWith) {
  // Tuple elements are tried from left to right and the first match ends the search: ("bc", 5) is
  // true, but ("x", 5) reaches the 5 and fails. Arguments after the first are ignored, so the
  // positions 0 and 1 do not narrow the text.
  const StrCase cases[] = {
      {"plain_suffix", "abc", "endswith", {s("bc")}, ok(b(true))},
      {"not_a_suffix", "abc", "endswith", {s("ab")}, ok(b(false))},
      {"longer_than_text", "abc", "endswith", {s("xabc")}, ok(b(false))},
      {"empty_suffix", "abc", "endswith", {s("")}, ok(b(true))},
      {"positions_ignored", "abc", "endswith", {s("c"), i(0), i(1)}, ok(b(true))},
      {"tuple_later_element_matches", "abc", "endswith", {tuple({s("x"), s("bc")})}, ok(b(true))},
      {"tuple_non_str_before_match", "abc", "endswith", {tuple({s("x"), i(5)})}, type_err("a str is required")},
      {"tuple_match_before_non_str", "abc", "endswith", {tuple({s("bc"), i(5)})}, ok(b(true))},
      {"empty_tuple", "abc", "endswith", {tuple({})}, ok(b(false))},
      {"list_is_not_a_tuple", "abc", "endswith", {list({s("c")})}, type_err("a str is required")},
      {"no_argument", "abc", "endswith", {}, type_err("missing argument")},
      {"non_str", "abc", "endswith", {i(5)}, type_err("a str is required")},
      {"multibyte_suffix", "x\xC3\xA9", "endswith", {s("\xC3\xA9")}, ok(b(true))},
  };
  run_cases(cases);
}

TEST(StrMethodsTest, StripOneSide) {
  // An argument is a set of code points, not a suffix or prefix: stripping "ba" from the right of
  // abcab removes b, then a, and stops at c. No argument means white space, while an empty set
  // removes nothing. U+001C is not white space here, in agreement with the isspace row in
  // Predicates.
  const StrCase cases[] = {
      {"lstrip_spaces", "  a  ", "lstrip", {}, ok(s("a  "))},
      {"rstrip_spaces", "  a  ", "rstrip", {}, ok(s("  a"))},
      {"lstrip_all_white_space", " \t\n\r\x0b\x0c", "lstrip", {}, ok(s(""))},
      {"lstrip_no_break_space", "\xC2\xA0" "a", "lstrip", {}, ok(s("a"))},
      {"lstrip_keeps_file_separator", "\x1c" "a", "lstrip", {}, ok(s("\x1c" "a"))},
      {"rstrip_ideographic_space", "a\xE3\x80\x80", "rstrip", {}, ok(s("a"))},
      {"rstrip_keeps_zero_width_space", "a\xE2\x80\x8B", "rstrip", {}, ok(s("a\xE2\x80\x8B"))},
      {"rstrip_set", "xxaxx", "rstrip", {s("x")}, ok(s("xxa"))},
      {"lstrip_set", "xxaxx", "lstrip", {s("x")}, ok(s("axx"))},
      {"set_of_several", "abcab", "rstrip", {s("ba")}, ok(s("abc"))},
      {"set_of_non_ascii", "\xC3\xA9" "a\xC3\xA9\xC3\xA9", "rstrip", {s("\xC3\xA9")}, ok(s("\xC3\xA9" "a"))},
      {"empty_set_removes_nothing", "  a ", "lstrip", {s("")}, ok(s("  a "))},
      {"set_leaves_white_space", " a ", "rstrip", {s("a")}, ok(s(" a "))},
      {"none_is_not_a_set", "a", "lstrip", {none()}, type_err("a str is required")},
      {"int_is_not_a_set", "a", "rstrip", {i(1)}, type_err("a str is required")},
      {"strip_is_not_a_method", " a ", "strip", {}, unsupported("str.strip")},
  };
  run_cases(cases);
}

TEST(StrMethodsTest, Center) {
  // The padding is the width less the length in code points, and an odd padding puts its extra
  // space on the left for an odd width, on the right for an even one. For ab in 5 the padding is
  // 3, split 2 and 1; for abc in 6 it is also 3, split 1 and 2.
  const StrCase cases[] = {
      {"odd_total_odd_width_extra_left", "ab", "center", {i(5)}, ok(s("  ab "))},
      {"even_total", "ab", "center", {i(6)}, ok(s("  ab  "))},
      {"odd_total_even_width_extra_right", "abc", "center", {i(6)}, ok(s(" abc  "))},
      {"width_equal_to_length", "abc", "center", {i(3)}, ok(s("abc"))},
      {"negative_width", "ab", "center", {i(-3)}, ok(s("ab"))},
      {"fill_argument_ignored", "ab", "center", {i(5), s("*")}, ok(s("  ab "))},
      {"bool_width", "", "center", {b(true)}, ok(s(" "))},
      {"width_counts_code_points", "\xC3\xA9", "center", {i(3)}, ok(s(" \xC3\xA9 "))},
      {"no_width", "ab", "center", {}, type_err("width")},
      {"float_width", "ab", "center", {f(5.0)}, type_err("an integer is required")},
      {"str_width", "ab", "center", {s("5")}, type_err("an integer is required")},
      {"bigint_width", "ab", "center", {pow2(64)}, unsupported("an integer beyond 64 bits")},
      {"width_past_size_limit", "ab", "center", {pow2(62)}, unsupported("a result beyond the size limit")},
  };
  run_cases(cases);
}

TEST(StrMethodsTest, Replace) {
  // The search resumes after each match, so aa in aaa matches once and leaves the last a. An empty
  // pattern matches before each code point and once at the end, never between the two bytes of an
  // accented letter. The first argument is checked before a missing second one is reported: a lone
  // 1 is a type error about str.
  const StrCase cases[] = {
      {"every_occurrence", "aaa", "replace", {s("a"), s("b")}, ok(s("bbb"))},
      {"non_overlapping_left_to_right", "aaa", "replace", {s("aa"), s("b")}, ok(s("ba"))},
      {"count_ignored", "aaa", "replace", {s("a"), s("b"), i(1)}, ok(s("bbb"))},
      {"empty_old_between_characters", "ab", "replace", {s(""), s("-")}, ok(s("-a-b-"))},
      {"empty_old_between_code_points", "\xC3\xA9\xC3\xA9", "replace", {s(""), s("-")}, ok(s("-\xC3\xA9-\xC3\xA9-"))},
      {"empty_old_on_empty_text", "", "replace", {s(""), s("x")}, ok(s("x"))},
      {"to_empty", "banana", "replace", {s("an"), s("")}, ok(s("ba"))},
      {"growing", "a.b", "replace", {s("."), s("...")}, ok(s("a...b"))},
      {"absent", "abc", "replace", {s("x"), s("y")}, ok(s("abc"))},
      {"one_argument", "aaa", "replace", {s("a")}, type_err("missing argument")},
      {"no_argument", "aaa", "replace", {}, type_err("missing argument")},
      {"new_not_a_str", "aaa", "replace", {s("a"), i(1)}, type_err("a str is required")},
      {"old_not_a_str", "aaa", "replace", {i(1)}, type_err("a str is required")},
  };
  run_cases(cases);
}

TEST(StrMethodsTest, Predicates) {
  const struct {
    const char* name;
    std::string text;
    // The rows fit these rules: isdigit takes ASCII digits only, and the case tests need at least
    // one letter and none of the opposite case. A Chinese ideograph has no case and therefore
    // passes both. On empty text only isascii holds.
    bool digit, ascii, alpha, upper, lower, space;
  } cases[] = {
      {"empty", "", false, true, false, false, false, false},
      {"ascii_digits", "0129", true, true, false, false, false, false},
      {"superscript_two", "\xC2\xB2", false, false, false, false, false, false},
      {"arabic_indic_digit", "\xD9\xA3", false, false, false, false, false, false},
      {"mixed_case", "Ab1", false, true, false, false, false, false},
      {"upper_with_digit", "AB1", false, true, false, true, false, false},
      {"lower_with_space", "ab c", false, true, false, false, true, false},
      {"digit_only_is_not_lower", "1", true, true, false, false, false, false},
      {"cjk_ideograph_both_cases", "\xE4\xB8\xAD", false, false, true, true, true, false},
      {"accented_lower", "\xC3\xA9t\xC3\xA9", false, false, true, false, true, false},
      {"greek_upper", "\xCE\x94\xCE\xA3", false, false, true, true, false, false},
      {"feminine_ordinal_is_lower", "\xC2\xAA", false, false, true, false, true, false},
      {"white_space_kinds", " \t\n\xC2\xA0\xE3\x80\x80", false, false, false, false, false, true},
      {"file_separator_not_space", "\x1c", false, true, false, false, false, false},
      {"delete_is_ascii", "\x7f", false, true, false, false, false, false},
  };
  const char* predicates[] = {"isdigit", "isascii", "isalpha", "isupper", "islower", "isspace"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The order must follow predicates, because both arrays are read with the same index k.
    const bool want[] = {c.digit, c.ascii, c.alpha, c.upper, c.lower, c.space};
    for (std::size_t k = 0; k < std::size(predicates); ++k) {
      SCOPED_TRACE(predicates[k]);
      EXPECT_TRUE(matches(py_call_method(s(c.text), predicates[k], {}), ok(b(want[k]))));
    }
  }
}

TEST(StrMethodsTest, TrimEndIsAViewOfTheSameBytes) {
  const struct {
    const char* name;
    std::string text;
    // Counted in bytes, not code points: U+0085 takes two bytes, so trimming it from the
    // three-byte text leaves 1.
    std::size_t kept;
  } cases[] = {
      {"nothing_to_trim", "ab", 2},
      {"all_white_space", " \t\xE2\x80\xA8", 0},
      {"trailing_next_line", "a\xC2\x85", 1},
      {"unit_separator_stays", "a\x1f", 2},
      {"inner_space_stays", "a b  ", 3},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string_view trimmed = str_trim_end(c.text);
    // The start must stay put even when nothing is kept, so returning a default string_view with a
    // null pointer would fail on the all-white-space row.
    EXPECT_EQ(trimmed.data(), c.text.data());
    EXPECT_EQ(trimmed.size(), c.kept);
  }
}

}  // namespace
}  // namespace str_methods_test
}  // namespace qv::py
