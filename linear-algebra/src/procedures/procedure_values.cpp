// The shared small values of the linear-system and sparse procedures.
#include "procedures/procedure_values.hpp"

#include <string>
#include <utility>
#include <vector>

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

}  // namespace qv::la
