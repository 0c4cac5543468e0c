// The value reader's order of the inputs: the symbols a question names in its asking phrase or
// before its lists, "subtract X from Y", and the question as the checks on what is asked read it.
#include "ask/value_reader.hpp"

namespace qv::ask {

// The list input a token names, if any.
const pack::InputDecl* ValueReader::named_input(const Token& token) const {
  if (!names_list_input(procedure, tokens, token)) return nullptr;
  const auto input = std::ranges::find_if(procedure.inputs, [&](const pack::InputDecl& in) {
    return is_named_list_input(in) && unicode::unicode_to_lower(in.symbol) == token.lower;
  });
  return input == procedure.inputs.end() ? nullptr : &*input;
}

// The first token of an operand with the kind words before it ("the vector [1, 2]").
std::size_t ValueReader::with_kind_words(std::size_t k) const {
  while (k > 0 && leads_operand(k - 1)) --k;
  return k;
}

// "a" may be the symbol of an input: it leads an operand only before a kind word.
bool ValueReader::leads_operand(std::size_t k) const {
  if (!tokens[k].is_word() || !is_operand_lead(tokens[k].lower)) return false;
  return tokens[k].lower != "a" || (k + 1 < tokens.size() && is_kind_word(tokens[k + 1].lower));
}

// Whether the question writes "subtract X from Y" with X at `first` and Y at `second`: it names
// Y first, as the difference Y - X does.
bool ValueReader::subtracted_from(std::size_t first, std::size_t second) const {
  const std::size_t s = with_kind_words(first), f = with_kind_words(second);
  return s > 0 && f == first + 2 && tokens[first + 1].lower == "from" &&
         (tokens[s - 1].lower == "subtract" || tokens[s - 1].lower == "subtracting");
}

// Lists written as "subtract X from Y" and placed by position go to the inputs in the order of
// the difference they name.
void ValueReader::subtraction_order() {
  for (std::size_t p = 0; p + 2 < tokens.size(); ++p) {
    if (tokens[p].kind != TokenKind::Group || tokens[p + 1].lower != "from") continue;
    std::size_t q = p + 2;
    while (q < tokens.size() && leads_operand(q)) ++q;
    if (q >= tokens.size() || tokens[q].kind != TokenKind::Group || !subtracted_from(p, q)) continue;
    const auto x = placed.find(p), y = placed.find(q);
    if (x == placed.end() || y == placed.end() || x->second == y->second) return;
    std::swap(read.at(x->second), read.at(y->second));
    return;
  }
}

// Where the asking phrase (from the question verb on, up to the first written value) names two
// or more list inputs by their symbols ("the cross product of v and u", "of B with A", "of v
// onto u", "of v, u and w", "subtract v from u"), the values go to the inputs in the order
// named; joined by other words ("B from A") that order cannot be told from another reading. A
// mention before the question verb ("Given the vectors v and u, find ...") names no order.
void ValueReader::named_order() {
  std::vector<const pack::InputDecl*> named;
  std::vector<std::size_t> at;
  const auto [verb, end] = question_verb_at(tokens);
  const bool asks = verb < tokens.size() && tokens[verb].is_word() && is_question_verb(tokens[verb].lower);
  for (std::size_t i = asks ? verb : 0; i < tokens.size(); ++i) {
    if (i + 1 < tokens.size() && (tokens[i + 1].is_symbol("=") || tokens[i + 1].is_symbol(":"))) break;
    const pack::InputDecl* input = named_input(tokens[i]);
    if (input == nullptr || std::ranges::find(named, input) != named.end()) continue;
    named.push_back(input);
    at.push_back(i);
  }
  if (named.size() < 2) return;
  const bool from = named.size() == 2 && subtracted_from(at[0], at[1]);
  if (from) {
    std::swap(named[0], named[1]);
    std::swap(at[0], at[1]);
  }
  std::vector<const pack::InputDecl*> taken = named;
  std::ranges::sort(taken);  // the capability's order: the inputs lie in one vector
  if (taken == named) return;
  const auto joins = [&](const Token& t) {
    return t.is_symbol(",") || std::ranges::find(kJoiningWords, t.lower) != kJoiningWords.end() ||
           (t.is_word() && is_operand_lead(t.lower));
  };
  bool joined = true;
  for (std::size_t k = 0; k + 1 < at.size() && !from; ++k)
    for (std::size_t t = at[k] + 1; t < at[k + 1]; ++t) joined = joined && joins(tokens[t]);
  if (!std::ranges::all_of(named, [&](const pack::InputDecl* in) { return is_read(*in); })) return;
  // Lists placed by position are taken in the order written, which is the order named.
  const auto assigned = [&](const pack::InputDecl* in) { return std::ranges::find(by_symbol,
                            in->symbol) != by_symbol.end(); };
  if (std::ranges::none_of(named, assigned)) return;
  if (!joined || !std::ranges::all_of(named, assigned)) {
    doubt("the inputs are named in another order than the capability takes them");
    return;
  }
  std::vector<engine::InputValue> values;
  for (const pack::InputDecl* in : named) values.push_back(read.at(in->symbol));
  for (std::size_t k = 0; k < taken.size(); ++k) read.insert_or_assign(taken[k]->symbol, std::move(values[k]));
}

// What is written on a symbol matters once its input is read.
void ValueReader::written_on_symbols() {
  const auto read_one = std::ranges::find_if(on_symbols,
                                             [&](const WrittenOperation& w) { return read.contains(w.input); });
  if (read_one != on_symbols.end()) doubt(read_one->doubt);
}

// The question as the checks on what it asks read it: without its courtesy words and the
// Markdown marks around its inputs, and, once the inputs are read, with each own writing of the
// result standing as the result's name ("Find A^-1, the inverse matrix of A" asks for the
// inverse).
Tokens ValueReader::asked_tokens() {
  const auto primary = std::ranges::find(procedure.outputs, procedure.primary, &pack::OutputDecl::symbol);
  const auto said = [&](std::size_t t) { return t >= unsaid.size() || !unsaid[t]; };
  const std::map<std::string, std::string> renamed = bound_inputs();
  const auto as_said = [&](std::size_t t) {
    Token token = tokens[t];
    if (const auto input = renamed.find(token.text); token.is_word() && input != renamed.end()) {
      token.text = input->second;
      token.lower = unicode::unicode_to_lower(input->second);
    }
    return token;
  };
  if (writings.empty() || primary == procedure.outputs.end() || !reading.needs.empty()) {
    Tokens asked;
    for (std::size_t t = 0; t < tokens.size(); ++t)
      if (said(t)) asked.push_back(as_said(t));
    return asked;
  }
  reading.said = content_words(primary->meaning);
  std::ranges::sort(writings);
  Tokens asked;
  for (std::size_t t = 0, w = 0; t < tokens.size(); ++t) {
    while (w < writings.size() && writings[w].second < t) ++w;
    if (w == writings.size() || t < writings[w].first) {
      if (said(t)) asked.push_back(as_said(t));
    } else if (t == writings[w].first) {
      Token name = tokens[t];
      name.kind = TokenKind::Word;
      name.text = primary->symbol;
      name.lower = unicode::unicode_to_lower(primary->symbol);
      name.number = std::nan("");
      asked.push_back(std::move(name));
      t = std::max(t, writings[w].second);
    }
  }
  return asked;
}

// A symbol of another letter that the question binds to a list placed on an input is that
// input where the question asks ("the trace of M for M = [[1, 2], [3, 4]]"): by symbol, the
// input's symbol.
std::map<std::string, std::string> ValueReader::bound_inputs() const {
  std::map<std::string, std::string> inputs;
  for (const auto& [symbol, value] : list_bindings(tokens)) {
    const auto input = placed.find(value);
    const bool own = std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) {
      return unicode::unicode_to_lower(in.symbol) == tokens[symbol].lower;
    });
    if (input != placed.end() && !own) inputs.emplace(tokens[symbol].text, input->second);
  }
  return inputs;
}

// Whether the colon after the symbol at i ends a list of symbols ("the product of A and B:
// [[1, 2]] and [[3]]"): the lists after it are the named inputs' in the order written, which is
// the order of the operation, so the last symbol alone takes none of them.
// So does a comma after symbols that "given", "let" or a kind word introduces ("Given v and u,
// [1, 2] and [3, 4], ...").
bool ValueReader::ends_named_symbols(std::size_t i) const {
  if (!(tokens[i + 1].is_symbol(":") || tokens[i + 1].is_symbol(",")) || i < 2 || !joins_list(tokens[i - 1]) ||
      named_input(tokens[i]) == nullptr || named_input(tokens[i - 2]) == nullptr)
    return false;
  if (tokens[i + 1].is_symbol(":")) return true;
  std::size_t k = i;
  while (k >= 2 && joins_list(tokens[k - 1]) && named_input(tokens[k - 2]) != nullptr) k -= 2;
  return k > 0 && tokens[k - 1].is_word() &&
         (tokens[k - 1].lower == "given" || tokens[k - 1].lower == "let" || is_kind_word(tokens[k - 1].lower));
}

// Symbols at `first` that only label the lists after them: they open a sentence without a
// question verb, after a kind word, "given" or "let" at most ("Vectors v and u: ...").
bool ValueReader::labels_symbols(std::size_t first) const {
  std::size_t k = first;
  if (k > 0 && tokens[k - 1].is_word() &&
      (is_kind_word(tokens[k - 1].lower) || tokens[k - 1].lower == "given" || tokens[k - 1].lower == "let"))
    --k;
  return k == 0 || tokens[k - 1].is_symbol(".") || tokens[k - 1].is_symbol("?") || tokens[k - 1].is_symbol("!") ||
         tokens[k - 1].is_symbol(";");
}

// The lists after "A and B:" go to the inputs named, in the order named, when there are as many
// of them as symbols: "v and u: [1, 2] and [5, 7]" gives v the first.
void ValueReader::named_symbols_lists(std::size_t i) {
  std::vector<const pack::InputDecl*> named = {named_input(tokens[i])};
  for (std::size_t k = i; k >= 2 && joins_list(tokens[k - 1]) && named_input(tokens[k - 2]) != nullptr; k -= 2)
    named.push_back(named_input(tokens[k - 2]));
  std::ranges::reverse(named);
  std::size_t first = i;
  while (first >= 2 && joins_list(tokens[first - 1]) && named_input(tokens[first - 2]) != nullptr) first -= 2;
  // Symbols named in an asked result are in the order of its operation, which is the
  // capability's ("the product of B and A: X and Y" asks for X Y).
  if (!labels_symbols(first)) std::ranges::sort(named);  // the inputs lie in one vector
  std::vector<std::size_t> lists = {i + 2};
  while (lists.back() + 2 < tokens.size() && joins_list(tokens[lists.back() + 1]) &&
         tokens[lists.back() + 2].kind == TokenKind::Group)
    lists.push_back(lists.back() + 2);
  std::vector<const pack::InputDecl*> distinct = named;
  std::ranges::sort(distinct);
  if (std::ranges::adjacent_find(distinct) != distinct.end() || lists.size() != named.size() ||
      std::ranges::any_of(lists, [&](std::size_t t) { return tokens[t].kind != TokenKind::Group || consumed[t]; }))
    return;
  std::vector<json::JsonValue> values;
  for (std::size_t t : lists) {
    auto list = read_group_value(tokens[t].text);
    if (!list) return;
    values.push_back(std::move(*list));
  }
  for (std::size_t n = 0; n < named.size(); ++n) {
    if (!shape_fits(*named[n], values[n])) return;
  }
  for (std::size_t n = 0; n < named.size(); ++n) {
    placed[lists[n]] = named[n]->symbol;
    store(*named[n], std::move(values[n]), true);
    consumed[lists[n]] = true;
  }
}

}  // namespace qv::ask
