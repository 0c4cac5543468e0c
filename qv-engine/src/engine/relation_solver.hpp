// The relation solver: a relation's solved forms for one target evaluated into candidate values,
// each refined and admitted by sign and residual, and the decision among them; and the residual
// test that admits a value.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "expr/expr.hpp"
#include "pack/pack.hpp"

namespace qv::engine {

// Why relation_solve_for found no single value. The alternatives keep this order; symbol is the
// target in every one but RelationInputSign, where it is the offending input or default.
struct RelationInputSign {
  double value = 0.0;
  std::string symbol;
};
struct RelationTargetSign {
  std::string symbol;
  std::vector<double> values;
};
struct RelationNoRealValue {
  std::string symbol;
};
struct RelationSeveralValues {
  std::string symbol;
  std::vector<double> values;
};
// order is the decimal logarithm of the value's magnitude.
struct RelationOutOfRange {
  double order = 0.0;
  std::string symbol;
};
struct RelationUnreliable {
  std::string symbol;
};
// sign is +1 or -1.
struct RelationOutOfRangeSign {
  double sign = 0.0;
  double order = 0.0;
  std::string symbol;
};

using RelationFailure = std::variant<RelationInputSign, RelationTargetSign, RelationNoRealValue, RelationSeveralValues,
                                     RelationOutOfRange, RelationUnreliable, RelationOutOfRangeSign>;

// A solved value x with an absolute error bound (possibly +infinity).
struct RelationValue {
  double x = 0.0;
  double error = 0.0;
};

// The residual relative to the size of the terms (r) and its rounding bound on the same scale (u).
struct RelationResidual {
  double r = 0.0;
  double u = 0.0;
};

// The largest imaginary part (relative to max(|re|, 1)) that still counts as real, and the absolute
// floor of the residual test.
inline constexpr double kRelationRealTolerance = 1e-9;
// A residual may exceed its own rounding bound by this factor.
inline constexpr double kRelationRoundingFactor = 4.0;

// Whether the symbol's sign condition ("positive", "nonnegative", anything else admits all) holds for
// value. A NaN is not positive, and it is not below 0.
bool relation_sign_admits(std::string_view sign, double value);

// The residual of the relation at env, which must give every symbol of its residual terms; none when a
// term fails to evaluate or is not finite.
std::optional<RelationResidual> relation_residual_check(const pack::Relation& relation, const expr::EvalEnv& env);

// r <= 4 u or r <= 1e-9; a NaN in either never passes.
bool relation_residual_passes(const RelationResidual& residual);

// The target's value from the relation's forms over env (the SI values of the other symbols), or why
// there is none.
std::expected<RelationValue, RelationFailure> relation_solve_for(const pack::Relation& relation,
                                                                 std::string_view target, const expr::EvalEnv& env);

}  // namespace qv::engine
