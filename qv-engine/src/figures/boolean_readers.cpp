// The assignment-list reader and the formula scanner. Both read single tokens and keep byte offsets
// into the caller's text, so that the truth-table figure can write other values into the very text
// the user entered.
#include "figures/boolean_readers.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }
// The white space of an assignment list: tab, line feed, form feed, carriage return and blank. The
// vertical tab is left out on purpose.
bool is_ascii_white(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_separator(char c) { return is_ascii_white(c) || c == ',' || c == ';'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_lower(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return ascii_lower(a) == b; });
}

constexpr std::array<std::string_view, 6> kValueWords = {"true", "false", "1", "0", "t", "f"};

// The words of a formula that are no variables; compared in lower case.
enum class WordKind { Operator, Constant };
struct FormulaWord {
  std::string_view word;
  WordKind kind;
};
constexpr std::array<FormulaWord, 11> kFormulaWords = {{
    {"or", WordKind::Operator},
    {"and", WordKind::Operator},
    {"not", WordKind::Operator},
    {"xor", WordKind::Operator},
    {"iff", WordKind::Operator},
    {"nor", WordKind::Operator},
    {"nand", WordKind::Operator},
    {"xnor", WordKind::Operator},
    {"implies", WordKind::Operator},
    {"true", WordKind::Constant},
    {"false", WordKind::Constant},
}};

// The one-character operator symbols; the ASCII arrows of two and three characters are read apart.
constexpr std::array<char32_t, 13> kOperatorSymbols = {
    U'!', U'&', U'^', U'|', U'~', U'\u00AC', U'\u2192', U'\u2194', U'\u21D2', U'\u21D4', U'\u2227', U'\u2228', U'\u2295',
};

}  // namespace

bool figures_assignment_value_true(std::string_view value) {
  return equals_lower(value, "true") || equals_lower(value, "1") || equals_lower(value, "t");
}

std::optional<std::vector<AssignmentPair>> figures_read_assignment(std::string_view text) {
  if (text.size() > kBooleanTextMaxBytes) return std::nullopt;
  std::vector<AssignmentPair> pairs;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (true) {
    while (i < n && is_separator(text[i])) ++i;
    if (i == n) break;
    if (!is_ascii_letter(text[i]) && text[i] != '_') return std::nullopt;
    const std::size_t name_start = i;
    while (i < n && is_name_char(text[i])) ++i;
    const std::string_view name = text.substr(name_start, i - name_start);
    while (i < n && is_ascii_white(text[i])) ++i;
    if (i == n || (text[i] != ':' && text[i] != '=')) return std::nullopt;
    ++i;
    while (i < n && is_ascii_white(text[i])) ++i;
    const std::size_t value_start = i;
    while (i < n && (is_ascii_letter(text[i]) || is_ascii_digit(text[i]))) ++i;
    const std::string_view value = text.substr(value_start, i - value_start);
    if (value.empty()) return std::nullopt;
    if (std::none_of(kValueWords.begin(), kValueWords.end(),
                     [&](std::string_view word) { return equals_lower(value, word); })) {
      return std::nullopt;
    }
    if (std::any_of(pairs.begin(), pairs.end(), [&](const AssignmentPair& pair) { return pair.name == name; })) {
      return std::nullopt;
    }
    if (pairs.size() == kBooleanVariablesMax) return std::nullopt;
    pairs.push_back(AssignmentPair{std::string(name), value_start, i});
  }
  if (pairs.empty()) return std::nullopt;
  return pairs;
}

std::optional<FormulaScan> figures_scan_formula(std::string_view text) {
  if (text.size() > kBooleanTextMaxBytes) return std::nullopt;
  FormulaScan scan;
  std::size_t operators = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '(' || c == ')') {
      ++i;
      continue;
    }
    if (is_ascii_letter(c) || c == '_') {
      const std::size_t start = i;
      while (i < n && is_name_char(text[i])) ++i;
      const std::string_view word = text.substr(start, i - start);
      const auto known = std::find_if(kFormulaWords.begin(), kFormulaWords.end(),
                                      [&](const FormulaWord& entry) { return equals_lower(word, entry.word); });
      if (known == kFormulaWords.end()) {
        scan.occurrences.push_back(VariableOccurrence{start, i, std::string(word)});
      } else if (known->kind == WordKind::Operator) {
        ++operators;
      }
      continue;
    }
    if (c == '0' || c == '1') {
      ++i;
      if (i < n && (text[i] == '.' || is_ascii_letter(text[i]) || is_ascii_digit(text[i]))) return std::nullopt;
      continue;
    }
    if (c == '-' || c == '=') {
      if (i + 1 >= n || text[i + 1] != '>') return std::nullopt;
      ++operators;
      i += 2;
      continue;
    }
    if (c == '<') {
      const std::string_view rest = text.substr(i);
      if (!rest.starts_with("<->") && !rest.starts_with("<=>")) return std::nullopt;
      ++operators;
      i += 3;
      continue;
    }
    const unicode::CodePoint point = unicode::unicode_decode(text.substr(i));
    i += point.length;
    if (unicode::unicode_is_white_space(point.value)) continue;
    if (std::find(kOperatorSymbols.begin(), kOperatorSymbols.end(), point.value) != kOperatorSymbols.end()) {
      ++operators;
      continue;
    }
    // Digits 2 to 9, the remaining ASCII punctuation and every other character: no formula.
    return std::nullopt;
  }
  for (const VariableOccurrence& occurrence : scan.occurrences) scan.variables.push_back(occurrence.name);
  // Byte order: std::string compares its characters as unsigned bytes, a prefix first.
  std::stable_sort(scan.variables.begin(), scan.variables.end());
  scan.variables.erase(std::unique(scan.variables.begin(), scan.variables.end()), scan.variables.end());
  if (operators == 0 || scan.variables.empty() || scan.variables.size() > kBooleanVariablesMax) return std::nullopt;
  return scan;
}

}  // namespace qv::figures
