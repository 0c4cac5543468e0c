// The operations a question may write on one of a capability's inputs, the one table of the ways
// people spell them, and the scan that reads what stands around every input. The value reader
// reads an input as written, so a reading that took an input with anything written on it would
// answer for the input itself: whatever is not accounted for is a doubt that names the input. The
// table is defined in operation_spellings.cpp, the scan in operation_scan.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/index.hpp"
#include "ask/role_table.hpp"
#include "ask/tokens.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

// Count is no operation: it is the number of them, which sizes the tables kept per operation.
enum class Operation { Power, Transpose, Inverse, Multiple, Negative, Count };

// Where a spelling stands against the input it operates on.
enum class SpellingPlace {
  Marks,        // right after the input, every mark glued to it: "A'", "Aᵀ", "[...]²", "A⁻¹"
  After,        // after the input, with or without a blank, a word also after a hyphen: "A^2",
                // "A ^ 2", "A inverse", "A-inverse", "A to the power 3"
  GluedBefore,  // right before the input, with no blank: "2A"
  Before,       // before the input, and a spelling that ends in a word also before "the matrix" or
                // "a vector": "-A", "3 A", "twice A", "square of the matrix A"
};

// What must hold around a spelling besides its own tokens.
enum class SpellingGuard {
  None,
  NotAQuote,       // "'A'" quotes the symbol: its closing mark is no transpose
  NotADifference,  // "B - A": a sign after a value is a difference
  NotAnExponent,   // the 2 of "x^2A" is an exponent
  AFactor,         // "3 A": the number is no entry of a list and no value of another input
                   // ("k = 3 A = ..."), and the input after it is not being given a value
};

// One way of writing an operation: the text as a question writes it, read by the question's own
// tokeniser, where "#" stands for any number (also signed; "#th" for an ordinal such as "3rd"),
// "ⁿ" for superscript digits and "@" for the input written again ("A times A"). A spelling that
// ends in "of" names the operation in words ("the square of A").
struct OperationSpelling {
  SpellingPlace place;
  std::string_view written;
  Operation operation;
  SpellingGuard guard = SpellingGuard::None;
};

// Every spelling, in the order they are tried: at each place around an input the first that
// matches is the one read.
std::span<const OperationSpelling> operation_spellings();

// An operation the question writes on one of the capability's inputs that the capability does not
// read as its own question: the doubt that names it ("the inverse of A is not read"), and the
// tokens that write it, which are no values.
struct WrittenOperation {
  std::string doubt;
  std::vector<std::size_t> tokens;
  // The symbol's input, when the doubt names a symbol the table does not read an operation on:
  // it stands only where that input is read ("what is A + B?" reads no value of A).
  std::string input = {};
};

// A value written in an own writing of the result where the writing has an input's symbol: the
// question token and the input it gives ("[[2, 1], [1, 1]]^5" gives k = 5 to "A^k").
struct SlotValue {
  std::size_t token;
  std::string symbol;
};

// What the question writes on the capability's inputs. An input is read as written only where all
// that stands next to it is accounted for: neutral words and signs, the capability's own writing
// of its result ("A^-1" for the inverse, "A + B" for the sum), or an operation the capability
// reads as its question. Anything else is a doubt that names the input, in the table's words where
// the table knows the operation. The operations come first, in the order found; `own` holds the
// numbers of the capability's own operations, which are no values either, and `writings` the
// first and last token of each own writing of the result with its input ("A^-1", "Aᵀ"), and
// `slots` the values such a writing gives its inputs.
struct WrittenOnInputs {
  std::vector<WrittenOperation> operations;
  std::vector<std::size_t> own;
  std::vector<std::pair<std::size_t, std::size_t>> writings;
  std::vector<SlotValue> slots = {};
  // Per question token, whether it says nothing of what is asked: a courtesy phrase, or a Markdown
  // mark around an input. The checks on what the question asks do not see these.
  std::vector<bool> unsaid = {};
  // The question tokens [from, to) of each input with what stands on it that the capability
  // reads, for the account of the rest of the question; and whether the question states a list.
  std::vector<std::pair<std::size_t, std::size_t>> accounted = {};
  bool stated = false;
  // Per question token, whether it is a courtesy phrase of the closed table.
  std::vector<bool> courtesy = {};
};
// The capability's words are its profile in the index, or without one its own texts; the roles are
// the question's role pass, or none to make it here.
WrittenOnInputs operations_on_inputs(const pack::Procedure& procedure, std::span<const Token> tokens,
                                     const CapabilityEntry* entry = nullptr, const QuestionRoles* roles = nullptr);

}  // namespace qv::ask
