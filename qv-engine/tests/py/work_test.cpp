// The per-thread work counter: which operations count and how many steps, the exact boundary of
// the limit, the failure past it, and that uncounted operations go on working there.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core_test_support.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/iter.hpp"
#include "py/pow.hpp"
#include "py/work.hpp"

namespace qv::py {
namespace work_test {
namespace {

using namespace test;

// Every test leaves the thread as it found it: no limit, the flag clear.
class WorkCounter : public ::testing::Test {
 protected:
  void TearDown() override {
    set_work_limit(UINT64_MAX);
    clear_work_limit_hit();
  }
};

// An operation reduced to "did it succeed, and with which error".
using Op = std::function<PyResultOf<bool>()>;
template <class T>
PyResultOf<bool> outcome(const PyResultOf<T>& r) {
  if (!r) return std::unexpected(r.error());
  return true;
}

struct CountedCase {
  const char* name;
  Op op;
};

std::vector<CountedCase> counted_operations() {
  return {
      {"py_add", [] { return outcome(py_add(i(1), i(2))); }},
      {"py_sub", [] { return outcome(py_sub(f(1), f(2))); }},
      {"py_mul", [] { return outcome(py_mul(frac(1, 2), i(3))); }},
      {"py_truediv", [] { return outcome(py_truediv(i(1), i(2))); }},
      {"py_lt", [] { return outcome(py_lt(i(1), i(2))); }},
      {"py_le", [] { return outcome(py_le(s("a"), s("b"))); }},
  };
}

TEST_F(WorkCounter, LimitAtTheCurrentCountFailsTheNextCountedOperation) {
  for (const CountedCase& c : counted_operations()) {
    SCOPED_TRACE(c.name);
    clear_work_limit_hit();
    std::uint64_t start = work_steps();
    set_work_limit(start);
    auto r = c.op();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), unsupported_error("work limit"));
    EXPECT_TRUE(work_limit_hit());
    EXPECT_EQ(work_steps(), start + 1);  // the increment stands although the operation failed
    set_work_limit(UINT64_MAX);
  }
}

TEST_F(WorkCounter, LimitOneAboveTheCountLetsExactlyOneThrough) {
  for (const CountedCase& c : counted_operations()) {
    SCOPED_TRACE(c.name);
    clear_work_limit_hit();
    set_work_limit(work_steps() + 1);
    EXPECT_TRUE(c.op());
    EXPECT_FALSE(work_limit_hit());
    auto second = c.op();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message, "work limit");
    EXPECT_TRUE(work_limit_hit());
    // Every further counted operation keeps failing until the limit is raised.
    EXPECT_FALSE(c.op());
    set_work_limit(UINT64_MAX);
    EXPECT_TRUE(c.op());
  }
}

// The step comes before the operands are looked at: operands that no path takes still count, and
// past the limit the limit's failure wins over the operands' own.
TEST_F(WorkCounter, StepPrecedesTheOperands) {
  const CountedCase cases[] = {
      {"None + None", [] { return outcome(py_add(none(), none())); }},
      {"1 / 0", [] { return outcome(py_truediv(i(1), i(0))); }},
      {"None < 1", [] { return outcome(py_lt(none(), i(1))); }},
      {"{1} <= [1]", [] { return outcome(py_le(set({i(1)}), list({i(1)}))); }},
  };
  for (const CountedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t start = work_steps();
    auto free_run = c.op();
    ASSERT_FALSE(free_run);
    EXPECT_NE(free_run.error().message, "work limit");
    EXPECT_EQ(work_steps(), start + 1);
    set_work_limit(work_steps());
    auto limited = c.op();
    ASSERT_FALSE(limited);
    EXPECT_EQ(limited.error(), unsupported_error("work limit"));
    set_work_limit(UINT64_MAX);
  }
}

TEST_F(WorkCounter, StepsPerOperation) {
  struct Case {
    const char* name;
    Op op;
    std::uint64_t steps;
  };
  const Case cases[] = {
      {"Int + Int", [] { return outcome(py_add(i(1), i(2))); }, 1},
      {"Int overflow into BigInt", [] { return outcome(py_mul(i(INT64_MAX), i(2))); }, 1},
      {"Fraction + Float", [] { return outcome(py_add(frac(1, 2), f(0.25))); }, 2},
      {"Float - Fraction", [] { return outcome(py_sub(f(0.25), frac(1, 2))); }, 2},
      {"Fraction * Float", [] { return outcome(py_mul(frac(1, 2), f(0.25))); }, 2},
      {"Fraction / Float", [] { return outcome(py_truediv(frac(1, 2), f(0.25))); }, 2},
      {"Fraction + Int", [] { return outcome(py_add(frac(1, 2), i(1))); }, 1},
      {"Fraction < Float", [] { return outcome(py_lt(frac(1, 2), f(0.25))); }, 1},
      {"list - list (equality inside)", [] { return outcome(py_sub(list({i(1), i(2)}), list({i(2)}))); }, 1},
      {"list < list (ordering inside)", [] { return outcome(py_lt(list({i(1), i(2)}), list({i(1), i(3)}))); }, 1},
      {"unary minus", [] { return outcome(py_neg(i(1))); }, 0},
      {"power", [] { return outcome(py_pow(i(2), i(10))); }, 0},
      {"Fraction power", [] { return outcome(py_pow(frac(1, 2), i(3))); }, 0},
      {"equality", [] { return PyResultOf<bool>(py_eq(list({i(1)}), list({f(1)}))); }, 0},
      {"three-way order", [] { return outcome(py_cmp(i(1), f(2))); }, 0},
      {"identity", [] { return PyResultOf<bool>(py_is(i(1), i(1))); }, 0},
      {"membership", [] { return outcome(py_contains(list({i(1)}), i(1))); }, 0},
      {"conversion", [] { return outcome(py_as_f64(frac(1, 3))); }, 0},
      {"truth value", [] { return PyResultOf<bool>(py_truthy(i(1))); }, 0},
      {"unique_values", [] { return PyResultOf<bool>(unique_values({i(1), i(1)}).size() == 1); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t start = work_steps();
    EXPECT_TRUE(c.op());
    EXPECT_EQ(work_steps() - start, c.steps);
  }
}

// The inner call of a Fraction mixed with a Float is a full operator call: with room for one step
// the outer call passes its step and the inner one fails.
TEST_F(WorkCounter, FractionWithFloatFailsOnItsSecondStep) {
  std::uint64_t start = work_steps();
  set_work_limit(start + 1);
  auto r = py_add(frac(1, 2), f(0.25));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), unsupported_error("work limit"));
  EXPECT_TRUE(work_limit_hit());
  EXPECT_EQ(work_steps(), start + 2);
}

TEST_F(WorkCounter, UncountedOperationsWorkPastTheLimit) {
  set_work_limit(work_steps());
  ASSERT_FALSE(py_add(i(1), i(1)));
  clear_work_limit_hit();
  std::uint64_t steps = work_steps();
  const std::pair<const char*, Op> cases[] = {
      {"unary minus", [] { return outcome(py_neg(frac(1, 2))); }},
      {"equality", [] { return PyResultOf<bool>(py_eq(i(2), f(2))); }},
      {"power", [] { return outcome(py_pow(i(3), i(2))); }},
      {"three-way order", [] { return outcome(py_cmp(s("a"), s("b"))); }},
      {"membership", [] { return outcome(py_contains(s("abc"), s("b"))); }},
      {"collection", [] { return outcome(py_iter_collect(list({i(1)}))); }},
  };
  for (const auto& [name, op] : cases) EXPECT_TRUE(op()) << name;
  EXPECT_EQ(work_steps(), steps);
  EXPECT_FALSE(work_limit_hit());
  // The counted comparisons do fail there.
  EXPECT_FALSE(py_lt(i(1), i(2)));
  EXPECT_FALSE(py_le(i(1), i(2)));
  EXPECT_TRUE(work_limit_hit());
}

// A fresh thread starts with no limit and a clear flag, and a limit set on one thread leaves the
// others alone.
TEST_F(WorkCounter, CountersArePerThread) {
  set_work_limit(work_steps());
  std::uint64_t steps = 0, limit = 0;
  bool hit = true, added = false;
  std::thread other([&] {
    steps = work_steps();
    limit = work_limit();
    hit = work_limit_hit();
    for (int k = 0; k < 1000; ++k) added = py_add(i(k), i(1)).has_value();
    hit = work_limit_hit();
  });
  other.join();
  EXPECT_EQ(steps, 0u);
  EXPECT_EQ(limit, UINT64_MAX);
  EXPECT_TRUE(added);
  EXPECT_FALSE(hit);
  EXPECT_FALSE(work_limit_hit());
}

// The bounded run as its one caller performs it: start, budget, run, restore, read.
TEST_F(WorkCounter, BoundedComputation) {
  auto run = [] {  // a loop of 100 additions
    Value total = i(0);
    for (int k = 0; k < 100; ++k) {
      auto r = py_add(total, i(k));
      if (!r) return false;
      total = std::move(*r);
    }
    return true;
  };
  const std::pair<std::uint64_t, bool> cases[] = {{100, true}, {99, false}, {1000, true}};
  for (const auto& [budget, finishes] : cases) {
    SCOPED_TRACE(budget);
    std::uint64_t start = work_steps();
    set_work_limit(start + budget);
    clear_work_limit_hit();
    EXPECT_EQ(run(), finishes);
    set_work_limit(UINT64_MAX);
    EXPECT_EQ(work_limit_hit(), !finishes);
    clear_work_limit_hit();
    EXPECT_EQ(work_steps() - start, 100u);  // with 99 allowed, the failing hundredth step counts too
  }
}

}  // namespace
}  // namespace work_test
}  // namespace qv::py
