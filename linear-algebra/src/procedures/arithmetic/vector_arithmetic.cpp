// The arithmetic vector capabilities: sum, difference and scalar multiple, the dot, outer, cross and
// scalar triple products, each compute beside its check, and the reading steps the vector sources
// share. The computes work over Fractions; the checks work in floating point on the inputs as given.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/common/capability.hpp"
#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "exact/exact_decimal.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/arithmetic/vector_exact_sums.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "py/work.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::item;
using kernel_access::length;
using matrix_access::lookup;
using matrix_access::measure_against_recompute;
using matrix_access::refuse;
using matrix_access::scaled_deviation;
using matrix_access::with_output;
using py::PyResult;
using py::Value;
using vector_access::entries;
using vector_access::exact_dot;
using vector_access::exact_sum;
using vector_access::kSameLength;
using vector_access::read_same_length;
using vector_access::read_vector;

// The cross and triple products' vectors: exactly 3 entries (the reader's minimum 1 is tested first).
constexpr std::int64_t kSpaceDimension = 3;

Value fraction_zero() { return py::make_fraction(py::Rational(0)); }

// zip(*sequences) read in place, without its tuples: a List's or a Tuple's elements are borrowed,
// any other iterable's collected once, and there are as many rows as the shortest has elements.
// The loops over it only read numbers, so no borrowed List changes while it is read.
class Zipped {
 public:
  static py::PyResultOf<Zipped> of(std::span<const Value> sequences) {
    Zipped zipped;
    zipped.columns_.reserve(sequences.size());
    zipped.collected_.reserve(sequences.size());
    for (const Value& sequence : sequences) {
      if (sequence.is(py::ValueKind::List)) {
        zipped.columns_.push_back(py::seq_record(sequence).items);
      } else if (sequence.is(py::ValueKind::Tuple)) {
        zipped.columns_.push_back(py::tuple_items(sequence));
      } else {
        QV_TRY(items, py::py_iter_collect(sequence));
        zipped.columns_.push_back(zipped.collected_.emplace_back(std::move(items)));
      }
      zipped.rows_ = zipped.columns_.size() == 1 ? zipped.columns_[0].size()
                                                 : std::min(zipped.rows_, zipped.columns_.back().size());
    }
    return zipped;
  }
  std::size_t rows() const { return rows_; }
  const Value& at(std::size_t row, std::size_t column) const { return columns_[column][row]; }

 private:
  std::vector<std::span<const Value>> columns_;
  std::vector<std::vector<Value>> collected_;  // reserved up front, so the spans into it stay valid
  std::size_t rows_ = 0;
};

PyResult absolute_sum(const Value& a, const Value& b) {
  QV_TRY(abs_a, py::py_abs(a));
  QV_TRY(abs_b, py::py_abs(b));
  return py::py_add(abs_a, abs_b);
}

// The one difference between the sum and the difference: the operation (exact in the compute, in
// floats in the check, the same runtime operator), its exact decimal form and the output key.
struct EntryOperation {
  std::string_view output;
  PyResult (*operation)(const Value&, const Value&);
  const EntryArithmetic& exact;
  double (*of_floats)(double, double);  // the operation on two Floats, as the runtime computes it
};

double float_sum(double a, double b) { return a + b; }
double float_difference(double a, double b) { return a - b; }

constexpr EntryOperation kVectorSum{"sum", py::py_add, kEntrySum, float_sum};
constexpr EntryOperation kVectorDifference{"difference", py::py_sub, kEntryDifference, float_difference};

// float(exact(u_i) op exact(v_i)) for each i, the entries converted pair by pair: the vectors the
// reader returns hold only finite numbers, whose exact conversion cannot fail, so converting them
// all first (the order the reference procedure writes) would meet no failure this order misses.
PyResult entrywise_compute(std::span<const Value> inputs, const EntryOperation& op) {
  // read_same_length's tests on the inputs in place: the entries are only read, never kept.
  QV_TRY(us, la_vector_entries(py::py_arg(inputs, 0), py::make_str("u"), Value::none(), Value::int64(1), Value::none()));
  QV_TRY(vs, la_vector_entries(py::py_arg(inputs, 1), py::make_str("v"), Value::none(), Value::int64(1), Value::none()));
  if (us.size() != vs.size()) return refuse(kSameLength);
  const Value entry_name = py::make_str(kExactEntryName);
  std::vector<Value> result;
  result.reserve(us.size());
  for (std::size_t i = 0; i < us.size(); ++i) {
    QV_TRY(rounded, la_exact_entry(us[i], vs[i], op.exact, entry_name));
    result.push_back(std::move(rounded));
  }
  return with_output(op.output, py::make_list(std::move(result)));
}

// |s_i - (u_i op v_i)| / max(f, |u_i| + |v_i|): the denominator is |u_i| + |v_i| for the difference
// too, since cancellation in u_i - v_i is the rounding the comparison must tolerate; f is
// la_answer_floor of u and v, 1 from a size of 1 on and their own size below.
PyResult entrywise_verification(const Value& in, const Value& out, const EntryOperation& op) {
  QV_TRY(s, lookup(out, op.output));
  QV_TRY(u, lookup(in, "u"));
  QV_TRY(ns, length(s));
  QV_TRY(nu, length(u));
  if (ns != nu) return la_get_fail_residual();
  QV_TRY(v, lookup(in, "v"));
  const double floor = la_answer_floor(py::make_list({u, v}));
  const Value sources[] = {s, u, v};
  QV_TRY(rows, Zipped::of(sources));
  ResidualMaximum largest;
  for (std::size_t i = 0; i < rows.rows(); ++i) {
    const Value& si = rows.at(i, 0);
    const Value& ui = rows.at(i, 1);
    const Value& vi = rows.at(i, 2);
    // Three Floats are measured in doubles with the same operations and steps.
    if (si.is(py::ValueKind::Float) && ui.is(py::ValueKind::Float) && vi.is(py::ValueKind::Float)) {
      if (!py::work_step_many(matrix_access::kEntrywiseDeviationSteps)) return std::unexpected(py::work_limit_error());
      const double x = ui.float_value();
      const double y = vi.float_value();
      QV_TRY_VOID(largest.add_float(matrix_access::scaled_deviation_of_floats(si.float_value() - op.of_floats(x, y),
                                                                              std::fabs(x) + std::fabs(y), floor)));
      continue;
    }
    QV_TRY(t, op.operation(ui, vi));
    QV_TRY(d, py::py_sub(si, t));
    QV_TRY(w, absolute_sum(ui, vi));
    QV_TRY(e, scaled_deviation(d, w, floor));
    QV_TRY_VOID(largest.add(std::move(e)));
  }
  return largest.take();
}

PyResult input_list(const Value& in, std::initializer_list<std::string_view> symbols) {
  std::vector<Value> values;
  for (std::string_view symbol : symbols) {
    QV_TRY(value, lookup(in, symbol));
    values.push_back(std::move(value));
  }
  return py::make_list(std::move(values));
}

// The compute run again on the check's own inputs, looked up by symbol in the pack's order.
PyResult recompute(const Value& in, std::initializer_list<std::string_view> symbols, ComputeFn compute) {
  QV_TRY(arguments, input_list(in, symbols));
  return compute(py::seq_record(arguments).items);
}

}  // namespace

namespace vector_access {

PyResult read_vector(const Value& value, std::string_view name, const Value& length, std::int64_t min_length,
                     const Value& max_length) {
  // A List is tested in place and given back itself: the sources that read their vectors here only
  // read them, so la_read_vector's new List would hold the same entries a second time.
  if (value.is(py::ValueKind::List)) {
    QV_TRY_VOID(la_vector_entries(value, py::make_str(name), length, Value::int64(min_length), max_length));
    return value;
  }
  return la_read_vector(value, py::make_str(name), length, Value::int64(min_length), max_length);
}

PyResult exact_sum(std::vector<Value> terms) { return py::py_sum(py::make_list(std::move(terms)), fraction_zero()); }

PyResult exact_dot(const Value& a, const Value& b) { return kernel_access::paired_sum(a, b, exact_sum); }

py::PyResultOf<std::vector<Value>> entries(const Value& sequence) { return py::py_iter_collect(sequence); }

PyResult read_same_length(std::span<const Value> inputs, std::string_view first, std::string_view second,
                          std::string_view mismatch) {
  QV_TRY(a, read_vector(py::py_arg(inputs, 0), first, Value::none(), 1, Value::none()));
  QV_TRY(b, read_vector(py::py_arg(inputs, 1), second, Value::none(), 1, Value::none()));
  QV_TRY(na, py::py_len(a));
  QV_TRY(nb, py::py_len(b));
  if (!py::py_eq(na, nb)) return refuse(mismatch);
  return py::make_tuple({std::move(a), std::move(b)});
}

PyResult at_least_one(const Value& x) {
  const Value candidates[] = {Value::float64(1.0), x};
  return py::py_min_max(candidates, true);
}

}  // namespace vector_access

// ---- vector_addition, vector_subtraction ----------------------------------------------------------

PyResult la_vector_addition_compute(std::span<const Value> inputs) { return entrywise_compute(inputs, kVectorSum); }

pack::NativeResult la_vector_addition_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs,
                      [](const Value& in, const Value& out) { return entrywise_verification(in, out, kVectorSum); });
}

PyResult la_vector_subtraction_compute(std::span<const Value> inputs) {
  return entrywise_compute(inputs, kVectorDifference);
}

pack::NativeResult la_vector_subtraction_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) {
    return entrywise_verification(in, out, kVectorDifference);
  });
}

// ---- scalar_vector_multiplication -----------------------------------------------------------------

PyResult la_scalar_vector_multiplication_compute(std::span<const Value> inputs) {
  // v is read before k although k comes first in the pack: when both are bad, v's message wins.
  QV_TRY(xs, la_vector_entries(py::py_arg(inputs, 1), py::make_str("v"), Value::none(), Value::int64(1), Value::none()));
  const Value& k = py::py_arg(inputs, 0);
  QV_TRY(exact_k, la_make_exact(k, py::make_str("k")));
  const Value entry_name = py::make_str(kExactEntryName);
  // Each exact product rounded once, the step of its * counted; as in the sum, converting every
  // entry first would meet no failure that converting them one by one misses.
  std::vector<Value> rounded;
  rounded.reserve(xs.size());
  for (const Value& x : xs) {
    QV_TRY(product, la_exact_entry(k, x, kEntryProduct, entry_name));
    rounded.push_back(std::move(product));
  }
  double largest = 0.0;
  for (const Value& x : rounded) largest = std::max(largest, std::fabs(x.float_value()));
  if (std::isfinite(largest) && largest >= float_range::kSmallestNormal)
    return with_output("product", py::make_list(std::move(rounded)));
  // A product beyond the float range, or one all of whose entries lie below it, is refused with its
  // size: the exact products are formed again (the same values, without counting their steps a
  // second time) for la_float_answers to weigh.
  std::vector<Value> exact_product;
  exact_product.reserve(xs.size());
  for (const Value& x : xs) {
    QV_TRY(exact_x, la_make_exact(x, entry_name));
    exact_product.push_back(py::make_fraction(py::fraction_value(exact_k) * py::fraction_value(exact_x)));
  }
  QV_TRY(product, la_float_answers(py::make_list(std::move(exact_product)), "product"));
  return with_output("product", std::move(product));
}

pack::NativeResult la_scalar_vector_multiplication_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(p, lookup(out, "product"));
    QV_TRY(v, lookup(in, "v"));
    QV_TRY(np, length(p));
    QV_TRY(nv, length(v));
    if (np != nv) return la_get_fail_residual();
    QV_TRY(k, lookup(in, "k"));
    const double floor = matrix_access::product_floor(k, v);
    const Value sources[] = {p, v};
    QV_TRY(rows, Zipped::of(sources));
    ResidualMaximum largest;
    for (std::size_t i = 0; i < rows.rows(); ++i) {
      // Floats throughout are measured in doubles with the same operations and steps (k v_i is
      // formed twice, as below, and rounds the same both times).
      if (k.is(py::ValueKind::Float) && rows.at(i, 0).is(py::ValueKind::Float) &&
          rows.at(i, 1).is(py::ValueKind::Float)) {
        if (!py::work_step_many(matrix_access::kEntrywiseDeviationSteps))
          return std::unexpected(py::work_limit_error());
        const double t = k.float_value() * rows.at(i, 1).float_value();
        QV_TRY_VOID(largest.add_float(
            matrix_access::scaled_deviation_of_floats(rows.at(i, 0).float_value() - t, std::fabs(t), floor)));
        continue;
      }
      QV_TRY(t, py::py_mul(k, rows.at(i, 1)));
      QV_TRY(d, py::py_sub(rows.at(i, 0), t));
      QV_TRY(again, py::py_mul(k, rows.at(i, 1)));
      QV_TRY(magnitude, py::py_abs(again));
      QV_TRY(e, scaled_deviation(d, magnitude, floor));
      QV_TRY_VOID(largest.add(std::move(e)));
    }
    return largest.take();
  });
}

// ---- dot_product ----------------------------------------------------------------------------------

PyResult la_dot_product_compute(std::span<const Value> inputs) {
  QV_TRY(pair, read_same_length(inputs, "u", "v", kSameLength));
  QV_TRY(s, vector_access::exact_dot_of(py::tuple_items(pair)[0], py::tuple_items(pair)[1]));
  // Rounded once; an answer that no normal float holds is refused with its size.
  QV_TRY(dot, la_float_answer(s, "dot"));
  return with_output("dot", std::move(dot));
}

pack::NativeResult la_dot_product_check(PyResult computed, const pack::InputMap& inputs) {
  // The compute's own answer, twice: the exact sum has no cheaper independent reference, so the
  // check guards the conversion and the result's shape; the tests pin the values themselves.
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(d, lookup(out, "dot"));
    QV_TRY(in_u, lookup(in, "u"));
    QV_TRY(in_v, lookup(in, "v"));
    QV_TRY(first, recompute(in, {"u", "v"}, la_dot_product_compute));
    QV_TRY(reference, lookup(first, "dot"));
    QV_TRY(difference, py::py_sub(d, reference));
    QV_TRY(deviation, py::py_abs(difference));
    QV_TRY(second, recompute(in, {"u", "v"}, la_dot_product_compute));
    QV_TRY(again, lookup(second, "dot"));
    QV_TRY(magnitude, py::py_abs(again));
    // max(f, |dot|) for f = min(1, |u| |v|) in largest magnitudes: relative to the dot's own size,
    // and to the problem's where the dot cancels to 0.
    const Value candidates[] = {Value::float64(matrix_access::product_floor(in_u, in_v)), magnitude};
    QV_TRY(denominator, py::py_min_max(candidates, true));
    return py::py_truediv(deviation, denominator);
  });
}

// ---- outer_product --------------------------------------------------------------------------------

PyResult la_outer_product_compute(std::span<const Value> inputs) {
  QV_TRY(max_dim, la_get_max_dim());
  QV_TRY(u, read_vector(py::py_arg(inputs, 0), "u", Value::none(), 1, max_dim));
  QV_TRY(v, read_vector(py::py_arg(inputs, 1), "v", Value::none(), 1, max_dim));
  QV_TRY(a, la_make_exact_vector(u));
  QV_TRY(b, la_make_exact_vector(v));
  QV_TRY(rows_of, entries(a));
  QV_TRY(columns_of, entries(b));
  std::vector<Value> rows;
  for (const Value& x : rows_of) {
    std::vector<Value> row;
    for (const Value& y : columns_of) {
      QV_TRY(exact, py::py_mul(x, y));
      row.push_back(std::move(exact));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  QV_TRY(outer, la_float_answers(py::make_list(std::move(rows)), "outer"));
  return with_output("outer", std::move(outer));
}

PyResult la_measure_outer_residual(const Value& in, const Value& out) {
  QV_TRY(O, lookup(out, "outer"));
  QV_TRY(u, lookup(in, "u"));
  QV_TRY(v, lookup(in, "v"));
  QV_TRY(m, length(u));
  QV_TRY(n, length(v));
  // Every row is measured, not only the first: a short later row must not pass unseen.
  if (!la_has_shape(O, m, n)) return la_get_fail_residual();
  const double floor = matrix_access::product_floor(u, v);
  std::vector<Value> deviations;
  for (std::int64_t i = 0; i < m; ++i) {
    QV_TRY(ui, item(u, i));
    QV_TRY(row, item(O, i));
    for (std::int64_t j = 0; j < n; ++j) {
      QV_TRY(vj, item(v, j));
      QV_TRY(claimed, item(row, j));
      QV_TRY(p, py::py_mul(ui, vj));
      QV_TRY(d, py::py_sub(claimed, p));
      QV_TRY(again, py::py_mul(ui, vj));
      QV_TRY(magnitude, py::py_abs(again));
      QV_TRY(e, scaled_deviation(d, magnitude, floor));
      deviations.push_back(std::move(e));
    }
  }
  return la_max_residual(deviations);
}

pack::NativeResult la_outer_product_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_measure_outer_residual);
}

// ---- cross_product --------------------------------------------------------------------------------

PyResult la_cross_product_compute(std::span<const Value> inputs) {
  const Value three = Value::int64(kSpaceDimension);
  QV_TRY(u, read_vector(py::py_arg(inputs, 0), "u", three, 1, Value::none()));
  QV_TRY(v, read_vector(py::py_arg(inputs, 1), "v", three, 1, Value::none()));
  QV_TRY(a, la_make_exact_vector(u));
  QV_TRY(b, la_make_exact_vector(v));
  QV_TRY(x, entries(a));
  QV_TRY(y, entries(b));
  // Component i is x[j] y[k] - x[k] y[j] for (j, k) the cyclic successors of i.
  constexpr int kPairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  std::vector<Value> cross;
  for (const auto& [j, k] : kPairs) {
    QV_TRY(first, py::py_mul(x[j], y[k]));
    QV_TRY(second, py::py_mul(x[k], y[j]));
    QV_TRY(exact, py::py_sub(first, second));
    cross.push_back(std::move(exact));
  }
  QV_TRY(rounded, la_float_answers(py::make_list(std::move(cross)), "cross"));
  return with_output("cross", std::move(rounded));
}

namespace {

// a b - c d, the two products formed left to right first.
PyResult difference_of_products(const Value& a, const Value& b, const Value& c, const Value& d) {
  QV_TRY(ab, py::py_mul(a, b));
  QV_TRY(cd, py::py_mul(c, d));
  return py::py_sub(ab, cd);
}

// |numerator| / denominator.
PyResult ratio_of_magnitude(const Value& numerator, const Value& denominator) {
  QV_TRY(magnitude, py::py_abs(numerator));
  return py::py_truediv(magnitude, denominator);
}

}  // namespace

PyResult la_measure_cross_residual(const Value& in, const Value& out) {
  QV_TRY(u_in, lookup(in, "u"));
  QV_TRY(v_in, lookup(in, "v"));
  QV_TRY(c_out, lookup(out, "cross"));
  QV_TRY(count, length(c_out));
  if (count != kSpaceDimension) return la_get_fail_residual();
  // Every measure is unchanged when u is scaled by 2^-a, v by 2^-b and c by 2^-(a+b): they are
  // taken with u and v scaled near 1, so that their fourth powers stay inside the floats and each
  // is relative to |u| |v| at every size.
  const int a = la_largest_exponent(u_in);
  const int b = la_largest_exponent(v_in);
  QV_TRY(u, la_scaled_by_power_of_two(u_in, -a));
  QV_TRY(v, la_scaled_by_power_of_two(v_in, -b));
  QV_TRY(c, la_scaled_by_power_of_two(c_out, -a - b));

  QV_TRY(norm_u, la_compute_vector_norm(u));
  QV_TRY(norm_v, la_compute_vector_norm(v));
  QV_TRY(norms, py::py_mul(norm_u, norm_v));
  QV_TRY(S, la_residual_scale(norms));
  const Value two = Value::int64(2);
  QV_TRY(uu, py::py_pow(norm_u, two));
  QV_TRY(vv, py::py_pow(norm_v, two));
  QV_TRY(uv, la_dot_product(u, v));
  QV_TRY(uvuv, py::py_pow(uv, two));
  QV_TRY(uuvv, py::py_mul(uu, vv));
  QV_TRY(L, py::py_sub(uuvv, uvuv));

  // The triple product of the rows u, v, c expanded along u.
  Value x[3], y[3], z[3];
  for (std::int64_t i = 0; i < kSpaceDimension; ++i) {
    QV_TRY(ui, item(u, i));
    QV_TRY(vi, item(v, i));
    QV_TRY(ci, item(c, i));
    x[i] = std::move(ui);
    y[i] = std::move(vi);
    z[i] = std::move(ci);
  }
  QV_TRY(m0, difference_of_products(y[1], z[2], y[2], z[1]));
  QV_TRY(m1, difference_of_products(y[0], z[2], y[2], z[0]));
  QV_TRY(m2, difference_of_products(y[0], z[1], y[1], z[0]));
  QV_TRY(minus_u1, py::py_neg(x[1]));
  QV_TRY(t0, py::py_mul(x[0], m0));
  QV_TRY(t1, py::py_mul(minus_u1, m1));
  QV_TRY(t2, py::py_mul(x[2], m2));
  QV_TRY(T, pymath::py_fsum(py::make_list({t0, t1, t2})));

  // Entries of c below the normal floats are each up to d off (d the scaled subnormal rounding): c.u
  // moves by up to d |u|_1, c.v by d |v|_1, c.c by 2 d |c|_1 + 3 d^2, and the triple product by
  // d |c|_1 more; that much of each gap is c's rounding.
  const int k = a + b;
  const double d = la_subnormal_rounding(k);
  QV_TRY(u_entries, la_doubles_of(u));
  QV_TRY(v_entries, la_doubles_of(v));
  QV_TRY(c_entries, la_doubles_of(c));
  auto one_norm = [](const std::vector<double>& entries) {
    double sum = 0.0;
    for (double e : entries) sum += std::fabs(e);
    return sum;
  };
  const double c1 = one_norm(c_entries);
  QV_TRY(cu_gap, la_dot_product(c, u));
  QV_TRY(cu, la_beyond_subnormal_rounding(cu_gap, k, one_norm(u_entries)));
  QV_TRY(su, la_residual_scale(norm_u));
  QV_TRY(scale_u, py::py_mul(S, su));
  QV_TRY(r1, ratio_of_magnitude(cu, scale_u));
  QV_TRY(cv_gap, la_dot_product(c, v));
  QV_TRY(cv, la_beyond_subnormal_rounding(cv_gap, k, one_norm(v_entries)));
  QV_TRY(sv, la_residual_scale(norm_v));
  QV_TRY(scale_v, py::py_mul(S, sv));
  QV_TRY(r2, ratio_of_magnitude(cv, scale_v));
  QV_TRY(cc, la_dot_product(c, c));
  QV_TRY(SS, py::py_mul(S, S));
  QV_TRY(length_deviation, py::py_sub(cc, L));
  QV_TRY(length_gap, la_beyond_subnormal_rounding(length_deviation, k, 2.0 * c1 + 3.0 * d));
  QV_TRY(r3, ratio_of_magnitude(length_gap, SS));
  QV_TRY(orientation_deviation, py::py_sub(T, cc));
  QV_TRY(orientation_gap, la_beyond_subnormal_rounding(orientation_deviation, k, 3.0 * c1 + 3.0 * d));
  QV_TRY(r4, ratio_of_magnitude(orientation_gap, SS));
  const Value residuals[] = {r1, r2, r3, r4};
  return la_max_residual(residuals);
}

pack::NativeResult la_cross_product_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_measure_cross_residual);
}

// ---- triple_scalar_product ------------------------------------------------------------------------

PyResult la_triple_scalar_product_compute(std::span<const Value> inputs) {
  const Value three = Value::int64(kSpaceDimension);
  QV_TRY(u, read_vector(py::py_arg(inputs, 0), "u", three, 1, Value::none()));
  QV_TRY(v, read_vector(py::py_arg(inputs, 1), "v", three, 1, Value::none()));
  QV_TRY(w, read_vector(py::py_arg(inputs, 2), "w", three, 1, Value::none()));
  QV_TRY(a, la_make_exact_vector(u));
  QV_TRY(b, la_make_exact_vector(v));
  QV_TRY(c, la_make_exact_vector(w));
  QV_TRY(det, la_compute_determinant(py::make_list({a, b, c})));
  QV_TRY(triple, la_float_answer(det, "triple"));
  QV_TRY(magnitude, py::py_abs(det));
  QV_TRY(volume, py::py_float(magnitude));
  return py::make_dict({{py::make_str("triple"), std::move(triple)}, {py::make_str("volume"), std::move(volume)}});
}

pack::NativeResult la_triple_scalar_product_check(PyResult computed, const pack::InputMap& inputs) {
  // A second run of the same compute; the tests pin its values by independent numbers.
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    static constexpr std::string_view kKeys[] = {"triple", "volume"};
    return measure_against_recompute(out, recompute(in, {"u", "v", "w"}, la_triple_scalar_product_compute), kKeys);
  });
}

}  // namespace qv::la
