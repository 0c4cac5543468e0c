// Correct rounding to IEEE double through MPFR: the per-thread scratch variables, the exponent range
// an evaluation runs under and the subnormal rounding step.
#include "libm/mpfr_round.hpp"

#include <cassert>
#include <cmath>
#include <limits>

namespace qv::libm::detail {
namespace {

// IEEE double as MPFR sees it: a 53-bit significand in [1/2, 1) and exponents from -1073 (the
// smallest subnormal 2^-1074 is 0.5 * 2^-1073) to 1024 (the largest double is just below 2^1024).
constexpr int double_precision = 53;
constexpr mpfr_exp_t double_emin = -1073;
constexpr mpfr_exp_t double_emax = 1024;

// Three 53-bit variables per thread, made on the thread's first call and kept, so that a call does
// not allocate. Every double converts into them exactly.
class Scratch {
 public:
  Scratch() {
    // Both the exponent range and MPFR's constant caches must be per thread for this library to be
    // safe to call from several threads; Debian's MPFR is built that way.
    assert(mpfr_buildopt_tls_p());
    mpfr_init2(x_, double_precision);
    mpfr_init2(y_, double_precision);
    mpfr_init2(result_, double_precision);
  }
  ~Scratch() {
    mpfr_clear(x_);
    mpfr_clear(y_);
    mpfr_clear(result_);
    // The constants MPFR cached for this thread (pi for argument reduction, log 2, ...) would
    // otherwise outlive it.
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  mpfr_ptr x() { return x_; }
  mpfr_ptr y() { return y_; }
  mpfr_ptr result() { return result_; }

 private:
  mpfr_t x_;
  mpfr_t y_;
  mpfr_t result_;
};

Scratch& scratch() {
  thread_local Scratch storage;
  return storage;
}

// Sets the thread's exponent range to IEEE double's for one evaluation and puts the caller's back
// afterwards: other modules use MPFR on the same threads with the default (much wider) range, and
// leaving ours in place would make their results overflow and underflow at the double limits.
class DoubleExponentRange {
 public:
  DoubleExponentRange() : saved_emin_(mpfr_get_emin()), saved_emax_(mpfr_get_emax()) {
    mpfr_set_emin(double_emin);
    mpfr_set_emax(double_emax);
  }
  ~DoubleExponentRange() {
    mpfr_set_emin(saved_emin_);
    mpfr_set_emax(saved_emax_);
  }
  DoubleExponentRange(const DoubleExponentRange&) = delete;
  DoubleExponentRange& operator=(const DoubleExponentRange&) = delete;

 private:
  mpfr_exp_t saved_emin_;
  mpfr_exp_t saved_emax_;
};

// The result of an operation that returned the ternary value `ternary`, as a double. MPFR has
// rounded to 53 bits; a result in the subnormal range has fewer bits, and mpfr_subnormalize rounds
// it again knowing the direction of the first rounding, so the pair is one correct rounding (going
// through mpfr_get_d alone would round twice and miss ties).
double to_double(mpfr_ptr result, int ternary) {
  mpfr_subnormalize(result, ternary, MPFR_RNDN);
  return mpfr_get_d(result, MPFR_RNDN);  // exact now
}

}  // namespace

double mpfr_round_unary(MpfrUnary op, double x) {
  if (std::isnan(x)) {
    return x;
  }
  Scratch& s = scratch();
  DoubleExponentRange range;
  mpfr_set_d(s.x(), x, MPFR_RNDN);
  const int ternary = op(s.result(), s.x(), MPFR_RNDN);
  if (mpfr_nan_p(s.result())) {
    return invalid_nan();
  }
  return to_double(s.result(), ternary);
}

double mpfr_round_binary(MpfrBinary op, double x, double y) {
  Scratch& s = scratch();
  DoubleExponentRange range;
  mpfr_set_d(s.x(), x, MPFR_RNDN);
  mpfr_set_d(s.y(), y, MPFR_RNDN);
  const int ternary = op(s.result(), s.x(), s.y(), MPFR_RNDN);
  if (mpfr_nan_p(s.result())) {
    return std::isnan(x) ? x : std::isnan(y) ? y : invalid_nan();
  }
  return to_double(s.result(), ternary);
}

void pole_clear() { mpfr_clear_divby0(); }
void pole_note() { mpfr_set_divby0(); }
bool pole_seen() { return mpfr_divby0_p() != 0; }

double invalid_nan() { return std::numeric_limits<double>::quiet_NaN(); }

}  // namespace qv::libm::detail
