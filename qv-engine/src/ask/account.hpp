// The account of a reading's tokens: one role per token, from the role table, the reading's
// inputs and the capability's words, and the run of words left over that the reading does not
// read, which the doubt quotes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ask/role_table.hpp"
#include "ask/tokens.hpp"

namespace qv::ask {

// How one token of the question is accounted for by a reading: its one role.
enum class TokenAccount : std::uint8_t {
  Leftover,    // a word of no table that nothing explains: beside an input, or in a run that changes
               // or points at something
  Chatter,     // a word of no table away from every input, in a run that changes nothing: neutral
  Neutral,     // a stop word, a courtesy word or a word that may stand anywhere ("the", "please")
  Capability,  // a word of the asked capability where it asks, or of its method after "using"
  Value,       // an input, its binding, a value, an own writing of the result
  Sign,        // any other sign: of the sentence, a quote, a parenthesis, a formula of the problem
  Operation,   // a change done to a value, or a word of another capability's result
  Change,      // the signal of a change or a condition ("then", "after", "unless")
  Pointer,     // a word that points back at an input or the result ("it", "that", "rows")
};

// What a reading explains of the question besides the neutral table: the tokens [from, to) of its
// inputs with their bindings and its own writings of the result, and the words of its capability;
// the words of its method, read after "using", "by", "with" or "via"; and the significant words of
// any capability, which name another result where this one's words do not stand; and the verbs
// that open the capability's own questions ("Invert", "Transpose"), which ask for its result.
struct AccountBasis {
  std::span<const std::pair<std::size_t, std::size_t>> values;
  std::function<bool(const Token&)> capability_word;
  const std::vector<bool>& courtesy;  // from courtesy_tokens
  std::function<bool(const Token&)> method_word = {};
  std::function<bool(const Token&)> other_word = {};
  std::function<bool(const Token&)> own_verb = {};
  // The classes of the question's tokens from its role pass, or none: then read here.
  std::span<const ClassBits> classes = {};
};
std::vector<TokenAccount> account_tokens(std::span<const Token> question, const AccountBasis& basis);

// The doubt that names what is not read: the run of the question from the first chatter,
// operation or change signal to the last one before its clause ends at a value or a sign, with
// the neutral words right before it and the words it points at right after it ("'Now square it'
// is not read"). None when everything is accounted for.
std::optional<std::string> leftover_doubt(std::span<const Token> question, std::span<const TokenAccount> account);
// The tokens [from, to) that doubt quotes.
std::optional<std::pair<std::size_t, std::size_t>> leftover_run(std::span<const Token> question,
                                                                std::span<const TokenAccount> account);

}  // namespace qv::ask
