// pymath_call: the one-argument math functions by name, from one table. Integers and Fractions are
// read exactly where Python does (the rounding functions, the logarithms of huge integers); every
// other argument is read as a double first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "libm/libm.hpp"
#include "py/convert.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "pymath/gamma.hpp"
#include "pymath/math.hpp"

namespace qv::pymath {
namespace {

using namespace libm;
using py::PyError;
using py::ValueKind;

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
// log10(2), the weight of one bit for the base-10 logarithm of a huge integer.
constexpr double kLog10Of2 = 0.3010299956639812;

PyError pymath_domain_error() { return py::value_error("math domain error"); }
PyResult domain_failure() { return std::unexpected(pymath_domain_error()); }
PyResult overflow_failure() { return std::unexpected(py::overflow_error()); }

// ---- the kinds of entries ------------------------------------------------------------------------

using LibmFunction = double (*)(double);
using DomainTest = bool (*)(double);

// Every comparison is false for a NaN, so these let a NaN through (to a NaN result) unless they say
// otherwise.
bool never(double) { return false; }
bool not_positive(double x) { return x <= 0; }  // -0.0 included
bool at_most_minus_one(double x) { return x <= -1; }
bool negative(double x) { return x < 0; }  // -0.0 is not: sqrt(-0.0) is -0.0
bool infinite(double x) { return std::isinf(x); }
bool beyond_one_or_nan(double x) { return !(libm_fabs(x) <= 1); }
bool below_one(double x) { return x < 1; }
bool one_or_beyond(double x) { return libm_fabs(x) >= 1; }

// A function that fails only outside its domain, which the argument alone decides.
template <LibmFunction Function, DomainTest Outside>
PyResult guarded(double x) {
  if (Outside(x)) return domain_failure();
  return Value::float64(Function(x));
}

// exp, expm1, sinh and cosh are judged by their result: from a finite argument, a NaN is a domain
// error and an infinity a range error; infinite arguments give their limits without error.
PyResult pymath_check_result(double x, double result) {
  if (std::isfinite(x)) {
    if (std::isnan(result)) return domain_failure();
    if (std::isinf(result)) return overflow_failure();
  }
  return Value::float64(result);
}
template <LibmFunction Function>
PyResult checked(double x) {
  return pymath_check_result(x, Function(x));
}

template <GammaResult (*Function)(double)>
PyResult gamma_entry(double x) {
  const GammaResult r = Function(x);
  if (r) return Value::float64(*r);
  return r.error() == GammaFailure::Domain ? domain_failure() : overflow_failure();
}

// floor, ceil and trunc of a double give the exact integer; a NaN or an infinity has none.
template <LibmFunction Function>
PyResult rounded(double x) {
  if (std::isnan(x)) return std::unexpected(py::value_error("cannot convert float NaN to integer"));
  if (std::isinf(x)) return overflow_failure();
  return py::int_from_float(Function(x));
}

template <DomainTest Test>
PyResult test(double x) {
  return Value::boolean(Test(x));
}
bool is_nan(double x) { return std::isnan(x); }
bool is_finite(double x) { return std::isfinite(x); }

double to_radians(double x) { return x * kRadiansPerDegree; }
double to_degrees(double x) { return x * kDegreesPerRadian; }

struct MathFunction {
  std::string_view name;
  PyResult (*call)(double x);
};

constexpr MathFunction kMathFunctions[] = {
    {"exp", checked<libm_exp>},
    {"expm1", checked<libm_expm1>},
    {"log", guarded<libm_log, not_positive>},
    {"log2", guarded<libm_log2, not_positive>},
    {"log10", guarded<libm_log10, not_positive>},
    {"log1p", guarded<libm_log1p, at_most_minus_one>},
    {"sqrt", guarded<libm_sqrt, negative>},
    {"sin", guarded<libm_sin, infinite>},
    {"cos", guarded<libm_cos, infinite>},
    {"tan", guarded<libm_tan, infinite>},
    {"asin", guarded<libm_asin, beyond_one_or_nan>},
    {"acos", guarded<libm_acos, beyond_one_or_nan>},
    {"atan", guarded<libm_atan, never>},
    {"sinh", checked<libm_sinh>},
    {"cosh", checked<libm_cosh>},
    {"tanh", guarded<libm_tanh, never>},
    {"asinh", guarded<libm_asinh, never>},
    {"acosh", guarded<libm_acosh, below_one>},
    {"atanh", guarded<libm_atanh, one_or_beyond>},
    {"erf", guarded<libm_erf, never>},
    {"erfc", guarded<libm_erfc, never>},
    {"gamma", gamma_entry<pymath_gamma>},
    {"lgamma", gamma_entry<pymath_lgamma>},
    {"fabs", guarded<libm_fabs, never>},
    {"radians", guarded<to_radians, never>},
    {"degrees", guarded<to_degrees, never>},
    {"floor", rounded<libm_floor>},
    {"ceil", rounded<libm_ceil>},
    {"trunc", rounded<libm_trunc>},
    {"isnan", test<is_nan>},
    {"isinf", test<infinite>},
    {"isfinite", test<is_finite>},
};
static_assert(std::size(kMathFunctions) == 32);

// ---- exact arguments -----------------------------------------------------------------------------

enum class Rounding : std::uint8_t { Floor, Ceil, Trunc };

std::optional<Rounding> rounding_named(std::string_view name) {
  if (name == "floor") return Rounding::Floor;
  if (name == "ceil") return Rounding::Ceil;
  if (name == "trunc") return Rounding::Trunc;
  return std::nullopt;
}

// The rounding functions on a Fraction work on its numerator and denominator, so that a value
// beyond the double range or between two close doubles still rounds exactly.
Value round_fraction(const py::Rational& q, Rounding rounding) {
  switch (rounding) {
    case Rounding::Floor: return py::int_normalise(q.floor());
    case Rounding::Trunc: return py::int_normalise(q.trunc());
    case Rounding::Ceil: break;
  }
  py::Mpz ceiling = (-q).floor();  // ceil(q) = -floor(-q)
  mpz_neg(ceiling.get(), ceiling.get());
  return py::int_normalise(std::move(ceiling));
}

bool is_log_name(std::string_view name) { return name == "log" || name == "log2" || name == "log10"; }

// The logarithm the name selects, of the double m in [0.5, 1); and the logarithm of 2 in that base.
double pymath_log_named(std::string_view name, double m) {
  if (name == "log10") return libm_log10(m);
  if (name == "log2") return libm_log2(m);
  return libm_log(m);
}
double log_of_two_named(std::string_view name) {
  if (name == "log10") return kLog10Of2;
  if (name == "log2") return 1.0;
  return libm_log(2.0);
}

// log, log2 or log10 of a positive integer too large for a double: n = m 2^b with m in [0.5, 1),
// so log(n) = log(m) + b log(2). m is n / 2^b rounded once; when that rounds up to 1.0 it is taken
// as 0.5 of the next power of two instead.
PyResult big_int_log(std::string_view name, mpz_srcptr n) {
  if (mpz_sgn(n) < 0) return domain_failure();
  std::size_t bits = mpz_sizeinbase(n, 2);
  py::Mpz power;
  mpz_setbit(power.get(), bits);
  double m = py::ratio_to_double(n, power.get());
  if (m == 1.0) {
    m = 0.5;
    ++bits;
  }
  return Value::float64(pymath_log_named(name, m) + static_cast<double>(bits) * log_of_two_named(name));
}

}  // namespace

PyResult pymath_call(std::string_view name, const Value& x) {
  const std::optional<Rounding> rounding = rounding_named(name);
  switch (x.kind()) {
    case ValueKind::Int:
    case ValueKind::BigInt:
      if (rounding) return x;  // already an integer
      break;
    case ValueKind::Fraction:
      if (rounding) return round_fraction(py::fraction_value(x), *rounding);
      break;
    default: break;
  }
  const py::PyResultOf<double> d = py::py_as_f64(x);
  if (!d) {
    // Only an integer beyond the double range fails this way; its logarithm is still finite.
    if (x.is(ValueKind::BigInt) && is_log_name(name)) return big_int_log(name, py::bigint_value(x));
    return std::unexpected(d.error());
  }
  const auto entry = std::ranges::find(kMathFunctions, name, &MathFunction::name);
  if (entry == std::end(kMathFunctions)) return std::unexpected(py::unsupported_error("math." + std::string(name)));
  return entry->call(*d);
}

}  // namespace qv::pymath
