// The compiled-in model document: one record per capability (what the screens show and the worked
// example the form starts from) and its explanation templates, parsed strictly once per process.
// A document that does not read is the empty document; nothing is reported.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json/json.hpp"

namespace qv::data {

// One run of the plain-text equation. style: 0 on the line, 1 superscript, 2 subscript.
struct EqRun {
  std::string text;
  std::uint8_t style = 0;

  bool operator==(const EqRun&) const = default;
};

struct Output {
  std::string symbol;
  std::string meaning;
  std::string unit;

  bool operator==(const Output&) const = default;
};

// The worked example's entry for one input: the value text as typed and the unit text.
struct ExampleValue {
  std::string value;
  std::string unit;

  bool operator==(const ExampleValue&) const = default;
};

// One capability's record. Only name is required; everything else has its empty default. Token trees
// (math, cond_math entries) stay JSON exactly as read; the typesetter checks them.
struct CapData {
  std::string name;
  std::string kind;
  std::string purpose;
  std::vector<EqRun> eq;
  std::optional<json::JsonValue> math;                  // null reads as absent
  std::vector<json::JsonValue> conditions;              // strings in the compiled-in document
  std::vector<std::optional<json::JsonValue>> cond_math;  // entry i belongs to condition i
  std::vector<Output> outputs;
  std::string question;
  std::optional<std::string> target;
  std::unordered_map<std::string, ExampleValue> example;

  bool operator==(const CapData&) const = default;
};

// The words an output value is filled in as where its display text would not read in the
// sentences: output symbol -> display text ("no", "[]", "none") -> words ("linearly dependent").
using ExplainForms = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;

// Templates of their own for the answers whose outputs all have the display texts of `when`
// (output symbol, display text), where the general sentences cannot be made to read (an empty
// result, a count of one); a missing or null template is absent.
struct ExplainCase {
  std::vector<std::pair<std::string, std::string>> when;
  std::optional<std::string> standard;
  std::optional<std::string> short_form;

  bool operator==(const ExplainCase&) const = default;
};

// A capability's explanation templates; a missing or null template is absent. forms and cases may
// be empty.
struct Explain {
  std::optional<std::string> standard;
  std::optional<std::string> short_form;  // the document's "short"
  ExplainForms forms;
  std::vector<ExplainCase> cases;  // the first whose `when` holds replaces both templates

  bool operator==(const Explain&) const = default;
};

struct ModelDocument {
  std::string id;
  std::string dist;
  std::string display;
  std::string version;
  std::unordered_map<std::string, CapData> caps;
  std::unordered_map<std::string, Explain> explain;

  const CapData* find_cap(std::string_view key) const;
  const Explain* find_explain(std::string_view key) const;
};

// Reads a document text by the strict rules; on any fault the empty document.
ModelDocument data_load_model_document_text(std::string_view text);

// A once-only parse of one document text: the first get() reads it while concurrent callers wait,
// and every later call returns the same document. A text that does not read gives the empty
// document, which is kept like any other, so the text is never read twice.
class DocumentSlot {
 public:
  explicit DocumentSlot(std::string_view (*text)()) noexcept : text_(text) {}
  DocumentSlot(const DocumentSlot&) = delete;
  DocumentSlot& operator=(const DocumentSlot&) = delete;

  const ModelDocument& get();
  // How many times the text has been parsed: 0 before the first get(), 1 after.
  int loads() const noexcept { return loads_.load(std::memory_order_relaxed); }

 private:
  std::string_view (*text_)();
  std::once_flag once_;
  std::atomic<int> loads_{0};
  std::optional<ModelDocument> document_;
};

// The parsed document of the installed model at this position of the installed-model table, parsed
// on the first call for that position (concurrent first callers wait) and never changed afterwards.
// A position past the table's end is a programming error and aborts.
const ModelDocument& data_model_document(std::size_t position);

}  // namespace qv::data
