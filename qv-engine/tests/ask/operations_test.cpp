// The operation scan: which spelling on which input gives which doubt, which tokens it takes from
// the values, and when the capability whose name is the operation reads it as its own question.
#include "ask/operations.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::ask {
namespace operations_test {
namespace {

pack::Procedure procedure_named(std::string name) {
  pack::Procedure procedure;
  procedure.name = std::move(name);
  for (const char* symbol : {"A", "v"}) {
    pack::InputDecl input;
    input.symbol = symbol;
    input.type = symbol == std::string("A") ? "matrix" : "vector";
    procedure.inputs.push_back(std::move(input));
  }
  pack::InputDecl k;
  k.symbol = "k";
  k.type = "number";
  procedure.inputs.push_back(std::move(k));
  return procedure;
}

struct Case {
  const char* question;
  const char* doubt;                 // the first doubt; nullptr: none
  std::vector<std::size_t> written;  // the tokens the first operation writes
};

void expect_scan(const pack::Procedure& procedure, const Case& c) {
  const Tokens tokens = tokenize(c.question);
  const std::vector<WrittenOperation> found = operations_on_inputs(procedure, tokens).operations;
  if (c.doubt == nullptr) {
    EXPECT_TRUE(found.empty()) << c.question << ": " << (found.empty() ? "" : found.front().doubt);
    return;
  }
  ASSERT_FALSE(found.empty()) << c.question;
  EXPECT_EQ(found.front().doubt, c.doubt) << c.question;
  EXPECT_EQ(found.front().tokens, c.written) << c.question;
}

TEST(OperationsOnInputs, EachSpellingOnEachKindOfInput) {
  const pack::Procedure trace = procedure_named("Trace of a square matrix");
  const Case cases[] = {
      // Marks glued to a symbol, to a list, and to a vector in angle brackets.
      {"the trace of A' for A = [[1, 2], [3, 4]]", "the transpose of A is not read", {4}},
      {"the trace of A² for A = [[1, 2], [3, 4]]", "a power of A is not read", {}},
      {"the trace of Aᵀ for A = [[1, 2], [3, 4]]", "the transpose of A is not read", {}},
      {"the trace of A⁻¹ for A = [[1, 2], [3, 4]]", "the inverse of A is not read", {4, 5}},
      {"the trace of [[1, 2], [3, 4]]³", "a power of [[1, 2], [3, 4]] is not read", {4}},
      {"the norm of <3, 4>ᵀ", "the transpose of <3, 4> is not read", {4}},
      {"the norm of ⟨3, 4⟩⁻²", "a power of ⟨3, 4⟩ is not read", {4, 5}},
      // An exponent, blanks around it or not, and words after the input.
      {"the trace of A^-1", "the inverse of A is not read", {4, 5, 6}},
      {"the trace of A ^ {-1}", "the inverse of A is not read", {4, 5, 6, 7}},
      {"the trace of A**3", "a power of A is not read", {4, 5, 6}},
      {"the trace of A^(2)", "a power of A is not read", {4, 5, 6, 7}},
      {"the trace of A^{T}", "the transpose of A is not read", {4, 5, 6, 7}},
      {"the trace of A inverse", "the inverse of A is not read", {4}},
      {"the trace of A-inverse", "the inverse of A is not read", {}},
      {"the trace of [[1, 2], [3, 4]]-transposed", "the transpose of [[1, 2], [3, 4]] is not read", {4, 5}},
      {"the trace of A to the power of 3", "a power of A is not read", {4, 5, 6, 7, 8}},
      {"the trace of A raised to the 3rd power", "a power of A is not read", {4, 5, 6, 7, 8, 9}},
      {"the trace of A times A", "a power of A is not read", {4, 5}},
      {"the norm of (3, 4) cubed", "a power of (3, 4) is not read", {4}},
      // A sign, a factor or words before the input.
      {"the norm of -<3, 4>", "the negative of <3, 4> is not read", {3}},
      {"the trace of 2A", "a multiple of A is not read", {3}},
      {"the trace of 2 A", "a multiple of A is not read", {3}},
      {"the trace of twice the matrix A", "a multiple of A is not read", {3}},
      {"the trace of 3 times A", "a multiple of A is not read", {3, 4}},
      {"the trace of the square of the matrix A", "a power of A is not read", {4, 5}},
      {"is the inverse of A symmetric", "the inverse of A is not read", {2, 3}},
      {"the trace of A = 2 [[1, 2], [3, 4]]", "a multiple of [[1, 2], [3, 4]] is not read", {5}},
      // No operation of the table: a difference, a quoted symbol, a value of another input, a
      // name, an article. What the table does not read is still written on the input, unless it
      // is neutral.
      {"the trace of B - A", "what is written on A is not read", {}},
      {"the trace of 'A' for A = [[1, 2], [3, 4]]", nullptr, {}},
      {"k = 3 A = [[1, 2], [3, 4]]", nullptr, {}},
      {"k = 3 [[1, 2], [3, 4]]", nullptr, {}},
      {"v = 1, 2 [3, 4]", "what is written on [3, 4] is not read", {}},
      {"the Moore-Penrose inverse of A", "what is written on A is not read", {}},
      {"the trace of a squared matrix", nullptr, {}},
      {"the trace of x^2", nullptr, {}},
  };
  for (const Case& c : cases) expect_scan(trace, c);
}

// The capability whose name is the operation reads one of it as its question, whichever way it is
// written; twice on one input, inside another asked result, or after the operation's own name, it
// is not read.
TEST(OperationsOnInputs, TheOperationsOwnCapabilityReadsItOnce) {
  const pack::Procedure inverse = procedure_named("Inverse of a square matrix");
  const pack::Procedure power = procedure_named("Power of a square matrix");
  const pack::Procedure scalar = procedure_named("Scalar multiple of a matrix");
  const struct {
    const pack::Procedure& procedure;
    Case c;
  } cases[] = {
      {inverse, {"What is A^-1?", nullptr, {}}},
      {inverse, {"the inverse A^-1 of A", nullptr, {}}},
      {inverse, {"find the inverse of A", nullptr, {}}},
      {inverse, {"find the matrix A inverse", nullptr, {}}},
      {inverse, {"the inverse of A⁻¹", "the inverse of A is not read", {1, 2}}},
      {inverse, {"the inverse of the matrix A inverse", "the inverse of A is not read", {1, 2}}},
      {inverse, {"the trace of the inverse of A", "the inverse of A is not read", {4, 5}}},
      {inverse, {"invert the matrix -A", "the negative of A is not read", {3}}},
      {power, {"A to the power 4", nullptr, {}}},
      {power, {"the square of A", nullptr, {}}},
      {power, {"A^2 to the power 4", "a power of A is not read", {1, 2}}},
      {scalar, {"3 times A", nullptr, {}}},
      {scalar, {"2.5 times the matrix 2A", "a multiple of A is not read", {4}}},
  };
  for (const auto& c : cases) expect_scan(c.procedure, c.c);
}

// Every row of the table reads its own text written on an input.
TEST(OperationsOnInputs, EveryRowReadsItsOwnText) {
  const pack::Procedure trace = procedure_named("Trace of a square matrix");
  for (const OperationSpelling& spelling : operation_spellings()) {
    std::string text(spelling.written);
    for (const auto& [from, to] : {std::pair{"#th", "3rd"}, std::pair{"#", "2"}, std::pair{"ⁿ", "²"}, std::pair{"@", "A"}})
      for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, std::string(from).size(), to);
    const bool marks = spelling.place == SpellingPlace::Marks;
    const bool before = spelling.place == SpellingPlace::Before || spelling.place == SpellingPlace::GluedBefore;
    const std::string blank = spelling.place == SpellingPlace::Before && text != "-" ? " " : "";
    const std::string question = "the trace of " + (before ? text + blank + "A" : "A" + std::string(marks ? "" : " ") + text);
    EXPECT_FALSE(operations_on_inputs(trace, tokenize(question)).operations.empty()) << question;
  }
}

}  // namespace
}  // namespace operations_test
}  // namespace qv::ask
