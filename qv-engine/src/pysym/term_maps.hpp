// The maps a sum and a product collect into: terms by their non-numeric part, factors by their
// base, both ordered by the canonical order. A map lives inside one constructor call.
#pragma once

#include <map>
#include <vector>

#include "pysym/expr.hpp"

namespace qv::pysym {

struct CanonicalLess {
  bool operator()(const Expr& a, const Expr& b) const { return pysym_cmp(a, b) < 0; }
};

// The terms of a sum without their coefficients, and the sum's numeric constant beside them.
struct TermMap {
  std::map<Expr, Rational, CanonicalLess> entries;
  Rational constant;
};

// The bases of a product with the exponents met for each, in order, and the numeric coefficient.
struct FactorMap {
  std::map<Expr, std::vector<Expr>, CanonicalLess> entries;
  Rational coefficient{1};
};

// e is never an Add, NaN or ComplexInfinity.
void term_map_add(TermMap& map, const Expr& e);
// The terms in ascending key order, entries whose coefficient cancelled to 0 dropped.
std::vector<Expr> term_map_terms(TermMap&& map);
// e is never a Mul, NaN, ComplexInfinity or the Number 0.
void factor_map_add(FactorMap& map, const Expr& e);

}  // namespace qv::pysym
