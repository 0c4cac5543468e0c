// The relation path of a solve: find the relation, read the named inputs into SI values, fill
// defaults, settle the target, ask for what is missing, run the solver, check its answer with the
// relation's residual and word the Outcome. The first step that produces an Outcome ends the solve.
#include "engine/relation.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "coerce/quantity.hpp"
#include "engine/relation_solver.hpp"
#include "engine/relation_words.hpp"
#include "libm/libm.hpp"
#include "num/float_text.hpp"
#include "py/repr.hpp"
#include "unicode/unicode.hpp"
#include "units/units.hpp"

namespace qv::engine {
namespace {

using detail::relation_phrase;
using detail::relation_unit_suffix;
using detail::underscores_to_blanks;

// An answer whose relative uncertainty exceeds this is withheld as imprecise.
constexpr double kImpreciseUncertainty = 1e-5;

// The working state of one relation solve.
struct RelationState {
  // The keys of values and texts and the names in given_order are the same set, because
  // record_value is the only writer of all three. The at() lookups further down rely on this. The
  // target never has an entry here.
  expr::EvalEnv values;                  // SI value of every symbol known so far
  pack::TextMap<std::string> texts;      // how each known value was given
  // Named inputs come first, in the caller's order, then defaults in the relation's symbol order.
  // Both the SI list and the given list of the Outcome follow it.
  std::vector<std::string> given_order;  // symbols in the order each first received a value
  std::vector<std::string> assumptions;
  // Empty until the caller's target is resolved or one is picked among the missing symbols.
  // solver_failure and answer dereference it unchecked, so they may run only once it is set.
  std::optional<std::string> target;
};

// The search result is dereferenced without a test, so name must be one of relation.symbols. The
// reference points into the relation and lives no longer than it.
const pack::RelationSymbol& symbol_named(const pack::Relation& relation, std::string_view name) {
  return *std::ranges::find(relation.symbols, name, &pack::RelationSymbol::name);
}

// The kind a symbol's inputs are read in. Mended: a kind the pack lacks is broken pack data, read
// as a dimensionless plain number (the pack's own "number" kind) rather than left undefined.
pack::Kind reading_kind(const pack::Pack& pack, const pack::RelationSymbol& symbol) {
  const auto found = pack.kinds.find(symbol.kind);
  if (found != pack.kinds.end()) return found->second;
  return pack::Kind{symbol.kind, "1", units::Dimension{}, false};
}

// The separator goes in front of an item once there is text, so none trails at the end: "a" and
// "b" with ", " give "a, b". An empty list gives an empty string.
std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

void record_value(RelationState& state, const std::string& name, double value, std::string text) {
  // This test has to come before the insertion, or no name would ever look new. A symbol recorded
  // twice keeps its first place but takes the later value and text: inputs a, b, a leave the order
  // a, b with the second a.
  if (!state.values.contains(name)) state.given_order.push_back(name);
  state.values.insert_or_assign(name, value);
  state.texts.insert_or_assign(name, std::move(text));
}

// Reads one named input into the state; an Outcome when it cannot be read.
std::optional<Outcome> read_input(RelationState& state, const pack::Pack& pack, const pack::Relation& relation,
                                  std::string_view key, const NamedInput& input, std::string_view summaries) {
  // The state is keyed by the resolved name, while the messages quote the name as the caller wrote
  // it. Two inputs that resolve to the same symbol therefore share one entry, and the later one
  // wins.
  const std::optional<std::string> name = relation_resolve_name(relation.symbols, pack, input.name);
  if (!name) {
    return engine_outcome_failure(
        kInvalidInput, fmt::format("'{}' is not an input of {}. It takes: {}.", input.name, key, summaries));
  }
  const pack::Kind kind = reading_kind(pack, symbol_named(relation, *name));
  const std::optional<coerce::Quantity> quantity = coerce::engine_read_quantity(input.value, kind.unit);
  // Starting out as an error lets an unreadable quantity and an unreadable unit share the refusal
  // below. The error text itself is not used.
  std::expected<units::Unit, std::string> unit = std::unexpected(std::string());
  if (quantity) unit = units::units_parse(quantity->unit);
  if (!unit) {
    return engine_outcome_failure(kInvalidInput,
                                  coerce::quantity_refusal_message(input.name, input.value, kind.name, kind.unit));
  }
  // The dimensions must agree before the conversion, since scale and offset lead to a usable SI
  // value only within the kind's own dimension.
  if (unit->dim != kind.dim) {
    return engine_outcome_failure(kInvalidInput,
                                  fmt::format("{} is a {}: its unit must be like {}, not '{}'.", input.name,
                                              underscores_to_blanks(kind.name), kind.unit, quantity->unit));
  }
  // The offset places a reading on an absolute scale and must stay out of a difference. With scale
  // 1 and offset 273.15, a reading of 25 becomes 298.15, but a difference of 25 stays 25.
  const double si = quantity->number * unit->scale + (kind.difference ? 0.0 : unit->offset);
  // This text is for wording only and keeps the given unit, with the number cut to six significant
  // digits. The solver works from si, which is not rounded here.
  const std::string text = num::num_format_sig(6, quantity->number) + " " + quantity->unit;
  record_value(state, *name, si, std::string(unicode::unicode_trim_white_space(text)));
  return std::nullopt;
}

// Fills the default of every symbol that has neither a value nor the target's place; a default
// whose unit does not read leaves its symbol missing, without a word.
void apply_defaults(RelationState& state, const pack::Relation& relation) {
  // This assigns rather than appends, so it must run before anything else adds an assumption. The
  // relation's own assumptions thus come first, then those of the defaults, then the situation
  // line from answer.
  state.assumptions = relation.assumptions;
  for (const pack::RelationSymbol& symbol : relation.symbols) {
    // Skipping the target lets a caller ask for a symbol that has a default. Without a named
    // target, such a symbol takes its default and is no longer a candidate for the one to compute.
    if (!symbol.default_ || state.values.contains(symbol.name) || state.target == symbol.name) continue;
    const pack::SymbolDefault& fallback = *symbol.default_;
    const std::expected<units::Unit, std::string> unit = units::units_parse(fallback.unit);
    // The symbol then counts as missing in solve_relation, where it may become the target or be
    // asked for.
    if (!unit) continue;
    record_value(state, symbol.name, fallback.value * unit->scale + unit->offset,
                 "default: " + fallback.assumption.value_or(""));
    state.assumptions.push_back(fallback.assumption ? *fallback.assumption : "default " + symbol.name);
  }
}

// "{key} needs {...}. Example: solve('{key}', ...)." for the symbols still missing besides the target.
Outcome needs_input(const pack::Pack& pack, const pack::Relation& relation, std::string_view key,
                    const std::vector<const pack::RelationSymbol*>& others, const std::optional<std::string>& target) {
  std::vector<std::string> needed;
  for (const pack::RelationSymbol* symbol : others) {
    needed.push_back(fmt::format("{} ({}, {})", symbol->name, symbol->desc.empty() ? symbol->kind : symbol->desc,
                                 relation_kind_unit(pack, symbol->kind)));
  }
  // The target is still unset when several symbols are missing and the left-hand side is not among
  // them. The example then leaves out the left-hand side, and others holds every missing symbol.
  const std::string& example_target = target ? *target : relation.lhs;
  std::vector<std::string> example;
  // Symbols that already have a value are listed too, so the example shows a whole call and not
  // just the missing part.
  for (const pack::RelationSymbol& symbol : relation.symbols) {
    if (symbol.name == example_target) continue;
    example.push_back(fmt::format("{}='... {}'", symbol.name, relation_kind_unit(pack, symbol.kind)));
  }
  return engine_outcome_failure(kNeedsInput, fmt::format("{} needs {}. Example: solve({}, {}).", key,
                                                         joined(needed, ", "), py::py_str_repr(key),
                                                         joined(example, ", ")));
}

// A code and a message, with what was solved for and the SI inputs.
Outcome outcome_with_inputs(std::string_view code, std::string message, const std::string& target,
                            const std::vector<SiValue>& si) {
  Outcome outcome = engine_outcome_failure(code, message);
  outcome.solved_for = target;
  outcome.si = si;
  return outcome;
}

std::string_view failure_code(const RelationFailure& failure) {
  if (std::holds_alternative<RelationSeveralValues>(failure)) return kAmbiguous;
  if (std::holds_alternative<RelationOutOfRange>(failure) || std::holds_alternative<RelationUnreliable>(failure)) {
    return kOutOfScope;
  }
  // Input sign, target sign, no real value and out of range with the wrong sign all end here. An
  // alternative newly added to RelationFailure would also land here without a compile error.
  return kInvalidInput;
}

Outcome solver_failure(const pack::Pack& pack, const pack::Relation& relation, const RelationState& state,
                       const RelationFailure& failure, const std::vector<SiValue>& si) {
  // Needs state.target to be set. answer also comes here when the final residual cannot be
  // evaluated.
  return outcome_with_inputs(
      failure_code(failure),
      fmt::format("{}: {}", relation.name, relation_failure_detail(relation.symbols, pack, failure, state.texts)),
      *state.target, si);
}

// The imprecise-answer message: the certain digits N are the relative uncertainty's negated
// logarithm rounded down, at least 0.
std::string imprecise_message(const pack::Pack& pack, const pack::Relation& relation,
                              const pack::RelationSymbol& target, double x, double uncertainty) {
  // An uncertainty of 3e-4 has a logarithm of about -3.52, so 3 digits are certain; 0.02 gives
  // about 1.7, so 1 digit.
  const double digits = std::floor(-libm::libm_log10(uncertainty));
  // Converting a NaN, an infinity or a number of -1 or below to unsigned is undefined behaviour,
  // so the test must precede the cast. An infinite or NaN uncertainty ends as 0 digits.
  const unsigned n = std::isfinite(digits) && digits > 0.0 ? static_cast<unsigned>(digits) : 0U;
  const std::string phrase = relation_phrase(target);
  // With fewer than two certain digits no number is shown at all.
  if (n < 2) {
    return fmt::format(
        "{}: with these inputs {} ({}) cannot be computed reliably: nearly equal quantities cancel in the "
        "formula. Give the inputs with more significant digits, or check that they are not almost equal by "
        "mistake.",
        relation.name, phrase, target.name);
  }
  // The answer appears only inside this text, rounded to its n certain digits; the Outcome's value
  // field is not filled on this path.
  return fmt::format(
      "{0}: with these inputs only about {1} significant digits of {2} ({3}) are certain (nearly equal "
      "quantities cancel in the formula): {2} \u2248 {4}{5}. Give the inputs with more significant digits, or "
      "check that they are not almost equal by mistake.",
      relation.name, n, phrase, target.name, num::num_format_sig(n, x),
      relation_unit_suffix(relation_kind_unit(pack, target.kind)));
}

// The checked answer x (error bound e) for the target.
Outcome answer(const pack::Pack& pack, const pack::Relation& relation, RelationState& state,
               const std::vector<SiValue>& si, double x, double e) {
  const pack::RelationSymbol& target = symbol_named(relation, *state.target);
  // The target goes into a copy, so state.values keeps holding just the inputs and defaults.
  expr::EvalEnv checked = state.values;
  checked.insert_or_assign(target.name, x);
  // The solver tested its candidate already, but it may hand back 0 in place of a candidate no
  // larger than its own error bound. That 0 gets its first residual test here.
  const std::optional<RelationResidual> residual = relation_residual_check(relation, checked);
  if (!residual) return solver_failure(pack, relation, state, RelationNoRealValue{target.name}, si);
  const bool passes = relation_residual_passes(*residual);
  // An answer of 200 with error 0.001 has uncertainty 5e-6 and goes through; with error 0.01 it is
  // 5e-5 and is withheld. A zero answer has no relative error, so it gets 0 and skips that test
  // whatever e is.
  const double uncertainty = x != 0.0 ? e / std::fabs(x) : 0.0;
  // A NaN uncertainty (from NaN bounds) is no evidence of precision: it is withheld like a large one.
  if (passes && relation.dimensions_consistent && !(uncertainty <= kImpreciseUncertainty)) {
    // Only an answer that passed the residual test in a dimensionally consistent relation is
    // called imprecise. The others go on to become an internal error.
    return outcome_with_inputs(kOutOfScope, imprecise_message(pack, relation, target, x, uncertainty), target.name,
                               si);
  }

  const bool solved = passes && relation.dimensions_consistent;
  if (!relation.requires_.empty()) {
    std::vector<std::string> situation;
    for (const std::string& item : relation.requires_) situation.push_back(underscores_to_blanks(item));
    state.assumptions.push_back("the situation is: " + joined(situation, ", "));
  }
  Outcome outcome;
  outcome.outcome = std::string(solved ? kSolved : kInternalError);
  // On an internal error the value is left out, while the target, inputs and equation are still
  // reported.
  if (solved) outcome.value = x;
  outcome.unit = relation_kind_unit(pack, target.kind);
  outcome.solved_for = target.name;
  outcome.si = si;
  outcome.target = target.name;
  outcome.phrase = relation_phrase(target);
  // The move empties the list in state, so nothing after this line may read it.
  outcome.assumptions = std::move(state.assumptions);
  outcome.name = relation.name;
  outcome.equation = relation.equation;
  for (const std::string& name : state.given_order) {
    const pack::RelationSymbol& symbol = symbol_named(relation, name);
    outcome.given.push_back(GivenInput{name, relation_kind_unit(pack, symbol.kind), state.values.at(name),
                                       state.texts.at(name)});
  }
  return outcome;
}

Outcome solve_relation(const pack::Pack& pack, const pack::Relation& relation, std::string_view key,
                       std::span<const NamedInput> inputs, const std::optional<std::string>& target_text) {
  std::vector<std::string> summary_list;
  for (const pack::RelationSymbol& symbol : relation.symbols) {
    summary_list.push_back(detail::relation_symbol_summary(symbol, pack));
  }
  const std::string summaries = joined(summary_list, ", ");

  RelationState state;
  for (const NamedInput& input : inputs) {
    // The first refused input ends the solve, and the inputs after it are not read.
    if (std::optional<Outcome> refused = read_input(state, pack, relation, key, input, summaries)) return *refused;
  }

  if (target_text) {
    const std::optional<std::string> name = relation_resolve_name(relation.symbols, pack, *target_text);
    if (!name) {
      return engine_outcome_failure(kInvalidInput, fmt::format("target '{}' is not a quantity of {}. It has: {}.",
                                                               *target_text, key, summaries));
    }
    // At this point values holds only the caller's inputs, so a target that merely has a default
    // is not refused. The resolved name is compared, so a different spelling of a given input is
    // caught too.
    if (state.values.contains(*name)) {
      return engine_outcome_failure(kInvalidInput,
                                    fmt::format("{} is given as an input and asked for as the target.", *name));
    }
    state.target = *name;
  }

  // Has to follow the target, whose default must not be filled, and precede the search for missing
  // symbols, which would otherwise ask for defaulted ones.
  apply_defaults(state, relation);

  std::vector<const pack::RelationSymbol*> missing;
  for (const pack::RelationSymbol& symbol : relation.symbols) {
    if (!state.values.contains(symbol.name)) missing.push_back(&symbol);
  }
  // Take force = mass * accel with force as the left-hand side. If only mass is missing, it is the
  // target. If force and mass are missing, force is the target and mass is asked for. If mass and
  // accel are missing, no target is set and both are asked for.
  if (!state.target) {
    if (missing.size() == 1) {
      state.target = missing.front()->name;
    } else if (std::ranges::any_of(missing, [&](const auto* s) { return s->name == relation.lhs; })) {
      state.target = relation.lhs;
    }
  }
  // A target named by the caller has no value and so is always missing; this case arises only
  // without one. It must come before the needs_input test, which would otherwise ask for an empty
  // list.
  if (missing.empty()) {
    return engine_outcome_failure(
        kInvalidInput,
        fmt::format("every quantity of {} is given; leave out the one to compute (or pass target=).", key));
  }
  std::vector<const pack::RelationSymbol*> others;
  for (const pack::RelationSymbol* symbol : missing) {
    // An unset target compares unequal to every name, so all missing symbols are then listed.
    if (symbol->name != state.target) others.push_back(symbol);
  }
  if (!state.target || !others.empty()) return needs_input(pack, relation, key, others, state.target);

  std::vector<SiValue> si;
  // From here on the target is the one symbol without a value. Defaults are part of this list as
  // well as the inputs.
  for (const std::string& name : state.given_order) si.push_back(SiValue{name, state.values.at(name)});
  // The solver checks the sign condition of every value it is handed, so a default can be refused
  // for its sign just like an input.
  const std::expected<RelationValue, RelationFailure> solved = relation_solve_for(relation, *state.target, state.values);
  if (!solved) return solver_failure(pack, relation, state, solved.error(), si);
  return answer(pack, relation, state, si, solved->x, solved->error);
}

}  // namespace

Outcome engine_solve_relation(const pack::Pack& pack, std::string_view key, std::span<const NamedInput> inputs,
                              const std::optional<std::string>& target) {
  // The first relation with this key is taken; a later one with the same key would not be reached.
  const auto relation = std::ranges::find(pack.relations, key, &pack::Relation::key);
  if (relation == pack.relations.end()) {
    return engine_outcome_failure(kInvalidInput, fmt::format("unknown capability '{}'", key));
  }
  return solve_relation(pack, *relation, key, inputs, target);
}

}  // namespace qv::engine
