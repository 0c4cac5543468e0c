// The operation scan: what a capability reads as its own operation, what else stands next to an
// input, and the entry that runs the scan over a question. Every input of the question (a list, or
// the symbol of a list input) is tried against every spelling at every place around it, and each
// operation found that the capability does not read as its own question becomes a doubt.
#include "ask/operation_scan.hpp"

#include "ask/lexicon.hpp"

namespace qv::ask {

namespace operation_scan {

bool OperationScan::own(const Found& f) const {
  const std::string_view head = names_of(f.operation).capability_head;
  const std::vector<std::string> name = content_words(procedure.name);
  if (head.empty() || name.empty() || name.front() != head) return false;
  // A power or a multiple on the symbol and another on its value ("A^3 for A = [[...]]²") is
  // done twice as well: the capability takes one input of the kind.
  const bool anywhere = f.operation == Operation::Power || f.operation == Operation::Multiple;
  const auto same = std::ranges::count_if(found, [&](const Found& other) {
    return (anywhere || other.operand == f.operand) && other.operation == f.operation;
  });
  if (same > 1 || f.nested) return false;
  // "the transpose of A'": the name asks for the operation of what the mark already writes; so
  // does the mark named in apposition before "of" ("the inverse A⁻¹ of A⁻¹").
  if (!f.in_words) {
    std::vector<std::pair<std::size_t, std::size_t>> marked;
    for (const Found& other : found)
      if (&other != &f && other.operation == f.operation && !other.in_words)
        marked.emplace_back(origin[std::min(other.from, other.operand)], origin[std::max(other.to - 1, other.operand)]);
    if (named_before(std::min(f.operand, f.from), marked)) return false;
  }
  if (f.operation == Operation::Power || f.operation == Operation::Multiple) return true;
  const std::size_t end = origin[std::max(f.operand, f.to - 1)] + 1;
  if (!f.in_words && end < question.size() && question[end].lower == "of") return true;  // the result named, then its input
  std::size_t k = origin[f.in_words ? f.from : f.operand];
  while (k > 0 && (between(question[k - 1]) || question[k - 1].lower == "of")) --k;
  // After an article the name is a noun that names the result in apposition ("the inverse
  // matrix A^-1", "the transpose Aᵀ"); without one it is the verb ("transpose the matrix A^T").
  if (k >= 1 && question[k - 1].lower == head) return k >= 2 && is_article(question[k - 2].lower);
  return true;
}

void OperationScan::read_capability() {
  if (entry != nullptr) {
    formulas = &entry->writings;
  } else {
    computed_writings = own_writings(procedure);
    formulas = &computed_writings;
  }
  courtesy = courtesy_tokens(question, [&](const Token& t) { return capability_word(stem_of(t)); });
  // A phrase that asks without a question verb says nothing done to the input after it ("Would you
  // mind computing [[1, 1], [0, 1]]^3?").
  asking = roles->asking;
}

void OperationScan::read_roles() {
  if (roles != nullptr && roles->classes.size() == question.size()) return;
  own_roles = question_roles(question);
  roles = &own_roles;
}

std::optional<OperationScan::OwnWriting> OperationScan::own_writing(std::size_t i) const {
  for (const Tokens& formula : *formulas)
    for (std::size_t p = 0; p < formula.size(); ++p) {
      const pack::InputDecl* slot = slot_input(formula[p]);
      const bool here = formula[p].is_word() &&
                        (formula[p].lower == tokens[i].lower || (slot != nullptr && is_list_input(*slot) && fills_slot(*slot, tokens[i])));
      if (!here) continue;
      // A sign written in Unicode is one token where the formula has three ("⊗" for "(x)"), so
      // the writing may start fewer tokens before the input than the formula does ("A ⊗ B" on B).
      for (std::size_t from = i >= p ? i - p : 0; from <= i; ++from) {
        OwnWriting writing{from, 0, {}};
        if (const auto end = writing_end(formula, from, p, i, writing.values)) {
          writing.to = *end;
          return writing;
        }
      }
    }
  return std::nullopt;
}

const pack::InputDecl* OperationScan::slot_input(const Token& f) const {
  if (!f.is_word()) return nullptr;
  const auto input = std::ranges::find(procedure.inputs, f.text, &pack::InputDecl::symbol);
  return input == procedure.inputs.end() ? nullptr : &*input;
}

bool OperationScan::fills_slot(const pack::InputDecl& input, const Token& w) const {
  switch (w.kind) {
    case TokenKind::Group: return is_list_input(input);
    case TokenKind::Number: return input.type == "number" || input.type == "integer";
    case TokenKind::Word:
      if (w.lower == unicode::unicode_to_lower(input.symbol)) return true;
      // Another letter stands for the input where the question gives it a value ("M^3 for M = ...").
      for (std::size_t k = 0; k + 1 < question.size(); ++k)
        if (question[k].is_word() && question[k].text == w.text &&
            (question[k + 1].is_symbol("=") || question[k + 1].is_symbol(":")))
          return true;
      return false;
    case TokenKind::Symbol: return false;
  }
  return false;
}

std::optional<std::size_t> OperationScan::writing_end(const Tokens& formula, std::size_t from, std::size_t p,
                                                      std::size_t i, std::vector<SlotValue>& values) const {
  std::size_t t = from;
  values.clear();
  for (std::size_t q = 0; q < formula.size(); ++q, ++t) {
    if (t >= tokens.size() || (q == p) != (t == i)) return std::nullopt;
    const Token& f = formula[q];
    const Token& w = tokens[t];
    if (const pack::InputDecl* slot = slot_input(f); slot != nullptr && fills_slot(*slot, w)) {
      if (w.kind == TokenKind::Group || w.kind == TokenKind::Number) values.push_back({t, slot->symbol});
      continue;
    }
    if (w.kind == f.kind && w.lower == f.lower) continue;
    if (q + 2 < formula.size() && f.is_symbol("(") && formula[q + 1].lower == "x" && formula[q + 2].is_symbol(")") &&
        w.is_symbol("⊗")) {
      q += 2;
      continue;
    }
    // "×" is the cross and "·" "⋅" the dot; a "*" as typed may be either.
    const bool dot = f.is_symbol(".") && w.typed != U'×';
    const bool cross = f.is_word() && f.lower == "x" && w.typed != U'·' && w.typed != U'⋅';
    const bool times = w.is_symbol("*") && (dot || cross);
    const bool plus = w.is_symbol("⁺") && f.is_symbol("+") && !w.after_space;
    if (!times && !plus) return std::nullopt;
  }
  return t;
}

bool OperationScan::has_role(std::size_t k, WordClass word_class) const {
  // A piece of a split word ("inverse" of "A-inverse") is a word of its own.
  if (inside[k]) return word_in_class(tokens[k].lower, word_class);
  return in_class(roles->classes[origin[k]], word_class);
}

bool OperationScan::neutral_word(std::size_t k) const {
  const Token& t = tokens[k];
  if (is_operand(k) || (unicode::unicode_length(t.text) == 1 && t.lower != "a")) return false;
  // A signal of a change or a condition does nothing to the input beside it: what it signals is
  // the account's to read, from the same role ("... [[1, 2], [3, 5]] when the matrix is
  // quadrupled", "... [[1, 2], [3, 5]] in case it is doubled").
  if (has_role(k, WordClass::Change) && !has_role(k, WordClass::Operation)) return true;
  const std::string stem = stem_of(t);
  return has_role(k, WordClass::StopWord) || word_in_class(stem, WordClass::StopWord) || capability_word(stem) ||
         has_role(k, WordClass::Neutral) || courtesy[origin[k]] || asking[origin[k]];
}

bool OperationScan::sentence_sign(const Token& t) {
  return is_clause_sign(t) || t.is_symbol(":") || t.is_symbol("=");
}

bool OperationScan::chatter_at(std::size_t k) const {
  if (k >= tokens.size() || !tokens[k].is_word() || inside[k] || is_operand(k)) return false;
  // A method word leads a phrase of how to compute, which the account of the question reads.
  if (unicode::unicode_length(tokens[k].text) < 2 || word_in_class(tokens[k].lower, WordClass::Operation) ||
      word_in_class(tokens[k].lower, WordClass::Method))
    return false;
  return !neutral_word(k);
}

bool OperationScan::neutral_chain(std::size_t of) const {
  std::size_t named = 0;
  while (true) {
    std::size_t k = of;
    while (k > 0 && between(tokens[k - 1])) --k;
    if (k == 0 || !tokens[k - 1].is_word() || has_role(k - 1, WordClass::StopWord) ||
        word_in_class(stem_of(tokens[k - 1]), WordClass::StopWord))
      return true;
    if (!capability_word(stem_of(tokens[k - 1]))) return false;
    // A link of the chain names the result when its head, the word before "of", is a name word:
    // "the adjugate of the adjoint of A" names it twice, "the eigenvalue of smallest magnitude of
    // A" once.
    std::size_t j = k - 1;
    const bool name = vocabulary.in_name(stem_of(tokens[j]));
    while (true) {
      if (j == 0 || !tokens[j - 1].is_word() || tokens[j - 1].lower == "of" ||
          !(between(tokens[j - 1]) || capability_word(stem_of(tokens[j - 1]))))
        break;
      --j;
    }
    if (name && ++named > 1) return false;
    if (j == 0 || tokens[j - 1].lower != "of") return true;
    of = j - 1;
  }
}

bool OperationScan::neutral_before(std::size_t from, std::size_t to, std::size_t operand) const {
  if (from == 0) return true;
  const Token& t = tokens[from - 1];
  if (!tokens[from].after_space) {
    if (t.is_symbol("\"") || t.is_symbol("'") || t.is_symbol(",") || t.is_symbol(";") || t.is_symbol("=") ||
        t.is_symbol(":"))
      return true;
    // "(A = [[1, 2], [3, 4]])" gives the value in parentheses; "(A)" wraps the input.
    return t.is_symbol("(") && to < tokens.size() && (tokens[to].is_symbol("=") || tokens[to].is_symbol(":"));
  }
  std::size_t k = from;
  bool kind = false;
  while (k > 0 && between(tokens[k - 1])) kind = is_kind_word(tokens[--k].lower) || kind;
  if (k == 0) return true;
  const Token& before = tokens[k - 1];
  if (before.is_word() && before.lower == "of") return neutral_chain(k - 1);
  if (kind) return true;  // "the symmetric matrix A", "the 3 x 3 matrix [...]"
  switch (before.kind) {
    case TokenKind::Word:
      // The symbol of a list input labels the list after it: "coefficients [1, 0, -2]".
      return neutral_word(k - 1) || (tokens[operand].kind == TokenKind::Group && is_operand(k - 1) && k == from);
    case TokenKind::Number:  // the value of another input: "with k = 1 [[3, 0], [0, 1]]"
      return k >= 2 && (tokens[k - 2].is_symbol("=") || tokens[k - 2].is_symbol(":"));
    case TokenKind::Symbol: return sentence_sign(before) || before.is_symbol("\"");
    case TokenKind::Group: return false;
  }
  return false;
}

bool OperationScan::remark(std::size_t open) const {
  const auto word = [&](std::size_t k) {
    return tokens[k].is_word() && !is_operand(k) && (unicode::unicode_length(tokens[k].text) > 1 || tokens[k].lower == "a");
  };
  if (open + 1 >= tokens.size() || !word(open + 1)) return false;
  std::size_t k = open + 1;
  while (k < tokens.size() && (word(k) || tokens[k].kind == TokenKind::Number || tokens[k].is_symbol(","))) ++k;
  return k < tokens.size() && tokens[k].is_symbol(")");
}

bool OperationScan::neutral_after(std::size_t from, std::size_t to, std::size_t operand) const {
  if (to >= tokens.size()) return true;
  const Token& t = tokens[to];
  switch (t.kind) {
    case TokenKind::Word: return neutral_word(to);
    case TokenKind::Number: return false;
    case TokenKind::Group: return tokens[operand].is_word() && to == operand + 1;
    case TokenKind::Symbol:
      if (t.is_symbol(".")) return blank_or_end(to + 1);  // "A.T" is no full stop
      if (sentence_sign(t) || t.is_symbol("\"")) return true;
      if (t.is_symbol("'")) return from > 0 && tokens[from - 1].is_symbol("'");  // "'A'" quotes the symbol
      if (t.is_symbol(")")) return blank_or_end(to + 1) || sentence_sign(tokens[to + 1]);
      return t.is_symbol("(") && t.after_space && remark(to);
  }
  return false;
}

WrittenOnInputs OperationScan::written_on_inputs() {
  WrittenOnInputs result;
  read_capability();
  result.unsaid = courtesy;
  result.courtesy = courtesy;
  // Emphasis on a word ("**exactly**") says nothing either.
  for (std::size_t k = 0; k < question.size(); ++k) {
    if (!question[k].is_word()) continue;
    const std::size_t marks = markdown_marks_around(question, k, k + 1);
    for (std::size_t m = 0; m < marks; ++m) result.unsaid[k - 1 - m] = result.unsaid[k + 1 + m] = true;
  }
  std::vector<std::size_t> operands;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (is_operand(i)) operands.push_back(i);
  if (operands.empty()) return result;
  std::vector<std::size_t> doubted;
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // one for each operand
  std::optional<std::size_t> written_inside;               // an own writing inside its own operation
  for (std::size_t i : operands) {
    std::pair<std::size_t, std::size_t> span{i, i + 1};
    if (const auto own = own_writing(i)) {
      const auto writing = std::pair{own->from, own->to};
      span = writing;
      // A sign or a factor inside the writing is part of it ("λI - A", "k A"), and so is any
      // operation on one of its inputs where the writing holds more than that ("u v^T").
      std::erase_if(found, [&](const Found& f) {
        const bool within = f.operand == i && f.from >= writing.first && f.to <= writing.second;
        const bool more = writing.first < std::min(f.from, f.operand) || writing.second > std::max(f.to,
                                                   f.operand + 1);
        return within && (more || f.operation == Operation::Negative || f.operation == Operation::Multiple);
      });
      // A value written where the writing has the symbol of an input is that input's value
      // ("[[2, 1], [1, 1]]^5" for A^k, "3A" for k A); any other number writes the result.
      for (std::size_t t = writing.first; t < writing.second; ++t) {
        const auto slot = std::ranges::find(own->values, t, &SlotValue::token);
        if (slot != own->values.end()) {
          if (std::ranges::find(result.slots, origin[t], &SlotValue::token) == result.slots.end())
            result.slots.push_back({origin[t], slot->symbol});
        } else if (tokens[t].kind == TokenKind::Number && !inside[t]) {
          result.own.push_back(origin[t]);
        }
      }
      result.writings.emplace_back(origin[writing.first], origin[writing.second - 1]);
      if (!written_inside && named_before(writing.first, result.writings)) written_inside = i;
    }
    spans.push_back(span);
  }
  for (const Found& f : found) {
    if (!own(f)) {
      result.operations.push_back(written(f));
      doubted.push_back(f.operand);
      continue;
    }
    const auto n = static_cast<std::size_t>(std::ranges::find(operands, f.operand) - operands.begin());
    spans[n] = {std::min(spans[n].first, f.from), std::max(spans[n].second, f.to)};
    if (f.operation != Operation::Transpose && f.operation != Operation::Inverse) continue;
    for (std::size_t t : written(f).tokens) result.own.push_back(t);
    if (!f.in_words)
      result.writings.emplace_back(origin[std::min(f.from, f.operand)], origin[std::max(f.to - 1, f.operand)]);
  }
  // Where the table names no operation done twice, the writing inside its own operation is named
  // by its input.
  if (written_inside && std::ranges::find(doubted, *written_inside) == doubted.end()) {
    result.operations.push_back({"what is written on " + tokens[*written_inside].text + " is not read", {}});
    doubted.push_back(*written_inside);
  }
  // Markdown marks around an input wrap it as a quote does: "`[[1, 2], [3, 4]]`", "**A**".
  for (auto& [from, to] : spans) {
    // Or the binding that gives it: "`A = [[1, 2], [3, 4]]`".
    if (from >= 2 && tokens[from - 1].is_symbol("=") && tokens[from - 2].is_word() &&
        markdown_marks_around(tokens, from - 2, to) > 0 && markdown_marks_around(tokens, from, to) == 0)
      from -= 2;
    else if (to + 1 < tokens.size() && to == from + 1 && tokens[from].is_word() && tokens[to].is_symbol("=") &&
             tokens[to + 1].kind == TokenKind::Group && markdown_marks_around(tokens, from, to + 2) > 0)
      to += 2;
    const std::size_t marks = markdown_marks_around(tokens, from, to);
    for (std::size_t k = 0; k < marks; ++k) result.unsaid[origin[from - 1 - k]] = result.unsaid[origin[to + k]] = true;
    from -= marks;
    to += marks;
  }
  std::vector<std::size_t> places;  // words of place apart from the value they point at
  for (auto& [from, to] : spans) {
    if (const auto place = place_word(from)) {
      result.unsaid[origin[*place]] = true;
      from = *place;
    } else if (const auto apart = place_word_apart(from)) {
      result.unsaid[origin[*apart]] = true;
      places.push_back(origin[*apart]);
    }
    if (const auto lead = stating_lead(from)) {
      for (std::size_t k = *lead; k < from; ++k) result.unsaid[origin[k]] = true;
      from = *lead;
    }
  }
  for (std::size_t n = 0; n < operands.size(); ++n) {
    const std::size_t i = operands[n];
    if (std::ranges::find(doubted, i) != doubted.end()) continue;
    const auto [from, to] = spans[n];
    const bool before = neutral_before(from, to, i);
    if (before && neutral_after(from, to, i)) continue;
    // Words of no table after a stated list are named as the words ("'foo bar' is not read").
    if (before && tokens[i].kind == TokenKind::Group && chatter_at(to)) {
      std::size_t end = to;
      while (chatter_at(end)) ++end;
      std::string run;
      for (std::size_t k = to; k < end; ++k) run += (k > to ? " " : "") + tokens[k].text;
      result.operations.push_back({"'" + run + "' is not read", {}});
      doubted.push_back(i);
      continue;
    }
    const auto input = std::ranges::find_if(procedure.inputs, [&](const pack::InputDecl& in) {
      return tokens[i].is_word() && unicode::unicode_to_lower(in.symbol) == tokens[i].lower;
    });
    result.operations.push_back({"what is written on " + tokens[i].text + " is not read", {},
                                 input == procedure.inputs.end() ? std::string() : input->symbol});
    doubted.push_back(i);
  }
  for (WrittenOperation& operation : on_other_words(result.writings)) result.operations.push_back(std::move(operation));
  // What the inputs account for, by question tokens, for the account of the rest of the
  // question; where the question states no list, the reading needs its inputs anyway.
  result.stated = std::ranges::any_of(operands, [&](std::size_t i) { return tokens[i].kind == TokenKind::Group; });
  for (const auto& [from, to] : spans) result.accounted.emplace_back(origin[from], origin[to - 1] + 1);
  for (std::size_t k : places) result.accounted.emplace_back(k, k + 1);
  return result;
}

bool OperationScan::place_at(std::size_t k) const {
  if (k == 0 || !tokens[k].is_word() || !tokens[k - 1].is_word() || !is_kind_word(tokens[k - 1].lower)) return false;
  const std::string_view word = tokens[k].lower;
  return word_in_class(word, WordClass::Function) && !word_in_class(word, WordClass::Change) &&
         !word_in_class(word, WordClass::Pointer) && !word_in_class(word, WordClass::Method);
}

std::optional<std::size_t> OperationScan::place_word(std::size_t from) const {
  if (from < 3 || !tokens[from - 1].is_symbol(":") || !place_at(from - 2)) return std::nullopt;
  return from - 2;
}

std::optional<std::size_t> OperationScan::place_word_apart(std::size_t from) const {
  if (from < 2 || !tokens[from - 1].is_symbol(":") || tokens[from].kind != TokenKind::Group) return std::nullopt;
  for (std::size_t k = from - 1; k-- > 1;) {
    const Token& t = tokens[k];
    if (ends_sentence(t) || t.kind == TokenKind::Group) break;
    // The word has no object of its own: "the matrix below to CSC format", "the matrix below
    // positive definite", not "the matrix of the system" nor "the matrix to CSR format" or "in
    // compressed sparse row form", whose words up to the colon end in a noun.
    const Token& next = tokens[k + 1];
    const Token& last = tokens[from - 2];
    const LexiconEntry last_entry = last.is_word() ? lexicon_word(last.lower) : LexiconEntry{};
    const bool object = k + 2 < from && last_entry.noun_senses() > last_entry.modifier_senses();
    const bool alone = is_clause_sign(next) || next.is_symbol(":") ||
                       (next.is_word() && word_in_class(next.lower, WordClass::Function)) || !object;
    if (place_at(k) && alone && !(next.is_word() && is_operand_lead(next.lower)) && next.kind != TokenKind::Number) return k;
  }
  return std::nullopt;
}

std::optional<std::size_t> OperationScan::stating_lead(std::size_t from) const {
  std::size_t k = from;
  if (k > 0 && tokens[k - 1].is_symbol(":")) --k;  // "Here's a matrix: [[1, 2], [3, 4]]."
  while (k > 0 && between(tokens[k - 1])) --k;
  for (const Tokens& phrase : class_phrases(WordClass::NameLead)) {
    if (phrase.size() > k) continue;
    const std::size_t at = k - phrase.size();
    const bool opens = at == 0 || ends_sentence(tokens[at - 1]) || courtesy[origin[at - 1]];
    if (opens && phrase_matches(phrase, tokens, at)) return at;
  }
  return std::nullopt;
}

bool OperationScan::named_before(std::size_t from, std::span<const std::pair<std::size_t,
                                 std::size_t>> writings) const {
  std::size_t k = origin[from];
  const auto skip_between = [&] {
    while (k > 0 && between(question[k - 1])) --k;
  };
  const auto name_word = [&](std::size_t at) {
    return question[at].is_word() && !is_kind_word(question[at].lower) &&
           vocabulary.in_name(stem_of(question[at]));
  };
  skip_between();
  // A name in apposition right before the writing names the result once: "the transpose A^T".
  while (k > 0 && name_word(k - 1)) --k;
  skip_between();
  if (k == 0 || question[k - 1].lower != "of") return false;
  --k;
  skip_between();
  if (k > 0 && !name_word(k - 1)) {
    const auto named = std::ranges::find_if(writings, [&](const auto& w) { return w.second + 1 == k && w.first < k; });
    if (named == writings.end()) return false;
    k = named->first;
    skip_between();
  }
  return k > 0 && name_word(k - 1);
}

std::optional<std::size_t> OperationScan::call_before(std::size_t close) const {
  if (!tokens[close].is_symbol(")")) return std::nullopt;
  std::size_t open = close;
  bool word = false;
  while (open > 0 && !tokens[open - 1].is_symbol("(")) {
    --open;
    if (tokens[open].is_symbol(")")) return std::nullopt;
    word = word || (tokens[open].is_word() && !is_operand(open) && unicode::unicode_length(tokens[open].text) > 1);
  }
  if (open < 2 || !word || !tokens[open - 2].is_word() || tokens[open - 1].after_space) return std::nullopt;
  return open - 2;
}

bool OperationScan::number_symbol(std::string_view text) const {
  for (std::size_t k = 0; k + 2 < question.size(); ++k)
    if (question[k].is_word() && question[k].text == text && question[k + 1].is_symbol("=") &&
        question[k + 2].kind == TokenKind::Number)
      return true;
  return false;
}

// The operation a template writes with a mark on `letter` there, if any: "L^T", "Lᵀ" or "L'" a
// transpose, "U^-1" or "U⁻¹" an inverse, another superscript or "^" a power.
std::optional<Operation> template_mark(const Tokens& own, std::size_t j, std::string_view letter) {
  if (const auto marks = split_trailing_marks(own[j].text, is_operation_mark); marks && marks->base == letter) {
    if (std::ranges::find(marks->marks, U'ᵀ') != marks->marks.end()) return Operation::Transpose;
    return marks->marks == std::u32string(U"⁻¹") ? Operation::Inverse : Operation::Power;
  }
  if (own[j].text != letter || j + 1 >= own.size() || own[j + 1].after_space) return std::nullopt;
  if (own[j + 1].is_symbol("'")) return Operation::Transpose;
  if (!own[j + 1].is_symbol("^") || j + 2 >= own.size()) return std::nullopt;
  const Token& power = own[j + 2];
  if (power.lower == "t") return Operation::Transpose;
  if ((power.kind == TokenKind::Number && power.number == -1.0) ||
      (power.is_symbol("-") && j + 3 < own.size() && own[j + 3].text == "1"))
    return Operation::Inverse;
  return Operation::Power;
}

bool OperationScan::marked_result(std::string_view letter, Operation operation) const {
  if (std::ranges::none_of(procedure.outputs, [&](const pack::OutputDecl& o) { return o.symbol == letter; })) return false;
  if (entry == nullptr) return true;
  return std::ranges::none_of(entry->templates, [&](const OwnTemplate& own) {
    for (std::size_t j = 0; j < own.tokens.size(); ++j)
      if (template_mark(own.tokens, j, letter) == operation) return true;
    return false;
  });
}

std::vector<WrittenOperation> OperationScan::on_other_words(std::span<const std::pair<std::size_t,
                                                           std::size_t>> writings) const {
  std::vector<WrittenOperation> doubts;
  const auto in_writing = [&](std::size_t k) {
    return std::ranges::any_of(writings, [&](const auto& w) { return w.first <= origin[k] && origin[k] <= w.second; });
  };
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (inside[k] || in_writing(k)) continue;
    if (const auto call = call_before(k)) {
      if (const auto f = read_after(k, k + 1); f && f->place == After && !tokens[k + 1].after_space) {
        std::vector<std::size_t> marked;
        std::string text;
        for (std::size_t t = *call; t < f->to; ++t) {
          marked.push_back(origin[t]);
          if (t <= k) text += (t > *call && tokens[t].after_space ? " " : "") + tokens[t].text;
        }
        doubts.push_back({std::string(names_of(f->operation).named) + " of '" + text + "' is not read", marked});
      }
      continue;
    }
    if (!tokens[k].is_word() || is_operand(k)) continue;
    // A mark glued to a word of two letters or more ("it^2", "it²", "reflections^T") writes an
    // operation on what the word names, which is no input the reading holds. One letter is a
    // variable or a constant ("x^2", "e^A", "R^3"), which the question's own writing reads,
    // unless the question gives it a number ("rank k^2" with "k = 1") or it is the letter of one
    // of the capability's results written otherwise than its templates write it ("with
    // orthonormal Q^2" asks for another factor; "Factor A as L L^T" is the template's own).
    std::string word = tokens[k].text;
    std::optional<Operation> operation;
    std::vector<std::size_t> marked = {origin[k]};
    if (const auto marks = split_trailing_marks(word, is_operation_mark)) {
      word = marks->base;
      const bool transpose = std::ranges::find(marks->marks, U'ᵀ') != marks->marks.end();
      const bool inverse = marks->marks == std::u32string(U"⁻¹");
      operation = transpose ? Operation::Transpose : inverse ? Operation::Inverse : Operation::Power;
    } else if (k + 1 < tokens.size() && !tokens[k + 1].after_space && tokens[k + 1].kind == TokenKind::Symbol &&
               !tokens[k + 1].is_symbol("'")) {
      if (const auto f = read_after(k, k + 1); f && f->place == After) {
        operation = f->operation;
        for (std::size_t t = f->from; t < f->to; ++t) marked.push_back(origin[t]);
      }
    }
    if (!operation || (unicode::unicode_length(word) < 2 && !number_symbol(word) && !marked_result(word, *operation))) continue;
    // "that matrix^2" names its input with both words.
    if (k > 0 && is_kind_word(unicode::unicode_to_lower(word)) && tokens[k - 1].is_word() &&
        word_in_class(tokens[k - 1].lower, WordClass::Pointer)) {
      word = tokens[k - 1].text + " " + word;
      marked.insert(marked.begin(), origin[k - 1]);
    }
    doubts.push_back({std::string(names_of(*operation).named) + " of '" + word + "' is not read", marked});
  }
  // "of its inverse" right after the input, or after a word that points at it ("of it of its
  // inverse"), names a result of the input as what the question asks of: an operation on it.
  for (std::size_t k = 1; k + 2 < tokens.size(); ++k) {
    if (tokens[k].lower != "of" || (tokens[k + 1].lower != "its" && tokens[k + 1].lower != "their") ||
        !tokens[k + 2].is_word())
      continue;
    const auto pointer = [&](std::size_t t) { return tokens[t].is_word() && word_in_class(tokens[t].lower, WordClass::Pointer); };
    // "that matrix of its inverse"; "the matrix of its coefficients" names another matrix.
    // So does a second result of it: "its eigenvector of its inverse".
    const bool pointed = pointer(k - 1) || (k >= 2 && tokens[k - 1].is_word() &&
                                            (is_kind_word(tokens[k - 1].lower) || tokens[k - 2].lower == "its") &&
                                            pointer(k - 2));
    if (!is_operand(k - 1) && !pointed) continue;
    std::size_t end = k + 2;
    while (end < tokens.size() && tokens[end].is_word() && !is_operand(end)) ++end;
    std::string run;
    std::vector<std::size_t> said;
    for (std::size_t t = k; t < end; ++t) {
      run += (t > k ? " " : "") + tokens[t].text;
      said.push_back(origin[t]);
    }
    doubts.push_back({"'" + run + "' is not read", said});
  }
  return doubts;
}

WrittenOperation OperationScan::written(const Found& f) const {
  WrittenOperation operation{std::string(names_of(f.operation).named) + " of " + tokens[f.operand].text + " is not read", {}};
  for (std::size_t t = f.from; t < f.to; ++t)
    if (!inside[t] && std::ranges::find(operation.tokens, origin[t]) == operation.tokens.end())
      operation.tokens.push_back(origin[t]);
  return operation;
}

}  // namespace operation_scan

WrittenOnInputs operations_on_inputs(const pack::Procedure& procedure, std::span<const Token> tokens,
                                     const CapabilityEntry* entry, const QuestionRoles* roles) {
  operation_scan::OperationScan scan{procedure, tokens, entry, roles};
  scan.read_roles();
  scan.split_words();
  scan.scan();
  return scan.written_on_inputs();
}

}  // namespace qv::ask
