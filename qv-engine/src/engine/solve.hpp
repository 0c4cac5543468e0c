// The solve driver: the engine's one entry for computing an answer, and the procedure path that
// reads a capability's inputs by their declarations, checks them and computes the answer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/outcome.hpp"
#include "pack/pack.hpp"

namespace qv::engine {

// Solves the capability `key` with the caller's inputs. A key that names a procedure of the pack
// (exact bytes) takes the procedure path and never consults target; any other key goes to the
// relation path. Always an Outcome: every failure is one. Runs wholly on the calling thread, takes
// no lock and sets no work limit; any number of threads may solve over the same pack at once.
Outcome engine_solve(const pack::Pack& pack, std::string_view key, std::span<const NamedInput> inputs,
                     const std::optional<std::string>& target);

// The procedure path: reads each input in order (the first failure ends the solve), checks the
// required inputs, integer kinds and conditions, then computes through the pack's native_compute
// (native procedures) or the output expressions and equations. The Outcome's target is the
// procedure's primary output.
Outcome engine_solve_procedure(const pack::Pack& pack, const pack::Procedure& procedure, std::string_view key,
                               std::span<const NamedInput> inputs);

// The running maximum of residuals. Unlike a plain maximum, a NaN on either side is the result and
// stays the result, so one NaN anywhere makes the whole residual fail its check (a NaN never
// passes, wherever in the list it comes).
double engine_residual_max(double running, double residual);

}  // namespace qv::engine
