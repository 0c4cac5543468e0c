// The relation (formula) readings: first what the question says as a whole (wordings the reader
// does not read, the situation tags it sets, the quantities it states, the label of the asked
// quantity), then one reading per candidate relation: its target, the stated quantities placed on
// its other symbols, implied values, needs and doubts. Nothing here computes or fails.
#include <algorithm>
#include <cmath>
#include <map>

#include "ask/placing.hpp"
#include "ask/reading.hpp"
#include "ask/text_ops.hpp"
#include "ask/words.hpp"
#include "num/float_text.hpp"

namespace qv::ask {

namespace {

// The cap counts candidates looked at, not readings made: one that is no relation, or gives no
// reading, still uses up a place.
constexpr std::size_t kRelationCandidates = 40;

// One number as the question writes it. The text keeps the number and its unit together and
// unconverted; a number with no unit after it keeps the default dimension.
struct StatedQuantity {
  std::string text;
  std::vector<ContextWord> near_words;
  units::Dimension dimension;
};

struct ChosenLabel {
  std::string kind;
  std::string role;
};

// Gathered once per question and then shared unchanged by the candidate relations, so nothing in
// here may depend on a particular relation.
struct QuestionFacts {
  std::vector<std::string> notes;
  WordSet tags;
  std::vector<StatedQuantity> quantities;
  WordSet asked_stems;
  // Empty when no label phrase fits the asked words or when equally long phrases disagree; without
  // it no relation gets a reading.
  std::optional<ChosenLabel> label;
  std::vector<std::string> leftover_words;
};

// Gives null both when the terms are not an object and when the key is absent, so callers need a
// single check.
const json::JsonValue* terms_member(const pack::Pack& pack, std::string_view key) {
  return pack.terms.is_object() ? pack.terms.find(key) : nullptr;
}

// A missing or non-array table reads as an empty list, so loops over it simply do nothing. The
// span points into the pack and is valid only as long as the pack is.
std::span<const json::JsonValue> terms_list(const pack::Pack& pack, std::string_view key) {
  const json::JsonValue* list = terms_member(pack, key);
  return list != nullptr && list->is_array() ? list->items() : std::span<const json::JsonValue>();
}

std::string text_or_empty(const json::JsonValue* value) { return value != nullptr && value->is_string() ? value->as_string() : ""; }

std::vector<std::string> words_of(std::string_view text) { return choice_words(text); }

// Adds a note for each table entry found in the question. The notes end up as doubts on the
// readings; they reject none of them.
void unread_wordings(const pack::Pack& pack, const std::vector<std::string>& words, QuestionFacts& facts) {
  for (const std::string_view table : {"unsupported", "sign", "refine"})
    for (const json::JsonValue& entry : terms_list(pack, table)) {
      if (!entry.is_string()) continue;
      const std::vector<std::string> phrase = words_of(entry.as_string());
      bool found = words_contain_run(words, phrase);
      // Outside the "unsupported" table, a single word of at least six characters also matches as
      // a prefix: an entry "negative" would be found in "negatively". Shorter words must match
      // whole, since as prefixes they would hit unrelated words.
      if (!found && table != "unsupported" && phrase.size() == 1 && phrase[0].size() >= 6 && !words.empty())
        found = std::ranges::any_of(words, [&](const std::string& w) { return w.starts_with(phrase[0]); });
      if (found) facts.notes.push_back("the wording '" + entry.as_string() + "' is not read by this reader");
    }
}

void stated_quantities(std::span<const Token> tokens, QuestionFacts& facts) {
  for (std::size_t i = 0; i < tokens.size();) {
    const Token& token = tokens[i];
    if (token.kind == TokenKind::Group) facts.notes.push_back("a list of values");
    // A number right after "^" is an exponent: in "x ^ 2" the 2 is passed over and never has to
    // find a symbol.
    if (token.kind != TokenKind::Number || (i > 0 && tokens[i - 1].text == "^")) {
      ++i;
      continue;
    }
    StatedQuantity quantity{token.text, {}, {}};
    std::size_t span = 0;
    if (const auto unit = read_unit_after(tokens, i)) {
      quantity.text += " " + unit->text;
      quantity.dimension = unit->unit.dim;
      span = unit->span;
    }
    quantity.near_words = context_words(tokens, i, span);
    facts.quantities.push_back(std::move(quantity));
    // Steps over the number and its unit together, so that a number written inside the unit is not
    // taken for another quantity. With the number at 4 and a unit of 3 tokens, reading goes on at
    // 8.
    i += span + 1;
  }
}

// Tags come from two sources: phrases of the question, and the dimensions of the stated
// quantities. The second needs the quantities to be filled in already.
void situation_tags(const pack::Pack& pack, const std::vector<std::string>& words, QuestionFacts& facts) {
  for (const json::JsonValue& entry : terms_list(pack, "context"))
    if (entry.is_object() && words_contain_run(words, words_of(text_or_empty(entry.find("phrase")))))
      facts.tags.insert(text_or_empty(entry.find("tag")));
  if (const json::JsonValue* kind_tags = terms_member(pack, "kind_tags"); kind_tags != nullptr && kind_tags->is_object())
    for (const json::JsonMember& entry : kind_tags->members()) {
      const auto kind = pack.kinds.find(entry.key);
      // A dimensionless kind sets no tag, as a plain count or ratio says nothing about the
      // situation.
      if (kind == pack.kinds.end() || kind->second.dim.is_dimensionless()) continue;
      if (std::ranges::any_of(facts.quantities, [&](const StatedQuantity& q) { return q.dimension == kind->second.dim; }))
        facts.tags.insert(text_or_empty(&entry.value));
    }
  if (facts.tags.empty()) return;
  for (const json::JsonValue& tag : terms_list(pack, "role_default_tags"))
    if (word_set_contains(facts.tags, text_or_empty(&tag)))
      facts.notes.push_back("the wording sets which state a stated quantity belongs to");
}

// The asked words, and the label whose phrase names them (the longest; none on a tie of others).
void asked_label(const pack::Pack& pack, std::span<const Token> tokens, QuestionFacts& facts) {
  std::vector<std::string> asked;
  const auto [verb, end] = question_verb_at(tokens);
  // "how" is kept among the asked words so that a label phrase containing it can match; further
  // down it is left out of the unexplained words.
  if (verb < tokens.size() && tokens[verb].lower == "how") asked.push_back("how");
  for (const std::string& word : asked_phrase_words(tokens))
    for (std::string_view piece : split_at_char(word, '-'))
      if (!piece.empty()) asked.emplace_back(piece);
  for (const std::string& word : asked) {
    std::string stem = word_stem(word);
    if (!is_stop_word(stem)) facts.asked_stems.insert(std::move(stem));
  }
  // Sorting fixes which of several equally long phrases is kept as the best, whatever order the
  // pack stores its labels in.
  std::vector<std::tuple<std::string, std::string, std::string>> labels;
  for (const auto& [phrase, label] : pack.labels) labels.emplace_back(phrase, label.kind, label.role);
  std::ranges::sort(labels);
  std::size_t best_words = 0;
  std::optional<std::tuple<std::string, std::string, std::string>> best;
  bool conflict = false;
  for (const auto& label : labels) {
    const std::vector<std::string> phrase = words_of(std::get<0>(label));
    // A phrase as long as the best one must pass this test, or a tie would go unnoticed.
    if (phrase.size() < best_words || phrase.size() > asked.size() || !words_contain_run(asked, phrase)) continue;
    // A longer phrase settles an earlier tie: if two phrases of two words disagree, a matching
    // phrase of three words replaces both and clears the conflict.
    if (phrase.size() > best_words) {
      best_words = phrase.size();
      best = label;
      conflict = false;
    } else if (std::get<1>(label) != std::get<1>(*best) || std::get<2>(label) != std::get<2>(*best)) {
      // Only a differing kind or role counts as a conflict; two phrases for the same kind and role
      // are synonyms.
      conflict = true;
    }
  }
  WordSet explained;
  if (best)
    for (const std::string& word : words_of(std::get<0>(*best))) explained.insert(word_stem(word));
  if (best && !conflict) facts.label = ChosenLabel{std::get<1>(*best), std::get<2>(*best)};
  // Compared as stems, while the phrases above were matched on whole words. These words later
  // raise a doubt if the target does not account for them either.
  for (const std::string& word : facts.asked_stems)
    if (!word_set_contains(explained, word) && word != "how") facts.leftover_words.push_back(word);
  std::ranges::sort(facts.leftover_words);
}

// The quantities must be read before the tags, which look at their dimensions. The call order also
// sets the order of the notes.
QuestionFacts question_facts(const pack::Pack& pack, std::span<const Token> tokens) {
  QuestionFacts facts;
  const std::vector<std::string> words = question_words(tokens);
  unread_wordings(pack, words, facts);
  stated_quantities(tokens, facts);
  situation_tags(pack, words, facts);
  asked_label(pack, tokens, facts);
  return facts;
}

// An unknown kind gives no dimension, which compares unequal to any real one, so a symbol of such
// a kind never receives a stated quantity.
std::optional<units::Dimension> kind_dimension(const pack::Pack& pack, std::string_view kind) {
  const auto found = pack.kinds.find(kind);
  if (found == pack.kinds.end()) return std::nullopt;
  return found->second.dim;
}

std::string blanks_for_underscores(std::string text) {
  std::ranges::replace(text, '_', ' ');
  return text;
}

// Returns nothing when the relation cannot be read without guessing: no label, no single target,
// an excluded situation, or a stated quantity without a clear place. Lesser gaps become needs or
// doubts on the reading.
std::optional<Reading> relation_reading(const QuestionIndex& index, const pack::Pack& pack, const QuestionFacts& facts,
                                        const std::vector<std::string>& words, const pack::Relation& relation,
                                        float score) {
  if (!facts.label) return std::nullopt;
  Reading reading;
  reading.key = relation.key;
  reading.score = score;
  // A label with the role "plain" accepts a symbol of its kind in any role; another role must
  // match exactly.
  std::vector<const pack::RelationSymbol*> matching;
  for (const pack::RelationSymbol& symbol : relation.symbols)
    if (symbol.kind == facts.label->kind && (facts.label->role == "plain" || symbol.role == facts.label->role))
      matching.push_back(&symbol);
  if (matching.empty()) return std::nullopt;
  const pack::RelationSymbol* target = matching[0];
  if (matching.size() > 1) {
    std::vector<std::pair<std::size_t, const pack::RelationSymbol*>> overlaps;
    for (const pack::RelationSymbol* symbol : matching)
      overlaps.emplace_back(count_shared_words(word_set_from(content_words(symbol->desc)), facts.asked_stems), symbol);
    std::ranges::stable_sort(overlaps, [](const auto& a, const auto& b) { return a.first > b.first; });
    // The description must pick one target. Overlaps of 2 and 1 choose the first; 1 and 1 is a tie
    // and 0 and 0 says nothing, so both drop the relation.
    if (overlaps[0].first == 0 || overlaps[0].first == overlaps[1].first) return std::nullopt;
    target = overlaps[0].second;
  }
  reading.target = target->name;
  // A required situation that is not stated only raises a doubt, whereas a stated one that the
  // relation excludes drops the reading.
  for (const std::string& tag : relation.requires_)
    if (!word_set_contains(facts.tags, tag))
      reading.doubts.push_back("the situation '" + blanks_for_underscores(tag) + "' is not stated");
  if (!facts.tags.empty() &&
      std::ranges::any_of(relation.excludes, [&](const std::string& tag) { return word_set_contains(facts.tags, tag); }))
    return std::nullopt;

  std::vector<const pack::RelationSymbol*> others;
  for (const pack::RelationSymbol& symbol : relation.symbols)
    if (symbol.name != target->name) others.push_back(&symbol);
  // Runs parallel to the other symbols: the same index means the same symbol here and in the score
  // columns.
  std::vector<WordSet> cues;
  for (const pack::RelationSymbol* symbol : others) {
    WordSet cue = word_set_from(content_words(symbol->desc));
    for (const auto& [phrase, label] : pack.labels)
      if (label.kind == symbol->kind && label.role == symbol->role) string_set_extend(cue, content_words(phrase));
    cues.push_back(std::move(cue));
  }
  std::map<std::string, engine::InputValue> read;
  if (!facts.quantities.empty()) {
    // One row per stated quantity and one column per other symbol. Pairs of differing dimension
    // stay at zero.
    ScoreMatrix scores(facts.quantities.size(), std::vector<float>(others.size(), 0.0f));
    if (!others.empty() && !pack.kinds.empty())
      for (std::size_t q = 0; q < facts.quantities.size(); ++q) {
        const units::Dimension& dim = facts.quantities[q].dimension;
        const auto same = std::ranges::count_if(others, [&](const pack::RelationSymbol* s) { return kind_dimension(pack, s->kind) == dim; });
        for (std::size_t u = 0; u < others.size(); ++u) {
          if (kind_dimension(pack, others[u]->kind) != dim) continue;
          // A symbol that alone has the quantity's dimension gets 1 extra: a cue score of 0.5
          // becomes 1.5, but stays 0.5 when two symbols share the dimension and the nearby words
          // must decide.
          scores[q][u] = cue_score(facts.quantities[q].near_words, cues[u], index) + (same == 1 ? 1.0f : 0.0f);
        }
      }
    const MarginAssignment placed = assign_by_margin(scores, 1.25f);
    // One quantity left open rejects the whole relation, so a reading never silently ignores a
    // number the question states.
    if (!placed.open_rows.empty()) return std::nullopt;
    for (const auto& [q, u] : placed.assigned) read.insert_or_assign(others[u]->name, facts.quantities[q].text);
  }
  // Implied values come after the stated ones and fill only symbols still without a value, so what
  // the question states wins. One entry fills at most one symbol, the first that fits.
  for (const json::JsonValue& entry : terms_list(pack, "implied")) {
    if (!entry.is_object() || !words_contain_run(words, words_of(text_or_empty(entry.find("phrase"))))) continue;
    const std::string kind = text_or_empty(entry.find("kind"));
    std::string role = text_or_empty(entry.find("role"));
    // Here "plain" must equal the symbol's own role; it is not the wildcard it is in the choice of
    // the target.
    if (role.empty()) role = "plain";
    const json::JsonValue* value = entry.find("value");
    double number = value != nullptr && value->is_number() ? json_number_value(*value) : std::nan("");
    if (!std::isfinite(number)) number = std::nan("");
    for (const pack::RelationSymbol* symbol : others)
      if (symbol->kind == kind && symbol->role == role && !read.contains(symbol->name)) {
        read.emplace(symbol->name, num::num_float_repr(number) + " " + text_or_empty(entry.find("unit")));
        break;
      }
  }
  for (const pack::RelationSymbol* symbol : others) {
    if (read.contains(symbol->name)) continue;
    const bool unless = symbol->default_ && !facts.tags.empty() &&
                        std::ranges::any_of(symbol->default_->unless, [&](const std::string& t) { return word_set_contains(facts.tags, t); });
    // A symbol without a value is needed if it has no default, or if a tag of the question is
    // among those that switch its default off.
    if (!symbol->default_ || unless) reading.needs.push_back(symbol->name);
  }
  // Walks the relation's symbols rather than the map, so the inputs keep the relation's order and
  // not the alphabetical one. The values are moved out, so the map must not be read afterwards.
  for (const pack::RelationSymbol& symbol : relation.symbols)
    if (auto value = read.find(symbol.name); value != read.end()) reading.inputs.push_back({symbol.name, std::move(value->second)});
  reading.doubts.insert(reading.doubts.end(), facts.notes.begin(), facts.notes.end());
  if (!facts.leftover_words.empty()) {
    // The target accounts for the words of its description and for the parts of its kind and role,
    // split at underscores.
    WordSet target_words = word_set_from(content_words(target->desc));
    for (const std::string& text : {target->kind, target->role})
      for (std::string_view piece : split_at_char(text, '_')) target_words.emplace(piece);
    for (const std::string& word : facts.leftover_words)
      if (!word_set_contains(target_words, word) && !is_dataset_noun(word)) {
        // One doubt is enough; as the leftover words are sorted, it names the alphabetically first
        // that the target does not explain.
        reading.doubts.push_back("the asked '" + word + "' is not part of " + target->desc);
        break;
      }
  }
  return reading;
}

}  // namespace

// Readings keep the order of the candidates. The question's notes are returned beside them, so
// they reach the caller even when no relation could be read.
std::pair<std::vector<Reading>, std::vector<std::string>> read_relation_readings(
    const QuestionIndex& index, const pack::Pack& pack, std::span<const Token> tokens,
    std::span<const ScoredCapability> candidates) {
  QuestionFacts facts = question_facts(pack, tokens);
  const std::vector<std::string> words = question_words(tokens);
  std::vector<Reading> readings;
  for (std::size_t i = 0; i < candidates.size() && i < kRelationCandidates; ++i) {
    const std::string& key = index.entries[candidates[i].entry].key;
    const auto relation = std::ranges::find(pack.relations, key, &pack::Relation::key);
    // Candidates may be other capabilities than relations; those are passed over.
    if (relation == pack.relations.end()) continue;
    if (auto reading = relation_reading(index, pack, facts, words, *relation, candidates[i].score))
      readings.push_back(std::move(*reading));
  }
  if (!facts.label) facts.notes.push_back("the asked quantity is not named");
  return {std::move(readings), std::move(facts.notes)};
}

}  // namespace qv::ask
