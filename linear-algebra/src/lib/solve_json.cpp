// The engine's JSON entry and the per-thread cache of the last solved request.
#include "lib/solve_json.hpp"

#include <utility>
#include <vector>

#include "engine/solve.hpp"
#include "py/work.hpp"

namespace qv::la {

namespace {

std::optional<CachedSolve>& cache_slot() {
  thread_local std::optional<CachedSolve> cache;
  return cache;
}

}  // namespace

std::vector<engine::NamedInput> request_named_inputs(const json::JsonValue* inputs, std::size_t most) {
  std::vector<engine::NamedInput> named;
  if (inputs == nullptr) return named;
  if (inputs->is_object()) {
    for (const json::JsonMember& member : inputs->members()) {
      if (named.size() == most) break;
      named.push_back({member.key, engine::engine_input_from_json(member.value)});
    }
  } else if (inputs->is_array()) {
    const json::JsonValue null;
    for (const json::JsonValue& pair : inputs->items()) {
      if (named.size() == most) break;
      std::span<const json::JsonValue> parts = pair.is_array() ? pair.items() : std::span<const json::JsonValue>{};
      std::string name = !parts.empty() && parts[0].is_string() ? parts[0].as_string() : std::string();
      named.push_back({std::move(name), engine::engine_input_from_json(parts.size() >= 2 ? parts[1] : null)});
    }
  }
  return named;
}

std::string figures_request_key(const json::JsonValue& request) {
  json::JsonValue key = json::JsonValue::array();
  for (std::string_view member : {"key", "inputs", "target"}) {
    const json::JsonValue* value = request.is_object() ? request.find(member) : nullptr;
    key.push(value != nullptr ? *value : json::JsonValue());
  }
  return json::json_write(key);
}

std::string engine_solve_json(const Model& model, std::string_view request_text) {
  std::expected<json::JsonValue, json::JsonError> request = json::json_parse(request_text);
  if (!request) {
    return engine::outcome_json_text(
        engine::engine_outcome_failure(engine::kUnrecognizedFormat, "not a JSON request: " + request.error().message));
  }
  const bool is_object = request->is_object();
  const json::JsonValue* key = is_object ? request->find("key") : nullptr;
  const json::JsonValue* target = is_object ? request->find("target") : nullptr;
  std::vector<engine::NamedInput> inputs = request_named_inputs(is_object ? request->find("inputs") : nullptr);
  std::string key_text = key != nullptr && key->is_string() ? key->as_string() : std::string();
  std::optional<std::string> target_text;
  if (target != nullptr && target->is_string()) target_text = target->as_string();

  const std::uint64_t steps_before = py::work_steps();
  engine::Outcome outcome = engine::engine_solve(model, key_text, inputs, target_text);
  const std::uint64_t solve_steps = py::work_steps() - steps_before;

  std::optional<CachedSolve>& cache = cache_slot();
  cache.reset();
  if (outcome.outcome == engine::kSolved)
    cache = CachedSolve{engine::outcome_clone(outcome), figures_request_key(*request), solve_steps};
  return engine::outcome_json_text(outcome);
}

const std::optional<CachedSolve>& solved_outcome_cache() { return cache_slot(); }

}  // namespace qv::la
