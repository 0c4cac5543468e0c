// The value reader: written assignments, what is written on the inputs and the account of the rest
// of the question, and the collection of the reading in the capability's input order. The checks on
// what the question asks for follow in reading_checks.cpp, on the same reading.
#include "ask/value_reader.hpp"

#include "ask/account.hpp"

namespace qv::ask {

// Gives no value both for a kind the pack does not know and for a dimensionless one, so callers
// can read a returned dimension as "this input needs a unit".
std::optional<units::Dimension> ValueReader::dimension_of(const pack::InputDecl& input) const {
  const auto kind = pack.kinds.find(input.kind);
  if (kind == pack.kinds.end() || kind->second.dim.is_dimensionless()) return std::nullopt;
  return kind->second.dim;
}

// Runs before the other steps of read_values and claims tokens by setting consumed, which the
// later steps test before they take a number or a list.
void ValueReader::written_operations() {
  const auto entry = std::ranges::find(index.entries, procedure.key, &CapabilityEntry::key);
  WrittenOnInputs written =
      operations_on_inputs(procedure, tokens, entry == index.entries.end() ? nullptr : &*entry, &roles);
  // Set before the slots are stored: slot_value refuses a consumed token, so a token of the
  // capability's own wording cannot become a value.
  for (std::size_t t : written.own) consumed[t] = true;
  for (const SlotValue& slot : written.slots) slot_value(slot);
  // From here on writings and unsaid live in the reader. account_for_the_rest and asked_tokens use
  // these members, not the emptied fields of written.
  writings = std::move(written.writings);
  unsaid = std::move(written.unsaid);
  // A number in a courtesy phrase ("Exercise 3.") is no stated value.
  for (std::size_t t = 0; t < tokens.size(); ++t)
    if (written.courtesy[t] && tokens[t].kind == TokenKind::Number) consumed[t] = true;
  for (const WrittenOperation& operation : written.operations)
    for (std::size_t t : operation.tokens) consumed[t] = true;
  // Kept now because the operations may be moved into on_symbols below, after which the vector no
  // longer tells whether any were written.
  const bool nothing_written = written.operations.empty();
  // An operation without an input symbol is doubted at once. Those on symbols wait for
  // written_on_symbols, since they matter only if that input is then read from the question.
  const auto standing = std::ranges::find_if(written.operations,
                                             [](const WrittenOperation& w) { return w.input.empty(); });
  if (standing != written.operations.end()) doubt(standing->doubt);
  else on_symbols = std::move(written.operations);
  // The signs of a polynomial written out are the polynomial reader's to account for.
  if (!nothing_written || variable) return;
  const CapabilityEntry* profile = entry == index.entries.end() ? nullptr : &*entry;
  // A question that states its values is accounted for now, so what this marks in unsaid also
  // shapes asked_tokens. Otherwise the material is kept until it is known whether a reading came
  // about.
  if (written.stated) account_for_the_rest(written, profile);
  else unstated = {std::move(written), profile};
}

// Stores the value that the wording itself ties to an input. Whatever does not fit the input's
// type or shape stays unconsumed for the later steps. An input with a dimension is left out for
// numbers, because no unit is read here.
void ValueReader::slot_value(const SlotValue& slot) {
  const auto input = std::ranges::find(procedure.inputs, slot.symbol, &pack::InputDecl::symbol);
  const Token& value = tokens[slot.token];
  if (input == procedure.inputs.end() || consumed[slot.token]) return;
  std::optional<engine::InputValue> made;
  if (value.kind == TokenKind::Number && is_number_type(input->type) && !part_of_number(slot.token) && !dimension_of(*input))
    made = number_value(*input, value, std::nullopt, false);
  if (value.kind == TokenKind::Group)
    if (auto list = read_group_value(value.text); list && shape_fits(*input, *list)) made = engine::InputValue(std::move(*list));
  if (!made) return;
  consumed[slot.token] = true;
  // Keeps which input took the list at this position; subtraction_order and bound_inputs look it
  // up by token position.
  placed[slot.token] = input->symbol;
  store(*input, std::move(*made), true);
}

// Does the accounting that written_operations put off, once every required input is settled and at
// least one was read. asked_tokens has already been called by then, so this can add doubts but no
// longer changes what the checks on the asked result see.
void ValueReader::account_for_a_read_question() {
  if (!unstated || !reading.complete() || reading.inputs.empty()) return;
  // What the value reader took (the numbers with their units and signs, the symbols they are
  // given to) is accounted for as the inputs are.
  for (std::size_t k = 0; k < tokens.size(); ++k)
    if (consumed[k]) unstated->written.accounted.emplace_back(k, k + 1);
  account_for_the_rest(unstated->written, unstated->entry);
}

// Gathers the spans already explained, classifies each token against them and the capability's
// vocabulary, and doubts what is left over. Tokens marked in unsaid on the way are dropped by a
// later asked_tokens.
void ValueReader::account_for_the_rest(const WrittenOnInputs& written, const CapabilityEntry* entry) {
  std::vector<std::pair<std::size_t, std::size_t>> values = written.accounted;
  // writings holds inclusive ends while the accounted spans are half-open: a writing on tokens 4
  // to 6 is stored as (4, 6) and becomes (4, 7) here.
  for (const auto& [first, last] : writings) values.emplace_back(first, last + 1);
  for (std::size_t t : written.own) values.emplace_back(t, t + 1);
  for (std::size_t k = 0; k < tokens.size(); ++k)
    if (unsaid[k] && !written.courtesy[k]) values.emplace_back(k, k + 1);  // Markdown marks around a value
  // A closing method phrase is the capability's own manner, another capability's method or words
  // this reader does not read; the last two are named once here.
  if (const auto phrase = closing_manner_phrase(tokens); phrase && !phrase->unit) {
    const std::span<const Token> said = tokens.subspan(phrase->from, phrase->to - phrase->from);
    const MethodFit fit = method_phrase_fit(index, entry, said);
    if (fit == MethodFit::Other) doubt("'" + written_text(said.subspan(1)) + "' is the method of another capability");
    if (fit == MethodFit::None) doubt("'" + written_text(said) + "' is not read");
    // The capability's manner says how, not what: the checks on what is asked do not see it.
    values.emplace_back(phrase->from, phrase->to);
    for (std::size_t k = phrase->from; k < phrase->to; ++k) unsaid[k] = true;
  }
  const CapabilityVocabulary vocabulary(procedure, entry);
  const float threshold = significance_threshold(index);
  // Vocabulary, index and verbs are looked up by stem, so each lookup must go through this;
  // symbols are compared whole in own_symbol.
  const auto stem_of = [](const Token& t) { return word_stem(without_apostrophes(t.lower)); };
  const auto own_symbol = [&](const Token& t) {
    const auto same = [&](const std::string& symbol) { return unicode::unicode_to_lower(symbol) == t.lower; };
    return std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) { return same(in.symbol); }) ||
           std::ranges::any_of(procedure.outputs, [&](const pack::OutputDecl& out) { return same(out.symbol); });
  };
  // The callbacks capture locals of this method by reference, so the basis must not outlive the
  // call.
  const AccountBasis basis{
      values, [&](const Token& t) { return own_symbol(t) || vocabulary.has(stem_of(t)); }, written.courtesy,
      [&](const Token& t) { return vocabulary.in_method(stem_of(t)); },
      [&](const Token& t) {
        // A stem the index does not know has no weight and counts as not significant, rather than
        // as a rare word.
        const float* idf = index.idf_of(stem_of(t));
        return idf != nullptr && *idf >= threshold;
      },
      [&](const Token& t) { return entry != nullptr && word_set_contains(entry->verbs, stem_of(t)); },
      roles.classes};
  const std::vector<TokenAccount> account = account_tokens(tokens, basis);
  // The run is dereferenced without a test below, so leftover_run must find one whenever
  // leftover_doubt returns a text.
  if (auto leftover = leftover_doubt(tokens, account)) {
    doubt(std::move(*leftover));
    // The words quoted once are not named again by the checks on what is asked.
    const auto [from, to] = *leftover_run(tokens, account);
    for (std::size_t k = from; k < to; ++k) unsaid[k] = true;
  }
  for (std::size_t k = 0; k < tokens.size(); ++k)
    if (account[k] == TokenAccount::Chatter) unsaid[k] = true;
}

// The last value wins, even when a doubt is raised: "v = [1, 2], v = [3, 4]" keeps [3, 4]. The
// test must come before the insertion, which would make every input look read.
void ValueReader::store(const pack::InputDecl& input, engine::InputValue value, bool twice_doubt) {
  if (twice_doubt && is_read(input)) doubt(input.symbol + " is given twice");
  read.insert_or_assign(input.symbol, std::move(value));
}

// Reads "symbol = value" and "symbol: value" in windows of three tokens. When no value can be
// made, the tokens stay unconsumed, so later steps may still place the value.
void ValueReader::written_assignments() {
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    const Token& word = tokens[i];
    if (!word.is_word()) continue;
    // Tried first, since in "v, u = X, Y" the plain rule would see "u = X" and give u the wrong
    // list.
    if (bind_named_run(i)) continue;
    if (!(tokens[i + 1].is_symbol("=") || tokens[i + 1].is_symbol(":"))) continue;
    const Token& value = tokens[i + 2];
    const auto input = std::ranges::find_if(procedure.inputs, [&](const pack::InputDecl& in) {
      return unicode::unicode_to_lower(in.symbol) == word.lower;
    });
    if (input == procedure.inputs.end()) {
      // "data: (1, 2), (2, 3)" introduces the values, though "data" is another capability's input.
      const bool introduces = tokens[i + 1].is_symbol(":") && is_dataset_noun(word_stem(word.lower));
      if (word_set_contains(index.symbols, word.lower) && !introduces &&
          (value.kind == TokenKind::Number || value.kind == TokenKind::Group)) {
        // The value belongs to a symbol this capability lacks, so it is consumed to keep
        // place_numbers from giving it to some other input, and counted as unplaced. A name the
        // index does not know leaves its value free.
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
          // The word must be the whole value: the text ends, "and" follows, or a single
          // punctuation mark does. The length test is needed because find would also match a
          // longer piece of the set, such as ",.".
          const bool alone = i + 3 >= tokens.size() || tokens[i + 3].lower == "and" ||
                             (tokens[i + 3].kind == TokenKind::Symbol &&
                              std::string_view("!,.;?").find(tokens[i + 3].text) != std::string_view::npos &&
                              tokens[i + 3].text.size() == 1);
          if (alone) made = engine::InputValue(value.text);
          else doubt(input->symbol + " is written as an expression this reader does not read");
        }
        break;
      case TokenKind::Number:
        // A number that is a piece of a longer text is no value here either; numbers_read_in_part
        // has dealt with it.
        if (!is_number_type(input->type) || part_of_number(i + 2)) break;
        if (dim) {
          if (unit && unit->unit.dim == *dim) {
            // The unit starts right after the value at i + 2, so a unit of span 2 takes tokens i +
            // 3 and i + 4. Left free, they would look like unread words.
            for (std::size_t k = 0; k < unit->span; ++k) consumed[i + 3 + k] = true;
            made = engine::InputValue(with_blank(value.text, unit->text));
          } else {
            doubt(input->symbol + " needs a unit of its kind");
          }
        } else if (!unit || unit->unit.dim.is_dimensionless()) {
          // A percentage is stored as its fraction, 25 % as 0.25, and the sign is consumed with
          // the number.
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
    // Tells named_order that this input got its value by name, so its value is not tied to the
    // order in which the lists are written.
    by_symbol.push_back(input->symbol);
    consumed[i] = consumed[i + 1] = consumed[i + 2] = true;
  }
}

// Moves the values out of read in the order of procedure.inputs, so every step that swaps or
// replaces values in read must have run before.
void ValueReader::collect() {
  const WordSet stems = question_stem_set(tokens);
  const float threshold = significance_threshold(index);
  for (const pack::InputDecl& input : procedure.inputs) {
    if (auto value = read.find(input.symbol); value != read.end()) {
      reading.inputs.push_back({input.symbol, std::move(value->second)});
      continue;
    }
    if (input.required) {
      // asked_tokens tests needs and leaves the written operations as they stand when a required
      // input is missing.
      reading.needs.push_back(input.symbol);
      continue;
    }
    if (input.type == "choice") continue;
    for (const std::string& word : content_words(input.meaning)) {
      // Generic nouns such as those for data say nothing about this input. The word must also be
      // rare enough in the index, and the first that passes ends the search, giving one doubt per
      // input.
      if (is_dataset_noun(word) || !word_set_contains(stems, word)) continue;
      const float* idf = index.idf_of(word);
      if (idf == nullptr || *idf < threshold) continue;
      doubt("the question mentions '" + word + "' of the optional input " + input.symbol + ", which is not read");
      break;
    }
  }
}

Reading read_values(const QuestionIndex& index, const pack::Pack& pack, const pack::Procedure& procedure,
                    std::span<const Token> tokens, const QuestionRoles& roles) {
  Reading reading;
  reading.key = procedure.key;
  // The reader works on the local reading, and consumed needs one flag per token because the steps
  // index it by token position.
  ValueReader reader{index, pack, procedure, tokens, roles, reading, {}, std::vector<bool>(tokens.size(), false)};
  reader.written_operations();
  // Claims numbers of the capability's own names, such as the 1 of "1-norm", before any later step
  // can take them for values.
  reader.own_compound_numbers();
  reader.numbers_read_in_part();
  // Values given by name go before those placed by position or by nearby words, which get what is
  // left.
  reader.written_assignments();
  reader.labelled_coefficients();
  reader.formula_coefficients();
  reader.list_candidates();
  reader.place_lists();
  reader.place_numbers();
  reader.choices();
  // Both order steps rearrange values already in read, so they follow all placing and precede
  // collect.
  reader.subtraction_order();
  reader.named_order();
  reader.written_on_symbols();
  reader.collect();
  if (!inputs_keep_stated_conditions(procedure, reading.inputs)) reading.inputs_fit = false;
  // asked_tokens also fills reading.said; as an argument it is evaluated before the checks begin.
  // It needs the result of collect, since it looks at reading.needs.
  reading_checks(index, pack, procedure, reader.asked_tokens(), reading);
  reader.account_for_a_read_question();
  return reading;
}

}  // namespace qv::ask
