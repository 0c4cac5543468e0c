// Complex double arithmetic for the evaluators: products, quotients, log, exp, powers and the
// elementary functions of a complex argument, all through the portable maths library.
#include "expr/expr_complex.hpp"

#include <cmath>
#include <limits>

#include "libm/libm.hpp"

namespace qv::expr::detail {

namespace {

using namespace qv::libm;

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ExprComplex complex_asin(ExprComplex z) {
  ExprComplex square = complex_mul(z, z);
  ExprComplex root = complex_power({1.0 - square.re, 0.0 - square.im}, {0.5, 0.0});
  ExprComplex log = complex_log({-z.im + root.re, z.re + root.im});
  return {log.im, -log.re};  // -i times the log
}

// Kahan's formulation: it stays finite where sinh and cosh overflow, and beyond |x| = 22 the real
// part is +-1 to double precision.
ExprComplex complex_tanh(ExprComplex z) {
  if (std::fabs(z.re) >= 22.0) {
    double decay = libm_exp(-std::fabs(z.re));
    return {std::copysign(1.0, z.re), 4.0 * libm_sin(z.im) * libm_cos(z.im) * decay * decay};
  }
  double t = libm_tan(z.im);
  double beta = 1.0 + t * t;
  double s = libm_sinh(z.re);
  double rho = std::sqrt(1.0 + s * s);
  double denominator = 1.0 + beta * s * s;
  return {beta * rho * s / denominator, t / denominator};
}

}  // namespace

double max_number(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a < b ? b : a;
}

double min_number(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b < a ? b : a;
}

double modulus(ExprComplex z) { return libm_hypot(z.re, z.im); }

ExprComplex complex_mul(ExprComplex a, ExprComplex b) {
  if (a.im == 0.0 && b.im == 0.0) return {a.re * b.re, 0.0};
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

ExprComplex complex_div(ExprComplex a, ExprComplex b) {
  if (std::fabs(b.re) >= std::fabs(b.im)) {
    if (b.re == 0.0 && b.im == 0.0) return {a.re / b.re, a.im / b.re};
    double ratio = b.im / b.re;
    double denominator = b.re + b.im * ratio;
    return {(a.re + a.im * ratio) / denominator, (a.im - a.re * ratio) / denominator};
  }
  if (std::fabs(b.im) >= std::fabs(b.re)) {
    double ratio = b.re / b.im;
    double denominator = b.re * ratio + b.im;
    return {(a.re * ratio + a.im) / denominator, (a.im * ratio - a.re) / denominator};
  }
  return {kNaN, kNaN};  // a NaN part in the divisor
}

ExprComplex complex_log(ExprComplex z) {
  if (z.re > 0.0 && z.im == 0.0) return {libm_log(z.re), 0.0};
  return {libm_log(modulus(z)), libm_atan2(z.im, z.re)};
}

ExprComplex complex_exp(ExprComplex z) {
  double scale = libm_exp(z.re);
  if (z.im == 0.0) return {scale, 0.0};
  return {scale * libm_cos(z.im), scale * libm_sin(z.im)};
}

ExprComplex complex_power(ExprComplex z, ExprComplex w) {
  double a = z.re, b = z.im, c = w.re, d = w.im;
  if (b == 0.0 && d == 0.0) {
    if (a > 0.0 || c == libm_trunc(c)) return {libm_pow(a, c), 0.0};
    if (a == 0.0) return {c > 0.0 ? 0.0 : kInfinity, 0.0};
    // A negative base with a fractional exponent, or a NaN base: the principal value below.
  } else if (b == 0.0 && a == 0.0) {
    return {c > 0.0 ? 0.0 : kNaN, 0.0};
  }
  ExprComplex log = complex_log(z);
  if (d == 0.0 && log.im == 0.0) return {libm_exp(c * log.re), 0.0};
  ExprComplex t = {c * log.re - d * log.im, c * log.im + d * log.re};
  double scale = libm_exp(t.re);
  if (t.im == 0.0) return {scale, 0.0};
  return {scale * libm_cos(t.im), scale * libm_sin(t.im)};
}

ExprComplex complex_call(ExprFunc func, ExprComplex z) {
  double x = z.re, y = z.im;
  bool real = y == 0.0;
  switch (func) {
    case ExprFunc::Sin:
      if (real) return {libm_sin(x), 0.0};
      return {libm_sin(x) * libm_cosh(y), libm_cos(x) * libm_sinh(y)};
    case ExprFunc::Cos:
      if (real) return {libm_cos(x), 0.0};
      return {libm_cos(x) * libm_cosh(y), -libm_sin(x) * libm_sinh(y)};
    case ExprFunc::Tan:
      return complex_div(complex_call(ExprFunc::Sin, z), complex_call(ExprFunc::Cos, z));
    case ExprFunc::Asin:
      if (real && std::fabs(x) <= 1.0) return {libm_asin(x), 0.0};
      return complex_asin(z);
    case ExprFunc::Acos: {
      if (real && std::fabs(x) <= 1.0) return {libm_acos(x), 0.0};
      ExprComplex arcsine = complex_asin(z);
      return {kHalfPi - arcsine.re, 0.0 - arcsine.im};
    }
    case ExprFunc::Atan:
      return {libm_atan(x), 0.0};  // the caller refuses a complex argument
    case ExprFunc::Exp:
      return complex_exp(z);
    case ExprFunc::Expm1: {
      if (real) return {libm_expm1(x), 0.0};
      ExprComplex exponential = complex_exp(z);
      return {exponential.re - 1.0, exponential.im};
    }
    case ExprFunc::Log:
      return complex_log(z);
    case ExprFunc::Log1p:
      if (real && x > -1.0) return {libm_log1p(x), 0.0};
      return complex_log({1.0 + x, y});
    case ExprFunc::Abs:
      return {modulus(z), 0.0};
    // The hyperbolic functions of a complex argument use its imaginary part too; dropping it would
    // make sinh(1 + 5i) look like the real sinh(1).
    case ExprFunc::Sinh:
      if (real) return {libm_sinh(x), 0.0};
      return {libm_sinh(x) * libm_cos(y), libm_cosh(x) * libm_sin(y)};
    case ExprFunc::Cosh:
      if (real) return {libm_cosh(x), 0.0};
      return {libm_cosh(x) * libm_cos(y), libm_sinh(x) * libm_sin(y)};
    case ExprFunc::Tanh:
      if (real) return {libm_tanh(x), 0.0};
      return complex_tanh(z);
    case ExprFunc::LambertW0:
    case ExprFunc::LambertWm1:
      break;  // the caller evaluates the real Lambert W, which can fail
  }
  return {kNaN, kNaN};
}

}  // namespace qv::expr::detail
