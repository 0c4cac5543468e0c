// What every figure kind reads about one solved answer: its output values with their meanings,
// the quantities followed across samples, the capability's inputs as the figures see them, and
// the request's named inputs (borrowed).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outcome.hpp"
#include "json/json.hpp"
#include "pack/pack.hpp"

namespace qv::figures {

// One output value of the answer: symbol, the unit the outcome gave it, the meaning of the output
// of that symbol in the capability's signature (empty when it has none) and a copy of the value.
struct AnswerValue {
  std::string symbol;
  std::string unit;
  std::string meaning;
  json::JsonValue value;
};

// A quantity followed across samples: a whole output (index absent) whose value is a number, or
// one component (zero-based index) of an output whose value is a list of numbers.
struct TrackedQuantity {
  std::string symbol;
  std::optional<std::size_t> index;

  friend bool operator==(const TrackedQuantity&, const TrackedQuantity&) = default;
};

// One input of the capability as the figures see it, in the signature's order. signature points
// into the pack (none for the symbols of a relation); type is "number" when the signature leaves
// it empty; unit is empty for the kind "number"; a "boolean" input has the choices true, false.
struct FigureInput {
  std::optional<double> lower_bound;
  std::optional<double> upper_bound;
  const pack::InputDecl* signature = nullptr;
  std::string symbol;
  std::string meaning;
  std::string type;
  std::string unit;
  std::vector<std::string> choices;
};

// Built once per answer and read by every figure kind. summary has at most 64 characters (for
// example "det = -2"); display_output is the first output whose value has a short text.
struct FigureContext {
  std::string primary_output;
  std::vector<AnswerValue> answer_values;
  std::vector<TrackedQuantity> tracked;
  std::string summary;
  std::vector<FigureInput> inputs;
  std::optional<std::string> display_output;
  std::span<const engine::NamedInput> named_inputs;
};

// The answer values of a solved outcome: one per outcome value, in its order, each with the meaning
// of the first output of the capability's procedure of that symbol. For a capability described by
// a relation, at most one: the outcome's solved_for with its value and unit.
std::vector<AnswerValue> figures_answer_values(const pack::Pack& pack, std::string_view capability_key,
                                               const engine::Outcome& outcome);

// The first answer value of that symbol, or none.
const AnswerValue* figures_find_value(std::span<const AnswerValue> values, std::string_view symbol);

// The first input of the capability with that symbol, or none.
const FigureInput* figures_find_input(std::span<const FigureInput> inputs, std::string_view symbol);

// "det" for a whole output, "x[2]" for component 1 of x (one-based in texts).
std::string figures_tracked_name(const TrackedQuantity& quantity);

// A tracked quantity over answer values: the first value of its symbol (for a component, the
// element at its index of an array value), present only when that is a finite JSON number.
struct TrackedValue {
  bool present = false;
  double value = 0.0;
};
TrackedValue figures_tracked_value(std::span<const AnswerValue> values, const TrackedQuantity& tracked);

// The figure inputs of a capability, in signature order; for a relation, one per relation symbol.
std::vector<FigureInput> figures_inputs_of(const pack::Pack& pack, std::string_view capability_key);

}  // namespace qv::figures
