// Mending a mistyped word. The candidates are the lexicon's words (decoded once, on the first
// unknown word, into lists by length with a bit set of their letters) and the model's vocabulary;
// a word is mended only to the one nearest of them, so that a doubt stays a doubt where two words
// are as near. The search runs only for a word that nothing knows, which a question rarely holds.
#include "ask/spelling.hpp"

#include <bit>
#include <cstdint>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "ask/lexicon.hpp"
#include "ask/role_table.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace spelling_search {
namespace {

// A word of four to six letters is mended within one edit, a longer one within two: the limits of
// the search's ranking, where a word of three letters has too many neighbours to pick one.
constexpr std::size_t kShortestMended = 4;
constexpr std::size_t kTwoEditsFrom = 7;
// The lexicon's words are at most 64 letters; nothing longer is compared.
constexpr std::size_t kLongestMended = 64;

std::uint32_t letters_of(std::string_view word) {
  std::uint32_t letters = 0;
  for (const char c : word) letters |= 1u << (c - 'a');
  return letters;
}

bool plain_letters(std::string_view word) {
  return !word.empty() && std::ranges::all_of(word, [](char c) { return c >= 'a' && c <= 'z'; });
}

// The words of one length back to back, with the set of letters of each.
struct WordList {
  std::string letters;
  std::vector<std::uint32_t> sets;
};
using WordsByLength = std::array<WordList, kLongestMended + 1>;

void add_candidate(WordsByLength& lists, std::string_view word) {
  if (word.size() > kLongestMended) return;
  lists[word.size()].letters += word;
  lists[word.size()].sets.push_back(letters_of(word));
}

bool consonant_y(std::string_view word) {
  return word.size() >= 2 && word.back() == 'y' && std::string_view("aeiou").find(word[word.size() - 2]) == std::string_view::npos;
}

// The regular "-s" form of a noun or verb: "points", "matrixes", "entries".
std::string s_form(std::string_view word) {
  if (consonant_y(word)) return std::string(word.substr(0, word.size() - 1)) + "ies";
  for (std::string_view end : {"s", "x", "z", "ch", "sh"})
    if (word.ends_with(end)) return std::string(word) + "es";
  return std::string(word) + "s";
}

// The lexicon's plain words with the regular forms of its nouns and verbs ("points", "doubled",
// "multiplying"): a typed word is as often a form as a base, and a base alone would draw the form
// to a wrong word of its own length ("entreis" to "entrees", not "entries").
const WordsByLength& lexicon_candidates() {
  static const WordsByLength by_length = [] {
    WordsByLength lists;
    lexicon_each_word([&](std::string_view word, LexiconEntry entry) {
      if (!entry.known() || !plain_letters(word)) return;
      add_candidate(lists, word);
      // An irregular form is a form already ("kept", "led"): no "kepting" beside "keeping".
      if ((entry.bits & LexiconEntry::kIrregularVerb) != 0) return;
      if (entry.noun() || entry.verb()) add_candidate(lists, s_form(word));
      if (!entry.verb()) return;
      const std::string_view stem = word.ends_with('e') && word.size() > 2 && !word.ends_with("ee") ? word.substr(0, word.size() - 1) : word;
      if (consonant_y(word)) add_candidate(lists, std::string(word.substr(0, word.size() - 1)) + "ied");
      else add_candidate(lists, std::string(stem) + "ed");
      add_candidate(lists, std::string(stem) + "ing");
    });
    return lists;
  }();
  return by_length;
}

struct Near {
  std::string word;
  std::size_t distance;
};

// Every candidate within the limit of the typed word: the lexicon's words and forms, and the
// model's words with their "-s" forms.
std::vector<Near> near_words(const QuestionIndex& index, std::string_view typed) {
  const std::size_t limit = typed.size() >= kTwoEditsFrom ? 2 : 1;
  const std::uint32_t letters = letters_of(typed);
  std::vector<Near> near;
  const auto consider = [&](std::string_view candidate, std::uint32_t candidate_letters) {
    // An edit changes at most two letters of the set, a swap none.
    if (static_cast<std::size_t>(std::popcount(letters ^ candidate_letters)) > 2 * limit) return;
    const auto distance = bounded_edit_distance(typed, candidate, limit, EditSwaps::OneEdit);
    if (distance && std::ranges::find(near, candidate, &Near::word) == near.end()) near.push_back({std::string(candidate), *distance});
  };
  const WordsByLength& lexicon = lexicon_candidates();
  for (std::size_t length = typed.size() - limit; length <= typed.size() + limit && length <= kLongestMended; ++length) {
    const WordList& list = lexicon[length];
    for (std::size_t i = 0; i < list.sets.size(); ++i) consider(std::string_view(list.letters).substr(i * length, length), list.sets[i]);
  }
  for (const std::string& word : index.vocabulary) {
    if (!plain_letters(word) || word.size() > typed.size() + limit || word.size() + limit + 3 < typed.size()) continue;
    consider(word, letters_of(word));
    const std::string plural = s_form(word);
    consider(plural, letters_of(plural));
  }
  return near;
}

// Every word of the role table's rows, the function words the lexicon lacks among them.
const WordSet& role_words() {
  static const WordSet words = [] {
    WordSet set;
    for (const RoleRow& row : role_rows())
      for (const Token& token : tokenize(row.written))
        if (token.is_word()) set.insert(token.lower);
    return set;
  }();
  return words;
}

// Whether a word may change what is asked: a word of the change lexicon or a signal of a change,
// a number word, a verb with a sense of change, a noun of quantity or relation.
bool may_change(std::string_view word) {
  if (word_in_class(word, WordClass::Operation) || word_in_class(word, WordClass::Change) ||
      word_in_class(word, WordClass::NumberWord))
    return true;
  const LexiconEntry entry = lexicon_word(word);
  return entry.of_change() || entry.noun_of_measure();
}

// Whether the question holds evidence for a candidate: it is one of the reader's own words (a
// stop word or the form of one, "values"; a word of the role table), or a word of a capability that also holds a word the
// question writes elsewhere ("matrix" for "martix" in "the rank of the martix", not "martin").
bool evidenced(const QuestionIndex& index, std::string_view candidate, std::span<const std::string> around) {
  const std::string stem = word_stem(candidate);
  if (is_stop_word(candidate) || is_stop_word(stem) || word_set_contains(role_words(), candidate)) return true;
  if (index.idf_of(stem) == nullptr) return false;
  // A question of no other capability's word names none but the one mended ("What is the tarce of
  // [...]?"): a capability's word is the question's then.
  if (std::ranges::none_of(around, [&](const std::string& word) { return word != stem; })) return true;
  return std::ranges::any_of(index.entries, [&](const CapabilityEntry& entry) {
    const auto holds = [&](std::string_view word) {
      return std::ranges::any_of(entry.profile, [&](const WeightedWords& set) { return word_set_contains(set.words, word); });
    };
    return holds(stem) && std::ranges::any_of(around, [&](const std::string& word) { return word != stem && holds(word); });
  });
}

// Whether a candidate has the typed word's letters, as two neighbours typed in the other order do.
bool same_letters(std::string_view typed, std::string_view candidate) {
  std::string a(typed), b(candidate);
  std::ranges::sort(a);
  std::ranges::sort(b);
  return a == b;
}

// The keys of a keyboard in its rows, each row set off half a key from the one above: a key
// touches its neighbours in the row, the two above it and the two below it.
constexpr std::array<std::string_view, 3> kKeyRows = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};

bool keys_touch(char a, char b) {
  std::size_t row_a = 0, row_b = 0, at_a = 0, at_b = 0;
  bool found_a = false, found_b = false;
  for (std::size_t r = 0; r < kKeyRows.size(); ++r) {
    if (const auto i = kKeyRows[r].find(a); i != std::string_view::npos) row_a = r, at_a = i, found_a = true;
    if (const auto i = kKeyRows[r].find(b); i != std::string_view::npos) row_b = r, at_b = i, found_b = true;
  }
  if (!found_a || !found_b || a == b) return false;
  if (row_a == row_b) return at_a + 1 == at_b || at_b + 1 == at_a;
  if (row_a > row_b) std::swap(row_a, row_b), std::swap(at_a, at_b);
  // A key of the lower row sits under the key above it at its own place and the one after.
  return row_b == row_a + 1 && (at_a == at_b || at_a == at_b + 1);
}

// Whether one edit turns the candidate into the typed word as a hand slips on a keyboard: two
// neighbours typed in the other order, a letter left out, a letter struck twice or with a key
// that touches one beside it, or a touching key struck in its place. A letter typed in place
// of a far key ("copmute" for "commute") is no slip of the hand.
bool slip_of_keys(std::string_view typed, std::string_view candidate) {
  std::size_t i = 0;
  while (i < typed.size() && i < candidate.size() && typed[i] == candidate[i]) ++i;
  if (typed.size() == candidate.size()) {
    if (i + 1 < typed.size() && typed[i] == candidate[i + 1] && typed[i + 1] == candidate[i] &&
        typed.substr(i + 2) == candidate.substr(i + 2))
      return true;
    return i < typed.size() && typed.substr(i + 1) == candidate.substr(i + 1) && keys_touch(typed[i], candidate[i]);
  }
  if (typed.size() + 1 == candidate.size()) return typed.substr(i) == candidate.substr(i + 1);
  if (typed.size() != candidate.size() + 1) return false;
  // The typed word holds one letter more; of a run of equal letters the last is the extra one.
  while (i + 1 < typed.size() && typed[i + 1] == typed[i] && typed.substr(i + 1) != candidate.substr(i)) ++i;
  if (typed.substr(i + 1) != candidate.substr(i)) return false;
  const char extra = typed[i];
  const auto beside = [&](std::size_t k) { return k < typed.size() && k != i && (typed[k] == extra || keys_touch(typed[k], extra)); };
  return beside(i + 1) || (i > 0 && beside(i - 1));
}

// The one nearest word, or none where words of more than one stem are as near and the question
// does not tell them apart. Forms of one word ("eigenvalue", "eigenvalues") are one candidate: the
// one with the typed word's letters wins ("valuse": "values"), then a word of the lexicon over a
// stem of the model's ("matricse": "matrices", not "matrice"), then the one that ends as the typed
// word does, else the shorter. Of words of several stems, the one
// stem that the question holds evidence for wins, and only where no other may change what is
// asked: a slip in a change is never read as a harmless word.
std::optional<std::string> nearest_word(const QuestionIndex& index, std::string_view typed, std::span<const std::string> around,
                                        bool verb_place) {
  std::vector<Near> near = near_words(index, typed);
  if (near.empty()) return std::nullopt;
  const std::size_t best = std::ranges::min(near, {}, &Near::distance).distance;
  std::erase_if(near, [&](const Near& n) { return n.distance != best; });
  // A word one slip of the hand away is the one meant before one that only an edit no hand makes
  // reaches ("copmute": "compute", not "commute"; "wehther": "whether", not "wether").
  if (best == 1 && std::ranges::any_of(near, [&](const Near& n) { return slip_of_keys(typed, n.word); }))
    std::erase_if(near, [&](const Near& n) { return !slip_of_keys(typed, n.word); });
  // A word that opens a command before its object is a verb: a word that is none cannot stand
  // there ("rdeuce [...]": "reduce", not "deuce").
  if (verb_place && std::ranges::any_of(near, [](const Near& n) { return lexicon_word(n.word).verb(); }))
    std::erase_if(near, [](const Near& n) { return !lexicon_word(n.word).verb(); });
  const std::string stem = word_stem(near.front().word);
  if (std::ranges::any_of(near, [&](const Near& n) { return word_stem(n.word) != stem; })) {
    std::vector<std::string> held;
    for (const Near& n : near)
      if (std::ranges::find(held, word_stem(n.word)) == held.end() && evidenced(index, n.word, around))
        held.push_back(word_stem(n.word));
    if (held.size() != 1) return std::nullopt;
    const auto other = [&](const Near& n) { return word_stem(n.word) != held.front(); };
    if (std::ranges::any_of(near, [&](const Near& n) { return other(n) && may_change(n.word); })) return std::nullopt;
    std::erase_if(near, other);
  }
  std::ranges::sort(near, [&](const Near& a, const Near& b) {
    const bool a_swapped = same_letters(typed, a.word), b_swapped = same_letters(typed, b.word);
    if (a_swapped != b_swapped) return a_swapped;
    const bool a_known = lexicon_word(a.word).known(), b_known = lexicon_word(b.word).known();
    if (a_known != b_known) return a_known;
    const bool a_ends = a.word.back() == typed.back(), b_ends = b.word.back() == typed.back();
    if (a_ends != b_ends) return a_ends;
    return a.word.size() != b.word.size() ? a.word.size() < b.word.size() : a.word < b.word;
  });
  return near.front().word;
}

// A piece of a word of letters only, with at most its first one a capital: a word in capitals or
// with a capital inside ("LDLt", "QR") is a symbol or an abbreviation.
bool piece_to_mend(std::string_view text) {
  if (text.size() < kShortestMended || text.size() > kLongestMended) return false;
  if (!(text.front() >= 'a' && text.front() <= 'z') && !(text.front() >= 'A' && text.front() <= 'Z')) return false;
  return plain_letters(text.substr(1));
}

// An ending taken off a word and what its base ended in before it: what English adds to any word,
// whatever the lexicon says the base is ("decremented" of the noun "decrement").
struct Ending {
  std::string_view added, base_end;
};
constexpr std::array<Ending, 12> kEndings = {{{"s", ""}, {"es", ""}, {"ies", "y"}, {"ed", ""}, {"ed", "e"}, {"ied", "y"},
                                              {"ing", ""}, {"ing", "e"}, {"er", ""}, {"est", ""}, {"ly", ""}, {"ness", ""}}};

bool known_base(const QuestionIndex& index, std::string_view word) {
  return lexicon_exact(word).known() || index.idf_of(word_stem(word)) != nullptr;
}

bool known_word(const QuestionIndex& index, std::string_view lower) {
  if (is_stop_word(lower) || word_set_contains(index.symbols, lower) || known_base(index, lower) ||
      lexicon_word(lower).known() || word_set_contains(role_words(), lower))
    return true;
  return std::ranges::any_of(kEndings, [&](const Ending& ending) {
    if (lower.size() < ending.added.size() + 3 || !lower.ends_with(ending.added)) return false;
    const std::string base = std::string(lower.substr(0, lower.size() - ending.added.size())) + std::string(ending.base_end);
    return known_base(index, base);
  });
}

bool is_value(const Token& token) { return token.kind == TokenKind::Group || token.kind == TokenKind::Number; }

// The words that name a value: before "=", before ":" and a value, or between "let" and "be".
WordSet bound_names(const Tokens& tokens) {
  WordSet names;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!tokens[i].is_word()) continue;
    const Token& next = tokens[i + 1];
    const bool bound = next.is_symbol("=") ||
                       (next.is_symbol(":") && i + 2 < tokens.size() && is_value(tokens[i + 2])) ||
                       (i > 0 && tokens[i - 1].lower == "let" && next.lower == "be");
    if (bound) names.insert(tokens[i].lower);
  }
  return names;
}

// Which tokens stand inside quotes or brackets: a name or a title there is as the question wants it.
std::vector<bool> quoted_tokens(const Tokens& tokens) {
  std::vector<bool> quoted(tokens.size(), false);
  std::size_t depth = 0;
  bool in_quotes = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::Symbol) {
      if (t.text == "\"" || t.text == "'" || t.text == "`") in_quotes = !in_quotes;
      else if (t.text == "(" || t.text == "[" || t.text == "{") ++depth;
      else if ((t.text == ")" || t.text == "]" || t.text == "}") && depth > 0) --depth;
      continue;
    }
    quoted[i] = in_quotes || depth > 0;
  }
  return quoted;
}

// The stems of the question's words that some capability holds, as typed: what tells two words
// as near to a mistyped one apart.
std::vector<std::string> capability_words(const QuestionIndex& index, const Tokens& tokens) {
  std::vector<std::string> words;
  for (const Token& token : tokens) {
    if (!token.is_word()) continue;
    std::string stem = word_stem(without_apostrophes(token.lower));
    if (!is_stop_word(stem) && index.idf_of(stem) != nullptr && std::ranges::find(words, stem) == words.end())
      words.push_back(std::move(stem));
  }
  return words;
}

// Whether the word at `i` opens a sentence with its object right after it: a value, or an
// article or a determiner before one ("Rdeuce [...]", "Ivnert the matrix ...").
bool opens_command(const Tokens& tokens, std::size_t i) {
  if (i > 0 && !is_sentence_sign(tokens[i - 1]) && !tokens[i - 1].is_symbol(":")) return false;
  if (i + 1 >= tokens.size()) return false;
  const Token& next = tokens[i + 1];
  return is_value(next) || (next.is_word() && (next.lower == "the" || next.lower == "a" || next.lower == "an" ||
                                               next.lower == "this" || next.lower == "these"));
}

std::string capitalised_as(std::string word, std::string_view typed) {
  if (!typed.empty() && typed.front() >= 'A' && typed.front() <= 'Z') word.front() = static_cast<char>(word.front() - 'a' + 'A');
  return word;
}

// The word as read: each piece between hyphens that nothing knows mended, a possessive "'s" kept
// ("ill-conditoined", "Gauss-Seiedl", "Smipson's"); none when no piece is.
std::optional<std::string> mended_text(const QuestionIndex& index, std::string_view text, std::span<const std::string> around,
                                       bool verb_place) {
  std::string read;
  bool mended = false;
  for (std::string_view piece : split_at_char(text, '-')) {
    if (!read.empty()) read += '-';
    const std::string_view possessive = piece.ends_with("'s") ? "'s" : "";
    piece.remove_suffix(possessive.size());
    const std::string lower = unicode::unicode_to_lower(piece);
    const std::optional<std::string> word =
        piece_to_mend(piece) && !known_word(index, lower) ? nearest_word(index, lower, around, verb_place && piece.size() == text.size())
                                                          : std::nullopt;
    read += word ? capitalised_as(*word, piece) : std::string(piece);
    read += possessive;
    mended = mended || word.has_value();
  }
  return mended ? std::optional(std::move(read)) : std::nullopt;
}

}  // namespace
}  // namespace spelling_search

std::pair<Tokens, std::vector<MendedWord>> mend_spelling(const QuestionIndex& index, Tokens tokens) {
  using namespace spelling_search;
  tokens = with_capitals(index, std::move(tokens));
  std::vector<MendedWord> mended;
  std::vector<bool> quoted;
  WordSet bound;
  std::vector<std::string> around;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& token = tokens[i];
    if (!token.is_word() || token.text.size() < kShortestMended || known_word(index, token.lower)) continue;
    if (quoted.empty()) {
      quoted = quoted_tokens(tokens);
      bound = bound_names(tokens);
      around = capability_words(index, tokens);
    }
    if (quoted[i] || word_set_contains(bound, token.lower)) continue;
    std::optional<std::string> read = mended_text(index, token.text, around, opens_command(tokens, i));
    if (!read) continue;
    MendedWord mend{token.text, std::move(*read)};
    token.lower = unicode::unicode_to_lower(mend.read);
    token.text = mend.read;
    mended.push_back(std::move(mend));
  }
  return {std::move(tokens), std::move(mended)};
}

std::string mended_words_note(const std::vector<MendedWord>& mended) {
  if (mended.empty()) return {};
  std::string pairs;
  for (std::size_t i = 0; i < mended.size(); ++i) {
    if (i > 0) pairs += i + 1 == mended.size() ? " and " : ", ";
    pairs += fmt::format("'{}' as '{}'", mended[i].typed, mended[i].read);
  }
  return fmt::format("Read {}.", pairs);
}

}  // namespace qv::ask
