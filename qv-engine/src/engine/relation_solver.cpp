// The relation solver: each solved form of the target evaluated in complex arithmetic, the sharpest
// equivalent variant chosen, a real candidate refined by Newton steps on the residual, then admitted
// by the target's sign and the residual test; the admitted values decide the answer.
#include "engine/relation_solver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/outcome.hpp"
#include "libm/libm.hpp"

namespace qv::engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Two candidates this close (relative to max(|y|, 1)) are the same solution found twice.
constexpr double kSameSolution = 1e-6;
// The numerical slope's relative step, and the smallest magnitude the step is taken of.
constexpr double kSlopeStep = 1e-7;
constexpr double kSlopeFloor = 1e-300;
// The largest relative Newton step; a longer one leaves the root's basin and is not taken.
constexpr double kLargestStep = 1e-3;
constexpr int kNewtonRounds = 6;
// Decimal orders beyond which a value counts as overflowing a double, or as lying below the normal
// doubles; below kBelowSubnormalsOrder no double but 0 holds it.
constexpr double kLargestOrder = 307.0;
constexpr double kSmallestOrder = -307.0;

double modulus(double re, double im) { return libm::libm_hypot(re, im); }

bool finite_parts(const expr::ExprComplex& z) { return std::isfinite(z.re) && std::isfinite(z.im); }
bool finite_parts(const expr::ExprBounded& z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// The smaller of a and b, a when they tie or b is NaN.
double min_first(double a, double b) { return b < a ? b : a; }

// The marks of one solve; a mark set again replaces its payload.
struct SolveMarks {
  std::optional<double> out_of_range;                          // order
  std::optional<std::pair<double, double>> out_of_range_sign;  // sign, order
  bool unreliable = false;
};

// The working state of one relation_solve_for call.
struct SolveState {
  const pack::Relation& relation;
  std::string_view target;
  std::string_view target_sign;
  const expr::EvalEnv& env;
  std::vector<double> admitted;         // A
  std::vector<double> admitted_bounds;  // E
  std::vector<double> wrong_sign;       // V
  SolveMarks marks;
};

// The form itself when its magnitude estimate is trustworthy, else the first such variant.
const expr::ExprTree* reliable_magnitude_tree(const pack::RelationForm& form, const expr::EvalEnv& env) {
  if (expr::expr_magnitude_reliable(form.form, env)) return &form.form;
  for (const expr::ExprTree& variant : form.variants) {
    if (expr::expr_magnitude_reliable(variant, env)) return &variant;
  }
  return nullptr;
}

// A form none of whose expressions has a finite value: tell an overflow (with or without the wrong
// sign) or a lost magnitude apart from a plain absence of value, which sets nothing.
void analyse_no_value(SolveState& state, const pack::RelationForm& form) {
  const expr::ExprTree* reliable = reliable_magnitude_tree(form, state.env);
  if (reliable == nullptr) {
    if (expr::expr_contains_log1p(form.form)) state.marks.unreliable = true;
    return;
  }
  const std::optional<double> order = expr::expr_log10_magnitude(*reliable, state.env);
  if (!order || !(*order > kLargestOrder)) return;
  const std::optional<double> sign = expr::expr_sign(*reliable, state.env);
  if (!sign) {
    state.marks.unreliable = true;
    return;
  }
  const bool violates = (state.target_sign == "nonnegative" && *sign < 0.0) ||
                        (state.target_sign == "positive" && !(*sign > 0.0));
  if (violates) {
    state.marks.out_of_range_sign = std::pair{*sign, *order};
  } else {
    state.marks.out_of_range = *order;
  }
}

// The chosen expression of a form and its plain value.
struct Choice {
  const expr::ExprTree* tree = nullptr;
  expr::ExprComplex value;
};

// The form when its value is finite, else its alt, else the first variant with a finite value. None
// when the form itself errs (its alternatives are then not tried), and none after the no-value
// analysis when no expression has a finite value.
std::optional<Choice> choose_expression(SolveState& state, const pack::RelationForm& form) {
  const expr::ExprResult<expr::ExprComplex> value = expr::expr_eval_complex(form.form, state.env);
  if (!value) return std::nullopt;
  if (finite_parts(*value)) return Choice{&form.form, *value};
  if (form.alt) {
    const expr::ExprResult<expr::ExprComplex> alt = expr::expr_eval_complex(*form.alt, state.env);
    if (alt && finite_parts(*alt)) return Choice{&*form.alt, *alt};
  }
  for (const expr::ExprTree& variant : form.variants) {
    const expr::ExprResult<expr::ExprComplex> v = expr::expr_eval_complex(variant, state.env);
    if (v && finite_parts(*v)) return Choice{&variant, *v};
  }
  analyse_no_value(state, form);
  return std::nullopt;
}

// The variant with the smallest relative error bound replaces the choice; ties keep the earlier one.
void sharpen(const SolveState& state, const pack::RelationForm& form, Choice& choice) {
  for (const expr::ExprTree& variant : form.variants) {
    const expr::ExprResult<expr::ExprBounded> candidate = expr::expr_eval_bounded(variant, state.env);
    const expr::ExprResult<expr::ExprBounded> current = expr::expr_eval_bounded(*choice.tree, state.env);
    if (!candidate || !current) continue;
    const double current_modulus = modulus(current->re, current->im);
    const double current_relative = current_modulus == 0.0 ? kInf : current->bound / current_modulus;
    const double candidate_modulus = modulus(candidate->re, candidate->im);
    if (finite_parts(*candidate) && candidate_modulus > 0.0 && candidate->bound / candidate_modulus < current_relative) {
      choice = Choice{&variant, expr::ExprComplex{candidate->re, candidate->im}};
    }
  }
}

// A choice whose order of magnitude cannot be trusted gives way to the first variant whose can.
void prefer_reliable_magnitude(const SolveState& state, const pack::RelationForm& form, Choice& choice) {
  if (expr::expr_magnitude_reliable(*choice.tree, state.env)) return;
  for (const expr::ExprTree& variant : form.variants) {
    if (!expr::expr_magnitude_reliable(variant, state.env)) continue;
    const expr::ExprResult<expr::ExprComplex> value = expr::expr_eval_complex(variant, state.env);
    if (value && finite_parts(*value)) {
      choice = Choice{&variant, *value};
      return;
    }
  }
}

// Whether the value z of the choice can go on as a real candidate; an underflow, a lost magnitude
// or a value off the real line sets its mark (if any) and ends the form.
bool real_candidate(SolveState& state, const pack::RelationForm& form, const Choice& choice) {
  const double re = choice.value.re;
  const double im = choice.value.im;
  if (re == 0.0 && im == 0.0) {
    const bool positive = state.target_sign == "positive";
    if (!expr::expr_magnitude_reliable(*choice.tree, state.env) && expr::expr_contains_log1p(*choice.tree)) {
      const expr::ExprTree* reliable = reliable_magnitude_tree(form, state.env);
      if (reliable == nullptr) {
        state.marks.unreliable = true;
        return false;
      }
      if (positive) {
        const std::optional<double> order = expr::expr_log10_magnitude(*reliable, state.env);
        if (order && *order < kBelowSubnormalsOrder) {
          state.marks.out_of_range = *order;
        } else {
          state.marks.unreliable = true;
        }
        return false;
      }
    }
    if (positive) {
      const std::optional<double> order = expr::expr_log10_magnitude(*choice.tree, state.env);
      if (order && *order < kBelowSubnormalsOrder) {
        state.marks.out_of_range = *order;
        return false;
      }
      // A value a subnormal float holds, lost to 0 on the way: no digit of it is left to answer.
      if (order && *order < kSmallestOrder) {
        state.marks.unreliable = true;
        return false;
      }
    }
  }
  return !(std::fabs(im) > kRelationRealTolerance * std::max(std::fabs(re), 1.0));
}

// A candidate and its absolute error.
struct Candidate {
  double x = 0.0;
  double error = kInf;
};

// Newton steps on the residual sum in the target, from x. A failed evaluation returns the start value
// with an infinite error; otherwise the error is (ef + |f|) / |d| at the final point.
Candidate refine(const SolveState& state, double start) {
  const auto residual_at = [&](double value) {
    return expr::expr_sum_at(state.relation.residual_terms, state.env, state.target, value);
  };
  const Candidate failed{start, kInf};
  std::optional<expr::ExprSumAt> at_x = residual_at(start);
  if (!at_x) return failed;
  double x = start;
  double slope = 0.0;
  for (int round = 0; round < kNewtonRounds; ++round) {
    const double h = std::max(std::fabs(x), kSlopeFloor);
    const double s = kSlopeStep * h;
    const std::optional<expr::ExprSumAt> above = residual_at(x + s);
    const std::optional<expr::ExprSumAt> below = residual_at(x - s);
    if (!above || !below) return failed;
    slope = (above->sum - below->sum) / (2.0 * s);
    const double f = at_x->sum;
    if (f == 0.0 || std::fabs(f) <= 2.0 * at_x->bound || slope == 0.0 || !std::isfinite(slope)) break;
    const double next = x - f / slope;
    if (!std::isfinite(next) || std::fabs(next - x) > kLargestStep * h) break;
    const std::optional<expr::ExprSumAt> at_next = residual_at(next);
    if (!at_next) return failed;
    if (std::fabs(at_next->sum) >= std::fabs(f)) break;
    x = next;
    at_x = at_next;
  }
  if (slope == 0.0 || !std::isfinite(slope)) return Candidate{x, kInf};
  return Candidate{x, (at_x->bound + std::fabs(at_x->sum)) / std::fabs(slope)};
}

// One form through choice, refinement and admission.
void solve_form(SolveState& state, const pack::RelationForm& form) {
  std::optional<Choice> choice = choose_expression(state, form);
  if (!choice) return;
  sharpen(state, form, *choice);
  prefer_reliable_magnitude(state, form, *choice);
  if (!real_candidate(state, form, *choice)) return;

  // The imaginary part is dropped, and a zero is made +0.
  const double re = choice->value.re == 0.0 ? 0.0 : choice->value.re;
  const expr::ExprResult<expr::ExprBounded> bounded = expr::expr_eval_bounded(*choice->tree, state.env);
  const double b = bounded ? bounded->bound : kInf;
  // A zero, or a value its own bound swallows, has no digit to refine.
  const Candidate candidate =
      re == 0.0 || (bounded && b >= std::fabs(re)) ? Candidate{0.0, kInf} : refine(state, re);
  const double x = candidate.x;

  if (!relation_sign_admits(state.target_sign, x)) {
    state.wrong_sign.push_back(x);
    return;
  }
  expr::EvalEnv with_target = state.env;
  with_target.insert_or_assign(std::string(state.target), x);
  const std::optional<RelationResidual> residual = relation_residual_check(state.relation, with_target);
  if (!residual || !relation_residual_passes(*residual)) return;
  for (const double y : state.admitted) {
    if (std::fabs(x - y) <= kSameSolution * std::max(std::fabs(y), 1.0)) return;
  }
  state.admitted.push_back(x);
  state.admitted_bounds.push_back(std::isnan(candidate.error) ? b : min_first(candidate.error, b));
}

std::expected<RelationValue, RelationFailure> decide(const SolveState& state) {
  const std::string target(state.target);
  if (state.admitted.size() == 1) {
    const double x = state.admitted.front();
    const double e = state.admitted_bounds.front();
    if (e < std::fabs(x) || !std::isfinite(e)) return RelationValue{x, e};
    // Not one digit of x is certain: all that is known is a value near 0.
    if (state.target_sign == "positive") return std::unexpected(RelationTargetSign{target, {0.0}});
    return RelationValue{0.0, e};
  }
  if (state.admitted.size() > 1) return std::unexpected(RelationSeveralValues{target, state.admitted});
  if (state.marks.out_of_range) return std::unexpected(RelationOutOfRange{*state.marks.out_of_range, target});
  if (state.marks.out_of_range_sign) {
    const auto [sign, order] = *state.marks.out_of_range_sign;
    return std::unexpected(RelationOutOfRangeSign{sign, order, target});
  }
  if (state.marks.unreliable) return std::unexpected(RelationUnreliable{target});
  if (!state.wrong_sign.empty()) return std::unexpected(RelationTargetSign{target, state.wrong_sign});
  return std::unexpected(RelationNoRealValue{target});
}

}  // namespace

bool relation_sign_admits(std::string_view sign, double value) {
  if (sign == "positive") return value > 0.0;
  if (sign == "nonnegative") return !(value < 0.0);
  return true;
}

std::optional<RelationResidual> relation_residual_check(const pack::Relation& relation, const expr::EvalEnv& env) {
  double sum_re = 0.0;
  double sum_im = 0.0;
  double term_size = 0.0;  // T
  double bound = 0.0;      // B
  for (const expr::ExprTree& term : relation.residual_terms) {
    const expr::ExprResult<expr::ExprBounded> value = expr::expr_eval_bounded(term, env);
    if (!value || !finite_parts(*value)) return std::nullopt;
    sum_re += value->re;
    sum_im += value->im;
    term_size += modulus(value->re, value->im);
    bound += value->bound;
  }
  double bounded_size = 0.0;  // Q
  for (const expr::ExprTree& term : relation.residual_bounded) {
    const expr::ExprResult<expr::ExprComplex> value = expr::expr_eval_complex(term, env);
    if (!value || !finite_parts(*value)) return std::nullopt;
    bounded_size += modulus(value->re, value->im);
  }
  const double scale = bounded_size > term_size ? bounded_size : term_size;
  if (!(scale > 0.0)) return RelationResidual{0.0, 0.0};
  return RelationResidual{modulus(sum_re, sum_im) / scale, bound / scale};
}

bool relation_residual_passes(const RelationResidual& residual) {
  // Mended: a NaN must fail even where one of the two comparisons alone would let it through.
  if (std::isnan(residual.r) || std::isnan(residual.u)) return false;
  return residual.r <= kRelationRoundingFactor * residual.u || residual.r <= kRelationRealTolerance;
}

std::expected<RelationValue, RelationFailure> relation_solve_for(const pack::Relation& relation,
                                                                 std::string_view target, const expr::EvalEnv& env) {
  std::string_view target_sign = "any";
  for (const pack::RelationSymbol& symbol : relation.symbols) {
    const auto value = env.find(symbol.name);
    if (value != env.end() && !relation_sign_admits(symbol.sign, value->second)) {
      return std::unexpected(RelationInputSign{value->second, symbol.name});
    }
  }
  for (const pack::RelationSymbol& symbol : relation.symbols) {
    if (symbol.name == target) {
      target_sign = symbol.sign;
      break;
    }
  }
  const auto forms = relation.forms.find(target);
  if (forms == relation.forms.end() || forms->second.empty()) {
    return std::unexpected(RelationNoRealValue{std::string(target)});
  }
  SolveState state{relation, target, target_sign, env, {}, {}, {}, {}};
  for (const pack::RelationForm& form : forms->second) solve_form(state, form);
  return decide(state);
}

}  // namespace qv::engine
