// Which refusal an unseparated symmetric spectrum gets, decided on the exact characteristic
// polynomial: a repeated root is a common root of p and p'.
#include "procedures/eigen/eigen_refusals.hpp"

#include <string>

#include "exact/exact_polynomial.hpp"
#include "procedures/eigen/eigen_exact_spectrum.hpp"
#include "py/error.hpp"

namespace qv::la {

py::PyResult la_refuse_unseparated_eigenvalues(const py::Value& A) {
  QV_TRY(exact, la_exact_characteristic(A, 0));
  ExactPolynomial common = la_poly_gcd(exact.p, la_poly_derivative(exact.p));
  la_poly_trim(common);
  const std::string_view reason = common.size() > 1 ? kRepeatedEigenvalue : kCloseEigenvalues;
  return std::unexpected(py::value_error(std::string(reason)));
}

}  // namespace qv::la
