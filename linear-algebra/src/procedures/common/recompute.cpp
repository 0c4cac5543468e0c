// The recomputing verifications shared by the capabilities that have no cheaper reference.
#include "procedures/common/recompute.hpp"

#include <utility>

#include "py/error.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"

namespace qv::la {

using py::PyResult;
using py::Value;

PyResult la_input(const Value& inputs, std::string_view symbol) { return py::py_getitem(inputs, py::make_str(symbol)); }

// The claim is read before the reference for each key, and the first failed lookup or measurement
// ends the loop, so no maximum is taken over a partial list.
PyResult la_deviation_by_keys(const Value& claimed, const Value& reference, std::span<const std::string_view> keys) {
  std::vector<Value> deviations;
  for (std::string_view key : keys) {
    QV_TRY(mine, la_input(claimed, key));
    QV_TRY(theirs, la_input(reference, key));
    QV_TRY(deviation, la_measure_residual_against(mine, theirs));
    deviations.push_back(std::move(deviation));
  }
  return la_max_residual(deviations);
}

Verification la_recompute_verification(ComputeFn compute, std::initializer_list<std::string_view> symbols,
                                       std::initializer_list<std::string_view> keys) {
  // The lists are copied into vectors because an initializer_list's array is gone once the call
  // that built it ends, while the returned closure runs later. The string_views inside still only
  // point at their text, so callers must pass names that outlive the verification, such as
  // literals.
  return [compute, symbols = std::vector<std::string_view>(symbols), keys = std::vector<std::string_view>(keys)](
             const Value& inputs, const Value& outputs) -> PyResult {
    std::vector<Value> arguments;
    for (std::string_view symbol : symbols) {
      QV_TRY(argument, la_input(inputs, symbol));
      arguments.push_back(std::move(argument));
    }
    // Arguments are passed by position, so `symbols` must follow the parameter order of `compute`.
    QV_TRY(reference, compute(arguments));
    return la_deviation_by_keys(outputs, reference, keys);
  };
}

}  // namespace qv::la
