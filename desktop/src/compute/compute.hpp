// The compute bridge: a capability form written as the engine's compact JSON request, solved on the
// calling (worker) thread, and the outcome read back into the rows the capability screen shows.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "compute/records.hpp"
#include "data/form.hpp"
#include "data/installed_model.hpp"
#include "data/model_document.hpp"
#include "explain/explain.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

namespace qv::compute {

// The entry of the table of installed models (its id, model accessor and document text). The
// accessor may throw la::ModelBuildFailure; compute_request is where that stops.
using data::InstalledModel;

// What fills an explanation template from the explanation answer object; explain_fill in the
// program, a stand-in in tests.
using ExplainFill = std::optional<std::string> (*)(std::string_view template_text,
                                                   const json::JsonValue& answer_object);

// A form made into a request, in one pass over its rows:
//   text           the compact request {"key": ..., "inputs": {symbol: text, ...}, "target": text or
//                  null}; every value goes as the text typed, which the engine reads itself.
//   answer_inputs  {symbol: {"value": typed value, "unit": text}, ...} for the explanation: "true"
//                  or "false" in any case of a boolean row as a boolean, a vector or matrix row that
//                  reads as one as its list of numbers (explain_read_input), a signed run of digits
//                  as an integer without leading zeros ("-000" is -0), another decimal literal that
//                  is a finite float as its shortest number text, anything else as the text.
// Rows that are blank after trimming, or whose symbol is the target, are in neither; a unit typed
// for an input whose kind has a real unit is appended after one blank ("2 m"), otherwise ignored.
// A symbol that comes twice keeps its first place and takes the later value.
struct BuiltRequest {
  std::string text;
  json::JsonValue answer_inputs;
};
BuiltRequest compute_build_request(const data::ComputeRequest& request);

// compute_build_request(request).text.
std::string compute_request_text(const data::ComputeRequest& request);

// The worked explanation from a capability's templates: those of the first case whose outputs
// all show the case's texts, else the capability's own; "short", then "standard", skipping an
// absent or empty one; the first that fills is the explanation, and none when neither does. An
// output value whose display text has a form is filled in as the form's words.
std::optional<std::string> compute_explanation(const data::Explain& templates, const json::JsonValue& answer_object,
                                               ExplainFill fill);

// Solves the request with the engine's JSON entry and builds the answer; the explanation of a
// solved answer of the linear-algebra entry is filled by fill. Never throws and never fails: a
// model that cannot be built or any internal failure becomes an INTERNAL_ERROR answer with a plain
// message, so a worker always has an answer to send.
ComputeResult compute_request(const InstalledModel& model, const data::ComputeRequest& request,
                              ExplainFill fill = &explain::explain_fill);

// The installed linear-algebra model's entry of the table.
const InstalledModel& compute_installed_linear_algebra();

}  // namespace qv::compute
