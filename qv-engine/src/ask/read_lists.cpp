// The value reader's lists: bracketed and written lists, points written as pairs, a polynomial
// written out, and the lists placed on the inputs by their words or by position.
#include "ask/value_reader.hpp"

namespace qv::ask {

namespace {

constexpr std::string_view kPairsNotRead =
    "points written in parentheses are read only as pairs (x, y) or as the vectors asked for; write the lists instead, "
    "as x = (...) and y = (...)";

}  // namespace

// Reads numbers joined by commas, "and" or both, starting at an unconsumed number. It ends in one
// of three ways: a candidate of three or more numbers, a refusal of the whole list when one member
// has something glued to it, or no change at all, which leaves the numbers to other readers.
void ValueReader::written_list(std::size_t start) {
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
    // The first glued number is remembered and the walk goes on, so that the refusal below covers
    // the numbers after it as well.
    if (!ends_number(tokens, at + 1) && !glued) {
      glued = at;
      if (consumed[at]) break;
    }
    if (consumed[at]) break;
    // A number after "and" that is itself followed by a comma is left out, as it may open
    // something else: in "1, 2, 3 and 4, 5" the list is 1, 2, 3.
    if (joined && at + 1 < tokens.size() && tokens[at + 1].is_symbol(",")) break;
    taken.push_back(at);
    last = at;
    if (joined) break;
  }
  // One bad member spoils the list, because reading the rest would give a shorter list than the
  // one written. Each number taken is consumed and counted as unplaced. A single glued number with
  // no list around it passes this test and stays untouched.
  if (glued && (taken.size() > 1 || *glued != start)) {
    for (std::size_t t : taken)
      if (!consumed[t]) {
        consumed[t] = true;
        ++reading.unplaced;
      }
    not_a_number(*glued);
    return;
  }
  // Two numbers are too few to be told from two separate values, so "2 and 3" stays unconsumed.
  if (taken.size() < 3) return;
  std::vector<json::JsonValue> numbers;
  for (std::size_t t : taken) numbers.push_back(json_float(tokens[t].number));
  // The range covers the commas and "and" between the numbers too, not just the numbers.
  for (std::size_t t = start; t <= last; ++t) consumed[t] = true;
  candidates.push_back({start, json::JsonValue::array(std::move(numbers))});
}

// Stores the group standing right after "coefficient" or "coefficients" in the first input that
// holds coefficients, unless that input is already read. A group that cannot be read or has the
// wrong shape stays unconsumed, so list_candidates still gets to see it.
void ValueReader::labelled_coefficients() {
  const auto input = std::ranges::find_if(procedure.inputs,
                                          [&](const pack::InputDecl& in) { return holds_coefficients(in); });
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

// Gives the matrix only when it is the sole open list input. With another list input open, a flat
// list could belong to either, and rows_after_symbol settles that by the symbol instead.
const pack::InputDecl* ValueReader::rows_input() const {
  const std::vector<const pack::InputDecl*> open = open_inputs(is_list_type);
  if (open.size() != 1 || open[0]->type != "matrix" ||
      unicode::unicode_to_lower(open[0]->meaning).find(kRowsMeaning) == std::string::npos)
    return nullptr;
  return open[0];
}

// Counts the unconsumed groups in parentheses. More groups than open list inputs, with no matrix
// to take them as rows, must be points: three groups for x and y. With two groups the count proves
// nothing, so each must hold exactly one comma and both x and y must be open.
bool ValueReader::points_written_as_pairs() const {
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

// Turns points into columns: (1, 2), (2, 3), (3, 5) become x = [1, 2, 3] and y = [2, 3, 5].
// Nothing is consumed or stored until every check has passed, so an early return leaves the groups
// to list_candidates, which raises the doubt about pairs.
void ValueReader::points_by_coordinate() {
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
  bool other_lists = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (consumed[i] || tokens[i].kind != TokenKind::Group) continue;
    // A bracketed list does not stop the reading, but it rules out the weaker introduction by "to"
    // or "for" below.
    if (!tokens[i].text.starts_with("(")) {
      other_lists = true;
      continue;
    }
    // The points are one run: "(1, 2), (2, 3) and (3, 5)"; a word before a point may be done to it.
    if (!at.empty() && !joined_to(at.back(), i)) return;
    auto point = read_group_value(tokens[i].text);
    if (!point || list_depth(*point) != 1 || point->items().size() != 2) return;
    xs.push_back(point->items()[0]);
    ys.push_back(point->items()[1]);
    at.push_back(i);
  }
  // Introduced as points ("the points (1, 2), ...", "through (0, 1), ...", "data: ..."), or the
  // only lists the question states, right after "to" or "for" ("Fit a line to (1, 2), (2, 3),
  // (3, 5)."): a word of no such place may be done to them ("the points square of (1, 2), ...").
  const auto after_to = [&](std::size_t i) {
    return i > 0 && tokens[i - 1].is_word() && (tokens[i - 1].lower == "to" || tokens[i - 1].lower == "for");
  };
  if (at.empty() || !(introduces_points(at.front()) || (!other_lists && after_to(at.front())))) return;
  for (std::size_t i : at) consumed[i] = true;
  store(*x, json::JsonValue::array(std::move(xs)), false);
  store(*y, json::JsonValue::array(std::move(ys)), false);
}

// Handles a matrix given by rows next to vector inputs: "A (1, 2), (3, 4) and b [5, 6]" gives A =
// [[1, 2], [3, 4]] and b = [5, 6]. The lists outside the run after the symbol go to the vectors in
// the order of the declared inputs. Every return before the storing leaves all tokens unconsumed.
void ValueReader::rows_after_symbol() {
  const std::vector<const pack::InputDecl*> open = open_inputs(is_list_type);
  const auto matrix = std::ranges::find_if(open, [](const pack::InputDecl* in) {
    return in->type == "matrix" && unicode::unicode_to_lower(in->meaning).find(kRowsMeaning) != std::string::npos;
  });
  if (matrix == open.end() ||
      std::ranges::any_of(open, [&](const pack::InputDecl* in) { return in != *matrix && in->type != "vector"; }))
    return;
  const auto vector_group = [&](std::size_t i) {
    if (consumed[i] || tokens[i].kind != TokenKind::Group) return false;
    const auto list = read_group_value(tokens[i].text);
    return list && list_depth(*list) == 1 && !list->items().empty();
  };
  const std::string symbol = word_stem(unicode::unicode_to_lower((*matrix)->symbol));
  std::vector<std::size_t> rows, others;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Only the first mention of the symbol that has a list right after it supplies rows; earlier
    // mentions without one are passed over, later ones ignored.
    if (!tokens[i].is_word() || word_stem(tokens[i].lower) != symbol || !rows.empty()) continue;
    std::size_t k = i + 1;
    while (k < tokens.size() && vector_group(k)) {
      rows.push_back(k++);
      while (k < tokens.size() && joins_list(tokens[k])) ++k;
    }
  }
  if (rows.size() < 2) return;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == TokenKind::Group && !consumed[i] && std::ranges::find(rows, i) == rows.end()) {
      if (!vector_group(i)) return;
      others.push_back(i);
    }
  // The remaining lists must match the other open inputs one for one; otherwise the pairing by
  // order below would shift or run past the end of others.
  if (others.size() != open.size() - 1) return;
  std::vector<json::JsonValue> matrix_rows;
  for (std::size_t i : rows) {
    // The result can be dereferenced unchecked because vector_group has already read this same
    // text successfully.
    matrix_rows.push_back(*read_group_value(tokens[i].text));
    consumed[i] = true;
  }
  store(**matrix, json::JsonValue::array(std::move(matrix_rows)), false);
  std::size_t next = 0;
  for (const pack::InputDecl* input : open)
    if (input != *matrix) {
      placed[others[next]] = input->symbol;
      store(*input, *read_group_value(tokens[others[next]].text), false);
      consumed[others[next++]] = true;
    }
}

// Consumes the two sizes in "2 x 2 matrix" so that they are not taken for values. This happens
// only if a group of that shape is written in the question, with the width taken from its first
// row; without one the numbers stay available.
void ValueReader::stated_shapes() {
  if (std::ranges::none_of(procedure.inputs, [](const pack::InputDecl& in) { return in.type == "matrix"; })) return;
  const auto times = [](const Token& t) { return (t.is_word() && t.lower == "x") || t.is_symbol("×") || t.is_symbol("*"); };
  for (std::size_t i = 0; i + 3 < tokens.size(); ++i) {
    if (consumed[i] || tokens[i].kind != TokenKind::Number || !times(tokens[i + 1]) || tokens[i + 2].kind != TokenKind::Number ||
        !tokens[i + 3].is_word() || (tokens[i + 3].lower != "matrix" && tokens[i + 3].lower != "system"))
      continue;
    const double rows = tokens[i].number, columns = tokens[i + 2].number;
    const bool written = std::ranges::any_of(tokens, [&](const Token& t) {
      if (t.kind != TokenKind::Group) return false;
      const auto list = read_group_value(t.text);
      if (!list || list_depth(*list) != 2) return false;
      const auto& items = list->items();
      return static_cast<double>(items.size()) == rows && !items.empty() && static_cast<double>(items[0].items().size()) == columns;
    });
    if (written) consumed[i] = consumed[i + 2] = true;
  }
}

bool ValueReader::introduces_points(std::size_t i) const {
  if (i == 0) return false;
  const Token& before = tokens[i - 1];
  if (before.is_symbol(":")) return true;
  if (!before.is_word()) return false;
  const std::string stem = word_stem(before.lower);
  return stem == "point" || stem == "data" || stem == "node" || stem == "through";
}

// Lists with nothing between them count as joined, as the loop then has no token to reject.
bool ValueReader::joined_to(std::size_t last, std::size_t i) const {
  for (std::size_t k = last + 1; k < i; ++k)
    if (!joins_list(tokens[k])) return false;
  return true;
}

// The order matters: the special readings run first and consume what they understand, and points
// is computed after rows_after_symbol so that rows already stored are not counted as points. What
// is left becomes candidates for place_lists.
void ValueReader::list_candidates() {
  const bool has_list_input =
      std::ranges::any_of(procedure.inputs, [](const pack::InputDecl& in) { return is_list_type(in.type); });
  stated_shapes();
  rows_after_symbol();
  const bool points = points_written_as_pairs();
  if (points) points_by_coordinate();
  bool pairs_doubted = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (consumed[i]) continue;
    const Token& token = tokens[i];
    if (token.kind == TokenKind::Group) {
      // Points left unconsumed here were not read by coordinate. The doubt is raised once for the
      // question, and the groups still become candidates.
      if (token.text.starts_with("(") && points && !pairs_doubted) {
        doubt(std::string(kPairsNotRead));
        pairs_doubted = true;
      }
      if (auto list = read_group_value(token.text)) candidates.push_back({i, std::move(*list)});
      else doubt("a list that is not a list of numbers");
      // A group is consumed even when it could not be read; the doubt already accounts for it.
      consumed[i] = true;
    } else if (token.kind == TokenKind::Number && has_list_input) {
      written_list(i);
    }
  }
}

// The pointers refer into procedure.inputs and keep its order, on which placing by position
// depends. Storing a value changes what the next call returns, but not a vector already fetched.
std::vector<const pack::InputDecl*> ValueReader::open_inputs(bool (*type_test)(std::string_view)) const {
  std::vector<const pack::InputDecl*> open;
  for (const pack::InputDecl& input : procedure.inputs)
    if (type_test(input.type) && !is_read(input) && !written_as_formula(input)) open.push_back(&input);
  return open;
}

bool ValueReader::holds_coefficients(const pack::InputDecl& input) {
  return input.type == "vector" && unicode::unicode_to_lower(input.meaning).find(kCoefficientsMeaning) != std::string::npos;
}

// Gives the letter a polynomial is written in, but only if some input holds coefficients. A letter
// with a power wins; otherwise the first single letter is taken that is no stop word, no exponent,
// no input's symbol and not followed by "=", ":" or "(", as the f of "f(" is. The letter keeps its
// case, and formula_coefficients compares it exactly.
std::optional<std::string> ValueReader::formula_variable() const {
  if (std::ranges::none_of(procedure.inputs, holds_coefficients)) return std::nullopt;
  if (auto powered = powered_variable(tokens)) return powered;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (!t.is_word() || t.text.size() != 1 || !((t.lower[0] >= 'a' && t.lower[0] <= 'z')) ||
        word_in_class(t.lower, WordClass::StopWord))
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

// Stores no coefficients; it consumes the written polynomial so that its factors and exponents are
// not read as values, then raises a doubt for each formula input still unread.
void ValueReader::formula_coefficients() {
  if (!variable) return;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    if (consumed[t]) continue;
    if (const auto polynomial = read_written_polynomial(tokens, t, *variable)) {
      for (std::size_t k = t; k < t + polynomial->span; ++k) consumed[k] = true;
      // The loop's own ++t adds the last step past the polynomial.
      t += polynomial->span - 1;
    } else if (tokens[t].is_word() && tokens[t].text == *variable) {
      consumed[t] = true;
      // A number written against the variable goes with it: in "2x" both tokens are consumed, in
      // "2 x" only the x.
      if (t > 0 && tokens[t - 1].kind == TokenKind::Number && !tokens[t].after_space) consumed[t - 1] = true;
    }
  }
  for (const pack::InputDecl& input : procedure.inputs)
    if (written_as_formula(input) && !is_read(input))
      doubt("the polynomial written out in " + *variable + " is not read; give " + input.symbol + " as a list");
}

// Looks at all inputs, including those already read, so a false answer means the capability has no
// use for such a list, not merely that its place is taken.
bool ValueReader::some_input_takes(std::size_t depth) const {
  return std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) {
    return (in.type == "vector" && depth == 1) || ((in.type == "matrix" || in.type == "edges") && depth == 2);
  });
}

// Judges by the first item only. An empty list fits a vector but no matrix; [[1, 2], [3, 4]] fits
// a matrix, and a third level of nesting fits neither.
bool ValueReader::shape_fits(const pack::InputDecl& input, const json::JsonValue& list) {
  if (!list.is_array()) return false;
  const bool nested = !list.items().empty() && list.items()[0].is_array();
  if (input.type == "vector") return !nested;
  return nested && (list.items()[0].items().empty() || !list.items()[0].items()[0].is_array());
}

// Tries three ways in turn: by the words around each list, by stacking flat lists into one matrix,
// and by order. The first needs at least two lists and two open inputs.
void ValueReader::place_lists() {
  const std::vector<const pack::InputDecl*> open = open_inputs(is_list_type);
  if (candidates.size() >= 2 && open.size() >= 2) {
    ScoreMatrix scores(candidates.size(), std::vector<float>(open.size(), 0.0f));
    // Words around a list tell the inputs apart only where they fit one input better than another
    // that takes its shape ("the vectors [5, 3] and [2, 7]" fits both vectors alike); lists that
    // no word tells apart are taken in the order written.
    bool any = false;
    for (std::size_t r = 0; r < candidates.size(); ++r) {
      const std::vector<ContextWord> context = context_words(tokens, candidates[r].position, 0);
      std::optional<float> first;
      // A pair whose shapes do not fit keeps its 0, which assign_by_margin never accepts.
      for (std::size_t c = 0; c < open.size(); ++c)
        if (shape_fits(*open[c], candidates[r].value)) {
          scores[r][c] = cue_score(context, cue_words(open[c]->meaning, open[c]->symbol), index);
          if (!first) first = scores[r][c];
          any = any || scores[r][c] != *first;
        }
    }
    const MarginAssignment assignment = assign_by_margin(scores, 1.25f);
    // It is all or nothing: if one list stays open, the pairs found are dropped and every list
    // goes on to the later ways.
    if (assignment.open_rows.empty() && assignment.assigned.size() == candidates.size()) {
      for (const auto& [r, c] : assignment.assigned) {
        placed[candidates[r].position] = open[c]->symbol;
        store(*open[c], std::move(candidates[r].value), false);
      }
      // The values have been moved out, so the candidates must not be read again.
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
    // The position only moves forward. An optional input that does not take the list is skipped
    // for good, while a required one blocks it: with a required matrix A before b, the lists [5,
    // 6] and [[1, 2], [3, 4]] leave [5, 6] unplaced, and then A takes the second.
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

// Makes [1, 2] and [3, 4] into [[1, 2], [3, 4]]. All candidates are checked before any is moved,
// so on false place_lists can still place them by order.
bool ValueReader::stack_rows() {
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

}  // namespace qv::ask
