// Iteration (a List live, everything else over a snapshot), collection by kind, calls through
// Function values built with make_function, and the variable cells that closures share.
#include <gtest/gtest.h>

#include <functional>

#include "core_test_support.hpp"
#include "py/arith.hpp"
#include "py/iter.hpp"

namespace qv::py {
namespace iter_test {
namespace {

using namespace test;

// Runs a for-loop over `iterable`, calling `body` with each element and its step number.
std::vector<Value> loop(const Value& iterable, const std::function<void(const Value&, int)>& body) {
  std::vector<Value> seen;
  auto it = py_iter(iterable);
  EXPECT_TRUE(it);
  if (!it) return seen;
  int step = 0;
  while (auto v = py_iter_next(*it)) {
    body(*v, step++);
    seen.push_back(std::move(*v));
    if (step > 100) break;  // a runaway loop is a failure, not a hang
  }
  return seen;
}

TEST(Iter, LiveListSeesAppendsAndRemovals) {
  {
    Value l = list({i(1), i(2), i(3)});
    auto seen = loop(l, [&](const Value& v, int step) {
      if (step < 3) append(l, i(10 * v.int_value()));
    });
    EXPECT_TRUE(identical(make_list(std::move(seen)), list({i(1), i(2), i(3), i(10), i(20), i(30)})));
  }
  {
    // Removing the current element makes the loop skip the one after it, as in Python.
    Value l = list({i(1), i(2), i(3), i(4)});
    auto seen = loop(l, [&](const Value& v, int) {
      if (v.int_value() == 2) {
        SeqRecord& r = seq_record(l);
        ExclusiveBorrow borrow(r);
        r.items.erase(r.items.begin() + 1);
      }
    });
    EXPECT_TRUE(identical(make_list(std::move(seen)), list({i(1), i(2), i(4)})));
  }
}

TEST(Iter, OtherIterablesAreSnapshots) {
  struct Case {
    const char* name;
    Value iterable;
    std::function<void(const Value&)> grow;
    Value want;
  };
  const Case cases[] = {
      {"dict", dict({{s("a"), i(1)}, {s("b"), i(2)}}), [](const Value& d) { dict_put(d, s("z"), i(0)); },
       list({s("a"), s("b")})},
      {"set", set({i(1), i(2)}), [](const Value& x) { append(x, i(3)); }, list({i(1), i(2)})},
      {"tuple", tuple({i(1), i(2)}), [](const Value&) {}, list({i(1), i(2)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto seen = loop(c.iterable, [&](const Value&, int) { c.grow(c.iterable); });
    EXPECT_TRUE(identical(make_list(std::move(seen)), c.want));
  }
}

TEST(IterCollect, ByKind) {
  const std::tuple<const char*, Value, Expect> cases[] = {
      {"text by code points", s("h\xC3\xA9"), ok(list({s("h"), s("\xC3\xA9")}))},
      {"four-byte character", s("\xF0\x9F\x98\x80x"), ok(list({s("\xF0\x9F\x98\x80"), s("x")}))},
      {"empty text", s(""), ok(list())},
      {"empty list", list(), ok(list())},
      {"empty dict", dict(), ok(list())},
      {"list", list({i(1), s("a")}), ok(list({i(1), s("a")}))},
      {"dict keys in insertion order", dict({{i(2), s("x")}, {i(1), s("y")}}), ok(list({i(2), i(1)}))},
      {"set in insertion order", set({i(3), i(1)}), ok(list({i(3), i(1)}))},
      {"tuple", tuple({f(1.5)}), ok(list({f(1.5)}))},
      {"Int", i(5), type_err("object is not iterable")},
      {"None", none(), type_err("object is not iterable")},
      {"Float", f(1), type_err("object is not iterable")},
      {"BigInt", pow2(80), type_err("object is not iterable")},
      {"Fraction", frac(1, 2), type_err("object is not iterable")},
      {"Function", make_function([](std::span<const Value>) -> PyResult { return Value(); }),
       type_err("object is not iterable")},
  };
  for (const auto& [name, v, want] : cases) {
    auto got = py_iter_collect(v);
    PyResult as_list = got ? PyResult(make_list(std::move(*got))) : PyResult(std::unexpected(got.error()));
    EXPECT_TRUE(matches(as_list, want)) << name;
  }
  // Collected elements are copies of the references, not new records.
  Value inner = list();
  auto items = py_iter_collect(tuple({inner}));
  ASSERT_TRUE(items);
  EXPECT_TRUE(same_record((*items)[0], inner));
}

TEST(Iter, EndsAndReleases) {
  EXPECT_EQ(py_iter(i(1)).error(), type_error("object is not iterable"));
  Value element = list();
  Value l = list({element});
  {
    auto it = py_iter(l);
    ASSERT_TRUE(it);
    EXPECT_EQ(l.header()->strong, 2u);  // the live form holds the list
    EXPECT_TRUE(py_iter_next(*it));
    EXPECT_FALSE(py_iter_next(*it));
    EXPECT_FALSE(py_iter_next(*it));
  }
  EXPECT_EQ(l.header()->strong, 1u);
  {
    auto it = py_iter(tuple({element, element}));
    ASSERT_TRUE(it);
    EXPECT_EQ(element.header()->strong, 4u);  // the local, the list, and the snapshot's two
    auto first = py_iter_next(*it);
    ASSERT_TRUE(first);
    EXPECT_EQ(element.header()->strong, 4u);  // moved out of the snapshot, not copied
  }
  EXPECT_EQ(element.header()->strong, 2u);  // the unvisited element was released with the iteration
  auto it = py_iter(s("ab"));
  ASSERT_TRUE(it);
  EXPECT_TRUE(py_iter_next(*it));
  EXPECT_TRUE(py_iter_next(*it));
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(py_iter_next(*it));
}

TEST(Call, ThroughFunctionValues) {
  // A closure adding its first two arguments; a missing argument reads as None.
  Value add = make_function([](std::span<const Value> args) { return py_add(py_arg(args, 0), py_arg(args, 1)); });
  Value arity = make_function([](std::span<const Value> args) -> PyResult {
    return Value::int64(static_cast<std::int64_t>(args.size()) * 10 + (py_arg(args, 2).is(ValueKind::None) ? 1 : 0));
  });
  Value arg = list({i(1)});
  const Value two[] = {arg, list({i(2)})};
  const Value one[] = {i(1)};
  struct Case {
    const char* name;
    Value callee;
    std::span<const Value> args;
    Expect want;
  };
  const Case cases[] = {
      {"two lists", add, two, ok(list({i(1), i(2)}))},
      {"missing second argument", add, one, operand_err("+")},
      {"argument count reaches the closure", arity, two, ok(i(21))},
      {"no arguments", arity, {}, ok(i(1))},
      {"Str", s("f"), one, type_err("object is not callable")},
      {"None", none(), one, type_err("object is not callable")},
      {"List", list(), one, type_err("object is not callable")},
  };
  for (const Case& c : cases) EXPECT_TRUE(matches(py_call(c.callee, c.args), c.want)) << c.name;
  EXPECT_EQ(arg.header()->strong, 2u);  // arguments are borrowed
  EXPECT_TRUE(identical(arg, list({i(1)})));
}

TEST(Cell, GetAndSet) {
  Cell cell;
  EXPECT_EQ(py_cell_get(cell).error(), other_error("NameError"));
  py_cell_set(cell, i(3));
  EXPECT_TRUE(matches(py_cell_get(cell), ok(i(3))));
  // A copy taken earlier is a value of its own; a later set does not change it.
  PyResult earlier = py_cell_get(cell);
  py_cell_set(cell, s("later"));
  EXPECT_TRUE(matches(earlier, ok(i(3))));
  EXPECT_TRUE(matches(py_cell_get(cell), ok(s("later"))));
  // A list in a cell is shared, and a set releases the old value.
  Value l = list();
  py_cell_set(cell, l);
  EXPECT_EQ(l.header()->strong, 2u);
  auto got = py_cell_get(cell);
  ASSERT_TRUE(got);
  EXPECT_TRUE(same_record(*got, l));
  py_cell_set(cell, none());
  EXPECT_EQ(l.header()->strong, 2u);  // `got` still holds one
}

// Closures that capture a local share its cell with the procedure: each sees the other's writes.
TEST(Cell, SharedWithClosures) {
  Cell counter;
  py_cell_set(counter, i(0));
  Value bump = make_function([counter](std::span<const Value> args) -> PyResult {
    auto now = py_cell_get(counter);
    if (!now) return now;
    auto next = py_add(*now, py_arg(args, 0));
    if (!next) return next;
    py_cell_set(counter, *next);
    return *next;
  });
  Value read = make_function([counter](std::span<const Value>) { return py_cell_get(counter); });
  const Value by[] = {i(5)};
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(py_call(bump, by));
  EXPECT_TRUE(matches(py_call(read, {}), ok(i(15))));
  py_cell_set(counter, i(100));  // the procedure assigns its local
  EXPECT_TRUE(matches(py_call(bump, by), ok(i(105))));
  EXPECT_TRUE(matches(py_cell_get(counter), ok(i(105))));
  // A closure that reads a cell before any assignment fails as the procedure would.
  Cell unset;
  Value reader = make_function([unset](std::span<const Value>) { return py_cell_get(unset); });
  EXPECT_EQ(py_call(reader, {}).error(), other_error("NameError"));
}

}  // namespace
}  // namespace iter_test
}  // namespace qv::py
