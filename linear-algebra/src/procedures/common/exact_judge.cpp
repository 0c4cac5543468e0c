// The joins of float measures and exact judges (exact_judge.hpp).
#include "procedures/common/exact_judge.hpp"

#include <utility>

#include "procedures/common/check.hpp"

namespace qv::la {
namespace {

// Any other error of the float measures is not singled out: it counts as unconfirmed and leads to
// the exact judge.
bool work_limit_met(const py::PyResult& floats) {
  return !floats && floats.error().kind == py::PyErrorKind::Unsupported;
}

}  // namespace

bool la_floats_confirm(const py::PyResult& floats) { return floats && la_residual_passes(*floats); }

py::PyResult la_floats_else_exact(py::PyResult floats, const ExactJudge& exact) {
  if (la_floats_confirm(floats) || work_limit_met(floats)) return floats;
  return exact();
}

py::PyResult la_floats_and_exact(py::PyResult floats, const ExactJudge& exact) {
  if (work_limit_met(floats)) return floats;
  py::PyResult judged = exact();
  // An unconfirmed float measure is dropped, not joined in, so it cannot spoil an answer that the
  // exact judge accepts. Past this line both results hold values.
  if (!judged || !la_floats_confirm(floats)) return judged;
  const py::Value measures[] = {*floats, *judged};
  return la_max_residual(measures);
}

}  // namespace qv::la
