// The exact matrix capabilities: product, power, Kronecker product, sum, difference, scalar multiple
// (matrix_arithmetic.cpp) and transpose, trace, rank, inverse (matrix_properties.cpp), each a compute
// with the shape ComputeFn and a check with the shape CheckFn (capability.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// Every compute takes its inputs in the pack's order and returns a dict of its one output, or the
// Value error whose text is the refused condition. Arithmetic is exact over Fractions and every
// answered number is rounded to a Float once, at the end. Every check follows la_run_check and takes
// its deviations' maximum with la_max_residual, so an overflowed entry (a NaN deviation) fails the
// check wherever it sits in the result.

// A, B -> {"product": A B}; checked with three probe vectors instead of a second product.
py::PyResult la_matrix_multiplication_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_multiplication_check(py::PyResult computed, const pack::InputMap& inputs);
// The probe verification: the largest |C x - A (B x)| over the probes, each scaled by
// max(1.0, |A| |B| |x|) (Frobenius and Euclidean norms).
py::PyResult la_check_matrix_product(const py::Value& inputs, const py::Value& outputs);

// A, k -> {"power": A^k} by repeated squaring; A at most 6 x 6, k a whole number from 0 to 64.
py::PyResult la_matrix_power_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_power_check(py::PyResult computed, const pack::InputMap& inputs);

// A, B -> {"kron": A (x) B}, each input at most 6 x 6; checked by a second run of the compute.
py::PyResult la_kronecker_product_compute(std::span<const py::Value> inputs);
pack::NativeResult la_kronecker_product_check(py::PyResult computed, const pack::InputMap& inputs);

// A, B -> {"sum": A + B} and {"difference": A - B}, of any size; checked entry by entry in floating
// point against the reference operations below.
py::PyResult la_matrix_addition_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_addition_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_matrix_subtraction_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_subtraction_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_entry_sum(const py::Value& a, const py::Value& b);
py::PyResult la_entry_difference(const py::Value& a, const py::Value& b);

// k, A -> {"product": k A}, of any size; checked entry by entry in floating point.
py::PyResult la_scalar_matrix_multiplication_compute(std::span<const py::Value> inputs);
pack::NativeResult la_scalar_matrix_multiplication_check(py::PyResult computed, const pack::InputMap& inputs);

// A -> {"transpose": A^T} as Floats, of any size; checked position by position against A.
py::PyResult la_matrix_transpose_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_transpose_check(py::PyResult computed, const pack::InputMap& inputs);

// A -> {"trace": the exact diagonal sum}, square, of any size; checked by a second run.
py::PyResult la_matrix_trace_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_trace_check(py::PyResult computed, const pack::InputMap& inputs);

// A -> {"rank": the pivot count as a Float}, at most 10 x 10; checked by a second run.
py::PyResult la_matrix_rank_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_rank_check(py::PyResult computed, const pack::InputMap& inputs);

// A -> {"inverse": the exact inverse as Floats}, square, at most 10 x 10; checked by the distance of
// A X and X A from the identity, relative to |A| |X|.
py::PyResult la_matrix_inverse_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_inverse_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_measure_inverse_residual(const py::Value& inputs, const py::Value& outputs);

// Whether `matrix` is a List or Tuple of exactly `rows` rows, each a List or Tuple of exactly
// `columns` entries. The checks test every row, not only the first: walking rows in step, as zip
// does, would silently pass over the missing entries of a short row.
bool la_has_shape(const py::Value& matrix, std::int64_t rows, std::int64_t columns);

}  // namespace qv::la

// The steps the two matrix source files share; defined in matrix_arithmetic.cpp.
namespace qv::la::matrix_access {

// A Value error with `text`, the refusal of a condition.
py::PyResult refuse(std::string_view text);
// dict[key] with a Str key; a missing key is the runtime's Key error.
py::PyResult lookup(const py::Value& dict, std::string_view key);
// The one-entry result dict {key: value}.
py::PyResult with_output(std::string_view key, py::Value value);
// la_read_matrix under `name` without row or column requirements; `limit` 0 switches the size test off.
py::PyResult read_matrix(const py::Value& value, std::string_view name, bool square, const py::Value& limit);
// The same tests on the matrix in place: its rows' own elements (la_matrix_rows).
py::PyResultOf<std::vector<std::span<const py::Value>>> matrix_rows(const py::Value& value, std::string_view name,
                                                                    bool square, const py::Value& limit);
// (rows, entries of the first row) of a matrix already read or handed to a check.
py::PyResultOf<std::pair<std::int64_t, std::int64_t>> dimensions(const py::Value& matrix);
// abs(difference) / max(floor, scale): one entry's deviation, relative for large values. `floor`
// follows the problem (la_answer_floor of its inputs or its reference, 1.0 from a size of 1 on), so
// that a wrong entry of a problem at 1e-200 fails as one at 1 does.
py::PyResult scaled_deviation(const py::Value& difference, const py::Value& scale, double floor);
// The same for a Float difference and scale, in doubles: max takes the scale only when floor < scale
// (so a NaN scale gives the floor), as the runtime's max does. The caller charges the two steps that
// the < of max and the / count.
double scaled_deviation_of_floats(double difference, double scale, double floor);
// The floor of a deviation from a product of a and b (k v, u_i v_j): la_answer_floor(a) times
// la_answer_floor(b), never below the smallest normal float, whose spacing no rounded answer can beat.
double product_floor(const py::Value& a, const py::Value& b);
// The steps the entry-wise checks charge for one entry of Floats whose deviation they take in
// doubles: the operators their Value form counts (+ or * for the reference, -, + or * for the scale,
// and the < and / of scaled_deviation).
inline constexpr std::uint64_t kEntrywiseDeviationSteps = 5;
// The rows of a List or Tuple of exactly `rows` Lists or Tuples of exactly `columns` elements each,
// borrowed in place; none for any other shape. Over such a matrix m[i][j] is the element itself, so
// a check may read it directly and leave the subscripts, with their errors, to every other shape.
std::optional<std::vector<std::span<const py::Value>>> rows_in_place(const py::Value& m, std::int64_t rows,
                                                                     std::int64_t columns);
// The residual of a check that runs its compute again: la_measure_residual_against of each output
// against the recomputed one (relative to the output's own size below 1), and la_max_residual of
// those; a failed recompute is the result.
py::PyResult measure_against_recompute(const py::Value& outputs, const py::PyResult& recomputed,
                                       std::span<const std::string_view> keys);

}  // namespace qv::la::matrix_access
