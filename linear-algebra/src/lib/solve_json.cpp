// The engine's JSON entry and the per-thread cache of the last solved request.
#include "lib/solve_json.hpp"

#include <limits>
#include <type_traits>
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

namespace {

// The named inputs of a request's "inputs", each value copied from a const tree or moved out of
// one the caller gives up.
template <class Json>
std::vector<engine::NamedInput> named_inputs_of(Json* inputs, std::size_t most) {
  std::vector<engine::NamedInput> named;
  if (inputs == nullptr) return named;
  auto value_of = [](auto& v) {
    if constexpr (std::is_const_v<Json>) {
      return engine::engine_input_from_json(v);
    } else {
      return engine::engine_input_from_json(std::move(v));
    }
  };
  if (inputs->is_object()) {
    for (auto& member : inputs->members()) {
      if (named.size() == most) break;
      named.push_back({member.key, value_of(member.value)});
    }
  } else if (inputs->is_array()) {
    json::JsonValue null;
    for (auto& pair : inputs->items()) {
      if (named.size() == most) break;
      auto parts = pair.is_array() ? pair.items() : decltype(pair.items()){};
      std::string name = !parts.empty() && parts[0].is_string() ? parts[0].as_string() : std::string();
      named.push_back({std::move(name), parts.size() >= 2 ? value_of(parts[1]) : value_of(null)});
    }
  }
  return named;
}

}  // namespace

std::vector<engine::NamedInput> request_named_inputs(const json::JsonValue* inputs, std::size_t most) {
  return named_inputs_of(inputs, most);
}

std::string figures_request_key(const json::JsonValue& request) {
  // Written piece by piece, so that a large request is not copied to be written.
  std::string key = "[";
  for (std::string_view member : {"key", "inputs", "target"}) {
    const json::JsonValue* value = request.is_object() ? request.find(member) : nullptr;
    if (key.size() > 1) key += ',';
    if (value != nullptr) {
      json::json_write_to(key, *value);
    } else {
      key += "null";
    }
  }
  key += ']';
  return key;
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
  std::string key_text = key != nullptr && key->is_string() ? key->as_string() : std::string();
  std::optional<std::string> target_text;
  if (target != nullptr && target->is_string()) target_text = target->as_string();
  // The cache's key is written while the request is whole; then the inputs move out of it, so a
  // large matrix is held once (as its JSON) rather than twice.
  std::string request_key = figures_request_key(*request);
  std::vector<engine::NamedInput> inputs =
      named_inputs_of(is_object ? request->find("inputs") : nullptr, std::numeric_limits<std::size_t>::max());

  const std::uint64_t steps_before = py::work_steps();
  engine::Outcome outcome = engine::engine_solve(model, key_text, inputs, target_text);
  const std::uint64_t solve_steps = py::work_steps() - steps_before;

  // The text is written first, so that the cache can take the outcome itself instead of a copy.
  std::string text = engine::outcome_json_text(outcome);
  std::optional<CachedSolve>& cache = cache_slot();
  cache.reset();
  if (outcome.outcome == engine::kSolved) cache = CachedSolve{std::move(outcome), std::move(request_key), solve_steps};
  return text;
}

const std::optional<CachedSolve>& solved_outcome_cache() { return cache_slot(); }

}  // namespace qv::la
