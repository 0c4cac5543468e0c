// The scaled Euclidean norm behind abs() of a complex number and math.hypot: squares summed
// exactly in double-length arithmetic, then one differential correction of the square root.
#include <cmath>

#include "py/arith.hpp"

namespace qv::py {
namespace {

struct DoubleLength {
  double hi, lo;
};

// The exact product as hi + lo, by Veltkamp splitting: the operands here lie below 1, so the
// split cannot overflow, and no fused multiply-add is needed.
DoubleLength exact_mul(double x, double y) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  double cx = kSplit * x, cy = kSplit * y;
  double xh = cx - (cx - x), xl = x - xh;
  double yh = cy - (cy - y), yl = y - yh;
  double hi = x * y;
  double lo = ((xh * yh - hi) + xh * yl + xl * yh) + xl * yl;
  return {hi, lo};
}

// Exact a + b when |a| >= |b|.
DoubleLength fast_two_sum(double a, double b) {
  double hi = a + b;
  return {hi, b - (hi - a)};
}

}  // namespace

double vector_norm(std::span<const double> values, bool found_nan, double max) {
  if (std::isinf(max)) return max;
  if (found_nan) return std::nan("");
  if (max == 0.0 || values.size() <= 1) return max;
  int max_e;
  std::frexp(max, &max_e);
  if (max_e < -1023) {
    // 2^-max_e would overflow: lift the subnormal inputs into the normal range first.
    constexpr double kMin = 0x1p-1022;
    std::vector<double> lifted(values.begin(), values.end());
    for (double& v : lifted) v /= kMin;
    return kMin * vector_norm(lifted, false, max / kMin);
  }
  double scale = std::ldexp(1.0, -max_e);
  double csum = 1.0, frac1 = 0.0, frac2 = 0.0;
  for (double v : values) {
    double x = v * scale;  // exact: a power of two
    DoubleLength square = exact_mul(x, x);
    DoubleLength sum = fast_two_sum(csum, square.hi);
    csum = sum.hi;
    frac1 += square.lo;
    frac2 += sum.lo;
  }
  double h = std::sqrt(csum - 1.0 + (frac1 + frac2));
  DoubleLength square = exact_mul(-h, h);
  DoubleLength sum = fast_two_sum(csum, square.hi);
  csum = sum.hi;
  frac1 += square.lo;
  frac2 += sum.lo;
  double x = csum - 1.0 + (frac1 + frac2);
  h += x / (2.0 * h);
  return h / scale;
}

}  // namespace qv::py
