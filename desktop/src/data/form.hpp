// The records of a capability form: the rows the screens edit and the request the compute bridge
// sends. Header only; the worked-example forms build them here, and every module above reads them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv::data {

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

}  // namespace qv::data
