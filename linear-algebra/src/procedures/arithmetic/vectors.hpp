// The vector capabilities: the entrywise operations, the dot, outer, cross and triple products
// (vector_arithmetic.cpp), and the norms, unit vector, distance, projection, angle and parallelogram
// area (vector_measures.cpp), each a compute with the shape ComputeFn and a check with the shape CheckFn.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// Every compute takes its inputs in the pack's order and answers a dict of its outputs, or the Value
// error whose text is the refused condition. Where the method says "exact", every input number is
// taken at the exact value of its shortest decimal text and each answered number is rounded to a
// Float once, so an exact zero is 0.0, never -0.0. Every check follows la_run_check and takes the
// maximum of its deviations with la_max_residual, so an overflowed entry fails wherever it sits.

// u, v -> {"sum": u + v}; u, v -> {"difference": u - v}; k, v -> {"product": k v}. Any length, u and
// v of the same; checked entry by entry against the float operation on the inputs.
py::PyResult la_vector_addition_compute(std::span<const py::Value> inputs);
pack::NativeResult la_vector_addition_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_vector_subtraction_compute(std::span<const py::Value> inputs);
pack::NativeResult la_vector_subtraction_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_scalar_vector_multiplication_compute(std::span<const py::Value> inputs);
pack::NativeResult la_scalar_vector_multiplication_check(py::PyResult computed, const pack::InputMap& inputs);

// u, v -> {"dot": the exact sum of u_i v_i, rounded once}; checked by two more runs of the compute.
py::PyResult la_dot_product_compute(std::span<const py::Value> inputs);
pack::NativeResult la_dot_product_check(py::PyResult computed, const pack::InputMap& inputs);

// u, v -> {"outer": rows u_i v_j}, 1 to MAX_DIM entries each; checked against the float products.
py::PyResult la_outer_product_compute(std::span<const py::Value> inputs);
pack::NativeResult la_outer_product_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_measure_outer_residual(const py::Value& inputs, const py::Value& outputs);

// u, v of 3 entries -> {"cross": u x v}; checked by the properties that fix u x v: perpendicular
// to u and v, of squared length |u|^2 |v|^2 - (u . v)^2, and right-handed.
py::PyResult la_cross_product_compute(std::span<const py::Value> inputs);
pack::NativeResult la_cross_product_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_measure_cross_residual(const py::Value& inputs, const py::Value& outputs);

// u, v, w of 3 entries -> {"triple": det[u; v; w], "volume": |det|}, through the shared exact
// determinant; checked by a second run.
py::PyResult la_triple_scalar_product_compute(std::span<const py::Value> inputs);
pack::NativeResult la_triple_scalar_product_check(py::PyResult computed, const pack::InputMap& inputs);

// v -> {"norm": |v|_2, "norm1": |v|_1, "norm_inf": |v|_inf}; the length is the root of the exact sum
// of squares (la_sqrt_exact). Checked through the square of the length and exact recomputations.
py::PyResult la_vector_norm_compute(std::span<const py::Value> inputs);
pack::NativeResult la_vector_norm_check(py::PyResult computed, const pack::InputMap& inputs);

// v, not the zero vector -> {"unit": v / |v|} with vector_norm's length; checked by the length of
// the claim and by scaling it back to v.
py::PyResult la_unit_vector_compute(std::span<const py::Value> inputs);
pack::NativeResult la_unit_vector_check(py::PyResult computed, const pack::InputMap& inputs);

// p, r of the same length -> {"distance": the root of the exact squared distance}; checked by a
// residual function holding the result, called once with the recomputed squared distance.
py::PyResult la_distance_between_points_compute(std::span<const py::Value> inputs);
pack::NativeResult la_distance_between_points_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_measure_distance_residual(const py::Value& result, const py::Value& squared_distance);

// u, v (not zero) of the same length -> {"projection": (u.v / v.v) v, "scalar_projection": u.v / |v|};
// checked in floats by orthogonality of u - p to v, p a multiple of v and the two outputs agreeing.
py::PyResult la_vector_projection_compute(std::span<const py::Value> inputs);
pack::NativeResult la_vector_projection_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_measure_projection_residual(const py::Value& inputs, const py::Value& outputs);

// u, v (neither zero) of the same length -> {"angle_degrees", "angle_radians"}, from
// 2 atan2(|a - b|, |a + b|) of the unit vectors; checked against the exact dot products.
py::PyResult la_angle_between_vectors_compute(std::span<const py::Value> inputs);
pack::NativeResult la_angle_between_vectors_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_measure_angle_residual(const py::Value& inputs, const py::Value& outputs);

// u, v of 2 or 3 entries each, the same -> {"area": |u x v|, "triangle_area": half of it}, by
// Lagrange's identity exact under the root; checked by a second run through a residual function.
py::PyResult la_parallelogram_area_compute(std::span<const py::Value> inputs);
pack::NativeResult la_parallelogram_area_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_measure_parallelogram_residual(const py::Value& result, const py::Value& reference);

// The square root of an exact number S >= 0 (a Fraction or an integer) as a Float: sqrt(float(S)).
// When S is positive but its float is 0 or subnormal, the root is taken of S scaled by an exact
// power of 4 into the normal range and scaled back by the matching power of 2 (one more rounding),
// so a tiny nonzero length stays nonzero; every other S gives exactly sqrt(float(S)).
py::PyResult la_sqrt_exact(const py::Value& S);
// The size refusal of sqrt(S) for the output `symbol`, worded as every answer out of range is, with
// the root's exact decimal order, where S > 0 but its root lies below every float, so that
// la_sqrt_exact gives 0.0; nothing otherwise.
py::PyResultOf<void> la_sqrt_size_refusal(const py::Value& S, std::string_view symbol);

}  // namespace qv::la

// The steps the vector and linear-transformation sources share; defined in vector_arithmetic.cpp.
namespace qv::la::vector_access {

// la_read_vector under `name`: `length` and `max_length` are None or an Int, as the reader takes them.
// A List passes its tests and is returned itself, not copied: callers only read what it returns.
py::PyResult read_vector(const py::Value& value, std::string_view name, const py::Value& length,
                         std::int64_t min_length, const py::Value& max_length);
// sum(terms, Fraction(0)): exact for Fraction terms.
py::PyResult exact_sum(std::vector<py::Value> terms);
// The exact sum of a_i b_i over zip(a, b) from Fraction(0), every product formed first.
py::PyResult exact_dot(const py::Value& a, const py::Value& b);
// The entries of a List or Tuple (a copy of the references).
py::PyResultOf<std::vector<py::Value>> entries(const py::Value& sequence);
// The refusal of two vectors of different lengths, where the capability has no text of its own.
inline constexpr std::string_view kSameLength = "u and v must have the same number of entries";
// The Tuple (first, second) of inputs 0 and 1 read under those names (minimum 1 entry, no maximum),
// first before second, then refused with `mismatch` when their lengths differ.
py::PyResult read_same_length(std::span<const py::Value> inputs, std::string_view first, std::string_view second,
                              std::string_view mismatch);
// max(1.0, x): the denominator that keeps a relative deviation absolute below 1.
py::PyResult at_least_one(const py::Value& x);

}  // namespace qv::la::vector_access
