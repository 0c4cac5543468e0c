// The Householder QR kernel: the documented factors bit for bit (signed zeros included), the thin
// Q of a tall matrix, a column without a reflection, overflow to NaN without an error, the
// runtime's errors passed through, and the input left unchanged.
#include "procedures/kernels_qr.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "../../../qv-engine/tests/py/core_test_support.hpp"
#include "kernel_test_support.hpp"

namespace qv::la {
namespace {

using namespace qv::py;
using namespace qv::py::test;

struct QrCase {
  const char* name;
  Value A;
  Expect want;
};

TEST(HouseholderQrTest, Results) {
  const double tiny = 2.220446049250313e-16;
  const double near_one = 0.9999999999999998;
  const QrCase cases[] = {
      // Both reflections leave a negative diagonal: both rows of R and both columns of Q are negated.
      {"worked_example", list({list({i(3), i(1)}), list({i(4), i(2)})}),
       ok(tuple({list({float_list({0.5999999999999999, -0.7999999999999999}),
                       float_list({0.7999999999999999, 0.6000000000000001})}),
                 list({float_list({5.0, 2.1999999999999997}), float_list({-0.0, 0.40000000000000013})})}))},
      {"negative_one_by_one", list({list({i(-3)})}),
       ok(tuple({list({float_list({-1.0})}), list({float_list({3.0})})}))},
      {"positive_one_by_one", list({list({i(2)})}), ok(tuple({list({float_list({1.0})}), list({float_list({2.0})})}))},
      // x[0] = +0.0 gives alpha = -1; only row 0 is negated, so R[1][0] stays +0.0.
      {"zero_first_pivot", list({list({i(0), i(1)}), list({i(1), i(0)})}),
       ok(tuple({list({float_list({-tiny, near_one}), float_list({near_one, -tiny})}),
                 list({float_list({near_one, -tiny}), float_list({0.0, near_one})})}))},
      // No row negated: the entry below the diagonal is +0.0, and Q is thin (3 x 2).
      {"tall_three_by_two", list({list({i(1), i(2)}), list({i(3), i(4)}), list({i(5), i(6)})}),
       ok(tuple({list({float_list({0.16903085094570325, 0.8970852271450608}),
                       float_list({0.50709255283711, 0.27602622373694136}),
                       float_list({0.8451542547285166, -0.34503277967117696})}),
                 list({float_list({5.916079783099616, 7.437357441610946}), float_list({0.0, 0.8280786712108261})})}))},
      // Column 1 is zero below the diagonal after the first reflection: no reflection, no error.
      {"column_without_reflection", list({list({i(1), i(0)}), list({i(0), i(0)})}),
       ok(tuple({list({float_list({1.0, 0.0}), float_list({-0.0, 1.0})}),
                 list({float_list({1.0, -0.0}), float_list({0.0, 0.0})})}))},
      // The squares overflow, but the norms keep a scale: the reflector is exact.
      {"squares_overflow", list({list({f(1e300)})}), ok(tuple({list({float_list({1.0})}), list({float_list({1e300})})}))},
      {"fraction_entries", list({list({frac(3, 1)}), list({frac(4, 1)})}),
       ok(tuple(
           {list({float_list({0.5999999999999999}), float_list({0.7999999999999999})}), list({float_list({5.0})})}))},
      {"text_entry", list({list({s("x")})}), err(PyErrorKind::Value, "could not convert string to float: 'x'")},
      {"no_rows", list(), err(PyErrorKind::Index)},
  };
  for (const QrCase& c : cases) {
    const Value before = deep_copy(c.A);
    EXPECT_TRUE(matches(la_factor_qr_householder(c.A), c.want)) << c.name;
    EXPECT_TRUE(identical(c.A, before)) << c.name;
  }
}

}  // namespace
}  // namespace qv::la
