// Solving a capability that is a relation: reading the given symbols as quantities with units,
// filling defaults, choosing the target, asking for what is missing, checking the solver's answer
// once more and wording the Outcome, naming each quantity by its symbol and its description.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/outcome.hpp"
#include "engine/relation_solver.hpp"
#include "pack/pack.hpp"

namespace qv::engine {

// Solves the relation `key` of the pack for target (or for the symbol the inputs leave unknown).
// Called by engine_solve for a key that names no procedure.
Outcome engine_solve_relation(const pack::Pack& pack, std::string_view key, std::span<const NamedInput> inputs,
                              const std::optional<std::string>& target);

// The symbol that `text` names: its name, "kind/role", its kind, a label of the pack or its
// description; none when no rule names exactly one symbol.
std::optional<std::string> relation_resolve_name(std::span<const pack::RelationSymbol> symbols, const pack::Pack& pack,
                                                 std::string_view text);

// The unit of the pack's kind, or "" when the pack lacks it ("number" has no special case here).
std::string relation_kind_unit(const pack::Pack& pack, std::string_view kind);

// num_format_sig of value to 4 digits, then a blank and unit when unit is not empty.
std::string format_value_with_unit(double value, std::string_view unit);

// The sentence that explains a solver failure; texts holds how each given value was written.
std::string relation_failure_detail(std::span<const pack::RelationSymbol> symbols, const pack::Pack& pack,
                                    const RelationFailure& failure, const pack::TextMap<std::string>& texts);

}  // namespace qv::engine
