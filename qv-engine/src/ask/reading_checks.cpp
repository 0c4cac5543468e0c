// The checks on a procedure reading: does the question ask for a result this capability gives, in
// words this capability uses, and does it say what tells this capability from its siblings with
// the same inputs. Each check adds at most one doubt; the checks also set the target and its bonus.
#include <algorithm>
#include <array>

#include "ask/reading.hpp"
#include "ask/role_table.hpp"
#include "ask/words.hpp"
#include "libm/libm.hpp"
#include "pack/lookup.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

constexpr std::size_t kMostSiblings = 64;

bool is_arithmetic_word(std::string_view word) { return word_in_class(word, WordClass::Arithmetic); }

bool is_abbreviation(const Token& token) {
  if (!token.is_word() || unicode::unicode_length(token.text) < 2) return false;
  bool letter = false;
  for (std::string_view rest = token.text; !rest.empty();) {
    const unicode::CodePoint cp = unicode::unicode_decode(rest);
    rest.remove_prefix(cp.length);
    if (cp.value >= '0' && cp.value <= '9') continue;
    if (!unicode::unicode_is_uppercase(cp.value)) return false;
    letter = true;
  }
  return letter;
}

void add_content_words(WordSet& set, std::string_view text) { string_set_extend(set, content_words(text)); }

// The words that name a capability apart from others: its name's, and its keywords' (the everyday
// name of its result, "eigenvalue of largest magnitude" for the dominant one).
WordSet naming_words(const pack::Procedure& procedure) {
  WordSet words = name_word_set(procedure.name);
  for (const std::string& keyword : procedure.keywords) words.merge(name_word_set(keyword));
  return words;
}

std::string lower_stem(std::string_view symbol) { return word_stem(unicode::unicode_to_lower(symbol)); }

// Whether a verb and its participle name the same thing in the vocabulary: "reduce" of the
// "reduced" row echelon form, "conditioned" of the condition number.
bool participle_in(const WordSet& vocabulary, std::string_view word) {
  if (unicode::unicode_length(word) < 4) return false;
  const std::string text(word);
  if (word_set_contains(vocabulary, text + "d") || word_set_contains(vocabulary, text + "ed")) return true;
  if (text.ends_with("ed") && word_set_contains(vocabulary, text.substr(0, text.size() - 2))) return true;
  return text.ends_with("d") && word_set_contains(vocabulary, text.substr(0, text.size() - 1));
}

struct Checks {
  const QuestionIndex& index;
  const pack::Pack& pack;
  const pack::Procedure& procedure;
  std::span<const Token> tokens;
  Reading& reading;
  WordSet stems = question_stem_set(tokens);

  void doubt(std::string text) { reading.doubts.push_back(std::move(text)); }

  const CapabilityEntry* entry() const {
    const auto found = std::ranges::find(index.entries, procedure.key, &CapabilityEntry::key);
    return found != index.entries.end() ? &*found : nullptr;
  }

  // The stem of the verb that opens a sentence of the question when no question verb asks
  // ("Invert [[...]]", "Please add ...", "Let A = .... Add the matrices A and B."): the first word of
  // a sentence that opens some capability's questions, or empty.
  std::string opening_verb() const {
    const auto [verb, end] = question_verb_at(tokens);
    if (verb < tokens.size() && tokens[verb].is_word() && is_question_verb(tokens[verb].lower)) return {};
    bool start = true;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token& token = tokens[i];
      // A ":" opens what follows it too ("Exam prep: invert ...").
      if (ends_sentence(token) || token.is_symbol(":")) {
        start = true;
        continue;
      }
      if (!start) continue;
      // So does a phrase that asks, whose verb follows it ("Would you be able to invert ...").
      const auto asking = std::ranges::find_if(class_phrases(WordClass::Asking),
                                               [&](const Tokens& phrase) { return phrase_matches(phrase, tokens, i); });
      if (asking != class_phrases(WordClass::Asking).end()) {
        i += asking->size() - 1;
        continue;
      }
      if (token.is_word() && word_in_class(token.lower, WordClass::StopWord)) continue;
      start = false;
      if (!token.is_word()) continue;
      std::string stem = word_stem(without_apostrophes(token.lower));
      if (std::ranges::any_of(index.entries, [&](const CapabilityEntry& e) { return word_set_contains(e.verbs, stem); }))
        return stem;
    }
    return {};
  }

  // Whether the question opens with a verb of this capability's own templates ("Add", "Invert",
  // "Normalize", "Rotate", "Raise"): the verb asks for its result.
  // A verb that comes with the result written or named again on an input ("Invert the matrix
  // A^-1", "Invert the inverse of [...]", "Invert [...] inverse") is a second use of it, an
  // operation the reader does not read.
  bool opened_by_own_verb() const {
    const CapabilityEntry* own = entry();
    const std::string verb = opening_verb();
    if (own == nullptr || verb.empty() || !word_set_contains(own->verbs, verb) || !reading.said.empty()) return false;
    const WordSet name = name_word_set(procedure.name);
    const auto operand = [&](std::size_t k) {
      if (k >= tokens.size()) return false;
      const Token& t = tokens[k];
      if (t.kind == TokenKind::Group) return true;
      return std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) {
        return (in.type == "matrix" || in.type == "vector") && in.symbol == t.text;
      });
    };
    for (std::size_t k = 0; k < tokens.size(); ++k) {
      const std::string& word = tokens[k].lower;
      if (!tokens[k].is_word() || is_kind_word(word) ||
          !word_set_contains(name, word_stem(word)) || word_stem(word) == verb)
        continue;
      const bool of = k + 1 < tokens.size() && tokens[k + 1].lower == "of";
      if ((k > 0 && operand(k - 1)) || operand(k + 1) || (of && (operand(k + 2) || operand(k + 3)))) return false;
    }
    return true;
  }

  const pack::OutputDecl* target_output() const {
    if (!reading.target) return nullptr;
    const auto found = std::ranges::find(procedure.outputs, *reading.target, &pack::OutputDecl::symbol);
    return found != procedure.outputs.end() ? &*found : nullptr;
  }

  void unsaid_result_word() {
    const pack::OutputDecl* output = target_output();
    if (output == nullptr) return;
    const std::vector<std::string> head = text_phrase_head(output->meaning);
    if (head.size() < 2) return;
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i + 1 < head.size(); ++i)
      for (std::string& piece : split_stem(head[i])) pieces.push_back(std::move(piece));
    // A modifier that only repeats what the inputs are ("the adjugate matrix" of a square matrix)
    // does not single this result out: the question need not say it.
    WordSet said = stems;
    for (const pack::InputDecl& input : procedure.inputs) string_set_extend(said, content_words(input.meaning));
    if (auto word = first_unsaid_word(pieces, said))
      if (!needless_modifier(*output, head, *word)) doubt("the result is the '" + *word + "' one, which the question does not say");
  }

  // The stems of the name words of the capabilities that take the same inputs as this one.
  WordSet sibling_name_words() const {
    WordSet words;
    InputSignature all = input_signature_build(procedure.inputs, false);
    all.emplace_back("*", "all");
    for (const InputSignature& signature : {input_signature_build(procedure.inputs, true), all})
      if (const auto found = index.signatures.find(signature); found != index.signatures.end())
        for (const std::string& key : found->second)
          if (key != procedure.key)
            if (const pack::Procedure* other = pack::lookup_named_record(pack.procedures, key))
              words.merge(name_word_set(other->name));
    return words;
  }

  // A modifier of the primary result tells it from nothing when no other output of the capability
  // has the same head noun and no capability with the same inputs names it ("unit" of the only
  // eigenvectors, "Euclidean" of the only length, "lower" of the only factor); nor when the
  // question opens with the first word of the capability's name ("Solve" for "the solution").
  bool needless_modifier(const pack::OutputDecl& output, const std::vector<std::string>& head, const std::string& word) const {
    // The result named by its own symbol, a capital letter, needs no other name ("Factor A into L
    // and U"); a symbol that is a word ("det") is said as that word.
    if (std::ranges::any_of(output.symbol, [](char c) { return c >= 'A' && c <= 'Z'; }) &&
        std::ranges::any_of(tokens, [&](const Token& t) { return t.is_word() && t.text == output.symbol; }))
      return true;
    if (output.symbol != procedure.primary) return false;
    // "the eigenvalues" asks for all the outputs of that head, the smaller and the larger one.
    const std::vector<std::string> asked = asked_phrase_words(tokens);
    const std::string noun = word_stem(head.back());
    if (!asked.empty() && asked.back() != word_stem(asked.back()) && word_stem(asked.back()) == noun) return true;
    const std::vector<std::string> name = content_words(procedure.name);
    const auto first = std::ranges::find_if(tokens, &Token::is_word);
    if (first != tokens.end() && !name.empty() && name.front() == word_stem(first->lower)) return true;
    for (const pack::OutputDecl& other : procedure.outputs) {
      if (&other == &output) continue;
      const std::vector<std::string> theirs = text_phrase_head(other.meaning);
      if (!theirs.empty() && word_stem(theirs.back()) == noun) return false;
    }
    return !word_set_contains(sibling_name_words(), word);
  }

  bool capability_word(std::size_t entry, std::string_view word) const {
    return std::ranges::any_of(index.entries[entry].profile,
                               [&](const WeightedWords& set) { return word_set_contains(set.words, word); });
  }

  // The output was chosen by a common word that names none of them, and no significant word of
  // the question is a word of this capability: nothing the question says asks for this result.
  bool reached_by_common_word() const {
    if (!asked_output_by_common_word(index, procedure, tokens)) return false;
    const auto entry = std::ranges::find(index.entries, procedure.key, &CapabilityEntry::key);
    if (entry == index.entries.end()) return false;
    const auto position = static_cast<std::size_t>(entry - index.entries.begin());
    const float threshold = significance_threshold(index);
    return std::ranges::none_of(stems, [&](const std::string& word) {
      const float* idf = index.idf_of(word);
      return idf != nullptr && *idf >= threshold && capability_word(position, word);
    });
  }

  // A function word between a kind word and the colon before its value points at the value: "the
  // square matrix below: [[1, 2], [3, 4]]".
  bool points_at_value(std::size_t i) const {
    return i > 0 && i + 2 < tokens.size() && word_in_class(tokens[i].lower, WordClass::Function) &&
           tokens[i - 1].is_word() && is_kind_word(tokens[i - 1].lower) && tokens[i + 1].is_symbol(":") &&
           tokens[i + 2].kind == TokenKind::Group;
  }

  void unused_words() {
    const auto entry = std::ranges::find(index.entries, procedure.key, &CapabilityEntry::key);
    if (entry == index.entries.end()) return;
    const auto position = static_cast<std::size_t>(entry - index.entries.begin());
    const auto unmentioned = [&](std::string_view word) {
      doubt("the question asks about '" + std::string(word) + "', which this capability does not mention");
    };
    for (const Token& token : tokens) {
      if (!is_abbreviation(token)) continue;
      const std::string stem = word_stem(token.lower);
      if (index.idf_of(stem) != nullptr && !capability_word(position, stem)) return unmentioned(stem);
    }
    const float threshold = significance_threshold(index);
    // An input's own symbol names that input ("diag = (4, 4, 4)"), a word of this capability.
    const auto own_symbol = [&](std::string_view lower) {
      return std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) { return unicode::unicode_to_lower(in.symbol) == lower; });
    };
    const auto [verb, end] = question_verb_at(tokens);
    // The last word of a phrase that asks ("would you mind finding") asks, as a question verb does.
    const bool phrase = verb < tokens.size() && tokens[verb].is_word() && !is_question_verb(tokens[verb].lower) &&
                        asks_at(tokens, verb);
    for (std::size_t i = phrase ? verb + 1 : verb; i < end && i < tokens.size(); ++i) {
      const Token& token = tokens[i];
      if (token.kind == TokenKind::Symbol) {
        if (token.text == "/" || token.text == "+" || token.text == "*" || token.text == "|") return unmentioned(token.text);
        continue;
      }
      // A verb that introduces a value ("Take the matrix [...].") asks about nothing.
      if (!token.is_word() || own_symbol(token.lower) || points_at_value(i) ||
          word_in_class(token.lower, WordClass::Introducing))
        continue;
      const bool abbreviation = is_abbreviation(token);
      for (std::string_view piece : split_at_char(token.lower, '-')) {
        const std::string stem = word_stem(without_apostrophes(piece));
        // An output's symbol is the capability's own word: an own writing of the result stands as it.
        const bool output = std::ranges::any_of(procedure.outputs, [&](const pack::OutputDecl& o) { return o.symbol == stem; });
        if (is_stop_word(stem) || unicode::unicode_length(stem) < 2 || capability_word(position, stem) || output) continue;
        const float* idf = index.idf_of(stem);
        if (abbreviation || is_arithmetic_word(stem) || (idf != nullptr && *idf >= threshold)) return unmentioned(stem);
      }
    }
  }

  // Whether the other capability takes every input read under the same symbol.
  bool named_alike(const pack::Procedure& other) const {
    return std::ranges::all_of(reading.inputs, [&](const engine::NamedInput& read) {
      return std::ranges::find(other.inputs, read.name, &pack::InputDecl::symbol) != other.inputs.end();
    });
  }

  void siblings() {
    std::vector<std::string> keys;
    InputSignature all = input_signature_build(procedure.inputs, false);
    all.emplace_back("*", "all");
    for (const InputSignature& signature : {input_signature_build(procedure.inputs, true), all})
      if (const auto found = index.signatures.find(signature); found != index.signatures.end())
        for (const std::string& key : found->second)
          if (std::ranges::find(keys, key) == keys.end()) keys.push_back(key);
    if (keys.size() < 2) return;
    const WordSet own = naming_words(procedure);
    // A value read as a matrix or a vector says the kind word itself.
    WordSet kinds;
    for (const engine::NamedInput& read : reading.inputs) {
      const auto input = std::ranges::find(procedure.inputs, read.name, &pack::InputDecl::symbol);
      if (input != procedure.inputs.end() && (input->type == "matrix" || input->type == "vector")) kinds.insert(word_stem(input->type));
    }
    const std::string verb = opened_by_own_verb() ? opening_verb() : std::string();
    std::vector<std::string> said_of_target;
    if (const pack::OutputDecl* target = target_output())
      for (const std::string& word : output_cue_set(*target))
        if (word_set_contains(stems, word) && !is_stop_word(word)) said_of_target.push_back(word);
    std::size_t looked = 0;
    for (const std::string& key : keys) {
      if (key == procedure.key) continue;
      if (++looked > kMostSiblings) break;
      const pack::Procedure* other = pack::lookup_named_record(pack.procedures, key);
      if (other == nullptr) continue;
      const WordSet theirs = naming_words(*other);
      std::vector<std::string> distinguishing;
      for (const std::string& word : own)
        if (!word_set_contains(theirs, word)) distinguishing.push_back(word);
      if (distinguishing.empty() || std::ranges::any_of(distinguishing, [&](const std::string& w) {
            return word_set_contains(stems, w) || word_set_contains(kinds, w) ||
                   values_say_condition(procedure, *other, w, reading.inputs);
          }))
        continue;
      const auto entry_of_other = std::ranges::find(index.entries, key, &CapabilityEntry::key);
      if (entry_of_other == index.entries.end()) continue;
      // The result the question names, where the other capability gives none of that name, tells
      // them apart ("positive definite" from the square root of a positive definite matrix).
      if (!said_of_target.empty() && std::ranges::none_of(entry_of_other->output_cues, [&](const WordSet& cues) {
            return std::ranges::any_of(said_of_target, [&](const std::string& w) { return word_set_contains(cues, w); });
          }))
        continue;
      // A verb that opens this capability's own questions and not the other's tells them apart.
      if (!verb.empty() && !word_set_contains(entry_of_other->verbs, verb)) continue;
      // A capability that would refuse the values read (a 3 x 3 matrix for the 2 x 2 one, a matrix
      // that is not symmetric for the symmetric one) is not the one the question could mean.
      if (!reading.inputs.empty() && named_alike(*other) && !inputs_keep_stated_conditions(*other, reading.inputs)) continue;
      std::ranges::sort(distinguishing);
      doubt("the question does not say '" + distinguishing.front() + "', which tells this capability from " + other->name);
      return;
    }
  }

  // A question that opens with "is" or "are" asks for a result that is true or false ("Is A
  // positive definite?"), when the result its words name is one.
  bool yes_no_asked() const {
    const pack::OutputDecl* output = target_output();
    const auto first = std::ranges::find_if(tokens, &Token::is_word);
    return output != nullptr && first != tokens.end() && (first->lower == "is" || first->lower == "are") &&
           unicode::unicode_to_lower(output->meaning).starts_with("true when");
  }

  void asked_phrase() {
    const auto [verb, end] = question_verb_at(tokens);
    const bool verb_here = asks_at(tokens, verb);
    Phrase phrase;
    if (!asked_phrase_words(tokens).empty()) phrase = phrase_words(tokens, verb_here ? verb + 1 : verb, end);
    if (phrase.head.empty() && !yes_no_asked() && !opened_by_own_verb()) doubt("the question does not say which quantity it asks for");
    WordSet asked, asked_head;
    for (const std::vector<std::string>* words : {&phrase.head, &phrase.qualifiers})
      for (const std::string& word : *words) {
        std::string stem = word_stem(word);
        if (is_stop_word(stem) || is_dataset_noun(stem)) continue;
        if (words == &phrase.head) asked_head.insert(stem);
        asked.insert(std::move(stem));
      }
    const pack::OutputDecl* output = target_output();
    if (output != nullptr) target_bonus(*output, asked, asked_head);
    asked_words(phrase.head, output);
    qualifier_words(phrase.qualifiers);
  }

  void target_bonus(const pack::OutputDecl& output, const WordSet& asked, const WordSet& asked_head) {
    WordSet words = word_set_from(content_words(output.meaning));
    words.insert(lower_stem(output.symbol));
    const std::size_t shared = count_shared_words(asked, words);
    reading.target_bonus = static_cast<float>(shared) + (output.symbol == procedure.primary ? 1.5f : 0.0f);
    // The input is the asked quantity when the head of the asked phrase names it ("Find the matrix
    // A"), not when the phrase only says what the result is of ("the trace of the square matrix A").
    for (const pack::InputDecl& input : procedure.inputs)
      if (count_shared_words(cue_words(input.meaning, input.symbol), asked_head) > shared) {
        doubt("the asked quantity is the input " + input.symbol);
        return;
      }
  }

  void asked_words(const std::vector<std::string>& head, const pack::OutputDecl* output) {
    WordSet vocabulary;
    if (opened_by_own_verb()) vocabulary.insert(opening_verb());
    add_content_words(vocabulary, procedure.name);
    add_content_words(vocabulary, procedure.topic);
    for (const std::string& keyword : procedure.keywords) add_content_words(vocabulary, keyword);
    if (output != nullptr) {
      add_content_words(vocabulary, output->meaning);
      vocabulary.merge(cue_words("", output->symbol));
      vocabulary.insert(lower_stem(output->symbol));
    }
    for (const std::string& word : head) {
      const std::string stem = word_stem(word);
      if (is_stop_word(stem) || is_dataset_noun(stem)) continue;
      // A symbol the capability's own name writes is its own writing ("the linear system Ax = b").
      if (word_set_contains(vocabulary, stem) || participle_in(vocabulary, stem)) continue;
      if (unicode::unicode_length(stem) < 3) {
        doubt("the asked quantity is written as the symbol '" + stem + "'");
        return;
      }
      if (word_set_contains(vocabulary, stem)) continue;
      if (word.find('-') != std::string::npos) {
        bool every = true;
        for (std::string_view piece : split_at_char(word, '-')) {
          const std::string part = word_stem(piece);
          if (unicode::unicode_length(part) >= 3 && !is_stop_word(part) && !is_dataset_noun(part) &&
              !word_set_contains(vocabulary, part))
            every = false;
        }
        if (every) continue;
      }
      doubt("the asked '" + stem + "' is not a word of this capability");
      return;
    }
  }

  void qualifier_words(const std::vector<std::string>& qualifiers) {
    if (qualifiers.empty()) return;
    WordSet vocabulary;
    add_content_words(vocabulary, procedure.name);
    for (const pack::OutputDecl& output : procedure.outputs) {
      add_content_words(vocabulary, output.meaning);
      vocabulary.insert(lower_stem(output.symbol));
    }
    for (const pack::InputDecl& input : procedure.inputs) add_content_words(vocabulary, input.meaning);
    for (const std::string& keyword : procedure.keywords) add_content_words(vocabulary, keyword);
    // The columns x and y of a table are its points ("the line for the points (1, 2), ...").
    const auto column = [&](std::string_view symbol) {
      return std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) { return in.symbol == symbol && in.type == "vector"; });
    };
    if (column("x") && column("y")) vocabulary.insert("point");
    // The vocabulary holds stems, so a piece is compared in stem form too: compared as written, every
    // plural ("of the matrices") would be a word the capability does not name.
    for (const std::string& word : qualifiers)
      for (std::string_view piece : split_at_char(word, '-'))
        if (!is_stop_word(piece) && !is_dataset_noun(piece) && !word_set_contains(vocabulary, word_stem(piece))) {
          doubt("the question asks about a result of '" + std::string(piece) + "', which this capability does not name");
          return;
        }
  }
};

}  // namespace

float significance_threshold(const QuestionIndex& index) {
  const float n = static_cast<float>(index.entries.size());
  return static_cast<float>(libm::libm_log(static_cast<double>(n / 15.0f + 1.0f)));
}

void reading_checks(const QuestionIndex& index, const pack::Pack& pack, const pack::Procedure& procedure,
                    std::span<const Token> tokens, Reading& reading) {
  Checks checks{index, pack, procedure, tokens, reading};
  string_set_extend(checks.stems, reading.said);
  // A question that writes one of this capability's own templates whole asks what the template
  // asks: its words need not name the result, its modifiers or what tells it from its siblings
  // once more. Words it adds are still checked, and so is a result written on an input besides
  // ("Invert this matrix [[1, 2], [3, 5]]^-1": the writing stands as the result's name here).
  const auto entry = std::ranges::find(index.entries, procedure.key, &CapabilityEntry::key);
  const auto position = static_cast<std::size_t>(entry - index.entries.begin());
  const bool own_template = entry != index.entries.end() && !entry->templates.empty() && reading.said.empty() &&
                            std::ranges::count(template_owners(index, tokens), position) > 0;
  reading.target = choose_asked_output(procedure, tokens, true);
  if (reading.target && checks.reached_by_common_word()) reading.target.reset();
  if (!reading.target && !procedure.primary.empty() && (own_template || checks.opened_by_own_verb()))
    reading.target = procedure.primary;
  if (!reading.target) checks.doubt("the question does not name a result this capability gives");
  const std::size_t before = reading.doubts.size();
  checks.unsaid_result_word();
  if (own_template) reading.doubts.resize(before);
  checks.unused_words();
  const std::size_t wording = reading.doubts.size();
  checks.siblings();
  checks.asked_phrase();
  if (own_template) reading.doubts.resize(wording);
}

std::optional<std::vector<std::string>> target_meaning_words(const pack::Pack& pack, const Reading& reading) {
  const pack::Procedure* procedure = pack::lookup_named_record(pack.procedures, reading.key);
  if (procedure == nullptr || !reading.target) return std::nullopt;
  const auto output = std::ranges::find(procedure->outputs, *reading.target, &pack::OutputDecl::symbol);
  if (output == procedure->outputs.end()) return std::nullopt;
  std::vector<std::string> words;
  for (const std::string& word : text_phrase_head(output->meaning)) words.push_back(word_stem(word));
  if (words.empty()) return std::nullopt;
  return words;
}

}  // namespace qv::ask
