// Requests and outcomes: reading a request's JSON input, the outcome builders of the solve paths
// and the outcome's compact JSON form.
#include "engine/outcome.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "coerce/coerce.hpp"
#include "libm/libm.hpp"
#include "num/float_text.hpp"
#include "num/parse_float.hpp"

namespace qv::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const pack::OutputDecl* find_output(const pack::Procedure& procedure, std::string_view symbol) {
  for (const pack::OutputDecl& output : procedure.outputs) {
    if (output.symbol == symbol) return &output;
  }
  return nullptr;
}

const pack::InputDecl* find_input(const pack::Procedure& procedure, std::string_view symbol) {
  for (const pack::InputDecl& input : procedure.inputs) {
    if (input.symbol == symbol) return &input;
  }
  return nullptr;
}

// The float of a JSON number whose text reads as a finite float; none for anything else (a matrix
// or a text output has no single value).
std::optional<double> finite_number(const json::JsonValue& value) {
  if (!value.is_number()) return std::nullopt;
  std::optional<double> x = num::coerce_parse_float(value.number_text());
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// JSON cannot write a NaN or an infinity: they become null.
json::JsonValue float_json(double x) {
  return std::isfinite(x) ? json::JsonValue::number(num::num_json_float_text(x)) : json::JsonValue();
}

}  // namespace

InputValue engine_input_from_json(const json::JsonValue& value) {
  switch (value.kind()) {
    case json::JsonValue::Kind::Number: {
      // JSON number texts carry no "+", so from_chars taking the whole text is exactly "an optional
      // - and digits, in range": "1.0" and "1e3" stop early, and an integer past the range overflows;
      // both are read as floats.
      const std::string_view text = value.number_text();
      std::int64_t n = 0;
      const char* end = text.data() + text.size();
      auto [stop, error] = std::from_chars(text.data(), end, n);
      if (error == std::errc() && stop == end) return n;
      std::optional<double> x = num::coerce_parse_float(text);
      // A number below the floats is kept as its text, which its reading refuses by name; its
      // float, 0.0, would be taken for zero.
      if (x && *x == 0.0 && coerce::written_nonzero(text)) return InputValue(std::in_place_index<1>, std::string(text));
      return x && std::isfinite(*x) ? *x : kNaN;
    }
    case json::JsonValue::Kind::String:
      return InputValue(std::in_place_index<1>, value.as_string());
    default:
      return InputValue(std::in_place_index<0>, value);
  }
}

InputValue engine_input_from_json(json::JsonValue&& value) {
  if (value.is_number() || value.is_string()) return engine_input_from_json(std::as_const(value));
  return InputValue(std::in_place_index<0>, std::move(value));
}

Outcome engine_outcome_failure(std::string_view code, std::string_view message) {
  Outcome outcome;
  outcome.outcome = code;
  outcome.message = message;
  return outcome;
}

Outcome engine_outcome_internal_error() { return engine_outcome_failure(kInternalError, kInternalErrorMessage); }

Outcome engine_outcome_refused(const pack::Procedure& procedure, std::span<const SiValue> si, std::string_view refusal) {
  Outcome outcome = engine_outcome_failure(kInvalidInput, procedure.name + ": " + std::string(refusal) + ".");
  outcome.solved_for = procedure.primary;
  outcome.si.assign(si.begin(), si.end());
  return outcome;
}

std::string engine_out_of_range_text(std::string_view subject, double order, std::string_view unit_suffix) {
  if (order < 0.0) {
    return fmt::format(
        "with these inputs, {} comes out at about 1e{:.0f}{}, smaller than the smallest number this program can "
        "represent (about 5e-324): it is effectively zero",
        subject, std::floor(order), unit_suffix);
  }
  // The floored order is written as it is, except at 308, where 1e308 would read as smaller than the
  // largest float (1.8e308): there the leading digits are written too (6.8e308).
  const double exponent = std::floor(order);
  std::string digits = "1";
  if (exponent == 308.0) {
    digits = fmt::format("{:.1f}", std::min(libm::libm_pow(10.0, order - exponent), 9.9));
    if (digits.ends_with(".0")) digits.resize(digits.size() - 2);
  }
  return fmt::format(
      "with these inputs, {} comes out at about {}e{:.0f}{}, larger than the largest number this program can "
      "represent (about 1.8e308)",
      subject, digits, exponent, unit_suffix);
}

std::string engine_kind_unit(const pack::Pack& pack, std::string_view kind) {
  if (kind == "number") return {};
  auto found = pack.kinds.find(kind);
  return found == pack.kinds.end() ? std::string() : found->second.unit;
}

std::vector<OutputValue> engine_outputs_from_native(pack::NativeOutputs outputs, const pack::Procedure& procedure,
                                                    const pack::Pack& pack) {
  std::vector<OutputValue> values;
  values.reserve(outputs.size());
  for (auto& [symbol, value] : outputs) {
    const pack::OutputDecl* declared = find_output(procedure, symbol);
    std::string unit = declared != nullptr ? engine_kind_unit(pack, declared->kind) : std::string();
    values.push_back(OutputValue{std::move(symbol), std::move(value), std::move(unit)});
  }
  return values;
}

Outcome engine_outcome_from_result(const pack::Procedure& procedure, std::vector<OutputValue> outputs,
                                   std::span<const SiValue> si, std::span<const std::string> number_order,
                                   const NumbersTable& numbers, const ChoicesTable& choices, double residual,
                                   const pack::Pack& pack) {
  const pack::OutputDecl* primary_decl = find_output(procedure, procedure.primary);
  std::optional<double> primary_value;
  for (const OutputValue& output : outputs) {
    if (output.symbol == procedure.primary) {
      primary_value = finite_number(output.value);
      break;
    }
  }
  // Written as a comparison that NaN fails, so a NaN residual never passes.
  const bool passes = residual <= kResidualTolerance;

  Outcome outcome;
  outcome.outcome = passes ? kSolved : kInternalError;
  if (!passes) outcome.message = kFailedCheckMessage;
  if (passes) outcome.value = primary_value;
  outcome.unit = engine_kind_unit(pack, primary_decl != nullptr ? std::string_view(primary_decl->kind) : "");
  outcome.solved_for = procedure.primary;
  outcome.target = procedure.primary;
  outcome.si.assign(si.begin(), si.end());
  // A result that failed its check shows nothing of its outputs.
  if (passes) outcome.values = std::move(outputs);
  // The phrase describes the first declared output, which need not be the primary one.
  if (!procedure.outputs.empty()) outcome.phrase = procedure.outputs.front().meaning;
  outcome.assumptions = procedure.assumptions;
  outcome.name = procedure.name;
  outcome.equation = procedure.method;

  for (const std::string& symbol : number_order) {
    const pack::InputDecl* declared = find_input(procedure, symbol);
    auto number = numbers.find(symbol);
    outcome.given.push_back(GivenInput{symbol,
                                       declared != nullptr ? engine_kind_unit(pack, declared->kind) : std::string(),
                                       number != numbers.end() ? number->second : kNaN, std::string()});
  }
  for (const auto& [symbol, text] : choices) outcome.given.push_back(GivenInput{symbol, std::string(), kNaN, text});
  return outcome;
}

Outcome outcome_clone(const Outcome& outcome) { return outcome; }

namespace {

// The members of an outcome's JSON form, in their order: member(key, value) for each one, and
// values(outcome.values) where the "values" member stands, so that the text can be written from
// the values in place rather than from copies (an answer's matrix is most of its text).
template <class Member, class Values>
void for_each_outcome_member(const Outcome& outcome, Member&& member, Values&& values) {
  using json::JsonValue;
  member("outcome", JsonValue::string(outcome.outcome));
  member("message", JsonValue::string(outcome.message));
  member("value", outcome.value ? float_json(*outcome.value) : JsonValue());
  member("unit", outcome.unit ? JsonValue::string(*outcome.unit) : JsonValue());
  if (outcome.solved_for) member("solved_for", JsonValue::string(*outcome.solved_for));
  if (!outcome.si.empty()) {
    JsonValue list = JsonValue::array();
    for (const SiValue& entry : outcome.si) {
      list.push(JsonValue::array({JsonValue::string(entry.symbol), float_json(entry.value)}));
    }
    member("si", std::move(list));
  }
  if (!outcome.values.empty()) values(outcome.values);
  if (outcome.target) member("target", JsonValue::string(*outcome.target));
  if (!outcome.phrase.empty()) member("phrase", JsonValue::string(outcome.phrase));
  if (!outcome.assumptions.empty()) {
    JsonValue list = JsonValue::array();
    for (const std::string& text : outcome.assumptions) list.push(JsonValue::string(text));
    member("assumptions", std::move(list));
  }
  if (!outcome.name.empty()) member("name", JsonValue::string(outcome.name));
  if (!outcome.equation.empty()) member("equation", JsonValue::string(outcome.equation));
}

}  // namespace

json::JsonValue outcome_to_json(const Outcome& outcome) {
  using json::JsonValue;
  JsonValue object = JsonValue::object();
  for_each_outcome_member(
      outcome, [&](std::string_view key, JsonValue value) { object.append_member(std::string(key), std::move(value)); },
      [&](std::span<const OutputValue> values) {
        JsonValue list = JsonValue::array();
        for (const OutputValue& entry : values) {
          list.push(JsonValue::array({JsonValue::string(entry.symbol), entry.value, JsonValue::string(entry.unit)}));
        }
        object.append_member("values", std::move(list));
      });
  return object;
}

std::string outcome_json_text(const Outcome& outcome) {
  // The same text as json_write(outcome_to_json(outcome)), written member by member.
  std::string out = "{";
  auto key = [&](std::string_view name) {
    if (out.size() > 1) out += ',';
    json::json_write_to(out, json::JsonValue::string(std::string(name)));
    out += ':';
  };
  for_each_outcome_member(
      outcome,
      [&](std::string_view name, const json::JsonValue& value) {
        key(name);
        json::json_write_to(out, value);
      },
      [&](std::span<const OutputValue> values) {
        key("values");
        out += '[';
        for (const OutputValue& entry : values) {
          if (&entry != values.data()) out += ',';
          out += '[';
          json::json_write_to(out, json::JsonValue::string(entry.symbol));
          out += ',';
          json::json_write_to(out, entry.value);
          out += ',';
          json::json_write_to(out, json::JsonValue::string(entry.unit));
          out += ']';
        }
        out += ']';
      });
  out += '}';
  return out;
}

}  // namespace qv::engine
