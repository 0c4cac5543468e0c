// Question routing: the reader's answer object turned into a Route (the capability read, its values
// as form texts, its alternatives) or a Notice (a message and the closest capabilities), and the
// number-and-unit split of a value read as text.
#include "app/route.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>
#include <variant>

#include "search/search.hpp"
#include "ask/ask.hpp"
#include "data/model_index.hpp"
#include "lib/model.hpp"
#include "unicode/unicode.hpp"

namespace qv::app {
namespace {

// Caps both the alternatives of a Route and the closest rows of a Notice, and is the limit handed
// to the fallback search.
constexpr std::size_t kMaxListed = 6;
// A capability that was read but is missing from the ranking ask_rank returns still gets its
// Route, with score 0.
constexpr std::size_t kRankingLimit = 20;
constexpr std::string_view kBlankQuestion = "Type a question, e.g. one of the worked examples.";
constexpr std::string_view kNotRead =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

// Passes a null object through, so build_route can look up "inputs" and "target" under a "request"
// that may be absent without testing it each time.
const json::JsonValue* member(const json::JsonValue* object, std::string_view name) {
  return object != nullptr ? object->find(name) : nullptr;
}

// Decides in route_input whether an array can be shown as a comma-separated list; one nested array
// or object in it sends the whole value to JSON text instead.
bool is_scalar(const json::JsonValue& value) {
  return value.is_null() || value.is_bool() || value.is_number() || value.is_string();
}

// The score of K in the ranking: the first entry whose "key" is K; 0 when none or not a number.
float ranking_score(std::string_view ranking_text, std::string_view key) {
  const auto ranking = json::json_parse(ranking_text);
  // A ranking that cannot be used costs only the score: the route is still built, with 0.
  if (!ranking || !ranking->is_array()) return 0.0f;
  for (const json::JsonValue& item : ranking->items()) {
    const json::JsonValue* entry_key = item.find("key");
    // Entries without a string key are passed over. The first match decides even when its score is
    // unusable, so a later entry with the same key is never consulted.
    if (entry_key == nullptr || !entry_key->is_string() || entry_key->as_string() != key) continue;
    const json::JsonValue* score = item.find("score");
    if (score == nullptr || !score->is_number()) return 0.0f;
    const std::string text(score->number_text());
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "0.75" gives 0.75, while trailing characters or a
    // value out of double's range give 0.
    return error == std::errc() && end == text.data() + text.size() ? static_cast<float>(value) : 0.0f;
  }
  return 0.0f;
}

RouteInput route_input(const json::JsonMember& entry) {
  RouteInput input{.symbol = entry.key, .value = {}, .unit = {}};
  const json::JsonValue& value = entry.value;
  // A null keeps its entry with empty texts, so find_input in navigation.cpp still finds the
  // symbol and the row counts as read, unlike a symbol the reader never named.
  if (value.is_null()) return input;
  if (value.is_bool()) {
    input.value = value.as_bool() ? "true" : "false";
  } else if (value.is_string()) {
    // Only a string can carry a unit: "5 m" becomes value "5" and unit "m". The other branches
    // leave the unit empty.
    std::tie(input.value, input.unit) = split_number_unit(value.as_string());
  } else if (value.is_array() && std::ranges::all_of(value.items(), is_scalar)) {
    // Strings are joined without JSON quotes, so ["a", "b"] becomes "a, b". An empty array also
    // comes here and leaves the value empty.
    bool first = true;
    for (const json::JsonValue& item : value.items()) {
      if (!first) input.value += ", ";
      first = false;
      input.value += item.is_string() ? item.as_string() : json::json_write(item);
    }
  } else {
    input.value = json::json_write(value);
  }
  return input;
}

// The reader's alternatives as rows (score 0, topic from the index), in the reader's order.
std::vector<SearchRow> alternative_rows(const json::JsonValue& answer) {
  std::vector<SearchRow> rows;
  const json::JsonValue* alternatives = answer.find("alternatives");
  if (alternatives == nullptr || !alternatives->is_array()) return rows;
  for (const json::JsonValue& item : alternatives->items()) {
    const json::JsonValue* key = item.find("capability");
    // An item without a string "capability" cannot be opened, so it gives no row. Duplicates stay
    // in the list; build_route filters them for its own use.
    if (key == nullptr || !key->is_string()) continue;
    rows.push_back(search::make_search_row(data::kInstalledModelId, key->as_string(), std::string(json::json_string_member(item, "name")), 0.0f,
                                   ""));
  }
  return rows;
}

Route build_route(const json::JsonValue& answer, const std::string& key, std::string_view ranking_text) {
  Route route;
  const json::JsonValue* request = answer.find("request");
  const json::JsonValue* inputs = member(request, "inputs");
  // The inputs inside "request" win; the answer's own "inputs" serve only when those are absent or
  // not an object.
  if (inputs == nullptr || !inputs->is_object()) inputs = answer.find("inputs");
  if (inputs != nullptr && inputs->is_object())
    for (const json::JsonMember& entry : inputs->members()) route.inputs.push_back(route_input(entry));
  if (const json::JsonValue* target = member(request, "target"); target != nullptr && target->is_string())
    route.target = target->as_string();
  for (SearchRow& row : alternative_rows(answer)) {
    // Counts accepted rows, not items seen, so the capability already read and repeated rows take
    // no place: seven distinct items, one of them the read capability, still list six.
    if (route.alternatives.size() == kMaxListed) break;
    if (row.model_id == data::kInstalledModelId && row.key == key) continue;
    if (std::ranges::any_of(route.alternatives, [&](const SearchRow& taken) {
          return taken.model_id == row.model_id && taken.key == row.key;
        }))
      continue;
    route.alternatives.push_back(std::move(row));
  }
  route.outcome = std::string(json::json_string_member(answer, "outcome"));
  const json::JsonValue* reader_answer = answer.find("answer");
  // app_apply_routed_question computes at once when this is true for the routed capability, so an
  // ambiguous reading stays false even if it carries an answer, and a JSON null counts as no
  // answer.
  route.answered = route.outcome != "AMBIGUOUS" && reader_answer != nullptr && !reader_answer->is_null();
  route.row = search::make_search_row(data::kInstalledModelId, key, std::string(json::json_string_member(answer, "name")),
                              ranking_score(ranking_text, key), "");
  route.message = std::string(json::json_string_member(answer, "message"));
  route.spelling = std::string(json::json_string_member(answer, "spelling"));
  // The order matters: app_apply_routed_question takes the front entry as the missing input to
  // show.
  if (const json::JsonValue* needs = answer.find("needs"); needs != nullptr && needs->is_array())
    for (const json::JsonValue& item : needs->items())
      if (item.is_string()) route.needs.push_back(item.as_string());
  return route;
}

Notice build_notice(std::string_view trimmed_question, const json::JsonValue& answer, const RouteSearch& search) {
  Notice notice;
  notice.closest = alternative_rows(answer);
  const json::JsonValue* outcome = answer.find("outcome");
  const json::JsonValue* message = answer.find("message");
  // The reader's message is used only for an ambiguous outcome; any other outcome, or an empty
  // message, ends with kNotRead below.
  if (outcome != nullptr && outcome->is_string() && outcome->as_string() == "AMBIGUOUS" && message != nullptr &&
      message->is_string())
    notice.message = message->as_string();
  // The search runs only when the reader offered no alternatives, so its rows never mix with the
  // reader's.
  if (notice.closest.empty()) notice.closest = search(trimmed_question, kMaxListed);
  if (notice.closest.size() > kMaxListed) notice.closest.resize(kMaxListed);
  if (notice.message.empty()) notice.message = std::string(kNotRead);
  return notice;
}

bool starts_with_white_space(std::string_view text) {
  // Decodes a whole code point rather than testing one byte, so white space encoded in several
  // bytes counts too; the empty test comes first so that there is something to decode.
  return !text.empty() && unicode::unicode_is_white_space(unicode::unicode_decode(text).value);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Splits only a number, white space and a unit: "-2.5 kg" gives "-2.5" and "kg". Anything else,
// such as "5m", "abc" or a bare "7", comes back trimmed and whole with an empty unit, so no text
// is lost.
std::pair<std::string, std::string> split_number_unit(std::string_view text) {
  const std::string_view s = unicode::unicode_trim_white_space(text);
  const auto whole = [&] { return std::pair<std::string, std::string>(std::string(s), std::string()); };
  std::size_t end = 0;
  if (end < s.size() && (s[end] == '+' || s[end] == '-')) ++end;
  const std::size_t mantissa_start = end;
  bool has_digit = false;
  while (end < s.size() && (is_digit(s[end]) || s[end] == '.')) has_digit |= is_digit(s[end++]);
  // Rejects a lone sign or point: "- m" stops at mantissa_start, and ". m" moves on but has no
  // digit.
  if (end == mantissa_start || !has_digit) return whole();
  // An exponent counts only with at least one digit after its optional sign.
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    // Scans ahead on its own index and moves end only once a digit is found. "2e-3 m" splits into
    // "2e-3" and "m"; in "2e m" end stays before the "e", which is not white space, so the text is
    // kept whole.
    std::size_t exponent = end + 1;
    if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-')) ++exponent;
    if (exponent < s.size() && is_digit(s[exponent])) {
      while (exponent < s.size() && is_digit(s[exponent])) ++exponent;
      end = exponent;
    }
  }
  if (end == s.size() || !starts_with_white_space(s.substr(end))) return whole();
  const std::string_view unit = unicode::unicode_trim_white_space(s.substr(end));
  if (unit.empty()) return whole();
  return {std::string(s.substr(0, end)), std::string(unit)};
}

RouteResult route_from_answer(std::string_view trimmed_question, const json::JsonValue& answer,
                              std::string_view ranking_text, const RouteSearch& search) {
  const json::JsonValue* capability = answer.find("capability");
  // A string "capability" is the one sign that the question was read; everything else becomes a
  // Notice. The search is a parameter, used only on the Notice path.
  RouteResult result = capability != nullptr && capability->is_string()
                           ? RouteResult(build_route(answer, capability->as_string(), ranking_text))
                           : RouteResult(build_notice(trimmed_question, answer, search));
  // Both result types take the question here, as an owned copy, because the view may point into
  // the caller's ask-box text.
  std::visit([&](auto& reading) { reading.question = std::string(trimmed_question); }, result);
  return result;
}

RouteResult route_from_answer(std::string_view trimmed_question, const json::JsonValue& answer,
                              std::string_view ranking_text) {
  return route_from_answer(trimmed_question, answer, ranking_text, search::search_model);
}

RouteResult route_question(std::string_view question) {
  const std::string_view trimmed = unicode::unicode_trim_white_space(question);
  // Returns before the model is touched, so a blank question never triggers building it.
  if (trimmed.empty()) return Notice{.message = std::string(kBlankQuestion), .closest = {}};
  try {
    la::la_init_model();
  } catch (const la::ModelBuildFailure&) {
    // The reader still answers; the failure shows when a computation needs the model.
  }
  // A model that cannot be built reads nothing: the question becomes a notice.
  const auto model = la::la_try_get_model();
  // The empty object has no "capability", which leads to the Notice and also keeps model->get() in
  // the ranking call below from running without a model.
  const json::JsonValue answer = model ? ask::ask_question(model->get(), trimmed) : json::JsonValue::object();
  const json::JsonValue* capability = answer.find("capability");
  // The ranking is asked for only when a capability was read: it gives nothing but that one's score.
  const std::string ranking = capability != nullptr && capability->is_string()
                                  ? ask::ask_rank(model->get(), trimmed, kRankingLimit)
                                  : std::string();
  return route_from_answer(trimmed, answer, ranking);
}

}  // namespace qv::app
