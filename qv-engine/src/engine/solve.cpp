// The solve driver and the procedure path after reading: required inputs, integer kinds,
// conditions, and the answer from the native computation or from the output expressions.
#include "engine/solve.hpp"

#include <algorithm>
#include <cmath>
#include <expected>
#include <limits>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/procedure.hpp"
#include "engine/relation.hpp"
#include "expr/expr.hpp"
#include "libm/libm.hpp"
#include "num/float_text.hpp"
#include "pympf/install.hpp"
#include "pyre/install.hpp"
#include "pysym/install.hpp"

namespace qv::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A complex result counts as real when its imaginary part is this small relative to the real part.
constexpr double kImaginaryTolerance = 1e-12;

bool is_real(const expr::ExprComplex& z) {
  return std::fabs(z.im) <= kImaginaryTolerance * std::max(1.0, std::fabs(z.re));
}

double modulus(const expr::ExprComplex& z) { return libm::libm_hypot(z.re, z.im); }

expr::EvalEnv eval_env_of(const NumbersTable& numbers) {
  expr::EvalEnv env;
  env.reserve(numbers.size());
  for (const auto& [symbol, value] : numbers) env.emplace(symbol, value);
  return env;
}

std::string join_missing(const std::vector<const pack::InputDecl*>& missing, bool meanings) {
  std::string text;
  for (const pack::InputDecl* decl : missing) {
    if (!text.empty()) text += meanings ? "; " : ", ";
    text += meanings ? decl->meaning : decl->symbol;
  }
  return text;
}

std::optional<Outcome> check_required(const pack::Procedure& procedure, std::string_view key,
                                      const pack::InputMap& typed) {
  std::vector<const pack::InputDecl*> missing;
  for (const pack::InputDecl& decl : procedure.inputs) {
    if (decl.required && !typed.contains(decl.symbol)) missing.push_back(&decl);
  }
  if (missing.empty()) return std::nullopt;
  return engine_outcome_failure(kNeedsInput,
                                fmt::format("{} needs {} ({}). Example: {}.", key, join_missing(missing, false),
                                            join_missing(missing, true), procedure.structured_example));
}

// Only the quantity kind "integer" is checked here; inputs of type "integer" are coercion's.
// Infinities pass (their truncation is themselves); NaN does not.
std::optional<std::string> integer_kind_refusal(const pack::Procedure& procedure, const NumbersTable& numbers) {
  if (numbers.empty()) return std::nullopt;
  for (const pack::InputDecl& decl : procedure.inputs) {
    if (decl.kind != "integer") continue;
    auto number = numbers.find(decl.symbol);
    if (number == numbers.end()) continue;
    const double value = number->second;
    if (std::isnan(value) || value != std::trunc(value)) return fmt::format("{} must be a whole number", decl.symbol);
  }
  return std::nullopt;
}

// Each comparison is written so that a NaN value fails it.
bool condition_holds(std::string_view op, double value) {
  if (op == ">") return value > 0.0;
  if (op == "<") return value < 0.0;
  if (op == ">=") return value >= 0.0;
  if (op == "<=") return value <= 0.0;
  if (op == "!=") return std::fabs(value) > kImaginaryTolerance;
  return false;
}

std::optional<std::string> condition_refusal(const pack::Procedure& procedure, const expr::EvalEnv& env) {
  for (const pack::ConditionDecl& condition : procedure.conditions) {
    expr::ExprResult<expr::ExprComplex> z = expr::expr_eval_complex(condition.diff, env);
    const double value = z && is_real(*z) ? z->re : kNaN;
    if (!condition_holds(condition.op, value)) {
      return fmt::format("the condition {} does not hold for these inputs", condition.text);
    }
  }
  return std::nullopt;
}

Outcome solve_native(const pack::Pack& pack, const pack::Procedure& procedure, std::string_view key,
                     ProcedureInputs& reading, std::span<const SiValue> si) {
  if (!pack.native_compute) return engine_outcome_internal_error();
  pack::NativeResult result = pack.native_compute(key, reading.typed);
  if (auto* refused = std::get_if<pack::Refused>(&result)) {
    return engine_outcome_refused(procedure, si, refused->message);
  }
  auto* solved = std::get_if<pack::Solved>(&result);
  if (solved == nullptr) return engine_outcome_internal_error();
  std::vector<OutputValue> outputs = engine_outputs_from_native(std::move(solved->outputs), procedure, pack);
  return engine_outcome_from_result(procedure, std::move(outputs), si, reading.number_order, reading.numbers,
                                    reading.choices, solved->residual, pack);
}

bool is_zero_or_subnormal(double x) { return std::fabs(x) < std::numeric_limits<double>::min(); }

// The largest relative disagreement over the equations, with every output's value in the table.
// An equation that cannot be evaluated makes the residual infinite; a NaN equation residual makes
// it NaN (a plain maximum would pass over it).
double equations_residual(const pack::Procedure& procedure, expr::EvalEnv env,
                          const std::vector<OutputValue>& outputs, const std::vector<double>& output_values) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    env.insert_or_assign(outputs[i].symbol, std::isfinite(output_values[i]) ? output_values[i] : kNaN);
  }
  double residual = 0.0;
  for (const pack::EquationDecl& equation : procedure.equations) {
    expr::ExprResult<expr::ExprComplex> lhs = expr::expr_eval_complex(equation.lhs, env);
    expr::ExprResult<expr::ExprComplex> rhs = expr::expr_eval_complex(equation.rhs, env);
    if (!lhs || !rhs) {
      residual = engine_residual_max(residual, kInfinity);
      continue;
    }
    const expr::ExprComplex difference{lhs->re - rhs->re, lhs->im - rhs->im};
    residual = engine_residual_max(residual, modulus(difference) / std::max(1.0, modulus(*lhs) + modulus(*rhs)));
  }
  return residual;
}

Outcome solve_by_expressions(const pack::Pack& pack, const pack::Procedure& procedure, const expr::EvalEnv& env,
                             const ProcedureInputs& reading, std::span<const SiValue> si) {
  std::vector<OutputValue> outputs;
  std::vector<double> output_values;
  for (const pack::OutputDecl& output : procedure.outputs) {
    if (!output.expr) return engine_outcome_internal_error();
    expr::ExprResult<expr::ExprComplex> z = expr::expr_eval_complex(*output.expr, env);
    if (!z || !std::isfinite(z->re) || !std::isfinite(z->im)) return engine_outcome_internal_error();
    if (!is_real(*z)) {
      return engine_outcome_refused(procedure, si, fmt::format("{} has no real value for these inputs", output.symbol));
    }
    if (is_zero_or_subnormal(z->re)) {
      // A value that underflowed to zero is not the answer: say how small it really is.
      std::optional<double> magnitude = expr::expr_log10_magnitude(*output.expr, env);
      if (magnitude && std::isfinite(*magnitude) && *magnitude < -307.0) {
        if (*magnitude < kBelowSubnormalsOrder)
          return engine_outcome_refused(procedure, si, engine_out_of_range_text(output.symbol, *magnitude));
        // Between the subnormals: a float holds the value, and a subnormal result is answered; a 0
        // is the formula's evaluation losing it, which no float of its own size repairs.
        if (z->re == 0.0)
          return engine_outcome_refused(
              procedure, si,
              fmt::format("with these inputs, {} comes out at about 1e{:.0f}, below the normal floats, where this "
                          "formula's evaluation in double precision loses it",
                          output.symbol, std::floor(*magnitude)));
      }
    }
    const double value = z->re + 0.0;  // a negative zero becomes zero
    output_values.push_back(value);
    outputs.push_back(OutputValue{output.symbol, json::JsonValue::number(num::num_json_float_text(value)),
                                  engine_kind_unit(pack, output.kind)});
  }
  const double residual = equations_residual(procedure, env, outputs, output_values);
  return engine_outcome_from_result(procedure, std::move(outputs), si, reading.number_order, reading.numbers,
                                    reading.choices, residual, pack);
}

}  // namespace

double engine_residual_max(double running, double residual) {
  if (std::isnan(running)) return running;
  if (std::isnan(residual)) return residual;
  return std::max(running, residual);
}

Outcome engine_solve(const pack::Pack& pack, std::string_view key, std::span<const NamedInput> inputs,
                     const std::optional<std::string>& target) {
  // The engine is the first user of regular expressions in every program (input coercion reads
  // edge lists with them), so the Pattern and Match paths are installed here, once per process,
  // with the paths of the other kinds that their own modules build.
  static std::once_flag runtime_kinds_installed;
  std::call_once(runtime_kinds_installed, [] {
    pyre::pyre_install();
    pysym::pysym_install();
    pympf::pympf_install();
  });

  for (const pack::Procedure& procedure : pack.procedures) {
    if (procedure.key == key) return engine_solve_procedure(pack, procedure, key, inputs);
  }
  return engine_solve_relation(pack, key, inputs, target);
}

Outcome engine_solve_procedure(const pack::Pack& pack, const pack::Procedure& procedure, std::string_view key,
                               std::span<const NamedInput> inputs) {
  std::expected<ProcedureInputs, Outcome> read = engine_read_procedure_inputs(pack, procedure, key, inputs);
  if (!read) return std::move(read.error());
  ProcedureInputs& reading = *read;
  if (std::optional<Outcome> missing = check_required(procedure, key, reading.typed)) return std::move(*missing);

  std::vector<SiValue> si;
  si.reserve(reading.number_order.size());
  for (const std::string& symbol : reading.number_order) si.push_back(SiValue{symbol, reading.numbers.at(symbol)});

  if (std::optional<std::string> refusal = integer_kind_refusal(procedure, reading.numbers)) {
    return engine_outcome_refused(procedure, si, *refusal);
  }
  const expr::EvalEnv env = eval_env_of(reading.numbers);
  if (std::optional<std::string> refusal = condition_refusal(procedure, env)) {
    return engine_outcome_refused(procedure, si, *refusal);
  }
  if (procedure.native) return solve_native(pack, procedure, key, reading, si);
  return solve_by_expressions(pack, procedure, env, reading, si);
}

}  // namespace qv::engine
