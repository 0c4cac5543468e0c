// The engine's JSON entry: a request as JSON text in, the Outcome as JSON text out, and the
// thread's memory of its last solved request (solved_outcome_cache), which the figures reuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outcome.hpp"
#include "engine/solve.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

namespace qv::la {

// The last solved request of a thread: a full copy of its Outcome, the request's key text
// (figures_request_key) and the work steps the solve took on the thread's counter.
struct CachedSolve {
  engine::Outcome outcome;
  std::string request_key;
  std::uint64_t solve_steps = 0;
};

// A request's "inputs" as the engine takes them, at most `most`: object members in written order,
// or [name, value] pairs, where a name that is not a text reads as "" and a missing value (or a
// pair that is no list at all) as null. Any other value, or none, gives no inputs.
std::vector<engine::NamedInput> request_named_inputs(const json::JsonValue* inputs,
                                                     std::size_t most = std::numeric_limits<std::size_t>::max());

// The compact JSON text of [request "key", request "inputs", request "target"], each null when
// missing. Equal texts mean the same request.
std::string figures_request_key(const json::JsonValue& request);

// Parses {"key": text, "inputs": {symbol: value} or [[name, value], ...], "target": text or null},
// solves it with engine_solve and writes outcome_json_text. A missing or non-text key reads as "",
// a missing or non-text target as none, any other inputs as none. Text that does not parse gives
// UNRECOGNIZED_FORMAT "not a JSON request: " and the reader's error, and leaves the cache alone;
// otherwise the thread's cache is replaced: by the solve when SOLVED, by nothing when not.
std::string engine_solve_json(const Model& model, std::string_view request_text);

// The calling thread's cache, empty until its first solve; read only between solves.
const std::optional<CachedSolve>& solved_outcome_cache();

}  // namespace qv::la
