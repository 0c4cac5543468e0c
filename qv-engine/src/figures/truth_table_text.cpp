// The texts of the truth-table figure's rows: bit strings, formulas with their variables replaced by
// constants, assignment lists with other values written in the style of the user's own, and the row
// an answer's satisfying assignment names.
#include <algorithm>

#include "coerce/input_value.hpp"
#include "figures/truth_table.hpp"

namespace qv::figures {
namespace {

// Plain range tests keep these helpers independent of the locale and leave bytes outside ASCII
// unchanged.
bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || is_ascii_upper(c); }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Counting k down to 1 and shifting by k - 1 avoids an unsigned index passing below zero. Value 6
// with 3 digits gives "110"; digits must not exceed 32, the width of the value.
std::string figures_bit_string(std::uint32_t value, std::size_t digits) {
  std::string bits;
  for (std::size_t k = digits; k > 0; --k) bits.push_back(((value >> (k - 1)) & 1u) != 0 ? '1' : '0');
  return bits;
}

// The occurrences must be in text order and must not overlap, because `at` marks the end of what
// has been consumed and start - at is unsigned. With variables a and b, row 2 and constants "1"
// and "0", "a & b" becomes "1 & 0".
std::string figures_substitute_variables(std::string_view text, std::span<const VariableOccurrence> occurrences,
                                         std::span<const std::string> variables, std::uint32_t row,
                                         std::string_view true_constant, std::string_view false_constant) {
  std::string out;
  std::size_t at = 0;
  for (const VariableOccurrence& occurrence : occurrences) {
    out.append(text.substr(at, occurrence.start - at));
    const auto found = std::find(variables.begin(), variables.end(), occurrence.name);
    const bool value = found != variables.end() &&
                       figures_row_bit(row, variables.size(), static_cast<std::size_t>(found - variables.begin()));
    out.append(value ? true_constant : false_constant);
    at = occurrence.end;
  }
  // Copies the tail after the last occurrence, or the whole text when there is none.
  out.append(text.substr(at));
  return out;
}

std::vector<std::string> figures_assignment_items(std::span<const std::string> variables, std::uint32_t row) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < variables.size(); ++i) {
    items.push_back(variables[i] + " = " + (figures_row_bit(row, variables.size(), i) ? "1" : "0"));
  }
  return items;
}

std::string figures_assignment_value_word(std::string_view old_value, bool value) {
  std::string word;
  // Digits are tested before the general one-character case, which would otherwise turn them into
  // letters.
  if (old_value.size() == 1 && (old_value[0] == '0' || old_value[0] == '1')) return value ? "1" : "0";
  if (old_value.size() == 1) {
    word = value ? "t" : "f";
  } else {
    word = value ? "true" : "false";
  }
  // A lone "T" passes this test and gives "F"; an empty old value passes it too, so its word comes
  // out in capitals.
  const bool all_upper = std::all_of(old_value.begin(), old_value.end(), is_ascii_upper);
  if (all_upper) {
    std::transform(word.begin(), word.end(), word.begin(), ascii_upper);
  } else if (!old_value.empty() && is_ascii_upper(old_value[0]) && is_ascii_letter(word[0])) {
    word[0] = ascii_upper(word[0]);
  }
  return word;
}

// The pair count serves as the variable count, so pairs must stand in variable order without gaps.
// For "a=1, b=True", row 1 gives "a=0, b=True" and row 2 "a=1, b=False".
std::string figures_rewrite_assignment(std::string_view text, std::span<const AssignmentPair> pairs,
                                       std::uint32_t row) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const AssignmentPair& pair = pairs[i];
    out.append(text.substr(at, pair.value_start - at));
    out.append(figures_assignment_value_word(text.substr(pair.value_start, pair.value_end - pair.value_start),
                                             figures_row_bit(row, pairs.size(), i)));
    at = pair.value_end;
  }
  out.append(text.substr(at));
  return out;
}

std::optional<std::uint32_t> figures_ring_row(const json::JsonValue& value, std::span<const std::string> variables) {
  if (!value.is_object()) return std::nullopt;
  const auto members = value.members();
  if (members.empty() || members.size() > variables.size()) return std::nullopt;
  // All members are checked before any bit is set, so one unknown key or unusable value rejects
  // the whole object.
  for (const json::JsonMember& member : members) {
    if (std::find(variables.begin(), variables.end(), member.key) == variables.end()) return std::nullopt;
    const bool finite_number =
        member.value.is_number() && coerce::json_number_finite(member.value.number_text()).has_value();
    if (!member.value.is_bool() && !finite_number) return std::nullopt;
  }
  std::uint32_t row = 0;
  const std::size_t n = variables.size();
  // Walking the variables makes the key order irrelevant, and a variable the object omits stays
  // false: for a, b, c the object {"a": true, "c": 1} gives binary 101, row 5.
  for (std::size_t i = 0; i < n; ++i) {
    const json::JsonValue* entry = value.find(variables[i]);
    bool bit = false;
    if (entry != nullptr) {
      if (entry->is_bool()) {
        bit = entry->as_bool();
      } else {
        // The dereference relies on the loop above, which has already returned for any non-boolean
        // member without a finite number.
        bit = *coerce::json_number_finite(entry->number_text()) != 0.0;
      }
    }
    // The inverse of figures_row_bit; both must use the same bit order.
    if (bit) row |= 1u << (n - 1 - i);
  }
  return row;
}

}  // namespace qv::figures
