// The Householder QR kernel: the documented factors bit for bit (signed zeros included), the thin
// Q of a tall matrix, a column without a reflection, overflow to NaN without an error, the
// runtime's errors passed through, the input left unchanged, and columns scaled by powers of two
// factored as the unscaled matrix with R's columns scaled.
#include "procedures/decompositions/kernels_qr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core_test_support.hpp"
#include "exact/float_range.hpp"
#include "kernel_test_support.hpp"

namespace qv::la {
namespace kernels_qr_test {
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

// A D for D a diagonal of powers of two gives the Q of A and R D, bit for bit, however far apart the
// columns' scales: the first column of entries near 1e-170 beside one near 1 had a norm of 0.0 and
// no reflection (Q = I), and 2^-1000 beside 2^1000 put a column at 0.0 when the whole matrix was
// scaled.
TEST(HouseholderQrTest, ColumnScaleKeptPerColumn) {
  const double A[3][2] = {{3, 1}, {4, 2}, {1, -5}};
  const int scales[][2] = {{0, 0}, {-563, 0}, {-1000, 1000}, {1000, -1000}, {-10, 1010}};
  auto scaled = [&](const int (&d)[2]) {
    std::vector<Value> rows;
    for (const auto& row : A) rows.push_back(float_list({std::ldexp(row[0], d[0]), std::ldexp(row[1], d[1])}));
    return make_list(std::move(rows));
  };
  auto reference = la_factor_qr_householder(scaled(scales[0]));
  ASSERT_TRUE(reference.has_value());
  const auto& base = tuple_items(*reference);
  for (const auto& d : scales) {
    SCOPED_TRACE(std::to_string(d[0]) + ", " + std::to_string(d[1]));
    auto factors = la_factor_qr_householder(scaled(d));
    ASSERT_TRUE(factors.has_value());
    const auto& qr = tuple_items(*factors);
    EXPECT_TRUE(identical(qr[0], base[0]));
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const double want = std::ldexp(seq_record(seq_record(base[1]).items[i]).items[j].float_value(), d[j]);
        EXPECT_EQ(seq_record(seq_record(qr[1]).items[i]).items[j].float_value(), want) << i << ", " << j;
      }
  }
}

// A column of subnormals is factored on its entries as read: their shortest digits, which hold more
// than the subnormal floats' few bits, scaled exactly before they are rounded. So A with its first
// column at 2^-1060 has the Q of that column's digits lifted by 2^1060, and its R scaled back.
TEST(HouseholderQrTest, SubnormalColumnFactoredAsRead) {
  const double A[3][2] = {{3, 1}, {4, 2}, {1, -5}};
  std::vector<Value> tiny_rows, lifted_rows;
  for (const auto& row : A) {
    const double tiny = std::ldexp(row[0], -1060);
    tiny_rows.push_back(float_list({tiny, std::ldexp(row[1], 3)}));
    lifted_rows.push_back(float_list({qv::la::la_as_read_times_power_of_two(tiny, 1060), std::ldexp(row[1], 3)}));
  }
  auto tiny = la_factor_qr_householder(make_list(std::move(tiny_rows)));
  auto lifted = la_factor_qr_householder(make_list(std::move(lifted_rows)));
  ASSERT_TRUE(tiny.has_value() && lifted.has_value());
  EXPECT_TRUE(identical(tuple_items(*tiny)[0], tuple_items(*lifted)[0]));
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double want = seq_record(seq_record(tuple_items(*lifted)[1]).items[i]).items[j].float_value();
      EXPECT_EQ(seq_record(seq_record(tuple_items(*tiny)[1]).items[i]).items[j].float_value(),
                j == 0 ? qv::la::la_times_power_of_two(want, -1060) : want)
          << i << ", " << j;
    }
}

// Rows 1e28 apart: reflected in their natural order the small row's part of the second column was
// lost to the rounding of 7.287e14 and R[1][1] came out 0.0; largest first, R[1][1] is |det A| / R[0][0]
// to working precision, and Q's rows come back in A's order.
TEST(HouseholderQrTest, RowsFarApartReflectedLargestFirst) {
  auto factors = la_factor_qr_householder(list({float_list({-4e-14, 4e-14}), float_list({5e14, 7.287e14})}));
  ASSERT_TRUE(factors.has_value());
  const auto& qr = tuple_items(*factors);
  auto at = [](const Value& M, int i, int j) { return seq_record(seq_record(M).items[i]).items[j].float_value(); };
  EXPECT_EQ(at(qr[1], 0, 0), 5e14);
  EXPECT_NEAR(at(qr[1], 1, 1), 49.148 / 5e14, 1e-14 * 49.148 / 5e14);
  // A = Q R row by row: the small row's entries to their own precision.
  for (int j = 0; j < 2; ++j) {
    const double small = at(qr[0], 0, 0) * at(qr[1], 0, j) + at(qr[0], 0, 1) * at(qr[1], 1, j);
    EXPECT_NEAR(small, j == 0 ? -4e-14 : 4e-14, 1e-27) << j;
  }
}

}  // namespace
}  // namespace kernels_qr_test
}  // namespace qv::la
