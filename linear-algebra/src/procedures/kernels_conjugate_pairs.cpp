// Conjugate-pair separation: the one canonical form of the eigenvalues of a real matrix. A floating
// point eigenvalue algorithm leaves real eigenvalues with tiny imaginary parts and the members of a
// pair differing in their last digits; here the real ones become Floats, each pair becomes an exact
// pair (the mean of a value and its partner's conjugate), and the order is fixed. The matching is
// greedy in the order of the sorted upper values, with no search for a globally best assignment.
#include "procedures/kernels_eigen_qr.hpp"

#include <string>
#include <utility>
#include <vector>

#include "procedures/eigen_access.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/iter.hpp"
#include "py/methods.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using eigen_access::at_least_one;
using eigen_access::complex_of;
using py::PyResult;
using py::Value;

// Imaginary parts within this multiple of max(1, scale) count as rounding of a real eigenvalue.
constexpr double kRealTolerance = 1e-11;

// (x.real, x.imag): the sort order of the values above the real axis.
Value la_upper_order_key() {
  return py::make_function([](std::span<const Value> args) -> PyResult {
    const Value& x = py::py_arg(args, 0);
    QV_TRY(re, py::py_real(x));
    QV_TRY(im, py::py_imag(x));
    return py::make_tuple({std::move(re), std::move(im)});
  });
}

// abs(w.conjugate() - z): how far the lower value w lies from being z's exact conjugate.
Value la_partner_distance_key(Value z) {
  return py::make_function([z = std::move(z)](std::span<const Value> args) -> PyResult {
    QV_TRY(w_bar, py::py_call_method(py::py_arg(args, 0), "conjugate", {}));
    QV_TRY(difference, py::py_sub(w_bar, z));
    return py::py_abs(difference);
  });
}

// (x.real, -x.imag): by real part, and within equal real parts by imaginary part descending.
Value la_pair_order_key() {
  return py::make_function([](std::span<const Value> args) -> PyResult {
    const Value& x = py::py_arg(args, 0);
    QV_TRY(re, py::py_real(x));
    QV_TRY(im, py::py_imag(x));
    QV_TRY(minus_im, py::py_neg(im));
    return py::make_tuple({std::move(re), std::move(minus_im)});
  });
}

}  // namespace

PyResult la_separate_conjugate_pairs(const Value& values, const Value& scale) {
  QV_TRY(floor, at_least_one(scale));
  QV_TRY(tol, py::py_mul(Value::float64(kRealTolerance), floor));
  QV_TRY(items, py::py_iter_collect(values));
  // Three separate passes, each converting afresh: a NaN imaginary part satisfies none of the tests.
  std::vector<Value> real;
  for (const Value& z : items) {
    QV_TRY(c, complex_of(z));
    QV_TRY(im, py::py_imag(c));
    QV_TRY(im_size, py::py_abs(im));
    QV_TRY(is_real, py::py_le(im_size, tol));
    if (!is_real) continue;
    QV_TRY(re, py::py_real(c));
    real.push_back(std::move(re));
  }
  std::vector<Value> upper;
  for (const Value& z : items) {
    QV_TRY(c, complex_of(z));
    QV_TRY(im, py::py_imag(c));
    QV_TRY(above, py::py_lt(tol, im));
    if (above) upper.push_back(std::move(c));
  }
  QV_TRY(sorted_upper, py::py_sorted_key(py::make_list(std::move(upper)), la_upper_order_key(), false));
  QV_TRY(minus_tol, py::py_neg(tol));
  std::vector<Value> lower_items;
  for (const Value& z : items) {
    QV_TRY(c, complex_of(z));
    QV_TRY(im, py::py_imag(c));
    QV_TRY(below, py::py_lt(im, minus_tol));
    if (below) lower_items.push_back(std::move(c));
  }
  const Value lower = py::make_list(std::move(lower_items));
  const auto& upper_values = py::seq_record(sorted_upper).items;
  if (upper_values.size() != py::seq_record(lower).items.size())
    return std::unexpected(py::value_error(std::string(kNotConjugatePairs)));
  QV_TRY(sorted_real, py::py_sorted(py::make_list(std::move(real)), false));
  Value pairs = py::make_list();
  for (const Value& z : upper_values) {
    QV_TRY(w, py::py_min_max_key(lower, la_partner_distance_key(z), false));
    const Value removed[] = {w};
    QV_TRY_VOID(py::py_call_method(lower, "remove", removed));
    QV_TRY(w_bar, py::py_call_method(w, "conjugate", {}));
    QV_TRY(sum, py::py_add(z, w_bar));
    QV_TRY(mean, py::py_truediv(sum, Value::int64(2)));
    QV_TRY(mean_bar, py::py_call_method(mean, "conjugate", {}));
    QV_TRY(extended, py::py_iadd(pairs, py::make_list({std::move(mean), std::move(mean_bar)})));
    pairs = std::move(extended);
  }
  QV_TRY(sorted_pairs, py::py_sorted_key(pairs, la_pair_order_key(), false));
  return py::py_add(sorted_real, sorted_pairs);
}

}  // namespace qv::la
