// Answers rounded to floats once, at the end, and refused when floats cannot hold them: an exact
// value that is nonzero yet would show as 0.0, or one beyond the largest float. A value whose
// nearest float is subnormal is answered by that float, as every answer below the normal floats is. Shared by every capability that answers an exact
// number, so that a determinant of 1e-400 is never shown as det = 0.0, a singular matrix's answer.
// Also the float answers computed on a problem scaled by a power of two, scaled back or refused.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "py/error.hpp"
#include "py/value.hpp"

namespace qv::la {

// The Float of the exact `value` (an Int, BigInt or Fraction) for the output `symbol`. A Value error
// when it is out of range, worded as the engine words every answer out of range, with the exact
// value's decimal order: "with these inputs, det comes out at about 1e-400, smaller than the
// smallest number this program can represent (about 5e-324): it is effectively zero" or "..., larger
// than the largest number this program can represent (about 1.8e308)". A zero stays +0.0.
py::PyResult la_float_answer(const py::Value& value, std::string_view symbol);

// The Floats of the exact `values` for the output `symbol`, a list: refused as la_float_answer
// refuses the first of them out of range.
py::PyResult la_float_answers(const std::vector<py::Value>& values, std::string_view symbol);

// The compute's result as its capability answers it, for inputs that are all finite: an Overflow
// error, or a result dict with an infinite or NaN float among its outputs (in a list, at any depth),
// becomes the Value error of an answer beyond the largest float, naming the output ("with these
// inputs, coordinates comes out larger than the largest number this program can represent (about
// 1.8e308)"). From finite inputs such a float can only come from a value too large for a float, and
// the refusal says so where the engine would show a null or report a defect. Anything else is
// returned as it is.
py::PyResult la_answer_in_range(py::PyResult computed);

// The size refusal of an answer whose exact decimal order is `order`, worded as la_float_answer's.
py::PyResult la_refuse_out_of_range(std::string_view symbol, long order);
// The same refusal for the exact `value` itself, its size written to its leading digits where it
// lies beyond the largest float.
py::PyResult la_refuse_out_of_range_of(std::string_view symbol, const py::Value& value);

// floor(log10 |value|) of a nonzero Int, BigInt or Fraction, computed exactly.
py::PyResultOf<long> la_decimal_order(const py::Value& value);

// Which scaled-back answers below the normal floats are refused.
enum class BelowNormal {
  // Shown as the float range leaves them: an entry beside a larger one that is representable.
  kKept,
  // Refused on any scale where it rounds to 0: a nonzero answer is not shown as 0. A subnormal one
  // is answered.
  kRefused,
  // Refused as kRefused refuses: a subnormal one is answered, and where its check, judging it to
  // 1e-9 of itself, cannot confirm it, the dispatcher confirms it on the problem scaled up.
  kRefusedUnconfirmed,
  // Refused as kRefusedUnconfirmed refuses, but only when the problem's scale 2^k is below
  // 2^kFinestScale. On a larger scale such an answer is below the method's own rounding as well,
  // and is shown as computed, as any float answer that small would be.
  kRefusedOnFinestScale,
};

// Whether x 2^k is a nonzero number whose nearest float is 0.0 (x finite): an answer that would
// show as 0.0, which says something else (a singular matrix, an exact root).
bool la_rounds_to_zero(double x, int k);

// The size refusal of the answer x 2^k (x finite, computed on the problem scaled by 2^-k) for the
// output `symbol`, worded as every answer out of range is, with the exact decimal order of x 2^k:
// when x 2^k is beyond the largest float, or, x being nonzero, when it lies where `below` refuses it. Nothing when the answer fits, and nothing for a NaN or an infinite x,
// which is no size.
py::PyResultOf<void> la_scaled_size_refusal(double x, int k, std::string_view symbol, BelowNormal below);
// The Float x 2^k (rounded once), or its size refusal; below the normal floats it is refused as
// kRefusedUnconfirmed refuses (a norm or singular value).
py::PyResult la_scaled_float_answer(double x, int k, std::string_view symbol);
// The Floats x_i 2^e of the doubles `values` (a solution computed on a system scaled by a power of
// two, each rounded once), refused for the output `symbol` when one of them exceeds the largest
// float, or when they are not all zero yet the largest rounds to 0.
py::PyResult la_scaled_float_answers(std::span<const double> values, int e, std::string_view symbol);

}  // namespace qv::la
