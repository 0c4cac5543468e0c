// The chatter rule: the closed tables first, then the lexicon's parts of speech and sense classes
// read with the word's place.
#include "ask/chatter.hpp"

#include <string>
#include <string_view>

#include "ask/lexicon.hpp"

namespace qv::ask {

namespace {

constexpr ClassBits kHarmlessClasses = (ClassBits{1} << static_cast<unsigned>(WordClass::Function)) |
                                       (ClassBits{1} << static_cast<unsigned>(WordClass::Helper)) |
                                       (ClassBits{1} << static_cast<unsigned>(WordClass::TimeManner)) |
                                       (ClassBits{1} << static_cast<unsigned>(WordClass::Courtesy)) |
                                       (ClassBits{1} << static_cast<unsigned>(WordClass::Neutral));

// The word without a possessive ending: "teacher's" is read as "teacher".
std::string_view without_possessive(std::string_view w) {
  if (w.ends_with("'s") && w.size() > 2) return w.substr(0, w.size() - 2);
  if (w.ends_with("s'") && w.size() > 2) return w.substr(0, w.size() - 1);
  return w;
}

// A noun of no quantity, relation or change, or none; a form the lexicon knows only as a verb's
// participle ("booked") is no noun.
bool quiet_noun(const LexiconEntry& entry, std::string_view word) {
  if (!entry.noun() || entry.noun_of_measure() || entry.of_change()) return false;
  return !entry.participle() || lexicon_exact(word).noun();
}

bool noun_first(const LexiconEntry& entry) {
  return entry.noun_senses() >= entry.verb_senses() && entry.noun_senses() >= entry.modifier_senses();
}

// One piece of a hyphenated word, read alone: "step-by-step", "follow-up".
bool harmless_piece(std::string_view piece) {
  if (piece.empty()) return true;
  const ClassBits bits = [&] {
    const Tokens t = tokenize(piece);
    return t.size() == 1 ? token_classes(t)[0] : ClassBits{0};
  }();
  if ((bits & kHarmlessClasses) != 0) return true;
  const LexiconEntry entry = lexicon_word(piece);
  return quiet_noun(entry, piece) && noun_first(entry);
}

}  // namespace

namespace {

bool leads(std::span<const Token> question, std::size_t k, WordClass word_class) {
  return question[k].is_word() && word_in_class(question[k].lower, word_class);
}

}  // namespace

// Where a clause ends: a sign of the sentence or a clause, or a list.
bool edge(std::span<const Token> question, std::size_t k) {
  if (k >= question.size()) return true;
  const Token& t = question[k];
  return t.kind == TokenKind::Group || is_clause_sign(t) || t.is_symbol(":");
}

// Whether a word that the lexicon also has as a verb is written as one at i: after an auxiliary,
// a modal, "to" or a subject, before an object, or alone in its clause (", offset.").
bool verb_here(std::span<const Token> question, std::size_t i) {
  if (i > 0 && leads(question, i - 1, WordClass::VerbLead)) return true;
  if ((i == 0 || edge(question, i - 1)) && edge(question, i + 1)) return true;
  if (i + 1 >= question.size()) return false;
  const Token& next = question[i + 1];
  return leads(question, i + 1, WordClass::ObjectLead) || next.kind == TokenKind::Group;
}

bool harmless_noun(std::span<const Token> question, std::size_t i) {
  const std::string_view word = without_possessive(question[i].lower);
  const LexiconEntry entry = lexicon_word(word);
  if (!quiet_noun(entry, word)) return false;
  if (entry.verb() && verb_here(question, i)) return false;
  if (noun_first(entry)) return true;
  if (i == 0 || !question[i - 1].is_word()) return false;
  if (leads(question, i - 1, WordClass::NounLead) || question[i - 1].lower.ends_with("'s")) return true;
  const std::string_view before = without_possessive(question[i - 1].lower);
  const LexiconEntry previous = lexicon_word(before);
  return quiet_noun(previous, before) && noun_first(previous);
}

namespace {

// "one" after a determiner or an ordinal stands for a noun already said ("this one", "the next
// one", "a quick one"), not for a number; "by one", "plus one" and "one more" count.
bool pronoun_one(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i) {
  if (question[i].lower != "one" || i == 0 || !question[i - 1].is_word()) return false;
  if (i + 1 < question.size() && question[i + 1].is_word() && !in_class(classes[i + 1], WordClass::Function)) return false;
  return in_class(classes[i - 1], WordClass::Determiner) || in_class(classes[i - 1], WordClass::TimeManner);
}

// A verb whose object is the asker ("My teacher gave us this", "he sent me these"): what it does
// is done to a person, never to the values. Not a verb of the change lexicon, and after a subject.
bool verb_on_person(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i) {
  if (i == 0 || i + 1 >= question.size() || !in_class(classes[i + 1], WordClass::Asker)) return false;
  if (in_class(classes[i], WordClass::Operation) || !lexicon_word(question[i].lower).verb()) return false;
  const Token& subject = question[i - 1];
  if (!subject.is_word()) return false;
  return in_class(classes[i - 1], WordClass::Subject) || harmless_noun(question, i - 1);
}

// A noun of quantity or relation whose "of" names the asker's own noun that says nothing of the
// values ("part of my assignment", "a piece of our homework"): it measures the asker's work, not a
// value. Not a number word or a word of change ("half of", "the square of"), not of a kind word or
// a pointer ("part of my matrix", "part of my answer"), and never of "the" ("the reciprocal of the
// outcome" is of the result).
bool measure_of_chatter(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i) {
  if (i + 2 >= question.size() || question[i + 1].lower != "of") return false;
  for (const WordClass c : {WordClass::NumberWord, WordClass::Operation, WordClass::Change, WordClass::Pointer, WordClass::Kind})
    if (in_class(classes[i], c)) return false;
  const std::string_view word = without_possessive(question[i].lower);
  const LexiconEntry entry = lexicon_word(word);
  if (!entry.noun() || !entry.noun_of_measure() || entry.of_change()) return false;
  const std::size_t n = i + 3;
  const std::string_view owner = question[i + 2].lower;
  if (n >= question.size() || !question[n].is_word() || (owner != "my" && owner != "our")) return false;
  for (const WordClass c : {WordClass::Pointer, WordClass::Kind, WordClass::Lead, WordClass::Operation, WordClass::NumberWord})
    if (in_class(classes[n], c)) return false;
  return harmless_noun(question, n);
}

// The head of the asker's own noun phrase after a noun that says nothing of the values ("my
// problem set", "our homework sheet"): it names the asker's work, whatever else the word may be. A
// noun of the lexicon at the phrase's end, not of quantity or relation, not a signal, a number
// word, a kind word or a pointer.
bool own_compound_head(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i) {
  if (i < 2 || !question[i - 1].is_word() || !question[i - 2].is_word() || !edge(question, i + 1)) return false;
  const std::string_view owner = question[i - 2].lower;
  if (owner != "my" && owner != "our" && owner != "your") return false;
  for (const WordClass c : {WordClass::Change, WordClass::NumberWord, WordClass::Pointer, WordClass::Kind})
    if (in_class(classes[i], c)) return false;
  for (const WordClass c : {WordClass::Operation, WordClass::NumberWord, WordClass::Pointer, WordClass::Kind, WordClass::Lead})
    if (in_class(classes[i - 1], c)) return false;
  const LexiconEntry entry = lexicon_word(question[i].lower);
  if (!entry.noun() || entry.noun_of_measure() || (entry.participle() && !lexicon_exact(question[i].lower).noun())) return false;
  return harmless_noun(question, i - 1);
}

// A word inside the asker's own noun phrase that ends in a noun saying nothing of the values ("my
// problem set", "our numerical methods homework"): it says what the asker's work is, whatever
// capability holds the word. Its words are nouns or adjectives of the lexicon, none a kind word, a
// pointer, a signal, a number word or a change.
bool in_own_noun_phrase(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i) {
  constexpr std::size_t kLongestPhrase = 4;
  const auto modifier = [&](std::size_t k) {
    if (!question[k].is_word()) return false;
    for (const WordClass c : {WordClass::Kind, WordClass::Pointer, WordClass::Change, WordClass::NumberWord,
                              WordClass::Operation, WordClass::Function})
      if (in_class(classes[k], c)) return false;
    const LexiconEntry entry = lexicon_word(question[k].lower);
    return (entry.noun() || entry.adjective()) && !entry.noun_of_measure() && !entry.participle();
  };
  if (!modifier(i)) return false;
  std::size_t from = i;
  while (from > 0 && i - from < kLongestPhrase && modifier(from - 1)) --from;
  if (from == 0 || !question[from - 1].is_word()) return false;
  const std::string_view owner = question[from - 1].lower;
  if (owner != "my" && owner != "our" && owner != "your") return false;
  std::size_t head = i;
  while (head + 1 < question.size() && head - from < kLongestPhrase && !edge(question, head + 1) &&
         (modifier(head + 1) || own_compound_head(question, classes, head + 1)))
    ++head;
  if (head == i || !edge(question, head + 1)) return false;
  return harmless_noun(question, head) || own_compound_head(question, classes, head);
}

}  // namespace

bool harmless_by_place(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i) {
  return pronoun_one(question, classes, i) || verb_on_person(question, classes, i) || measure_of_chatter(question, classes, i) ||
         own_compound_head(question, classes, i) || in_own_noun_phrase(question, classes, i);
}

namespace {

// A regular form of a verb of asking, needing, helping or studying: "appreciated", "hoping",
// "studied", "reviews", the base found as the table writes it ("hoping": "hope").
bool helper_form(std::string_view w) {
  struct Ending {
    std::string_view added, base_end;
  };
  static constexpr Ending kEndings[] = {{"s", ""}, {"es", ""}, {"ies", "y"}, {"ed", ""}, {"ed", "e"}, {"ied", "y"},
                                        {"ing", ""}, {"ing", "e"}};
  for (const Ending& e : kEndings) {
    if (w.size() < e.added.size() + 3 || !w.ends_with(e.added)) continue;
    const std::string base = std::string(w.substr(0, w.size() - e.added.size())) + std::string(e.base_end);
    if (word_in_class(base, WordClass::Helper)) return true;
    // A doubled last consonant: "planned", "stopping".
    if (e.base_end.empty() && base.size() >= 3 && base[base.size() - 1] == base[base.size() - 2] &&
        word_in_class(std::string_view(base).substr(0, base.size() - 1), WordClass::Helper))
      return true;
  }
  return false;
}

}  // namespace

bool helper_verb(std::string_view lower) { return word_in_class(lower, WordClass::Helper) || helper_form(lower); }

bool harmless_word(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i) {
  const Token& t = question[i];
  if (!t.is_word()) return false;
  if ((classes[i] & kHarmlessClasses) != 0) return true;
  if (!in_class(classes[i], WordClass::Operation) && !in_class(classes[i], WordClass::Change) && helper_form(t.lower))
    return true;
  if (harmless_by_place(question, classes, i)) return true;
  if (t.lower.find('-') != std::string::npos) {
    for (std::string_view piece : split_at_char(t.lower, '-'))
      if (!harmless_piece(piece)) return false;
    return true;
  }
  return harmless_noun(question, i);
}

bool hedge_negation(std::span<const Token> question, std::span<const ClassBits> classes, std::size_t i) {
  std::size_t next = i + 1;
  while (next < question.size() && question[next].is_word() &&
         (in_class(classes[next], WordClass::Degree) || in_class(classes[next], WordClass::TimeManner)))
    ++next;
  if (next >= question.size() || !question[next].is_word() || !in_class(classes[next], WordClass::Knowing)) return false;
  std::size_t from = i, to = i + 1;
  while (from > 0 && !edge(question, from - 1)) --from;
  while (to < question.size() && !edge(question, to)) ++to;
  for (std::size_t k = from; k < to; ++k)
    if (k != i && !harmless_word(question, classes, k)) return false;
  return true;
}

}  // namespace qv::ask
