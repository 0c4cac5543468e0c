// The operations a question may write on one of a capability's inputs, the one table of the ways
// people spell them, and the scan that finds them. The value reader reads an input as written, so
// a reading that took an input with an operation on it would answer for the input itself: each
// operation found is a doubt that names it and the input.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ask/tokens.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

enum class Operation { Power, Transpose, Inverse, Multiple, Negative };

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
};
std::vector<WrittenOperation> operations_on_inputs(const pack::Procedure& procedure, std::span<const Token> tokens);

}  // namespace qv::ask
