// pack_load: the pack document read in its fixed order (kinds, relations, procedures, labels, the
// top-level texts, terms and forms); the first failure ends the load.
#include <utility>

#include "pack/pack_fields.hpp"

namespace qv::pack {
namespace {

using detail::Loaded;

// Only the string elements of "dim" count; the first eight are the exponents in Dimension order and
// the rest are ignored, so a bad ninth text does not fail the load.
Loaded<Kind> read_kind(const std::string& name, const json::JsonValue& kind) {
  Kind result;
  result.name = name;
  std::size_t next = 0;
  for (const std::string& text : json_string_list(kind, "dim")) {
    if (next == units::kBaseQuantityCount) break;
    std::optional<units::Exponent> exponent = units::parse_exponent(text);
    if (!exponent) return std::unexpected("bad dimension of " + name);
    result.dim.exponents[next++] = *exponent;
  }
  result.unit = json_string_field(kind, "unit");
  result.difference = detail::json_bool_field(kind, "difference", false);
  return result;
}

Loaded<TextMap<Kind>> read_kinds(const json::JsonValue& document) {
  const json::JsonValue* kinds = document.find("kinds");
  if (kinds == nullptr || !kinds->is_object()) return std::unexpected(std::string("no kinds"));
  TextMap<Kind> result;
  for (const json::JsonMember& member : kinds->members()) {
    Loaded<Kind> kind = read_kind(member.key, member.value);
    if (!kind) return std::unexpected(std::move(kind.error()));
    result.insert_or_assign(member.key, std::move(*kind));
  }
  return result;
}

Loaded<std::vector<Relation>> read_relations(const json::JsonValue& document) {
  const json::JsonValue* relations = document.find("relations");
  if (relations == nullptr || !relations->is_array()) return std::unexpected(std::string("no relations"));
  std::vector<Relation> result;
  for (const json::JsonValue& relation : relations->items()) {
    Loaded<Relation> read = detail::read_relation(relation);
    if (!read) return std::unexpected(std::move(read.error()));
    result.push_back(std::move(*read));
  }
  return result;
}

InputDecl read_input(const json::JsonValue& input) {
  InputDecl result;
  result.symbol = json_string_field(input, "symbol");
  result.kind = json_string_field(input, "kind");
  result.meaning = json_string_field(input, "meaning");
  result.required = detail::json_bool_field(input, "required", true);
  result.type = json_string_field(input, "type");
  result.choices = json_string_list(input, "choices");
  result.min = detail::read_input_limit(input.find("min"));
  result.max = detail::read_input_limit(input.find("max"));
  result.min_length = detail::read_count(input.find("min_length"));
  result.max_length = detail::read_count(input.find("max_length"));
  result.period = detail::read_count(input.find("period"));
  return result;
}

Loaded<OutputDecl> read_output(const json::JsonValue& output) {
  OutputDecl result;
  if (const json::JsonValue* node = output.find("expr"); node != nullptr && !node->is_null()) {
    Loaded<expr::ExprTree> tree = detail::read_expr(node);
    if (!tree) return std::unexpected(std::move(tree.error()));
    result.expr = std::move(*tree);
  }
  result.symbol = json_string_field(output, "symbol");
  result.kind = json_string_field(output, "kind");
  result.meaning = json_string_field(output, "meaning");
  return result;
}

Loaded<ConditionDecl> read_condition(const json::JsonValue& condition) {
  std::string text = json_string_field(condition, "text");
  Loaded<expr::ExprTree> diff = detail::read_expr(condition.find("diff"));
  if (!diff) return std::unexpected(std::move(diff.error()));
  return ConditionDecl{std::move(text), std::move(*diff), json_string_field(condition, "op")};
}

Loaded<EquationDecl> read_equation(const json::JsonValue& equation) {
  Loaded<expr::ExprTree> lhs = detail::read_expr(equation.find("lhs"));
  if (!lhs) return std::unexpected(std::move(lhs.error()));
  Loaded<expr::ExprTree> rhs = detail::read_expr(equation.find("rhs"));
  if (!rhs) return std::unexpected(std::move(rhs.error()));
  return EquationDecl{std::move(*lhs), std::move(*rhs)};
}

// The elements of a list member; none when it is absent or no list.
std::span<const json::JsonValue> list_items(const json::JsonValue& owner, std::string_view name) {
  const json::JsonValue* list = owner.find(name);
  return list != nullptr && list->is_array() ? list->items() : std::span<const json::JsonValue>();
}

// The elements of a list member, each read by `read`; an element that is not an object is read all
// the same (its lookups find nothing), so it can only fail on a required expression.
template <typename T, typename Reader>
Loaded<std::vector<T>> read_each(const json::JsonValue& owner, std::string_view name, Reader read) {
  std::vector<T> result;
  for (const json::JsonValue& item : list_items(owner, name)) {
    Loaded<T> one = read(item);
    if (!one) return std::unexpected(std::move(one.error()));
    result.push_back(std::move(*one));
  }
  return result;
}

Loaded<Procedure> read_procedure(const json::JsonValue& procedure) {
  Procedure result;
  for (const json::JsonValue& input : list_items(procedure, "inputs")) result.inputs.push_back(read_input(input));
  Loaded<std::vector<OutputDecl>> outputs = read_each<OutputDecl>(procedure, "outputs", read_output);
  if (!outputs) return std::unexpected(std::move(outputs.error()));
  result.outputs = std::move(*outputs);
  Loaded<std::vector<ConditionDecl>> conditions = read_each<ConditionDecl>(procedure, "conditions", read_condition);
  if (!conditions) return std::unexpected(std::move(conditions.error()));
  result.conditions = std::move(*conditions);
  Loaded<std::vector<EquationDecl>> equations = read_each<EquationDecl>(procedure, "equations", read_equation);
  if (!equations) return std::unexpected(std::move(equations.error()));
  result.equations = std::move(*equations);
  result.key = json_string_field(procedure, "key");
  result.name = json_string_field(procedure, "name");
  result.method = json_string_field(procedure, "method");
  result.primary = json_string_field(procedure, "primary");
  result.assumptions = json_string_list(procedure, "assumptions");
  result.structured_example = json_string_field(procedure, "structured_example");
  result.native = detail::json_bool_field(procedure, "native", false);
  result.topic = json_string_field(procedure, "topic");
  result.keywords = json_string_list(procedure, "keywords");
  result.templates = json_string_list(procedure, "templates");
  result.questions = json_string_list(procedure, "questions");
  return result;
}

// A label counts only as a list of exactly two elements; a non-string element reads as "".
TextMap<Label> read_labels(const json::JsonValue& document) {
  TextMap<Label> result;
  const json::JsonValue* labels = document.find("labels");
  if (labels == nullptr || !labels->is_object()) return result;
  for (const json::JsonMember& member : labels->members()) {
    if (!member.value.is_array() || member.value.items().size() != 2) continue;
    auto text_of = [](const json::JsonValue& item) { return item.is_string() ? item.as_string() : std::string(); };
    result.insert_or_assign(member.key, Label{text_of(member.value.items()[0]), text_of(member.value.items()[1])});
  }
  return result;
}

}  // namespace

std::expected<Pack, std::string> pack_load(std::string_view text) {
  std::expected<json::JsonValue, json::JsonError> parsed = json::json_parse(text);
  // The reader's message already ends in " at line L column C" when the fault has a position.
  if (!parsed) return std::unexpected(std::move(parsed.error().message));
  json::JsonValue& document = *parsed;

  Pack pack;
  Loaded<TextMap<Kind>> kinds = read_kinds(document);
  if (!kinds) return std::unexpected(std::move(kinds.error()));
  pack.kinds = std::move(*kinds);
  Loaded<std::vector<Relation>> relations = read_relations(document);
  if (!relations) return std::unexpected(std::move(relations.error()));
  pack.relations = std::move(*relations);
  Loaded<std::vector<Procedure>> procedures = read_each<Procedure>(document, "procedures", read_procedure);
  if (!procedures) return std::unexpected(std::move(procedures.error()));
  pack.procedures = std::move(*procedures);

  pack.labels = read_labels(document);
  pack.model = json_string_field(document, "model");
  pack.distribution = json_string_field(document, "distribution");
  pack.version = json_string_field(document, "version");
  // The parsed document dies here, so the unparsed members move out of it rather than being copied.
  if (json::JsonValue* terms = document.find("terms"); terms != nullptr) pack.terms = std::move(*terms);
  if (json::JsonValue* forms = document.find("forms"); forms != nullptr && forms->is_array()) {
    std::span<json::JsonValue> items = forms->items();
    pack.forms.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  }
  return pack;
}

}  // namespace qv::pack
