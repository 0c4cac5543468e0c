// Power-of-two scaling for the eigen-solvers, on the float range module: every entry is scaled by
// one rounding (exact whenever it stays a normal float), and an answer scaled back is the module's
// one scaled-back answer or size refusal. Nothing here is a runtime operator, so scaling costs no
// work steps and a computation on a matrix that needs none counts exactly its own steps.
#include "procedures/eigen/eigen_scaling.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/outcome.hpp"
#include "exact/answer_range.hpp"
#include "exact/float_range.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/eigen/kernels_jacobi.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la::eigen_scaling {
namespace {

using py::PyResult;
using py::Value;

// x 2^k rounded once: exact whenever the result stays a normal float.
double scaled(double x, int k) { return k == 0 ? x : la_times_power_of_two(x, k); }

// The part of a Float or Complex with the larger magnitude: the one whose size decides whether the
// scaled-back number fits the floats.
double largest_part(const Value& x) {
  const double re = x.is(py::ValueKind::Complex) ? x.re() : x.float_value();
  const double im = x.is(py::ValueKind::Complex) ? x.im() : 0.0;
  return std::fabs(re) >= std::fabs(im) ? re : im;
}

Value scaled_number(const Value& x, int k) {
  if (x.is(py::ValueKind::Complex)) return Value::complex(scaled(x.re(), k), scaled(x.im(), k));
  return Value::float64(scaled(x.float_value(), k));
}

// A Float or Complex as it is; any other number as its Float.
PyResult as_float_or_complex(const Value& x) {
  if (x.is(py::ValueKind::Complex) || x.is(py::ValueKind::Float)) return x;
  return py::py_float(x);
}

// A graded matrix's largest entry is brought no lower than 2^1010 (at most 2^1014 for 10 rows, so
// no rotated entry nor difference of two overflows), rather than to 2^500 as other matrices are:
// its smallest entries and eigenvalues may lie as far below its largest as the float range allows,
// and scaling it down further would push them below the subnormals. Its stop squares nothing.
constexpr int kGradedTopExponent = 1010;

}  // namespace

py::PyResultOf<int> largest_exponent(const Value& M) {
  QV_TRY(rows, py::py_iter_collect(M));
  double largest = 0.0;
  for (const Value& row : rows) {
    QV_TRY(entries, py::py_iter_collect(row));
    for (const Value& x : entries) {
      QV_TRY(f, py::py_float(x));
      const double magnitude = std::fabs(f.float_value());
      // A NaN or infinite entry is no size to scale by; the readers refuse such matrices anyway.
      if (std::isfinite(magnitude) && magnitude > largest) largest = magnitude;
    }
  }
  if (largest == 0.0) return 0;
  return scaling_exponent(la_binary_exponent(largest) - 1);
}

int scaling_exponent(int b) { return la_eigen_scaling_exponent(b); }

PyResult times_power_of_two(const Value& x, int k) {
  if (k == 0) return x;
  QV_TRY(number, as_float_or_complex(x));
  return scaled_number(number, k);
}

PyResult scaled_list(const Value& v, int k) {
  if (k == 0) return v;
  QV_TRY(entries, py::py_iter_collect(v));
  std::vector<Value> out;
  out.reserve(entries.size());
  for (const Value& x : entries) {
    QV_TRY(y, times_power_of_two(x, k));
    out.push_back(std::move(y));
  }
  return py::make_list(std::move(out));
}

PyResult scaled_matrix(const Value& M, int k) {
  if (k == 0) return M;
  QV_TRY(rows, py::py_iter_collect(M));
  std::vector<Value> out;
  out.reserve(rows.size());
  for (const Value& row : rows) {
    QV_TRY(scaled_row, scaled_list(row, k));
    out.push_back(std::move(scaled_row));
  }
  return py::make_list(std::move(out));
}

PyResult as_read_scaled_matrix(const Value& M, int k) {
  if (k == 0) return M;
  QV_TRY(rows, py::py_iter_collect(M));
  std::vector<Value> out;
  out.reserve(rows.size());
  for (const Value& row : rows) {
    QV_TRY(entries, py::py_iter_collect(row));
    std::vector<Value> scaled_row;
    scaled_row.reserve(entries.size());
    for (const Value& x : entries) {
      QV_TRY(number, as_float_or_complex(x));
      if (!number.is(py::ValueKind::Float)) return scaled_matrix(M, k);
      scaled_row.push_back(Value::float64(la_as_read_times_power_of_two(number.float_value(), k)));
    }
    out.push_back(py::make_list(std::move(scaled_row)));
  }
  return py::make_list(std::move(out));
}

PyResult unscaled_answer(const Value& x, int k, std::string_view symbol) {
  QV_TRY(number, as_float_or_complex(x));
  QV_TRY_VOID(la_scaled_size_refusal(largest_part(number), k, symbol, BelowNormal::kRefusedOnFinestScale));
  return k == 0 ? number : scaled_number(number, k);
}

PyResult unscaled_answers(const Value& values, int k, std::string_view symbol) {
  QV_TRY(entries, py::py_iter_collect(values));
  std::vector<Value> numbers;
  numbers.reserve(entries.size());
  double largest = 0.0;
  double largest_of_all = 0.0;
  for (const Value& x : entries) {
    QV_TRY(number, as_float_or_complex(x));
    const double part = largest_part(number);
    QV_TRY_VOID(la_scaled_size_refusal(part, k, symbol, BelowNormal::kKept));
    if (std::fabs(part) > largest) {
      largest = std::fabs(part);
      largest_of_all = part;
    }
    numbers.push_back(std::move(number));
  }
  QV_TRY_VOID(la_scaled_size_refusal(largest_of_all, k, symbol, BelowNormal::kRefusedOnFinestScale));
  if (k == 0) return py::make_list(std::move(numbers));
  std::vector<Value> out;
  out.reserve(numbers.size());
  for (const Value& number : numbers) out.push_back(scaled_number(number, k));
  return py::make_list(std::move(out));
}

PyResult scaled_by_degree(const Value& x, int e, int first) {
  if (!x.is(py::ValueKind::List) && !x.is(py::ValueKind::Tuple)) return x;
  const auto& items = x.is(py::ValueKind::List) ? py::seq_record(x).items : py::tuple_items(x);
  std::vector<Value> scaled;
  scaled.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    QV_TRY(entry, la_scaled_by_power_of_two(items[i], -e * (static_cast<int>(i) + first)));
    scaled.push_back(std::move(entry));
  }
  return py::make_list(std::move(scaled));
}

py::PyResultOf<int> symmetric_exponent(const Value& A) {
  QV_TRY(e, largest_exponent(A));
  if (e <= 0) return e;
  QV_TRY(graded, la_has_graded_diagonal(A));
  if (!graded) return e;
  // e brings the largest entry into [2^499, 2^500): that entry's own exponent is e + 499.
  const int top = e + 499;
  return top < kGradedTopExponent ? 0 : top - kGradedTopExponent + 1;
}

}  // namespace qv::la::eigen_scaling
