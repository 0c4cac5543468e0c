// compute_explanation: the templates an answer is explained with (a case of its own, else the
// capability's two), its output values put in the words that fit the sentences, and the first
// template that fills.
#include <string>

#include "compute/compute.hpp"
#include "explain/explain.hpp"

namespace qv::compute {
namespace {

// The display text of the output's value, as a template would show it; none when the output is
// missing or its value has none.
std::optional<std::string> output_text(const json::JsonValue* outputs, std::string_view symbol) {
  const json::JsonValue* entry = outputs != nullptr && outputs->is_object() ? outputs->find(symbol) : nullptr;
  const json::JsonValue* value = entry != nullptr && entry->is_object() ? entry->find("value") : nullptr;
  return value != nullptr ? explain::explain_format_value(*value) : std::nullopt;
}

const data::ExplainCase* matching_case(const data::Explain& templates, const json::JsonValue& answer_object) {
  const json::JsonValue* outputs = answer_object.is_object() ? answer_object.find("outputs") : nullptr;
  for (const data::ExplainCase& explain_case : templates.cases) {
    bool holds = true;
    for (const auto& [symbol, text] : explain_case.when) holds = holds && output_text(outputs, symbol) == text;
    if (holds) return &explain_case;
  }
  return nullptr;
}

// The answer object with every output value that has a form filled in as that form's words. Only
// a capability with forms pays for the copy; a matrix answer can run to megabytes.
json::JsonValue with_forms(const data::ExplainForms& forms, const json::JsonValue& answer_object) {
  json::JsonValue object = answer_object;
  json::JsonValue* outputs = object.is_object() ? object.find("outputs") : nullptr;
  if (outputs == nullptr || !outputs->is_object()) return object;
  for (const auto& [symbol, words] : forms) {
    json::JsonValue* entry = outputs->find(symbol);
    json::JsonValue* value = entry != nullptr && entry->is_object() ? entry->find("value") : nullptr;
    if (value == nullptr) continue;
    const std::optional<std::string> text = explain::explain_format_value(*value);
    if (!text) continue;
    if (const auto form = words.find(*text); form != words.end()) *value = json::JsonValue::string(form->second);
  }
  return object;
}

}  // namespace

std::optional<std::string> compute_explanation(const data::Explain& templates, const json::JsonValue& answer_object,
                                               ExplainFill fill) {
  const data::ExplainCase* explain_case = matching_case(templates, answer_object);
  const std::optional<std::string>& short_form = explain_case != nullptr ? explain_case->short_form : templates.short_form;
  const std::optional<std::string>& standard = explain_case != nullptr ? explain_case->standard : templates.standard;
  std::optional<json::JsonValue> formed;
  if (!templates.forms.empty()) formed = with_forms(templates.forms, answer_object);
  const json::JsonValue& filled_from = formed ? *formed : answer_object;
  for (const std::optional<std::string>* text : {&short_form, &standard}) {
    if (!*text || (*text)->empty()) continue;
    if (std::optional<std::string> filled = fill(**text, filled_from)) return std::move(*filled);
  }
  return std::nullopt;
}

}  // namespace qv::compute
