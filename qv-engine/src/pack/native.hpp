// The contract between the engine and a model's native computation: the typed inputs it is handed
// (InputMap), what it answers (NativeResult) and the type of the pack's callback slot (NativeFn).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "py/typed_input.hpp"

namespace qv::pack {

// Hashing for maps keyed by text, so that a lookup with a std::string_view builds no string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

template <typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// Input symbol (byte for byte the InputDecl's symbol) to its coerced value. It holds every input
// that was given and read, always every required one; its iteration order is unspecified.
using InputMap = TextMap<py::TypedInput>;

// The outputs of a solved computation as (output symbol, value) pairs, in the order produced.
using NativeOutputs = std::vector<std::pair<std::string, json::JsonValue>>;

// The check's residual measures how well the result satisfied the capability's own check: 0 is
// perfect, NaN means the check itself failed.
struct Solved {
  NativeOutputs outputs;
  double residual = 0.0;
};

// The text of the violated capability condition, without the final period (the engine adds it).
struct Refused {
  std::string message;
};

// No answer: an unknown key, a missing input or an internal fault of the computation.
struct NotHandled {};

using NativeResult = std::variant<Solved, Refused, NotHandled>;

// Called synchronously on the solving thread, possibly on many threads at once over the same pack:
// whatever a callback captures must be safe to read concurrently. An empty function is the empty
// slot that the pack reader leaves.
using NativeFn = std::function<NativeResult(std::string_view key, const InputMap& inputs)>;

}  // namespace qv::pack
