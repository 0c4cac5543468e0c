// The real Lambert W function on its two real branches: W0 on [-1/e, inf) and W-1 on [-1/e, 0),
// from a branch-point series or an asymptotic start refined by Halley's iteration.
#include <cmath>
#include <limits>

#include "expr/expr.hpp"
#include "expr/expr_complex.hpp"
#include "libm/libm.hpp"

namespace qv::expr {

namespace {

using namespace qv::libm;

// e split into the double nearest it and the remainder, so that 1 + e x keeps its low bits near
// the branch point x = -1/e, where the two products nearly cancel the 1.
constexpr double kEHigh = 2.718281828459045;
constexpr double kELow = 1.4456468917292502e-16;
// 1 + e x down to -2^-49 is rounding noise of x = -1/e itself, which is then the branch point.
constexpr double kBranchSlack = -1.7763568394002505e-15;
constexpr int kMaxHalleySteps = 64;
constexpr double kStepTolerance = 0x1p-50;

// The series of W about the branch point in t = +-sqrt(2 (1 + e x)).
double branch_series(double t) {
  double t2 = t * t;
  return -1.0 + t - t2 / 3.0 + 11.0 / 72.0 * t2 * t - 43.0 / 540.0 * t2 * t2;
}

// The two leading terms of W's expansion for large |L1| (L1 = ln x, or ln(-x) on the lower branch).
double asymptotic_start(double l1, double l2) { return l1 - l2 + l2 / l1; }

}  // namespace

ExprResult<double> lambert_w_real(double x, bool lower) {
  if (std::isnan(x)) return std::unexpected(std::string("LambertW of NaN"));
  double p = kELow * x + (kEHigh * x + 1.0);
  if (p < 0.0) {
    if (p >= kBranchSlack) return -1.0;
    return std::unexpected(std::string("LambertW below -1/e has no real value"));
  }
  if (lower && x >= 0.0) {
    return std::unexpected(std::string("the lower branch of LambertW is real only for -1/e <= x < 0"));
  }
  if (x == 0.0) return 0.0;
  if (x == std::numeric_limits<double>::infinity()) return x;

  double s = std::sqrt(2.0 * p);
  double t = lower ? -s : s;
  double w = 0.0;
  if (s < 0.001) return branch_series(t);  // already exact to double precision there
  if (s < 0.5) {
    w = branch_series(t);
  } else if (lower) {
    double l1 = libm_log(-x);
    w = asymptotic_start(l1, libm_log(-l1));
  } else if (x < 3.0) {
    w = libm_log(1.0 + x);
  } else {
    double l1 = libm_log(x);
    w = asymptotic_start(l1, libm_log(l1));
  }

  for (int step_count = 0; step_count < kMaxHalleySteps; ++step_count) {
    double e = libm_exp(w);
    double f = w * e - x;
    double denominator = e * (w + 1.0) - (w + 2.0) * f / (2.0 * (w + 1.0));
    if (denominator == 0.0 || !std::isfinite(denominator)) break;
    double step = f / denominator;
    w -= step;
    if ((std::fabs(w) + 1.0) * kStepTolerance >= std::fabs(step)) return w;
  }
  if (std::isfinite(w) && std::fabs(w * libm_exp(w) - x) <= detail::max_number(std::fabs(x), 1e-300) * 1e-13) {
    return w;
  }
  return std::unexpected(std::string("LambertW did not converge"));
}

}  // namespace qv::expr
