// One extreme eigenpair by vector iteration (the power and inverse iteration capabilities), and the
// sign convention that every computed eigenvector follows and every eigenvector check demands.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "procedures/common/check_tolerance.hpp"
#include "exact/exact_reading.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kIterationNotConverged = "the iteration did not converge to the extreme eigenvalue";

// How far, relatively, a claimed extreme eigenvalue may lie inside the modulus of another root: the
// checks' own tolerance, which the compute meets before it answers.
inline constexpr double kExtremeTolerance = kCheckTolerance;

// The tie tolerance of the sign convention at every call site.
inline constexpr double kSignTolerance = 1e-9;

// v negated or copied so that its deciding entry has a non-negative real part: the first entry whose
// magnitude |complex(x)| reaches m - tol max(1, m), m the largest magnitude. An empty v is returned
// itself; a non-number entry fails with "unsupported operand for complex". v is never changed.
py::PyResult la_fix_vector_sign(const py::Value& v, const py::Value& tol);
// Bool: whether la_fix_vector_sign(v, tol) equals list(v).
py::PyResult la_has_fixed_sign(const py::Value& v, const py::Value& tol);

// |A v - lambda v|, each lambda v[i] formed before it is subtracted: the residual of a claimed pair,
// unscaled, as a Float.
py::PyResult la_measure_eigenpair_residual(const py::Value& A, const py::Value& lambda, const py::Value& v);

// The componentwise backward error of the pair (lambda, v), exactly: the largest
// |A v - lambda v|_i / (sum_j |a_ij| (|v_j| + f) + |lambda| (|v_i| + f)) with f = 2^-1022. It is
// la_componentwise_residual of the product [A | -lambda I] [v; v] against 0 with v the rounded factor,
// so f is that measure's floor: the spacing below which no float entry of a unit vector keeps its
// digits. At t the pair is an eigenpair of a matrix within t |A| of A entry by entry, so an
// eigenvector entry of 1e-90 is held to its own digits as the entry of 1 is. NaN where an entry is no
// finite number. Where lambda is subnormal, each row's deviation is first lessened by
// kSubnormalEigenvalueSlack |v_i|, the part that lambda's own rounding leaves. A is read as `reading` says: the matrix as the user typed it by its entries' digits
// (a typed 5e-324 is 5 10^-324, its float 4.94e-324), a matrix the iteration scaled by its bits.
py::PyResultOf<double> la_measure_componentwise_eigenpair_error(const py::Value& A, const py::Value& lambda,
                                                                const py::Value& v,
                                                                FloatReading reading = FloatReading::kBinary);

// What a claimed eigenvalue below the normal floats is allowed beyond its relative tolerances: four
// units of the least subnormal, the units in which the iteration keeps an eigenvalue of the root.
// Such a float holds its value only to 2^-1075, so that the eigenvalue 1e-315 of [[1, 0],
// [0, 1e-315]], typed, is 1.5e-9 of itself from its nearest float.
inline constexpr double kSubnormalEigenvalueSlack = 0x1p-1072;

// Whether the finite, nonzero lambda is the eigenvalue of largest (is_max) or smallest modulus among
// the roots of the exact characteristic polynomial c, to the relative `tolerance`: no root lies
// beyond |lambda| (1 + tolerance), or none below |lambda| (1 - tolerance). Counted exactly, so that
// no spectrum computed in floats decides it; a count the test cannot make (a root on that circle)
// is made once more at twice the tolerance. With `subnormal_slack`, a subnormal lambda's circle is
// wider (narrower) by kSubnormalEigenvalueSlack: for a claim as answered, which holds a subnormal
// eigenvalue only to its spacing; the iteration, on A scaled, asks it without, so that an eigenvalue
// that underflows there is not taken for the root it only approximates.
bool la_is_extreme_root(const std::vector<py::Rational>& c, double lambda, bool is_max, double tolerance,
                        bool subnormal_slack = false);

// Whether lambda is the single extreme root of c (degree 2 or more) as the iteration holds one: no
// root beyond (is_max) or below it by more than 1e-9 of itself, and every other more than a
// millionth of |lambda| inside or outside its circle, counted exactly.
bool la_is_single_extreme_root(const std::vector<py::Rational>& c, double lambda, bool is_max);

// v / |v| with the sign fixed; a zero vector fails with ZeroDivision.
py::PyResult la_normalize_vector(const py::Value& v);

// `steps` steps of inverse iteration with A - shift I from x: the Tuple (x . A x, x), x of unit length.
py::PyResult la_polish_eigenpair(const py::Value& A, const py::Value& shift, const py::Value& x, int steps);

// {"eigenvalue": Float, "eigenvector": unit List} for the eigenvalue of largest ("max") or smallest
// (any other mode) modulus of the square Float matrix A, iterating x <- op(x) from three start vectors
// in turn; op is a Function from a List of n Floats to a List of n numbers. Refuses, with Value
// errors, a complex or not strictly separated extreme eigenvalue ("there is no single real eigenvalue
// of largest magnitude, so the iteration does not converge") and an iteration that finds no pair
// agreeing with the QR spectrum (kIterationNotConverged); the QR algorithm's refusals pass through.
// A 1 x 1 matrix has nothing to iterate: its entry with the eigenvector [1.0].
py::PyResult la_iterate_extreme_eigenpair(const py::Value& A, const py::Value& op, std::string_view mode);
// The same for A = read 2^-e, a matrix scaled by a power of two: its eigenvalues are judged on the
// exact polynomial of `read`, whose small entries the scaling may have rounded. Where
// `lost_below_floats` is given, it is set to whether the spectrum of A may have lost the extreme
// eigenvalue below the floats (la_spectrum_lost_below_floats: the smallest, or the largest where
// every modulus is below the normal floats), so that a refusal made on it can be put to A's exact
// polynomial.
py::PyResult la_iterate_extreme_eigenpair(const py::Value& A, const py::Value& op, std::string_view mode,
                                          const py::Value& read, int e, bool* lost_below_floats = nullptr);

// Where the iteration on a triangular matrix `read` (as read, unscaled) fails with a Value or
// ZeroDivision error `failure`: the pair read off its diagonal, on the scale of `read`
// (la_triangular_extreme_eigenpair, the eigenvector a unit vector with its sign fixed), or the refusal
// of no single extreme eigenvalue. A scaled diagonal entry can round to 0 or into the subnormals, so
// that the iteration finds no pair or divides by 0; the diagonal as read holds every eigenvalue
// exactly. Nothing for another failure or a matrix that is not triangular.
std::optional<py::PyResult> la_triangular_eigenpair_answer(const py::PyError& failure, const py::Value& read,
                                                           std::string_view mode);

}  // namespace qv::la
