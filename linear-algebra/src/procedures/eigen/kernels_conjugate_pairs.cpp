// Conjugate-pair separation: the one canonical form of the eigenvalues of a real matrix. A floating
// point eigenvalue algorithm leaves real eigenvalues with tiny imaginary parts and the members of a
// pair differing in their last digits; here the real ones become Floats, each pair becomes an exact
// pair (the mean of a value and its partner's conjugate), and the order is fixed. The matching is
// greedy in the order of the sorted upper values, with no search for a globally best assignment.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "procedures/eigen/conjugate_pairs.hpp"
#include "reading/eigen_access.hpp"
#include "procedures/eigen/kernels_eigen_qr.hpp"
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
PyResult partner_distance(const Value& w, const Value& z) {
  QV_TRY(w_bar, py::py_call_method(w, "conjugate", {}));
  QV_TRY(difference, py::py_sub(w_bar, z));
  return py::py_abs(difference);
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

PyResult la_conjugate_pair_form(std::vector<Value> real, std::vector<Value> upper, std::vector<Value> lower) {
  QV_TRY(sorted_upper, py::py_sorted_key(py::make_list(std::move(upper)), la_upper_order_key(), false));
  const auto& upper_values = py::seq_record(sorted_upper).items;
  if (upper_values.size() != lower.size()) return std::unexpected(py::value_error(std::string(kNotConjugatePairs)));
  QV_TRY(sorted_real, py::py_sorted(py::make_list(std::move(real)), false));
  // Each distance is formed once, when the matching first asks for it, as the runtime forms it; the
  // first error stops the matching's use of the answers and is returned.
  std::vector<std::vector<std::optional<Value>>> distance(upper_values.size(),
                                                          std::vector<std::optional<Value>>(lower.size()));
  std::optional<py::PyError> error;
  const auto distance_of = [&](std::size_t u, std::size_t l) -> const Value* {
    if (!distance[u][l]) {
      PyResult d = partner_distance(lower[l], upper_values[u]);
      if (!d) {
        if (!error) error = d.error();
        return nullptr;
      }
      distance[u][l] = std::move(*d);
    }
    return &*distance[u][l];
  };
  const auto nearer = [&](std::size_t u, std::size_t a, std::size_t b) {
    const Value* da = distance_of(u, a);
    const Value* db = distance_of(u, b);
    if (da == nullptr || db == nullptr) return false;
    const py::PyResultOf<bool> less = py::py_lt(*da, *db);
    if (!less && !error) error = less.error();
    return less && *less;
  };
  const std::vector<std::size_t> match = la_match_conjugates(upper_values.size(), lower.size(), nearer);
  if (error) return std::unexpected(*error);
  std::vector<Value> pairs;
  for (std::size_t u = 0; u < upper_values.size(); ++u) {
    QV_TRY(w_bar, py::py_call_method(lower[match[u]], "conjugate", {}));
    QV_TRY(sum, py::py_add(upper_values[u], w_bar));
    QV_TRY(mean, py::py_truediv(sum, Value::int64(2)));
    QV_TRY(mean_bar, py::py_call_method(mean, "conjugate", {}));
    pairs.push_back(std::move(mean));
    pairs.push_back(std::move(mean_bar));
  }
  QV_TRY(sorted_pairs, py::py_sorted_key(py::make_list(std::move(pairs)), la_pair_order_key(), false));
  return py::py_add(sorted_real, sorted_pairs);
}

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
  QV_TRY(minus_tol, py::py_neg(tol));
  std::vector<Value> lower;
  for (const Value& z : items) {
    QV_TRY(c, complex_of(z));
    QV_TRY(im, py::py_imag(c));
    QV_TRY(below, py::py_lt(im, minus_tol));
    if (below) lower.push_back(std::move(c));
  }
  return la_conjugate_pair_form(std::move(real), std::move(upper), std::move(lower));
}

}  // namespace qv::la
