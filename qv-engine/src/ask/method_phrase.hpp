// The closing method phrase of a question ("using Gaussian elimination", "by row reduction"): the
// named methods, and how such a phrase stands to one capability.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ask/index.hpp"
#include "ask/tokens.hpp"

namespace qv::ask {

enum class MethodFit : std::uint8_t {
  Own,    // the capability's method words or a named method: how to compute what is asked
  Other,  // words of another capability's name: that capability's method ("the power method")
  None,   // anything else, which may change the values ("using twice the matrix")
};

// How the phrase (its lead word first: "using", "by", "via", "through") stands to the capability
// of `own` (none: no capability's words are its own).
MethodFit method_phrase_fit(const QuestionIndex& index, const CapabilityEntry* own, std::span<const Token> phrase);

// Whether the phrase says a word of the capability's name ("the power method" of power
// iteration).
bool method_phrase_names(const CapabilityEntry& entry, std::span<const Token> phrase);

// Tokens as the question writes them, with their blanks: "the power method".
std::string written_text(std::span<const Token> tokens);

}  // namespace qv::ask
