// Reading a table of data points. The comparisons are exact (Fraction against Fraction) and are made
// through the counted operators in the order the rules state, all of them before any is looked at.
#include "procedures/numerical/tabulated_data.hpp"

#include "reading/readers.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::Value;

PyResult refuse(std::string_view text) { return std::unexpected(py::value_error(std::string(text))); }

PyResult read_column(const Value& value, std::string_view name, const Value& min_count) {
  return la_read_vector(value, py::make_str(name), Value(), min_count, Value::int64(kMostDataPoints));
}

// Whether some later abscissa is not above the one before it: b <= a for each consecutive (a, b).
py::PyResultOf<bool> any_not_increasing(const Value& xs) {
  QV_TRY(tail, py::py_slice(xs, 1, std::nullopt, std::nullopt));
  const Value pair_args[] = {xs, tail};
  QV_TRY(pairs, py::py_zip(pair_args));
  QV_TRY(items, py::py_iter_collect(pairs));
  std::vector<bool> not_above;
  not_above.reserve(items.size());
  for (const Value& pair : items) {
    const auto& ab = py::tuple_items(pair);
    QV_TRY(le, py::py_le(ab[1], ab[0]));
    not_above.push_back(le);
  }
  for (bool b : not_above) {
    if (b) return true;
  }
  return false;
}

}  // namespace

PyResult la_read_xy_data(const Value& x, const Value& y, const Value& min_count, const Value& distinct,
                         const Value& increasing) {
  QV_TRY(x_read, read_column(x, "x", min_count));
  QV_TRY(y_read, read_column(y, "y", min_count));
  QV_TRY(nx, py::py_len(x_read));
  QV_TRY(ny, py::py_len(y_read));
  if (!py::py_eq(nx, ny)) return refuse("x and y must have the same number of values");
  QV_TRY(xs, la_make_exact_vector(x_read));
  if (py::py_truthy(distinct)) {
    QV_TRY(members, py::py_set(xs));
    QV_TRY(distinct_count, py::py_len(members));
    QV_TRY(fewer, py::py_lt(distinct_count, nx));
    if (fewer) return refuse("the x values must be distinct");
  }
  if (py::py_truthy(increasing)) {
    QV_TRY(out_of_order, any_not_increasing(xs));
    if (out_of_order) return refuse("the x values must be strictly increasing");
  }
  QV_TRY(ys, la_make_exact_vector(y_read));
  return py::make_tuple({std::move(xs), std::move(ys)});
}

}  // namespace qv::la
