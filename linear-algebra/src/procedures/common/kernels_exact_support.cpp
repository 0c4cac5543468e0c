// The exact kernels' shared pieces: the range builder, the exact identity and the partial pivot by
// the runtime's max.
#include "procedures/common/kernels_exact_support.hpp"

#include <cassert>

#include "py/collections.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"

namespace qv::la {

using py::PyResult;
using py::PyResultOf;
using py::Value;

// The count is the distance divided by the step size, rounded up. From 0 to 5 by 2 it is (5 - 0 -
// 1) / 2 + 1 = 3, giving 0, 2, 4; from 5 to 0 by -2 it is also 3, giving 5, 3, 1.
std::vector<Value> la_make_range(std::int64_t start, std::int64_t stop, std::int64_t step) {
  assert(step != 0);
  // The distance is taken in unsigned arithmetic: stop - start may not fit in 64 signed bits.
  const auto from = static_cast<std::uint64_t>(start);
  const auto to = static_cast<std::uint64_t>(stop);
  std::uint64_t count = 0;
  if (step > 0 && start < stop)
    count = (to - from - 1) / static_cast<std::uint64_t>(step) + 1;
  else if (step < 0 && start > stop)
    count = (from - to - 1) / (0 - static_cast<std::uint64_t>(step)) + 1;
  std::vector<Value> values;
  values.reserve(count);
  // The position advances in unsigned arithmetic because the step after the last value may pass
  // the signed range. A negative step wraps around and so subtracts.
  auto at = from;
  for (std::uint64_t k = 0; k < count; ++k, at += static_cast<std::uint64_t>(step))
    values.push_back(Value::int64(static_cast<std::int64_t>(at)));
  return values;
}

Value la_exact_identity(std::int64_t n) {
  std::vector<Value> rows;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n; ++j) row.push_back(py::make_fraction(py::Rational(i == j ? 1 : 0)));
    rows.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(rows));
}

Value la_pivot_key(Value matrix, std::int64_t column) {
  // The function outlives this call, so it holds the matrix and column itself. Entries are looked
  // up when it is called.
  auto key = [matrix = std::move(matrix), column = Value::int64(column)](std::span<const Value> args) -> PyResult {
    auto row = py::py_getitem(matrix, py::py_arg(args, 0));
    if (!row) return row;
    auto x = py::py_getitem(*row, column);
    if (!x) return x;
    return py::py_abs(*x);
  };
  return py::make_function(std::move(key));
}

PyResultOf<std::int64_t> la_pivot_row(const Value& matrix, std::int64_t column, std::int64_t start, std::int64_t rows) {
  Value candidates = py::make_list(la_make_range(start, rows, 1));
  Value key = la_pivot_key(matrix, column);
  // The candidates are row indices, so the maximum is a row number and not an entry. For entries
  // 1, -3, 3 in rows 0 to 2 the keys are 1, 3, 3 and the tie goes to row 1.
  auto best = py::py_min_max_key(candidates, key, true);
  if (!best) return std::unexpected(best.error());
  return py::py_as_i64(*best);
}

}  // namespace qv::la
