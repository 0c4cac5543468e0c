// Correct rounding to IEEE double through MPFR (internal to the library): each evaluation runs on
// per-thread 53-bit variables under the IEEE double exponent range, so one rounding gives the double.
#pragma once

#include <mpfr.h>

namespace qv::libm::detail {

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// op(x) rounded once to the nearest double (ties to even). A NaN x is returned unchanged.
double mpfr_round_unary(MpfrUnary op, double x);

// op(x, y) rounded once to the nearest double. NaN arguments go to MPFR too, because some results
// ignore them (pow(1, NaN) is 1); a NaN result is then the first NaN argument.
double mpfr_round_binary(MpfrBinary op, double x, double y);

// The thread's pole record: cleared by libm_call before a call, set by a function whose exact result
// was infinite for finite arguments. It is MPFR's own per-thread divide-by-zero flag, which MPFR sets
// at poles, so the functions that avoid MPFR at a pole set it themselves.
void pole_clear();
void pole_note();
bool pole_seen();

// The positive quiet NaN every invalid operation gives, the same on every platform.
double invalid_nan();

}  // namespace qv::libm::detail
