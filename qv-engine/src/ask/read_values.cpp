// The value reader: written assignments, lists, free numbers placed by the words around them,
// choices, and the collection of the reading in the capability's input order. The checks on what
// the question asks for follow in reading_checks.cpp, on the same reading.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "ask/accounting.hpp"
#include "ask/operations.hpp"
#include "ask/placing.hpp"
#include "ask/reading.hpp"
#include "ask/role_table.hpp"
#include "ask/text_ops.hpp"
#include "ask/vocabulary.hpp"
#include "ask/words.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

constexpr std::size_t kMaxWrittenList = 2000;

// The words that join the symbols of inputs named in order; the operand's lead words may stand
// with them.
constexpr auto kJoiningWords = std::to_array<std::string_view>({"and", "with", "onto"});

// A matrix input whose rows are the vectors a question lists ("the vectors, one per row").
constexpr std::string_view kRowsMeaning = "one per row";

// A vector input that holds a polynomial, which a question may write out in its variable instead.
constexpr std::string_view kCoefficientsMeaning = "polynomial coefficients";

bool is_list_type(std::string_view type) { return type == "vector" || type == "matrix" || type == "edges"; }
bool is_number_type(std::string_view type) { return type == "number" || type == "integer" || type.empty(); }

std::string with_blank(std::string_view text, std::string_view unit) {
  return std::string(text) + " " + std::string(unit);
}

struct ValueReader {
  const QuestionIndex& index;
  const pack::Pack& pack;
  const pack::Procedure& procedure;
  std::span<const Token> tokens;
  Reading& reading;
  std::map<std::string, engine::InputValue> read;  // by symbol
  std::vector<bool> consumed;
  std::vector<std::size_t> doubted = {};  // the numbers already named as no numbers
  std::vector<WrittenOperation> on_symbols = {};  // what is written on symbols, which doubts only a read input
  std::vector<std::pair<std::size_t, std::size_t>> writings = {};  // own writings of the result, first and last token
  std::vector<bool> unsaid = {};  // per token: what the checks on the asked result do not see
  std::vector<std::string> by_symbol = {};  // the inputs read from written assignments
  std::map<std::size_t, std::string> placed = {};  // the input each list was placed on, by its position

  std::optional<std::string> variable = formula_variable();  // the variable of a written polynomial

  struct ListCandidate {
    std::size_t position;
    json::JsonValue value;
  };
  std::vector<ListCandidate> candidates = {};

  // The kind's dimension, or none for a dimensionless kind (and a kind the pack does not hold).
  std::optional<units::Dimension> dimension_of(const pack::InputDecl& input) const {
    const auto kind = pack.kinds.find(input.kind);
    if (kind == pack.kinds.end() || kind->second.dim.is_dimensionless()) return std::nullopt;
    return kind->second.dim;
  }

  void doubt(std::string text) { reading.doubts.push_back(std::move(text)); }

  // A Number token that the text around it continues into a longer number: "1_000" (the engine's
  // number reader takes the underscore, the tokens here stop before it) or digits beyond ASCII
  // such as "٣4" and "3½". Reading the ASCII part alone would answer another question, so such a
  // number is never a value: it counts as a stated value that is not placed.
  bool part_of_number(std::size_t i) const {
    if (tokens[i].kind != TokenKind::Number) return false;
    const auto numeric_symbol = [](const Token& t) {
      return t.kind == TokenKind::Symbol && unicode::unicode_is_numeric(unicode::unicode_decode(t.text).value);
    };
    if (i > 0 && !tokens[i].after_space && numeric_symbol(tokens[i - 1])) return true;
    // The denominator of "1/2" or "pi/2" is no value of its own.
    if (i > 0 && !tokens[i].after_space && tokens[i - 1].is_symbol("/") && !tokens[i - 1].after_space) return true;
    if (i + 1 >= tokens.size() || tokens[i + 1].after_space) return false;
    const Token& next = tokens[i + 1];
    return numeric_symbol(next) || (next.is_word() && next.text.starts_with("_")) || glued_to_no_number(i);
  }

  // A number followed without a blank by something that makes it part of another text: "2^3",
  // "0x10", "6x10", "1e5e", "6..)", "6-)". The engine refuses such a text as a value, and its first
  // digits are not what the question states. What may stand glued to a number and leave it a
  // number: its unit ("5m", "40%", "45°"), the word of a compound ("2-point", "3-D"), and a word of
  // letters alone ("3rd", "90degrees", "3v"): such a text reads as the number it begins with,
  // placed by the words around it.
  bool glued_to_no_number(std::size_t i) const {
    if (i > 0 && tokens[i - 1].is_symbol("^")) return false;  // an exponent is no value anyway
    if (ends_number(tokens, i + 1)) return false;
    const Token& next = tokens[i + 1];
    if (next.is_symbol("%") && ends_number(tokens, i + 2)) return false;
    if (const auto unit = read_unit_after(tokens, i); unit && ends_number(tokens, i + 1 + unit->span)) return false;
    if (next.is_symbol("-") && i + 2 < tokens.size() && tokens[i + 2].is_word() && !tokens[i + 2].after_space)
      return false;
    return !(next.is_word() && letters_only(next.text) && ends_number(tokens, i + 2));
  }

  static bool letters_only(std::string_view text) {
    return std::ranges::none_of(text, [](char c) { return (c >= '0' && c <= '9') || c == '_'; });
  }

  void not_a_number(std::size_t i) {
    if (std::ranges::find(doubted, i) != doubted.end()) return;
    doubted.push_back(i);
    doubt("'" + glued_text(tokens, i) + "' is not a number");
  }

  // A glued text is one stated value, consumed whole: the "2" of "1/2" is not placed after it.
  void numbers_read_in_part() {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (consumed[i] || !part_of_number(i)) continue;
      consumed[i] = true;
      ++reading.unplaced;
      if (!glued_to_no_number(i)) continue;
      not_a_number(i);
      for (std::size_t k = i + 1; k < glued_end(tokens, i); ++k) consumed[k] = true;
    }
  }

  // Anything written on an input that is not read makes the input's value no answer to the
  // question; the numbers that write an operation ("2A", "A^-1") are no values either, also where
  // the operation is the capability's own.
  void written_operations() {
    const auto entry = std::ranges::find(index.entries, procedure.key, &CapabilityEntry::key);
    WrittenOnInputs written = operations_on_inputs(procedure, tokens, entry == index.entries.end() ? nullptr : &*entry);
    for (std::size_t t : written.own) consumed[t] = true;
    writings = std::move(written.writings);
    unsaid = std::move(written.unsaid);
    for (const WrittenOperation& operation : written.operations)
      for (std::size_t t : operation.tokens) consumed[t] = true;
    const auto standing = std::ranges::find_if(written.operations, [](const WrittenOperation& w) { return w.input.empty(); });
    if (standing != written.operations.end()) doubt(standing->doubt);
    else on_symbols = std::move(written.operations);
    // The signs of a polynomial written out are the polynomial reader's to account for.
    if (written.operations.empty() && written.stated && !variable) account_for_the_rest(written, entry == index.entries.end() ? nullptr : &*entry);
  }

  // Everything of the question that is neither an input with what it accounts for nor a word of
  // the capability nor in the neutral table is written on the question: the reading does not read
  // it. Chatter away from the inputs says nothing to the checks on what is asked either.
  void account_for_the_rest(const WrittenOnInputs& written, const CapabilityEntry* entry) {
    std::vector<std::pair<std::size_t, std::size_t>> values = written.accounted;
    for (const auto& [first, last] : writings) values.emplace_back(first, last + 1);
    for (std::size_t t : written.own) values.emplace_back(t, t + 1);
    for (std::size_t k = 0; k < tokens.size(); ++k)
      if (unsaid[k] && !written.courtesy[k]) values.emplace_back(k, k + 1);  // Markdown marks around a value
    const CapabilityVocabulary vocabulary(procedure, entry);
    const float threshold = significance_threshold(index);
    const auto stem_of = [](const Token& t) { return word_stem(without_apostrophes(t.lower)); };
    const auto own_symbol = [&](const Token& t) {
      const auto same = [&](const std::string& symbol) { return unicode::unicode_to_lower(symbol) == t.lower; };
      return std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) { return same(in.symbol); }) ||
             std::ranges::any_of(procedure.outputs, [&](const pack::OutputDecl& out) { return same(out.symbol); });
    };
    const AccountBasis basis{
        values, [&](const Token& t) { return own_symbol(t) || vocabulary.has(stem_of(t)); }, written.courtesy,
        [&](const Token& t) { return vocabulary.in_method(stem_of(t)); },
        [&](const Token& t) {
          const float* idf = index.idf_of(stem_of(t));
          return idf != nullptr && *idf >= threshold;
        }};
    const std::vector<TokenAccount> account = account_tokens(tokens, basis);
    if (auto leftover = leftover_doubt(tokens, account)) {
      doubt(std::move(*leftover));
      // The words quoted once are not named again by the checks on what is asked.
      const auto [from, to] = *leftover_run(tokens, account);
      for (std::size_t k = from; k < to; ++k) unsaid[k] = true;
    }
    for (std::size_t k = 0; k < tokens.size(); ++k)
      if (account[k] == TokenAccount::Chatter) unsaid[k] = true;
  }

  // The list input a token names, if any.
  const pack::InputDecl* named_input(const Token& token) const {
    if (!names_list_input(procedure, tokens, token)) return nullptr;
    const auto input = std::ranges::find_if(procedure.inputs, [&](const pack::InputDecl& in) {
      return is_named_list_input(in) && unicode::unicode_to_lower(in.symbol) == token.lower;
    });
    return input == procedure.inputs.end() ? nullptr : &*input;
  }

  // The first token of an operand with the kind words before it ("the vector [1, 2]").
  std::size_t with_kind_words(std::size_t k) const {
    while (k > 0 && leads_operand(k - 1)) --k;
    return k;
  }

  // "a" may be the symbol of an input: it leads an operand only before a kind word.
  bool leads_operand(std::size_t k) const {
    if (!tokens[k].is_word() || !is_operand_lead(tokens[k].lower)) return false;
    return tokens[k].lower != "a" || (k + 1 < tokens.size() && is_kind_word(tokens[k + 1].lower));
  }

  // Whether the question writes "subtract X from Y" with X at `first` and Y at `second`: it names
  // Y first, as the difference Y - X does.
  bool subtracted_from(std::size_t first, std::size_t second) const {
    const std::size_t s = with_kind_words(first), f = with_kind_words(second);
    return s > 0 && f == first + 2 && tokens[first + 1].lower == "from" &&
           (tokens[s - 1].lower == "subtract" || tokens[s - 1].lower == "subtracting");
  }

  // Lists written as "subtract X from Y" and placed by position go to the inputs in the order of
  // the difference they name.
  void subtraction_order() {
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
  void named_order() {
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
    const auto assigned = [&](const pack::InputDecl* in) { return std::ranges::find(by_symbol, in->symbol) != by_symbol.end(); };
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
  void written_on_symbols() {
    const auto read_one = std::ranges::find_if(on_symbols, [&](const WrittenOperation& w) { return read.contains(w.input); });
    if (read_one != on_symbols.end()) doubt(read_one->doubt);
  }

  // The question as the checks on what it asks read it: without its courtesy words and the
  // Markdown marks around its inputs, and, once the inputs are read, with each own writing of the
  // result standing as the result's name ("Find A^-1, the inverse matrix of A" asks for the
  // inverse).
  Tokens asked_tokens() {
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
  std::map<std::string, std::string> bound_inputs() const {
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

  bool is_read(const pack::InputDecl& input) const { return read.contains(input.symbol); }

  void store(const pack::InputDecl& input, engine::InputValue value, bool twice_doubt) {
    if (twice_doubt && is_read(input)) doubt(input.symbol + " is given twice");
    read.insert_or_assign(input.symbol, std::move(value));
  }

  // Whether the colon after the symbol at i ends a list of symbols ("the product of A and B:
  // [[1, 2]] and [[3]]"): the lists after it are the named inputs' in the order written, which is
  // the order of the operation, so the last symbol alone takes none of them.
  // So does a comma after symbols that "given", "let" or a kind word introduces ("Given v and u,
  // [1, 2] and [3, 4], ...").
  bool ends_named_symbols(std::size_t i) const {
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
  bool labels_symbols(std::size_t first) const {
    std::size_t k = first;
    if (k > 0 && tokens[k - 1].is_word() &&
        (is_kind_word(tokens[k - 1].lower) || tokens[k - 1].lower == "given" || tokens[k - 1].lower == "let"))
      --k;
    return k == 0 || tokens[k - 1].is_symbol(".") || tokens[k - 1].is_symbol("?") || tokens[k - 1].is_symbol("!") ||
           tokens[k - 1].is_symbol(";");
  }
  static bool joins_list(const Token& t) { return t.lower == "and" || t.is_symbol(","); }

  // The lists after "A and B:" go to the inputs named, in the order named, when there are as many
  // of them as symbols: "v and u: [1, 2] and [5, 7]" gives v the first.
  void named_symbols_lists(std::size_t i) {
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

  void written_assignments() {
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
      const Token& word = tokens[i];
      if (!word.is_word()) continue;
      if (tokens[i + 1].is_symbol(",") && ends_named_symbols(i)) {
        named_symbols_lists(i);
        continue;
      }
      if (!(tokens[i + 1].is_symbol("=") || tokens[i + 1].is_symbol(":"))) continue;
      if (ends_named_symbols(i)) {
        named_symbols_lists(i);
        continue;
      }
      const Token& value = tokens[i + 2];
      const auto input = std::ranges::find_if(procedure.inputs, [&](const pack::InputDecl& in) {
        return unicode::unicode_to_lower(in.symbol) == word.lower;
      });
      if (input == procedure.inputs.end()) {
        if (word_set_contains(index.symbols, word.lower) &&
            (value.kind == TokenKind::Number || value.kind == TokenKind::Group)) {
          consumed[i + 2] = true;
          ++reading.unplaced;
          if (value.kind == TokenKind::Group)
            if (auto list = read_group_value(value.text); list && !some_input_takes(list_depth(*list)))
              reading.inputs_fit = false;
        }
        continue;
      }
      const std::optional<units::Dimension> dim = dimension_of(*input);
      const auto unit = read_unit_after(tokens, i + 2);
      std::optional<engine::InputValue> made;
      switch (value.kind) {
        case TokenKind::Word:
          if (input->type == "choice" || input->type == "text") {
            const bool alone = i + 3 >= tokens.size() || tokens[i + 3].lower == "and" ||
                               (tokens[i + 3].kind == TokenKind::Symbol &&
                                std::string_view("!,.;?").find(tokens[i + 3].text) != std::string_view::npos &&
                                tokens[i + 3].text.size() == 1);
            if (alone) made = engine::InputValue(value.text);
            else doubt(input->symbol + " is written as an expression this reader does not read");
          }
          break;
        case TokenKind::Number:
          if (!is_number_type(input->type) || part_of_number(i + 2)) break;
          if (dim) {
            if (unit && unit->unit.dim == *dim) {
              for (std::size_t k = 0; k < unit->span; ++k) consumed[i + 3 + k] = true;
              made = engine::InputValue(with_blank(value.text, unit->text));
            } else {
              doubt(input->symbol + " needs a unit of its kind");
            }
          } else if (!unit || unit->unit.dim.is_dimensionless()) {
            if (i + 3 < tokens.size() && tokens[i + 3].text == "%") {
              consumed[i + 3] = true;
              made = engine::InputValue(value.number / 100.0);
            } else {
              made = engine::InputValue(value.number);
            }
          } else {
            doubt(input->symbol + " is a pure number, but a unit is written after it");
          }
          break;
        case TokenKind::Group:
          if (is_number_type(input->type)) break;
          if (auto list = read_group_value(value.text)) {
            // A list of another shape is no value of a list input (a matrix written as "B = ..."
            // for the vector b): the capability's reader would refuse it. It stays a stated list
            // for the steps that place lists.
            if (!is_list_type(input->type) || shape_fits(*input, *list)) made = engine::InputValue(std::move(*list));
            else reading.inputs_fit = false;
          }
          break;
        case TokenKind::Symbol: break;
      }
      if (!made) continue;
      store(*input, std::move(*made), true);
      by_symbol.push_back(input->symbol);
      consumed[i] = consumed[i + 1] = consumed[i + 2] = true;
    }
  }

  // A run of at least 3 numbers written with "," and "and", from the number at `start`. An entry
  // with anything glued to it ("(4, 5, 2^3)", "(4, 5, 6h)") is no number, so the run is no list
  // of numbers: its numbers are not placed, as the entries of a bracketed list that does not read.
  void written_list(std::size_t start) {
    std::vector<std::size_t> taken = {start};
    std::size_t last = start;
    std::optional<std::size_t> glued;
    if (!ends_number(tokens, start + 1)) glued = start;
    while (taken.size() < kMaxWrittenList) {
      std::size_t at = glued_end(tokens, last);
      const bool comma = at < tokens.size() && tokens[at].is_symbol(",");
      if (comma) ++at;
      const bool joined = at < tokens.size() && tokens[at].is_word() && tokens[at].lower == "and";
      if (joined) ++at;
      if ((!comma && !joined) || at >= tokens.size() || tokens[at].kind != TokenKind::Number) break;
      if (!ends_number(tokens, at + 1) && !glued) {
        glued = at;
        if (consumed[at]) break;
      }
      if (consumed[at]) break;
      if (joined && at + 1 < tokens.size() && tokens[at + 1].is_symbol(",")) break;
      taken.push_back(at);
      last = at;
      if (joined) break;
    }
    if (glued && (taken.size() > 1 || *glued != start)) {
      for (std::size_t t : taken)
        if (!consumed[t]) {
          consumed[t] = true;
          ++reading.unplaced;
        }
      not_a_number(*glued);
      return;
    }
    if (taken.size() < 3) return;
    std::vector<json::JsonValue> numbers;
    for (std::size_t t : taken) numbers.push_back(json_float(tokens[t].number));
    for (std::size_t t = start; t <= last; ++t) consumed[t] = true;
    candidates.push_back({start, json::JsonValue::array(std::move(numbers))});
  }

  // A list that the word "coefficients" labels is the polynomial's, wherever it stands, also
  // beside the polynomial written out ("coefficients [1, 0, -2] (that is x^2 - 2)").
  void labelled_coefficients() {
    const auto input = std::ranges::find_if(procedure.inputs, [&](const pack::InputDecl& in) { return holds_coefficients(in); });
    if (input == procedure.inputs.end() || is_read(*input)) return;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      if (consumed[i] || tokens[i].kind != TokenKind::Group || !tokens[i - 1].is_word() ||
          word_stem(tokens[i - 1].lower) != "coefficient")
        continue;
      auto list = read_group_value(tokens[i].text);
      if (!list || !shape_fits(*input, *list)) continue;
      store(*input, std::move(*list), false);
      consumed[i] = true;
      return;
    }
  }

  // The one open list input when it is a matrix whose rows are the listed vectors.
  const pack::InputDecl* rows_input() const {
    const std::vector<const pack::InputDecl*> open = open_inputs(is_list_type);
    if (open.size() != 1 || open[0]->type != "matrix" ||
        unicode::unicode_to_lower(open[0]->meaning).find(kRowsMeaning) == std::string::npos)
      return nullptr;
    return open[0];
  }

  // Parenthesised groups are points, not lists of values, when there are more of them than the
  // open list inputs take, or when they are pairs for the columns x and y of a table (two points
  // (x0, y0), (x1, y1) would otherwise be read as the columns x = (x0, y0) and y = (x1, y1)).
  // Vectors written in parentheses for as many vector inputs are the vectors themselves.
  bool points_written_as_pairs() const {
    std::size_t groups = 0;
    bool pairs = true;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (!consumed[i] && tokens[i].kind == TokenKind::Group && tokens[i].text.starts_with("(")) {
        ++groups;
        pairs = pairs && std::ranges::count(tokens[i].text, ',') == 1;
      }
    if (groups < 2) return false;
    const std::vector<const pack::InputDecl*> open = open_inputs(is_list_type);
    if (rows_input() == nullptr && groups > open.size()) return true;
    const auto open_symbol = [&](std::string_view symbol) {
      return std::ranges::any_of(open,
                                 [&](const pack::InputDecl* in) { return unicode::unicode_to_lower(in->symbol) == symbol; });
    };
    return pairs && open_symbol("x") && open_symbol("y");
  }

  // Points written as pairs for the columns x and y of a table give x their first coordinates
  // and y their second, so that the form holds the question's values where it puts them; the
  // reading stays doubted.
  void points_by_coordinate() {
    const std::vector<const pack::InputDecl*> open = open_inputs(is_list_type);
    const auto column = [&](std::string_view symbol) -> const pack::InputDecl* {
      const auto found = std::ranges::find_if(open, [&](const pack::InputDecl* in) {
        return in->type == "vector" && unicode::unicode_to_lower(in->symbol) == symbol;
      });
      return found == open.end() ? nullptr : *found;
    };
    const pack::InputDecl* x = column("x");
    const pack::InputDecl* y = column("y");
    if (x == nullptr || y == nullptr) return;
    std::vector<std::size_t> at;
    std::vector<json::JsonValue> xs, ys;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (consumed[i] || tokens[i].kind != TokenKind::Group || !tokens[i].text.starts_with("(")) continue;
      auto point = read_group_value(tokens[i].text);
      if (!point || list_depth(*point) != 1 || point->items().size() != 2) return;
      xs.push_back(point->items()[0]);
      ys.push_back(point->items()[1]);
      at.push_back(i);
    }
    for (std::size_t i : at) {
      doubt("points written as pairs are read only by a documented form");
      consumed[i] = true;
    }
    store(*x, json::JsonValue::array(std::move(xs)), false);
    store(*y, json::JsonValue::array(std::move(ys)), false);
  }

  void list_candidates() {
    const bool has_list_input =
        std::ranges::any_of(procedure.inputs, [](const pack::InputDecl& in) { return is_list_type(in.type); });
    const bool points = points_written_as_pairs();
    if (points) points_by_coordinate();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (consumed[i]) continue;
      const Token& token = tokens[i];
      if (token.kind == TokenKind::Group) {
        if (token.text.starts_with("(") && points) doubt("points written as pairs are read only by a documented form");
        if (auto list = read_group_value(token.text)) candidates.push_back({i, std::move(*list)});
        else doubt("a list that is not a list of numbers");
        consumed[i] = true;
      } else if (token.kind == TokenKind::Number && has_list_input) {
        written_list(i);
      }
    }
  }

  std::vector<const pack::InputDecl*> open_inputs(bool (*type_test)(std::string_view)) const {
    std::vector<const pack::InputDecl*> open;
    for (const pack::InputDecl& input : procedure.inputs)
      if (type_test(input.type) && !is_read(input) && !written_as_formula(input)) open.push_back(&input);
    return open;
  }

  static bool holds_coefficients(const pack::InputDecl& input) {
    return input.type == "vector" && unicode::unicode_to_lower(input.meaning).find(kCoefficientsMeaning) != std::string::npos;
  }

  // The variable of a polynomial that the question writes out for a capability of polynomials:
  // the one it raises to a power ("x^3 - x"), or else a letter of its own that is no input and
  // no label ("the root of x", "2x", "x + 1", "sqrt(t)").
  std::optional<std::string> formula_variable() const {
    if (std::ranges::none_of(procedure.inputs, holds_coefficients)) return std::nullopt;
    if (auto powered = powered_variable(tokens)) return powered;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      if (!t.is_word() || t.text.size() != 1 || !((t.lower[0] >= 'a' && t.lower[0] <= 'z')) || is_stop_word(t.lower))
        continue;
      if (i > 0 && tokens[i - 1].is_symbol("^")) continue;
      if (i + 1 < tokens.size() &&
          (tokens[i + 1].is_symbol("=") || tokens[i + 1].is_symbol(":") || tokens[i + 1].is_symbol("(")))
        continue;
      if (std::ranges::any_of(procedure.inputs,
                              [&](const pack::InputDecl& in) { return unicode::unicode_to_lower(in.symbol) == t.lower; }))
        continue;
      return t.text;
    }
    return std::nullopt;
  }

  // A polynomial's coefficients that the question writes out as a formula ("x^3 - x^2", "2x"):
  // this reader does not read the formula, and no other list of the question stands for them
  // (the interval [-2, 1.5] of "x^3 - x^2 on [-2, 1.5]" is no coefficient list).
  bool written_as_formula(const pack::InputDecl& input) const { return variable && holds_coefficients(input); }

  // The numbers of the written polynomial are its coefficients, not values of other inputs (the
  // 5 of "x^3 - 2x - 5" is no starting point).
  void formula_coefficients() {
    if (!variable) return;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      if (consumed[t]) continue;
      if (const auto polynomial = read_written_polynomial(tokens, t, *variable)) {
        for (std::size_t k = t; k < t + polynomial->span; ++k) consumed[k] = true;
        t += polynomial->span - 1;
      } else if (tokens[t].is_word() && tokens[t].text == *variable) {
        consumed[t] = true;
        if (t > 0 && tokens[t - 1].kind == TokenKind::Number && !tokens[t].after_space) consumed[t - 1] = true;
      }
    }
    for (const pack::InputDecl& input : procedure.inputs)
      if (written_as_formula(input) && !is_read(input))
        doubt("the polynomial written out in " + *variable + " is not read; give " + input.symbol + " as a list");
  }

  // Whether some list input of the capability takes a list of this depth. A list that none could
  // ever take (a vector for a capability of matrices) makes the reading no reading of the question;
  // a list left over once the inputs of its shape are filled is only surplus.
  bool some_input_takes(std::size_t depth) const {
    return std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) {
      return (in.type == "vector" && depth == 1) || ((in.type == "matrix" || in.type == "edges") && depth == 2);
    });
  }

  static bool shape_fits(const pack::InputDecl& input, const json::JsonValue& list) {
    if (!list.is_array()) return false;
    const bool nested = !list.items().empty() && list.items()[0].is_array();
    if (input.type == "vector") return !nested;
    return nested && (list.items()[0].items().empty() || !list.items()[0].items()[0].is_array());
  }

  void place_lists() {
    const std::vector<const pack::InputDecl*> open = open_inputs(is_list_type);
    if (candidates.size() >= 2 && open.size() >= 2) {
      ScoreMatrix scores(candidates.size(), std::vector<float>(open.size(), 0.0f));
      bool any = false;
      for (std::size_t r = 0; r < candidates.size(); ++r) {
        const std::vector<ContextWord> context = context_words(tokens, candidates[r].position, 0);
        for (std::size_t c = 0; c < open.size(); ++c)
          if (shape_fits(*open[c], candidates[r].value)) {
            scores[r][c] = cue_score(context, cue_words(open[c]->meaning, open[c]->symbol), index);
            any = any || scores[r][c] > 0.0f;
          }
      }
      const MarginAssignment assignment = assign_by_margin(scores, 1.25f);
      if (assignment.open_rows.empty() && assignment.assigned.size() == candidates.size()) {
        for (const auto& [r, c] : assignment.assigned) {
          placed[candidates[r].position] = open[c]->symbol;
          store(*open[c], std::move(candidates[r].value), false);
        }
        candidates.clear();
        return;
      }
      if (any) doubt("which list is which is not clear from the words before them");
    }
    if (stack_rows()) return;
    std::size_t position = 0;
    for (ListCandidate& candidate : candidates) {
      const std::size_t depth = list_depth(candidate.value);
      if (!some_input_takes(depth)) reading.inputs_fit = false;
      bool taken = false;
      while (position < open.size()) {
        const pack::InputDecl& input = *open[position];
        const bool takes = (input.type == "vector" && depth == 1) || (input.type != "vector" && depth == 2);
        if (takes) {
          placed[candidate.position] = input.symbol;
          store(input, std::move(candidate.value), false);
          ++position;
          taken = true;
          break;
        }
        if (input.required) break;
        ++position;
      }
      if (!taken) ++reading.unplaced;
    }
  }

  // Several vectors listed for a matrix of vectors, one per row, are its rows. Vectors of unequal
  // lengths are its rows too: the capability's reader refuses them with its own reason, as it
  // refuses them typed into the form.
  bool stack_rows() {
    const pack::InputDecl* input = rows_input();
    if (input == nullptr || candidates.size() < 2) return false;
    for (const ListCandidate& candidate : candidates)
      if (list_depth(candidate.value) != 1 || candidate.value.items().empty()) return false;
    std::vector<json::JsonValue> rows;
    for (ListCandidate& candidate : candidates) rows.push_back(std::move(candidate.value));
    store(*input, json::JsonValue::array(std::move(rows)), false);
    candidates.clear();
    return true;
  }

  bool number_fits(const pack::InputDecl& input, const Token& number, const std::optional<UnitReading>& unit,
                   bool percent) const {
    const std::optional<units::Dimension> dim = dimension_of(input);
    const bool fits = dim ? (unit && unit->unit.dim == *dim) : (!unit || unit->unit.dim.is_dimensionless());
    if (!fits) return false;
    return input.type != "integer" || (number.number == std::trunc(number.number) && !percent);
  }

  void place_numbers() {
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (tokens[i].kind == TokenKind::Number && !consumed[i] && !(i > 0 && tokens[i - 1].is_symbol("^")))
        free.push_back(i);
    if (free.empty()) return;
    const std::vector<const pack::InputDecl*> open = open_inputs(is_number_type);
    struct Row {
      std::optional<UnitReading> unit;
      bool percent;
      std::vector<ContextWord> context;
    };
    std::vector<Row> rows;
    ScoreMatrix scores(free.size(), std::vector<float>(open.size(), 0.0f));
    for (std::size_t r = 0; r < free.size(); ++r) {
      const std::size_t i = free[r];
      Row row{read_unit_after(tokens, i), i + 1 < tokens.size() && tokens[i + 1].text == "%", {}};
      const std::size_t skip = row.percent ? 1 : (row.unit ? row.unit->span : 0);
      row.context = context_words(tokens, i, skip);
      for (std::size_t c = 0; c < open.size(); ++c)
        if (number_fits(*open[c], tokens[i], row.unit, row.percent))
          scores[r][c] = cue_score(row.context, cue_words(open[c]->meaning, open[c]->symbol), index);
      rows.push_back(std::move(row));
    }
    MarginAssignment assignment = assign_by_margin(scores, 1.5f);
    const auto lone = lone_number(assignment, scores, rows, free, open);
    for (const auto& [r, c] : assignment.assigned) {
      const pack::InputDecl& input = *open[c];
      const Token& number = tokens[free[r]];
      const float as_input = cue_score(rows[r].context, cue_words(input.meaning, input.symbol), index);
      // The lone number was tested against the outputs' words already; an output's symbol may
      // still be among its words ("to the power 3" for the result named power).
      if (lone && lone->first == r && lone->second == c) {
        store(input, number_value(input, number, rows[r].unit, rows[r].percent), false);
        continue;
      }
      for (const pack::OutputDecl& output : procedure.outputs)
        if (cue_score(rows[r].context, cue_words(output.meaning, output.symbol), index) > as_input) {
          doubt("the words before " + number.text + " describe a result, not " + input.symbol);
          break;
        }
      store(input, number_value(input, number, rows[r].unit, rows[r].percent), false);
    }
    reading.unplaced += assignment.open_rows.size();
  }

  // The pair given to the one open required input by lone_number, if any.
  template <typename Rows>
  std::optional<std::pair<std::size_t, std::size_t>> lone_number(MarginAssignment& assignment, const ScoreMatrix& scores,
                                                                 const Rows& rows, const std::vector<std::size_t>& free,
                                                                 const std::vector<const pack::InputDecl*>& open) {
    if (assignment.open_rows.size() != 1) return std::nullopt;
    std::optional<std::size_t> column;
    std::size_t required = 0;
    for (std::size_t c : assignment.open_columns)
      if (open[c]->required) {
        ++required;
        column = c;
      }
    const std::size_t r = assignment.open_rows[0];
    if (required != 1 || std::ranges::any_of(scores[r], [](float s) { return s != 0.0f; })) return std::nullopt;
    const pack::InputDecl& input = *open[*column];
    const auto& row = rows[r];
    const Token& number = tokens[free[r]];
    if (dimension_of(input) || (row.unit && !row.unit->unit.dim.is_dimensionless())) return std::nullopt;
    if (input.type == "integer" && number.number != std::trunc(number.number)) return std::nullopt;
    // The one number left fits the one input left also when the input's meaning is specific: its
    // words cannot score when the input's name is a stop word ("at 4") or the question names it in
    // other words ("to the power 3" for the exponent k). Such a number is not taken when a noun
    // right after it names what it counts ("to 4 decimals", "in 3 steps") and that noun is not
    // the input's own word; an input of a generic meaning takes it whatever follows.
    const bool generic = std::ranges::all_of(content_words(input.meaning), [](const std::string& word) {
      return is_dataset_noun(word) || unicode::unicode_length(word) == 1;
    });
    const std::size_t after = free[r] + 1 + (row.percent ? 1 : (row.unit ? row.unit->span : 0));
    if (!generic && after < tokens.size() && tokens[after].is_word()) {
      const std::string noun = word_stem(without_apostrophes(tokens[after].lower));
      if (!is_stop_word(noun) && !word_set_contains(cue_words(input.meaning, input.symbol), noun)) return std::nullopt;
    }
    for (const pack::OutputDecl& output : procedure.outputs)
      if (cue_score(row.context, word_set_from(content_words(output.meaning)), index) > 0.0f) return std::nullopt;
    assignment.assigned.emplace_back(r, *column);
    assignment.open_rows.clear();
    return std::pair{r, *column};
  }

  engine::InputValue number_value(const pack::InputDecl& input, const Token& number,
                                  const std::optional<UnitReading>& unit, bool percent) const {
    if (dimension_of(input)) return with_blank(number.text, unit ? unit->text : "");
    if (percent && unicode::unicode_to_lower(input.meaning).find("percent") == std::string::npos)
      return number.number / 100.0;
    if (input.type == "integer") {
      const double x = std::trunc(number.number);
      if (std::isnan(x)) return std::int64_t{0};
      if (x >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
      if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(x);
    }
    return number.number;
  }

  void choices() {
    const std::vector<std::string> words = question_words(tokens);
    for (const pack::InputDecl& input : procedure.inputs) {
      if (input.type != "choice" || is_read(input)) continue;
      std::vector<const std::string*> found;
      for (const std::string& choice : input.choices)
        if (words_contain_run(words, choice_words(choice))) found.push_back(&choice);
      if (found.size() == 1) store(input, *found[0], false);
      else if (found.size() > 1) doubt("several values of " + input.symbol + " are written");
    }
  }

  void collect() {
    const WordSet stems = question_stem_set(tokens);
    const float threshold = significance_threshold(index);
    for (const pack::InputDecl& input : procedure.inputs) {
      if (auto value = read.find(input.symbol); value != read.end()) {
        reading.inputs.push_back({input.symbol, std::move(value->second)});
        continue;
      }
      if (input.required) {
        reading.needs.push_back(input.symbol);
        continue;
      }
      if (input.type == "choice") continue;
      for (const std::string& word : content_words(input.meaning)) {
        if (is_dataset_noun(word) || !word_set_contains(stems, word)) continue;
        const float* idf = index.idf_of(word);
        if (idf == nullptr || *idf < threshold) continue;
        doubt("the question mentions '" + word + "' of the optional input " + input.symbol + ", which is not read");
        break;
      }
    }
  }
};

}  // namespace

Reading read_values(const QuestionIndex& index, const pack::Pack& pack, const pack::Procedure& procedure,
                    std::span<const Token> tokens) {
  Reading reading;
  reading.key = procedure.key;
  ValueReader reader{index, pack, procedure, tokens, reading, {}, std::vector<bool>(tokens.size(), false)};
  reader.written_operations();
  reader.numbers_read_in_part();
  reader.written_assignments();
  reader.labelled_coefficients();
  reader.formula_coefficients();
  reader.list_candidates();
  reader.place_lists();
  reader.place_numbers();
  reader.choices();
  reader.subtraction_order();
  reader.named_order();
  reader.written_on_symbols();
  reader.collect();
  if (!inputs_keep_stated_conditions(procedure, reading.inputs)) reading.inputs_fit = false;
  reading_checks(index, pack, procedure, reader.asked_tokens(), reading);
  return reading;
}

}  // namespace qv::ask
