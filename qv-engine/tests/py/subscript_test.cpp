// Subscripts, item assignment, slices and len: index rules and their exact errors, dict lookup by
// cross-kind equality, in-place writes seen through aliases, slice bounds and steps at the limits.
#include "py/subscript.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core_test_support.hpp"
#include "py/extension.hpp"

namespace qv::py {
namespace subscript_test {
namespace {

using namespace qv::py::test;

// Checks reading, writing, slicing and measuring containers through py_getitem, py_setitem,
// py_slice and py_len. Tables cover results and exact errors; the write table also compares the
// container afterwards, since a write happens in place and a failed one must change nothing.
// Separate tests look at record identity and reference counts, which a comparison of contents
// cannot reveal. The Match test replaces an entry in the shared extension paths and has to put it
// back before other code uses it.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
// Its negation does not fit in 64 bits, so index or step arithmetic that flips the sign would
// overflow; the rows using it guard that edge.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct GetCase {
  const char* name;
  Value container;
  Value key;
  Expect want;
};

TEST(PySubscriptTest, GetItem) {
  // A negative index has the length added once: -3 on abc becomes 0, while -4 becomes -1 and is an
  // Index error. Sequences accept a Bool as 0 or 1 but refuse a Float, even 2.0. Dicts compare
  // keys by equality instead, so True, 1.0 and a Tuple holding 1.0 find their Int counterparts,
  // and a List key is simply not found. The Key error carries the key's printed form, quotes
  // included for text.
  const GetCase cases[] = {
      {"str_last", s("abc"), i(-1), ok(s("c"))},
      {"str_first_by_negative", s("abc"), i(-3), ok(s("a"))},
      {"str_past_end", s("abc"), i(3), err(PyErrorKind::Index)},
      {"str_before_start", s("abc"), i(-4), err(PyErrorKind::Index)},
      {"str_two_byte_code_point", s("h\xC3\xA9llo"), i(1), ok(s("\xC3\xA9"))},
      {"str_counts_code_points_not_bytes", s("h\xC3\xA9llo"), i(4), ok(s("o"))},
      {"str_four_byte_code_point", s("a\xF0\x9F\x98\x80z"), i(-2), ok(s("\xF0\x9F\x98\x80"))},
      {"empty_str", s(""), i(0), err(PyErrorKind::Index)},
      {"str_text_key", s("abc"), s("a"), type_err("an integer is required")},
      {"list_bool_index", list({i(10), i(20), i(30)}), b(true), ok(i(20))},
      {"list_negative", list({i(10), i(20), i(30)}), i(-3), ok(i(10))},
      {"list_float_index", list({i(10), i(20)}), f(2.0), type_err("an integer is required")},
      {"list_bigint_index", list({i(10)}), pow2(70), err(PyErrorKind::Unsupported, "an integer beyond 64 bits")},
      {"list_most_negative_index", list({i(10)}), i(kMin), err(PyErrorKind::Index)},
      {"list_largest_index", list({i(10)}), i(kMax), err(PyErrorKind::Index)},
      {"tuple_negative", tuple({i(1), i(2)}), i(-2), ok(i(1))},
      {"tuple_past_end", tuple({i(1), i(2)}), i(2), err(PyErrorKind::Index)},
      {"dict_by_equal_bool", dict({{i(1), s("x")}}), b(true), ok(s("x"))},
      {"dict_by_equal_float", dict({{i(1), s("x")}}), f(1.0), ok(s("x"))},
      {"dict_by_equal_fraction", dict({{f(0.5), s("h")}}), frac(1, 2), ok(s("h"))},
      {"dict_by_tuple", dict({{tuple({i(1), i(2)}), i(3)}}), tuple({f(1.0), i(2)}), ok(i(3))},
      {"dict_missing_text_key", dict({{i(1), s("x")}}), s("b"), err(PyErrorKind::Key, "'b'")},
      {"dict_missing_int_key", dict(), i(7), err(PyErrorKind::Key, "7")},
      {"dict_missing_list_key", dict(), list({i(1), s("a")}), err(PyErrorKind::Key, "[1, 'a']")},
      {"int", i(5), i(0), type_err("object is not subscriptable")},
      {"set", set({i(1)}), i(0), type_err("object is not subscriptable")},
      {"none", none(), i(0), type_err("object is not subscriptable")},
  };
  for (const auto& c : cases) EXPECT_TRUE(matches(py_getitem(c.container, c.key), c.want)) << c.name;
}

TEST(PySubscriptTest, GetItemGivesTheStoredElementNotACopy) {
  Value inner = list({i(1)});
  Value outer = list({inner});
  auto got = py_getitem(outer, i(0));
  // Stops the test here on an error, because the next line dereferences the result.
  ASSERT_TRUE(got);
  EXPECT_TRUE(same_record(*got, inner));
}

// A Match is read through the regular-expression module's entry; without it no Match exists and
// the kind has no items.
struct FakeMatch final : ObjectRecord {};

TEST(PySubscriptTest, MatchGoesThroughItsModuleEntry) {
  // The record carries no data: only the kind tag matters, since the entry installed below looks
  // at the tag and the key and never at the contents.
  Value match = adopt_object(ValueKind::Match, std::make_unique<FakeMatch>());
  auto& paths = extension_paths();
  // The paths are reached by reference and outlive this test, so the old entry is kept for the
  // last line. The checks in between are EXPECTs, which do not return early and skip the restore.
  auto saved = paths.match_getitem;
  paths.match_getitem = nullptr;
  EXPECT_TRUE(matches(py_getitem(match, i(0)), type_err("object is not subscriptable")));
  // Gives a result for key 0 alone and an Index error otherwise, so both outcomes can be told
  // apart from the not-subscriptable error seen with a null entry.
  paths.match_getitem = [](const Value& m, const Value& key) -> PyResult {
    if (!m.is(ValueKind::Match)) return std::unexpected(internal_error());
    if (key.is(ValueKind::Int) && key.int_value() == 0) return make_str("whole");
    return std::unexpected(index_error());
  };
  EXPECT_TRUE(matches(py_getitem(match, i(0)), ok(s("whole"))));
  // The Index error is produced by the entry itself, which shows that its failures reach the
  // caller of py_getitem.
  EXPECT_TRUE(matches(py_getitem(match, b(true)), err(PyErrorKind::Index)));
  paths.match_getitem = saved;
}

struct SetCase {
  const char* name;
  Value container;
  Value key;
  Value value;
  Expect result;  // None on success
  Value after;    // the container's content afterwards
};

TEST(PySubscriptTest, SetItem) {
  // Assignment to a List replaces an existing element and never extends it, so index 2 of a
  // two-element List fails. In a Dict a new key goes to the end, while an equal key changes only
  // the value: writing z under 1.0 leaves the stored key 1 in first place. Each row has its own
  // container because the loop writes into it.
  const SetCase cases[] = {
      {"list_last", list({i(1), i(2)}), i(-1), s("v"), ok(none()), list({i(1), s("v")})},
      {"list_by_bool", list({i(1), i(2)}), b(false), i(9), ok(none()), list({i(9), i(2)})},
      {"list_past_end", list({i(1), i(2)}), i(2), i(9), err(PyErrorKind::Index), list({i(1), i(2)})},
      {"list_before_start", list({i(1), i(2)}), i(-3), i(9), err(PyErrorKind::Index), list({i(1), i(2)})},
      {"list_float_key", list({i(1)}), f(0.0), i(9), type_err("an integer is required"), list({i(1)})},
      {"list_bigint_key", list({i(1)}), pow2(64), i(9), err(PyErrorKind::Unsupported, "an integer beyond 64 bits"),
       list({i(1)})},
      {"dict_new_key_appended", dict({{i(1), s("a")}, {i(2), s("b")}}), s("k"), i(0), ok(none()),
       dict({{i(1), s("a")}, {i(2), s("b")}, {s("k"), i(0)}})},
      {"dict_equal_key_keeps_stored_key_and_place", dict({{i(1), s("a")}, {i(2), s("b")}}), f(1.0), s("z"),
       ok(none()), dict({{i(1), s("z")}, {i(2), s("b")}})},
      {"tuple", tuple({i(1), i(2)}), i(0), i(5), type_err("object does not support item assignment"),
       tuple({i(1), i(2)})},
      {"str", s("ab"), i(0), s("c"), type_err("object does not support item assignment"), s("ab")},
      {"set", set({i(1)}), i(0), i(5), type_err("object does not support item assignment"), set({i(1)})},
      {"int", i(3), i(0), i(5), type_err("object does not support item assignment"), i(3)},
  };
  for (const auto& c : cases) {
    // The row is const, yet the write takes effect: a Value refers to a shared record, and
    // constness of the handle does not extend to the items.
    auto got = py_setitem(c.container, c.key, c.value);
    // A successful assignment has no value to compare, so it is turned into None, letting matches
    // handle success and failure alike.
    PyResult as_value = got ? PyResult(Value::none()) : PyResult(std::unexpected(got.error()));
    EXPECT_TRUE(matches(as_value, c.result)) << c.name;
    EXPECT_TRUE(identical(c.container, c.after)) << c.name << ": " << describe(c.container);
  }
}

TEST(PySubscriptTest, SetItemChangesTheListEveryAliasSees) {
  Value xs = list({i(1), i(2), i(3)});
  Value alias = xs;
  ASSERT_TRUE(py_setitem(xs, i(-1), s("v")));
  EXPECT_TRUE(identical(alias, list({i(1), i(2), s("v")})));
}

// The stored value is consumed on success and released on failure: no reference is left behind.
TEST(PySubscriptTest, SetItemReleasesTheValueOnFailure) {
  // The rows fail for different reasons, a bad index, a bad key type and a container that cannot
  // be assigned to, because each way out has to give up the value it was handed.
  const struct {
    const char* name;
    Value container;
    Value key;
  } cases[] = {
      {"index_out_of_range", list({i(1)}), i(5)},
      {"bad_key", list({i(1)}), s("k")},
      {"tuple", tuple({i(1)}), i(0)},
  };
  for (const auto& c : cases) {
    Value payload = list({i(7)});
    const std::uint64_t before = payload.header()->strong;
    // Passing payload by name keeps our own reference, so any rise in the count after the call
    // would be a reference that the failed assignment left behind.
    EXPECT_FALSE(py_setitem(c.container, c.key, payload)) << c.name;
    EXPECT_EQ(payload.header()->strong, before) << c.name;
  }
  Value payload = list({i(7)});
  Value xs = list({list({i(0)})});
  ASSERT_TRUE(py_setitem(xs, i(0), payload));
  EXPECT_EQ(payload.header()->strong, 2u);  // ours and the list's
}

struct SliceCase {
  const char* name;
  Value sequence;
  // An empty optional is an omitted part, which is not the same as 0: its default depends on the
  // step's sign, so a reversed slice starts at the last element.
  std::optional<std::int64_t> start, stop, step;
  Expect want;
};

TEST(PySubscriptTest, Slice) {
  constexpr auto none_ = std::nullopt;
  // Many rows share this one List, which works because a slice builds a new container and leaves
  // its source alone.
  Value five = list({i(1), i(2), i(3), i(4), i(5)});
  // For a negative step the bounds clamp to -1 through length - 1, where -1 means before the first
  // element. A stop of -10 therefore still includes index 0, and a start of -10 selects nothing.
  // From 4 to 0 by -2 visits indices 4 and 2, giving 5 and 3. With the extreme steps only one
  // element is taken, and computing the next index must not overflow. Whether the value is
  // iterable is decided before a zero step is reported.
  const SliceCase cases[] = {
      {"str_reversed", s("hello"), none_, none_, -1, ok(s("olleh"))},
      {"str_code_points", s("h\xC3\xA9llo"), 1, 3, none_, ok(s("\xC3\xA9l"))},
      {"str_reversed_multibyte", s("a\xC3\xA9"), none_, none_, -1, ok(s("\xC3\xA9" "a"))},
      {"str_step_zero", s("abc"), none_, none_, 0, err(PyErrorKind::Value, "slice step cannot be zero")},
      {"copy", five, none_, none_, none_, ok(list({i(1), i(2), i(3), i(4), i(5)}))},
      {"start_after_stop", list({i(1), i(2), i(3)}), 5, 1, none_, ok(list())},
      {"bounds_clamped", list({i(1), i(2), i(3)}), -10, 10, none_, ok(list({i(1), i(2), i(3)}))},
      {"negative_step_two", list({i(1), i(2), i(3)}), none_, none_, -2, ok(list({i(3), i(1)}))},
      {"last_two", five, -2, none_, none_, ok(list({i(4), i(5)}))},
      {"drop_ends", five, 1, -1, none_, ok(list({i(2), i(3), i(4)}))},
      {"step_three", five, none_, none_, 3, ok(list({i(1), i(4)}))},
      {"down_from_four_by_two", five, 4, 0, -2, ok(list({i(5), i(3)}))},
      {"down_with_far_negative_stop", five, none_, -10, -1, ok(list({i(5), i(4), i(3), i(2), i(1)}))},
      {"down_from_far_start", five, 10, none_, -1, ok(list({i(5), i(4), i(3), i(2), i(1)}))},
      {"down_to_negative_stop", five, none_, -3, -1, ok(list({i(5), i(4)}))},
      {"down_from_far_negative_start", five, -10, none_, -1, ok(list())},
      {"largest_step", five, none_, none_, kMax, ok(list({i(1)}))},
      {"most_negative_step", five, none_, none_, kMin, ok(list({i(5)}))},
      {"extreme_bounds", five, kMin, kMax, none_, ok(list({i(1), i(2), i(3), i(4), i(5)}))},
      {"extreme_bounds_down", five, kMax, kMin, kMin, ok(list({i(5)}))},
      {"tuple_stays_tuple", tuple({i(1), i(2), i(3)}), none_, none_, 2, ok(tuple({i(1), i(3)}))},
      {"dict_gives_keys", dict({{s("b"), i(1)}, {s("a"), i(2)}}), none_, none_, none_, ok(list({s("b"), s("a")}))},
      {"set_gives_list", set({i(3), i(1), i(2)}), 1, none_, none_, ok(list({i(1), i(2)}))},
      {"empty_list_step_zero", list(), none_, none_, 0, err(PyErrorKind::Value, "slice step cannot be zero")},
      {"empty_list_reversed", list(), none_, none_, -1, ok(list())},
      {"int", i(5), none_, none_, none_, type_err("object is not iterable")},
      {"int_step_zero_is_not_iterable_first", i(5), none_, none_, 0, type_err("object is not iterable")},
  };
  for (const auto& c : cases) EXPECT_TRUE(matches(py_slice(c.sequence, c.start, c.stop, c.step), c.want)) << c.name;
}

TEST(PySubscriptTest, SliceMakesANewListOfTheSameElements) {
  Value inner = list();
  Value xs = list({inner});
  auto got = py_slice(xs, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(got);
  // Only the outer List is new; the check below shows that its element is still the very record
  // stored in xs.
  EXPECT_FALSE(same_record(*got, xs));
  EXPECT_TRUE(same_record(seq_record(*got).items[0], inner));
}

TEST(PySubscriptTest, Len) {
  // Text is measured in code points, so the six bytes of the accented hello count as 5, and a Dict
  // counts its pairs.
  const struct {
    const char* name;
    Value x;
    Expect want;
  } cases[] = {
      {"str_code_points", s("h\xC3\xA9llo"), ok(i(5))},
      {"empty_str", s(""), ok(i(0))},
      {"list", list({i(1), i(2)}), ok(i(2))},
      {"set", set({i(1), i(2), i(3)}), ok(i(3))},
      {"tuple", tuple(), ok(i(0))},
      {"dict", dict({{i(1), i(2)}}), ok(i(1))},
      {"int", i(5), type_err("object has no len()")},
      {"none", none(), type_err("object has no len()")},
      {"float", f(1.0), type_err("object has no len()")},
  };
  for (const auto& c : cases) EXPECT_TRUE(matches(py_len(c.x), c.want)) << c.name;
}

}  // namespace
}  // namespace subscript_test
}  // namespace qv::py
