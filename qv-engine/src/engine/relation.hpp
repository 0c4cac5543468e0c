// Solving a capability that is a relation: reading the given symbols as quantities with units,
// filling defaults, choosing the target, asking for what is missing, checking the solver's answer
// once more and wording the Outcome, naming each quantity by its symbol and its description.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/outcome.hpp"
#include "pack/pack.hpp"

namespace qv::engine {

// Solves the relation `key` of the pack for target (or for the symbol the inputs leave unknown).
// Called by engine_solve for a key that names no procedure.
Outcome engine_solve_relation(const pack::Pack& pack, std::string_view key, std::span<const NamedInput> inputs,
                              const std::optional<std::string>& target);

}  // namespace qv::engine
