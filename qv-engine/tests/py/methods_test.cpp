// Method dispatch: conjugate of the number kinds, the unknown-name failure of every kind, the shared
// argument readers, and the hand-over of Pattern, Match, Expr and Poly calls to their module entries.
#include "py/methods.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core_test_support.hpp"
#include "py/extension.hpp"

namespace qv::py {
namespace methods_test {
namespace {

using namespace qv::py::test;

// `want` holds either a value or a failure, so one table can mix answered calls and refused ones.
struct CallCase {
  const char* name;
  Value receiver;
  std::string method;
  std::vector<Value> args;
  Expect want;
};

// The full message is part of the expectation, because its prefix differs by the receiver's kind
// and shows which branch refused the name.
Expect unsupported(std::string message) { return err(PyErrorKind::Unsupported, std::move(message)); }

// Taking the array by reference lets N be deduced, so a table can grow without a count to keep in
// step.
template <std::size_t N>
void run_calls(const CallCase (&cases)[N]) {
  for (const auto& c : cases) {
    // The trace adds the case name to any failure reported in this round; without it, a failure
    // would show only this shared line.
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(matches(py_call_method(c.receiver, c.method, c.args), c.want));
  }
}

// The closure would return None if it were called. The "__call__" case expects a refusal instead,
// so calling through a method name must not reach it.
Value function() {
  return make_function([](std::span<const Value>) -> PyResult { return Value::none(); });
}

// Only the sign of the imaginary part is flipped, zero included: 1+0j gives an imaginary part of
// -0.0, which 0.0 - x would not produce. A Bool comes back as an Int, the other real kinds come
// back as they are, and extra arguments do not cause a failure.
TEST(MethodsTest, ConjugateOfNumbers) {
  const CallCase cases[] = {
      {"complex_flips_imaginary", c(3, 4), "conjugate", {}, ok(c(3, -4))},
      {"complex_zero_imaginary_becomes_negative_zero", c(1, 0.0), "conjugate", {}, ok(c(1, -0.0))},
      {"complex_negative_zero_becomes_zero", c(1, -0.0), "conjugate", {}, ok(c(1, 0.0))},
      {"true_gives_int_one", b(true), "conjugate", {}, ok(i(1))},
      {"false_gives_int_zero", b(false), "conjugate", {}, ok(i(0))},
      {"int_itself", i(-7), "conjugate", {}, ok(i(-7))},
      {"bigint_itself", pow2(70), "conjugate", {}, ok(pow2(70))},
      {"float_negative_zero_itself", f(-0.0), "conjugate", {}, ok(f(-0.0))},
      {"fraction_itself", frac(2, 3), "conjugate", {}, ok(frac(2, 3))},
      {"arguments_ignored", c(1, 2), "conjugate", {i(1), s("x")}, ok(c(1, -2))},
  };
  run_calls(cases);
}

// Here `conjugate` is called directly, not through py_call_method, and it must word its refusal as
// the dispatcher does for that kind: "str." for a Str, "method set." for a Set and "method ." for
// the rest.
TEST(MethodsTest, ConjugateOfOtherKindsFailsAsTheirUnknownName) {
  const struct {
    const char* name;
    Value receiver;
    std::string message;
  } cases[] = {
      {"str", s("a"), "str.conjugate"},
      {"none", none(), "method .conjugate"},
      {"tuple", tuple({i(1)}), "method .conjugate"},
      {"list", list({i(1)}), "method .conjugate"},
      {"set", set({i(1)}), "method set.conjugate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(matches(conjugate(c.receiver), unsupported(c.message)));
  }
  // The direct call gives the same answer for a Complex as the dispatched call in the test above.
  EXPECT_TRUE(matches(conjugate(c(3, 4)), ok(c(3, -4))));
}

// For a Set the arguments are checked for being iterable before the name is looked up. So "sort"
// with a list is an unknown name, while "sort" with 5 is a type error, and so is "frob" when only
// its second argument is 5. The other kinds go straight to the unknown name, and an empty name
// gives just "method .".
TEST(MethodsTest, NamesAKindDoesNotHave) {
  const CallCase cases[] = {
      {"int_real", i(1), "real", {}, unsupported("method .real")},
      {"float_is_integer", f(1.5), "is_integer", {}, unsupported("method .is_integer")},
      {"fraction_limit_denominator", frac(1, 3), "limit_denominator", {}, unsupported("method .limit_denominator")},
      {"none_anything", none(), "append", {i(1)}, unsupported("method .append")},
      {"tuple_count", tuple({i(1)}), "count", {i(1)}, unsupported("method .count")},
      {"function_call", function(), "__call__", {}, unsupported("method .__call__")},
      {"str_strip", s("a"), "strip", {}, unsupported("str.strip")},
      {"str_upper", s("a"), "upper", {}, unsupported("str.upper")},
      {"str_startswith", s("abc"), "startswith", {s("a")}, unsupported("str.startswith")},
      {"list_pop", list({i(1)}), "pop", {}, unsupported("method .pop")},
      {"list_copy", list({i(1)}), "copy", {}, unsupported("method .copy")},
      {"list_sort", list({i(1)}), "sort", {}, unsupported("method .sort")},
      {"list_clear", list({i(1)}), "clear", {}, unsupported("method .clear")},
      {"list_index", list({i(1)}), "index", {i(1)}, unsupported("method .index")},
      {"list_count", list({i(1)}), "count", {i(1)}, unsupported("method .count")},
      {"list_add_is_a_set_method", list({i(1)}), "add", {i(1)}, unsupported("method .add")},
      {"dict_keys", dict({{i(1), i(2)}}), "keys", {}, unsupported("method .keys")},
      {"dict_items", dict({{i(1), i(2)}}), "items", {}, unsupported("method .items")},
      {"dict_get", dict({{i(1), i(2)}}), "get", {i(1)}, unsupported("method .get")},
      {"names_are_case_sensitive", list({}), "Append", {i(1)}, unsupported("method .Append")},
      {"empty_name", list({}), "", {}, unsupported("method .")},
      {"set_name_with_iterable_argument", set({i(1)}), "sort", {list({i(1)})}, unsupported("method set.sort")},
      {"set_name_with_non_iterable_argument", set({i(1)}), "sort", {i(5)}, type_err("object is not iterable")},
      {"set_later_argument_not_iterable", set({}), "frob", {list({}), i(5)}, type_err("object is not iterable")},
      {"set_pop_with_non_iterable_argument", set({i(1)}), "pop", {i(5)}, type_err("object is not iterable")},
  };
  run_calls(cases);
}

TEST(MethodsTest, ArgumentReaders) {
  const std::vector<Value> args = {s("text"), i(5)};
  // With two arguments, index 1 is the last valid one and index 2 is the first that is missing.
  // The failure names the method passed in, so the caller must pass the name the script used.
  EXPECT_TRUE(matches(method_arg(args, 1, "append"), ok(i(5))));
  EXPECT_TRUE(matches(method_arg(args, 2, "append"), type_err("append() missing an argument")));
  EXPECT_TRUE(matches(method_arg({}, 0, "symmetric_difference"),
                      type_err("symmetric_difference() missing an argument")));
  // "text" is read at index 0 so that the record behind it can be compared with the original;
  // equal text alone would not show whether it is shared.
  PyResult kept = method_arg(args, 0, "x");
  ASSERT_TRUE(kept);
  EXPECT_TRUE(same_record(*kept, args[0]));  // a clone shares the record

  auto text = method_str_arg(args, 0);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "text");
  // An argument of the wrong kind and an absent one fail with different messages. Unlike
  // method_arg, this reader is not given a method name, so neither message contains one.
  EXPECT_EQ(method_str_arg(args, 1).error(), type_error("a str is required"));
  EXPECT_EQ(method_str_arg(args, 2).error(), type_error("missing argument"));
}

// ---- kinds that their own modules answer ----------------------------------------------------------

struct Opaque : ObjectRecord {};
// The record has no fields, so whatever the dispatcher answers for such a value can depend only on
// its kind, the method name and the arguments.
Value object_of(ValueKind kind) { return adopt_object(kind, std::make_unique<Opaque>()); }

// Entries are indexed from Pattern, which is 0, so the kind must not come before Pattern in the
// enum.
std::size_t entry_index(ValueKind kind) {
  return static_cast<std::size_t>(kind) - static_cast<std::size_t>(ValueKind::Pattern);
}

// A stand-in module entry: answers "search" and "groups" with the argument count, "degree" with a
// failure of its own, and declines every other name.
std::optional<PyResult> fake_entry(const Value&, std::string_view name, std::span<const Value> args) {
  // Answering with the argument count lets a test see that the whole argument span arrived, not
  // only the arguments the dispatcher checks itself.
  if (name == "search" || name == "groups") return PyResult(Value::int64(static_cast<std::int64_t>(args.size())));
  // The failure sits inside a filled optional, so it counts as an answer and the dispatcher must
  // not put its own message in its place.
  if (name == "degree")
    return PyResult(std::unexpected(unsupported_error("method .degree of a polynomial with irrational coefficients")));
  // An empty optional means the name is not known here, which leaves the dispatcher to word the
  // refusal.
  return std::nullopt;
}

// Only the method table is saved and restored, as these tests change nothing else in the global
// extension paths.
class ObjectMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = extension_paths().object_method; }
  void TearDown() override { extension_paths().object_method = saved_; }
  // One fake serves all four kinds, so any difference in the results comes from the dispatcher.
  // Mpf gets no entry.
  static void install_everywhere() {
    for (ValueKind k : {ValueKind::Pattern, ValueKind::Match, ValueKind::Expr, ValueKind::Poly})
      extension_paths().object_method[entry_index(k)] = fake_entry;
  }

 private:
  // Taking the type from the member itself keeps the saved copy in step if the table changes its
  // size or element type.
  decltype(ExtensionPaths::object_method) saved_{};
};

TEST_F(ObjectMethodsTest, WithoutModuleEntries) {
  // Clears whatever entries are installed, so the cases see only the dispatcher's own answers.
  // TearDown puts the entries back.
  extension_paths().object_method = {};
  // The Pattern search methods check their text argument first: none gives "search()", and 5 gives
  // "a str is required". Only a call with a proper text gets as far as the "re.search" refusal.
  // Each kind has a prefix of its own, and the Poly names of two and nineteen letters both appear
  // whole in the message.
  const CallCase cases[] = {
      {"search_without_text", object_of(ValueKind::Pattern), "search", {}, type_err("search()")},
      {"fullmatch_without_text", object_of(ValueKind::Pattern), "fullmatch", {}, type_err("fullmatch()")},
      {"findall_of_int", object_of(ValueKind::Pattern), "findall", {i(5)}, type_err("a str is required")},
      {"pattern_match_is_not_a_method", object_of(ValueKind::Pattern), "match", {s("a")}, unsupported("re.match")},
      {"pattern_search_declined", object_of(ValueKind::Pattern), "search", {s("a")}, unsupported("re.search")},
      {"match_groups", object_of(ValueKind::Match), "groups", {}, unsupported("Match.groups")},
      {"expr_expand", object_of(ValueKind::Expr), "expand", {}, unsupported("expression method .expand")},
      {"poly_short_name", object_of(ValueKind::Poly), "ab", {}, unsupported("polynomial method .ab")},
      {"poly_long_name", object_of(ValueKind::Poly), "as_coefficient_list", {},
       unsupported("polynomial method .as_coefficient_list")},
      {"mpf_has_no_methods", object_of(ValueKind::Mpf), "conjugate", {}, unsupported("method .conjugate")},
  };
  run_calls(cases);
}

TEST_F(ObjectMethodsTest, ThroughModuleEntries) {
  // Must come before the calls, since SetUp only saves the table and installs nothing.
  install_everywhere();
  // "search" with a text and 9 returns 2, so the extra argument is passed on unchecked. A Float in
  // place of the text still fails before the entry can answer. The "degree" failure arrives word
  // for word, while declined names get the same messages as with no entry installed.
  const CallCase cases[] = {
      {"search_answered", object_of(ValueKind::Pattern), "search", {s("a"), i(9)}, ok(i(2))},
      {"search_text_still_checked", object_of(ValueKind::Pattern), "search", {f(1)}, type_err("a str is required")},
      {"pattern_declined_name", object_of(ValueKind::Pattern), "match", {s("a")}, unsupported("re.match")},
      {"match_answered", object_of(ValueKind::Match), "groups", {}, ok(i(0))},
      {"match_declined_name", object_of(ValueKind::Match), "span", {}, unsupported("Match.span")},
      {"expr_declined_name", object_of(ValueKind::Expr), "subs", {}, unsupported("expression method .subs")},
      {"poly_own_failure_passes_through", object_of(ValueKind::Poly), "degree", {},
       unsupported("method .degree of a polynomial with irrational coefficients")},
      {"poly_declined_name", object_of(ValueKind::Poly), "roots", {}, unsupported("polynomial method .roots")},
  };
  run_calls(cases);
}

}  // namespace
}  // namespace methods_test
}  // namespace qv::py
