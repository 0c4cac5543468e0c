// The compute bridge: a capability form written as the engine's compact JSON request, solved on the
// calling (worker) thread, and the outcome read back into the rows the capability screen shows.
#pragma once

#include <string>
#include <string_view>

#include "compute/records.hpp"
#include "data/installed_model.hpp"
#include "lib/model.hpp"

namespace qv::compute {

// The entry of the table of installed models (its id, model accessor and document text). The
// accessor may throw la::ModelBuildFailure; compute_request is where that stops.
using data::InstalledModel;

// The compact request {"key": ..., "inputs": {symbol: text, ...}, "target": text or null}. Rows
// that are blank after trimming, or whose symbol is the target, are left out; a unit typed for an
// input whose kind has a real unit is appended after one blank ("2 m"), otherwise ignored.
std::string compute_request_text(const ComputeRequest& request);

// Solves the request with the engine's JSON entry and builds the answer. Never throws and never
// fails: a model that cannot be built or any internal failure becomes an INTERNAL_ERROR answer with
// a plain message, so a worker always has an answer to send.
ComputeResult compute_request(const InstalledModel& model, const ComputeRequest& request);

// The installed linear-algebra model's entry of the table.
const InstalledModel& compute_installed_linear_algebra();

}  // namespace qv::compute
