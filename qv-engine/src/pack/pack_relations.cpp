// The reader of one relation of the pack: its symbols in "order", its solved forms per symbol, its
// texts and its residual terms, each failure with the pack's own text.
#include <utility>

#include "pack/pack_fields.hpp"

namespace qv::pack::detail {
namespace {

// Turns one JSON relation into a Relation, or into the text of the first failure met.
// read_relation drives the work: symbols with their defaults, then the solved forms, then the
// plain fields and the residual terms. Each helper passes a failed read upwards, so the order of
// the reads settles which text the caller sees, and no partly filled relation is returned. A
// symbol without a default is no failure; its default stays empty.
Loaded<std::optional<SymbolDefault>> read_symbol_default(const json::JsonValue* value, std::string_view relation_key) {
  if (value == nullptr || !value->is_object()) return std::optional<SymbolDefault>();
  // Once the default is an object, a "value" that read_default_value rejects fails the whole
  // relation; only a missing or non-object default counts as none.
  Loaded<double> number = read_default_value(value->find("value"), relation_key);
  if (!number) return std::unexpected(std::move(number.error()));
  SymbolDefault result;
  result.value = *number;
  result.unit = json_string_field(*value, "unit");
  if (const json::JsonValue* assumption = value->find("assumption"); assumption != nullptr && assumption->is_string()) {
    result.assumption = assumption->as_string();
  }
  result.unless = json_string_list(*value, "unless");
  return std::optional<SymbolDefault>(std::move(result));
}

Loaded<RelationSymbol> read_symbol(std::string name, const json::JsonValue& symbol, std::string_view relation_key) {
  RelationSymbol result;
  result.name = std::move(name);
  result.kind = json_string_field(symbol, "kind");
  result.role = json_string_field(symbol, "role");
  // An empty role is stored as "plain", and an empty sign below as "any", so neither field of a
  // symbol read here is left empty.
  if (result.role.empty()) result.role = "plain";
  result.sign = json_string_field(symbol, "sign");
  if (result.sign.empty()) result.sign = "any";
  result.desc = json_string_field(symbol, "desc");
  Loaded<std::optional<SymbolDefault>> fallback = read_symbol_default(symbol.find("default"), relation_key);
  if (!fallback) return std::unexpected(std::move(fallback.error()));
  result.default_ = std::move(*fallback);
  return result;
}

Loaded<std::vector<RelationSymbol>> read_symbols(const json::JsonValue& relation) {
  const json::JsonValue* symbols = relation.find("symbols");
  if (symbols == nullptr || !symbols->is_object()) return std::unexpected(std::string("no symbols"));
  // The key is read here because read_relation fills result.key only after symbols and forms are
  // done; it is handed down to read_default_value.
  std::string relation_key = json_string_field(relation, "key");
  std::vector<RelationSymbol> result;
  // Only the names in "order" are taken, once per mention: "symbols" alone decides nothing.
  for (std::string& name : json_string_list(relation, "order")) {
    const json::JsonValue* symbol = symbols->find(name);
    // A name listed in "order" without an entry in "symbols" fails the relation. The lookup has to
    // come before the name is moved into read_symbol.
    if (symbol == nullptr) return std::unexpected(std::string("no entry found for key"));
    Loaded<RelationSymbol> read = read_symbol(std::move(name), *symbol, relation_key);
    if (!read) return std::unexpected(std::move(read.error()));
    result.push_back(std::move(*read));
  }
  return result;
}

// "alt" and "variants" may be missing or of another type and are then left empty, but an
// unreadable tree inside them fails the form. "form", "terms" and "bounded_terms" go to their
// readers even when find gives null, so those readers decide what absence means.
Loaded<RelationForm> read_form(const json::JsonValue& form) {
  std::optional<expr::ExprTree> alt;
  if (const json::JsonValue* node = form.find("alt"); node != nullptr && node->is_object()) {
    Loaded<expr::ExprTree> tree = read_expr(node);
    if (!tree) return std::unexpected(std::move(tree.error()));
    alt = std::move(*tree);
  }
  std::vector<expr::ExprTree> variants;
  if (const json::JsonValue* list = form.find("variants"); list != nullptr && list->is_array()) {
    Loaded<std::vector<expr::ExprTree>> trees = expr::expr_list_from_json(list->items());
    if (!trees) return std::unexpected(std::move(trees.error()));
    variants = std::move(*trees);
  }
  Loaded<expr::ExprTree> solved = read_expr(form.find("form"));
  if (!solved) return std::unexpected(std::move(solved.error()));
  Loaded<std::vector<expr::ExprTree>> terms = pack_expr_list(form.find("terms"));
  if (!terms) return std::unexpected(std::move(terms.error()));
  Loaded<std::vector<expr::ExprTree>> bounded_terms = pack_expr_list(form.find("bounded_terms"));
  if (!bounded_terms) return std::unexpected(std::move(bounded_terms.error()));
  // The values go in by position, and variants, terms and bounded terms share one type: swapping
  // two of them would still compile and silently mix up the lists.
  return RelationForm{std::move(variants), std::move(*terms), std::move(*bounded_terms), std::move(*solved),
                      std::move(alt)};
}

Loaded<TextMap<std::vector<RelationForm>>> read_forms(const json::JsonValue& relation) {
  const json::JsonValue* forms = relation.find("forms");
  if (forms == nullptr || !forms->is_object()) return std::unexpected(std::string("no forms"));
  TextMap<std::vector<RelationForm>> result;
  for (const json::JsonMember& member : forms->members()) {
    // An empty array is accepted and stores an empty list for its symbol. The member keys are not
    // compared with the names in "order".
    if (!member.value.is_array()) return std::unexpected(std::string("bad form"));
    std::vector<RelationForm> list;
    for (const json::JsonValue& form : member.value.items()) {
      Loaded<RelationForm> read = read_form(form);
      if (!read) return std::unexpected(std::move(read.error()));
      list.push_back(std::move(*read));
    }
    // A repeated symbol keeps its last list, as a map insert replaces.
    result.insert_or_assign(member.key, std::move(list));
  }
  return result;
}

}  // namespace

Loaded<Relation> read_relation(const json::JsonValue& relation) {
  Relation result;
  // Symbols come first, so a relation lacking both parts reports "no symbols" rather than "no
  // forms".
  Loaded<std::vector<RelationSymbol>> symbols = read_symbols(relation);
  if (!symbols) return std::unexpected(std::move(symbols.error()));
  result.symbols = std::move(*symbols);
  Loaded<TextMap<std::vector<RelationForm>>> forms = read_forms(relation);
  if (!forms) return std::unexpected(std::move(forms.error()));
  result.forms = std::move(*forms);
  result.key = json_string_field(relation, "key");
  result.name = json_string_field(relation, "name");
  result.equation = json_string_field(relation, "equation");
  result.lhs = json_string_field(relation, "lhs");
  result.assumptions = json_string_list(relation, "assumptions");
  result.requires_ = json_string_list(relation, "requires");
  result.excludes = json_string_list(relation, "excludes");
  result.dimensions_consistent = json_bool_field(relation, "dimensions_consistent", false);
  Loaded<std::vector<expr::ExprTree>> residual_terms = pack_expr_list(relation.find("residual_terms"));
  if (!residual_terms) return std::unexpected(std::move(residual_terms.error()));
  result.residual_terms = std::move(*residual_terms);
  Loaded<std::vector<expr::ExprTree>> residual_bounded = pack_expr_list(relation.find("residual_bounded"));
  if (!residual_bounded) return std::unexpected(std::move(residual_bounded.error()));
  result.residual_bounded = std::move(*residual_bounded);
  result.family = json_string_field(relation, "family");
  result.examples = json_string_list(relation, "examples");
  return result;
}

}  // namespace qv::pack::detail
