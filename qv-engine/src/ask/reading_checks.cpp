// The checks on a procedure reading: does the question ask for a result this capability gives, in
// words this capability uses, and does it say what tells this capability from its siblings with
// the same inputs. Each check adds at most one doubt; the checks also set the target and its bonus.
#include <algorithm>
#include <array>

#include "ask/reading.hpp"
#include "ask/words.hpp"
#include "libm/libm.hpp"
#include "pack/lookup.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

constexpr std::size_t kMostSiblings = 64;

constexpr std::array<std::string_view, 30> kArithmeticWords = {
    "divided",  "divide",  "ratio",      "times",      "plus",    "minus",   "multiplied", "multiply",
    "product",  "squared", "square",     "root",       "twice",   "double",  "triple",     "half",
    "adding",   "add",     "subtract",   "subtracting", "difference", "quotient", "reciprocal", "inverse",
    "percent",  "percentage", "fraction", "proportion", "total",  "combined",
};

bool is_arithmetic_word(std::string_view word) {
  return std::ranges::find(kArithmeticWords, word) != kArithmeticWords.end();
}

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

std::string lower_stem(std::string_view symbol) { return word_stem(unicode::unicode_to_lower(symbol)); }

struct Checks {
  const QuestionIndex& index;
  const pack::Pack& pack;
  const pack::Procedure& procedure;
  std::span<const Token> tokens;
  Reading& reading;
  WordSet stems = question_stem_set(tokens);

  void doubt(std::string text) { reading.doubts.push_back(std::move(text)); }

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
      doubt("the result is the '" + *word + "' one, which the question does not say");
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
    const auto [verb, end] = question_verb_at(tokens);
    for (std::size_t i = verb; i < end && i < tokens.size(); ++i) {
      const Token& token = tokens[i];
      if (token.kind == TokenKind::Symbol) {
        if (token.text == "/" || token.text == "+" || token.text == "*" || token.text == "|") return unmentioned(token.text);
        continue;
      }
      if (!token.is_word()) continue;
      const bool abbreviation = is_abbreviation(token);
      for (std::string_view piece : split_at_char(token.lower, '-')) {
        const std::string stem = word_stem(without_apostrophes(piece));
        if (is_stop_word(stem) || unicode::unicode_length(stem) < 2 || capability_word(position, stem)) continue;
        const float* idf = index.idf_of(stem);
        if (abbreviation || is_arithmetic_word(stem) || (idf != nullptr && *idf >= threshold)) return unmentioned(stem);
      }
    }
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
    const WordSet own = name_word_set(procedure.name);
    std::size_t looked = 0;
    for (const std::string& key : keys) {
      if (key == procedure.key) continue;
      if (++looked > kMostSiblings) break;
      const pack::Procedure* other = pack::lookup_named_record(pack.procedures, key);
      if (other == nullptr) continue;
      const WordSet theirs = name_word_set(other->name);
      std::vector<std::string> distinguishing;
      for (const std::string& word : own)
        if (!word_set_contains(theirs, word)) distinguishing.push_back(word);
      if (distinguishing.empty() ||
          std::ranges::any_of(distinguishing, [&](const std::string& w) { return word_set_contains(stems, w); }))
        continue;
      std::ranges::sort(distinguishing);
      doubt("the question does not say '" + distinguishing.front() + "', which tells this capability from " + other->name);
      return;
    }
  }

  void asked_phrase() {
    const auto [verb, end] = question_verb_at(tokens);
    const bool verb_here = verb < tokens.size() && tokens[verb].is_word() && is_question_verb(tokens[verb].lower);
    Phrase phrase;
    if (!asked_phrase_words(tokens).empty()) phrase = phrase_words(tokens, verb_here ? verb + 1 : verb, end);
    if (phrase.head.empty()) doubt("the question does not say which quantity it asks for");
    WordSet asked;
    for (const std::vector<std::string>* words : {&phrase.head, &phrase.qualifiers})
      for (const std::string& word : *words) {
        std::string stem = word_stem(word);
        if (!is_stop_word(stem) && !is_dataset_noun(stem)) asked.insert(std::move(stem));
      }
    const pack::OutputDecl* output = target_output();
    if (output != nullptr) target_bonus(*output, asked);
    asked_words(phrase.head, output);
    qualifier_words(phrase.qualifiers);
  }

  void target_bonus(const pack::OutputDecl& output, const WordSet& asked) {
    WordSet words = word_set_from(content_words(output.meaning));
    words.insert(lower_stem(output.symbol));
    const std::size_t shared = count_shared_words(asked, words);
    reading.target_bonus = static_cast<float>(shared) + (output.symbol == procedure.primary ? 1.5f : 0.0f);
    for (const pack::InputDecl& input : procedure.inputs)
      if (count_shared_words(cue_words(input.meaning, input.symbol), asked) > shared) {
        doubt("the asked quantity is the input " + input.symbol);
        return;
      }
  }

  void asked_words(const std::vector<std::string>& head, const pack::OutputDecl* output) {
    WordSet vocabulary;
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
  reading.target = choose_asked_output(procedure, tokens);
  if (reading.target && checks.reached_by_common_word()) reading.target.reset();
  if (!reading.target) checks.doubt("the question does not name a result this capability gives");
  checks.unsaid_result_word();
  checks.unused_words();
  checks.siblings();
  checks.asked_phrase();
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
