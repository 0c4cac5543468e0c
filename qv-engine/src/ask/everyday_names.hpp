// The everyday names of results: a question that asks how long, how far apart or how well
// conditioned something is asks for its length, its distance or its condition number, and "a
// straight line" through points is the line the least squares give.
#pragma once

#include <optional>

#include "ask/tokens.hpp"

namespace qv::ask {

// The question with every everyday name of a result written as the result's own name ("How long
// is v?" as "What is the length of v?"), or none where it holds none. The reader answers it only
// where it solves: every other word of the question is read as typed.
std::optional<Tokens> with_results_named(const Tokens& tokens);

}  // namespace qv::ask
