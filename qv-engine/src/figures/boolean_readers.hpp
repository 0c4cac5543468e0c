// The two readers that recognise boolean text inputs for the figures: an assignment of truth values
// to named variables ("A = 1, B = false") and a boolean formula ("(p and not q) -> r"). Neither
// evaluates anything: they only find the places a caller rewrites, and the capability itself stays
// the one evaluator of every formula.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::figures {

// One pair of an assignment list: the name as written and the byte span [value_start, value_end) of
// its value word ("true", "false", "1", "0", "t" or "f" in any letter case) in the scanned text.
struct AssignmentPair {
  std::string name;
  std::size_t value_start = 0;
  std::size_t value_end = 0;
};

// One place where a variable occurs in a formula: its byte span [start, end) and its name as written.
struct VariableOccurrence {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string name;
};

// A recognised formula: its 1 to 6 distinct variable names in byte order (A, B, a, b), and every
// occurrence in text order, repeated names included.
struct FormulaScan {
  std::vector<std::string> variables;
  std::vector<VariableOccurrence> occurrences;
};

// The longest text either reader looks at, in bytes, and the most variables they admit; together they
// bound a truth table at 64 rows, each one a re-solve.
inline constexpr std::size_t kBooleanTextMaxBytes = 400;
inline constexpr std::size_t kBooleanVariablesMax = 6;

// 1 to 6 pairs with distinct names (exact bytes, so a and A differ) in text order, separated by ASCII
// white space (vertical tab excepted), "," or ";"; none for any other text.
std::optional<std::vector<AssignmentPair>> figures_read_assignment(std::string_view text);

// Whether an assignment's value word means true: "true", "1" or "t" without regard to case.
bool figures_assignment_value_true(std::string_view value);

// A text made only of variables, operator words and symbols, the constants 0, 1, true and false,
// parentheses and white space, with at least one operator and 1 to 6 distinct variables; none
// otherwise. Single tokens only: no grammar, and parentheses need not balance.
std::optional<FormulaScan> figures_scan_formula(std::string_view text);

}  // namespace qv::figures
