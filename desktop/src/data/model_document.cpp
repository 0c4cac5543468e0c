// The model document reader: the JSON syntax first, then every record read strictly by its field
// table (object or array form); any fault gives the empty document. Also the document slots, one per
// entry of the installed-model table, each parsed once.
#include "data/model_document.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <utility>

#include "data/installed_model.hpp"
#include "platform/immortal.hpp"

namespace qv::data {
namespace {

using json::JsonValue;

// One slot per declared field, filled from the record before any value is judged. Object form: keys
// in any order, keys the record does not declare skipped whatever their value; any key given twice
// is a fault, declared or not, since the record would otherwise mean two different things. Array
// form: the values in declared order, at least `required` of them and at most one per field.
template <std::size_t N>
bool read_fields(const JsonValue& value, const std::array<std::string_view, N>& names, std::size_t required,
                 std::array<const JsonValue*, N>& slots) {
  slots = {};
  if (value.is_array()) {
    const auto items = value.items();
    if (items.size() < required || items.size() > N) return false;
    for (std::size_t i = 0; i < items.size(); ++i) slots[i] = &items[i];
    return true;
  }
  if (!value.is_object()) return false;
  const auto members = value.members();
  for (std::size_t m = 0; m < members.size(); ++m) {
    for (std::size_t earlier = 0; earlier < m; ++earlier)
      if (members[earlier].key == members[m].key) return false;
    for (std::size_t i = 0; i < N; ++i)
      if (members[m].key == names[i]) slots[i] = &members[m].value;
  }
  for (std::size_t i = 0; i < required; ++i)
    if (slots[i] == nullptr) return false;
  return true;
}

// A missing text keeps its default; a present one must be a JSON string (null is not a string).
bool read_text(const JsonValue* value, std::string& out) {
  if (value == nullptr) return true;
  if (!value->is_string()) return false;
  out = value->as_string();
  return true;
}

// A text that may also be null; both null and missing leave it absent.
bool read_optional_text(const JsonValue* value, std::optional<std::string>& out) {
  if (value == nullptr || value->is_null()) return true;
  if (!value->is_string()) return false;
  out = value->as_string();
  return true;
}

// An unsigned 8-bit style: the number's text must be plain decimal digits, so 1.0, 1e0 and -0 are
// refused along with 256 and -1.
bool read_style(const JsonValue& value, std::uint8_t& out) {
  if (!value.is_number()) return false;
  const std::string text(value.number_text());
  if (text.empty() || text.size() > 3) return false;
  unsigned style = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    style = style * 10 + static_cast<unsigned>(c - '0');
  }
  if (style > 255) return false;
  out = static_cast<std::uint8_t>(style);
  return true;
}

bool read_eq(const JsonValue* value, std::vector<EqRun>& out) {
  if (value == nullptr) return true;
  if (!value->is_array()) return false;
  for (const JsonValue& run : value->items()) {
    const auto parts = run.is_array() ? run.items() : std::span<const JsonValue>();
    if (parts.size() != 2 || !parts[0].is_string()) return false;
    EqRun eq{parts[0].as_string(), 0};
    if (!read_style(parts[1], eq.style)) return false;
    out.push_back(std::move(eq));
  }
  return true;
}

constexpr std::array<std::string_view, 3> kOutputFields = {"symbol", "meaning", "unit"};

bool read_outputs(const JsonValue* value, std::vector<Output>& out) {
  if (value == nullptr) return true;
  if (!value->is_array()) return false;
  for (const JsonValue& item : value->items()) {
    std::array<const JsonValue*, 3> slots;
    Output output;
    if (!read_fields(item, kOutputFields, 0, slots) || !read_text(slots[0], output.symbol) ||
        !read_text(slots[1], output.meaning) || !read_text(slots[2], output.unit))
      return false;
    out.push_back(std::move(output));
  }
  return true;
}

// Each entry is [value text, unit text]; a repeated symbol keeps its last entry.
bool read_example(const JsonValue* value, std::unordered_map<std::string, ExampleValue>& out) {
  if (value == nullptr) return true;
  if (!value->is_object()) return false;
  for (const auto& member : value->members()) {
    const auto pair = member.value.is_array() ? member.value.items() : std::span<const JsonValue>();
    if (pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) return false;
    out.insert_or_assign(member.key, ExampleValue{pair[0].as_string(), pair[1].as_string()});
  }
  return true;
}

constexpr std::array<std::string_view, 11> kCapFields = {"name",       "kind",      "purpose",    "eq",
                                                         "math",       "conditions", "cond_math", "outputs",
                                                         "question",   "target",    "example"};

bool read_cap(const JsonValue& value, CapData& cap) {
  std::array<const JsonValue*, 11> slots;
  if (!read_fields(value, kCapFields, 1, slots)) return false;
  const auto [name, kind, purpose, eq, math, conditions, cond_math, outputs, question, target, example] = slots;
  if (!name->is_string()) return false;
  cap.name = name->as_string();
  if (!read_text(kind, cap.kind) || !read_text(purpose, cap.purpose) || !read_eq(eq, cap.eq)) return false;
  // Token trees are kept exactly as written; only the typesetter judges their shape.
  if (math != nullptr && !math->is_null()) cap.math = *math;
  if (conditions != nullptr) {
    if (!conditions->is_array()) return false;
    cap.conditions.assign(conditions->items().begin(), conditions->items().end());
  }
  if (cond_math != nullptr) {
    if (!cond_math->is_array()) return false;
    for (const JsonValue& tree : cond_math->items())
      cap.cond_math.push_back(tree.is_null() ? std::nullopt : std::optional<JsonValue>(tree));
  }
  return read_outputs(outputs, cap.outputs) && read_text(question, cap.question) &&
         read_optional_text(target, cap.target) && read_example(example, cap.example);
}

// An object of texts, in its own order; a key given twice is a fault.
bool read_text_pairs(const JsonValue& value, std::vector<std::pair<std::string, std::string>>& out) {
  if (!value.is_object()) return false;
  for (const auto& member : value.members()) {
    if (!member.value.is_string()) return false;
    for (const auto& [key, text] : out)
      if (key == member.key) return false;
    out.emplace_back(member.key, member.value.as_string());
  }
  return true;
}

bool read_forms(const JsonValue* value, ExplainForms& out) {
  if (value == nullptr) return true;
  if (!value->is_object()) return false;
  for (const auto& member : value->members()) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!read_text_pairs(member.value, pairs) || out.contains(member.key)) return false;
    out[member.key] = {pairs.begin(), pairs.end()};
  }
  return true;
}

constexpr std::array<std::string_view, 3> kCaseFields = {"when", "standard", "short"};

bool read_cases(const JsonValue* value, std::vector<ExplainCase>& out) {
  if (value == nullptr) return true;
  if (!value->is_array()) return false;
  for (const JsonValue& item : value->items()) {
    std::array<const JsonValue*, 3> slots;
    ExplainCase explain_case;
    if (!read_fields(item, kCaseFields, 1, slots) || !read_text_pairs(*slots[0], explain_case.when) ||
        explain_case.when.empty() || !read_optional_text(slots[1], explain_case.standard) ||
        !read_optional_text(slots[2], explain_case.short_form))
      return false;
    out.push_back(std::move(explain_case));
  }
  return true;
}

constexpr std::array<std::string_view, 4> kExplainFields = {"standard", "short", "forms", "cases"};

bool read_explain(const JsonValue& value, Explain& explain) {
  std::array<const JsonValue*, 4> slots;
  return read_fields(value, kExplainFields, 0, slots) && read_optional_text(slots[0], explain.standard) &&
         read_optional_text(slots[1], explain.short_form) && read_forms(slots[2], explain.forms) &&
         read_cases(slots[3], explain.cases);
}

// A map from capability key to record; a key repeated in it keeps its last record, but every
// record, the replaced one too, must read.
template <typename Record, typename Reader>
bool read_map(const JsonValue* value, std::unordered_map<std::string, Record>& out, Reader reader) {
  if (value == nullptr) return true;
  if (!value->is_object()) return false;
  for (const auto& member : value->members()) {
    Record record;
    if (!reader(member.value, record)) return false;
    out.insert_or_assign(member.key, std::move(record));
  }
  return true;
}

// field, summary and topics are declared so that they count as known keys, and never read.
constexpr std::array<std::string_view, 9> kDocumentFields = {"id",      "dist",   "display", "field",  "summary",
                                                             "version", "topics", "caps",    "explain"};

bool read_document(const JsonValue& value, ModelDocument& document) {
  if (!value.is_object()) return false;
  std::array<const JsonValue*, 9> slots;
  if (!read_fields(value, kDocumentFields, 0, slots)) return false;
  const auto [id, dist, display, field, summary, version, topics, caps, explain] = slots;
  if (id == nullptr || display == nullptr || caps == nullptr) return false;
  return read_text(id, document.id) && read_text(dist, document.dist) && read_text(display, document.display) &&
         read_text(version, document.version) && read_map(caps, document.caps, read_cap) &&
         read_map(explain, document.explain, read_explain);
}

}  // namespace

const CapData* ModelDocument::find_cap(std::string_view key) const {
  const auto found = caps.find(std::string(key));
  return found != caps.end() ? &found->second : nullptr;
}

const Explain* ModelDocument::find_explain(std::string_view key) const {
  const auto found = explain.find(std::string(key));
  return found != explain.end() ? &found->second : nullptr;
}

ModelDocument data_load_model_document_text(std::string_view text) {
  auto parsed = json::json_parse(text);
  ModelDocument document;
  if (!parsed || !read_document(*parsed, document)) return {};
  return document;
}

const ModelDocument& DocumentSlot::get() {
  std::call_once(once_, [this] {
    document_.emplace(data_load_model_document_text(text_()));
    loads_.fetch_add(1, std::memory_order_relaxed);
  });
  return *document_;
}

const ModelDocument& data_model_document(std::size_t position) {
  // The slot table is built once, in the table's order, on the first call (a function-local static
  // makes concurrent first callers wait); each slot then parses its own text on first use.
  static platform::Immortal<std::vector<std::unique_ptr<DocumentSlot>>> table([] {
    std::vector<std::unique_ptr<DocumentSlot>> built;
    for (const InstalledModel& model : data_installed_models())
      built.push_back(std::make_unique<DocumentSlot>(model.document_text));
    return built;
  }());
  const auto& slots = table.get();
  if (position >= slots.size()) {
    // Callers find positions in the table itself; one past its end is a programming error.
    std::fprintf(stderr, "data_model_document: position %zu is past the %zu installed models\n", position,
                 slots.size());
    std::abort();
  }
  return slots[position]->get();
}

}  // namespace qv::data
