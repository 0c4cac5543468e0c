// The answer values of a solved outcome, the figure inputs of a capability and the display names
// of tracked quantities.
#include "figures/context.hpp"

#include <cmath>

#include "coerce/input_value.hpp"
#include "json/json.hpp"
#include "num/float_text.hpp"

namespace qv::figures {
namespace {

// The pointer leads into the pack, so it holds only while the pack lives and its procedures are
// not changed; null means that no procedure has this key.
const pack::Procedure* find_procedure(const pack::Pack& pack, std::string_view key) {
  for (const pack::Procedure& p : pack.procedures)
    if (p.key == key) return &p;
  return nullptr;
}

const pack::Relation* find_relation(const pack::Pack& pack, std::string_view key) {
  for (const pack::Relation& r : pack.relations)
    if (r.key == key) return &r;
  return nullptr;
}

// The JSON number of a double; a value that JSON cannot hold is null.
json::JsonValue number_value(double x) {
  // The null also carries meaning later: figures_tracked_value finds that it is not a number and
  // reports the quantity as absent.
  return std::isfinite(x) ? json::JsonValue::number(num::num_json_float_text(x)) : json::JsonValue();
}

}  // namespace

std::vector<AnswerValue> figures_answer_values(const pack::Pack& pack, std::string_view capability_key,
                                               const engine::Outcome& outcome) {
  std::vector<AnswerValue> values;
  // A procedure takes precedence over a relation with the same key: once one is found, its values
  // are returned even if there are none.
  if (const pack::Procedure* procedure = find_procedure(pack, capability_key)) {
    values.reserve(outcome.values.size());
    for (const engine::OutputValue& v : outcome.values) {
      std::string meaning;
      for (const pack::OutputDecl& o : procedure->outputs)
        if (o.symbol == v.symbol) {
          meaning = o.meaning;
          break;
        }
      values.push_back(AnswerValue{v.symbol, v.unit, std::move(meaning), v.value});
    }
    return values;
  }
  // A relation's outcome without a value gives an empty list, not an entry holding null.
  if (!outcome.value) return values;
  AnswerValue only;
  only.symbol = outcome.solved_for.value_or(std::string());
  only.unit = outcome.unit.value_or(std::string());
  if (const pack::Relation* relation = find_relation(pack, capability_key))
    for (const pack::RelationSymbol& s : relation->symbols)
      if (s.name == only.symbol) {
        only.meaning = s.desc;
        break;
      }
  only.value = number_value(*outcome.value);
  values.push_back(std::move(only));
  return values;
}

// The result points into the caller's storage, so it must not outlive the values behind the span.
const AnswerValue* figures_find_value(std::span<const AnswerValue> values, std::string_view symbol) {
  for (const AnswerValue& v : values)
    if (v.symbol == symbol) return &v;
  return nullptr;
}

const FigureInput* figures_find_input(std::span<const FigureInput> inputs, std::string_view symbol) {
  for (const FigureInput& input : inputs)
    if (input.symbol == symbol) return &input;
  return nullptr;
}

std::string figures_tracked_name(const TrackedQuantity& quantity) {
  if (!quantity.index) return quantity.symbol;
  return quantity.symbol + "[" + std::to_string(*quantity.index + 1) + "]";
}

// Each failed step returns the default TrackedValue, so an unknown symbol, a wrong shape and an
// unusable number all read as not present.
TrackedValue figures_tracked_value(std::span<const AnswerValue> values, const TrackedQuantity& tracked) {
  const AnswerValue* v = figures_find_value(values, tracked.symbol);
  if (v == nullptr) return {};
  const json::JsonValue* number = &v->value;
  if (tracked.index) {
    // The array test must come before items() is measured, and the size test before the element is
    // read: index 2 of a two-element list stops here because 2 <= 2.
    if (!v->value.is_array() || v->value.items().size() <= *tracked.index) return {};
    number = &v->value.items()[*tracked.index];
  }
  if (!number->is_number()) return {};
  // The JSON number is held as text and is parsed only here; a text that yields no finite double
  // counts as absent.
  const std::optional<double> x = coerce::json_number_finite(number->number_text());
  if (!x) return {};
  return TrackedValue{true, *x};
}

std::vector<FigureInput> figures_inputs_of(const pack::Pack& pack, std::string_view capability_key) {
  std::vector<FigureInput> inputs;
  if (const pack::Procedure* procedure = find_procedure(pack, capability_key)) {
    for (const pack::InputDecl& decl : procedure->inputs) {
      FigureInput input;
      // A bound is set only when declared, so a declared minimum of 0 stays distinct from no
      // minimum at all.
      if (decl.min) input.lower_bound = decl.min->value;
      if (decl.max) input.upper_bound = decl.max->value;
      // Borrowed from the pack, which must outlive the returned inputs.
      input.signature = &decl;
      input.symbol = decl.symbol;
      input.meaning = decl.meaning;
      input.type = decl.type.empty() ? std::string("number") : decl.type;
      input.unit = engine::engine_kind_unit(pack, decl.kind);
      // Tests input.type, so it has to follow the line that fills in the default. A boolean gets
      // its two choices here whatever the declaration lists, which lets the choice chart treat it
      // like any other choice input.
      input.choices = input.type == "boolean" ? std::vector<std::string>{"true", "false"} : decl.choices;
      inputs.push_back(std::move(input));
    }
    return inputs;
  }
  if (const pack::Relation* relation = find_relation(pack, capability_key))
    for (const pack::RelationSymbol& s : relation->symbols) {
      FigureInput input;
      // "positive" and "nonnegative" both give 0, so the bound alone does not tell whether 0
      // itself is allowed; any other sign leaves it absent.
      if (s.sign == "nonnegative" || s.sign == "positive") input.lower_bound = 0.0;
      input.symbol = s.name;
      input.meaning = s.desc;
      // Relation symbols are plain numbers here: signature stays null, choices stay empty and no
      // upper bound is set, so the choice chart passes over them.
      input.type = "number";
      // The kinds table gives every kind its unit, "number" included, for the symbols of a relation.
      const auto kind = pack.kinds.find(s.kind);
      // A kind missing from the table leaves the unit empty and the input is still listed.
      if (kind != pack.kinds.end()) input.unit = kind->second.unit;
      inputs.push_back(std::move(input));
    }
  return inputs;
}

}  // namespace qv::figures
