// qv-ask, a development tool: one question per line on standard input (a line that is a JSON
// string is read as that string, so a question may hold any character), the reader's answer object
// for each as one compact JSON line on standard output.
#include <cstdio>
#include <iostream>
#include <string>

#include "ask/ask.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

namespace {

constexpr int kExitModelBroken = 70;

std::string question_of(const std::string& line) {
  if (line.starts_with("\"")) {
    const auto parsed = qv::json::json_parse(line);
    if (parsed && parsed->is_string()) return parsed->as_string();
  }
  return line;
}

}  // namespace

int main() {
  try {
    auto model = qv::la::la_try_get_model();
    if (!model) {
      std::fprintf(stderr, "qv-ask: %s\n", model.error().message.c_str());
      return kExitModelBroken;
    }
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::cout << qv::json::json_write(qv::ask::ask_question(model->get(), question_of(line))) << '\n' << std::flush;
    }
    return 0;
  } catch (...) {
    std::fputs("qv-ask: unexpected failure\n", stderr);
    return 1;
  }
}
