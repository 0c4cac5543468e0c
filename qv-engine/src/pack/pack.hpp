// The engine pack: the records of one subject model (quantity kinds, relations, procedures, question
// forms, wording tables) and the reader that builds them from the pack's JSON document. A loaded Pack
// is never changed again and is shared read-only between threads.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/expr.hpp"
#include "json/json.hpp"
#include "pack/native.hpp"
#include "units/units.hpp"

namespace qv::pack {

// One quantity kind; name is a copy of its key in Pack::kinds.
struct Kind {
  std::string name;
  std::string unit;
  units::Dimension dim;
  bool difference = false;
};

// A numeric bound of an input: the value and the text shown for it ("50", "2.5").
struct InputLimit {
  double value = 0.0;
  std::string text;
};

// One declared input of a procedure; type names the reader of input coercion ("vector", "matrix",
// "number", "integer", "choice", ...).
struct InputDecl {
  std::string symbol;
  std::string kind;
  std::string meaning;
  bool required = true;
  std::string type;
  std::vector<std::string> choices;
  std::optional<InputLimit> min;
  std::optional<InputLimit> max;
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
  // The period of a number that names the same thing modulo it (360 for an angle in degrees): a
  // whole number typed for it is reduced exactly before it becomes a float. None when not given.
  std::optional<std::uint64_t> period;
};

// One declared output; expr, when present, computes it from the number inputs.
struct OutputDecl {
  std::string symbol;
  std::string kind;
  std::string meaning;
  std::optional<expr::ExprTree> expr;
};

// A condition on the inputs: diff compared with zero by op (">", "<", ">=", "<=", "!=").
struct ConditionDecl {
  std::string text;
  expr::ExprTree diff;
  std::string op;
};

// An equation that the outputs must satisfy: lhs = rhs.
struct EquationDecl {
  expr::ExprTree lhs;
  expr::ExprTree rhs;
};

// A capability's declaration. Every text defaults to "" and every list to empty.
struct Procedure {
  std::string key;
  std::string name;
  std::string method;
  std::string primary;
  std::vector<InputDecl> inputs;
  std::vector<OutputDecl> outputs;
  std::vector<ConditionDecl> conditions;
  std::vector<EquationDecl> equations;
  std::vector<std::string> assumptions;
  std::string structured_example;
  bool native = false;
  std::string topic;
  std::vector<std::string> keywords;
  std::vector<std::string> templates;
  std::vector<std::string> questions;
};

// The value a relation symbol takes when it is not given, unless one of `unless` is.
struct SymbolDefault {
  std::string unit;
  std::vector<std::string> unless;
  std::optional<std::string> assumption;  // present but empty when the document says ""
  double value = 0.0;
};

// One symbol of a relation; role is "plain" and sign "any" when the document leaves them empty.
struct RelationSymbol {
  std::string name;
  std::string kind;
  std::string role;
  std::string sign;
  std::string desc;
  std::optional<SymbolDefault> default_;  // "default" (a keyword in C++)
};

// One solved form of a relation for one symbol.
struct RelationForm {
  std::vector<expr::ExprTree> variants;
  std::vector<expr::ExprTree> terms;
  std::vector<expr::ExprTree> bounded_terms;
  expr::ExprTree form;
  std::optional<expr::ExprTree> alt;
};

// An equation the engine solves for a chosen symbol; symbols follow the document's "order".
struct Relation {
  std::string key;
  std::string name;
  std::string equation;
  std::string lhs;
  std::vector<RelationSymbol> symbols;
  std::vector<std::string> assumptions;
  std::vector<std::string> requires_;  // "requires" (a keyword in C++)
  std::vector<std::string> excludes;
  std::vector<expr::ExprTree> residual_terms;
  std::vector<expr::ExprTree> residual_bounded;
  std::string family;
  std::vector<std::string> examples;
  TextMap<std::vector<RelationForm>> forms;
  bool dimensions_consistent = false;
};

// What a label phrase names: a quantity kind and a role.
struct Label {
  std::string kind;
  std::string role;
};

// The loaded pack. forms and terms stay unparsed JSON: only the question reader interprets them.
// The maps' iteration order is not defined and nothing may depend on it. native_compute is left
// empty by pack_load; the model builder fills it once, before the pack is shared.
struct Pack {
  std::string model;
  std::string distribution;
  std::string version;
  std::vector<Relation> relations;
  std::vector<Procedure> procedures;
  std::vector<json::JsonValue> forms;
  json::JsonValue terms;
  TextMap<Kind> kinds;
  TextMap<Label> labels;
  NativeFn native_compute;
};

// Reads the pack document (one JSON document). The first failure ends the load with its text; no
// partial Pack survives.
std::expected<Pack, std::string> pack_load(std::string_view text);

// The member's text when value is an object whose member `name` is a string, else "".
std::string json_string_field(const json::JsonValue& value, std::string_view name);
// The string elements of the member `name` in order when it is a list (others skipped), else empty.
std::vector<std::string> json_string_list(const json::JsonValue& value, std::string_view name);
// A list of expression nodes read in order (the first error wins); nullptr or a value that is not a
// list gives "expected a list".
std::expected<std::vector<expr::ExprTree>, std::string> pack_expr_list(const json::JsonValue* value);
// True when text equals `lower` (written in lower case) with only A-Z read as a-z: the case-blind
// match of the words "inf", "infinity" and "nan" in number texts, untouched by any locale.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower);
// [sign] (inf | infinity | nan | mantissa [exponent]), the mantissa holding at least one digit and at
// most one point: the strict number literal that defaults and typed numbers are checked against before
// the float reader gives the value (which alone would also take "_" between digits).
bool is_plain_float_literal(std::string_view text);

}  // namespace qv::pack
