// The collecting constructors: a sum, a product, and a coefficient times a term. The term maps
// rebuild their terms through them while the sum and the product collect through the maps, so they
// sit in a header of their own that both stand on; construct.hpp brings them in with the rest.
#pragma once

#include <vector>

#include "pysym/expr.hpp"

namespace qv::pysym {

Expr pysym_add(std::vector<Expr> terms);
Expr pysym_mul(std::vector<Expr> factors);

// c times a term t that has no coefficient of its own (t may be the Number 1).
Expr pysym_scale(const Rational& c, const Expr& t);

}  // namespace qv::pysym
