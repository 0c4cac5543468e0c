// Coefficient lists, Horner evaluation and derivative lists, every step a counted runtime operation
// in the order the algorithm states, so that the work counter and the float results are the same
// wherever these are called from.
#include "procedures/numerical/polynomials.hpp"

#include "reading/kernels_access.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"

namespace qv::la {

using py::PyResult;
using py::Value;

PyResult la_read_coefficients(const Value& value, const Value& name) {
  QV_TRY(c, la_read_vector(value, name, Value(), Value::int64(1), Value::int64(kMostCoefficients)));
  for (;;) {
    QV_TRY(n, kernel_access::length(c));
    if (n <= 1) break;
    QV_TRY(first, kernel_access::item(c, 0));
    if (!py::py_eq(first, Value::int64(0))) break;
    QV_TRY(rest, py::py_slice(c, 1, std::nullopt, std::nullopt));
    c = std::move(rest);
  }
  return c;
}

PyResult la_eval_polynomial(const Value& coefficients, const Value& x) {
  QV_TRY(items, py::py_iter_collect(coefficients));
  Value r = Value::float64(0.0);
  for (const Value& c : items) {
    QV_TRY(product, py::py_mul(r, x));
    QV_TRY(sum, py::py_add(product, c));
    r = std::move(sum);
  }
  return r;
}

PyResult la_derivative_coefficients(const Value& coefficients) {
  QV_TRY(length, py::py_len(coefficients));
  QV_TRY(n, py::py_sub(length, Value::int64(1)));
  QV_TRY(head, py::py_slice(coefficients, std::nullopt, -1, std::nullopt));
  QV_TRY(items, py::py_iter_collect(head));
  std::vector<Value> out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    QV_TRY(power, py::py_sub(n, Value::int64(static_cast<std::int64_t>(i))));
    QV_TRY(term, py::py_mul(items[i], power));
    out.push_back(std::move(term));
  }
  if (out.empty()) out.push_back(Value::float64(0.0));
  return py::make_list(std::move(out));
}

}  // namespace qv::la
