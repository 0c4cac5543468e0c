// qv-solve, a development tool: one request JSON per line on standard input, the engine's outcome
// JSON for each on one line of standard output.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "engine/outcome.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"
#include "platform/process_memory.hpp"

namespace {

constexpr int kExitModelBroken = 70;

std::string solve_line(const qv::la::Model& model, const std::string& line) {
  try {
    return qv::la::engine_solve_json(model, line);
  } catch (...) {
    // Nothing in the engine throws; should anything still escape (memory exhausted), the line
    // gets an answer and the next line is read.
    return qv::engine::outcome_json_text(qv::engine::engine_outcome_internal_error());
  }
}

}  // namespace

int main() {
  qv::platform::platform_keep_freed_memory();
  try {
    // A broken compiled-in pack is no answer to a line: it stops the tool, as it stops any thread
    // that asks for the model.
    auto model = qv::la::la_try_get_model();
    if (!model) {
      std::fprintf(stderr, "qv-solve: %s\n", model.error().message.c_str());
      return kExitModelBroken;
    }
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::cout << solve_line(model->get(), line) << '\n' << std::flush;
    }
    return 0;
  } catch (...) {
    std::fputs("qv-solve: unexpected failure\n", stderr);
    return 1;
  }
}
