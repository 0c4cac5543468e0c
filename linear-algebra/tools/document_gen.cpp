// qv_document_gen: builds the desktop's model document from the document header, the model index and
// the per-capability data files, and writes it as compact UTF-8 JSON. Records are re-ordered into
// their declared field order; anything that disagrees with the index row stops the build.
// Usage: qv_document_gen HEADER INDEX OUT_JSON CAPABILITY...
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "tool_files.hpp"

namespace {

using qv::json::JsonMember;
using qv::json::JsonValue;

using qv::tools::read_file;
using qv::tools::write_file;

bool fail(std::string_view where, std::string_view what) {
  std::fprintf(stderr, "qv_document_gen: %.*s: %.*s\n", static_cast<int>(where.size()), where.data(),
               static_cast<int>(what.size()), what.data());
  return false;
}

int stop(std::string_view where, std::string_view what) {
  fail(where, what);
  return 1;
}

bool load(const std::string& path, JsonValue& value) {
  std::string text;
  if (!read_file(path, text)) return fail(path, "cannot read the file");
  auto parsed = qv::json::json_parse(text);
  if (!parsed) return fail(path, parsed.error().message);
  value = std::move(*parsed);
  return true;
}

// The record's members in the declared order. The document's reader refuses a repeated key, so a
// data file with one is refused here already; so is a member the record does not declare, which
// the reader would skip silently and which is therefore almost surely a misspelling.
bool ordered(const JsonValue& record, std::span<const std::string_view> fields, const std::string& where,
             JsonValue& out) {
  if (!record.is_object()) return fail(where, "is not an object");
  std::set<std::string_view> seen;
  for (const JsonMember& member : record.members()) {
    if (std::find(fields.begin(), fields.end(), member.key) == fields.end())
      return fail(where, "undeclared member " + member.key);
    if (!seen.insert(member.key).second) return fail(where, "member " + member.key + " given twice");
  }
  out = JsonValue::object();
  for (std::string_view field : fields)
    if (const JsonValue* value = record.find(field)) out.append_member(std::string(field), *value);
  return true;
}

constexpr std::array<std::string_view, 11> kCapFields = {
    "name", "kind", "purpose", "eq", "math", "conditions", "cond_math", "outputs", "question", "target", "example"};
constexpr std::array<std::string_view, 4> kExplainFields = {"standard", "short", "forms", "cases"};
constexpr std::array<std::string_view, 6> kHeaderFields = {"id", "dist", "display", "field", "summary", "version"};

struct Capability {
  std::string path;
  JsonValue document;
  JsonValue explain;
  bool listed = false;
};

std::string text_of(const JsonValue* value) { return value != nullptr && value->is_string() ? value->as_string() : ""; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qv_document_gen HEADER INDEX OUT_JSON CAPABILITY...\n");
    return 2;
  }
  JsonValue header;
  JsonValue index;
  if (!load(argv[1], header) || !load(argv[2], index)) return 1;
  for (std::string_view field : kHeaderFields) {
    const JsonValue* value = header.find(field);
    if (value == nullptr || !value->is_string()) return stop(argv[1], "needs the text " + std::string(field));
  }
  const std::string id = header.find("id")->as_string();

  std::map<std::string, Capability> capabilities;
  for (int i = 4; i < argc; ++i) {
    JsonValue file;
    if (!load(argv[i], file)) return 1;
    const JsonValue* procedure = file.find("procedure");
    const std::string key = text_of(procedure != nullptr ? procedure->find("key") : nullptr);
    const JsonValue* document = file.find("document");
    const JsonValue* explain = file.find("explain");
    if (key.empty() || document == nullptr || explain == nullptr)
      return stop(argv[i], "needs procedure.key, a document and an explain record");
    Capability capability{argv[i], {}, {}};
    if (!ordered(*document, kCapFields, std::string(argv[i]) + " document", capability.document) ||
        !ordered(*explain, kExplainFields, std::string(argv[i]) + " explain", capability.explain))
      return 1;
    if (!capabilities.emplace(key, std::move(capability)).second) return stop(argv[i], "duplicate capability " + key);
  }

  // The index row of the model fixes the order: its topics, and in each the capabilities that have
  // a data file. Topics without any are left out.
  const JsonValue* row = nullptr;
  for (const JsonValue& item : index.items())
    if (text_of(item.find("id")) == id) {
      row = &item;
      break;
    }
  if (row == nullptr) return stop(argv[2], "has no row " + id);
  // The document repeats the index row's description of the model; the two must not drift apart.
  for (std::string_view field : {"display", "field", "summary", "version"})
    if (text_of(row->find(field)) != header.find(field)->as_string())
      return stop(argv[1], "the " + std::string(field) + " differs from the index row's");
  JsonValue topics = JsonValue::array();
  JsonValue caps = JsonValue::object();
  JsonValue explains = JsonValue::object();
  const JsonValue* row_topics = row->find("topics");
  for (const JsonValue& topic : row_topics != nullptr ? row_topics->items() : std::span<const JsonValue>()) {
    JsonValue keys = JsonValue::array();
    const JsonValue* triples = topic.find("caps");
    for (const JsonValue& triple : triples != nullptr ? triples->items() : std::span<const JsonValue>()) {
      const auto parts = triple.items();
      if (parts.size() != 3 || !parts[0].is_string() || !parts[1].is_string() || !parts[2].is_string())
        return stop(argv[2], "a capability is not a triple of texts");
      const std::string key = parts[0].as_string();
      auto found = capabilities.find(key);
      if (found == capabilities.end()) continue;
      Capability& capability = found->second;
      if (text_of(capability.document.find("name")) != parts[1].as_string())
        return stop(capability.path, "document name differs from the index title " + parts[1].as_string());
      if (text_of(capability.document.find("kind")) != parts[2].as_string())
        return stop(capability.path, "document kind differs from the index kind " + parts[2].as_string());
      if (capability.listed) return stop(capability.path, "listed twice in the index");
      capability.listed = true;
      keys.push(JsonValue::string(key));
      caps.append_member(key, capability.document);
      explains.append_member(key, capability.explain);
    }
    if (keys.items().empty()) continue;
    JsonValue entry = JsonValue::object();
    entry.append_member("name", JsonValue::string(text_of(topic.find("name"))));
    entry.append_member("caps", std::move(keys));
    topics.push(std::move(entry));
  }
  for (const auto& [key, capability] : capabilities)
    if (!capability.listed) return stop(capability.path, "capability " + key + " is not in the index");

  JsonValue document = JsonValue::object();
  for (std::string_view field : kHeaderFields) document.append_member(std::string(field), *header.find(field));
  document.append_member("topics", std::move(topics));
  document.append_member("caps", std::move(caps));
  document.append_member("explain", std::move(explains));
  if (!write_file(argv[3], qv::json::json_write(document))) return stop(argv[3], "cannot write the output");
  return 0;
}
