// The records of a capability computation's answer, as the bridge gives it back for a request
// (data/form.hpp). Header only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv::compute {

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
