// The determinant capabilities (2 x 2, 3 x 3, general), minors and cofactors, and the adjugate, each
// compute beside its check. Entries are made exact before any arithmetic, so a typed 0.1 is 1/10 and
// the answers are the floats of exact values, not the results of float arithmetic; a determinant,
// minor or cofactor that no float holds (a nonzero 1e-400, or 1e400) is refused, not shown as 0.0
// or withheld without a reason.
#include "procedures/arithmetic/determinants.hpp"

#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "pyfmt/floordiv.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::Value;

// The adjugate's size limit: n^2 eliminations of (n - 1) x (n - 1) with no reuse, so it stays below
// the general MAX_DIM.
constexpr std::int64_t kAdjugateMaxDim = 7;

constexpr std::string_view kMinorTooSmall = "a minor needs a matrix of at least 2 x 2";
constexpr std::string_view kIndexRange = " must be a whole number from 1 to ";

// A square matrix read under the name "A" and made exact; `rows` is None or the required row count.
PyResult read_exact_square(const Value& A, const Value& rows, const Value& limit) {
  PyResult matrix = la_read_matrix(A, py::make_str("A"), Value::boolean(true), rows, Value::none(), limit);
  if (!matrix) return matrix;
  return la_make_exact_matrix(*matrix);
}

PyResult read_exact_square(const Value& A, const Value& rows) {
  PyResult limit = la_get_max_dim();
  if (!limit) return limit;
  return read_exact_square(A, rows, *limit);
}

PyResult entry(const Value& matrix, std::int64_t row, std::int64_t column) {
  PyResult r = py::py_getitem(matrix, Value::int64(row));
  if (!r) return r;
  return py::py_getitem(*r, Value::int64(column));
}

// x * y * z, left to right.
PyResult product3(const Value& x, const Value& y, const Value& z) {
  PyResult xy = py::py_mul(x, y);
  if (!xy) return xy;
  return py::py_mul(*xy, z);
}

PyResult det_result(const PyResult& det) {
  if (!det) return det;
  QV_TRY(value, la_float_answer(*det, "det"));
  return py::make_dict({{py::make_str("det"), std::move(value)}});
}

std::size_t row_count(const Value& matrix) { return py::seq_record(matrix).items.size(); }

// The refusal of index `symbol` when `v` is no whole number from 1 to n; nothing when it is one.
std::optional<py::PyError> index_refusal(const Value& v, std::string_view symbol, const Value& n) {
  auto refuse = [&]() -> py::PyError {
    auto symbol_text = py::pyfmt_format_plain(py::make_str(symbol));
    if (!symbol_text) return symbol_text.error();
    auto n_text = py::pyfmt_format_plain(n);
    if (!n_text) return n_text.error();
    return py::value_error(*symbol_text + std::string(kIndexRange) + *n_text);
  };
  if (v.is(py::ValueKind::Bool)) return refuse();
  PyResult whole = py::py_int(v);
  if (!whole) return whole.error();
  if (!py::py_eq(*whole, v)) return refuse();
  auto low = py::py_le(Value::int64(1), v);
  if (!low) return low.error();
  if (!*low) return refuse();
  auto high = py::py_le(v, n);
  if (!high) return high.error();
  if (!*high) return refuse();
  return std::nullopt;
}

// A 0-based index from a whole 1-based one (2.0 counts as 2).
py::PyResultOf<std::int64_t> zero_based(const Value& v) {
  PyResult whole = py::py_int(v);
  if (!whole) return std::unexpected(whole.error());
  auto index = py::py_as_i64(*whole);
  if (!index) return std::unexpected(index.error());
  return *index - 1;
}

// The largest deviation of result[key] from reference[key] over `keys`, in order, each relative to
// the reference's own size.
PyResult deviation_by_keys(const Value& result, const Value& reference, std::initializer_list<std::string_view> keys) {
  std::vector<Value> deviations;
  for (std::string_view key : keys) {
    PyResult claimed = py::py_getitem(result, py::make_str(key));
    if (!claimed) return claimed;
    PyResult expected = py::py_getitem(reference, py::make_str(key));
    if (!expected) return expected;
    PyResult deviation = la_measure_residual_against(*claimed, *expected);
    if (!deviation) return deviation;
    deviations.push_back(std::move(*deviation));
  }
  return la_max_residual(deviations);
}

PyResult input(const Value& inputs, std::string_view symbol) { return py::py_getitem(inputs, py::make_str(symbol)); }

}  // namespace

PyResult la_determinant_2x2_compute(std::span<const Value> inputs) {
  PyResult M = read_exact_square(py::py_arg(inputs, 0), Value::int64(2));
  if (!M) return M;
  PyResult a = entry(*M, 0, 0), b = entry(*M, 0, 1), c = entry(*M, 1, 0), d = entry(*M, 1, 1);
  for (const PyResult* e : {&a, &b, &c, &d})
    if (!*e) return *e;
  PyResult ad = py::py_mul(*a, *d);
  if (!ad) return ad;
  PyResult bc = py::py_mul(*b, *c);
  if (!bc) return bc;
  return det_result(py::py_sub(*ad, *bc));
}

PyResult la_determinant_3x3_compute(std::span<const Value> inputs) {
  PyResult M = read_exact_square(py::py_arg(inputs, 0), Value::int64(3));
  if (!M) return M;
  // a[r][c] 0-based here; the products are the three down diagonals, then the three up diagonals.
  Value a[3][3];
  for (std::int64_t r = 0; r < 3; ++r)
    for (std::int64_t c = 0; c < 3; ++c) {
      PyResult e = entry(*M, r, c);
      if (!e) return e;
      a[r][c] = std::move(*e);
    }
  const PyResult terms[6] = {
      product3(a[0][0], a[1][1], a[2][2]), product3(a[0][1], a[1][2], a[2][0]),
      product3(a[0][2], a[1][0], a[2][1]), product3(a[0][2], a[1][1], a[2][0]),
      product3(a[0][0], a[1][2], a[2][1]), product3(a[0][1], a[1][0], a[2][2]),
  };
  for (const PyResult& t : terms)
    if (!t) return t;
  Value det = *terms[0];
  for (int k = 1; k < 6; ++k) {
    PyResult next = k < 3 ? py::py_add(det, *terms[k]) : py::py_sub(det, *terms[k]);
    if (!next) return next;
    det = std::move(*next);
  }
  return det_result(det);
}

PyResult la_determinant_compute(std::span<const Value> inputs) {
  PyResult M = read_exact_square(py::py_arg(inputs, 0), Value::none());
  if (!M) return M;
  return det_result(la_compute_determinant(*M));
}

pack::NativeResult la_determinant_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) {
    return la_measure_determinant_residual(in, out, py::make_str("det"));
  });
}

PyResult la_compute_minor(const Value& A, std::int64_t row, std::int64_t column) {
  std::vector<Value> kept_rows;
  const std::vector<Value>& rows = py::seq_record(A).items;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (static_cast<std::int64_t>(r) == row) continue;
    auto entries = py::py_iter_collect(rows[r]);
    if (!entries) return std::unexpected(entries.error());
    std::vector<Value> kept;
    for (std::size_t c = 0; c < entries->size(); ++c)
      if (static_cast<std::int64_t>(c) != column) kept.push_back((*entries)[c]);
    kept_rows.push_back(py::make_list(std::move(kept)));
  }
  return la_compute_determinant(py::make_list(std::move(kept_rows)));
}

PyResult la_minor_cofactor_compute(std::span<const Value> inputs) {
  const Value& i = py::py_arg(inputs, 1);
  const Value& j = py::py_arg(inputs, 2);
  PyResult limit = la_get_max_dim();
  if (!limit) return limit;
  PyResult read = la_read_matrix(py::py_arg(inputs, 0), py::make_str("A"), Value::boolean(true), Value::none(),
                                 Value::none(), *limit);
  if (!read) return read;
  PyResult n = py::py_len(*read);
  if (!n) return n;
  if (n->int_value() < 2) return std::unexpected(py::value_error(std::string(kMinorTooSmall)));
  if (auto refusal = index_refusal(i, "i", *n)) return std::unexpected(std::move(*refusal));
  if (auto refusal = index_refusal(j, "j", *n)) return std::unexpected(std::move(*refusal));
  PyResult M = la_make_exact_matrix(*read);
  if (!M) return M;
  auto row = zero_based(i);
  if (!row) return std::unexpected(row.error());
  auto column = zero_based(j);
  if (!column) return std::unexpected(column.error());
  PyResult minor = la_compute_minor(*M, *row, *column);
  if (!minor) return minor;
  QV_TRY(minor_float, la_float_answer(*minor, "minor"));
  // The sign is taken from the exact parity, and a zero minor stays +0 when negated as a Fraction,
  // so the cofactor of a zero minor is 0.0, never -0.0.
  PyResult i_whole = py::py_int(i);
  if (!i_whole) return i_whole;
  PyResult j_whole = py::py_int(j);
  if (!j_whole) return j_whole;
  PyResult sum = py::py_add(*i_whole, *j_whole);
  if (!sum) return sum;
  PyResult parity = pyfmt::py_mod(*sum, Value::int64(2));
  if (!parity) return parity;
  PyResult cofactor = *minor;
  if (!py::py_eq(*parity, Value::int64(0))) cofactor = py::py_neg(*minor);
  if (!cofactor) return cofactor;
  QV_TRY(cofactor_float, la_float_answer(*cofactor, "cofactor"));
  return py::make_dict({{py::make_str("minor"), std::move(minor_float)},
                        {py::make_str("cofactor"), std::move(cofactor_float)}});
}

pack::NativeResult la_minor_cofactor_check(PyResult computed, const pack::InputMap& inputs) {
  // A second run of the same compute: the minor has no cheaper independent reference.
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    PyResult A = input(in, "A");
    if (!A) return A;
    PyResult i = input(in, "i");
    if (!i) return i;
    PyResult j = input(in, "j");
    if (!j) return j;
    const Value args[] = {*A, *i, *j};
    PyResult reference = la_minor_cofactor_compute(args);
    if (!reference) return reference;
    return deviation_by_keys(out, *reference, {"minor", "cofactor"});
  });
}

PyResult la_adjugate_compute(std::span<const Value> inputs) {
  PyResult M = read_exact_square(py::py_arg(inputs, 0), Value::none(), Value::int64(kAdjugateMaxDim));
  if (!M) return M;
  const auto n = static_cast<std::int64_t>(row_count(*M));
  // adj of a 1 x 1 matrix is [[1]] whatever its entry: the empty minor's determinant is 1.
  if (n == 1) return py::make_dict({{py::make_str("adjugate"), py::make_list({py::make_list({Value::float64(1.0)})})}});
  PyResult minus_one = py::py_neg(Value::int64(1));
  if (!minus_one) return minus_one;
  std::vector<Value> rows;
  for (std::int64_t r = 0; r < n; ++r) {
    std::vector<Value> row;
    for (std::int64_t c = 0; c < n; ++c) {
      PyResult exponent = py::py_add(Value::int64(r), Value::int64(c));
      if (!exponent) return exponent;
      PyResult sign = py::py_pow(*minus_one, *exponent);
      if (!sign) return sign;
      // Row c and column r deleted: entry (r, c) of the adjugate is the cofactor C_cr.
      PyResult minor = la_compute_minor(*M, c, r);
      if (!minor) return minor;
      PyResult cofactor = py::py_mul(*sign, *minor);
      if (!cofactor) return cofactor;
      row.push_back(std::move(*cofactor));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  // Each exact cofactor rounded once; one beyond the float range, or all of them below it, refused
  // with its size instead of shown as an infinity or as zeros.
  QV_TRY(adjugate, la_float_answers(py::make_list(std::move(rows)), "adjugate"));
  return py::make_dict({{py::make_str("adjugate"), std::move(adjugate)}});
}

pack::NativeResult la_adjugate_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    PyResult A = input(in, "A");
    if (!A) return A;
    const Value args[] = {*A};
    PyResult reference = la_adjugate_compute(args);
    if (!reference) return reference;
    return deviation_by_keys(out, *reference, {"adjugate"});
  });
}

}  // namespace qv::la
