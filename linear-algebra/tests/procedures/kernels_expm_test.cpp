// The scaling-and-squaring exponential: the documented results bit for bit (the number of squarings
// shows in the last digits of e), exact results where the series ends, extra squarings, and the
// runtime's errors passed through.
#include "procedures/decompositions/kernels_expm.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core_test_support.hpp"
#include "kernel_test_support.hpp"

namespace qv::la {
namespace kernels_expm_test {
namespace {

using namespace qv::py;
using namespace qv::py::test;

struct ExpmCase {
  const char* name;
  Value A;
  Value extra;
  Expect want;
};

TEST(ExpmScalingSquaringTest, Results) {
  const Value nilpotent = list({list({i(0), i(1)}), list({i(0), i(0)})});
  const Value unit_step = list({float_list({1.0, 1.0}), float_list({0.0, 1.0})});
  const Value zero = list({list({i(0), i(0)}), list({i(0), i(0)})});
  const Value identity = list({float_list({1.0, 0.0}), float_list({0.0, 1.0})});
  const ExpmCase cases[] = {
      // Norm 1: one halving, the series stops at its zero second term, one squaring.
      {"worked_example", nilpotent, i(0), ok(unit_step)},
      {"worked_example_two_more", nilpotent, i(2), ok(unit_step)},
      {"zero", zero, i(0), ok(identity)},
      {"zero_two_more", zero, i(2), ok(identity)},
      {"norm_fifty", list({list({i(0), i(50)}), list({i(0), i(0)})}), i(0),
       ok(list({float_list({1.0, 50.0}), float_list({0.0, 1.0})}))},
      // s = 1, 16 terms; with two squarings more s = 3 and other rounding.
      {"e", list({list({i(1)})}), i(0), ok(list({float_list({2.7182818284590438})}))},
      {"e_two_more", list({list({i(1)})}), i(2), ok(list({float_list({2.718281828459041})}))},
      {"rotation_by_one_radian", list({list({i(0), i(-1)}), list({i(1), i(0)})}), i(0),
       ok(list({float_list({0.5403023058681398, -0.8414709848078965}),
                float_list({0.8414709848078965, 0.5403023058681398})}))},
      // A norm of exactly 1/2 needs no halving: the series alone, two units in the last place from e^0.5.
      {"half_without_halving", list({list({frac(1, 2)})}), i(0), ok(list({float_list({1.6487212707001278})}))},
      {"extra_not_an_integer", nilpotent, f(2.0), type_err("an integer is required")},
      {"text_entry", list({list({s("x")})}), i(0), type_err("unsupported operand for abs")},
  };
  for (const ExpmCase& c : cases) {
    const Value before = deep_copy(c.A);
    EXPECT_TRUE(matches(la_expm_scaling_squaring(c.A, c.extra), c.want)) << c.name;
    EXPECT_TRUE(identical(c.A, before)) << c.name;
  }
}

}  // namespace
}  // namespace kernels_expm_test
}  // namespace qv::la
