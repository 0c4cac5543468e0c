// math.atan2, math.copysign and math.hypot: both arguments read as doubles, the first failure
// returned.
#include <array>
#include <cmath>

#include "libm/libm.hpp"
#include "py/arith.hpp"
#include "py/convert.hpp"
#include "pymath/math.hpp"

namespace qv::pymath {
namespace {

using py::PyResultOf;

PyResultOf<std::array<double, 2>> both_as_f64(const Value& first, const Value& second) {
  const PyResultOf<double> a = py::py_as_f64(first);
  if (!a) return std::unexpected(a.error());
  const PyResultOf<double> b = py::py_as_f64(second);
  if (!b) return std::unexpected(b.error());
  return std::array{*a, *b};
}

}  // namespace

PyResult py_atan2(const Value& y, const Value& x) {
  const auto args = both_as_f64(y, x);
  if (!args) return std::unexpected(args.error());
  return Value::float64(libm::libm_atan2((*args)[0], (*args)[1]));
}

PyResult py_copysign(const Value& x, const Value& y) {
  const auto args = both_as_f64(x, y);
  if (!args) return std::unexpected(args.error());
  return Value::float64(libm::libm_copysign((*args)[0], (*args)[1]));
}

// The same scaled, compensated norm as abs() of a complex number, so an infinity wins over a NaN.
PyResult py_hypot(const Value& x, const Value& y) {
  auto args = both_as_f64(x, y);
  if (!args) return std::unexpected(args.error());
  double largest = 0.0;
  bool found_nan = false;
  for (double& v : *args) {
    v = libm::libm_fabs(v);
    found_nan = found_nan || std::isnan(v);
    if (v > largest) largest = v;  // never a NaN
  }
  return Value::float64(py::vector_norm(*args, found_nan, largest));
}

}  // namespace qv::pymath
