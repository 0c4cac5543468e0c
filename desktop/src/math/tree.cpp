// Equation token trees: the shape check, the one-line plain text that stands in for typesetting,
// and the size check that lays that text out with the installed fonts.
//
// A node is a JSON array whose first element is its tag; the element counts below include the tag.
//   g 2 (an array of nodes)     i k n o p r t 2 (a string)     s 2 (a number, em)
//   ^ _ 3 (base, index)         ^_ 4 (base, subscript, superscript)     f 3 (numerator, denominator)
//   a 3 (accent name, body)     q 2 or 3 (radicand, or index and radicand)
//   L 4 (operator, lower limit or null, upper limit or null)
//   d 4 (each array element a node, the others delimiter texts)
//   m 4 or 5 (rows of nodes, left and right delimiter, optional alignment)
// Only these shapes are checked; the texts of operators, accents and delimiters are taken as given.
//
// The plain text keeps the leaves in order on one line: binary operators spaced and signs tight,
// scripts in their Unicode forms where every character has one (A², aᵢⱼ, ∑ᵢ₌₁ⁿ) and after ^ or _
// otherwise, a fraction as a/b (parenthesised parts of more than one term), √x, an accent as its
// name around the body ("bar(x)"), and a matrix as its delimiters around rows "a, b; c, d".
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "math/math.hpp"

namespace qv::math {
namespace {

using json::JsonValue;
using Check = std::expected<void, std::string>;

Check not_a_node(const JsonValue& value) { return std::unexpected("not a node: " + json::json_write(value)); }

Check unknown_node(std::string_view tag, std::size_t count) {
  return std::unexpected(fmt::format("unknown node {} with {} arguments", tag, count));
}

bool is_leaf_tag(std::string_view tag) {
  return tag == "i" || tag == "k" || tag == "n" || tag == "o" || tag == "p" || tag == "r" || tag == "t";
}

Check validate_node(const JsonValue& node);

Check validate_all(std::span<const JsonValue> nodes) {
  for (const JsonValue& node : nodes) {
    if (Check check = validate_node(node); !check) return check;
  }
  return {};
}

Check validate_optional(const JsonValue& node) { return node.is_null() ? Check{} : validate_node(node); }

Check validate_matrix_rows(const JsonValue& rows, std::string_view tag, std::size_t count) {
  if (!rows.is_array()) return unknown_node(tag, count);
  for (const JsonValue& row : rows.items()) {
    if (!row.is_array()) return unknown_node(tag, count);
    if (Check check = validate_all(row.items()); !check) return check;
  }
  return {};
}

Check validate_node(const JsonValue& node) {
  if (!node.is_array() || node.items().empty() || !node.items()[0].is_string()) return not_a_node(node);
  const std::span<const JsonValue> items = node.items();
  const std::string& tag = items[0].as_string();
  const std::size_t count = items.size();
  if (tag == "g" && count == 2 && items[1].is_array()) return validate_all(items[1].items());
  if (is_leaf_tag(tag) && count == 2 && items[1].is_string()) return {};
  if (tag == "s" && count == 2 && items[1].is_number()) return {};
  if ((tag == "^" || tag == "_" || tag == "f") && count == 3) return validate_all(items.subspan(1));
  if (tag == "^_" && count == 4) return validate_all(items.subspan(1));
  if (tag == "a" && count == 3) return validate_node(items[2]);
  if (tag == "q" && (count == 2 || count == 3)) return validate_all(items.subspan(1));
  if (tag == "L" && count == 4) {
    if (Check check = validate_optional(items[2]); !check) return check;
    return validate_optional(items[3]);
  }
  if (tag == "d" && count == 4) {
    for (const JsonValue& item : items.subspan(1)) {
      if (!item.is_array()) continue;
      if (Check check = validate_node(item); !check) return check;
    }
    return {};
  }
  if (tag == "m" && (count == 4 || count == 5)) return validate_matrix_rows(items[1], tag, count);
  return unknown_node(tag, count);
}

// Superscript and subscript forms of the characters that have one; an index made only of these is
// written with them (A², Aᵀ, aᵢⱼ), any other index after a caret or an underscore.
struct ScriptForm {
  std::string_view plain;
  std::string_view raised;
  std::string_view lowered;
};

constexpr ScriptForm kScriptForms[] = {
    {"0", "⁰", "₀"}, {"1", "¹", "₁"}, {"2", "²", "₂"}, {"3", "³", "₃"}, {"4", "⁴", "₄"}, {"5", "⁵", "₅"},
    {"6", "⁶", "₆"}, {"7", "⁷", "₇"}, {"8", "⁸", "₈"}, {"9", "⁹", "₉"}, {"+", "⁺", "₊"}, {"-", "⁻", "₋"},
    {"−", "⁻", "₋"}, {"=", "⁼", "₌"}, {"(", "⁽", "₍"}, {")", "⁾", "₎"},
    {"a", "ᵃ", "ₐ"}, {"b", "ᵇ", ""},  {"c", "ᶜ", ""},  {"d", "ᵈ", ""},  {"e", "ᵉ", "ₑ"}, {"f", "ᶠ", ""},
    {"g", "ᵍ", ""},  {"h", "ʰ", "ₕ"}, {"i", "ⁱ", "ᵢ"}, {"j", "ʲ", "ⱼ"}, {"k", "ᵏ", "ₖ"}, {"l", "ˡ", "ₗ"},
    {"m", "ᵐ", "ₘ"}, {"n", "ⁿ", "ₙ"}, {"o", "ᵒ", "ₒ"}, {"p", "ᵖ", "ₚ"}, {"r", "ʳ", "ᵣ"}, {"s", "ˢ", "ₛ"},
    {"t", "ᵗ", "ₜ"}, {"u", "ᵘ", "ᵤ"}, {"v", "ᵛ", "ᵥ"}, {"w", "ʷ", ""},  {"x", "ˣ", "ₓ"}, {"y", "ʸ", ""},
    {"z", "ᶻ", ""},  {"A", "ᴬ", ""},  {"B", "ᴮ", ""},  {"H", "ᴴ", ""},  {"N", "ᴺ", ""},  {"T", "ᵀ", ""},
};

// The length of the UTF-8 sequence that starts with lead (1 for a stray continuation byte).
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string script(std::string_view spaced, bool raised) {
  // Operators inside an index are spaced like those on the line; a script is written tight.
  std::string index;
  for (const char c : spaced) {
    if (c != ' ') index += c;
  }
  if (index.empty()) return {};
  std::string converted;
  for (std::size_t at = 0; at < index.size();) {
    const std::size_t length = std::min(utf8_length(static_cast<unsigned char>(index[at])), index.size() - at);
    const std::string_view character = std::string_view(index).substr(at, length);
    std::string_view form;
    for (const ScriptForm& entry : kScriptForms) {
      if (entry.plain == character) form = raised ? entry.raised : entry.lowered;
    }
    if (form.empty()) {
      const std::string mark = raised ? "^" : "_";
      return index.size() == length ? mark + index : mark + "(" + index + ")";
    }
    converted += form;
    at += length;
  }
  return converted;
}

// A fraction's part or a radicand keeps its reading when it is more than one term.
std::string grouped(const std::string& text) {
  return text.find_first_of(" +-=/") == std::string::npos && text.find("−") == std::string::npos
             ? text
             : "(" + text + ")";
}

// Operator, accent and delimiter texts are not part of the shape check: anything else reads as "".
std::string string_of(const JsonValue& value) { return value.is_string() ? value.as_string() : std::string(); }

void append_text(const JsonValue& node, std::string& out);

std::string text_of(const JsonValue& node) {
  std::string out;
  append_text(node, out);
  return out;
}

void append_text(const JsonValue& node, std::string& out) {
  if (!node.is_array() || node.items().empty()) return;
  const std::span<const JsonValue> items = node.items();
  const std::string& tag = items[0].as_string();
  if (tag == "o") {
    // An operator that opens a group or follows another mark is a sign: −1, (−1), = −x.
    const std::size_t last = out.find_last_not_of(' ');
    const bool sign = last == std::string::npos || std::string_view("([{,;=").find(out[last]) != std::string_view::npos;
    out += sign ? string_of(items[1]) : " " + string_of(items[1]) + " ";
  } else if (tag == "p") {
    const std::string& mark = string_of(items[1]);
    out += mark == "," || mark == ";" || mark == ":" ? mark + " " : mark;
  } else if (is_leaf_tag(tag)) {
    out += string_of(items[1]);
  } else if (tag == "s") {
    out += " ";
  } else if (tag == "g") {
    for (const JsonValue& child : items[1].items()) append_text(child, out);
  } else if (tag == "^" || tag == "_") {
    out += text_of(items[1]) + script(text_of(items[2]), tag == "^");
  } else if (tag == "^_") {
    out += text_of(items[1]) + script(text_of(items[2]), false) + script(text_of(items[3]), true);
  } else if (tag == "f") {
    out += grouped(text_of(items[1])) + "/" + grouped(text_of(items[2]));
  } else if (tag == "a") {
    out += string_of(items[1]) + "(" + text_of(items[2]) + ")";
  } else if (tag == "q") {
    if (items.size() == 3) out += script(text_of(items[1]), true);
    out += "√" + grouped(text_of(items.back()));
  } else if (tag == "L") {
    out += string_of(items[1]) + script(text_of(items[2]), false) + script(text_of(items[3]), true) + " ";
  } else if (tag == "d") {
    for (const JsonValue& item : items.subspan(1)) out += item.is_array() ? text_of(item) : string_of(item);
  } else if (tag == "m") {
    out += string_of(items[2]);
    const std::span<const JsonValue> rows = items[1].items();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r > 0) out += "; ";
      const std::span<const JsonValue> cells = rows[r].items();
      for (std::size_t c = 0; c < cells.size(); ++c) out += (c > 0 ? ", " : "") + text_of(cells[c]);
    }
    out += string_of(items[3]);
  }
}

// Runs of spaces from neighbouring operators and spacers become one; the ends are trimmed.
std::string collapse_spaces(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::expected<void, std::string> math_validate_tree(const json::JsonValue& tree) { return validate_node(tree); }

std::string math_plain_text(const json::JsonValue& tree) {
  // The walk trusts the shapes the check accepts; any other value has no text.
  if (!math_validate_tree(tree)) return {};
  return collapse_spaces(text_of(tree));
}

std::expected<EquationSize, std::string> math_check_equation(const json::JsonValue& tree, float size) {
  if (Check valid = math_validate_tree(tree); !valid) return std::unexpected(valid.error());
  if (ImGui::GetCurrentContext() == nullptr) return std::unexpected(std::string("no GUI context to lay out in"));
  const ImFont* font = math_font(FontFamily::Proportional, size);
  if (font == nullptr || !font->IsLoaded()) return std::unexpected(std::string("no fonts installed to lay out with"));
  const std::string text = math_plain_text(tree);
  // CalcTextSizeA scales the font's metrics to the size asked for, so any size lays out exactly.
  const float to_size = size / font->FontSize;
  EquationSize extent;
  extent.width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  extent.height = font->Ascent * to_size;
  extent.depth = -font->Descent * to_size;
  if (!std::isfinite(extent.width) || !std::isfinite(extent.height) || !std::isfinite(extent.depth) ||
      !(extent.width > 0.0f)) {
    return std::unexpected(fmt::format("empty or not finite: {} x {}+{}", extent.width, extent.height, extent.depth));
  }
  return extent;
}

}  // namespace qv::math
