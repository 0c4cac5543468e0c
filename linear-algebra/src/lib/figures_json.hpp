// The engine's figures entry: a request as JSON text in (the compute request, with optional
// "budget" and "ms"), the answer's figures as a compact JSON list out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outcome.hpp"
#include "figures/figures.hpp"
#include "lib/model.hpp"

namespace qv::la {

// At most this many inputs of a figures request are read; the figure sampler re-solves the
// capability many times, so an oversized request must not multiply that work.
inline constexpr std::size_t kFiguresInputsMax = 64;

// What makes the figures of a request; figures_for_answer in the program, a stand-in in tests.
using FigureMaker = std::vector<figures::Figure> (*)(const pack::Pack&, std::string_view,
                                                     std::span<const engine::NamedInput>,
                                                     const std::optional<std::string>&, std::optional<std::uint64_t>,
                                                     std::optional<double>, const figures::CachedOutcome*);

// Reads {"key", "inputs" (an object or [name, value] pairs; the first 64), "target", "budget" (a
// JSON number spelled as an unsigned decimal integer within 64 bits), "ms" (a positive finite
// number)}, each absent when it is anything else, and writes the maker's figures as
// [{"slug", "title", "svg", "caption"}, ...]. The thread's cached solve is handed on only when it
// belongs to this very request (figures_request_key); it is read, never changed. A request that
// does not parse gives "[]".
std::string engine_figures_json(const Model& model, std::string_view request_text,
                                FigureMaker maker = &figures::figures_for_answer);

}  // namespace qv::la
