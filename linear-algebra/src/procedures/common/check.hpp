// The check protocol every capability's check follows, the shared residual measures that its
// verifications use, the per-thread FAIL_RESIDUAL, and the QV_DEBUG reports on standard error.
// A residual of 0 means the verification agrees exactly; the engine shows a result only at 1e-9 or less.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// The residual of a verification that failed or met results of different structure: the Float
// 1.0. One per thread, made on the thread's first use and never changed; every read is a copy.
py::PyResult la_get_fail_residual();

// A verification: from the inputs dict (symbol Str to a fresh Value of each typed input) and the
// compute's own outputs dict to a Value that should be a number, the residual.
using Verification = std::function<py::PyResult(const py::Value& inputs, const py::Value& outputs)>;

// The protocol, in this order: a Value error becomes Refused with its message; any other error
// NotHandled (reported as "internal error: "); a result that is no dict NotHandled; a dict Solved,
// its outputs in the dict's order, with the residual of `verify`. A verification that fails or
// gives NaN yields FAIL_RESIDUAL; only an Unsupported error (the work limit) escapes as a check
// error and a NaN residual. Judging the residual is left to the engine, so a failed check still
// returns Solved.
pack::NativeResult la_run_check(py::PyResult computed, const pack::InputMap& inputs, const Verification& verify);

// Whether the engine withholds the result: Solved with a residual above 1e-9 or NaN.
bool la_check_withheld(const pack::NativeResult& result);
// Whether a residual would let the engine show its result: a Float of at most 1e-9. A check whose
// first measures cannot confirm an answer judges it further only where this fails.
bool la_residual_passes(const py::Value& residual);

// One entry per entry of the map, declared or not: the symbol as a Str, the value converted afresh,
// so nothing the compute received is shared with the verification.
py::Value la_inputs_dict(const pack::InputMap& inputs);

// The deviation of a claimed result from an expected one. Sequences (Lists or Tuples, which match
// each other) of the same length give the largest deviation of their pairs, 0.0 when empty;
// sequences of different structure FAIL_RESIDUAL. Bools and Strs compare by ==; numbers through
// la_measure_scalar_residual. Symmetric in a and b; a Float whenever no error occurs.
py::PyResult la_measure_residual(const py::Value& a, const py::Value& b);

// |a - b| / max(1.0, |a|, |b|) over complex numbers: the absolute deviation for small values, the
// relative one for large. An infinite or NaN operand gives NaN; a non-number fails with the Type
// error "unsupported operand for complex", a being read first.
py::PyResult la_measure_scalar_residual(const py::Value& a, const py::Value& b);

// la_measure_residual for results of a problem of size `size` (a norm of its inputs): each
// denominator is max(f, |a|, |b|) with f = min(1.0, size), and f = 1.0 for a size of 0 or NaN, a
// problem of zeros having nothing to scale by. From size 1 on this is la_measure_residual itself;
// below, the floor follows the problem down, so that a deviation of 1e-170 in results of a problem
// of size 1e-160 fails as one of 1e-10 fails at size 1.
py::PyResult la_measure_residual_within(const py::Value& a, const py::Value& b, const py::Value& size);

// The size that a residual of a problem is measured against, in place of max(1.0, size): `size` (a
// norm or modulus of the problem) when it is above 0, else 1.0, since a problem of zeros has
// nothing to scale by (NaN gives 1.0, as the max did). Equal to max(1.0, size) from 1 on, and
// relative below, so that a check can fail at 1e-170 as it fails at 1.
py::PyResult la_residual_scale(const py::Value& size);

// la_measure_residual_within for a claim against a reference answer of the same compute (a rerun,
// or an exact answer rounded once), the size being the reference's largest magnitude: relative to
// the answer's own size below 1, so that a claim of 1e-200 off by a millionth fails as one of 1
// does, and never below the smallest normal float, whose spacing no rounded answer can beat. A
// reference of zeros has nothing to scale by and keeps the floor 1.0.
py::PyResult la_measure_residual_against(const py::Value& claimed, const py::Value& reference);

// The part of a deviation beyond the rounding of entries below the normal floats, for a check that
// measures on a problem scaled by 2^-k: such an entry (of the answer, or an input typed as a decimal
// that the compute read exactly) is up to 2^-1075 off whatever the size of the problem, 2^(-1075-k)
// once scaled, and `times` such roundings reach the deviation. |deviation| less that, and 0 when
// nothing is left; for k >= 0 it is |deviation| (the rounding is no double).
py::PyResult la_beyond_subnormal_rounding(const py::Value& deviation, int k, double times = 1.0);
// That rounding, 2^(-1075-k), as a double; 0 where it is none.
double la_subnormal_rounding(int k);

// The floor of la_measure_residual_against's denominators: min(1.0, max(m, 2^-1022)) for m the
// largest magnitude among the numbers of `reference` (a number, or Lists and Tuples of them), 1.0
// when m is 0.
double la_answer_floor(const py::Value& reference);

// |claimed - det(A)| / max(f, |det(A)|), the determinant computed exactly from input "A"
// and the claim read from outputs[key], with f = min(1.0, |det(A)|) (the relative deviation, since
// the exact determinant is rounded only once); for a singular A, f = min(1.0, the product of the
// rows' largest magnitudes), the scale a determinant of these rows has, 1.0 for a zero row. Any
// error on the way is the result.
py::PyResult la_measure_determinant_residual(const py::Value& inputs, const py::Value& outputs,
                                             const py::Value& key);

// The residual maximum that every check takes over its deviations: the runtime's max (the first,
// replaced by each later one that compares greater with <), 0.0 for none. Unlike max, a NaN
// anywhere gives FAIL_RESIDUAL: max passes over a NaN that is not first, so an overflowed entry
// ([[1, inf]] against [[1, inf]] gives deviations 0.0 and NaN) would otherwise pass its check.
py::PyResult la_max_residual(std::span<const py::Value> residuals);

// la_max_residual over residuals handed over one at a time, for checks of many entries that need
// not hold a Value per entry: the same result, comparisons and steps (a comparison's step is
// counted as its residual arrives rather than after the last). Floats are compared as they come;
// from the first residual of another kind on, the rest are kept and compared in order at the end.
class ResidualMaximum {
 public:
  // Fails only with the work limit, at the step of this residual's comparison.
  py::PyResultOf<void> add(py::Value residual);
  py::PyResultOf<void> add_float(double residual);
  // The maximum of everything added, as la_max_residual gives it.
  py::PyResult take() const;

 private:
  std::size_t compared_ = 0;  // Floats folded into largest_
  double largest_ = 0.0;
  bool found_nan_ = false;
  std::vector<py::Value> rest_;
};

// The debug form of an error: Index, ZeroDivision, Type("a number is required"); the message of
// the variants that have one is quoted as py_text_fmt_debug quotes it.
std::string py_error_fmt_debug(const py::PyError& error);

// A text in double quotes with a backslash before '"' and '\', \n \r \t \0 for those controls and
// \u{hex} for every other character that is not printable, combining marks included. Other
// non-ASCII characters stay as they are.
std::string py_text_fmt_debug(std::string_view text);

// A residual as the "check failed" report writes it: the shortest digits that read back to the
// same float, never with an exponent (1, 0.25, 0.0000000025), or NaN, inf, -inf.
std::string la_residual_text(double residual);

// Whether QV_DEBUG is in the environment (any value, the empty text included), read afresh.
bool la_debug_enabled();

// One report line on standard error, written while holding the stream's lock so that the lines of
// checks on different threads never mix.
void la_debug_report(std::string_view line);

}  // namespace qv::la
