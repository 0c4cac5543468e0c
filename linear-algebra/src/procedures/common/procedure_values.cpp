// The shared small values of the linear-system and sparse procedures.
#include "procedures/common/procedure_values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/outcome.hpp"
#include "libm/libm.hpp"
#include "exact/answer_range.hpp"
#include "exact/float_range.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {

py::PyResult la_refuse(std::string_view message) { return std::unexpected(py::value_error(std::string(message))); }

py::PyResult la_fraction_zero() {
  const py::Value zero = py::Value::int64(0);
  return pyfrac::pyfrac_new(std::span<const py::Value>(&zero, 1));
}

// Both arguments are collected in full before the first subtraction, and the shorter one bounds
// the loop: [5, 7, 9] and [1, 2] give [4, 5].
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

namespace {

// The leaves of a number or of nested Lists of them, in order.
void collect_leaves(const py::Value& value, std::vector<const py::Value*>& out) {
  // Only Lists are descended into, so an empty List adds nothing. The pointers refer to items
  // inside `value`, which must outlive `out`.
  if (!value.is(py::ValueKind::List)) {
    out.push_back(&value);
    return;
  }
  for (const py::Value& item : py::seq_record(value).items) collect_leaves(item, out);
}

}  // namespace

py::PyResult la_float_answers(const py::Value& exact, std::string_view symbol) {
  QV_TRY(rounded, la_convert_to_float(exact));
  if (rounded.is(py::ValueKind::Float)) {
    const double x = rounded.float_value();
    // The second test also catches 0.0 and subnormals, so a single exact zero goes to
    // la_float_answer too.
    if (std::isinf(x) || std::fabs(x) < float_range::kSmallestNormal) return la_float_answer(exact, symbol);
    return rounded;
  }
  if (!exact.is(py::ValueKind::List)) return rounded;
  std::vector<const py::Value*> entries;
  std::vector<const py::Value*> floats;
  collect_leaves(exact, entries);
  collect_leaves(rounded, floats);
  // An entry beyond the largest float refuses the answer; a tiny one rounds, unless every entry
  // does: an answer whose largest entry no full-precision float holds is refused as that entry.
  double largest = 0.0;
  // Both walks are depth first, so index i pairs an exact entry with its own rounding as long as
  // the conversion keeps the nesting.
  for (std::size_t i = 0; i < entries.size() && i < floats.size(); ++i) {
    if (!floats[i]->is(py::ValueKind::Float)) continue;
    const double x = std::fabs(floats[i]->float_value());
    if (std::isinf(x)) QV_TRY_VOID(la_float_answer(*entries[i], symbol));
    if (x > largest) largest = x;
  }
  // One entry of normal size is enough to accept the rest: 10^-400 beside 3 is returned as 0.0
  // beside 3.0.
  if (largest >= float_range::kSmallestNormal) return rounded;
  const py::Value* vanishing = nullptr;
  for (const py::Value* entry : entries) {
    // Exact zeros are passed over, so an answer of zeros alone, or an empty one, leaves
    // `vanishing` null and is returned as rounded.
    if (!py::py_truthy(*entry)) continue;
    if (vanishing == nullptr) {
      vanishing = entry;
      continue;
    }
    // Magnitudes are compared on the exact entries because their floats may all be 0.0: of 10^-400
    // and -10^-390 the second is chosen. The strict comparison keeps the earlier of two equal
    // magnitudes.
    QV_TRY(magnitude, py::py_abs(*entry));
    QV_TRY(current, py::py_abs(*vanishing));
    QV_TRY(larger, py::py_lt(current, magnitude));
    if (larger) vanishing = entry;
  }
  if (vanishing != nullptr) QV_TRY_VOID(la_float_answer(*vanishing, symbol));
  return rounded;
}

}  // namespace qv::la
