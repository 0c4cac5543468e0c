// The records that cross the engine's boundary: a request's named inputs and the Outcome of a
// solve, with the builders the solve paths assemble it with and its compact JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "coerce/input_value.hpp"
#include "json/json.hpp"
#include "pack/native.hpp"
#include "pack/pack.hpp"

namespace qv::engine {

// One input value of a request (the coercion's own type); engine_input_from_json never leaves a
// number or a string in the Json variant.
using coerce::InputValue;
using coerce::InputValueKind;
using coerce::input_value_kind;

// One input of a request: its symbol and value. A request's inputs keep the order of its "inputs".
struct NamedInput {
  std::string name;
  InputValue value;
};

// The outcome codes. NO_SOLUTION and MISSING_INPUT are known to the answer display only; nothing in
// the system produces them.
inline constexpr std::string_view kSolved = "SOLVED";
inline constexpr std::string_view kInvalidInput = "INVALID_INPUT";
inline constexpr std::string_view kNeedsInput = "NEEDS_INPUT";
inline constexpr std::string_view kInternalError = "INTERNAL_ERROR";
inline constexpr std::string_view kOutOfScope = "OUT_OF_SCOPE";
inline constexpr std::string_view kAmbiguous = "AMBIGUOUS";
inline constexpr std::string_view kUnrecognizedFormat = "UNRECOGNIZED_FORMAT";
inline constexpr std::string_view kNoSolution = "NO_SOLUTION";
inline constexpr std::string_view kMissingInput = "MISSING_INPUT";

inline constexpr std::string_view kInternalErrorMessage =
    "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
    "question.";
inline constexpr std::string_view kFailedCheckMessage =
    "I computed a value but it did not pass the checks, so I am not showing it.";

// The largest residual that passes a check; NaN never passes.
inline constexpr double kResidualTolerance = 1e-9;

// One computed output: the value as the computation produced it, and the unit text of its
// declared kind (empty for a plain number).
struct OutputValue {
  std::string symbol;
  json::JsonValue value;
  std::string unit;
};

// A number input as read, in SI units.
struct SiValue {
  std::string symbol;
  double value = 0.0;
};

// An input as read, for consumers of the record: value in SI units (NaN for a choice); text is how
// it was given (the chosen text of a choice input, empty for a number on the procedure path).
struct GivenInput {
  std::string symbol;
  std::string unit;
  double value = 0.0;
  std::string text;
};

// The engine's answer. Fields in the order of the JSON form; given comes last and is never written,
// so an outcome read back from its JSON form has none. Copies are deep.
struct Outcome {
  std::string outcome;
  std::string message;
  std::optional<double> value;
  std::optional<std::string> unit;
  std::optional<std::string> solved_for;
  std::vector<SiValue> si;
  std::vector<OutputValue> values;
  std::optional<std::string> target;
  std::string phrase;
  std::vector<std::string> assumptions;
  std::string name;
  std::string equation;
  std::vector<GivenInput> given;
};

// The working tables of one procedure solve: the float read for each number input, and the chosen
// text of each input whose typed value is Text.
using NumbersTable = pack::TextMap<double>;
using ChoicesTable = pack::TextMap<std::string>;

// A request's JSON value as an input: a plain decimal integer in the 64-bit range is Int ("-0"
// included), any other number Float (NaN when it is not finite), a string Text, the rest Json.
InputValue engine_input_from_json(const json::JsonValue& value);
// The same, taking the value over: a list or an object moves into the Json variant instead of being
// copied, which for a large matrix is most of what reading it costs.
InputValue engine_input_from_json(json::JsonValue&& value);

// An outcome holding only a code and a message.
Outcome engine_outcome_failure(std::string_view code, std::string_view message);
Outcome engine_outcome_internal_error();
// INVALID_INPUT "{name}: {refusal}." with solved_for the procedure's primary and the given si list.
Outcome engine_outcome_refused(const pack::Procedure& procedure, std::span<const SiValue> si, std::string_view refusal);

// The refusal of an answer that floats cannot hold, without a final period. For an `order` (the
// answer's decimal order, log10 of its size) of 0 or more: "with these inputs, {subject} comes out at
// about 1e{k}{unit_suffix}, larger than the largest number this program can represent (about
// 1.8e308)", k the floored order; at k = 308 the leading digits to one decimal take the place of the
// 1 (6.8e308, 2e308), so that the value never reads as below the largest float. Below
// 0: "... comes out at about 1e{k}{unit_suffix}, smaller than the smallest number this program can
// represent (about 5e-324): it is effectively zero", the floor the reading of a typed number states
// too. Every path that computes an answer words it so: the output expressions, the relation path
// and the model's native procedures.
std::string engine_out_of_range_text(std::string_view subject, double order, std::string_view unit_suffix = {});

// log10 of half the least subnormal, 2^-1075: a value of a lower decimal order has no float but 0.
inline constexpr double kBelowSubnormalsOrder = -323.607;

// The unit text of a quantity kind: empty for "number" and for a kind the pack lacks.
std::string engine_kind_unit(const pack::Pack& pack, std::string_view kind);

// The native outputs in order, each with the unit of the first OutputDecl of its symbol (empty when
// the procedure does not declare it).
std::vector<OutputValue> engine_outputs_from_native(pack::NativeOutputs outputs, const pack::Procedure& procedure,
                                                    const pack::Pack& pack);

// The outcome of a computed result: SOLVED when residual <= 1e-9, otherwise INTERNAL_ERROR with the
// outputs and the value withheld. given lists the number inputs in number_order, then the choices.
Outcome engine_outcome_from_result(const pack::Procedure& procedure, std::vector<OutputValue> outputs,
                                   std::span<const SiValue> si, std::span<const std::string> number_order,
                                   const NumbersTable& numbers, const ChoicesTable& choices, double residual,
                                   const pack::Pack& pack);

Outcome outcome_clone(const Outcome& outcome);

// The JSON form as a value and as compact text: "outcome", "message", "value", "unit" always
// ("value" null when absent or not finite, "unit" null when absent), then "solved_for", "si",
// "values", "target", "phrase", "assumptions", "name", "equation" each only when present and not
// empty.
json::JsonValue outcome_to_json(const Outcome& outcome);
std::string outcome_json_text(const Outcome& outcome);

}  // namespace qv::engine
