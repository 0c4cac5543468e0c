// The member readers shared by the parts of the pack reader (not part of the module's interface).
// A member of the wrong JSON kind counts as absent everywhere; only the readers that return an
// expected can fail the load.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "pack/pack.hpp"

namespace qv::pack::detail {

template <typename T>
using Loaded = std::expected<T, std::string>;

// The member's boolean, or `otherwise` when it is absent or no JSON boolean.
bool json_bool_field(const json::JsonValue& value, std::string_view name, bool otherwise);

// An input bound: an integer literal in the signed 64-bit range keeps its decimal text, any other
// number is shown as its float repr; a non-finite number or a non-number gives no bound.
std::optional<InputLimit> read_input_limit(const json::JsonValue* value);

// A length bound: a number written as digits only that fits in 64 unsigned bits, else none.
std::optional<std::uint64_t> read_count(const json::JsonValue* value);

// A relation symbol's default "value": a number (0 unless its text is a finite float) or a string
// holding a float literal. relation_key names the relation in the "bad default" text.
Loaded<double> read_default_value(const json::JsonValue* value, std::string_view relation_key);

// An expression node, required: nullptr fails as a non-object does.
Loaded<expr::ExprTree> read_expr(const json::JsonValue* value);

// Reads one relation object.
Loaded<Relation> read_relation(const json::JsonValue& relation);

}  // namespace qv::pack::detail
