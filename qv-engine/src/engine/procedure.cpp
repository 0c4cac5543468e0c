// Reading a procedure's named inputs: the declaration of each, numbers with or without a unit, the
// other input types through input coercion, and the messages that refuse an input.
#include "engine/procedure.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "coerce/coerce.hpp"
#include "coerce/coerce_decl.hpp"
#include "coerce/input_value.hpp"
#include "coerce/quantity.hpp"
#include "libm/libm.hpp"
#include "num/parse_float.hpp"
#include "unicode/unicode.hpp"
#include "units/units.hpp"

namespace qv::engine {
namespace {


const pack::InputDecl* find_declaration(const pack::Procedure& procedure, std::string_view symbol) {
  for (const pack::InputDecl& decl : procedure.inputs) {
    if (decl.symbol == symbol) return &decl;
  }
  return nullptr;
}

std::string declared_inputs_text(const pack::Procedure& procedure) {
  std::string text;
  for (const pack::InputDecl& decl : procedure.inputs) {
    if (!text.empty()) text += ", ";
    text += fmt::format("{} ({})", decl.symbol, decl.meaning);
  }
  return text;
}

// A plain number: the pack's strict literal first (it keeps out what the Python float reader alone
// would accept: underscores between digits, blanks), then the reader's correctly rounded value; an
// overflow reads as an infinity, as it should.
std::optional<double> parse_decimal(std::string_view text) {
  if (!pack::is_plain_float_literal(text)) return std::nullopt;
  return num::coerce_parse_float(text);
}

// Every White_Space character removed, wherever it stands ("1 000" is 1000). Ill-formed bytes are
// kept as they are; they make the text no number later.
std::string without_white_space(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  while (!text.empty()) {
    const unicode::CodePoint c = unicode::unicode_decode(text);
    if (!unicode::unicode_is_white_space(c.value)) kept.append(text.substr(0, c.length));
    text.remove_prefix(c.length);
  }
  return kept;
}

// A letter other than the exponent's "e" refuses the text before it is read as a number, so that
// "inf" and "nan" are words here, not numbers (they read only as parts of a quotient).
bool has_letter(std::string_view text) {
  while (!text.empty()) {
    const unicode::CodePoint c = unicode::unicode_decode(text);
    text.remove_prefix(c.length);
    const bool ascii_letter = (c.value >= 'a' && c.value <= 'z') || (c.value >= 'A' && c.value <= 'Z');
    if (ascii_letter && c.value != 'e' && c.value != 'E') return true;
    if (c.value >= 0xAA && unicode::unicode_is_alphabetic(c.value)) return true;
  }
  return false;
}

std::optional<double> read_number_text(std::string_view typed) {
  const std::string text = without_white_space(typed);
  const std::size_t slash = text.find('/');
  if (slash != std::string::npos) {
    const std::optional<double> numerator = parse_decimal(std::string_view(text).substr(0, slash));
    const std::optional<double> denominator = parse_decimal(std::string_view(text).substr(slash + 1));
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return *numerator / *denominator;
  }
  if (has_letter(text)) return std::nullopt;
  return parse_decimal(text);
}

std::string blanks_for_underscores(std::string text) {
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  return text;
}

// A number in a unit of the kind, converted to SI. A difference kind leaves out the unit's offset,
// so a temperature difference in degC converts without the 273.15 shift.
std::expected<double, Outcome> read_quantity(const NamedInput& input, const pack::Kind& kind) {
  std::optional<coerce::Quantity> quantity = coerce::engine_read_quantity(input.value, kind.unit);
  std::optional<units::Unit> unit;
  if (quantity) {
    auto parsed = units::units_parse(quantity->unit);
    if (parsed) unit = *parsed;
  }
  if (!quantity || !unit) {
    return std::unexpected(engine_outcome_failure(
        kInvalidInput, coerce::quantity_refusal_message(input.name, input.value, kind.name, kind.unit)));
  }
  if (unit->dim != kind.dim) {
    return std::unexpected(engine_outcome_failure(
        kInvalidInput, fmt::format("{} is a {}: its unit must be like {}, not '{}'.", input.name,
                                   blanks_for_underscores(kind.name), kind.unit, quantity->unit)));
  }
  return unit->scale * quantity->number + (kind.difference ? 0.0 : unit->offset);
}

std::expected<double, Outcome> read_number(const pack::Pack& pack, const pack::InputDecl& decl,
                                           const NamedInput& input) {
  if (decl.kind != "number") {
    auto kind = pack.kinds.find(decl.kind);
    if (kind != pack.kinds.end()) return read_quantity(input, kind->second);
  }
  std::optional<double> number = engine_read_plain_number(input.value);
  if (!number) {
    return std::unexpected(engine_outcome_failure(
        kInvalidInput, fmt::format("{}={} is not a number.", input.name, coerce::input_repr(input.value))));
  }
  if (input_value_kind(input.value) == InputValueKind::Text) {
    const std::string_view text = std::get<std::string>(input.value);
    if (auto refusal = coerce::below_floats_refusal(input.name, coerce::input_repr(input.value), text, *number))
      return std::unexpected(engine_outcome_failure(kInvalidInput, *refusal + "."));
  }
  return *number;
}

// The floor remainder in [0, period) of a whole number typed for an input with a period, computed
// on its digits; none for any other input or value. Beyond 2^53 the nearest double is another
// whole number, and another turn: 9007199254740993 degrees lie 33 degrees past whole turns, the
// double 9007199254740992 only 32. Below 2^53 the remainder is the one the float division takes.
std::optional<double> exact_remainder(const pack::InputDecl& decl, const InputValue& value) {
  constexpr std::uint64_t kPeriodLimit = std::uint64_t{1} << 59;
  if (!decl.period || *decl.period == 0 || *decl.period >= kPeriodLimit || decl.kind != "number") return std::nullopt;
  const std::uint64_t period = *decl.period;
  if (input_value_kind(value) == InputValueKind::Int) {
    const std::int64_t n = std::get<std::int64_t>(value);
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const std::uint64_t r = magnitude % period;
    return static_cast<double>(n < 0 && r != 0 ? period - r : r);
  }
  if (input_value_kind(value) != InputValueKind::Text) return std::nullopt;
  const std::string text = without_white_space(std::get<std::string>(value));
  std::string_view digits = text;
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  // Each step keeps r below the period, so r * 10 + 9 stays inside 64 bits.
  std::uint64_t r = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    r = (r * 10 + static_cast<std::uint64_t>(c - '0')) % period;
  }
  return static_cast<double>(negative && r != 0 ? period - r : r);
}

// x - period * floor(x / period), exact for doubles, in [0, period); NaN for a value that is not finite.
double floor_remainder(double x, double period) {
  const double r = libm::libm_fmod(x, period);
  return r < 0.0 ? r + period : r;
}

void record_number(ProcedureInputs& reading, const std::string& symbol, double value) {
  auto [entry, added] = reading.numbers.insert_or_assign(symbol, value);
  if (added) reading.number_order.push_back(symbol);
  reading.typed.insert_or_assign(symbol, py::TypedInput(std::in_place_index<0>, value));
}

}  // namespace

std::optional<double> engine_read_plain_number(const InputValue& value) {
  switch (input_value_kind(value)) {
    case InputValueKind::Int:
      return static_cast<double>(std::get<std::int64_t>(value));
    case InputValueKind::Float:
      return std::get<double>(value);  // a NaN from an unreadable JSON number passes through
    case InputValueKind::Json: {
      const json::JsonValue& json = std::get<json::JsonValue>(value);
      if (json.is_bool()) return json.as_bool() ? 1.0 : 0.0;
      return std::nullopt;
    }
    case InputValueKind::Text:
      return read_number_text(std::get<std::string>(value));
  }
  return std::nullopt;
}

std::expected<ProcedureInputs, Outcome> engine_read_procedure_inputs(const pack::Pack& pack,
                                                                     const pack::Procedure& procedure,
                                                                     std::string_view key,
                                                                     std::span<const NamedInput> inputs) {
  ProcedureInputs reading;
  for (const NamedInput& input : inputs) {
    const pack::InputDecl* decl = find_declaration(procedure, input.name);
    if (decl == nullptr) {
      return std::unexpected(engine_outcome_failure(
          kInvalidInput,
          fmt::format("'{}' is not an input of {}. It takes: {}.", input.name, key, declared_inputs_text(procedure))));
    }
    if (decl->type.empty() || decl->type == "number") {
      std::expected<double, Outcome> number = read_number(pack, *decl, input);
      if (!number) return std::unexpected(std::move(number.error()));
      // The capability computes with the exact remainder. The given value stays as read while the
      // double names the same turn; where it names another (a whole number beyond 2^53), the
      // answer reports the remainder it computed with.
      const std::optional<double> reduced = exact_remainder(*decl, input.value);
      const bool misnamed = reduced && floor_remainder(*number, static_cast<double>(*decl->period)) != *reduced;
      record_number(reading, decl->symbol, misnamed ? *reduced : *number);
      if (reduced) reading.typed.insert_or_assign(decl->symbol, py::TypedInput(std::in_place_index<0>, *reduced));
      continue;
    }
    if (decl->type != "choice" && !procedure.native) {
      return std::unexpected(engine_outcome_failure(
          kInvalidInput, fmt::format("{}: a {} input is not supported by this build.", input.name, decl->type)));
    }
    coerce::CoerceResult typed = coerce::coerce_input(*decl, input.value);
    if (!typed) {
      const std::optional<std::string>& message = typed.error().message;
      return std::unexpected(engine_outcome_failure(
          kInvalidInput, message ? *message + "."
                                 : fmt::format("{}: expected a {}, got {}.", input.name, decl->type,
                                               coerce::input_repr(input.value))));
    }
    if (const std::string* text = std::get_if<std::string>(&*typed)) {
      reading.choices.insert_or_assign(decl->symbol, *text);
    }
    reading.typed.insert_or_assign(decl->symbol, std::move(*typed));
  }
  return reading;
}

}  // namespace qv::engine
