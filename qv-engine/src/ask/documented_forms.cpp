// Reading one form of the pack into a DocumentedForm. The value slots (where each expected value is
// written in the documented question) are found in a first pass and confirmed by the form's
// variants in a second; the confirmed slots and the unit mask they leave behind stay with the form,
// so that a question that differs from the form only in its values reads them where they stand.
#include <algorithm>
#include <cmath>
#include <map>
#include <ranges>
#include <set>
#include <span>

#include "ask/forms.hpp"
#include "ask/text_ops.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

constexpr std::size_t kWholeToken = static_cast<std::size_t>(-1);

struct ValueSlot {
  std::string symbol;
  std::size_t token = 0;
  std::size_t element = kWholeToken;
  ValueReading reading;
  std::vector<std::size_t> spread = {};  // the further groups of a list written across several

  bool covers(std::size_t t) const { return t == token || std::ranges::find(spread, t) != spread.end(); }
  std::vector<std::size_t> positions() const {
    std::vector<std::size_t> all = {token};
    all.insert(all.end(), spread.begin(), spread.end());
    return all;
  }
};

// The documented value as a list: an array, or a text read as one (with brackets added when bare).
std::optional<json::JsonValue> documented_list(const json::JsonValue& expected) {
  if (expected.is_array()) return expected;
  if (!expected.is_string()) return std::nullopt;
  if (auto list = read_group_value(expected.as_string())) return list;
  return read_group_value("[" + expected.as_string() + "]");
}

const pack::Relation* find_relation(const pack::Pack& pack, std::string_view key) {
  for (const pack::Relation& relation : pack.relations)
    if (relation.key == key) return &relation;
  return nullptr;
}

bool integer_text(const json::JsonValue& number) {
  return number.number_text().find_first_of(".eE") == std::string::npos;
}

struct FormReader {
  const pack::Pack& pack;
  const pack::Relation* relation;  // null for a procedure
  const Tokens& tokens;

  bool after_caret(std::size_t t) const { return t > 0 && tokens[t - 1].text == "^"; }

  // Every way of writing that pairs token t with the expected value of symbol.
  void pair(std::size_t t, const std::string& symbol, const json::JsonValue& expected, std::vector<ValueSlot>& out) const {
    const Token& token = tokens[t];
    if (relation != nullptr) {
      if (token.kind == TokenKind::Number) pair_relation(t, symbol, expected, out);
      return;
    }
    if (token.kind == TokenKind::Number && expected.is_number()) {
      const double documented = json_number_value(expected);
      const auto same = [&](double x) { return numbers_close(x, documented, 1e-9); };
      if (same(token.number)) {
        out.push_back({symbol, t, kWholeToken, PlainNumber{integer_text(expected)}});
      } else if (t + 1 < tokens.size() && tokens[t + 1].text == "%" && same(token.number / 100.0)) {
        out.push_back({symbol, t, kWholeToken, Percent{}});
      } else if (auto unit = read_unit_after(tokens, t); unit && same(unit->unit.scale * token.number + unit->unit.offset)) {
        out.push_back({symbol, t, kWholeToken, NumberWithUnit{unit->text}});
      }
    } else if (token.kind == TokenKind::Number && expected.is_string()) {
      const std::string_view documented = unicode::unicode_trim_white_space(expected.as_string());
      const Tokens doc_tokens = tokenize(documented);
      if (doc_tokens.empty() || doc_tokens[0].kind != TokenKind::Number || !documented.starts_with(doc_tokens[0].text) ||
          !numbers_close(doc_tokens[0].number, token.number, 1e-9))
        return;
      const std::string_view rest = unicode::unicode_trim_white_space(documented.substr(doc_tokens[0].text.size()));
      const auto unit = read_unit_after(tokens, t);
      if (!rest.empty() && unit && unit->text == rest)
        out.push_back({symbol, t, kWholeToken, TextWithUnit{unit->text, false}});
    } else if (token.kind == TokenKind::Group) {
      const auto list = read_group_value(token.text);
      if (!list) return;
      if (expected.is_number()) {
        for (std::size_t e = 0; e < list->items().size(); ++e)
          if (values_equal(list->items()[e], expected))
            out.push_back({symbol, t, e, ListElement{e, integer_text(expected)}});
      } else if (expected.is_array()) {
        if (values_equal(*list, expected)) out.push_back({symbol, t, kWholeToken, WholeList{}});
      } else if (expected.is_string()) {
        const std::string& text = expected.as_string();
        const bool bracketed = text.starts_with("[");
        const auto documented = read_group_value(bracketed ? text : "[" + text + "]");
        if (documented && values_equal(*documented, *list)) out.push_back({symbol, t, kWholeToken, ListText{bracketed}});
      }
    }
  }

  void pair_relation(std::size_t t, const std::string& symbol, const json::JsonValue& expected,
                     std::vector<ValueSlot>& out) const {
    const auto named = std::ranges::find(relation->symbols, symbol, &pack::RelationSymbol::name);
    const json::JsonValue* si = expected.is_object() ? expected.find("si") : nullptr;
    if (named == relation->symbols.end() || si == nullptr || !si->is_number()) return;
    const auto kind = pack.kinds.find(named->kind);
    const units::Dimension dim = kind != pack.kinds.end() ? kind->second.dim : units::Dimension{};
    const bool difference = kind != pack.kinds.end() && kind->second.difference;
    const double x = tokens[t].number;
    std::string unit_text;
    double value = 0.0;
    if (auto unit = read_unit_after(tokens, t); unit && unit->unit.dim == dim) {
      value = unit->unit.scale * x + (difference ? 0.0 : unit->unit.offset);
      unit_text = unit->text;
    } else if (dim.is_dimensionless()) {
      value = x;
    } else {
      return;
    }
    const double documented = json_number_value(*si);
    if (numbers_close(value, documented, 1e-9)) out.push_back({symbol, t, kWholeToken, TextWithUnit{unit_text, false}});
    else if (numbers_close(-value, documented, 1e-9)) out.push_back({symbol, t, kWholeToken, TextWithUnit{unit_text, true}});
  }

  // Runs of at least two groups joined by "," or "and" (one or two joining tokens), and a list
  // documented for one input that they spell out row by row or in one element of each group.
  void pair_spread(const std::string& symbol, const json::JsonValue& expected, std::vector<ValueSlot>& out) const {
    if (relation != nullptr) return;
    const std::optional<json::JsonValue> documented = documented_list(expected);
    if (!documented || documented->items().empty()) return;
    for (std::size_t t = 0; t < tokens.size();) {
      std::vector<std::size_t> run;
      std::size_t at = t;
      while (at < tokens.size() && tokens[at].kind == TokenKind::Group && !after_caret(at)) {
        run.push_back(at);
        std::size_t next = at + 1;
        while (next < tokens.size() && next - at <= 2 &&
               (tokens[next].is_symbol(",") || (tokens[next].is_word() && tokens[next].lower == "and")))
          ++next;
        if (next == at + 1) break;
        at = next;
      }
      t = run.empty() ? t + 1 : run.back() + 1;
      if (run.size() < 2 || run.size() != documented->items().size()) continue;
      std::vector<json::JsonValue> lists;
      for (std::size_t g : run) {
        auto list = read_group_value(tokens[g].text);
        if (!list || list_depth(*list) != 1) break;
        lists.push_back(std::move(*list));
      }
      if (lists.size() != run.size()) continue;
      const std::vector<std::size_t> rest(run.begin() + 1, run.end());
      bool rows = true;
      for (std::size_t i = 0; i < run.size(); ++i) rows = rows && values_equal(lists[i], documented->items()[i]);
      if (rows) out.push_back({symbol, run[0], kWholeToken, SpreadRows{}, rest});
      const std::size_t width = lists[0].items().size();
      if (width < 2 || std::ranges::any_of(lists, [&](const json::JsonValue& l) { return l.items().size() != width; }))
        continue;
      for (std::size_t e = 0; e < width; ++e) {
        bool column = true;
        for (std::size_t i = 0; i < run.size(); ++i) column = column && values_equal(lists[i].items()[e], documented->items()[i]);
        if (column) out.push_back({symbol, run[0], e, SpreadColumn{e}, rest});
      }
    }
  }

  static bool same_pairing(const ValueSlot& a, const ValueSlot& b) {
    return a.symbol == b.symbol && a.token == b.token && a.element == b.element && a.spread == b.spread;
  }

  // A coefficient list written out as a polynomial in a variable that the question raises to a
  // power ("x^3 - x - 2" for "1.0, 0.0, -1.0, -2.0"): the slot spans the polynomial's tokens.
  void pair_polynomial(const std::string& symbol, const json::JsonValue& expected, std::vector<ValueSlot>& out) const {
    if (relation != nullptr) return;
    const std::optional<json::JsonValue> documented = documented_list(expected);
    if (!documented || documented->items().empty() || list_depth(*documented) != 1) return;
    std::set<std::string> variables;
    for (std::size_t t = 0; t + 1 < tokens.size(); ++t)
      if (tokens[t].is_word() && tokens[t + 1].is_symbol("^")) variables.insert(tokens[t].text);
    for (const std::string& variable : variables)
      for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (after_caret(t)) continue;
        const auto polynomial = read_written_polynomial(tokens, t, variable);
        if (!polynomial) continue;
        const std::vector<double>& c = polynomial->coefficients;
        const auto& items = documented->items();
        const bool same = c.size() == items.size() && std::ranges::all_of(std::views::iota(std::size_t{0}, c.size()), [&](std::size_t i) {
          return items[i].is_number() && numbers_close(c[i], json_number_value(items[i]), 1e-9);
        });
        if (same) {
          std::vector<std::size_t> rest;
          for (std::size_t k = t + 1; k < t + polynomial->span; ++k) rest.push_back(k);
          out.push_back({symbol, t, kWholeToken, Polynomial{variable}, rest});
        }
        t += polynomial->span - 1;
      }
  }

  // A number documented with the opposite sign of the one written ("clockwise by 45 degrees" for
  // the angle -45), as a relation's values may be. Tried last, only for an input that no other way
  // pairs and on a token that nothing else pairs, so that it never takes a slot from another value.
  void pair_negated(const json::JsonValue& inputs, std::vector<ValueSlot>& out) const {
    if (relation != nullptr) return;
    std::vector<ValueSlot> added;
    for (const json::JsonMember& input : inputs.members()) {
      if (!input.value.is_number() || std::ranges::any_of(out, [&](const ValueSlot& p) { return p.symbol == input.key; }))
        continue;
      const double documented = json_number_value(input.value);
      if (!std::isfinite(documented) || documented == 0.0) continue;
      for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (tokens[t].kind != TokenKind::Number || after_caret(t) ||
            std::ranges::any_of(out, [&](const ValueSlot& p) { return p.covers(t); }))
          continue;
        if (numbers_close(-tokens[t].number, documented, 1e-9))
          added.push_back({input.key, t, kWholeToken, PlainNumber{integer_text(input.value), true}});
      }
    }
    out.insert(out.end(), added.begin(), added.end());
  }

  static bool overlap(const ValueSlot& a, const ValueSlot& b) {
    const bool shared_position = std::ranges::any_of(a.positions(), [&](std::size_t t) { return b.covers(t); });
    return shared_position && (a.element == b.element || a.element == kWholeToken || b.element == kWholeToken);
  }

  // The pairings that are unique on both sides and whose token text is written only once; a
  // pairing a variant has shown (`shown`) may have its text written elsewhere too.
  std::map<std::string, ValueSlot> slots(const std::vector<ValueSlot>& pairings,
                                         const std::vector<ValueSlot>& shown = {}) const {
    std::map<std::string, ValueSlot> result;
    for (const ValueSlot& p : pairings) {
      const bool token_shared = std::ranges::any_of(pairings, [&](const ValueSlot& o) { return &o != &p && overlap(o, p); });
      const bool symbol_shared =
          std::ranges::any_of(pairings, [&](const ValueSlot& o) { return &o != &p && o.symbol == p.symbol; });
      if (token_shared || symbol_shared) continue;
      if (std::ranges::any_of(shown, [&](const ValueSlot& s) { return same_pairing(s, p); })) {
        result.emplace(p.symbol, p);
        continue;
      }
      // A polynomial is found by its shape, not by one value, and the numbers inside one are its
      // coefficients: neither is a value written twice.
      const auto in_polynomial = [&](std::size_t t) {
        return std::ranges::any_of(pairings, [&](const ValueSlot& o) {
          return std::holds_alternative<Polynomial>(o.reading) && o.covers(t);
        });
      };
      bool written_twice = false;
      if (!std::holds_alternative<Polynomial>(p.reading))
        for (std::size_t at : p.positions())
          for (std::size_t t = 0; t < tokens.size() && !written_twice; ++t)
            written_twice = !p.covers(t) && !after_caret(t) && !in_polynomial(t) && tokens[t].kind == tokens[at].kind &&
                            tokens[t].lower == tokens[at].lower;
      if (!written_twice) result.emplace(p.symbol, p);
    }
    return result;
  }

  // The value the slot reads from a variant's question, in the form the documented values have.
  std::optional<json::JsonValue> read_through(const ValueSlot& slot, const Tokens& check_tokens, const std::string& key) const {
    DocumentedForm trial;
    trial.tokens = check_tokens;
    trial.unit_mask.assign(check_tokens.size(), 0);
    trial.outcome = "SOLVED";
    trial.key = key;
    trial.inputs.push_back({slot.symbol, SlotReference{slot.reading, slot.token, slot.spread}});
    auto inputs = form_match(trial, check_tokens);
    if (!inputs || inputs->empty()) return std::nullopt;
    json::JsonValue read = input_value_to_json(inputs->front().value);
    if (relation == nullptr) return read;
    if (!read.is_string()) return std::nullopt;
    const Tokens value_tokens = tokenize(read.as_string());
    if (value_tokens.empty() || value_tokens[0].kind != TokenKind::Number) return std::nullopt;
    const auto named = std::ranges::find(relation->symbols, slot.symbol, &pack::RelationSymbol::name);
    const auto kind = named != relation->symbols.end() ? pack.kinds.find(named->kind) : pack.kinds.end();
    const bool difference = kind != pack.kinds.end() && kind->second.difference;
    double value = value_tokens[0].number;
    if (auto unit = read_unit_after(value_tokens, 0)) value = unit->unit.scale * value + (difference ? 0.0 : unit->unit.offset);
    json::JsonValue si = json_float(value);
    if (si.is_null()) return std::nullopt;
    json::JsonValue object = json::JsonValue::object();
    object.append_member("si", std::move(si));
    return object;
  }
};

std::set<std::string> inputs_differing(const json::JsonValue& a, const json::JsonValue& b, bool si) {
  std::set<std::string> differing;
  for (const json::JsonMember& member : a.members()) {
    const json::JsonValue* other = b.find(member.key);
    if (other == nullptr || !expected_values_match(member.value, *other, si)) differing.insert(member.key);
  }
  for (const json::JsonMember& member : b.members())
    if (a.find(member.key) == nullptr) differing.insert(member.key);
  return differing;
}

// Whether a variant's group changes what the slot reads there: always for a slot on the whole
// token; for a slot on one element, only when that element differs (a group holding two slots
// changes one of them per variant).
bool element_differs(const ValueSlot& slot, const Token& form_token, const Token& check_token) {
  if (slot.element == kWholeToken) return true;
  const auto a = read_group_value(form_token.text);
  const auto b = read_group_value(check_token.text);
  if (!a || !b || a->items().size() != b->items().size() || a->items().size() <= slot.element) return true;
  return !values_equal(a->items()[slot.element], b->items()[slot.element]);
}

bool reads_a_list(const ValueReading& reading) {
  return std::holds_alternative<ListText>(reading) || std::holds_alternative<WholeList>(reading) ||
         std::holds_alternative<SpreadRows>(reading) || std::holds_alternative<SpreadColumn>(reading);
}

// A documented number that only equals an element of a group is a coincidence when the number
// also stands on its own in the question, or when the group is (part of) the list of another
// input: such element pairings are dropped, so that they do not make both sides ambiguous and
// leave the form without slots ("degree 2 for x = (-1, 0, 1, 2)").
// A group whose other elements are inputs of their own ("on [1, 2]" for a and b) is written as the
// tuple of those inputs: there the element is the value, and the same number standing alone (the 2
// of "x^3 - x - 2") is the coincidence instead.
void drop_coincident_elements(std::vector<ValueSlot>& pairings, const Tokens& tokens) {
  const auto element = [](const ValueSlot& p) { return std::holds_alternative<ListElement>(p.reading); };
  const auto in_tuple = [&](const ValueSlot& p) {
    return element(p) && std::ranges::any_of(pairings, [&](const ValueSlot& o) {
             return o.symbol != p.symbol && element(o) && o.token == p.token && o.element != p.element;
           });
  };
  const auto of_another_list = [&](const ValueSlot& p) {
    return std::ranges::any_of(pairings, [&](const ValueSlot& o) {
      return o.symbol != p.symbol && reads_a_list(o.reading) && o.covers(p.token);
    });
  };
  const auto coincident = [&](const ValueSlot& p) {
    if (tokens[p.token].kind == TokenKind::Number)
      return std::ranges::any_of(pairings, [&](const ValueSlot& o) {
        return o.symbol == p.symbol && in_tuple(o) && !of_another_list(o);
      });
    if (!element(p)) return false;
    if (of_another_list(p)) return true;
    if (in_tuple(p)) return false;
    return std::ranges::any_of(pairings, [&](const ValueSlot& o) {
      return o.symbol == p.symbol && tokens[o.token].kind == TokenKind::Number;
    });
  };
  std::vector<ValueSlot> kept;
  for (const ValueSlot& p : pairings)
    if (!coincident(p)) kept.push_back(p);
  pairings = std::move(kept);
}

// The numbers inside a written polynomial are its coefficients: a pairing of another input with
// one of them is a coincidence ("x^3 - 2x - 5 with x0 = 2": x0 is the 2 after "x0 =").
void drop_pairings_inside_polynomials(std::vector<ValueSlot>& pairings) {
  const auto inside = [&](const ValueSlot& p) {
    return !std::holds_alternative<Polynomial>(p.reading) && std::ranges::any_of(pairings, [&](const ValueSlot& o) {
             return std::holds_alternative<Polynomial>(o.reading) &&
                    std::ranges::any_of(p.positions(), [&](std::size_t t) { return o.covers(t); });
           });
  };
  std::vector<ValueSlot> kept;
  for (const ValueSlot& p : pairings)
    if (!inside(p)) kept.push_back(p);
  pairings = std::move(kept);
}

// Groups that are each the whole list of an input of their own ("the vectors (1, 0) and (1, 1)")
// are read group by group: a list of some input that the same run also spells out as one element
// of every group, or row by row, is a coincidence (the columns of (1, 0, 0), (0, 1, 0) and
// (0, 0, 1) are its rows), and would leave every input of the run without a slot.
void drop_coincident_spreads(std::vector<ValueSlot>& pairings) {
  const auto whole_lists_at = [&](std::size_t t) {
    std::set<std::string> symbols;
    for (const ValueSlot& o : pairings)
      if ((std::holds_alternative<ListText>(o.reading) || std::holds_alternative<WholeList>(o.reading)) && o.token == t)
        symbols.insert(o.symbol);
    return symbols;
  };
  const auto coincident = [&](const ValueSlot& p) {
    if (!std::holds_alternative<SpreadRows>(p.reading) && !std::holds_alternative<SpreadColumn>(p.reading)) return false;
    std::set<std::string> owners;
    for (std::size_t t : p.positions()) {
      const std::set<std::string> here = whole_lists_at(t);
      if (here.empty()) return false;
      owners.insert(here.begin(), here.end());
    }
    return owners.size() >= p.positions().size();
  };
  std::vector<ValueSlot> kept;
  for (const ValueSlot& p : pairings)
    if (!coincident(p)) kept.push_back(p);
  pairings = std::move(kept);
}

Tokens trimmed_tokens(std::string_view question) {
  Tokens tokens = tokenize(question);
  const auto [start, end] = question_trim_span(tokens);
  return Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(end));
}

// A check variant written as its form with exactly one token changed: its tokens, the place of
// that token and its documented inputs.
struct OneTokenVariant {
  Tokens tokens;
  std::size_t changed = 0;
  const json::JsonValue* inputs = nullptr;
};

std::vector<OneTokenVariant> one_token_variants(const json::JsonValue& checks, const Tokens& form_tokens) {
  std::vector<OneTokenVariant> variants;
  for (const json::JsonValue& check : checks.items()) {
    const json::JsonValue* check_q = check.find("q");
    const json::JsonValue* check_inputs = check.find("inputs");
    if (check_q == nullptr || !check_q->is_string() || check_inputs == nullptr || !check_inputs->is_object()) continue;
    Tokens tokens = trimmed_tokens(check_q->as_string());
    if (tokens.size() != form_tokens.size()) continue;
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (tokens[i].text != form_tokens[i].text) differ.push_back(i);
    if (differ.size() == 1) variants.push_back({std::move(tokens), differ[0], check_inputs});
  }
  return variants;
}

// A value written at two places ("2-point" and "to 2" for n = 2 and b = 2, the 1 of "1-D" and
// "L = 1") pairs both inputs with both tokens and so leaves both without a slot. A variant that
// changes one of those tokens and one input only, and reads that input's new value there, shows
// which input the token holds. Each pairing so shown is kept alone (the other pairings of its
// input and the other inputs' pairings at its place are dropped) and is returned; pairings shown
// for one input at two places, or for two inputs at one place, are given up.
std::vector<ValueSlot> shown_by_variants(const FormReader& reader, std::span<const OneTokenVariant> variants,
                                         const DocumentedForm& form, const json::JsonValue& inputs, bool si,
                                         std::vector<ValueSlot>& pairings) {
  std::vector<ValueSlot> shown;
  for (const OneTokenVariant& variant : variants) {
    const std::set<std::string> differing = inputs_differing(inputs, *variant.inputs, si);
    if (differing.size() != 1) continue;
    const std::string& symbol = *differing.begin();
    std::vector<const ValueSlot*> here;
    for (const ValueSlot& p : pairings)
      if (p.symbol == symbol && p.covers(variant.changed) &&
          element_differs(p, form.tokens[variant.changed], variant.tokens[variant.changed]))
        here.push_back(&p);
    if (here.size() != 1) continue;
    const json::JsonValue* documented = variant.inputs->find(symbol);
    const auto read = reader.read_through(*here[0], variant.tokens, form.key);
    if (read && documented != nullptr && expected_values_match(*read, *documented, si) &&
        std::ranges::none_of(shown, [&](const ValueSlot& s) { return FormReader::same_pairing(s, *here[0]); }))
      shown.push_back(*here[0]);
  }
  const auto conflicts = [&](const ValueSlot& a, const ValueSlot& b) {
    return !FormReader::same_pairing(a, b) && (a.symbol == b.symbol || FormReader::overlap(a, b));
  };
  std::vector<ValueSlot> agreed;
  for (const ValueSlot& s : shown)
    if (std::ranges::none_of(shown, [&](const ValueSlot& o) { return conflicts(s, o); })) agreed.push_back(s);
  std::erase_if(pairings, [&](const ValueSlot& p) {
    return std::ranges::any_of(agreed, [&](const ValueSlot& s) { return conflicts(s, p); });
  });
  return agreed;
}

}  // namespace

std::optional<DocumentedForm> documented_form_read(const json::JsonValue& entry, const pack::Pack& pack) {
  const json::JsonValue* q = entry.find("q");
  if (q == nullptr || !q->is_string()) return std::nullopt;
  DocumentedForm form;
  form.tokens = trimmed_tokens(q->as_string());
  form.unit_mask.assign(form.tokens.size(), 0);
  form.outcome = std::string(json::json_string_member(entry, "outcome"));
  if (form.outcome != "SOLVED") return form;
  form.key = std::string(json::json_string_member(entry, "key"));
  const json::JsonValue* inputs = entry.find("inputs");
  if (form.key.empty() || inputs == nullptr || !inputs->is_object()) return std::nullopt;

  const FormReader reader{pack, find_relation(pack, form.key), form.tokens};
  const bool si = reader.relation != nullptr;
  std::vector<ValueSlot> pairings;
  for (std::size_t t = 0; t < form.tokens.size(); ++t) {
    const TokenKind kind = form.tokens[t].kind;
    if ((kind != TokenKind::Number && kind != TokenKind::Group) || reader.after_caret(t)) continue;
    for (const json::JsonMember& input : inputs->members()) reader.pair(t, input.key, input.value, pairings);
  }
  for (const json::JsonMember& input : inputs->members()) reader.pair_spread(input.key, input.value, pairings);
  for (const json::JsonMember& input : inputs->members()) reader.pair_polynomial(input.key, input.value, pairings);
  drop_pairings_inside_polynomials(pairings);
  reader.pair_negated(*inputs, pairings);
  drop_coincident_elements(pairings, form.tokens);
  drop_coincident_spreads(pairings);
  const json::JsonValue* checks = entry.find("checks");
  const bool has_checks = checks != nullptr && checks->is_array();
  const std::vector<OneTokenVariant> variants =
      has_checks ? one_token_variants(*checks, form.tokens) : std::vector<OneTokenVariant>();
  const std::vector<ValueSlot> shown = shown_by_variants(reader, variants, form, *inputs, si, pairings);
  std::map<std::string, ValueSlot> slots = reader.slots(pairings, shown);

  if (has_checks) {
    std::set<std::string> confirmed, refuted;
    for (const OneTokenVariant& variant : variants) {
      std::vector<const ValueSlot*> here;
      for (const auto& [symbol, slot] : slots)
        if (slot.covers(variant.changed) &&
            element_differs(slot, form.tokens[variant.changed], variant.tokens[variant.changed]))
          here.push_back(&slot);
      if (here.empty()) continue;
      const std::set<std::string> differing = inputs_differing(*inputs, *variant.inputs, si);
      if (differing.size() != here.size()) continue;
      bool passes = true;
      for (const ValueSlot* slot : here) {
        const json::JsonValue* documented = variant.inputs->find(slot->symbol);
        const auto read =
            differing.contains(slot->symbol) ? reader.read_through(*slot, variant.tokens, form.key) : std::nullopt;
        if (!read || documented == nullptr || !expected_values_match(*read, *documented, si)) {
          passes = false;
          break;
        }
      }
      for (const ValueSlot* slot : here) (passes ? confirmed : refuted).insert(slot->symbol);
    }
    // A value bound to its own input's symbol ("at x = 3") is that input's by its writing, where
    // no variant happens to change it.
    const auto bound = [&](const ValueSlot& slot) {
      return slot.spread.empty() && slot.element == kWholeToken && slot.token >= 2 && form.tokens[slot.token - 1].is_symbol("=") &&
             form.tokens[slot.token - 2].is_word() && form.tokens[slot.token - 2].text == slot.symbol;
    };
    std::erase_if(slots, [&](const auto& entry) {
      return (!confirmed.contains(entry.first) && !bound(entry.second)) || refuted.contains(entry.first);
    });
  }

  for (const json::JsonMember& input : inputs->members()) {
    if (const auto slot = slots.find(input.key); slot != slots.end()) {
      const std::string* unit = nullptr;
      if (const auto* t = std::get_if<TextWithUnit>(&slot->second.reading)) unit = &t->unit;
      if (const auto* n = std::get_if<NumberWithUnit>(&slot->second.reading)) unit = &n->unit;
      if (unit != nullptr && !unit->empty())
        if (const auto reading = read_unit_after(form.tokens, slot->second.token))
          for (std::size_t k = 1; k <= reading->span && slot->second.token + k < form.tokens.size(); ++k)
            form.unit_mask[slot->second.token + k] = 1;
    }
    // A confirmed slot stays with the form: a question worded like the form reads its own value
    // there, so every variant (one value written otherwise) reads through its form.
    if (const auto slot = slots.find(input.key); slot != slots.end()) {
      form.inputs.push_back({input.key, SlotReference{slot->second.reading, slot->second.token, slot->second.spread}});
      continue;
    }
    if (!si) {
      form.inputs.push_back({input.key, input.value});
      continue;
    }
    const json::JsonValue* value = input.value.is_object() ? input.value.find("si") : nullptr;
    if (value == nullptr || !value->is_number()) return std::nullopt;
    form.inputs.push_back({input.key, *value});
  }
  if (const json::JsonValue* target = entry.find("target"); target != nullptr && target->is_string())
    form.target = target->as_string();
  return form;
}

}  // namespace qv::ask
