// The ways the relation path names a symbol: resolving a name a caller wrote, the unit of a kind,
// the sentence for each solver failure and, in detail, the summary, phrase, sign word and unit
// suffix that the path and the failure wording share (not part of the engine's interface).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/relation_solver.hpp"
#include "pack/pack.hpp"

namespace qv::engine {

// The symbol that `text` names: its name, "kind/role", its kind, a label of the pack or its
// description; none when no rule names exactly one symbol.
std::optional<std::string> relation_resolve_name(std::span<const pack::RelationSymbol> symbols, const pack::Pack& pack,
                                                 std::string_view text);

// The unit of the pack's kind, or "" when the pack lacks it ("number" has no special case here).
std::string relation_kind_unit(const pack::Pack& pack, std::string_view kind);

// num_format_sig of value to 4 digits, then a blank and unit when unit is not empty.
std::string format_value_with_unit(double value, std::string_view unit);

// The sentence that explains a solver failure; texts holds how each given value was written.
std::string relation_failure_detail(std::span<const pack::RelationSymbol> symbols, const pack::Pack& pack,
                                    const RelationFailure& failure, const pack::TextMap<std::string>& texts);

namespace detail {

// The text with every "_" replaced by a blank.
std::string underscores_to_blanks(std::string_view text);

// "name (kind role-part, unit)": the kind with blanks for "_", "/role" unless the role is "plain",
// and the kind's unit ("" when the pack lacks the kind).
std::string relation_symbol_summary(const pack::RelationSymbol& symbol, const pack::Pack& pack);

// The symbol's desc, or its kind with blanks for "_" when it has none.
std::string relation_phrase(const pack::RelationSymbol& symbol);

// "" for the unit texts "" and "1", else a blank and the unit.
std::string relation_unit_suffix(std::string_view unit);

// "zero or more", "greater than zero" or "valid", by the symbol's sign.
std::string_view relation_sign_word(std::string_view sign);

}  // namespace detail
}  // namespace qv::engine
