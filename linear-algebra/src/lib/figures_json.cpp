// The engine's figures entry: the request read with its limits, the thread's cached solve reused
// for the same request, the figures written as compact JSON.
#include "lib/figures_json.hpp"

#include <charconv>
#include <cmath>
#include <utility>

#include "json/json.hpp"
#include "lib/solve_json.hpp"
#include "num/parse_float.hpp"

namespace qv::la {
namespace {

// A number spelled as an optional "+" and decimal digits only, within 64 bits; 12.5, -3, 1e3, a
// text or an overflowing integer is no budget at all, not a rounded or clamped one.
std::optional<std::uint64_t> budget_member(const json::JsonValue* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  std::string_view text = value->number_text();
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t budget = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), budget);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return budget;
}

// A time limit must be a real positive span: 0, a negative number or one too large to be finite
// counts as no limit given.
std::optional<double> time_limit_member(const json::JsonValue* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const std::optional<double> ms = num::coerce_parse_float(value->number_text());
  if (!ms || !std::isfinite(*ms) || !(*ms > 0.0)) return std::nullopt;
  return ms;
}

std::optional<figures::CachedOutcome> cached_for(const json::JsonValue& request) {
  const std::optional<CachedSolve>& cache = solved_outcome_cache();
  if (!cache || cache->request_key != figures_request_key(request)) return std::nullopt;
  return figures::CachedOutcome{engine::outcome_clone(cache->outcome), cache->solve_steps};
}

}  // namespace

std::string engine_figures_json(const Model& model, std::string_view request_text, FigureMaker maker) {
  const std::expected<json::JsonValue, json::JsonError> request = json::json_parse(request_text);
  if (!request) return "[]";
  const bool is_object = request->is_object();
  const auto member = [&](std::string_view name) { return is_object ? request->find(name) : nullptr; };
  const std::vector<engine::NamedInput> inputs = request_named_inputs(member("inputs"), kFiguresInputsMax);
  const std::optional<std::uint64_t> budget = budget_member(member("budget"));
  const std::optional<double> time_limit_ms = time_limit_member(member("ms"));
  const std::optional<figures::CachedOutcome> cached = cached_for(*request);
  const json::JsonValue* key = member("key");
  const json::JsonValue* target = member("target");
  const std::string key_text = key != nullptr && key->is_string() ? key->as_string() : std::string();
  std::optional<std::string> target_text;
  if (target != nullptr && target->is_string()) target_text = target->as_string();

  const std::vector<figures::Figure> made =
      maker(model, key_text, inputs, target_text, budget, time_limit_ms, cached ? &*cached : nullptr);
  // json_write cannot fail (text that is not UTF-8 is written as U+FFFD), so there is no failed
  // writing to turn into "[]".
  json::JsonValue list = json::JsonValue::array();
  for (const figures::Figure& figure : made) {
    json::JsonValue object = json::JsonValue::object();
    object.append_member("slug", json::JsonValue::string(figure.slug));
    object.append_member("title", json::JsonValue::string(figure.title));
    object.append_member("svg", json::JsonValue::string(figure.svg));
    object.append_member("caption", json::JsonValue::string(figure.caption));
    list.push(std::move(object));
  }
  return json::json_write(list);
}

}  // namespace qv::la
