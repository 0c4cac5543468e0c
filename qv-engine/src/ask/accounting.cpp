// The shared tables of a question's tokens: the neutral words, courtesy phrases and marks, the
// symbols a question binds to lists, and the phrase that closes a question with its manner.
#include "ask/accounting.hpp"

#include <algorithm>
#include <array>

#include "ask/chatter.hpp"
#include "ask/role_table.hpp"
#include "ask/text_ops.hpp"
#include "ask/words.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

bool binds(const Token& t) { return t.is_symbol("=") || t.is_symbol(":"); }

// A word short enough to be a symbol: a letter, maybe with a digit after it ("M", "A1").
bool symbol_like(const Token& t) {
  if (!t.is_word()) return false;
  const std::u32string chars = scalar_values(t.text, 3);
  if (chars.empty() || chars.size() > 2 || !unicode::unicode_is_alphabetic(chars[0])) return false;
  return chars.size() == 1 || (chars[1] >= '0' && chars[1] <= '9');
}

// Whether the question ends at `at`, or a sentence sign stands there.
bool closes_sentence(std::span<const Token> question, std::size_t at) {
  return at == question.size() || is_sentence_sign(question[at]);
}

bool mark_of_markdown(const Token& t) { return t.is_symbol("`") || t.is_symbol("*"); }

// A number that a noun of chatter names ("for homework 5", "chapter 3", "Exam 2:") is no value: the
// noun and the number go with the courtesy phrases. Not a word of the capability, a kind word, a
// symbol or a word of a table of roles, and not a number a size or a value follows ("3 x 3").
void chatter_numbers(std::span<const Token> question, const std::function<bool(const Token&)>& own_word,
                     std::vector<bool>& courtesy) {
  std::vector<ClassBits> classes;
  for (std::size_t i = 0; i + 1 < question.size(); ++i) {
    const Token& t = question[i];
    if (courtesy[i + 1] || question[i + 1].kind != TokenKind::Number || !t.is_word() || symbol_like(t)) continue;
    const std::size_t after = i + 2;
    if (after < question.size() && !closes_sentence(question, after) && !question[after].is_symbol(",") &&
        !question[after].is_symbol(":") && !question[after].is_symbol(";") &&
        !(question[after].is_word() && question[after].lower != "x" && question[after].lower != "by"))
      continue;
    if (own_word(t)) continue;
    if (classes.empty()) classes = token_classes(question);
    constexpr WordClass kRoles[] = {WordClass::Kind, WordClass::Lead, WordClass::Pointer, WordClass::Operation,
                                    WordClass::Change, WordClass::Function, WordClass::Method};
    if (std::ranges::any_of(kRoles, [&](WordClass c) { return in_class(classes[i], c); })) continue;
    if (!harmless_noun(question, i)) continue;
    courtesy[i] = courtesy[i + 1] = true;
    // The words that lead it go with it ("for my homework 5", "from chapter 3"), and so does the
    // sign after it where it opens the question or a sentence ("Homework 3: find ...").
    std::size_t from = i;
    while (from > 0 && !courtesy[from - 1] && question[from - 1].is_word() && in_class(classes[from - 1], WordClass::ContextLead))
      courtesy[--from] = true;
    const bool opens = from == 0 || closes_sentence(question, from - 1) || courtesy[from - 1];
    if (opens && after + 1 < question.size() &&
        (question[after].is_symbol(":") || question[after].is_symbol(",") || closes_sentence(question, after)))
      courtesy[after] = true;
  }
}

}  // namespace

bool is_neutral_word(std::string_view lower) { return word_in_class(lower, WordClass::Neutral); }

bool is_named_list_input(const pack::InputDecl& input) { return input.type == "vector" || input.type == "matrix"; }

bool names_list_input(const pack::Procedure& procedure, std::span<const Token> question, std::string_view lower,
                      std::string_view text) {
  const bool named = std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& input) {
    return is_named_list_input(input) && unicode::unicode_to_lower(input.symbol) == lower;
  });
  if (!named || text != "a") return named;
  for (std::size_t i = 0; i + 1 < question.size(); ++i)
    if (question[i].text == "a" && binds(question[i + 1])) return true;
  return false;
}

std::vector<ListBinding> list_bindings(std::span<const Token> question) {
  std::vector<ListBinding> bindings;
  for (std::size_t i = 0; i + 2 < question.size(); ++i) {
    const Token& t = question[i];
    if (!symbol_like(t)) continue;
    const Token& link = question[i + 1];
    const bool by_sign = binds(link);
    const bool by_word = link.is_word() && (link.lower == "is" || link.lower == "be") && t.text != "a";
    if (!by_sign && !by_word) continue;
    std::size_t value = i + 2;
    // "let S be the matrix [[...]]": the kind of the value may be said before it.
    if (by_word && value + 1 < question.size() && question[value].is_word() &&
        (question[value].lower == "the" || question[value].lower == "a"))
      ++value;
    if (by_word && value + 1 < question.size() && question[value].is_word() && is_kind_word(question[value].lower))
      ++value;
    if (question[value].kind == TokenKind::Group) bindings.push_back({i, value});
  }
  return bindings;
}

std::vector<std::string> bound_list_symbols(std::span<const Token> question) {
  std::vector<std::string> bound;
  for (const ListBinding& binding : list_bindings(question))
    if (std::ranges::find(bound, question[binding.symbol].text) == bound.end()) bound.push_back(question[binding.symbol].text);
  return bound;
}

std::vector<bool> courtesy_tokens(std::span<const Token> question, const std::function<bool(const Token&)>& own_word) {
  std::vector<bool> courtesy(question.size(), false);
  const std::vector<Tokens>& phrases = class_phrases(WordClass::Courtesy);
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (!question[i].is_word()) continue;
    for (const Tokens& phrase : phrases) {
      if (!phrase_matches(phrase, question, i)) continue;
      bool own = false;
      for (std::size_t k = 0; k < phrase.size() && !own; ++k) own = question[i + k].is_word() && own_word(question[i + k]);
      if (own) continue;
      for (std::size_t k = 0; k < phrase.size(); ++k) courtesy[i + k] = true;
      // "Now, find ...", "Hey! Find ...", "Exercise 3. Find ...": the sign after a phrase that
      // opens the question or a sentence goes with it; so does the comma before a closing one
      // ("..., please.").
      const std::size_t end = i + phrase.size();
      const bool opens = i == 0 || closes_sentence(question, i - 1) || question[i - 1].is_symbol(":") || courtesy[i - 1];
      if (opens && end < question.size() && !courtesy[end] &&
          (question[end].is_symbol(",") || (i > 0 && closes_sentence(question, end) && end + 1 < question.size()) ||
           (i == 0 && end + 1 < question.size() && (closes_sentence(question, end) || question[end].is_symbol(":")))))
        courtesy[end] = true;
      if (i > 0 && question[i - 1].is_symbol(",") && closes_sentence(question, end)) courtesy[i - 1] = true;
      // "(show the steps)": the parentheses hold the phrase alone.
      if (i > 0 && question[i - 1].is_symbol("(") && end < question.size() && question[end].is_symbol(")"))
        courtesy[i - 1] = courtesy[end] = true;
      i = end - 1;
      break;
    }
  }
  chatter_numbers(question, own_word, courtesy);
  return courtesy;
}

std::size_t markdown_marks_around(std::span<const Token> question, std::size_t from, std::size_t to) {
  if (from == 0 || to >= question.size() || !mark_of_markdown(question[from - 1]) || question[from].after_space ||
      question[to].after_space)
    return 0;
  const std::string& mark = question[from - 1].text;
  std::size_t n = 0;
  while (n < 3 && n < from && to + n < question.size() && question[from - 1 - n].is_symbol(mark) &&
         question[to + n].is_symbol(mark) && (n == 0 || (!question[from - n].after_space && !question[to + n].after_space)))
    ++n;
  // The same run on both sides and no more of it beyond: "**A**", not "**A*".
  const bool longer_before = n < from && question[from - 1 - n].is_symbol(mark) && !question[from - n].after_space;
  const bool longer_after = to + n < question.size() && question[to + n].is_symbol(mark) && !question[to + n].after_space;
  return longer_before || longer_after ? 0 : n;
}

std::optional<std::pair<std::size_t, std::size_t>> marked_question(std::span<const Token> question) {
  // The closing sign may stand inside the marks or after them: "**Find ...**.", "`Find ... .`".
  std::size_t from = 0;
  while (from < question.size() && mark_of_markdown(question[from])) ++from;
  if (from == 0 || from >= question.size()) return std::nullopt;
  std::size_t to = question.size();
  while (to > from && mark_of_markdown(question[to - 1])) --to;
  if (to == question.size()) {
    while (to > from && closes_sentence(question, to - 1)) --to;
    while (to > from && mark_of_markdown(question[to - 1])) --to;
  }
  if (to <= from) return std::nullopt;
  const std::size_t marks = markdown_marks_around(question, from, to);
  if (marks == 0) return std::nullopt;
  return std::pair{to, marks};
}

Tokens without_question_marks(std::span<const Token> question) {
  const auto wrapped = marked_question(question);
  if (!wrapped) return Tokens(question.begin(), question.end());
  const auto [to, marks] = *wrapped;
  Tokens kept(question.begin() + static_cast<std::ptrdiff_t>(marks), question.begin() + static_cast<std::ptrdiff_t>(to));
  kept.front().after_space = question.front().after_space;
  for (std::size_t k = to + marks; k < question.size(); ++k) kept.push_back(question[k]);
  return kept;
}

namespace {

// What without_neutral_marks drops, per token.
std::vector<bool> neutral_marks(std::span<const Token> question, const std::function<bool(const Token&)>& keep,
                                bool keep_opener) {
  std::vector<bool> drop = courtesy_tokens(question, keep);
  // The opener opens the question also inside marks around the whole of it.
  const auto wrapped = marked_question(question);
  const std::size_t first = wrapped ? wrapped->second : 0;
  if (keep_opener)
    for (const Tokens& opener : class_phrases(WordClass::Opener))
      if (phrase_matches(opener, question, first)) {
        const std::size_t end = first + opener.size();
        for (std::size_t k = first; k < end; ++k) drop[k] = false;
        if (end < question.size() && question[end].is_symbol(",")) drop[end] = false;
      }
  const auto unmark = [&](std::size_t from, std::size_t to) {
    const std::size_t marks = markdown_marks_around(question, from, to);
    for (std::size_t k = 0; k < marks; ++k) drop[from - 1 - k] = drop[to + k] = true;
  };
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (question[i].kind != TokenKind::Group && !question[i].is_word()) continue;
    unmark(i, i + 1);
    // A binding in marks: "`A = [[1, 2], [3, 4]]`".
    if (i + 2 < question.size() && question[i].is_word() && binds(question[i + 1]) &&
        question[i + 2].kind == TokenKind::Group)
      unmark(i, i + 3);
  }
  if (wrapped)
    for (std::size_t k = 0; k < wrapped->second; ++k) drop[k] = drop[wrapped->first + k] = true;
  return drop;
}

Tokens kept_tokens(std::span<const Token> question, const std::vector<bool>& drop) {
  Tokens kept;
  // A blank before a dropped token stands before the next word or value kept ("`[[1, 2]]`"); a
  // sign stays glued where it was ("[[1, 2]] now.").
  bool blank = false;
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (drop[i]) {
      blank = blank || question[i].after_space;
      continue;
    }
    kept.push_back(question[i]);
    kept.back().after_space = question[i].after_space || (blank && question[i].kind != TokenKind::Symbol);
    blank = false;
  }
  return kept;
}

// The runs of chatter at the edge of a clause: words between a value or sign and the end of the
// sentence, or a whole sentence, or an opening run before "," or ":", where every word says nothing
// of the values by the chatter rule (a change signal among them in a clause of nothing else, "and
// then stop") and none is a word `keep` takes. The sign that closes or opens such a run goes with
// it.
void drop_chatter_runs(std::span<const Token> question, std::span<const ClassBits> classes,
                       const std::function<bool(const Token&)>& keep, ChatterRuns runs, std::vector<bool>& drop,
                       std::vector<bool>& dropped_runs) {
  const auto sentence_end = [&](std::size_t k) { return closes_sentence(question, k); };
  // A name the question binds to a value points back at that value as "it" does ("Then if A."),
  // even where it reads as a word ("a" the article).
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i + 2 < question.size(); ++i)
    if (question[i].is_word() && (question[i + 1].is_symbol("=") || question[i + 1].is_symbol(":")) &&
        (question[i + 2].kind == TokenKind::Group || question[i + 2].kind == TokenKind::Number || question[i + 1].is_symbol("=")))
      names.push_back(question[i].text);
  for (std::size_t from = 0; from < question.size();) {
    if (!question[from].is_word() || drop[from]) {
      ++from;
      continue;
    }
    // The run opens where the tokens dropped before it open ("I need" of "I need it for tomorrow").
    std::size_t start = from;
    while (start > 0 && drop[start - 1] && question[start - 1].is_word()) --start;
    const bool opens = start == 0 || sentence_end(start - 1) || question[start - 1].is_symbol(":");
    std::size_t to = from;
    bool harmless = true, plain = false, signalled = false, pointed = false, hedge = false;
    for (; to < question.size() && (question[to].is_word() || drop[to]); ++to) {
      if (drop[to]) continue;
      const Token& t = question[to];
      const bool signal = in_class(classes[to], WordClass::Change) && !in_class(classes[to], WordClass::Function);
      // A negation negates what the run stands beside ("Not this one:"), unless it hedges the
      // asker's knowing ("I'm not sure how to do this:").
      if (in_class(classes[to], WordClass::Negation) && !hedge_negation(question, classes, to)) harmless = false;
      // A signal with a word that points back at a value writes a change ("then replaced it",
      // "Now if it"), however harmless each word is alone.
      signalled = signalled || in_class(classes[to], WordClass::Change);
      pointed = pointed || in_class(classes[to], WordClass::Pointer) || std::ranges::find(names, t.text) != names.end();
      if (signalled && pointed) harmless = false;
      // A word of the tables is chatter here whatever capability holds it too ("stop", "need", the
      // "linear algebra" of "For my linear algebra class:").
      const bool tabled = in_class(classes[to], WordClass::Function) || in_class(classes[to], WordClass::Helper) ||
                          in_class(classes[to], WordClass::Courtesy) ||
                          in_class(classes[to], WordClass::TimeManner) || in_class(classes[to], WordClass::Neutral) ||
                          harmless_by_place(question, classes, to);
      // "how to do this" asks nothing: the question verb before an infinitive is a hedge's word.
      const bool asks = is_question_verb(t.lower) && !(t.lower == "how" && to + 1 < question.size() && question[to + 1].lower == "to");
      // A run that opens its sentence ends at the question verb after it, or at a capability's word
      // or a method word after "to" or a modal: the asker's own words before the question ("I
      // think I need to find ...", "I was told to compute ...", "I'm trying to invert ...", "I
      // guess I should use ...") hedge it, and what follows them is asked as written.
      const auto infinitive = [&] {
        if (!question[to - 1].is_word()) return false;
        if (in_class(classes[to - 1], WordClass::Modal)) return true;
        // "help me convert", "helping us find": a verb of helping before the asker.
        return in_class(classes[to - 1], WordClass::Asker) && to >= from + 2 && helper_verb(question[to - 2].lower);
      };
      if (opens && runs == ChatterRuns::Clauses && to > from &&
          (asks || ((keep(t) || in_class(classes[to], WordClass::Method)) && infinitive()))) {
        hedge = true;
        break;
      }
      if ((keep(t) && !tabled) || asks || (!signal && !harmless_word(question, classes, to)))
        harmless = false;
      plain = plain || !signal;
    }
    const bool closes = hedge || sentence_end(to) || question[to].is_symbol(",") || question[to].is_symbol(";");
    // Sentences only: a whole sentence, or an opening run before ":" ("Exam prep: ...").
    const bool edge = opens && (sentence_end(to) || question[to].is_symbol(":"));
    const bool wanted = runs == ChatterRuns::Sentences ? edge : closes || (opens && question[to].is_symbol(":"));
    if (harmless && plain && wanted) {
      std::size_t first = start, end = to;
      // ", for a physics lab." and "Exam prep: find ...": the comma before a closing run, the sign
      // after an opening one or after a whole sentence that is not the last.
      if (!opens && from > 0 && question[from - 1].is_symbol(",")) first = from - 1;
      else if (!hedge && to < question.size() && to + 1 < question.size() && (opens || !sentence_end(to))) end = to + 1;
      // The last sentence goes with its closing sign: the sentence before it keeps its own.
      else if (opens && start > 0 && sentence_end(start - 1) && to + 1 == question.size() && sentence_end(to)) end = to + 1;
      for (std::size_t k = first; k < end; ++k) drop[k] = dropped_runs[k] = true;
    }
    from = to;
  }
}

}  // namespace

Tokens without_neutral_marks(std::span<const Token> question, const std::function<bool(const Token&)>& keep,
                             bool keep_opener) {
  return kept_tokens(question, neutral_marks(question, keep, keep_opener));
}

PlainerQuestions plainer_questions(std::span<const Token> question,
                                   const std::function<bool(std::string_view)>& capability_stem) {
  PlainerQuestions plainer;
  const auto without_neutral = [&](const std::function<bool(const Token&)>& keep) {
    Tokens plain = without_neutral_marks(question, keep);
    if (plain.size() == question.size() || plain.empty()) return;
    plainer.forms.push_back({without_neutral_marks(question, keep, true), std::move(plain)});
  };
  without_neutral([](const Token&) { return false; });
  std::vector<std::string> own_words;  // courtesy words that some capability's words hold, each tried kept
  const std::vector<bool> courtesy = courtesy_tokens(question, [](const Token&) { return false; });
  for (std::size_t i = 0; i < question.size(); ++i)
    if (courtesy[i] && question[i].is_word() && capability_stem(word_stem(question[i].lower)) &&
        std::ranges::find(own_words, question[i].lower) == own_words.end())
      own_words.push_back(question[i].lower);
  for (const std::string& word : own_words) without_neutral([&](const Token& t) { return t.lower == word; });
  // One reading of the chatter runs gives both forms: without them and everything the closed
  // table says nothing with, for the documented questions, and without the runs alone, for the
  // general reader.
  const auto known = [&](const Token& t) { return capability_stem(word_stem(without_apostrophes(t.lower))); };
  const std::vector<ClassBits> classes = token_classes(question);
  for (const ChatterRuns runs : {ChatterRuns::Clauses, ChatterRuns::Sentences}) {
    std::vector<bool> drop = neutral_marks(question, known, false);
    std::vector<bool> dropped_runs(question.size(), false);
    drop_chatter_runs(question, classes, known, runs, drop, dropped_runs);
    if (Tokens quiet = kept_tokens(question, drop); !quiet.empty() && quiet.size() < question.size())
      plainer.forms.push_back({quiet, quiet});
    Tokens runs_off = kept_tokens(question, dropped_runs);
    if (!runs_off.empty() && runs_off.size() < question.size())
      plainer.quiet.insert(runs == ChatterRuns::Sentences ? plainer.quiet.begin() : plainer.quiet.end(), std::move(runs_off));
  }
  return plainer;
}

namespace {

// The question without the tokens [from, to) of its closing phrase, and the comma before it.
Tokens cut_phrase(std::span<const Token> question, const MannerPhrase& phrase) {
  const std::size_t start = question[phrase.from - 1].is_symbol(",") ? phrase.from - 1 : phrase.from;  // ", using ..."
  Tokens kept(question.begin(), question.begin() + static_cast<std::ptrdiff_t>(start));
  kept.insert(kept.end(), question.begin() + static_cast<std::ptrdiff_t>(phrase.to), question.end());
  return kept;
}

}  // namespace

std::optional<WithoutManner> without_manner(std::span<const Token> question) {
  // Most questions close with no such phrase: their lead word is looked for before anything is cut.
  if (std::ranges::none_of(question, [](const Token& t) {
        return t.is_word() && (t.lower == "in" || word_in_class(t.lower, WordClass::Method));
      }))
    return std::nullopt;
  const auto none = [](const Token&) { return false; };
  const Tokens plain = without_neutral_marks(question, none);
  const auto phrase = closing_manner_phrase(plain);
  if (!phrase) return std::nullopt;
  WithoutManner cut{cut_phrase(plain, *phrase), without_neutral_marks(question, none, true),
                    Tokens(plain.begin() + static_cast<std::ptrdiff_t>(phrase->from),
                           plain.begin() + static_cast<std::ptrdiff_t>(phrase->to)),
                    phrase->unit};
  if (!phrase->unit)
    if (const auto again = closing_manner_phrase(cut.asked)) cut.asked = cut_phrase(cut.asked, *again);
  return cut;
}

std::optional<MannerPhrase> closing_manner_phrase(std::span<const Token> question) {
  constexpr std::size_t kMostMethodWords = 5;
  std::size_t to = question.size();
  while (to > 0 && closes_sentence(question, to - 1)) --to;
  std::size_t from = to;
  while (from > 0 && question[from - 1].is_word()) --from;
  if (from == 0 || from == to) return std::nullopt;
  // A comma may set the phrase off from the last value: "..., using Gaussian elimination."
  const std::size_t last = question[from - 1].is_symbol(",") && from >= 2 ? from - 2 : from - 1;
  const TokenKind before = question[last].kind;
  if (before != TokenKind::Group && before != TokenKind::Number) return std::nullopt;
  // A part of a matrix may name a method ("by row reduction"); a pronoun points at a value.
  for (std::size_t k = from; k < to; ++k) {
    const std::string& w = question[k].lower;
    if (word_in_class(w, WordClass::Operation) || word_in_class(w, WordClass::Change) ||
        (word_in_class(w, WordClass::Pointer) && word_in_class(w, WordClass::StopWord)) || is_question_verb(w))
      return std::nullopt;
  }
  const std::string& lead = question[from].lower;
  if (lead == "in") {
    if (to - from != 2) return std::nullopt;
    return MannerPhrase{from, to, true};
  }
  // "with" also writes a change ("with the first row doubled") or another result ("with its
  // eigenvalues"): only the plain method words lead here.
  if (!word_in_class(lead, WordClass::Method) || lead == "with" || to - from < 2 || to - from > kMostMethodWords + 1)
    return std::nullopt;
  return MannerPhrase{from, to, false};
}

}  // namespace qv::ask
