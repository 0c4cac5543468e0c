// The records of a capability computation: the form rows and request the screens edit and the
// bridge sends, and the answer it gives back. Header only, so that the worked-example forms of the
// data module can build them without linking the bridge.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

}  // namespace qv::compute
