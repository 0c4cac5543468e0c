// The componentwise residual of Lists of numbers, measured exactly (componentwise_check.hpp).
#include "procedures/common/componentwise_check.hpp"

#include <optional>

#include "exact/exact_reading.hpp"
#include "procedures/common/check.hpp"

namespace qv::la {

using py::PyResult;
using py::Value;

// A failure is told in two ways: an error from the exact arithmetic is passed on by QV_TRY, while
// unreadable numbers, shapes that do not fit or an empty result become FAIL_RESIDUAL.
PyResult la_componentwise_residual(const Value& M, const Value& Y, const Value& T, bool target_in_scale,
                                   RoundedFactor rounded) {
  const auto m_rows = la_exact_rows(M);
  const auto y_rows = m_rows ? la_exact_rows(Y) : std::nullopt;
  // Each list is read only if the one before it was, so testing t_rows alone covers all three.
  const auto t_rows = y_rows ? la_exact_rows(T) : std::nullopt;
  // The empty tests must stand before the calls to front().
  if (!t_rows || m_rows->empty() || y_rows->empty() || t_rows->size() != m_rows->size() ||
      m_rows->front().size() != y_rows->size() || t_rows->front().size() != y_rows->front().size())
    return la_get_fail_residual();
  QV_TRY(residual, la_exact_componentwise_residual(*m_rows, *y_rows, *t_rows, target_in_scale, rounded));
  if (!residual) return la_get_fail_residual();
  return Value::float64(*residual);
}

}  // namespace qv::la
