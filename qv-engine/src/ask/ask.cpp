// ask_question, the reader's entry. It decides in a fixed order: the length limits and the empty
// question; the documented questions (token-for-token matches); then the general reader, which
// scores every capability against the question's words, reads the values of the best candidates,
// adds the doubts for words that change the meaning, and chooses between the readings.
#include "ask/ask.hpp"

#include <algorithm>
#include <array>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <fmt/format.h>

#include "ask/accounting.hpp"
#include "ask/answer.hpp"
#include "ask/chatter.hpp"
#include "ask/everyday_names.hpp"
#include "ask/forms.hpp"
#include "ask/index.hpp"
#include "ask/method_phrase.hpp"
#include "ask/reading.hpp"
#include "ask/role_table.hpp"
#include "ask/scoring.hpp"
#include "ask/spelling.hpp"
#include "ask/text_ops.hpp"
#include "ask/words.hpp"
#include "pack/lookup.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

constexpr std::size_t kFormMatches = 17;
constexpr std::size_t kQueryWords = 60;
constexpr std::size_t kCandidatesRead = 12;
constexpr float kCandidateCutOff = 0.3f;
constexpr float kClearWinner = 1.5f;
constexpr std::size_t kAlternatives = 4;
constexpr std::size_t kTraceLines = 8;
constexpr float kOwnWritingBonus = 4.0f;
constexpr std::size_t kMeaningsSet = 4;  // a profile's set of its input and output meanings

constexpr std::string_view kDocumentedNotAnswered =
    "This documented question is not answered by the package: see the capability's guide for what it computes.";
constexpr std::string_view kFormsDisagree =
    "This question matches documented questions of different capabilities, or reads its values differently: choose one.";

struct FormMatch {
  const DocumentedForm* form;
  std::vector<engine::NamedInput> inputs;
};

std::string form_label(const DocumentedForm& form) { return form.key.empty() ? "!" + form.outcome : form.key; }

// Two matches agree when they read the same symbols with the same values. Values read at slots
// may be written differently by two forms ("[[1, 0], [0, 1]]" and "[1, 0], [0, 1]" for a form
// documented without brackets), so values that stand for the same input agree too.
bool same_inputs(const std::vector<engine::NamedInput>& a, const std::vector<engine::NamedInput>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name) return false;
    const json::JsonValue x = input_value_to_json(a[i].value), y = input_value_to_json(b[i].value);
    if (!json_values_equal(x, y) && !expected_values_match(x, y, false)) return false;
  }
  return true;
}

void sort_readings(std::vector<Reading>& readings) {
  std::ranges::stable_sort(readings, [](const Reading& a, const Reading& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.key < b.key;
  });
}

std::string debug_list(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i > 0 ? ", \"" : "\"") + texts[i] + "\"";
  return out + "]";
}

void trace(const std::vector<Reading>& readings) {
  const char* flag = std::getenv("QV_ASK_DEBUG");
  if (flag == nullptr || std::string_view(flag) != "1") return;
  for (std::size_t i = 0; i < readings.size() && i < kTraceLines; ++i) {
    const Reading& r = readings[i];
    const std::string line = fmt::format(
        "{:<40} score {:>7.3f} complete {} needs {} unread {} doubt {} target {}\n", r.key, r.score,
        r.complete() ? "true" : "false", debug_list(r.needs), r.unplaced, debug_list(r.doubts),
        r.target ? "Some(\"" + *r.target + "\")" : std::string("None"));
    std::fputs(line.c_str(), stderr);
  }
}

// Whether R comes close enough to the best complete reading B to make the question ambiguous.
bool close_rival(const pack::Pack& pack, const Reading& best, const Reading& rival) {
  if (rival.score * 1.2f >= best.score) return true;
  bool same_result = best.target && rival.target && *best.target == *rival.target;
  if (!same_result) {
    const auto rival_words = target_meaning_words(pack, rival);
    const auto best_words = rival_words ? target_meaning_words(pack, best) : std::nullopt;
    same_result = rival_words && best_words && *rival_words == *best_words;
  }
  return same_result && rival.score + rival.score >= best.score;
}

std::optional<json::JsonValue> documented_answer(const pack::Pack& pack, const QuestionIndex& index,
                                                 std::span<const Token> tokens, std::span<const Token> span) {
  std::vector<FormMatch> matches;
  for (const DocumentedForm& form : index.forms) {
    if (auto inputs = form_match(form, span)) matches.push_back({&form, std::move(*inputs)});
    if (matches.size() == kFormMatches) break;
  }
  if (matches.empty()) return std::nullopt;
  // The documented question itself wins over forms that only read other values at their slots
  // (a refused form is worded like a solved one of the same capability).
  if (std::ranges::any_of(matches, [&](const FormMatch& m) { return form_matches_literally(*m.form, span); }))
    std::erase_if(matches, [&](const FormMatch& m) { return !form_matches_literally(*m.form, span); });
  const auto labels_of = [&] {
    std::vector<std::string> labels;
    for (const FormMatch& match : matches) labels.push_back(form_label(*match.form));
    std::ranges::sort(labels);
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    return labels;
  };
  if (labels_of().size() > 1 &&
      std::ranges::any_of(matches, [&](const FormMatch& m) { return form_slot_shapes_match(*m.form, span); }))
    std::erase_if(matches, [&](const FormMatch& m) { return !form_slot_shapes_match(*m.form, span); });
  const std::vector<std::string> labels = labels_of();
  const FormMatch& first = matches.front();
  const bool agree = labels.size() == 1 && std::ranges::all_of(matches, [&](const FormMatch& m) {
    return m.form->target == first.form->target && same_inputs(m.inputs, first.inputs);
  });
  if (!agree) {
    json::JsonValue answer = answer_refusal("AMBIGUOUS", kFormsDisagree);
    std::vector<std::string> keyed;
    for (const std::string& label : labels)
      if (!label.starts_with("!")) keyed.push_back(label);
    answer.append_member("alternatives", alternatives_build(pack, keyed));
    answer.append_member("reading", json_text("form"));
    return answer;
  }
  const DocumentedForm& form = *first.form;
  if (form.key.empty()) {
    json::JsonValue answer = answer_refusal(form.outcome.empty() ? "UNRECOGNIZED_FORMAT" : form.outcome, kDocumentedNotAnswered);
    answer.append_member("reading", json_text("form"));
    return answer;
  }
  Reading reading;
  reading.key = form.key;
  reading.inputs = first.inputs;
  reading.target = form.target;
  if (const pack::Procedure* procedure = pack::lookup_named_record(pack.procedures, form.key))
    reading.target = choose_asked_output(*procedure, tokens);
  return answer_build(pack, reading, "form", {});
}

std::vector<TermGroup> query_groups(std::span<const Token> span) {
  std::vector<TermGroup> groups;
  WordSet taken;
  for (const Token& token : span) {
    if (!token.is_word()) continue;
    std::string word = word_stem(without_apostrophes(token.lower));
    if (is_stop_word(word) || !taken.insert(word).second) continue;
    groups.push_back({{std::move(word), 1.0f}});
    if (groups.size() == kQueryWords) break;
  }
  return groups;
}

// A method phrase that names a capability does not ask for that capability's result: "Find all
// eigenvalues of A using the power method" asks what it asks without the phrase, and the one
// eigenvalue of power iteration is no answer to it. A reading of the capability the phrase names
// is doubted unless the question without the phrase asks for it too ("Find the dominant
// eigenvalue of A using the power method").
void readings_of_named_methods(const QuestionIndex& index, std::span<const Token> tokens, std::vector<Reading>& readings) {
  const auto phrase = closing_manner_phrase(tokens);
  if (!phrase || phrase->unit) return;
  const std::span<const Token> said = tokens.subspan(phrase->from, phrase->to - phrase->from);
  Tokens rest(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(phrase->from));
  rest.insert(rest.end(), tokens.begin() + static_cast<std::ptrdiff_t>(phrase->to), tokens.end());
  const auto [from, to] = question_trim_span(rest);
  const std::vector<ScoredCapability> asked = score_capabilities(index, query_groups(std::span(rest).subspan(from, to - from)));
  if (asked.empty()) return;
  const std::string& asked_key = index.entries[asked.front().entry].key;
  for (Reading& reading : readings) {
    const auto entry = std::ranges::find(index.entries, reading.key, &CapabilityEntry::key);
    if (reading.key != asked_key && entry != index.entries.end() && method_phrase_names(*entry, said))
      reading.doubts.push_back("'" + written_text(said.subspan(1)) + "' does not give what the question asks for");
  }
}

// Whether the phrase that closes the question says this capability's manner: a unit one of its
// outputs is given in, or its own method ("using Gaussian elimination" for the rank; not "using
// twice the matrix", nor "using Jacobi iteration" for the direct solve).
bool manner_of(const QuestionIndex& index, const pack::Procedure& procedure, std::span<const Token> phrase, bool unit) {
  if (unit) return output_named_by_unit(procedure, phrase).has_value();
  const auto own = std::ranges::find(index.entries, procedure.key, &CapabilityEntry::key);
  return own != index.entries.end() && method_phrase_fit(index, &*own, phrase) == MethodFit::Own;
}

// A documented question asked with a closing phrase of how to compute it or in what unit to
// answer is that question, when the phrase says the manner of the documented question's own
// capability: "Find the rank of [[...]] using Gaussian elimination.", "... in degrees." (where the
// unit also names the output).
std::optional<json::JsonValue> manner_answer(const pack::Pack& pack, const QuestionIndex& index, std::span<const Token> tokens) {
  const auto cut = without_manner(tokens);
  if (!cut) return std::nullopt;
  const auto [from, to] = question_trim_span(cut->plain);
  auto answer = documented_answer(pack, index, cut->asked, std::span(cut->plain).subspan(from, to - from));
  if (!answer) return std::nullopt;
  const json::JsonValue* key = answer->find("capability");
  const pack::Procedure* procedure =
      key != nullptr && key->is_string() ? pack::lookup_named_record(pack.procedures, key->as_string()) : nullptr;
  if (procedure == nullptr || !manner_of(index, *procedure, cut->said, cut->unit)) return std::nullopt;
  return answer;
}

// A word typed in two pieces ("eigen values", "eigen vectors") is the capability's word when the
// first piece alone is no word of any capability and the two together are.
Tokens joined_split_words(const QuestionIndex& index, std::span<const Token> tokens) {
  Tokens out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (i + 1 < tokens.size() && t.is_word() && tokens[i + 1].is_word() && tokens[i + 1].after_space &&
        !is_stop_word(t.lower) && index.idf_of(word_stem(t.lower)) == nullptr &&
        index.idf_of(word_stem(t.lower + tokens[i + 1].lower)) != nullptr) {
      Token joined = t;
      joined.lower += tokens[i + 1].lower;
      joined.text += tokens[i + 1].text;
      out.push_back(std::move(joined));
      ++i;
      continue;
    }
    out.push_back(t);
  }
  return out;
}

// The end of the writing read from the question's token `at` on, an input's symbol standing for
// any symbol or value, and the Unicode signs read as the writing's ASCII ones ("⊗" as "(x)", "×"
// and "·" typed as "x" and ".", "⁺" as "+"), as the operation scan reads them; or none.
std::optional<std::size_t> writing_at(const pack::Procedure& procedure, const Tokens& writing, std::span<const Token> tokens,
                                      std::size_t at, bool* valued = nullptr) {
  const auto input_of = [&](const Token& t) { return std::ranges::find(procedure.inputs, t.text, &pack::InputDecl::symbol); };
  // An input's symbol stands for its own symbol, a letter the question gives a value ("M^3 for
  // M = ..."), or a value of its type ("[[2, 1], [1, 1]]^5", "3A"); not for another letter ("e^A"
  // is no power A^k).
  const auto fills = [&](const pack::InputDecl& input, const Token& q) {
    switch (q.kind) {
      case TokenKind::Group: return input.type == "vector" || input.type == "matrix";
      case TokenKind::Number: return input.type == "number" || input.type == "integer";
      case TokenKind::Word:
        if (q.lower == unicode::unicode_to_lower(input.symbol)) return true;
        for (std::size_t k = 0; k + 1 < tokens.size(); ++k)
          if (tokens[k].text == q.text && (tokens[k + 1].is_symbol("=") || tokens[k + 1].is_symbol(":"))) return true;
        return false;
      case TokenKind::Symbol: return false;
    }
    return false;
  };
  std::size_t t = at;
  for (std::size_t j = 0; j < writing.size(); ++j, ++t) {
    if (t >= tokens.size()) return std::nullopt;
    const Token& w = writing[j];
    const Token& q = tokens[t];
    if (const auto input = input_of(w); input != procedure.inputs.end()) {
      if (!fills(*input, q)) return std::nullopt;
      if (valued != nullptr && (q.kind == TokenKind::Group || q.kind == TokenKind::Number)) *valued = true;
      continue;
    }
    if (q.lower == w.lower) continue;
    if (j + 2 < writing.size() && w.is_symbol("(") && writing[j + 1].lower == "x" && writing[j + 2].is_symbol(")") &&
        q.is_symbol("⊗")) {
      j += 2;
      continue;
    }
    const bool times = q.is_symbol("*") && ((w.is_symbol(".") && q.typed != U'×') || (w.lower == "x" && q.typed != U'·' && q.typed != U'⋅'));
    if (!times && !(q.is_symbol("⁺") && w.is_symbol("+"))) return std::nullopt;
  }
  return t;
}

// Whether the question writes one of the capability's own writings of its result ("A^-1 for
// A = ...", "[[2, 1], [1, 1]]^5" for "A^k"). A writing of symbols alone ("k v") would be found
// between any two words: it counts only with a value written for one of them ("3A").
bool writes_own_result(const pack::Procedure& procedure, const CapabilityEntry& entry, std::span<const Token> tokens) {
  for (const Tokens& writing : entry.writings) {
    const bool signs = std::ranges::any_of(writing, [&](const Token& t) {
      return std::ranges::none_of(procedure.inputs, [&](const pack::InputDecl& in) { return in.symbol == t.text; });
    });
    if (writing.size() < 2) continue;
    for (std::size_t at = 0; at < tokens.size(); ++at) {
      bool valued = false;
      if (writing_at(procedure, writing, tokens, at, &valued) && (signs || valued)) return true;
    }
  }
  return false;
}

json::JsonValue choose(const pack::Pack& pack, const QuestionIndex& index, std::vector<Reading> readings,
                       const std::vector<ScoredCapability>& candidates, const std::vector<std::string>& notes,
                       const std::vector<std::string>& template_keys) {
  if (readings.empty()) {
    const std::string why = notes.empty() ? "" : fmt::format(" ({})", fmt::join(notes, "; "));
    json::JsonValue answer = answer_refusal(
        "OUT_OF_SCOPE",
        fmt::format("No capability of this model reads this question{}. Search the capabilities, or use a documented example.", why));
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < candidates.size() && i < kAlternatives; ++i) keys.push_back(index.entries[candidates[i].entry].key);
    answer.append_member("alternatives", alternatives_build(pack, keys));
    return answer;
  }
  const auto templated = [&](const Reading& r) { return std::ranges::count(template_keys, r.key) > 0; };
  auto best = std::ranges::find_if(readings, &Reading::complete);
  if (best == readings.end()) {
    // A reading whose values its capability's readers would refuse (a matrix that is not
    // symmetric for the symmetric eigenvalues, a 3 x 3 matrix for the 2 x 2 determinant, a vector
    // for the matrix norms) gives way to the first that fits and reads some value; when none does,
    // the first is offered (a reading of nothing tells the user no more than the first), unless
    // the question writes a capability's own template ("Is the system Ax = b consistent?"): that
    // capability's form is the one to fill.
    const auto fitting = std::ranges::find_if(readings, [](const Reading& r) { return r.inputs_fit && !r.inputs.empty(); });
    std::size_t offered =
        fitting == readings.end() || readings[0].inputs_fit ? 0 : static_cast<std::size_t>(fitting - readings.begin());
    if (const auto owner = std::ranges::find_if(readings, [&](const Reading& r) { return templated(r) && r.inputs_fit; });
        owner != readings.end() && !templated(readings[offered]) && (owner->inputs.size() >= readings[offered].inputs.size()))
      offered = static_cast<std::size_t>(owner - readings.begin());
    std::vector<std::string> keys;
    for (std::size_t i = offered + 1; i < readings.size() && keys.size() < kAlternatives; ++i)
      if (readings[i].key != readings[offered].key) keys.push_back(readings[i].key);
    return answer_build(pack, readings[offered], "reader", keys);
  }
  // As for an incomplete reading, a complete one whose values its capability would refuse (a 2 x 2
  // matrix for the 3 x 3 determinant) gives way to the first that fits, and is offered as no rival.
  const auto fits = [](const Reading& r) { return r.complete() && r.inputs_fit; };
  if (const auto fitting = std::ranges::find_if(readings, fits); fitting != readings.end()) best = fitting;
  // The capability whose own template the question writes is the one it asks for: another that
  // reads it as well ("the determinant of the 2 x 2 matrix A" for the n x n determinant) is no rival.
  if (const auto owner = std::ranges::find_if(readings, [&](const Reading& r) { return fits(r) && templated(r); });
      owner != readings.end())
    best = owner;
  std::vector<std::string> rivals;
  for (auto it = readings.begin(); it != readings.end(); ++it)
    if (it != best && it->complete() && (it->inputs_fit || !best->inputs_fit) && (templated(*it) || !templated(*best)) &&
        close_rival(pack, *best, *it))
      rivals.push_back(it->key);
  if (!rivals.empty()) {
    json::JsonValue answer = answer_build(pack, *best, "reader", rivals);
    std::vector<std::string> all = {best->key};
    all.insert(all.end(), rivals.begin(), rivals.end());
    answer_set(answer, "outcome", json_text("AMBIGUOUS"));
    answer.remove_member("answer");
    answer_set(answer, "message",
               json_text(fmt::format("This question can be read by several capabilities ({}): choose one.", fmt::join(all, ", "))));
    return answer;
  }
  const Reading& top = readings.front();
  if (top.key == best->key || kClearWinner * best->score > top.score || (templated(*best) && !templated(top)))
    return answer_build(pack, *best, "reader", {});
  json::JsonValue answer = answer_build(pack, top, "reader", std::vector<std::string>{best->key});
  answer_set(answer, "outcome", json_text("AMBIGUOUS"));
  answer.remove_member("answer");
  answer_set(answer, "message", json_text(fmt::format("This could be {} or {}: choose one.", capability_label(pack, top.key).name,
                                                      capability_label(pack, best->key).name)));
  return answer;
}

json::JsonValue general_answer(const pack::Pack& model, const QuestionIndex& index, const Tokens& tokens);

json::JsonValue answer_tokens(const pack::Pack& model, const std::shared_ptr<const QuestionIndex>& index, const Tokens& tokens) {
  if (tokens.size() >= kMaxTokens) return answer_refusal("INVALID_INPUT", "The question is too long to read.");
  if (tokens.empty()) return answer_refusal("UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples.");
  const auto [start, end] = question_trim_span(tokens);
  const std::span<const Token> span = std::span(tokens).subspan(start, end - start);
  if (auto answer = documented_answer(model, *index, tokens, span)) return std::move(*answer);
  // A documented question asked with a courtesy word, Markdown around its values or chatter is the
  // documented question; a courtesy word that some capability's words hold may be that question's
  // own ("Differentiate the data [...] numerically ... now.").
  const PlainerQuestions plainer =
      plainer_questions(tokens, [&](std::string_view stem) { return index->idf_of(stem) != nullptr; });
  for (const PlainerQuestions::Form& form : plainer.forms) {
    const auto [from, to] = question_trim_span(form.plain);
    if (auto answer = documented_answer(model, *index, form.asked, std::span(form.plain).subspan(from, to - from)))
      return std::move(*answer);
  }
  if (auto answer = manner_answer(model, *index, tokens)) return std::move(*answer);
  json::JsonValue answer = general_answer(model, *index, tokens);
  if (json::json_string_member(answer, "outcome") == "SOLVED") return answer;
  // A sentence or a run of chatter is no part of what is asked ("This is from chapter 3 of my
  // book.", "I'm not sure how to do this:", "I think I need to ..."): the question is read again
  // without them, and that reading answers only where it solves.
  for (const Tokens& quiet : plainer.quiet)
    if (json::JsonValue again = general_answer(model, *index, quiet); json::json_string_member(again, "outcome") == "SOLVED")
      return again;
  return answer;
}

// The general reader: every capability scored against the question's words, the values of the
// best candidates read, the doubts added and the readings chosen between.
json::JsonValue general_answer(const pack::Pack& model, const QuestionIndex& index, const Tokens& tokens) {
  const Tokens general = joined_split_words(index, tokens);
  const auto [general_start, general_end] = question_trim_span(general);
  std::vector<ScoredCapability> candidates =
      score_capabilities(index, query_groups(std::span(general).subspan(general_start, general_end - general_start)));
  // A question that writes a capability's own writing of its result asks for it, as its name would.
  for (std::size_t e = 0; e < index.entries.size(); ++e) {
    const CapabilityEntry& entry = index.entries[e];
    if (entry.writings.empty()) continue;
    const pack::Procedure* procedure = pack::lookup_named_record(model.procedures, entry.key);
    if (procedure == nullptr || !writes_own_result(*procedure, entry, general)) continue;
    const auto scored = std::ranges::find(candidates, e, &ScoredCapability::entry);
    if (scored != candidates.end()) scored->score += kOwnWritingBonus;
    else candidates.push_back({e, kOwnWritingBonus});
  }
  // So does a question that writes one of its own templates whole.
  std::vector<std::string> template_keys;
  for (const std::size_t e : template_owners(index, general)) {
    template_keys.push_back(index.entries[e].key);
    const auto scored = std::ranges::find(candidates, e, &ScoredCapability::entry);
    if (scored != candidates.end()) scored->score += kOwnWritingBonus;
    else candidates.push_back({e, kOwnWritingBonus});
  }
  sort_scored(candidates, index);
  if (candidates.empty())
    return answer_refusal("UNRECOGNIZED_FORMAT",
                          "No capability of this model matches these words. Search the capabilities or use one of the documented examples.");
  // Marks around the whole question say nothing: the values are read without them.
  const Tokens read = without_question_marks(general);
  std::vector<Reading> readings;
  std::vector<std::string> notes;
  if (!model.relations.empty()) std::tie(readings, notes) = read_relation_readings(index, model, general, candidates);
  // The role pass: what every token is by the table alone, read by every capability's reading.
  const QuestionRoles roles = question_roles(read);
  const float cut_off = kCandidateCutOff * candidates.front().score;
  for (std::size_t i = 0; i < candidates.size() && i < kCandidatesRead; ++i) {
    if (candidates[i].score < cut_off) break;
    const pack::Procedure* procedure = pack::lookup_named_record(model.procedures, index.entries[candidates[i].entry].key);
    if (procedure == nullptr) continue;
    Reading reading = read_values(index, model, *procedure, read, roles);
    reading.score = candidates[i].score + reading.target_bonus;
    for (const std::string& note : notes)
      if (note.starts_with("the wording")) reading.doubts.push_back(note);
    readings.push_back(std::move(reading));
  }
  readings_of_named_methods(index, read, readings);
  sort_readings(readings);
  // A word of the meanings of a capability's inputs and outputs is no negation there: the angle of
  // a rotation is counterclockwise (its templates, which also rotate clockwise, do not count).
  std::vector<std::string> negations;
  // The role pass read the question without its marks, which is the question itself where none
  // wrap it.
  const std::vector<ClassBits> classes = read.size() == general.size() ? roles.classes : token_classes(general);
  for (std::size_t i = 0; i < general.size(); ++i) {
    if (!general[i].is_word() || hedge_negation(general, classes, i)) continue;
    for (std::string_view piece : split_at_char(general[i].lower, '-'))
      if (std::string word = without_apostrophes(piece); word_in_class(word, WordClass::Negation))
        negations.push_back(std::move(word));
  }
  for (Reading& reading : readings) {
    const auto entry = std::ranges::find(index.entries, reading.key, &CapabilityEntry::key);
    const auto negation = std::ranges::find_if(negations, [&](const std::string& word) {
      const std::string stem = word_stem(word);
      return entry == index.entries.end() || is_stop_word(stem) || entry->profile.size() <= kMeaningsSet ||
             !word_set_contains(entry->profile[kMeaningsSet].words, stem);
    });
    if (negation != negations.end())
      reading.doubts.push_back("the word '" + *negation + "' changes the meaning in a way this reader does not read");
  }
  const auto is_formula = [&](const Reading& r) {
    return std::ranges::any_of(model.relations, [&](const pack::Relation& relation) { return relation.key == r.key; });
  };
  if (std::ranges::any_of(readings, [&](const Reading& r) { return r.complete() && is_formula(r); }))
    std::erase_if(readings, [&](const Reading& r) { return !is_formula(r); });
  trace(readings);
  return choose(model, index, std::move(readings), candidates, notes, template_keys);
}

}  // namespace

json::JsonValue ask_question(const pack::Pack& model, std::string_view question) {
  if (unicode::unicode_length(question) > kMaxQuestionCharacters)
    return answer_refusal("INVALID_INPUT", fmt::format("The question is longer than {} characters.", kMaxQuestionCharacters));
  const std::shared_ptr<const QuestionIndex> index = question_index_get(model);
  // A mistyped word is read as the word meant where that is certain, and the answer says so.
  const auto [tokens, mended] = mend_spelling(*index, tokenize(question));
  json::JsonValue answer = answer_tokens(model, index, tokens);
  // A result asked for by its everyday name ("How long is v?") is read again by its own name,
  // and that reading answers only where it solves.
  if (json::json_string_member(answer, "outcome") != "SOLVED")
    if (const std::optional<Tokens> named = with_results_named(tokens))
      if (json::JsonValue again = answer_tokens(model, index, *named); json::json_string_member(again, "outcome") == "SOLVED")
        answer = std::move(again);
  if (!mended.empty()) answer_set(answer, "spelling", json_text(mended_words_note(mended)));
  return answer;
}

}  // namespace qv::ask
