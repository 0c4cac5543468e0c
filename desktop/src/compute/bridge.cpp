// compute_request: the engine's JSON entry timed on the calling thread, and its outcome read back
// into result rows, heading, assumptions and explanation. Every failure ends in an answer, never an
// exception.
#include <chrono>
#include <exception>

#include "compute/compute.hpp"
#include "data/model_document.hpp"
#include "explain/explain.hpp"
#include "data/model_index.hpp"
#include "json/json.hpp"
#include "lib/solve_json.hpp"

namespace qv::compute {
namespace {

struct RawRow {
  std::string symbol;
  json::JsonValue value;
  std::string unit;
};

std::vector<RawRow> raw_rows(const json::JsonValue& outcome, const data::ComputeRequest& request) {
  std::vector<RawRow> rows;
  const json::JsonValue* values = outcome.find("values");
  if (values != nullptr && values->is_array() && !values->items().empty()) {
    for (const json::JsonValue& item : values->items()) {
      const auto parts = item.is_array() ? item.items() : std::span<const json::JsonValue>();
      RawRow row;
      if (!parts.empty() && parts[0].is_string()) row.symbol = parts[0].as_string();
      if (parts.size() > 1) row.value = parts[1];
      if (parts.size() > 2 && parts[2].is_string()) row.unit = parts[2].as_string();
      rows.push_back(std::move(row));
    }
    return rows;
  }
  const json::JsonValue* value = outcome.find("value");
  if (value == nullptr || value->is_null()) return rows;
  const json::JsonValue* target = outcome.find("target");
  std::string symbol = target != nullptr && target->is_string() ? target->as_string()
                       : request.target                         ? *request.target
                                                                : std::string("value");
  rows.push_back({std::move(symbol), *value, std::string(json::json_string_member(outcome, "unit"))});
  return rows;
}

// A form row's label names an output that is also an input; every other meaning comes from the
// capability's record in the model document, which only the linear-algebra entry carries.
std::string output_meaning(const data::CapData* cap, const data::ComputeRequest& request, std::string_view symbol) {
  for (const data::FormInput& row : request.rows)
    if (row.symbol == symbol) return row.label;
  if (cap == nullptr) return {};
  for (const data::Output& output : cap->outputs)
    if (output.symbol == symbol) return output.meaning;
  return {};
}

// The model document of the entry, or null for any model but the linear-algebra one, whose records
// are the only ones the bridge reads.
const data::ModelDocument* entry_document(const InstalledModel& installed) {
  if (installed.id != data::kInstalledModelId) return nullptr;
  const auto position = data::data_installed_position(installed.id);
  return position ? &data::data_model_document(*position) : nullptr;
}

ResultRow format_row(const data::CapData* cap, const data::ComputeRequest& request, const RawRow& raw) {
  ResultRow row;
  row.symbol = raw.symbol;
  row.meaning = output_meaning(cap, request, raw.symbol);
  // A matrix answer can run to megabytes of JSON: it is written once, and only when needed.
  std::optional<std::string> compact;
  const auto compact_text = [&]() -> const std::string& {
    if (!compact) compact = json::json_write(raw.value);
    return *compact;
  };
  if (raw.value.is_null()) {
    row.shown = "none";
  } else if (raw.value.is_bool()) {
    row.shown = raw.value.as_bool() ? "true" : "false";
  } else if (std::optional<std::string> formatted = explain::explain_format_value(raw.value)) {
    row.shown = std::move(*formatted);
  } else {
    row.shown = compact_text();
  }
  row.full = raw.value.is_number()   ? std::string(raw.value.number_text())
             : raw.value.is_string() ? raw.value.as_string()
                                     : compact_text();
  row.unit = raw.unit == "1" ? std::string() : raw.unit;
  return row;
}

// {"inputs": the answer inputs, "outputs": {symbol: {"value", "unit"}}} with each raw row's value and
// unit as the engine gave them; a symbol that comes twice keeps its first place and the later value.
json::JsonValue explanation_object(json::JsonValue answer_inputs, const std::vector<RawRow>& raw) {
  json::JsonValue outputs = json::JsonValue::object();
  for (const RawRow& row : raw) {
    json::JsonValue output = json::JsonValue::object();
    output.append_member("value", row.value);
    output.append_member("unit", json::JsonValue::string(row.unit));
    if (json::JsonValue* existing = outputs.find(row.symbol); existing != nullptr)
      *existing = std::move(output);
    else
      outputs.append_member(row.symbol, std::move(output));
  }
  json::JsonValue object = json::JsonValue::object();
  object.append_member("inputs", std::move(answer_inputs));
  object.append_member("outputs", std::move(outputs));
  return object;
}

void read_outcome(const InstalledModel& installed, const data::ComputeRequest& request, std::string_view outcome_text,
                  json::JsonValue answer_inputs, ExplainFill fill, ComputedAnswer& answer) {
  const json::JsonValue outcome = json::json_parse(outcome_text).value_or(json::JsonValue());
  const json::JsonValue* code = outcome.find("outcome");
  answer.outcome = code != nullptr && code->is_string() ? code->as_string() : "INTERNAL_ERROR";
  answer.message = std::string(json::json_string_member(outcome, "message"));
  if (answer.outcome != "SOLVED") return;
  const data::ModelDocument* document = entry_document(installed);
  const data::CapData* cap = document != nullptr ? document->find_cap(request.key) : nullptr;
  const std::vector<RawRow> raw = raw_rows(outcome, request);
  std::vector<ResultRow> rows;
  for (const RawRow& row : raw) rows.push_back(format_row(cap, request, row));
  answer.rows = std::move(rows);
  answer.heading = std::string(json::json_string_member(outcome, "name"));
  const std::string equation = std::string(json::json_string_member(outcome, "equation"));
  if (!equation.empty() && equation != answer.heading) answer.heading += ": " + equation;
  const json::JsonValue* assumptions = outcome.find("assumptions");
  if (assumptions != nullptr && assumptions->is_array())
    for (const json::JsonValue& item : assumptions->items())
      if (item.is_string()) answer.assumptions.push_back(item.as_string());
  if (const data::Explain* templates = document != nullptr ? document->find_explain(request.key) : nullptr)
    answer.explanation = compute_explanation(*templates, explanation_object(std::move(answer_inputs), raw), fill);
}

ComputeResult internal_error(std::string request_text, std::string message) {
  ComputeResult result;
  result.answer.outcome = "INTERNAL_ERROR";
  result.answer.message = std::move(message);
  result.request_text = std::move(request_text);
  return result;
}

}  // namespace

const InstalledModel& compute_installed_linear_algebra() { return data::data_installed_linear_algebra(); }

// The catch-all is deliberate: this is the worker's boundary, and an answer that never arrives
// would leave the capability screen busy forever.
ComputeResult compute_request(const InstalledModel& installed, const data::ComputeRequest& request, ExplainFill fill) {
  std::string request_text;
  try {
    BuiltRequest built = compute_build_request(request);
    request_text = std::move(built.text);
    const la::Model& model = installed.get_model();
    const auto start = std::chrono::steady_clock::now();
    const std::string outcome_text = la::engine_solve_json(model, request_text);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    ComputeResult result;
    result.answer.elapsed_ms = elapsed.count() >= 0.0 ? elapsed.count() : 0.0;
    read_outcome(installed, request, outcome_text, std::move(built.answer_inputs), fill, result.answer);
    result.solved = result.answer.outcome == "SOLVED";
    result.request_text = std::move(request_text);
    return result;
  } catch (const la::ModelBuildFailure& failure) {
    return internal_error(std::move(request_text), std::string("the model could not be built: ") + failure.what());
  } catch (const std::exception& failure) {
    return internal_error(std::move(request_text), std::string("the computation failed: ") + failure.what());
  } catch (...) {
    return internal_error(std::move(request_text), "the computation failed");
  }
}

}  // namespace qv::compute
