// One coerced input of a capability as its procedure receives it: made by the engine's input
// coercion, only read by the runtime (py_from_input).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qv::py {

// A graph edge between two named nodes, weighted or not.
struct InputEdge {
  std::string u;
  std::string v;
  std::optional<double> weight;

  bool operator==(const InputEdge&) const = default;
};

using InputVector = std::vector<double>;
using InputMatrix = std::vector<std::vector<double>>;  // rows may differ in length
using InputEdges = std::vector<InputEdge>;

// The variants in their fixed order; TypedInput::index() is the TypedInputKind.
enum class TypedInputKind : std::uint8_t { Float, Int, Text, Bool, Vector, Matrix, Edges };

using TypedInput = std::variant<double, std::int64_t, std::string, bool, InputVector, InputMatrix, InputEdges>;

inline TypedInputKind typed_input_kind(const TypedInput& input) {
  return static_cast<TypedInputKind>(input.index());
}

}  // namespace qv::py
