// The printer of expressions. The canonical structure is kept; only the printed order of a sum's
// terms and the fraction form of a product differ from it.
#include "pysym/print.hpp"

#include <algorithm>
#include <vector>

#include "py/exact.hpp"
#include "pysym/construct.hpp"

namespace qv::pysym {
namespace {

// Turns an expression tree into text by recursion: pysym_print picks a printer by node kind, and
// the sum, product and power printers call it back for their operands. A node's text has no outer
// parentheses of its own, so the parent adds them where its operator binds tighter than the child.
// A minus sign leads a negative term's text, and print_add relies on that to write subtraction.
std::string integer_text(const py::Mpz& z) { return py::mpz_decimal_text(z.get()); }

std::string number_text(const Rational& r) {
  if (r.is_integer()) return integer_text(r.numerator());
  return integer_text(r.numerator()) + "/" + integer_text(r.denominator());
}

// For a factor of a product: only a sum binds more loosely than "*", so x*(y + 1) needs the
// parentheses and x*y**2 does not.
std::string wrapped_if_sum(const Expr& e) {
  std::string text = pysym_print(e);
  return e.is(ExprKind::Add) ? "(" + text + ")" : text;
}

// "**" binds tighter than a sign or "/", so a base of -2 or 1/2 is wrapped as well: (-2)**x,
// (1/2)**x. The leading "(" also keeps print_add from taking the base's sign for the sign of the
// whole term.
bool base_needs_parentheses(const Expr& b) {
  switch (b.kind()) {
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow: return true;
    case ExprKind::Number: return b.value().sign() < 0 || !b.value().is_integer();
    default: return false;
  }
}

// Asked only for exponents that are not numbers. x**(2*y) printed bare would read as (x**2)*y.
bool symbolic_exponent_needs_parentheses(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Symbol:
    case ExprKind::Pi:
    case ExprKind::E: return false;
    default: return true;  // Add, Mul, Pow, Func, ComplexInfinity, NaN
  }
}

std::string print_pow(const Expr& p) {
  const Expr& b = p.base();
  const Expr& e = p.exponent();
  std::string base_text = pysym_print(b);
  if (base_needs_parentheses(b)) base_text = "(" + base_text + ")";
  if (!e.is(ExprKind::Number)) {
    std::string exponent_text = pysym_print(e);
    if (symbolic_exponent_needs_parentheses(e)) exponent_text = "(" + exponent_text + ")";
    return base_text + "**" + exponent_text;
  }
  const Rational& v = e.value();
  // The call's own parentheses enclose the base, so it is printed afresh rather than taken from
  // base_text, which could wrap it twice.
  if (v == Rational::from_small_canonical(1, 2)) return "sqrt(" + pysym_print(b) + ")";
  if (v == Rational(-1)) return "1/" + base_text;
  if (v == Rational::from_small_canonical(-1, 2)) return "1/sqrt(" + pysym_print(b) + ")";
  if (v.is_integer() && v.sign() >= 0) return base_text + "**" + number_text(v);
  // Negative and fractional exponents: x**(-2), x**(2/3).
  return base_text + "**(" + number_text(v) + ")";
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::string print_mul(const Expr& m) {
  auto [c, rest] = pysym_split_coeff(m);
  std::vector<Expr> factors;
  if (rest.is(ExprKind::Mul)) {
    factors.assign(rest.items().begin(), rest.items().end());
  } else {
    factors.push_back(rest);
  }
  std::vector<Expr> upper, lower;
  for (const Expr& f : factors) {
    if (f.is(ExprKind::Pow) && f.exponent().is(ExprKind::Number) && f.exponent().value().sign() < 0) {
      // The exponent changes sign because the factor moves below the line: 3*x**(-2) prints as
      // 3/x**2, while x**(-2) outside a product goes through print_pow and keeps its exponent.
      lower.push_back(pysym_pow(f.base(), Expr::number(-f.exponent().value())));
    } else {
      upper.push_back(f);
    }
  }
  const py::Mpz p = c.numerator(), q = c.denominator();
  py::Mpz magnitude(p);
  mpz_abs(magnitude.get(), magnitude.get());
  const bool unit = mpz_cmp_ui(magnitude.get(), 1) == 0;

  std::vector<std::string> upper_texts, lower_texts;
  // A coefficient of 1 or -1 is left out unless nothing else stands above the line: -x needs no
  // digit, but -1/x does.
  if (!unit || upper.empty()) upper_texts.push_back(integer_text(magnitude));
  for (const Expr& f : upper) upper_texts.push_back(wrapped_if_sum(f));
  if (mpz_cmp_ui(q.get(), 1) != 0) lower_texts.push_back(integer_text(q));
  for (const Expr& f : lower) lower_texts.push_back(wrapped_if_sum(f));

  // The sign leads the whole fraction, whatever the factors. With coefficient 3/2 and factors x
  // and y**(-1), the upper texts are 3 and x, the lower 2 and y, giving 3*x/(2*y).
  std::string out = p.sign() < 0 ? "-" : "";
  out += join(upper_texts, "*");
  if (lower_texts.size() == 1) return out + "/" + lower_texts.front();
  // Without the parentheses, every factor after the first would multiply instead of divide.
  if (lower_texts.size() > 1) return out + "/(" + join(lower_texts, "*") + ")";
  return out;
}

std::string print_add(const Expr& a) {
  std::vector<const Expr*> terms;
  terms.reserve(a.items().size());
  for (const Expr& t : a.items()) terms.push_back(&t);
  // Higher degree first; at equal degree a non-number before a number; ties keep the canonical order.
  std::stable_sort(terms.begin(), terms.end(), [](const Expr* x, const Expr* y) {
    const int c = compare(pysym_term_degree(*x), pysym_term_degree(*y));
    if (c != 0) return c > 0;
    return !x->is(ExprKind::Number) && y->is(ExprKind::Number);
  });
  std::string out;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    std::string text = pysym_print(*terms[i]);
    if (i == 0) {
      out = std::move(text);
    } else if (text.starts_with('-')) {
      // The term's own minus becomes the separator, and the text is appended from its second
      // character: x and -3*y give x - 3*y.
      out += " - ";
      out.append(text, 1);
    } else {
      out += " + ";
      out += text;
    }
  }
  return out;
}

}  // namespace

// Numbers, functions, nested sums and powers with another base or a symbolic exponent count 0, so
// 3*x**2*y has degree 0 + 2 + 1 = 3. Degrees can be negative, which puts 1/x after a constant: x +
// 1 + 1/x.
Rational pysym_term_degree(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Symbol: return Rational(1);
    case ExprKind::Pow:
      if (e.base().is(ExprKind::Symbol) && e.exponent().is(ExprKind::Number)) return e.exponent().value();
      return Rational(0);
    case ExprKind::Mul: {
      Rational sum;
      for (const Expr& f : e.items()) sum = sum + pysym_term_degree(f);
      return sum;
    }
    default: return Rational(0);
  }
}

std::string pysym_print(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Number: return number_text(e.value());
    case ExprKind::Pi: return "pi";
    case ExprKind::E: return "E";
    case ExprKind::Symbol: return std::string(e.name());
    case ExprKind::ComplexInfinity: return "zoo";
    case ExprKind::NaN: return "nan";
    case ExprKind::Func: return std::string(func_name(e.func())) + "(" + pysym_print(e.arg()) + ")";
    case ExprKind::Add: return print_add(e);
    case ExprKind::Mul: return print_mul(e);
    case ExprKind::Pow: return print_pow(e);
  }
  // Every case above returns, so only a kind without a case gets here, and it prints as empty
  // text.
  return {};
}

}  // namespace qv::pysym
