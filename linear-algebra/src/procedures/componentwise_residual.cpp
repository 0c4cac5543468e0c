// The componentwise residual in exact rationals. The floats of the answer are exact binary values and
// the inputs are the exact values the compute used, so the only deviation left is the answer's own
// rounding: at most u |y| + 2^-1075 an entry, with u = 2^-53. The denominator holds |M| |Y| and the
// smallest normal 2^-1022 times the rounded factor's share, so that the deviation is at most u of it
// also where an entry of the answer lies below the normal floats (2^-1075 = u 2^-1022).
#include "procedures/componentwise_residual.hpp"

#include <cstddef>
#include <optional>
#include <vector>

#include "procedures/check.hpp"
#include "procedures/float_range.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::Rational;
using py::Value;

using ExactRows = std::vector<std::vector<Rational>>;

std::optional<Rational> exact_number(const Value& x) {
  if (x.is(py::ValueKind::Float)) {
    auto ratio = py::float_as_ratio(x.float_value());
    if (!ratio) return std::nullopt;
    return std::move(*ratio);
  }
  if (x.is(py::ValueKind::Bool)) return std::nullopt;
  return py::py_as_exact(x);
}

// The rows of a List of row Lists, or of a List of numbers taken as one column; none for anything
// else, a ragged matrix or a value that is not a finite number.
std::optional<ExactRows> exact_rows(const Value& x) {
  if (!x.is(py::ValueKind::List)) return std::nullopt;
  ExactRows rows;
  for (const Value& row : py::seq_record(x).items) {
    std::vector<Rational> entries;
    if (row.is(py::ValueKind::List)) {
      for (const Value& e : py::seq_record(row).items) {
        auto q = exact_number(e);
        if (!q) return std::nullopt;
        entries.push_back(std::move(*q));
      }
    } else {
      auto q = exact_number(row);
      if (!q) return std::nullopt;
      entries.push_back(std::move(*q));
    }
    if (!rows.empty() && entries.size() != rows.front().size()) return std::nullopt;
    rows.push_back(std::move(entries));
  }
  return rows;
}

// 2^-1022, the smallest normal float.
Rational smallest_normal() {
  auto normal = py::float_as_ratio(float_range::kSmallestNormal);
  return normal ? std::move(*normal) : Rational(0);
}

}  // namespace

PyResult la_componentwise_residual(const Value& M, const Value& Y, const Value& T, bool target_in_scale,
                                   RoundedFactor rounded) {
  const auto m = exact_rows(M);
  const auto y = m ? exact_rows(Y) : std::nullopt;
  const auto t = y ? exact_rows(T) : std::nullopt;
  if (!t || m->empty() || y->empty() || t->size() != m->size() || m->front().size() != y->size() ||
      t->front().size() != y->front().size())
    return la_get_fail_residual();
  const std::size_t n = m->size(), p = y->size(), q = y->front().size();
  // Two products and two sums a term, as the runtime's operators would count them.
  if (!py::work_step_many(4 * n * p * q)) return std::unexpected(py::work_limit_error());
  const Rational normal = smallest_normal();
  const bool right = rounded == RoundedFactor::kRight;
  std::vector<Rational> share(right ? n : q);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < p; ++k)
      if (right) share[i] = share[i] + (*m)[i][k].abs();
  for (std::size_t k = 0; k < p; ++k)
    for (std::size_t j = 0; j < q; ++j)
      if (!right) share[j] = share[j] + (*y)[k][j].abs();

  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < q; ++j) {
      Rational product, size;
      for (std::size_t k = 0; k < p; ++k) {
        const Rational term = (*m)[i][k] * (*y)[k][j];
        product = product + term;
        size = size + term.abs();
      }
      const Rational& target = (*t)[i][j];
      const Rational deviation = (product - target).abs();
      if (target_in_scale) size = size + target.abs();
      size = size + normal * share[right ? i : j];
      if (deviation.is_zero()) continue;
      if (size.is_zero()) return la_get_fail_residual();
      const double ratio = (deviation / size).to_double();
      if (!(ratio <= worst)) worst = ratio;
    }
  }
  return Value::float64(worst);
}

}  // namespace qv::la
