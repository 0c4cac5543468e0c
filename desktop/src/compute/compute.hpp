// The compute bridge: a capability form written as the engine's compact JSON request, solved on the
// calling (worker) thread, and the outcome read back into the rows the capability screen shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/model.hpp"

namespace qv::compute {

// One row of a capability form. kind_unit "" or "1" marks a pure number, which takes no unit;
// value_type matters here only when it is "boolean". choices, example_* and required belong to the
// form and are carried, not read.
struct FormInput {
  std::string symbol;
  std::string label;
  std::string kind_unit;
  std::string value_type;
  std::vector<std::string> choices;
  std::string value_text;
  std::string unit_text;
  std::string example_value;
  std::string example_unit;
  bool required = true;
};

// The form as handed to a computation; only key, rows and target are read by the bridge.
struct ComputeRequest {
  std::string key;
  std::vector<FormInput> rows;
  std::optional<std::string> target;
  std::optional<std::string> default_target;
  std::string model_id = "linear_algebra";
  bool is_relation = false;
};

// One entry of the table of installed models: its id and its model accessor. The accessor may throw
// la::ModelBuildFailure; compute_request is where that stops.
struct InstalledModel {
  std::string id;
  const la::Model& (*get_model)();
};

// One result row; unit is empty where the engine says "1".
struct ResultRow {
  std::string symbol;
  std::string meaning;
  std::string shown;
  std::string full;
  std::string unit;
};

// The answer as the capability screen shows it; rows, heading and assumptions stay empty unless
// the outcome is SOLVED.
struct ComputedAnswer {
  std::string outcome;
  std::string message;
  std::vector<ResultRow> rows;
  std::string heading;
  std::vector<std::string> assumptions;
  std::optional<std::string> explanation;
  double elapsed_ms = 0.0;
};

// solved is true exactly when answer.outcome is "SOLVED"; request_text is what the figures replay.
struct ComputeResult {
  ComputedAnswer answer;
  bool solved = false;
  std::string request_text;
};

// The compact request {"key": ..., "inputs": {symbol: text, ...}, "target": text or null}. Rows
// that are blank after trimming, or whose symbol is the target, are left out; a unit typed for an
// input whose kind has a real unit is appended after one blank ("2 m"), otherwise ignored.
std::string compute_request_text(const ComputeRequest& request);

// Solves the request with the engine's JSON entry and builds the answer. Never throws and never
// fails: a model that cannot be built or any internal failure becomes an INTERNAL_ERROR answer with
// a plain message, so a worker always has an answer to send.
ComputeResult compute_request(const InstalledModel& model, const ComputeRequest& request);

// The installed linear-algebra model's entry.
InstalledModel compute_installed_linear_algebra();

}  // namespace qv::compute
