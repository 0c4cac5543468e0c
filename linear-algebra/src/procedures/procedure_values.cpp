// The shared small values of the linear-system and sparse procedures.
#include "procedures/procedure_values.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "procedures/answer_range.hpp"
#include "procedures/readers.hpp"
#include "py/arith.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {

py::PyResult la_refuse(std::string_view message) { return std::unexpected(py::value_error(std::string(message))); }

py::PyResult la_fraction_zero() {
  const py::Value zero = py::Value::int64(0);
  return pyfrac::pyfrac_new(std::span<const py::Value>(&zero, 1));
}

// Both vectors are collected in full before the first subtraction, so an error in iterating v
// comes ahead of any from the differences. The first failing subtraction ends the call and no
// partial list is returned.
py::PyResult la_subtract_entries(const py::Value& u, const py::Value& v) {
  QV_TRY(u_entries, py::py_iter_collect(u));
  QV_TRY(v_entries, py::py_iter_collect(v));
  std::vector<py::Value> differences;
  for (std::size_t i = 0; i < u_entries.size() && i < v_entries.size(); ++i) {
    QV_TRY(difference, py::py_sub(u_entries[i], v_entries[i]));
    differences.push_back(std::move(difference));
  }
  return py::make_list(std::move(differences));
}

// Rounds the whole value first and goes back to the exact one only where a float came out
// infinite, since the exact entry still has the size that the infinity has lost.
py::PyResult la_float_answers(const py::Value& exact, std::string_view symbol) {
  QV_TRY(rounded, la_convert_to_float(exact));
  if (rounded.is(py::ValueKind::Float)) {
    if (std::isinf(rounded.float_value())) return la_float_answer(exact, symbol);
    return rounded;
  }
  // Anything that is neither a Float nor a list is handed back just as the conversion gave it.
  if (!exact.is(py::ValueKind::List)) return rounded;
  // Only a list that rounded to an infinity somewhere is walked again, to refuse its first such entry.
  const std::vector<py::Value>& entries = py::seq_record(exact).items;
  const std::vector<py::Value>& floats = py::seq_record(rounded).items;
  for (std::size_t i = 0; i < entries.size() && i < floats.size(); ++i) {
    const bool nested = floats[i].is(py::ValueKind::List);
    // The recursion is run only for its error; its rounded result is dropped. A nested row is
    // always entered, because isinf can be asked only of a Float. For [[1, 10^400]] the row is
    // entered, 1 is passed over, and 10^400, rounded to infinity, goes to la_float_answer.
    if (nested || std::isinf(floats[i].float_value())) QV_TRY_VOID(la_float_answers(entries[i], symbol));
  }
  return rounded;
}

}  // namespace qv::la
