// Each claimed eigenvalue of a graded matrix judged relative to itself, in exact rationals, on the
// characteristic polynomial of the matrix (exact_polynomial.hpp).
#include "procedures/eigen/eigen_graded_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "procedures/common/check.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/float_range.hpp"
#include "procedures/eigen/kernels_jacobi.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"

namespace qv::la {

using py::PyResult;
using py::Value;

PyResult la_check_graded_eigenvalues(const Value& A, const Value& claimed) {
  QV_TRY(graded, la_has_graded_diagonal(A));
  if (!graded) return Value::float64(0.0);
  QV_TRY(c, la_exact_characteristic_polynomial(A));
  QV_TRY(values, py::py_iter_collect(claimed));
  std::vector<ComplexRational> claims;
  std::vector<double> floats;
  for (const Value& lambda : values) {
    QV_TRY(f, py::py_float(lambda));
    QV_TRY(d, py::py_as_f64(f));
    QV_TRY(x, py::float_as_ratio(d));
    claims.push_back(ComplexRational{std::move(x), py::Rational(0)});
    floats.push_back(d);
  }
  // A subnormal float holds a value only to within half of 2^-1074, which for the float of 1e-320
  // is 1e-5 of itself and for 5e-324 nearly half: no claim there can meet a step or a product
  // relative to itself, right or wrong. Such claims are judged by counting the roots around each,
  // within the last place of the subnormals (la_claims_hold), which a claim off by 3 units fails.
  const bool subnormal = std::any_of(floats.begin(), floats.end(), [](double d) {
    return d != 0.0 && std::fabs(d) < float_range::kSmallestNormal;
  });
  if (subnormal)
    return la_claims_hold(la_real_rooted(c), floats, kClaimBand, false) ? Value::float64(0.0)
                                                                           : la_get_fail_residual();
  const double worst = la_own_size_deviation(c, claims);
  if (worst >= 0.0 && la_residual_passes(Value::float64(worst))) return Value::float64(worst);
  // Two eigenvalues closer than their rounding (-2 - 1e-300 and -2 + 1e-300, both answered -2.0)
  // have no Newton step of their own between them: the claims are judged by counting the roots in
  // the disks about them instead, a cluster as a whole.
  const double counted =
      la_counted_root_deviation(c, claims, la_exact_power_of_two(std::int64_t{float_range::kRealClaimFloorExponent}));
  if (counted >= 0.0) return Value::float64(counted);
  if (!(worst >= 0.0)) return la_get_fail_residual();
  return Value::float64(worst);
}

}  // namespace qv::la
