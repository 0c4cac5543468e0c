// The tabulated-data reader: exact results in the order given, the refusals in their order, the
// per-capability switches and the fixed 60-point limit.
#include "procedures/numerical/tabulated_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "py/records.hpp"
#include "py/repr.hpp"

namespace qv::la {
namespace tabulated_data_test {
namespace {

using py::PyResult;
using py::Value;

// Integers serve both as entries and as the min_count argument; as entries they come back as
// Fractions over 1.
Value i(std::int64_t v) { return Value::int64(v); }
Value f(double v) { return Value::float64(v); }
Value list(std::initializer_list<Value> items = {}) { return py::make_list(std::vector<Value>(items)); }
// One string for both outcomes: a result gives its repr, an error its report, such as Value(x
// needs at least 2 entries). A case that answers where it must refuse then fails with both texts
// visible.
std::string describe(const PyResult& r) { return r ? py::py_repr(*r) : py::py_error_report(r.error()); }

// The inputs of one call and the text it must give. The reader's fourth argument is not a field,
// since the loop passes true for it throughout.
struct Case {
  const char* name;
  Value x, y;
  std::int64_t min_count;
  bool increasing;
  std::string want;
};

TEST(TabulatedData, ReadsAndRefuses) {
  // One entry past the limit of 60. The entries are also equal, so the size message wanted below
  // shows that the limit is tested before distinctness.
  const Value sixty_one = py::make_list(std::vector<Value>(61, Value::int64(1)));
  // Some cases break two rules at once to fix which is told first: x of 1, 1, 3 is neither
  // distinct nor increasing and must be called not distinct; y of 2 entries against x of 3, with
  // min_count 3, must be called too short, not unequal in length.
  const Case cases[] = {
      {"exact, in order", list({i(0), i(1), i(3)}), list({i(0), i(2), i(3)}), 2, true,
       "([Fraction(0, 1), Fraction(1, 1), Fraction(3, 1)], [Fraction(0, 1), Fraction(2, 1), Fraction(3, 1)])"},
      {"a float is its decimal", list({f(0.1), f(0.2)}), list({i(1), i(2)}), 2, true,
       "([Fraction(1, 10), Fraction(1, 5)], [Fraction(1, 1), Fraction(2, 1)])"},
      {"one point passes every test", list({i(5)}), list({i(7)}), 1, true, "([Fraction(5, 1)], [Fraction(7, 1)])"},
      {"empty x before a bad y", list(), py::make_str("bad"), 2, true, "Value(x needs at least 2 entries)"},
      {"61 points", sixty_one, sixty_one, 1, false, "Value(x allows at most 60 entries)"},
      {"a bad y entry", list({i(1), i(2)}), list({i(1), f(NAN)}), 2, true, "Value(y must contain finite real numbers)"},
      {"repeated, any order", list({i(1), i(1), i(3)}), list({i(1), i(2), i(3)}), 1, false,
       "Value(the x values must be distinct)"},
      {"repeated before unordered", list({i(1), i(1), i(3)}), list({i(1), i(2), i(3)}), 2, true,
       "Value(the x values must be distinct)"},
      {"unordered", list({i(0), i(2), i(1)}), list({i(1), i(2), i(3)}), 2, true,
       "Value(the x values must be strictly increasing)"},
      {"unordered allowed", list({i(0), i(2), i(1)}), list({i(1), i(2), i(3)}), 1, false,
       "([Fraction(0, 1), Fraction(2, 1), Fraction(1, 1)], [Fraction(1, 1), Fraction(2, 1), Fraction(3, 1)])"},
      {"lengths differ", list({i(0), i(1), i(2)}), list({i(1), i(2)}), 2, true,
       "Value(x and y must have the same number of values)"},
      {"too short a y first", list({i(0), i(1), i(2)}), list({i(1), i(2)}), 3, true, "Value(y needs at least 3 entries)"},
      {"a Fraction entry is refused", list({f(0.1), py::make_fraction(py::Rational(1) / py::Rational(10))}),
       list({i(1), i(2)}), 1, false, "Value(x must contain finite real numbers)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(la_read_xy_data(c.x, c.y, i(c.min_count), Value::boolean(true), Value::boolean(c.increasing))),
              c.want)
        << c.name;
  }
}

TEST(TabulatedData, ReturnsNewLists) {
  const Value x = list({i(0), i(1)});
  const auto read = la_read_xy_data(x, list({i(2), i(3)}), i(2), Value::boolean(true), Value::boolean(true));
  ASSERT_TRUE(read);
  const Value xs = py::tuple_items(*read)[0];
  // Emptying the returned list in place would empty x as well if the two shared one record; x must
  // still hold its 2 entries afterwards.
  py::seq_record(xs).items.clear();
  EXPECT_EQ(py::seq_record(x).items.size(), 2u);
}

}  // namespace
}  // namespace tabulated_data_test
}  // namespace qv::la
