// The value reader's order of the inputs: the symbols a question names in its asking phrase or
// before its lists ("v, u = X, Y", "Let B and A be X and Y"), "subtract X from Y", and the
// question as the checks on what is asked read it.
#include "ask/value_reader.hpp"

namespace qv::ask {

const pack::InputDecl* ValueReader::named_input(const Token& token) const {
  if (!names_list_input(procedure, tokens, token)) return nullptr;
  const auto input = std::ranges::find_if(procedure.inputs, [&](const pack::InputDecl& in) {
    return is_named_list_input(in) && unicode::unicode_to_lower(in.symbol) == token.lower;
  });
  return input == procedure.inputs.end() ? nullptr : &*input;
}

std::size_t ValueReader::with_kind_words(std::size_t k) const {
  while (k > 0 && leads_operand(k - 1)) --k;
  return k;
}

bool ValueReader::leads_operand(std::size_t k) const {
  if (!tokens[k].is_word() || !is_operand_lead(tokens[k].lower)) return false;
  return tokens[k].lower != "a" || (k + 1 < tokens.size() && is_kind_word(tokens[k + 1].lower));
}

bool ValueReader::subtracted_from(std::size_t first, std::size_t second) const {
  const std::size_t s = with_kind_words(first), f = with_kind_words(second);
  return s > 0 && f == first + 2 && tokens[first + 1].lower == "from" &&
         (tokens[s - 1].lower == "subtract" || tokens[s - 1].lower == "subtracting");
}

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

void ValueReader::named_order() {
  std::vector<const pack::InputDecl*> named;
  std::vector<std::size_t> at;
  const auto [verb, end] = question_verb_at(tokens);
  const bool asks = asks_at(tokens, verb);
  for (std::size_t i = asks ? verb : 0; i < tokens.size(); ++i) {
    // The names of the bindings are no order of the asked result.
    if (i + 1 < tokens.size() && (tokens[i + 1].is_symbol("=") || tokens[i + 1].is_symbol(":") || named_run(i))) break;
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
    // The words that join the symbols of inputs named in order; the operand's lead words may
    // stand with them.
    return t.is_symbol(",") || (t.is_word() && (word_in_class(t.lower, WordClass::JoiningWord) || is_operand_lead(t.lower)));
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

void ValueReader::written_on_symbols() {
  const auto read_one = std::ranges::find_if(on_symbols,
                                             [&](const WrittenOperation& w) { return read.contains(w.input); });
  if (read_one != on_symbols.end()) doubt(read_one->doubt);
}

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

// The names of a run that ends at i, first to last: input symbols joined by ",", "and" or ", and".
std::vector<std::size_t> ValueReader::names_ending_at(std::size_t i) const {
  std::vector<std::size_t> names = {i};
  for (std::size_t k = i; k >= 2 && named_input(tokens[k]) != nullptr;) {
    std::size_t joint = k - 1;
    if (tokens[joint].lower == "and" && joint >= 2 && tokens[joint - 1].is_symbol(",")) --joint;
    if (!joins_list(tokens[joint]) || joint == 0 || named_input(tokens[joint - 1]) == nullptr) break;
    k = joint - 1;
    names.push_back(k);
  }
  std::ranges::reverse(names);
  return names;
}

// The lists from `from` on, joined as the names are, each maybe after its kind words ("be the
// vectors [1, 2] and [3, 4]"): their positions, up to the first token that is none of these.
std::vector<std::size_t> ValueReader::lists_from(std::size_t from) const {
  std::vector<std::size_t> lists;
  for (std::size_t k = from; k < tokens.size();) {
    while (k < tokens.size() && leads_operand(k)) ++k;
    if (k >= tokens.size() || tokens[k].kind != TokenKind::Group) break;
    lists.push_back(k++);
    if (k < tokens.size() && tokens[k].is_symbol(",")) ++k;
    if (k < tokens.size() && tokens[k].lower == "and") ++k;
    if (k == lists.back() + 1) break;
  }
  return lists;
}

std::optional<ValueReader::NamedRun> ValueReader::named_run(std::size_t i) const {
  if (i + 2 >= tokens.size() || named_input(tokens[i]) == nullptr) return std::nullopt;
  const Token& link = tokens[i + 1];
  const bool comma = link.is_symbol(",");
  if (!(link.is_symbol("=") || link.is_symbol(":") || comma || link.lower == "be" || link.lower == "are"))
    return std::nullopt;
  NamedRun run{names_ending_at(i), false};
  if (run.names.size() < 2) return std::nullopt;
  std::vector<const pack::InputDecl*> distinct;
  for (std::size_t t : run.names) distinct.push_back(named_input(tokens[t]));
  std::ranges::sort(distinct);
  if (std::ranges::adjacent_find(distinct) != distinct.end()) return std::nullopt;
  // Names that open their sentence ("The vectors v, u: ...") or follow the word that leads a
  // binding ("for v and u: ...", "where v and u are ...", "Let B and A be ...") only label the
  // lists after them, their kind before them or not.
  std::size_t k = run.names.front();
  bool kind = false;
  while (k > 0 && leads_operand(k - 1)) kind = is_kind_word(tokens[--k].lower) || kind;
  const bool opens = k == 0 || ends_sentence(tokens[k - 1]);
  const bool led = k > 0 && tokens[k - 1].is_word() && leads_bindings(tokens[k - 1].lower);
  // A comma ends the names only after such a lead ("Given v and u, [1, 2] and [3, 4], ...").
  if (comma && !kind && !led) return std::nullopt;
  run.labels = opens || led;
  return run;
}

bool ValueReader::bind_named_run(std::size_t i) {
  const std::optional<NamedRun> run = named_run(i);
  if (!run) return false;
  const std::vector<std::size_t> lists = lists_from(i + 2);
  if (lists.empty()) return false;
  std::vector<const pack::InputDecl*> named;
  for (std::size_t t : run->names) named.push_back(named_input(tokens[t]));
  // Symbols named in an asked result are in the order of its operation, which is the
  // capability's ("the product of B and A: X and Y" asks for X Y).
  if (!run->labels) std::ranges::sort(named);  // the inputs lie in one vector
  std::vector<json::JsonValue> values;
  for (std::size_t n = 0; n < lists.size() && n < named.size() && !consumed[lists[n]]; ++n)
    if (auto list = read_group_value(tokens[lists[n]].text); list && shape_fits(*named[n], *list))
      values.push_back(std::move(*list));
  if (values.size() != named.size() || lists.size() != named.size()) {
    // Names that label lists they cannot be paired with would take the lists by another rule.
    if (!run->labels) return false;
    std::string names;
    for (std::size_t n = 0; n < run->names.size(); ++n)
      names += (n == 0 ? "" : n + 1 == run->names.size() ? " and " : ", ") + tokens[run->names[n]].text;
    doubt(names + " are named before lists they cannot be paired with");
    for (std::size_t t : lists) consumed[t] = true;
    return true;
  }
  for (std::size_t n = 0; n < named.size(); ++n) {
    placed[lists[n]] = named[n]->symbol;
    store(*named[n], std::move(values[n]), true);
    consumed[lists[n]] = true;
    // Labels give each input its list, as "v = ..." does: the asked result may name them in
    // another order ("The vectors v, u: ... Find the cross product of u and v").
    if (run->labels) by_symbol.push_back(named[n]->symbol);
  }
  return true;
}

}  // namespace qv::ask
