// Numeric evaluation of expressions in one walk. Every value is tested finite at the end of its
// own evaluation, except the integer and square-root shortcuts of a power, which return what
// they compute (a power of a finite base may overflow to an infinity there).
#include "pysym/eval.hpp"

#include <cmath>
#include <cstdint>

#include "libm/libm.hpp"

namespace qv::pysym {
namespace {

using Value = std::optional<double>;

Value finite(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// Binary powering on doubles; the exponent's magnitude fits in 32 bits.
double integer_power(double base, std::int64_t n) {
  double r = 1.0, p = base;
  std::uint64_t m = n < 0 ? static_cast<std::uint64_t>(-n) : static_cast<std::uint64_t>(n);
  while (m > 0) {
    if (m & 1) r = r * p;
    m /= 2;
    if (m > 0) p = p * p;
  }
  return n < 0 ? 1.0 / r : r;
}

Value eval(const Expr& e, const SymbolLookup& lookup);

Value eval_func(FuncKind kind, double x) {
  switch (kind) {
    case FuncKind::Sin: return finite(libm::libm_sin(x));
    case FuncKind::Cos: return finite(libm::libm_cos(x));
    case FuncKind::Tan: return finite(libm::libm_tan(x));
    case FuncKind::Sec: return finite(1.0 / libm::libm_cos(x));
    case FuncKind::Csc: return finite(1.0 / libm::libm_sin(x));
    case FuncKind::Cot: return finite(libm::libm_cos(x) / libm::libm_sin(x));
    case FuncKind::Asin:
      if (libm::libm_fabs(x) > 1.0) return std::nullopt;
      return finite(libm::libm_asin(x));
    case FuncKind::Acos:
      if (libm::libm_fabs(x) > 1.0) return std::nullopt;
      return finite(libm::libm_acos(x));
    case FuncKind::Atan: return finite(libm::libm_atan(x));
    case FuncKind::Sinh: return finite(libm::libm_sinh(x));
    case FuncKind::Cosh: return finite(libm::libm_cosh(x));
    case FuncKind::Tanh: return finite(libm::libm_tanh(x));
    case FuncKind::Exp: return finite(libm::libm_exp(x));
    case FuncKind::Log:
      if (x <= 0.0) return std::nullopt;
      return finite(libm::libm_log(x));
    case FuncKind::Abs: return finite(libm::libm_fabs(x));
  }
  return std::nullopt;
}

Value eval_pow(const Expr& p, const SymbolLookup& lookup) {
  const Value base = eval(p.base(), lookup);
  if (!base) return std::nullopt;
  const Expr& exponent = p.exponent();
  if (exponent.is(ExprKind::Number) && exponent.value().is_integer()) {
    const py::Mpz n = exponent.value().numerator();
    if (!n.fits_i64()) return std::nullopt;
    const std::int64_t k = n.to_i64();
    if (k < INT32_MIN || k > INT32_MAX) return std::nullopt;
    if (*base == 0.0 && k < 0) return std::nullopt;
    return integer_power(*base, k);
  }
  if (exponent.is(ExprKind::Number) && exponent.value() == Rational::from_small_canonical(1, 2)) {
    if (*base < 0.0) return std::nullopt;
    return libm::libm_sqrt(*base);
  }
  const Value y = eval(exponent, lookup);
  if (!y) return std::nullopt;
  if (*base < 0.0 && !(libm::libm_trunc(*y) == *y)) return std::nullopt;
  if (*base == 0.0 && *y < 0.0) return std::nullopt;
  return finite(libm::libm_pow(*base, *y));
}

Value eval(const Expr& e, const SymbolLookup& lookup) {
  switch (e.kind()) {
    case ExprKind::Number: return finite(e.value().to_double());
    case ExprKind::Pi: return 3.141592653589793;
    case ExprKind::E: return 2.718281828459045;
    case ExprKind::Symbol: {
      const Value v = lookup(e.name());
      if (!v) return std::nullopt;
      return finite(*v);
    }
    case ExprKind::Add: {
      double sum = 0.0;
      for (const Expr& t : e.items()) {
        const Value v = eval(t, lookup);
        if (!v) return std::nullopt;
        sum = sum + *v;
      }
      return finite(sum);
    }
    case ExprKind::Mul: {
      double product = 1.0;
      for (const Expr& f : e.items()) {
        const Value v = eval(f, lookup);
        if (!v) return std::nullopt;
        product = product * *v;
      }
      return finite(product);
    }
    case ExprKind::Pow: return eval_pow(e, lookup);
    case ExprKind::Func: {
      const Value x = eval(e.arg(), lookup);
      if (!x) return std::nullopt;
      return eval_func(e.func(), *x);
    }
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> no_symbols(std::string_view) { return std::nullopt; }

std::optional<double> pysym_eval_f64(const Expr& e, const SymbolLookup& lookup) { return eval(e, lookup); }

}  // namespace qv::pysym
