// math.fsum: exact cancellation, the half-even fix-up across partials, infinities, NaNs and
// intermediate overflow as Python gives them, and the errors of collecting and converting the elements.
#include <gtest/gtest.h>

#include <vector>

#include "pymath/math.hpp"
#include "pymath_test_support.hpp"

namespace qv::pymath {
namespace {

using namespace test;

struct Case {
  const char* name;
  Value iterable;
  PyResult want;
};

TEST(PymathFsum, Sums) {
  std::vector<Value> tenths(10, f(0.1));
  const Case cases[] = {
      {"ten tenths", list(tenths), f(1.0)},
      {"cancellation keeps the small terms", list({f(1e100), f(1.0), f(-1e100), f(1e-100)}), f(1.0)},
      {"half-even across partials", list({f(1e-16), f(1.0), f(1e16)}), f(1.0000000000000002e16)},
      {"a half-way sum with nothing below rounds to even", list({f(1e16), f(1.0)}), f(1e16)},
      {"negative half-even", list({f(-1e-16), f(-1.0), f(-1e16)}), f(-1.0000000000000002e16)},
      {"the empty sum", list({}), f(0.0)},
      // One element is returned unchanged, sign of a zero included (Python drops zero partials
      // and gives 0.0).
      {"one negative zero", list({f(-0.0)}), f(-0.0)},
      {"exact cancellation to zero", list({f(1.0), f(-1.0)}), f(0.0)},
      {"every numeric kind, exactly", py::make_tuple({power(2, 70), b(true), i(2), fraction(1, 2), power(2, 70, 0, -1)}),
       f(3.5)},
      {"thirds as Fractions", list({fraction(1, 3), fraction(1, 3), fraction(1, 3)}), f(1.0)},
      {"a lone infinity", list({f(kInf)}), f(kInf)},
      {"an infinity among others", list({f(kInf), f(1.0)}), f(kInf)},
      {"infinities of one sign", list({f(-kInf), f(2.0), f(-kInf)}), f(-kInf)},
      {"opposite infinities", list({f(kInf), f(-kInf)}), f(kNan)},
      {"intermediate overflow", list({f(1e308), f(1e308)}), overflow()},
      {"overflow that later terms would undo is still an overflow", list({f(1e308), f(1e308), f(-1e308)}),
       overflow()},
      {"overflow after an infinity", list({f(kInf), f(1e308), f(1e308)}), overflow()},
      {"a NaN element", list({f(1.0), f(kNan)}), f(kNan)},
      {"a NaN beside an infinity", list({f(kNan), f(kInf)}), f(kNan)},
      {"not iterable", i(5), fails(PyErrorKind::Type, "object is not iterable")},
      {"a text element", list({f(1.0), text("2")}), not_a_number()},
      {"an element beyond the doubles", list({power(10, 400)}), overflow()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_result(py_fsum(c.iterable), c.want));
  }
}

}  // namespace
}  // namespace qv::pymath
