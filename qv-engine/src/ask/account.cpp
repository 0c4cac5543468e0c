// The account of a question: every token gets one role, from the closed tables of the role table,
// the reading's inputs and the capability's words; then the roles alone decide what is not read.
#include <algorithm>
#include <optional>
#include <tuple>

#include "ask/account.hpp"
#include "ask/accounting.hpp"
#include "ask/chatter.hpp"
#include "ask/lexicon.hpp"
#include "ask/role_table.hpp"
#include "ask/text_ops.hpp"
#include "ask/words.hpp"

namespace qv::ask {

namespace {

using enum TokenAccount;

bool binding_sign(const Token& t) { return t.is_symbol("=") || t.is_symbol(":"); }

bool clause_sign(const Token& t) {
  return is_clause_sign(t);
}

// A ":" binds only a value written right after it ("S: [1, 2]", "k: 5"); after an opener it only
// opens the question ("Exam prep: find ...").
bool binds_at(std::span<const Token> question, std::size_t k) {
  if (k >= question.size() || !binding_sign(question[k])) return false;
  if (question[k].is_symbol("=")) return true;
  const std::size_t n = k + 1 < question.size() && (question[k + 1].is_symbol("-") || question[k + 1].is_symbol("+")) ? k + 2 : k + 1;
  return n < question.size() && (question[n].kind == TokenKind::Group || question[n].kind == TokenKind::Number);
}

// What the roles of one question are read with.
struct RolePass {
  std::span<const Token> question;
  const AccountBasis& basis;
  std::vector<TokenAccount> account = std::vector<TokenAccount>(question.size(), Leftover);
  // The classes of every token, phrases included: the role pass's, or read here once.
  std::vector<ClassBits> own_classes = basis.classes.empty() ? token_classes(question) : std::vector<ClassBits>{};
  std::span<const ClassBits> classes = basis.classes.empty() ? std::span<const ClassBits>(own_classes) : basis.classes;
  // The phrase that asks for the result: from the question verb to the first value after it, or
  // without a question verb the whole question.
  std::size_t ask_from = 0, ask_to = question.size();
  bool verbless = false;

  // Without a question verb or an asking phrase, the sentence that holds the capability's first
  // word asks ("Use the conjugate gradient method to solve ..."); the other sentences may be
  // chatter ("Could you help?", "This is for a test tomorrow.").
  void asking_sentence() {
    // A ":" that binds no value ends what opens the question too ("Exam prep: invert ...").
    const auto ends = [&](std::size_t k) {
      return ends_sentence(question[k]) || (question[k].is_symbol(":") && !binds_at(question, k));
    };
    const auto sentence_of = [&](std::size_t at) {
      std::size_t from = at, to = at;
      while (from > 0 && !ends(from - 1)) --from;
      while (to < question.size() && !ends(to)) ++to;
      return std::pair{from, to};
    };
    // The first sentence with a capability word that also holds a value; a capability's word in
    // a sentence of context ("For my linear algebra class: solve ...") does not ask.
    std::optional<std::pair<std::size_t, std::size_t>> first;
    for (std::size_t at = 0; at < question.size(); ++at) {
      if (account[at] != Capability) continue;
      const auto [from, to] = sentence_of(at);
      if (!first) first = std::pair{from, to};
      if (std::any_of(account.begin() + static_cast<std::ptrdiff_t>(from), account.begin() + static_cast<std::ptrdiff_t>(to),
                      [](TokenAccount role) { return role == Value; })) {
        first = std::pair{from, to};
        break;
      }
      at = to;
    }
    if (first) std::tie(ask_from, ask_to) = *first;
  }

  bool has_class(std::size_t k, WordClass c) const { return question[k].is_word() && in_class(classes[k], c); }
  bool has_class(const Token& t, WordClass c) const { return has_class(static_cast<std::size_t>(&t - question.data()), c); }

  // Without a question verb, a phrase of the table asks ("Show me", "Would you mind computing",
  // "I'd like to know"): its words are the asking's, as the verb's are.
  std::pair<std::size_t, std::size_t> asking_without_verb() {
    for (std::size_t k = 0; k < question.size(); ++k) {
      const std::size_t after = asking_phrase_end(question, k);
      if (after == 0) continue;
      for (std::size_t j = k; j < after; ++j) account[j] = Neutral;
      std::size_t end = after;
      while (end < question.size() && !ends_sentence(question[end])) ++end;
      return {k, end};
    }
    return {question.size(), question.size()};
  }

  void asking_phrase() {
    auto [verb, end] = question_verb_at(question);
    if (!asks_at(question, verb)) {
      verbless = true;
      return;
    }
    if (!is_question_verb(question[verb].lower)) std::tie(verb, end) = asking_without_verb();
    ask_from = verb;
    ask_to = end;
    const auto value = [&](std::size_t k) {
      const bool spanned = std::ranges::any_of(basis.values, [&](const auto& v) { return v.first <= k && k < v.second; });
      return spanned || question[k].kind == TokenKind::Group || question[k].kind == TokenKind::Number ||
             binds_at(question, k) || (question[k].is_word() && binds_at(question, k + 1));
    };
    for (std::size_t k = verb; k < end; ++k)
      if (value(k)) {
        ask_to = k;
        break;
      }
  }

  // Whether the asking phrase that holds the token at k leads to the question verb with nothing
  // but neutral words between ("Tell me what is", "Could you tell me, what is").
  bool asking_phrase_before_verb(std::size_t k) const {
    std::size_t n = k;
    while (n < ask_from && has_class(n, WordClass::Asking)) ++n;
    while (n < ask_from && (question[n].is_symbol(",") || has_class(n, WordClass::StopWord))) ++n;
    return n == ask_from;
  }

  // A verb of the role table that introduces a value ("Take", "Consider", "Start with"), opening its
  // sentence, with nothing but lead words between it and the value and the sentence ending, or
  // "and" following, right after the value.
  bool introduces_value(std::size_t k) const {
    if (!has_class(k, WordClass::Introducing)) return false;
    std::size_t from = k;
    while (from > 0 && has_class(from - 1, WordClass::Introducing)) --from;
    if (from > 0 && !is_sentence_sign(question[from - 1]) && !question[from - 1].is_symbol(":") &&
        !(from - 1 < basis.courtesy.size() && basis.courtesy[from - 1]))
      return false;
    std::size_t n = k + 1;
    while (n < question.size() && has_class(n, WordClass::Introducing)) ++n;
    n = after_leads(n - 1);
    if (n >= question.size() || question[n].kind != TokenKind::Group) return false;
    const std::size_t after = n + 1;
    return after == question.size() || question[after].is_symbol(".") || question[after].is_symbol(",") ||
           question[after].is_symbol(";") || question[after].lower == "and";
  }

  // The token after `k` with the operand's lead words passed over ("square the matrix A").
  std::size_t after_leads(std::size_t k) const {
    std::size_t n = k + 1;
    while (n < question.size() && question[n].is_word() && is_operand_lead(question[n].lower)) ++n;
    return n;
  }

  bool points(std::size_t k) const {
    return k < question.size() && (account[k] == Value || has_class(question[k], WordClass::Pointer));
  }

  // A word of the change lexicon written as a verb on an input or on what points at one: "square
  // it", "transpose the matrix A", "and transpose it", "square each entry", "square the matrix,
  // and ..."; not "the square matrix", "a square matrix A", "square matrix A".
  bool verb_on_operand(std::size_t k) const {
    if (!has_class(question[k], WordClass::Operation)) return false;
    if (k > 0 && question[k - 1].is_word() && (is_operand_lead(question[k - 1].lower) || question[k - 1].lower == "of"))
      return false;
    if (k + 1 < question.size() && question[k + 1].is_word() && is_kind_word(question[k + 1].lower)) return false;
    std::size_t n = k + 1;
    while (n < question.size() && question[n].is_word() && (is_operand_lead(question[n].lower) || has_class(n, WordClass::Quantifier)))
      ++n;
    if (points(n)) return true;
    // The kind word that ends its clause names the input itself ("Square the matrix, and find ...").
    return n > k + 1 && question[n - 1].is_word() && is_kind_word(question[n - 1].lower) &&
           (n == question.size() || clause_sign(question[n]) || question[n].lower == "and");
  }

  bool said_before(std::size_t k) const {
    for (std::size_t j = 0; j < k; ++j)
      if (account[j] == Capability || (question[j].is_word() && is_question_verb(question[j].lower))) return true;
    return false;
  }

  // "the adjugate of that", "the inverse of the result": the result named again on what points
  // back at the first one, also where the first is read with its input ("the transpose of
  // [[1, 2], [3, 4]] and the transpose of the result").
  bool named_again_on_pointer(std::size_t k) const {
    if (k + 2 >= question.size() || question[k + 1].lower != "of") return false;
    const std::size_t n = after_leads(k + 1);
    if (n >= question.size() || !has_class(question[n], WordClass::Pointer) || question[n].lower == "its") return false;
    const std::string stem = word_stem(without_apostrophes(question[k].lower));
    for (std::size_t j = 0; j < k; ++j)
      if ((account[j] == Capability || account[j] == Value) && word_stem(without_apostrophes(question[j].lower)) == stem)
        return true;
    return false;
  }

  // The capability's word as an operation: outside the asking phrase, or after the question has
  // asked already, a verb of the lexicon on an operand; the result named again on a pointer. The
  // verb that opens the question asks ("Invert the matrix A = .... What is the inverse?"): only a
  // second use of it is an operation.
  bool capability_word_as_operation(std::size_t k) const {
    if (named_again_on_pointer(k)) return true;
    if (!verb_on_operand(k)) return false;
    const bool outside = k < ask_from || k >= ask_to;
    return (outside && !opens_question(k)) || said_before(k);
  }

  // Unless what is asked after it points back at what it makes ("Square the matrix A and find its
  // trace", "... the trace of the result"). Only a verb that opens the capability's own questions
  // asks so: a word it shares with a verb of change ("square" of "square matrix", "power" of
  // "matrix power") names a change done before the question ("Square each entry. Find the trace
  // of ...").
  bool opens_question(std::size_t k) const {
    if (!basis.own_verb || !basis.own_verb(question[k])) return false;
    for (std::size_t j = 0; j < k; ++j)
      if (account[j] != Neutral && account[j] != Chatter) return false;
    for (std::size_t j = ask_from; j < ask_to; ++j) {
      if (!has_class(question[j], WordClass::Pointer)) continue;
      std::size_t before = j;
      while (before > 0 && question[before - 1].is_word() && is_operand_lead(question[before - 1].lower)) --before;
      if (question[j].lower == "its" || question[j].lower == "their" || (before > 0 && question[before - 1].lower == "of"))
        return false;
    }
    return true;
  }

  // Whether the word at k stands in a run that a method word opens; "with" opens one only for
  // the capability's own method words ("with the inverse power method"), as it also writes a
  // change ("with its first row doubled") or another result ("with its eigenvalues").
  bool after_method_word(std::size_t k, bool with = true) const {
    for (std::size_t j = k; j-- > 0;) {
      if (account[j] == Value || account[j] == Sign) return false;
      if (has_class(question[j], WordClass::Method)) return with || question[j].lower != "with";
    }
    return false;
  }

  TokenAccount word_role(std::size_t i) const {
    const Token& t = question[i];
    const std::string stem = word_stem(without_apostrophes(t.lower));
    const bool size_sign = t.lower == "x" && i > 0 && i + 1 < question.size() &&
                           question[i - 1].kind == TokenKind::Number && question[i + 1].kind == TokenKind::Number;
    if (has_class(i, WordClass::Change)) return Change;
    // A phrase that asks, before the question verb, asks with it ("Tell me what is ...", "Could
    // you tell me what ...").
    if (has_class(i, WordClass::Asking) && i < ask_from && asking_phrase_before_verb(i)) return Neutral;
    // "Take the matrix [...].": a verb that introduces the value it stands before says nothing
    // else.
    if (introduces_value(i)) return Neutral;
    // "this:" and "these:" point at what follows them, the question itself.
    const bool points_ahead = i + 1 < question.size() && question[i + 1].is_symbol(":");
    if (has_class(i, WordClass::StopWord) || word_in_class(stem, WordClass::StopWord) || has_class(i, WordClass::Neutral) ||
        has_class(i, WordClass::Kind) || has_class(i, WordClass::QuestionVerb))
      return has_class(t, WordClass::Pointer) && !points_ahead ? Pointer : Neutral;
    // A number word of the capability's own words ("two" of "Dot product of two vectors") names the
    // capability only where it asks; elsewhere it may say what to do to the result ("over two").
    if (basis.capability_word(t) && !(has_class(i, WordClass::NumberWord) && (i < ask_from || i >= ask_to)))
      return Capability;
    // ... and a count of the inputs it names wherever it stands ("Add the two vectors u = ...").
    if (has_class(i, WordClass::NumberWord) && basis.capability_word(t) && i + 1 < question.size() &&
        is_kind_word(question[i + 1].lower))
      return Capability;
    // "3 x 3", the "k" of "k = 2"; not a change written before a value ("..., doubled: [[...]]").
    const LexiconEntry lexicon = binds_at(question, i + 1) ? lexicon_word(t.lower) : LexiconEntry{};
    if (size_sign || (binds_at(question, i + 1) && !has_class(i, WordClass::Operation) && !lexicon.participle() &&
                      !lexicon.of_change()))
      return Value;
    if (has_class(t, WordClass::Pointer)) return Pointer;
    if (has_class(t, WordClass::Operation)) return Operation;
    if (basis.method_word && basis.method_word(t) && after_method_word(i)) return Capability;
    // After the asking phrase another capability's word asks for another result, except after
    // "using" or "by", where it names a method; before it, it is chatter.
    if (basis.other_word && i >= ask_to && basis.other_word(t) && !after_method_word(i, false)) return Operation;
    return Leftover;
  }

  void first_roles() {
    asking_phrase();
    for (const auto& [from, to] : basis.values)
      for (std::size_t k = from; k < to && k < question.size(); ++k) account[k] = Value;
    for (std::size_t i = 0; i < question.size(); ++i) {
      if (account[i] != Leftover) continue;
      if (i < basis.courtesy.size() && basis.courtesy[i]) {
        account[i] = Neutral;
        continue;
      }
      switch (question[i].kind) {
        case TokenKind::Group:
        case TokenKind::Number: account[i] = Value; break;
        // A sign next to an input is what the input's own neighbourhood accounts for ("(M)^2",
        // "A + I"); elsewhere it belongs to a formula of the problem ("-u'' = f"), a compound
        // ("1-D") or the sentence.
        case TokenKind::Symbol: account[i] = binds_at(question, i) ? Value : Sign; break;
        case TokenKind::Word: account[i] = word_role(i); break;
      }
    }
    if (verbless) asking_sentence();
  }

  // A change signal that leads to the question ("then find"), follows a verb that asks whether
  // ("check if"), or opens a clause that only binds values ("If A = [[1, 2], [3, 4]], find ...",
  // "Suppose A = ...") changes nothing.
  bool harmless_signal(std::size_t i) const {
    // After nothing but the inputs stated ("I have the matrix A = .... Then invert it."), "then"
    // orders nothing done to them: before it stand no question verb, no signal of a change or a
    // condition ("Imagine ...") and no word an input's reading takes but its kind, its symbol and
    // the word that states it ("Take the matrix ...").
    const auto stated = [&](std::size_t k) {
      const Token& t = question[k];
      if (t.is_word() && (is_question_verb(t.lower) || has_class(k, WordClass::Change))) return false;
      if (account[k] != Value) return account[k] == Neutral || account[k] == Sign || account[k] == Chatter;
      return !t.is_word() || is_operand_lead(t.lower) || has_class(k, WordClass::NameLead) || binds_at(question, k + 1);
    };
    if (question[i].lower == "then" && std::ranges::any_of(std::span(account).first(i), [](TokenAccount r) { return r == Value; })) {
      std::size_t k = 0;
      while (k < i && stated(k)) ++k;
      if (k == i) return true;
    }
    std::size_t n = i + 1;
    while (n < question.size() && (question[n].is_symbol(",") || (n < basis.courtesy.size() && basis.courtesy[n]))) ++n;
    if (n < question.size() && question[n].is_word() && is_question_verb(question[n].lower)) return true;
    // ... or to the capability's own verb that asks ("I have the matrix [...]. Then convert it to
    // CSC format."), not to a second use of it.
    if (n < question.size() && account[n] == Capability && points(after_leads(n)) && !capability_word_as_operation(n))
      return true;
    // ... or to the capability's method that the question verb then uses ("Then use inverse
    // iteration to find ...").
    if (n < question.size() && has_class(n, WordClass::Method)) {
      for (std::size_t k = n + 1; k < question.size() && question[k].is_word(); ++k) {
        if (is_question_verb(question[k].lower)) return k > n + 1;
        if (account[k] != Capability && account[k] != Neutral) break;
      }
    }
    if (i > 0 && question[i - 1].is_word() &&
        (is_neutral_word(question[i - 1].lower) || is_question_verb(question[i - 1].lower) || question[i - 1].lower == "see"))
      return true;
    bool bound = false;
    for (std::size_t k = i + 1; k < question.size(); ++k) {
      if (clause_sign(question[k]) || (question[k].is_word() && is_question_verb(question[k].lower))) break;
      if (account[k] == Value) bound = true;
      else if (account[k] != Neutral && account[k] != Pointer) return false;
    }
    return bound;
  }

  // A change signal in a clause of nothing but words that say nothing of the values ("Then I am
  // done for today.", "... and then stop.") signals nothing; one that points back at a value
  // ("and then it", "unless it") does.
  bool quiet_clause(std::size_t i) const {
    const auto ends = [&](std::size_t k) { return clause_sign(question[k]) || account[k] == Value; };
    const auto quiet = [&](std::size_t k) {
      if (account[k] == Pointer) return false;
      if (account[k] == Neutral) return true;
      return account[k] == Leftover && harmless_word(question, classes, k);
    };
    for (std::size_t k = i; k-- > 0 && !ends(k);)
      if (!quiet(k)) return false;
    for (std::size_t k = i + 1; k < question.size() && !ends(k); ++k)
      if ((account[k] == Change && !has_class(k, WordClass::Function)) || !quiet(k)) return false;
    return true;
  }

  bool changes_something(TokenAccount role) const { return role == Operation || role == Change; }

  // Chatter away from every input, outside the asking phrase, in a run of words that holds no
  // operation or change signal, says nothing of the values: only words the tables or the lexicon
  // show to be harmless are chatter.
  void chatter() {
    for (std::size_t i = 0; i < question.size(); ++i) {
      if (account[i] != Leftover || (i >= ask_from && i < ask_to)) continue;
      if (!harmless_word(question, classes, i)) continue;
      const bool beside = (i > 0 && account[i - 1] == Value) || (i + 1 < question.size() && account[i + 1] == Value);
      if (beside) continue;
      std::size_t from = i, to = i + 1;
      while (from > 0 && account[from - 1] != Value && account[from - 1] != Sign) --from;
      while (to < question.size() && account[to] != Value && account[to] != Sign) ++to;
      bool quiet = true;
      for (std::size_t k = from; k < to && quiet; ++k) quiet = !changes_something(account[k]);
      if (quiet) account[i] = Chatter;
    }
  }

  void decide() {
    for (std::size_t i = 0; i < question.size(); ++i) {
      if (account[i] == Change && (harmless_signal(i) || quiet_clause(i))) account[i] = Neutral;
      if (account[i] == Capability && capability_word_as_operation(i)) account[i] = Operation;
    }
    chatter();
  }
};

bool not_read(TokenAccount role) { return role == Leftover || role == Operation || role == Change; }

}  // namespace

std::vector<TokenAccount> account_tokens(std::span<const Token> question, const AccountBasis& basis) {
  RolePass pass{question, basis};
  pass.first_roles();
  pass.decide();
  return std::move(pass.account);
}

std::optional<std::pair<std::size_t, std::size_t>> leftover_run(std::span<const Token> question,
                                                                std::span<const TokenAccount> account) {
  const auto first = std::ranges::find_if(account, not_read);
  if (first == account.end()) return std::nullopt;
  const auto at = static_cast<std::size_t>(first - account.begin());
  const auto quiet = [&](std::size_t k) {
    return account[k] == Neutral || account[k] == Pointer || account[k] == Chatter;
  };
  std::size_t from = at;
  while (from > 0 && quiet(from - 1)) --from;
  std::size_t last = at;
  for (std::size_t k = at + 1; k < account.size(); ++k) {
    if (account[k] == Value || account[k] == Sign) break;
    if (not_read(account[k])) last = k;
  }
  // What the last change points at goes with it: "square it", "the adjugate of that".
  for (std::size_t k = last + 1; k < account.size() && (account[k] == Neutral || account[k] == Pointer); ++k) {
    if (question[k].is_word() && is_question_verb(question[k].lower)) break;
    if (account[k] == Pointer) last = k;
  }
  return std::pair{from, last + 1};
}

std::optional<std::string> leftover_doubt(std::span<const Token> question, std::span<const TokenAccount> account) {
  const auto run = leftover_run(question, account);
  if (!run) return std::nullopt;
  std::string text;
  for (std::size_t k = run->first; k < run->second; ++k) {
    if (k > run->first && question[k].after_space) text += ' ';
    text += question[k].text;
  }
  return "'" + text + "' is not read";
}

}  // namespace qv::ask
