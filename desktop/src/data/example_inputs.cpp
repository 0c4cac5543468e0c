// The worked-example form of a capability: rows from the model's procedure (or relation) in the
// pack's order, each prefilled from the model document's worked example where it has an entry.
#include "data/example_inputs.hpp"

#include <algorithm>

#include "data/installed_model.hpp"
#include "data/model_document.hpp"
#include "data/model_index.hpp"

namespace qv::data {
namespace {

// The example's value and unit for a row, or an empty value; an empty unit always falls back to the
// kind's unit, so that a form of a dimensioned kind starts with its unit filled in.
void fill_example(FormInput& row, const CapData* cap) {
  row.value_text.clear();
  row.unit_text = row.kind_unit;
  if (cap != nullptr) {
    if (const auto entry = cap->example.find(row.symbol); entry != cap->example.end()) {
      row.value_text = entry->second.value;
      if (!entry->second.unit.empty()) row.unit_text = entry->second.unit;
    }
  }
  row.example_value = row.value_text;
  row.example_unit = row.unit_text;
}

ComputeRequest procedure_form(const la::Model& model, const pack::Procedure& procedure,
                                       const CapData* cap) {
  ComputeRequest request;
  request.key = procedure.key;
  request.model_id = std::string(kInstalledModelId);
  for (const pack::InputDecl& input : procedure.inputs) {
    FormInput row;
    row.symbol = input.symbol;
    row.label = input.meaning;
    row.kind_unit = model_kind_unit(model, input.kind);
    row.value_type = input.type.empty() ? "number" : input.type;
    row.choices = input.choices;
    row.required = input.required;
    fill_example(row, cap);
    request.rows.push_back(std::move(row));
  }
  return request;
}

ComputeRequest relation_form(const la::Model& model, const pack::Relation& relation, const CapData* cap) {
  ComputeRequest request;
  request.key = relation.key;
  request.model_id = std::string(kInstalledModelId);
  request.is_relation = true;
  for (const pack::RelationSymbol& symbol : relation.symbols) {
    FormInput row;
    row.symbol = symbol.name;
    row.label = symbol.desc;
    if (row.label.empty()) {
      row.label = symbol.kind;
      std::replace(row.label.begin(), row.label.end(), '_', ' ');
    }
    row.kind_unit = model_kind_unit(model, symbol.kind);
    row.value_type = "number";
    row.required = !symbol.default_.has_value();
    fill_example(row, cap);
    request.rows.push_back(std::move(row));
  }
  // The document may name another symbol to solve for; one that is not the relation's is ignored.
  std::string target = relation.lhs;
  if (cap != nullptr && cap->target) {
    const bool known = std::any_of(relation.symbols.begin(), relation.symbols.end(),
                                   [&](const pack::RelationSymbol& symbol) { return symbol.name == *cap->target; });
    if (known) target = *cap->target;
  }
  request.target = target;
  request.default_target = target;
  return request;
}

}  // namespace

std::optional<ComputeRequest> data_example_form(const la::Model& model, const ModelDocument& document,
                                                         std::string_view key) {
  const CapData* cap = document.find_cap(key);
  for (const pack::Relation& relation : model.relations)
    if (relation.key == key) return relation_form(model, relation, cap);
  for (const pack::Procedure& procedure : model.procedures)
    if (procedure.key == key) return procedure_form(model, procedure, cap);
  return std::nullopt;
}

std::optional<ComputeRequest> data_example_inputs(std::string_view key) {
  la::la_init_model();
  const ModelDocument& document = data_model_document(data_installed_position(kInstalledModelId).value_or(0));
  return data_example_form(la::la_get_model(), document, key);
}

std::string model_kind_unit(const la::Model& model, std::string_view kind) {
  const auto found = model.kinds.find(kind);
  return found != model.kinds.end() ? found->second.unit : std::string();
}

}  // namespace qv::data
