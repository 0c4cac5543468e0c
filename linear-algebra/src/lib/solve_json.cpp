// The engine's JSON entry and the per-thread cache of the last solved request.
#include "lib/solve_json.hpp"

#include <limits>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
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

// Gives the request's "inputs" back the values named_inputs_of moved out of it, slot by slot in
// the order it took them: a value kept as JSON was moved, a number or a string was read from a
// value left in place. The request is then whole again, as its key is written from it.
void return_moved_inputs(json::JsonValue* inputs, std::vector<engine::NamedInput>& named) {
  if (inputs == nullptr) return;
  std::size_t next = 0;
  auto give_back = [&](json::JsonValue& slot) {
    engine::InputValue& value = named[next++].value;
    if (engine::input_value_kind(value) == engine::InputValueKind::Json) slot = std::move(std::get<0>(value));
  };
  if (inputs->is_object()) {
    for (json::JsonMember& member : inputs->members()) {
      if (next == named.size()) break;
      give_back(member.value);
    }
  } else if (inputs->is_array()) {
    for (json::JsonValue& pair : inputs->items()) {
      if (next == named.size()) break;
      const std::span<json::JsonValue> parts = pair.is_array() ? pair.items() : std::span<json::JsonValue>();
      if (parts.size() >= 2) {
        give_back(parts[1]);
      } else {
        ++next;  // an input without a value was read from a null of its own
      }
    }
  }
}

}  // namespace

std::vector<engine::NamedInput> request_named_inputs(const json::JsonValue* inputs, std::size_t most) {
  return named_inputs_of(inputs, most);
}

namespace {

// The length of a text, or of an object's member names and text values, with their quotes and
// separators: the room the key of a request whose inputs are texts takes, reserved so that a key of
// millions of characters is written once instead of copied again at every doubling of its string.
// Any other value adds nothing here and grows the key as it is written.
std::size_t text_length(const json::JsonValue* value) {
  if (value == nullptr) return 0;
  if (value->is_string()) return value->as_string().size() + 2;
  std::size_t length = 0;
  if (value->is_object()) {
    for (const json::JsonMember& member : value->members())
      length += member.key.size() + 4 + (member.value.is_string() ? member.value.as_string().size() : 0);
  }
  return length;
}

}  // namespace

std::string figures_request_key(const json::JsonValue& request) {
  // Written piece by piece, so that a large request is not copied to be written.
  std::string key = "[";
  if (request.is_object()) {
    key.reserve(16 + text_length(request.find("key")) + text_length(request.find("inputs")) +
                text_length(request.find("target")));
  }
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
  // The inputs move out of the request, so that a large matrix is held once (as its JSON) rather
  // than twice; a solved request gets them back for its cache key, which no other outcome needs, so
  // a refused four-million-entry list is never written out again.
  json::JsonValue* inputs_json = is_object ? request->find("inputs") : nullptr;
  std::vector<engine::NamedInput> inputs = named_inputs_of(inputs_json, std::numeric_limits<std::size_t>::max());

  const std::uint64_t steps_before = py::work_steps();
  engine::Outcome outcome = engine::engine_solve(model, key_text, inputs, target_text);
  const std::uint64_t solve_steps = py::work_steps() - steps_before;

  // The text is written first, so that the cache can take the outcome itself instead of a copy.
  std::string text = engine::outcome_json_text(outcome);
  std::optional<CachedSolve>& cache = cache_slot();
  cache.reset();
  if (outcome.outcome == engine::kSolved) {
    return_moved_inputs(inputs_json, inputs);
    cache = CachedSolve{std::move(outcome), figures_request_key(*request), solve_steps};
  }
  return text;
}

const std::optional<CachedSolve>& solved_outcome_cache() { return cache_slot(); }

}  // namespace qv::la
