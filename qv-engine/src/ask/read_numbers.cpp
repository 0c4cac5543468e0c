// The value reader's numbers: numbers that are part of another text, the free numbers placed on the
// inputs by the words around them, their values, and the choices the question names.
#include "ask/value_reader.hpp"

namespace qv::ask {

bool ValueReader::part_of_number(std::size_t i) const {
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

bool ValueReader::glued_to_no_number(std::size_t i) const {
  if (i > 0 && tokens[i - 1].is_symbol("^")) return false;  // an exponent is no value anyway
  if (ends_number(tokens, i + 1)) return false;
  const Token& next = tokens[i + 1];
  if (next.is_symbol("%") && ends_number(tokens, i + 2)) return false;
  if (const auto unit = read_unit_after(tokens, i); unit && ends_number(tokens, i + 1 + unit->span)) return false;
  if (next.is_symbol("-") && i + 2 < tokens.size() && tokens[i + 2].is_word() && !tokens[i + 2].after_space)
    return false;
  return !(next.is_word() && letters_only(next.text) && ends_number(tokens, i + 2));
}

bool ValueReader::letters_only(std::string_view text) {
  return std::ranges::none_of(text, [](char c) { return (c >= '0' && c <= '9') || c == '_'; });
}

void ValueReader::not_a_number(std::size_t i) {
  if (std::ranges::find(doubted, i) != doubted.end()) return;
  doubted.push_back(i);
  doubt("'" + glued_text(tokens, i) + "' is not a number");
}

void ValueReader::numbers_read_in_part() {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (consumed[i] || !part_of_number(i)) continue;
    consumed[i] = true;
    ++reading.unplaced;
    if (!glued_to_no_number(i)) continue;
    not_a_number(i);
    for (std::size_t k = i + 1; k < glued_end(tokens, i); ++k) consumed[k] = true;
  }
}

void ValueReader::own_compound_numbers() {
  std::vector<std::string> own;  // the numbers the capability's texts write before a hyphen
  const auto collect = [&](std::string_view text) {
    const Tokens written = tokenize(text);
    for (std::size_t k = 0; k + 1 < written.size(); ++k)
      if (written[k].kind == TokenKind::Number && written[k + 1].is_symbol("-") && !written[k + 1].after_space)
        own.push_back(written[k].text);
  };
  collect(procedure.name);
  collect(procedure.method);
  for (const pack::InputDecl& input : procedure.inputs) collect(input.meaning);
  for (const pack::OutputDecl& output : procedure.outputs) collect(output.meaning);
  if (own.empty()) return;
  for (std::size_t i = 1; i + 2 < tokens.size(); ++i) {
    // Among words, as a word is: a number inside a list ("(1-, -1, 1)") is a value mistyped.
    if (consumed[i] || tokens[i].kind != TokenKind::Number || !tokens[i - 1].is_word() || !tokens[i + 1].is_symbol("-") ||
        tokens[i + 1].after_space || std::ranges::find(own, tokens[i].text) == own.end())
      continue;
    const Token& next = tokens[i + 2];
    const bool glued = next.is_word() && !next.after_space;
    // Left open before another of the list: "1-, infinity- and 2-norms", "1- and 2-norms".
    const auto compound_at = [&](std::size_t k) {
      return k < tokens.size() && tokens[k].after_space &&
             (tokens[k].is_word() || (tokens[k].kind == TokenKind::Number && k + 1 < tokens.size() &&
                                      tokens[k + 1].is_symbol("-") && !tokens[k + 1].after_space));
    };
    const bool open = (next.is_symbol(",") || next.lower == "and" || next.lower == "or") && compound_at(i + 3);
    if (glued || open) consumed[i] = consumed[i + 1] = true;
  }
}

bool ValueReader::number_fits(const pack::InputDecl& input, const Token& number,
                              const std::optional<UnitReading>& unit, bool percent) const {
  const std::optional<units::Dimension> dim = dimension_of(input);
  const bool fits = dim ? (unit && unit->unit.dim == *dim) : (!unit || unit->unit.dim.is_dimensionless());
  if (!fits) return false;
  return input.type != "integer" || (number.number == std::trunc(number.number) && !percent);
}

void ValueReader::place_numbers() {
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

template <typename Rows>
std::optional<std::pair<std::size_t, std::size_t>> ValueReader::lone_number(
    MarginAssignment& assignment, const ScoreMatrix& scores, const Rows& rows, const std::vector<std::size_t>& free,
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
    if (!word_in_class(noun, WordClass::StopWord) && !word_set_contains(cue_words(input.meaning, input.symbol), noun)) return std::nullopt;
  }
  for (const pack::OutputDecl& output : procedure.outputs)
    if (cue_score(row.context, word_set_from(content_words(output.meaning)), index) > 0.0f) return std::nullopt;
  assignment.assigned.emplace_back(r, *column);
  assignment.open_rows.clear();
  return std::pair{r, *column};
}

engine::InputValue ValueReader::number_value(const pack::InputDecl& input, const Token& number,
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

void ValueReader::choices() {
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

}  // namespace qv::ask
