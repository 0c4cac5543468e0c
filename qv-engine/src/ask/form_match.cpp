// Matching a question against one documented form token for token, producing the values of slot
// references, and comparing read values with documented ones.
#include <algorithm>
#include <cmath>
#include <map>

#include "ask/forms.hpp"
#include "ask/role_table.hpp"
#include "ask/text_ops.hpp"
#include "num/parse_float.hpp"
#include "unicode/unicode.hpp"
#include "units/units.hpp"

namespace qv::ask {

namespace {

std::string text_without_whitespace(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const unicode::CodePoint cp = unicode::unicode_decode(text);
    if (!unicode::unicode_is_white_space(cp.value)) out.append(text.substr(0, cp.length));
    text.remove_prefix(cp.length);
  }
  return out;
}

// A finite number as an input: an Int when asked for one and it is whole and at most 9e15.
std::optional<engine::InputValue> number_input(double x, bool integer) {
  if (!std::isfinite(x)) return std::nullopt;
  if (!integer) return engine::InputValue(x);
  if (x != std::trunc(x) || std::fabs(x) > 9e15) return std::nullopt;
  return engine::InputValue(static_cast<std::int64_t>(x));
}

// The list the question writes, in the style of the documented text: bracketed like
// "[[1, 2], [3, 4]]", or bare like "1, 2; 3, 4" and "1, 2". The question's own text is not handed
// on: cut to its inside, a matrix "[[1, 2], [3, 4]]" would become "[1, 2], [3, 4]", and a matrix
// text "[1 2; 3 4]" keeps brackets no input reader takes.
std::string list_text(const json::JsonValue& list, bool brackets) {
  const auto row = [](const json::JsonValue& items) {
    std::string text;
    for (const json::JsonValue& item : items.items())
      text += (text.empty() ? "" : ", ") + (item.is_number() ? std::string(item.number_text()) : json::json_write(item));
    return text;
  };
  const bool nested = !list.items().empty() && list.items()[0].is_array();
  std::string text;
  if (!nested) return brackets ? "[" + row(list) + "]" : row(list);
  for (const json::JsonValue& items : list.items())
    text += (text.empty() ? "" : (brackets ? ", " : "; ")) + (brackets ? "[" + row(items) + "]" : row(items));
  return brackets ? "[" + text + "]" : text;
}

// The numbers of a group as texts, when it reads as a flat list of numbers.
std::optional<std::vector<std::string>> group_numbers(const Token& token) {
  const auto list = read_group_value(token.text);
  if (!list || list->items().empty()) return std::nullopt;
  std::vector<std::string> numbers;
  for (const json::JsonValue& item : list->items()) {
    if (!item.is_number()) return std::nullopt;
    numbers.emplace_back(item.number_text());
  }
  return numbers;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? std::string(separator) : "") + parts[i];
  return text;
}

std::optional<engine::InputValue> spread_value(const SlotReference& slot, std::span<const Token> tokens) {
  std::vector<std::size_t> positions = {slot.token};
  positions.insert(positions.end(), slot.spread.begin(), slot.spread.end());
  std::vector<std::string> parts;
  for (std::size_t t : positions) {
    auto numbers = group_numbers(tokens[t]);
    if (!numbers) return std::nullopt;
    if (const auto* column = std::get_if<SpreadColumn>(&slot.reading)) {
      if (numbers->size() <= column->element) return std::nullopt;
      parts.push_back((*numbers)[column->element]);
    } else {
      parts.push_back(joined(*numbers, ", "));
    }
  }
  return engine::InputValue(joined(parts, std::holds_alternative<SpreadColumn>(slot.reading) ? ", " : "; "));
}

// The polynomial written over the slot's tokens, as the text of its coefficients; it must end
// where the form's does, so that no token of the slot is left unread.
std::optional<engine::InputValue> polynomial_value(const SlotReference& slot, const Polynomial& reading,
                                                   std::span<const Token> tokens) {
  const auto polynomial = read_written_polynomial(tokens, slot.token, reading.variable);
  if (!polynomial || polynomial->span != slot.spread.size() + 1) return std::nullopt;
  std::vector<std::string> parts;
  for (double c : polynomial->coefficients) parts.emplace_back(json_float(c == 0.0 ? 0.0 : c).number_text());
  return engine::InputValue(joined(parts, ", "));
}

std::optional<engine::InputValue> slot_value(const SlotReference& slot, std::span<const Token> tokens, const Token& f) {
  if (std::holds_alternative<SpreadRows>(slot.reading) || std::holds_alternative<SpreadColumn>(slot.reading))
    return spread_value(slot, tokens);
  if (const auto* polynomial = std::get_if<Polynomial>(&slot.reading)) return polynomial_value(slot, *polynomial, tokens);
  const Token& q = tokens[slot.token];
  return std::visit(
      [&](const auto& reading) -> std::optional<engine::InputValue> {
        using R = std::decay_t<decltype(reading)>;
        if constexpr (std::is_same_v<R, PlainNumber>) {
          return number_input(reading.negate ? -q.number : q.number, reading.integer);
        } else if constexpr (std::is_same_v<R, Percent>) {
          return engine::InputValue(q.number / 100.0);
        } else if constexpr (std::is_same_v<R, TextWithUnit>) {
          std::string text = q.text;
          if (reading.negate) {
            text.erase(0, text.find_first_not_of('+'));
            text.insert(0, "-");
          }
          for (std::size_t at; (at = text.find("--")) != std::string::npos;) text.erase(at, 2);
          if (!reading.unit.empty()) text += " " + reading.unit;
          return engine::InputValue(std::move(text));
        } else if constexpr (std::is_same_v<R, NumberWithUnit>) {
          auto unit = units::units_parse(reading.unit);
          if (!unit) return std::nullopt;
          return engine::InputValue(unit->scale * q.number + unit->offset);
        } else if constexpr (std::is_same_v<R, ListElement>) {
          const auto list = read_group_value(q.text);
          if (!list || list->items().size() <= reading.element) return std::nullopt;
          const json::JsonValue& element = list->items()[reading.element];
          if (!element.is_number()) return std::nullopt;
          return number_input(json_number_value(element), reading.integer);
        } else if constexpr (std::is_same_v<R, SpreadRows> || std::is_same_v<R, SpreadColumn> ||
                             std::is_same_v<R, Polynomial>) {
          return std::nullopt;
        } else {
          const auto list = read_group_value(q.text);
          const auto form_list = read_group_value(f.text);
          if (!list || !form_list || list_depth(*list) != list_depth(*form_list)) return std::nullopt;
          if constexpr (std::is_same_v<R, WholeList>) {
            return engine::InputValue(*list);
          } else {
            return engine::InputValue(list_text(*list, reading.brackets));
          }
        }
      },
      slot.reading);
}

bool slot_position_matches(std::span<const SlotReference* const> slots, const Token& f, const Token& q) {
  if (f.kind != q.kind) return false;
  std::vector<std::size_t> read_elements;
  for (const SlotReference* slot : slots) {
    const std::optional<std::size_t> element = reading_element(slot->reading);
    if (!element) return true;
    read_elements.push_back(*element);
  }
  const auto fl = read_group_value(f.text);
  const auto ql = read_group_value(q.text);
  if (!fl || !ql || fl->items().size() != ql->items().size()) return false;
  for (std::size_t i = 0; i < ql->items().size(); ++i) {
    if (!ql->items()[i].is_number()) return false;
    if (std::ranges::find(read_elements, i) == read_elements.end() && !values_equal(fl->items()[i], ql->items()[i]))
      return false;
  }
  return true;
}

// The tokens inside a group, its brackets read as blanks: "[1 2; 3 4]" and "[12; 3 4]" are alike
// once the blanks are gone, but not number for number.
Tokens group_inside_tokens(std::string_view text) {
  std::string blanked(text);
  for (char& c : blanked)
    if (c == '[' || c == ']' || c == '(' || c == ')') c = ' ';
  return tokenize(blanked);
}

bool plain_position_matches(const DocumentedForm& form, std::size_t i, const Token& f, const Token& q) {
  if (form.unit_mask[i] != 0 || looks_like_symbol(f) || looks_like_symbol(q)) return f.text == q.text;
  if (f.kind == q.kind && f.lower == q.lower) return true;
  if (f.kind != TokenKind::Group || q.kind != TokenKind::Group) return false;
  const std::string question = angle_list_in_brackets(q.lower);
  if (text_without_whitespace(f.lower) != text_without_whitespace(question)) return false;
  // The same characters with other blanks may write other numbers: "[12; 3 4]" is not the form's
  // "[1 2; 3 4]", so the numbers between the blanks must be the same too.
  const Tokens a = group_inside_tokens(f.lower), b = group_inside_tokens(question);
  return std::ranges::equal(a, b, [](const Token& x, const Token& y) { return x.kind == y.kind && x.text == y.text; });
}

// Whether a symbol is bound right after `at`: "A = ...".
bool binding_after(std::span<const Token> tokens, std::size_t at) {
  return at + 2 < tokens.size() && tokens[at + 1].is_word() && tokens[at + 2].is_symbol("=");
}

// The form's word that leads its bindings ("for A = ...") and the question's ("where A = ...")
// are one another's: which of them a question writes says nothing of the values.
bool binding_leads_alike(std::span<const Token> form, std::span<const Token> question, std::size_t at, std::size_t q) {
  return form[at].is_word() && question[q].is_word() && word_in_class(form[at].lower, WordClass::BindingLead) &&
         word_in_class(question[q].lower, WordClass::BindingLead) && binding_after(form, at) &&
         binding_after(question, q) && form[at + 1].text == question[q + 1].text;
}

constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);

// Where the form's tokens stand in the question. Each stands at its own place, except a run of
// groups that a spread slot reads ("the points (0, 0), (1, 1), (2, 0)"): the question may write
// it with another number of groups, which asks the same about other points, and the form's tokens
// past the run stand shifted by the difference.
struct Placement {
  std::size_t run_from = kNoRun, run_to = kNoRun;  // the form's run [run_from, run_to)
  std::vector<std::size_t> groups = {};           // the question's groups in its place
  std::ptrdiff_t shift = 0;

  bool in_run(std::size_t i) const { return run_from != kNoRun && i >= run_from && i < run_to; }
  // The form's own groups of the run, as its spread slots hold them.
  static std::vector<std::size_t> form_groups(std::span<const SlotReference* const> run_slots) {
    std::vector<std::size_t> own = {run_slots.front()->token};
    own.insert(own.end(), run_slots.front()->spread.begin(), run_slots.front()->spread.end());
    return own;
  }
  std::size_t at(std::size_t i) const { return i < run_from ? i : static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + shift); }

  // The slot as it reads the question: a spread slot on the question's groups.
  SlotReference on_question(const SlotReference& slot) const {
    if (in_run(slot.token))
      return {slot.reading, groups.front(), std::vector<std::size_t>(groups.begin() + 1, groups.end())};
    SlotReference placed = slot;
    placed.token = at(slot.token);
    for (std::size_t& t : placed.spread) t = at(t);
    return placed;
  }
};

// The groups of a run that starts at `from`, each joined to the next by one or two commas or
// "and"s, as the form's own run was found.
std::vector<std::size_t> group_run(std::span<const Token> tokens, std::size_t from) {
  std::vector<std::size_t> run;
  for (std::size_t at = from; at < tokens.size() && tokens[at].kind == TokenKind::Group;) {
    run.push_back(at);
    std::size_t next = at + 1;
    while (next < tokens.size() && next - at <= 2 && (tokens[next].is_symbol(",") || tokens[next].lower == "and")) ++next;
    if (next == at + 1) break;
    at = next;
  }
  return run;
}

// Whether the slots on a run read every element of each of its groups: whole rows, or one column
// for each element of the form's group.
bool reads_whole_groups(std::span<const SlotReference* const> run_slots, const Token& group) {
  std::vector<std::size_t> columns;
  for (const SlotReference* slot : run_slots) {
    const std::optional<std::size_t> element = reading_element(slot->reading);
    if (!element) return std::holds_alternative<SpreadRows>(slot->reading);
    if (std::ranges::find(columns, *element) == columns.end()) columns.push_back(*element);
  }
  const auto list = read_group_value(group.text);
  return list && list->items().size() == columns.size();
}

std::optional<Placement> placement_of(const DocumentedForm& form, std::span<const Token> tokens) {
  Placement placement;
  for (const DocumentedInput& input : form.inputs) {
    const auto* slot = std::get_if<SlotReference>(&input.expected);
    // A polynomial's slot spans its tokens, no run of groups.
    if (slot == nullptr || slot->spread.empty() || std::holds_alternative<Polynomial>(slot->reading)) continue;
    const std::size_t to = slot->spread.back() + 1;
    // Two runs, or one run read otherwise by two slots, keep every token at its place.
    if (placement.run_from != kNoRun && (placement.run_from != slot->token || placement.run_to != to)) {
      placement = Placement{};
      break;
    }
    placement.run_from = slot->token;
    placement.run_to = to;
  }
  // So does a slot of one group inside the run.
  for (const DocumentedInput& input : form.inputs)
    if (const auto* slot = std::get_if<SlotReference>(&input.expected);
        slot != nullptr && (slot->spread.empty() || std::holds_alternative<Polynomial>(slot->reading)) &&
        placement.in_run(slot->token))
      placement = Placement{};
  if (placement.run_from == kNoRun || placement.run_from >= tokens.size() ||
      (placement.run_from > 0 && tokens[placement.run_from - 1].is_symbol("^"))) {
    if (tokens.size() != form.tokens.size()) return std::nullopt;
    return Placement{};
  }
  placement.groups = group_run(tokens, placement.run_from);
  if (placement.groups.size() < 2) return std::nullopt;
  placement.shift = static_cast<std::ptrdiff_t>(placement.groups.back() + 1) - static_cast<std::ptrdiff_t>(placement.run_to);
  if (static_cast<std::ptrdiff_t>(tokens.size()) != static_cast<std::ptrdiff_t>(form.tokens.size()) + placement.shift)
    return std::nullopt;
  return placement;
}

double json_float_or_nan(const json::JsonValue& value) {
  const double x = json_number_value(value);
  return std::isfinite(x) ? x : std::nan("");
}

}  // namespace

std::optional<std::size_t> reading_element(const ValueReading& reading) {
  if (const auto* element = std::get_if<ListElement>(&reading)) return element->element;
  if (const auto* column = std::get_if<SpreadColumn>(&reading)) return column->element;
  return std::nullopt;
}

bool looks_like_symbol(const Token& token) {
  if (!token.is_word() || is_stop_word(token.lower)) return false;
  if (unicode::unicode_length(token.text) < 3) return true;
  std::string_view rest = token.text;
  rest.remove_prefix(unicode::unicode_decode(rest).length);
  while (!rest.empty()) {
    const unicode::CodePoint cp = unicode::unicode_decode(rest);
    if (unicode::unicode_is_uppercase(cp.value)) return true;
    rest.remove_prefix(cp.length);
  }
  return false;
}

namespace {

bool same_shape(const json::JsonValue& a, const json::JsonValue& b) {
  if (a.is_array() != b.is_array()) return false;
  if (!a.is_array()) return true;
  if (a.items().size() != b.items().size()) return false;
  for (std::size_t i = 0; i < a.items().size(); ++i)
    if (!same_shape(a.items()[i], b.items()[i])) return false;
  return true;
}

}  // namespace

bool form_slot_shapes_match(const DocumentedForm& form, std::span<const Token> tokens) {
  const auto placement = placement_of(form, tokens);
  if (!placement) return false;
  for (const DocumentedInput& input : form.inputs) {
    const auto* slot = std::get_if<SlotReference>(&input.expected);
    if (slot == nullptr || placement->at(slot->token) >= tokens.size()) continue;
    const auto question = read_group_value(tokens[placement->on_question(*slot).token].text);
    const auto documented = read_group_value(form.tokens[slot->token].text);
    if (question && documented && !same_shape(*question, *documented)) return false;
  }
  return true;
}

bool form_matches_literally(const DocumentedForm& form, std::span<const Token> tokens) {
  if (tokens.size() != form.tokens.size()) return false;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (!plain_position_matches(form, i, form.tokens[i], tokens[i]) && !binding_leads_alike(form.tokens, tokens, i, i))
      return false;
  return true;
}

std::optional<std::vector<engine::NamedInput>> form_match(const DocumentedForm& form, std::span<const Token> tokens) {
  const auto placement = placement_of(form, tokens);
  if (!placement) return std::nullopt;
  std::multimap<std::size_t, const SlotReference*> slots;
  std::vector<const SlotReference*> run_slots;
  for (const DocumentedInput& input : form.inputs)
    if (const auto* slot = std::get_if<SlotReference>(&input.expected)) {
      if (placement->in_run(slot->token)) {  // only the run's own slots start there
        run_slots.push_back(slot);
        continue;
      }
      slots.emplace(slot->token, slot);
      for (std::size_t t : slot->spread) slots.emplace(t, slot);
    }
  // The question's run is read group by group as the form's own; with another number of groups,
  // only where the slots read every element of each (x and y of every point, or whole rows), each
  // group as the form's first.
  if (!placement->groups.empty()) {
    const std::vector<std::size_t> own = placement->form_groups(run_slots);
    const bool same_count = own.size() == placement->groups.size();
    if (!same_count && !reads_whole_groups(run_slots, form.tokens[placement->run_from])) return std::nullopt;
    for (std::size_t g = 0; g < placement->groups.size(); ++g)
      if (!slot_position_matches(run_slots, form.tokens[same_count ? own[g] : placement->run_from], tokens[placement->groups[g]]))
        return std::nullopt;
  }
  for (std::size_t i = 0; i < form.tokens.size(); ++i) {
    if (placement->in_run(i)) continue;
    const Token& f = form.tokens[i];
    const Token& q = tokens[placement->at(i)];
    const auto [first, last] = slots.equal_range(i);
    if (first != last) {
      std::vector<const SlotReference*> here;
      for (auto it = first; it != last; ++it) here.push_back(it->second);
      if (!slot_position_matches(here, f, q)) return std::nullopt;
    } else if (!plain_position_matches(form, i, f, q) && !binding_leads_alike(form.tokens, tokens, i, placement->at(i))) {
      return std::nullopt;
    }
  }
  std::vector<engine::NamedInput> inputs;
  for (const DocumentedInput& input : form.inputs) {
    if (const auto* fixed = std::get_if<json::JsonValue>(&input.expected)) {
      inputs.push_back({input.symbol, engine::engine_input_from_json(*fixed)});
      continue;
    }
    const auto& slot = std::get<SlotReference>(input.expected);
    auto value = slot_value(placement->on_question(slot), tokens, form.tokens[slot.token]);
    if (!value) return std::nullopt;
    inputs.push_back({input.symbol, std::move(*value)});
  }
  return inputs;
}

json::JsonValue input_value_to_json(const engine::InputValue& value) {
  switch (engine::input_value_kind(value)) {
    case engine::InputValueKind::Json: return std::get<json::JsonValue>(value);
    case engine::InputValueKind::Text: return json::JsonValue::string(std::get<std::string>(value));
    case engine::InputValueKind::Int: return json::JsonValue::number(std::to_string(std::get<std::int64_t>(value)));
    case engine::InputValueKind::Float: return json_float(std::get<double>(value));
  }
  return {};
}

bool token_lists_match(std::span<const Token> a, std::span<const Token> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind == TokenKind::Number && b[i].kind == TokenKind::Number) {
      if (!numbers_close(a[i].number, b[i].number, 1e-9)) return false;
    } else if (a[i].text != b[i].text) {
      return false;
    }
  }
  return true;
}

bool json_values_equal(const json::JsonValue& a, const json::JsonValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case json::JsonValue::Kind::Null: return true;
    case json::JsonValue::Kind::Bool: return a.as_bool() == b.as_bool();
    case json::JsonValue::Kind::Number: return a.number_text() == b.number_text();
    case json::JsonValue::Kind::String: return a.as_string() == b.as_string();
    case json::JsonValue::Kind::Array:
      return std::ranges::equal(a.items(), b.items(), json_values_equal);
    case json::JsonValue::Kind::Object: {
      if (a.members().size() != b.members().size()) return false;
      for (const json::JsonMember& member : a.members()) {
        const json::JsonValue* other = b.find(member.key);
        if (other == nullptr || !json_values_equal(member.value, *other)) return false;
      }
      return true;
    }
  }
  return false;
}

bool expected_values_match(const json::JsonValue& read, const json::JsonValue& expected, bool si) {
  if (si) {
    const json::JsonValue* a = read.is_object() ? read.find("si") : nullptr;
    const json::JsonValue* b = expected.is_object() ? expected.find("si") : nullptr;
    if (a == nullptr || b == nullptr || !a->is_number() || !b->is_number()) return false;
    return numbers_close(json_number_value(*a), json_number_value(*b), 1e-6);
  }
  const auto as_list = [](const json::JsonValue& text) {
    auto list = read_group_value(text.as_string());
    if (!list) list = read_group_value("[" + text.as_string() + "]");
    return list;
  };
  if (read.is_number() && expected.is_number())
    return numbers_close(json_float_or_nan(read), json_float_or_nan(expected), 1e-6);
  if (read.is_array() && expected.is_array()) {
    if (read.items().size() != expected.items().size()) return false;
    for (std::size_t i = 0; i < read.items().size(); ++i)
      if (!expected_values_match(read.items()[i], expected.items()[i], false)) return false;
    return true;
  }
  if (read.is_string() && expected.is_string()) {
    const auto a = as_list(read);
    const auto b = as_list(expected);
    if (a && b) return expected_values_match(*a, *b, false);
    return token_lists_match(tokenize(read.as_string()), tokenize(expected.as_string()));
  }
  if (read.is_string() && expected.is_array()) {
    const auto a = as_list(read);
    return a && expected_values_match(*a, expected, false);
  }
  if (read.is_array() && expected.is_string()) {
    const auto b = as_list(expected);
    return b && expected_values_match(read, *b, false);
  }
  return json_values_equal(read, expected);
}

}  // namespace qv::ask
