// Collecting terms by their non-numeric part and factors by their base, and scaling a term.
#include "pysym/term_maps.hpp"

#include "pysym/collect.hpp"

namespace qv::pysym {

void term_map_add(TermMap& map, const Expr& e) {
  if (e.is(ExprKind::Number)) {
    map.constant = map.constant + e.value();
    return;
  }
  auto [c, rest] = pysym_split_coeff(e);
  auto [at, inserted] = map.entries.try_emplace(std::move(rest), c);
  if (!inserted) at->second = at->second + c;  // a coefficient that reaches 0 stays until the walk
}

std::vector<Expr> term_map_terms(TermMap&& map) {
  std::vector<Expr> terms;
  terms.reserve(map.entries.size());
  for (const auto& [rest, c] : map.entries) {
    if (!c.is_zero()) terms.push_back(pysym_scale(c, rest));
  }
  return terms;
}

void factor_map_add(FactorMap& map, const Expr& e) {
  if (e.is(ExprKind::Number)) {
    map.coefficient = map.coefficient * e.value();
    return;
  }
  // exp(a) counts as a power of E, so exp(x)*exp(y) merges into exp(x + y).
  if (e.is(ExprKind::Func) && e.func() == FuncKind::Exp) {
    map.entries[Expr::e()].push_back(e.arg());
  } else if (e.is(ExprKind::Pow)) {
    map.entries[e.base()].push_back(e.exponent());
  } else {
    map.entries[e].push_back(Expr::integer(1));
  }
}

Expr pysym_scale(const Rational& c, const Expr& t) {
  if (c.is_zero()) return Expr::integer(0);
  if (t.is_number(1)) return Expr::number(c);
  if (c == Rational(1)) return t;
  if (t.is(ExprKind::Add)) {
    std::vector<Expr> terms;
    terms.reserve(t.items().size());
    for (const Expr& u : t.items()) terms.push_back(pysym_mul({Expr::number(c), u}));
    return pysym_add(std::move(terms));
  }
  std::vector<Expr> factors{Expr::number(c)};
  if (t.is(ExprKind::Mul)) {
    factors.insert(factors.end(), t.items().begin(), t.items().end());
  } else {
    factors.push_back(t);
  }
  return Expr::mul_node(std::move(factors));
}

}  // namespace qv::pysym
