// The answer parts shared by the singular-value capabilities and their exact route
// (singular_value_answers.hpp).
#include "procedures/decompositions/singular_value_answers.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "exact/answer_range.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "pymath/math.hpp"

namespace qv::la::singular_value_answers {

using py::PyResult;
using py::PyResultOf;
using py::Value;

// A failing conversion or comparison hands back its own error, so a caller sees either that error
// or the refusal that ends with r.
std::optional<py::PyError> rank_refusal(const Value& k, std::int64_t r) {
  auto refusal = [r]() -> py::PyError {
    auto digits = py::pyfmt_format_plain(Value::int64(r));
    if (!digits) return digits.error();
    return py::value_error(std::string(kLowRankOrder) + *digits);
  };
  // True equals 1 and would pass the comparisons below as rank 1, so booleans are turned away
  // first.
  if (k.is(py::ValueKind::Bool)) return refusal();
  auto whole = py::py_int(k);
  if (!whole) return whole.error();
  // The conversion truncates, so 2.5 becomes 2 and no longer equals k, while 2.0 still counts as
  // rank 2.
  if (!py::py_eq(k, *whole)) return refusal();
  auto low = py::py_le(Value::int64(1), k);
  if (!low) return low.error();
  if (!*low) return refusal();
  auto high = py::py_le(k, Value::int64(r));
  if (!high) return high.error();
  if (!*high) return refusal();
  return std::nullopt;
}

PyResult scaled_back_scalar(double x, int exponent, std::string_view symbol) {
  // A nonzero value so far below the floats that it would show as 0.0 is refused with its size:
  // 0.0 is the error of an exact approximation.
  const bool vanishes = la_rounds_to_zero(x, exponent);
  QV_TRY_VOID(
      la_scaled_size_refusal(x, exponent, symbol, vanishes ? BelowNormal::kRefusedUnconfirmed : BelowNormal::kKept));
  return Value::float64(la_times_power_of_two(x, exponent));
}

// Index k holds sigma_(k+1), so the copy starts there. The clamp to the vector's size keeps the
// start iterator valid and gives an empty tail when k reaches the end.
LowRankAnswer low_rank_answer(Value approximation, Value error2, Value errorF, const std::vector<ScaledDouble>& sigma,
                              std::int64_t k) {
  return LowRankAnswer{py::make_dict({{py::make_str("approximation"), std::move(approximation)},
                                      {py::make_str("error2"), std::move(error2)},
                                      {py::make_str("errorF"), std::move(errorF)}}),
                       std::vector<ScaledDouble>(sigma.begin() + std::min<std::ptrdiff_t>(k, std::ssize(sigma)),
                                                 sigma.end())};
}

PyResultOf<ScaledDouble> tail_length(const std::vector<ScaledDouble>& sigma, std::int64_t k, std::int64_t r) {
  // With k = r nothing is left out, and sigma[k] below could lie past the end.
  if (k >= r) return ScaledDouble{0.0, 0};
  const int e = sigma[static_cast<std::size_t>(k)].exponent;
  std::vector<Value> squares;
  for (std::int64_t t = k; t < r; ++t) {
    const auto& value = sigma[static_cast<std::size_t>(t)];
    // Two fractions of 0.5 at exponents -600 and -602 become 0.5 and 0.125. Their squares sum to
    // 0.265625, with root about 0.515 at exponent -600; squared unscaled, both would underflow to
    // 0.
    const Value x = Value::float64(la_times_power_of_two(value.fraction, value.exponent - e));
    QV_TRY(square, py::py_mul(x, x));
    squares.push_back(std::move(square));
  }
  QV_TRY(tail, pymath::py_fsum(py::make_list(std::move(squares))));
  QV_TRY(root, pymath::pymath_call("sqrt", tail));
  // The root is not renormalized: four values of fraction 0.75 at one exponent give 1.5.
  return ScaledDouble{root.float_value(), e};
}

}  // namespace qv::la::singular_value_answers
