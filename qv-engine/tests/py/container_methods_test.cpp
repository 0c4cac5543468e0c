// The methods of List, Dict and Set: results and the receiver afterwards (unchanged on failure),
// changes seen through aliases, arguments that are the receiver itself, borrows released after every
// call, and the Set's materialisation of its arguments before the name is matched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_support.hpp"
#include "py/methods.hpp"

namespace qv::py {
namespace container_methods_test {
namespace {

using namespace qv::py::test;

// One row is one call. A row whose call must fail repeats the receiver's starting content in
// after, so a method that changes part of the receiver before it reports its error does not pass.
struct MutationCase {
  const char* name;
  // The call changes this record in place although run_cases sees the row as const, because a
  // copied Value still refers to the same record. Each row therefore builds its own receiver, and
  // a table can be run once.
  Value receiver;
  std::string method;
  std::vector<Value> args;
  Expect want;
  Value after;  // the receiver after the call
};

// In these tables this error stands for input the engine declines as such: an index beyond 64
// bits, dict.update with a list of pairs, or a method name that Dict or Set does not offer.
Expect unsupported(std::string message) { return err(PyErrorKind::Unsupported, std::move(message)); }
const Expect kNone = ok(none());
const Expect kNotIterable = type_err("object is not iterable");

// A Dict keeps its borrow count in its own record type, while List and Set share the sequence
// record. The else branch takes whatever is not a Dict, so check that a new receiver kind has a
// sequence record before giving it a table here.
std::int64_t borrow_of(const Value& v) {
  return v.is(ValueKind::Dict) ? dict_record(v).borrow : seq_record(v).borrow;
}

// The array is taken by reference so that N is deduced and the loop works on the caller's rows.
// For the popleft row the call on [7, 8] must return 7, and c.receiver must then read [8].
template <std::size_t N>
void run_cases(const MutationCase (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT rather than ASSERT lets the checks on the receiver and the remaining rows run after a
    // mismatch.
    EXPECT_TRUE(matches(py_call_method(c.receiver, c.method, c.args), c.want));
    // py_eq would be too weak here: it holds 1 and 1.0 equal, so it could not tell which of the
    // two stayed in the add_equal_across_kinds_keeps_first row.
    EXPECT_TRUE(identical(c.receiver, c.after)) << "receiver is " << describe(c.receiver);
    // Read after failing calls too, so an error path that returns while still holding its borrow
    // shows up.
    EXPECT_EQ(borrow_of(c.receiver), 0);
  }
}

// List also answers to discard, update and popleft, which a Python list lacks. Its update appends
// just the items that have no equal in the list yet: [1, 2] with (2, 3, 3) gains a single 3. The
// difference between remove and discard is that an absent item is a Value error for the first and
// no error for the second.
TEST(ListMethodsTest, Bodies) {
  // An insert index below zero has the length added and is then clamped to the list. With [1, 2,
  // 3], -1 becomes 2 and gives [1, 2, 9, 3]; -10 becomes -7 and is clamped to 0; 10 is clamped to
  // 3. INT64_MIN stays negative after the addition and also lands at the front. True counts as
  // index 1, while 2.0 is a type error.
  const MutationCase cases[] = {
      {"append", list({i(1)}), "append", {i(2)}, kNone, list({i(1), i(2)})},
      {"append_missing", list({i(1)}), "append", {}, type_err("append() missing an argument"), list({i(1)})},
      {"extend_tuple", list({i(1)}), "extend", {tuple({i(2), i(3)})}, kNone, list({i(1), i(2), i(3)})},
      {"extend_str_characters", list({}), "extend", {s("a\xC3\xA9")}, kNone, list({s("a"), s("\xC3\xA9")})},
      {"extend_dict_keys", list({}), "extend", {dict({{i(1), s("x")}})}, kNone, list({i(1)})},
      {"extend_not_iterable", list({i(1)}), "extend", {i(5)}, kNotIterable, list({i(1)})},
      {"extend_missing", list({i(1)}), "extend", {}, type_err("extend() missing an argument"), list({i(1)})},
      {"insert_middle", list({i(1), i(2), i(3)}), "insert", {i(1), i(9)}, kNone, list({i(1), i(9), i(2), i(3)})},
      {"insert_negative", list({i(1), i(2), i(3)}), "insert", {i(-1), i(9)}, kNone, list({i(1), i(2), i(9), i(3)})},
      {"insert_far_negative", list({i(1), i(2), i(3)}), "insert", {i(-10), i(9)}, kNone,
       list({i(9), i(1), i(2), i(3)})},
      {"insert_far_positive", list({i(1), i(2), i(3)}), "insert", {i(10), i(9)}, kNone,
       list({i(1), i(2), i(3), i(9)})},
      {"insert_int64_min", list({i(1)}), "insert", {i(INT64_MIN), i(9)}, kNone, list({i(9), i(1)})},
      {"insert_into_empty", list({}), "insert", {i(-1), i(9)}, kNone, list({i(9)})},
      {"insert_at_true", list({i(1), i(2), i(3)}), "insert", {b(true), i(9)}, kNone, list({i(1), i(9), i(2), i(3)})},
      {"insert_at_float", list({i(1)}), "insert", {f(2.0), i(9)}, type_err("an integer is required"), list({i(1)})},
      {"insert_at_bigint", list({i(1)}), "insert", {pow2(64), i(9)}, unsupported("an integer beyond 64 bits"),
       list({i(1)})},
      {"insert_index_only", list({i(1)}), "insert", {i(0)}, type_err("insert() missing an argument"), list({i(1)})},
      {"insert_nothing", list({i(1)}), "insert", {}, type_err("insert() missing an argument"), list({i(1)})},
      {"remove_first_equal", list({i(1), i(2), i(3), i(2)}), "remove", {i(2)}, kNone, list({i(1), i(3), i(2)})},
      {"remove_absent", list({i(1)}), "remove", {i(5)}, err(PyErrorKind::Value, "list.remove(x): x not in list"),
       list({i(1)})},
      {"remove_equal_across_kinds", list({i(1)}), "remove", {f(1.0)}, kNone, list({})},
      {"remove_missing", list({i(1)}), "remove", {}, type_err("remove() missing an argument"), list({i(1)})},
      {"discard_absent", list({i(1)}), "discard", {i(5)}, kNone, list({i(1)})},
      {"discard_first_equal", list({i(2), i(1), i(2)}), "discard", {i(2)}, kNone, list({i(1), i(2)})},
      {"update_adds_absent_once", list({i(1), i(2)}), "update", {tuple({i(2), i(3), i(3)})}, kNone,
       list({i(1), i(2), i(3)})},
      {"update_not_iterable", list({i(1)}), "update", {i(5)}, kNotIterable, list({i(1)})},
      {"popleft", list({i(7), i(8)}), "popleft", {}, ok(i(7)), list({i(8)})},
      {"popleft_empty", list({}), "popleft", {}, err(PyErrorKind::Index), list({})},
      {"reverse_odd", list({i(1), i(2), i(3)}), "reverse", {}, kNone, list({i(3), i(2), i(1)})},
      {"reverse_even", list({i(1), i(2)}), "reverse", {}, kNone, list({i(2), i(1)})},
      {"reverse_empty", list({}), "reverse", {}, kNone, list({})},
      {"extra_arguments_ignored", list({}), "append", {i(1), i(2)}, kNone, list({i(1)})},
  };
  run_cases(cases);
}

TEST(ListMethodsTest, ChangesShowThroughEveryAlias) {
  const Value xs = list({i(1)});
  const Value alias = xs;
  // The tuple holds the same record as xs, so a change must also show inside a container that was
  // built before it.
  const Value holder = tuple({xs});
  ASSERT_TRUE(py_call_method(alias, "append", std::vector<Value>{i(2)}));
  EXPECT_TRUE(identical(xs, list({i(1), i(2)})));
  EXPECT_TRUE(identical(tuple_items(holder)[0], list({i(1), i(2)})));
}

// Here a method reads its argument from the very record it is changing. The expected results are
// those of an argument read as it stood when the call began.
TEST(ListMethodsTest, ArgumentIsTheReceiver) {
  {
    const Value xs = list({i(1), i(2)});
    // A loop that appended while walking the live list would find a new item after each step and
    // not end. The two items present at the start are added once, which gives four.
    ASSERT_TRUE(py_call_method(xs, "extend", std::vector<Value>{xs}));
    EXPECT_TRUE(identical(xs, list({i(1), i(2), i(1), i(2)})));
  }
  {
    const Value xs = list({i(1), i(2)});
    // Each item already has an equal in the list, so nothing is appended.
    ASSERT_TRUE(py_call_method(xs, "update", std::vector<Value>{xs}));
    EXPECT_TRUE(identical(xs, list({i(1), i(2)})));
  }
  {
    const Value xs = list({i(1)});
    ASSERT_TRUE(py_call_method(xs, "append", std::vector<Value>{xs}));
    ASSERT_EQ(seq_record(xs).items.size(), 2u);
    // The list now contains itself, so no finite literal can describe it. Record identity is
    // checked instead, which also shows that the list was stored by reference and not as a copy.
    EXPECT_TRUE(same_record(seq_record(xs).items[1], xs));
    seq_record(xs).items.pop_back();  // break the cycle so the test does not leak
  }
  {
    const Value xs = list({i(1)});
    ASSERT_TRUE(py_call_method(xs, "insert", std::vector<Value>{i(0), xs}));
    EXPECT_TRUE(same_record(seq_record(xs).items[0], xs));
    // The self-reference sits at index 0 this time, so it is taken from the front to break the
    // cycle.
    seq_record(xs).items.erase(seq_record(xs).items.begin());
  }
  {
    const Value inner = list({i(1)});
    const Value xs = list({i(0), inner});
    // The argument is an item of the receiver rather than the receiver. The first item, 0, is
    // unequal to [1], so the search goes on to index 1 and removes the item there.
    ASSERT_TRUE(py_call_method(xs, "remove", std::vector<Value>{inner}));
    EXPECT_TRUE(identical(xs, list({i(0)})));
  }
}

TEST(DictMethodsTest, Bodies) {
  // An equal key keeps the stored key and takes the new value: {1: "a"} updated with {1.0: "b", 2:
  // "c"} becomes {1: "b", 2: "c"}, with the new key at the end. The values method returns a List
  // in key order.
  const MutationCase cases[] = {
      {"values", dict({{s("a"), i(1)}, {s("b"), i(2)}}), "values", {}, ok(list({i(1), i(2)})),
       dict({{s("a"), i(1)}, {s("b"), i(2)}})},
      {"values_of_empty", dict({}), "values", {}, ok(list({})), dict({})},
      {"update_first_key_stays", dict({{i(1), s("a")}}), "update", {dict({{f(1.0), s("b")}, {i(2), s("c")}})}, kNone,
       dict({{i(1), s("b")}, {i(2), s("c")}})},
      {"update_with_empty", dict({{i(1), s("a")}}), "update", {dict({})}, kNone, dict({{i(1), s("a")}})},
      {"update_with_list_of_pairs", dict({}), "update", {list({tuple({i(1), i(2)})})},
       unsupported("dict.update with a non-dict"), dict({})},
      {"update_missing", dict({}), "update", {}, type_err("update() missing an argument"), dict({})},
      {"keys_is_not_a_method", dict({}), "keys", {}, unsupported("method .keys"), dict({})},
  };
  run_cases(cases);
}

TEST(DictMethodsTest, ValuesIsASnapshotAndSelfUpdateKeepsTheDict) {
  const Value d = dict({{i(1), s("a")}, {i(2), s("b")}});
  PyResult values = py_call_method(d, "values", {});
  // The result is dereferenced further down, so the test has to stop here if the call failed.
  ASSERT_TRUE(values);
  ASSERT_TRUE(py_call_method(d, "update", std::vector<Value>{dict({{i(3), s("c")}})}));
  // The third entry was added after values was taken, so a list that still has two items proves it
  // is a copy and not a live view.
  EXPECT_TRUE(identical(*values, list({s("a"), s("b")})));

  // Each key is found already present, so no entry is added while the same dict is being read, and
  // the order stays as it was.
  ASSERT_TRUE(py_call_method(d, "update", std::vector<Value>{d}));
  EXPECT_TRUE(identical(d, dict({{i(1), s("a")}, {i(2), s("b")}, {i(3), s("c")}})));
  EXPECT_EQ(dict_record(d).borrow, 0);
}

// A Set built by adding in the given order (make_set keeps the order it is given).
Value set_of(std::initializer_list<Value> items) { return set(items); }

TEST(SetMethodsTest, Bodies) {
  // The rows with 5 show the order of the checks. add, remove and discard take it as an item, but
  // for pop, and even for the unknown name sort, it fails as not iterable before the name matters.
  // For the same reason update with [3] and 5 leaves the set unchanged: the bad second argument is
  // found before 3 is added. Key errors carry the item's repr, so 5 stays bare while 'x' keeps its
  // quotes. symmetric_difference must count a repeated 3 once, since toggling it twice would lose
  // it.
  const MutationCase cases[] = {
      {"add_present", set_of({i(1), i(2)}), "add", {i(2)}, kNone, set_of({i(1), i(2)})},
      {"add_equal_across_kinds_keeps_first", set_of({i(1)}), "add", {f(1.0)}, kNone, set_of({i(1)})},
      {"add_absent", set_of({i(1), i(2)}), "add", {i(3)}, kNone, set_of({i(1), i(2), i(3)})},
      {"add_takes_any_item", set_of({}), "add", {i(5), i(6)}, kNone, set_of({i(5)})},
      {"add_missing", set_of({}), "add", {}, type_err("add() missing an argument"), set_of({})},
      {"remove_present", set_of({i(1), i(2)}), "remove", {i(1)}, kNone, set_of({i(2)})},
      {"remove_absent_int", set_of({i(1), i(2)}), "remove", {i(5)}, err(PyErrorKind::Key, "5"), set_of({i(1), i(2)})},
      {"remove_absent_text", set_of({i(1)}), "remove", {s("x")}, err(PyErrorKind::Key, "'x'"), set_of({i(1)})},
      {"remove_missing", set_of({i(1)}), "remove", {}, type_err("remove() missing an argument"), set_of({i(1)})},
      {"discard_absent", set_of({i(1), i(2)}), "discard", {i(5)}, kNone, set_of({i(1), i(2)})},
      {"discard_present", set_of({i(1), i(2)}), "discard", {f(2.0)}, kNone, set_of({i(1)})},
      {"discard_missing", set_of({}), "discard", {}, type_err("discard() missing an argument"), set_of({})},
      {"pop_first_added", set_of({i(3), i(1), i(2)}), "pop", {}, ok(i(3)), set_of({i(1), i(2)})},
      {"pop_empty", set_of({}), "pop", {}, err(PyErrorKind::Key, "'pop from an empty set'"), set_of({})},
      {"pop_with_non_iterable", set_of({i(1)}), "pop", {i(5)}, kNotIterable, set_of({i(1)})},
      {"copy", set_of({i(1), i(2)}), "copy", {}, ok(set_of({i(1), i(2)})), set_of({i(1), i(2)})},
      {"clear", set_of({i(1), i(2)}), "clear", {}, kNone, set_of({})},
      {"union_in_order", set_of({i(1), i(2)}), "union", {list({i(2), i(3)}), tuple({i(4), i(1)})},
       ok(set_of({i(1), i(2), i(3), i(4)})), set_of({i(1), i(2)})},
      {"union_of_nothing", set_of({i(1)}), "union", {}, ok(set_of({i(1)})), set_of({i(1)})},
      {"union_repeats_inside_argument", set_of({}), "union", {list({i(2), i(2), f(2.0)})}, ok(set_of({i(2)})),
       set_of({})},
      {"update", set_of({i(1), i(2)}), "update", {list({i(2), i(3)}), s("a")}, kNone,
       set_of({i(1), i(2), i(3), s("a")})},
      {"update_second_argument_not_iterable", set_of({i(1)}), "update", {list({i(3)}), i(5)}, kNotIterable,
       set_of({i(1)})},
      {"intersection", set_of({i(1), i(2), i(3)}), "intersection", {list({i(2), i(3)}), list({i(3)})},
       ok(set_of({i(3)})), set_of({i(1), i(2), i(3)})},
      {"intersection_of_nothing", set_of({i(1), i(2)}), "intersection", {}, ok(set_of({i(1), i(2)})),
       set_of({i(1), i(2)})},
      {"intersection_update", set_of({i(1), i(2), i(3)}), "intersection_update", {tuple({i(3), i(1)})}, kNone,
       set_of({i(1), i(3)})},
      {"difference", set_of({i(1), i(2), i(3)}), "difference", {list({i(1)}), list({i(2)})}, ok(set_of({i(3)})),
       set_of({i(1), i(2), i(3)})},
      {"difference_update", set_of({i(1), i(2), i(3)}), "difference_update", {list({f(2.0)})}, kNone,
       set_of({i(1), i(3)})},
      {"symmetric_difference", set_of({i(1), i(2)}), "symmetric_difference", {list({i(2), i(3), i(3)})},
       ok(set_of({i(1), i(3)})), set_of({i(1), i(2)})},
      {"symmetric_difference_missing", set_of({i(1)}), "symmetric_difference", {},
       type_err("symmetric_difference() missing an argument"), set_of({i(1)})},
      {"issubset_first_argument_only", set_of({i(1), i(2)}), "issubset", {list({i(1), i(2), i(3)}), list({})},
       ok(b(true)), set_of({i(1), i(2)})},
      {"issubset_false", set_of({i(1), i(4)}), "issubset", {list({i(1), i(2)})}, ok(b(false)), set_of({i(1), i(4)})},
      {"issubset_missing", set_of({i(1)}), "issubset", {}, type_err("issubset() missing an argument"), set_of({i(1)})},
      {"isdisjoint_true", set_of({i(1), i(2)}), "isdisjoint", {list({i(3)})}, ok(b(true)), set_of({i(1), i(2)})},
      {"isdisjoint_false", set_of({i(1), i(2)}), "isdisjoint", {list({f(2.0)})}, ok(b(false)), set_of({i(1), i(2)})},
      {"isdisjoint_missing", set_of({}), "isdisjoint", {}, type_err("isdisjoint() missing an argument"), set_of({})},
      {"issuperset_of_empty", set_of({i(1), i(2)}), "issuperset", {list({})}, ok(b(true)), set_of({i(1), i(2)})},
      {"issuperset_false", set_of({i(1), i(2)}), "issuperset", {list({i(3)})}, ok(b(false)), set_of({i(1), i(2)})},
      {"issuperset_missing", set_of({}), "issuperset", {}, type_err("issuperset() missing an argument"), set_of({})},
      {"unknown_name_after_iterable_arguments", set_of({i(1)}), "sort", {list({i(1)})}, unsupported("method set.sort"),
       set_of({i(1)})},
      {"unknown_name_with_non_iterable", set_of({i(1)}), "sort", {i(5)}, kNotIterable, set_of({i(1)})},
  };
  run_cases(cases);
}

TEST(SetMethodsTest, ChangesKeepTheRecordAndShowThroughAliases) {
  const Value a = set_of({i(1), i(2)});
  const Value alias = a;
  // With [1, 3] as the argument, {1, 2} becomes {1, 2, 3}, then {1, 3}, then empty. The order
  // matters, as each method starts from what the one before left. clear has no use for the
  // argument but accepts it, because it is iterable.
  for (const char* method : {"update", "intersection_update", "difference_update", "clear"}) {
    SCOPED_TRACE(method);
    ASSERT_TRUE(py_call_method(alias, method, std::vector<Value>{list({i(1), i(3)})}));
    EXPECT_TRUE(same_record(a, alias));
  }
  // All the calls went through alias, so reading the result through a shows that they reached the
  // shared record.
  EXPECT_TRUE(identical(a, set_of({})));
  PyResult copy = py_call_method(a, "copy", {});
  ASSERT_TRUE(copy);
  EXPECT_FALSE(same_record(*copy, a));
}

TEST(SetMethodsTest, ArgumentIsTheReceiver) {
  // The receiver is not part of the row, because the same Value must also be passed as the
  // argument. A MutationCase row builds the two separately, so run_cases does not fit.
  const struct {
    const char* name;
    std::string method;
    Expect want;
    Value after;
  } cases[] = {
      {"update", "update", kNone, set_of({i(1), i(2)})},
      {"union", "union", ok(set_of({i(1), i(2)})), set_of({i(1), i(2)})},
      {"intersection_update", "intersection_update", kNone, set_of({i(1), i(2)})},
      {"difference_update", "difference_update", kNone, set_of({})},
      {"symmetric_difference", "symmetric_difference", ok(set_of({})), set_of({i(1), i(2)})},
      {"issubset", "issubset", ok(b(true)), set_of({i(1), i(2)})},
      {"isdisjoint", "isdisjoint", ok(b(false)), set_of({i(1), i(2)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each row, since difference_update empties it.
    const Value a = set_of({i(1), i(2)});
    // difference_update is the row most at risk: removing items while walking the same set could
    // skip some, yet the result must be empty.
    EXPECT_TRUE(matches(py_call_method(a, c.method, std::vector<Value>{a}), c.want));
    EXPECT_TRUE(identical(a, c.after));
    EXPECT_EQ(seq_record(a).borrow, 0);
  }
  const Value a = set_of({i(1)});
  // A Python set is unhashable and could not be added to a set. Here it is accepted as an ordinary
  // item, placed after 1.
  ASSERT_TRUE(py_call_method(a, "add", std::vector<Value>{a}));
  // Stops the test before items[1] is read if the set was not added.
  ASSERT_EQ(seq_record(a).items.size(), 2u);
  EXPECT_TRUE(same_record(seq_record(a).items[1], a));
  seq_record(a).items.pop_back();  // break the cycle so the test does not leak
}

}  // namespace
}  // namespace container_methods_test
}  // namespace qv::py
