// The ways the relation path names a symbol in its messages: summary, phrase, sign word and unit
// suffix. Shared by the path and the failure wording; not part of the engine's interface.
#pragma once

#include <string>
#include <string_view>

#include "pack/pack.hpp"

namespace qv::engine::detail {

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

}  // namespace qv::engine::detail
