// Values and records: aliasing of the mutable kinds, reference counts, the release of nested
// containers (order, shared inner records, depth), empty texts, type names and error reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core_test_support.hpp"
#include "py/arith.hpp"

namespace qv::py {
namespace value_test {
namespace {

using namespace test;

// A Function value whose captured data writes its name into a log when the closure is released.
struct DropProbe {
  // Not owned, so the log must outlive the closure. Null marks a probe that has been moved from
  // and must stay silent.
  std::vector<std::string>* log;
  std::string name;
  DropProbe(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  // Clearing the source pointer leaves one live probe per name; otherwise each move on the way
  // into the closure would write an extra entry when the emptied probe is destroyed.
  DropProbe(DropProbe&& o) noexcept : log(std::exchange(o.log, nullptr)), name(std::move(o.name)) {}
  // A copy would log the same name twice. This also makes the closure move-only, so make_function
  // has to accept callables that cannot be copied.
  DropProbe(const DropProbe&) = delete;
  ~DropProbe() {
    if (log) log->push_back(name);
  }
};
Value probe(std::vector<std::string>& log, std::string name) {
  // The returned value is of no interest: these tests never call the function and only watch when
  // its captured probe is destroyed.
  return make_function([p = DropProbe(&log, std::move(name))](std::span<const Value>) -> PyResult { return Value(); });
}

TEST(Value, CopiesOfMutableKindsAreAliases) {
  struct Case {
    const char* name;
    std::function<Value()> make;
    std::function<void(const Value&)> mutate;
    std::function<std::size_t(const Value&)> size;
  };
  // Each row starts with one entry and mutate adds a second, so a size of 2 read through first
  // proves that the change made through second reached the same record.
  const Case cases[] = {
      {"list", [] { return list({i(1)}); }, [](const Value& v) { append(v, i(2)); },
       [](const Value& v) { return seq_record(v).items.size(); }},
      {"set", [] { return set({i(1)}); }, [](const Value& v) { append(v, i(2)); },
       [](const Value& v) { return seq_record(v).items.size(); }},
      {"dict", [] { return dict({{i(1), i(2)}}); }, [](const Value& v) { dict_put(v, i(3), i(4)); },
       [](const Value& v) { return dict_record(v).items.size(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value first = c.make();
    Value second = py_clone(first);
    EXPECT_TRUE(same_record(first, second));
    EXPECT_EQ(first.header()->strong, 2u);
    c.mutate(second);
    EXPECT_EQ(c.size(first), 2u);
    EXPECT_TRUE(py_eq(first, second));
    py_drop(std::move(second));
    EXPECT_EQ(first.header()->strong, 1u);
  }
}

TEST(Value, CloneAddsOneReferenceToEverySharedKind) {
  // Declared before the table so that it is destroyed after it; the probe writes here when the
  // table releases its Function.
  std::vector<std::string> log;
  const std::pair<const char*, Value> cases[] = {
      {"BigInt", pow2(64)},       {"Fraction", frac(1, 3)}, {"Str", s("abc")},          {"empty Str", s("")},
      {"List", list({i(1)})},     {"Tuple", tuple({i(1)})}, {"Dict", dict()},           {"Set", set()},
      {"Function", probe(log, "f")},
  };
  for (const auto& [name, v] : cases) {
    SCOPED_TRACE(name);
    // Counts are compared with this reading, so the test does not depend on how many references a
    // record starts with.
    std::uint64_t before = v.header()->strong;
    {
      Value copy = py_clone(v);
      EXPECT_TRUE(same_record(copy, v));
      EXPECT_EQ(copy.second_word(), v.second_word());  // a Str copies its length too
      EXPECT_EQ(v.header()->strong, before + 1);
    }
    EXPECT_EQ(v.header()->strong, before);
  }
  // The copy of the Function is gone by now, but the table still holds the original, so its
  // captured probe must not have been released.
  EXPECT_TRUE(log.empty());
}

TEST(Value, ReleasingAListOfListsFreesOnlyUnownedInnerLists) {
  std::vector<std::string> log;
  Value kept = list({probe(log, "kept")});
  // The kept List now has two owners and the second inner List only one. Dropping outer takes the
  // first from 2 to 1 and the second to 0, so only private is logged.
  Value outer = list({kept, list({probe(log, "private")})});
  EXPECT_EQ(kept.header()->strong, 2u);
  py_drop(std::move(outer));
  EXPECT_EQ(log, std::vector<std::string>{"private"});
  EXPECT_EQ(kept.header()->strong, 1u);
  ASSERT_EQ(seq_record(kept).items.size(), 1u);
  EXPECT_TRUE(seq_record(kept).items[0].is(ValueKind::Function));
}

// Contents are released first to last, a dict's pairs key before value, and a nested container's
// contents when that container is reached, as a recursive release would.
TEST(Value, ContainersReleaseTheirContentsInOrder) {
  std::vector<std::string> log;
  {
    // Temporaries made here end with the full expression, leaving outer as the sole owner. The
    // closing brace of the block then triggers the whole release, and the log outside it survives
    // to be read.
    Value outer = list({
        list({probe(log, "a"), list({probe(log, "b")})}),
        probe(log, "c"),
        dict({{probe(log, "d"), probe(log, "e")}, {probe(log, "f"), set({probe(log, "g")})}}),
        tuple({probe(log, "h")}),
    });
  }
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
}

// Releasing a deeply nested container must not recurse once per level.
TEST(Value, ReleasingAMillionDeepNestingDoesNotOverflowTheStack) {
  // At this depth even a few dozen bytes of stack per level would exceed the usual limit of a few
  // megabytes.
  constexpr int kDepth = 1'000'000;
  struct Case {
    const char* name;
    std::function<Value(Value)> wrap;
  };
  // The last row nests two containers per step, so it reaches two million levels and also covers a
  // release that alternates between kinds.
  const Case cases[] = {
      {"list", [](Value v) { return make_list({std::move(v)}); }},
      {"tuple", [](Value v) { return make_tuple({std::move(v)}); }},
      {"dict value", [](Value v) { return make_dict({{i(0), std::move(v)}}); }},
      {"set", [](Value v) { return make_set({std::move(v)}); }},
      {"list and tuple", [](Value v) { return make_list({make_tuple({std::move(v)})}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    Value v = probe(log, "innermost");
    // Moving v leaves each level owned only by the one around it, so a single drop at the top has
    // to free the whole chain.
    for (int depth = 0; depth < kDepth; ++depth) v = c.wrap(std::move(v));
    py_drop(std::move(v));
    EXPECT_EQ(log, std::vector<std::string>{"innermost"});
  }
}

TEST(Value, EmptyStrIsAValidText) {
  Value e = s("");
  ASSERT_TRUE(e.is(ValueKind::Str));
  // For a Str the second word holds the length, which is how empty text is told apart without
  // reading any bytes.
  EXPECT_EQ(e.second_word(), 0u);
  EXPECT_EQ(str_view(e), "");
  EXPECT_FALSE(py_truthy(e));
  EXPECT_TRUE(py_eq(e, s("")));
  EXPECT_FALSE(py_eq(e, s(" ")));
  auto sum = py_add(e, e);
  ASSERT_TRUE(sum);
  EXPECT_EQ(str_view(*sum), "");
  // Adding two empty texts still makes a new record instead of handing back an operand.
  EXPECT_FALSE(same_record(*sum, e));
}

TEST(Value, TypeNames) {
  // Int and BigInt share the name int, so the split between small and big integers does not show
  // in type names.
  const std::pair<ValueKind, std::string_view> cases[] = {
      {ValueKind::None, "NoneType"}, {ValueKind::Bool, "bool"},         {ValueKind::Int, "int"},
      {ValueKind::BigInt, "int"},    {ValueKind::Float, "float"},       {ValueKind::Complex, "complex"},
      {ValueKind::Fraction, "Fraction"}, {ValueKind::Str, "str"},       {ValueKind::List, "list"},
      {ValueKind::Tuple, "tuple"},   {ValueKind::Dict, "dict"},         {ValueKind::Set, "set"},
      {ValueKind::Function, "function"}, {ValueKind::Pattern, "re.Pattern"}, {ValueKind::Match, "re.Match"},
      {ValueKind::Expr, "Expr"},     {ValueKind::Poly, "Poly"},         {ValueKind::Mpf, "mpf"},
  };
  for (const auto& [kind, name] : cases) EXPECT_EQ(py_type_name(kind), name) << static_cast<int>(kind);
  // The tags keep their fixed numbering.
  EXPECT_EQ(static_cast<int>(ValueKind::Mpf), 17);
  EXPECT_EQ(static_cast<int>(ValueKind::Fraction), 6);
}

// A Fraction result stays a Fraction when it is whole, on the small and on the big path.
TEST(Value, WholeFractionSumsStayFractions) {
  Mpz big_den = mpz_pow2(100);
  struct Case {
    const char* name;
    Value a, b;
    Value want;
  };
  // In the first row 3/2 + 1/2 gives 4/2, reduced to 2/1 and not turned into an Int. In the last,
  // (2^100 + 1) and (2^100 - 1) over 2^100 add up to 2^101 over 2^100, so operands too large for
  // 64 bits must reduce to the same small 2/1.
  const Case cases[] = {
      {"3/2 + 1/2", frac(3, 2), frac(1, 2), frac(2, 1)},
      {"-1/3 + 1/3", frac(-1, 3), frac(1, 3), frac(0, 1)},
      {"big parts", frac(mpz_pow2(100, 1), big_den), frac(mpz_pow2(100, -1), big_den), frac(2, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = py_add(c.a, c.b);
    EXPECT_TRUE(matches(r, ok(c.want)));
  }
}

TEST(Value, ErrorReports) {
  // The report is the kind's name, followed by the message in parentheses when there is one; kinds
  // built without a message, such as Index, show no parentheses.
  const std::pair<PyError, std::string_view> cases[] = {
      {unsupported_error("work limit"), "Unsupported(work limit)"},
      {zero_division_error(), "ZeroDivision"},
      {overflow_error(), "Overflow"},
      {index_error(), "Index"},
      {type_error("a number is required"), "Type(a number is required)"},
      {other_error("NameError"), "Other(NameError)"},
      {value_error("x"), "Value(x)"},
      {key_error("k"), "Key(k)"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(py_error_report(error), text);
}

}  // namespace
}  // namespace value_test
}  // namespace qv::py
