// Building the question index and sharing it. The memo holds (pack address, fingerprint, index);
// its lock is held only to search or extend it, never while an index is built, so two threads that
// miss at once both build, both store, and later lookups find the older entry first.
#include "ask/index.hpp"

#include <algorithm>
#include <bit>
#include <mutex>
#include <optional>

#include "ask/own_writings.hpp"
#include "ask/role_table.hpp"
#include "ask/spelling.hpp"
#include "ask/words.hpp"
#include "libm/libm.hpp"
#include "platform/immortal.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

constexpr std::size_t kMemoCapacity = 64;
constexpr std::size_t kMostOpenedByVerb = 5;
constexpr std::size_t kShortestTemplate = 3;  // tokens; "Transpose A" would be found in "transpose a matrix"

std::string underscores_as_blanks(std::string_view text) {
  std::string out(text);
  std::ranges::replace(out, '_', ' ');
  return out;
}

void weighted_words_push(std::vector<WeightedWords>& profile, const std::vector<std::string>& texts, float weight) {
  WeightedWords set{weight, {}};
  for (const std::string& text : texts) string_set_extend(set.words, content_words(text));
  profile.push_back(std::move(set));
}

std::string topic_or(std::string_view topic, std::string_view fallback) {
  return topic.empty() ? std::string(fallback) : underscores_as_blanks(topic);
}

// A name that calls its result a quality ("positive definiteness") is asked for by the adjective
// ("is A positive definite"): the adjective is a word of the name too.
void with_quality_bases(WordSet& words) {
  std::vector<std::string> bases;
  for (const std::string& word : words)
    if (word.size() > 8 && word.ends_with("ness")) bases.push_back(word.substr(0, word.size() - 4));
  words.insert(bases.begin(), bases.end());
}

CapabilityEntry relation_entry(const pack::Relation& relation) {
  CapabilityEntry entry{relation.key, relation.name, topic_or(relation.family, "formulas"), {}, {}, relation.equation, "formula"};
  std::vector<std::string> symbols;
  for (const pack::RelationSymbol& symbol : relation.symbols) symbols.push_back(symbol.desc + " " + underscores_as_blanks(symbol.kind));
  weighted_words_push(entry.profile, {relation.name}, 4.0f);
  weighted_words_push(entry.profile, {underscores_as_blanks(relation.key)}, 3.5f);
  weighted_words_push(entry.profile, {underscores_as_blanks(relation.family)}, 2.0f);
  weighted_words_push(entry.profile, symbols, 1.5f);
  weighted_words_push(entry.profile, relation.examples, 1.0f);
  weighted_words_push(entry.profile, relation.assumptions, 0.7f);
  entry.texts = relation.examples;
  entry.texts.push_back(relation.equation);
  return entry;
}

std::size_t naming_phrase_start(const Tokens& tokens, std::size_t s);

CapabilityEntry procedure_entry(const pack::Procedure& procedure) {
  CapabilityEntry entry{procedure.key, procedure.name, topic_or(procedure.topic, "other"), {}, {}, procedure.method, "procedure"};
  std::vector<std::string> meanings;
  for (const pack::InputDecl& input : procedure.inputs) meanings.push_back(input.meaning);
  for (const pack::OutputDecl& output : procedure.outputs) meanings.push_back(output.meaning);
  std::vector<std::string> examples = procedure.templates;
  examples.insert(examples.end(), procedure.questions.begin(), procedure.questions.end());
  weighted_words_push(entry.profile, {procedure.name}, 4.0f);
  with_quality_bases(entry.profile.back().words);
  weighted_words_push(entry.profile, {underscores_as_blanks(procedure.key)}, 3.5f);
  with_quality_bases(entry.profile.back().words);
  weighted_words_push(entry.profile, procedure.keywords, 3.0f);
  weighted_words_push(entry.profile, {underscores_as_blanks(procedure.topic)}, 2.0f);
  weighted_words_push(entry.profile, meanings, 1.5f);
  weighted_words_push(entry.profile, examples, 1.0f);
  weighted_words_push(entry.profile, {procedure.method}, 0.7f);
  entry.texts = examples;
  entry.texts.push_back(procedure.method);
  entry.writings = own_writings(procedure);
  for (const pack::OutputDecl& output : procedure.outputs) entry.output_cues.push_back(output_cue_set(output));
  for (const std::string& text : procedure.templates) {
    OwnTemplate own{tokenize(text), {}, {}};
    while (!own.tokens.empty() && (own.tokens.back().is_symbol(".") || own.tokens.back().is_symbol("?")))
      own.tokens.pop_back();
    if (own.tokens.size() < kShortestTemplate) continue;
    for (const Token& token : own.tokens)
      own.symbol.push_back(token.is_word() && std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) {
                             return in.symbol == token.text;
                           }));
    own.phrase.assign(own.tokens.size(), std::string::npos);
    for (std::size_t s = 0; s < own.tokens.size(); ++s)
      if (own.symbol[s]) own.phrase[naming_phrase_start(own.tokens, s)] = s;
    entry.templates.push_back(std::move(own));
  }
  return entry;
}

// Where the words that name the input at `s` begin: at the article before its kind word and the
// words between ("the 2 x 2 matrix A", "the square matrix A"), else at the symbol itself.
std::size_t naming_phrase_start(const Tokens& tokens, std::size_t s) {
  if (s == 0 || !tokens[s - 1].is_word() || !is_kind_word(tokens[s - 1].lower)) return s;
  for (std::size_t k = s - 1; k > 0; --k) {
    const Token& t = tokens[k - 1];
    if (t.is_word() && (t.lower == "the" || t.lower == "a")) return k - 1;
    if (!(t.is_word() || t.kind == TokenKind::Number) || is_stop_word(t.lower)) return s;
  }
  return s;
}

// The end of the template matched from the question's token `t` on, or none: its words by their
// lower case, an input symbol as written or replaced by a value ("[[1, 2], [3, 4]]", "below:
// [[1, 2], [3, 4]]", or "below" or nothing after its kind word with its value after a colon that
// closes the template: "Convert the matrix below to CSR format: [[...]]"), the words that name an
// input replaced by "it" or "that matrix".
std::optional<std::size_t> template_end(const OwnTemplate& own, std::span<const Token> tokens, std::size_t j, std::size_t t,
                                        bool below = false) {
  if (j == own.tokens.size()) {
    if (!below) return t;
    if (t + 1 < tokens.size() && tokens[t].is_symbol(":") && tokens[t + 1].kind == TokenKind::Group) return t + 2;
    return std::nullopt;
  }
  if (t >= tokens.size()) return std::nullopt;
  const Token& q = tokens[t];
  if (const std::size_t s = own.phrase[j]; s != std::string::npos && q.is_word()) {
    if (q.lower == "it")
      if (auto end = template_end(own, tokens, s + 1, t + 1, below)) return end;
    if ((q.lower == "that" || q.lower == "this") && t + 1 < tokens.size() && tokens[t + 1].is_word() &&
        is_kind_word(tokens[t + 1].lower))
      if (auto end = template_end(own, tokens, s + 1, t + 2, below)) return end;
  }
  const Token& w = own.tokens[j];
  if (own.symbol[j]) {
    if (q.kind == TokenKind::Group) return template_end(own, tokens, j + 1, t + 1, below);
    if (q.is_word() && q.lower == "below" && t + 2 < tokens.size() && tokens[t + 1].is_symbol(":") &&
        tokens[t + 2].kind == TokenKind::Group)
      return template_end(own, tokens, j + 1, t + 3, below);
    // An input named by its kind word alone, or with "below" in its symbol's place, its value
    // after a colon that closes the template; the checks on a reading see the question without
    // its word of place ("Convert the matrix to CSR format: [[...]]").
    if (!below && j > 0 && own.tokens[j - 1].is_word() && is_kind_word(own.tokens[j - 1].lower)) {
      const std::size_t place = q.is_word() && q.lower == "below" ? 1 : 0;
      if (auto end = template_end(own, tokens, j + 1, t + place, true)) return end;
    }
    return q.is_word() && q.text == w.text ? template_end(own, tokens, j + 1, t + 1, below) : std::nullopt;
  }
  if (w.kind != q.kind || (w.is_word() ? w.lower != q.lower : w.text != q.text)) return std::nullopt;
  return template_end(own, tokens, j + 1, t + 1, below);
}

// A template found in the question ends before a word, a sentence sign or the end: a value or a
// sign after it is written on what it names ("Invert this matrix [[1, 2], [3, 5]]^-1", "the
// matrix A^T"), and "of" names something else of it ("the dominant eigenvalue of it of its
// inverse"), which the template does not ask.
bool template_at(const OwnTemplate& own, std::span<const Token> tokens, std::size_t at, std::size_t from = 0) {
  const auto end = template_end(own, tokens, from, at);
  if (!end || *end - at < kShortestTemplate) return false;
  if (*end == tokens.size()) return true;
  const Token& next = tokens[*end];
  if (next.is_word()) return next.lower != "of";
  return next.is_symbol(".") || next.is_symbol("?") || next.is_symbol("!") || next.is_symbol(",") || next.is_symbol(";") ||
         next.is_symbol(":");
}

// The words of a template's opening question verb ("What is", "Find", "Compute"), which another
// phrase that asks may stand for right before the rest of it ("I'd like to know the determinant of
// the 2 x 2 matrix A", "Can I get the LU decomposition of ..."); 0 where it opens otherwise.
std::size_t opening_question_verb(const OwnTemplate& own) {
  // The question verbs are single words.
  if (own.tokens.size() < 2 || !own.tokens[0].is_word() || !word_in_class(own.tokens[0].lower, WordClass::QuestionVerb))
    return 0;
  std::size_t verb = 1;
  // "How many" and "which" ask by their own words; "what" asks with its "is" or "are".
  if (own.tokens[0].lower == "how" || own.tokens[0].lower == "which") return 0;
  if (own.tokens[0].lower == "what") {
    if (verb + 1 >= own.tokens.size() || (own.tokens[verb].lower != "is" && own.tokens[verb].lower != "are")) return 0;
    ++verb;
  }
  return verb;
}

// Per token of the question, whether a phrase that asks ends right before it.
std::vector<bool> after_asking(std::span<const Token> tokens) {
  std::vector<bool> after(tokens.size() + 1, false);
  for (std::size_t at = 0; at < tokens.size(); ++at)
    for (const Tokens& phrase : class_phrases(WordClass::Asking))
      if (phrase_matches(phrase, tokens, at)) after[at + phrase.size()] = true;
  return after;
}

// The first word of each template and documented question, counted once per capability; a word
// that opens those of more than a few capabilities ("find", "use", "solve") or asks ("what", "is")
// says no capability.
void own_verbs(QuestionIndex& index, const pack::Pack& pack) {
  std::unordered_map<std::string, std::size_t, WordHash, std::equal_to<>> opened;
  std::vector<WordSet> firsts;
  for (const pack::Procedure& procedure : pack.procedures) {
    WordSet words;
    for (const auto* texts : {&procedure.templates, &procedure.questions})
      for (const std::string& text : *texts) {
        const Tokens tokens = tokenize(text);
        if (tokens.empty() || !tokens.front().is_word() || is_stop_word(tokens.front().lower) ||
            is_question_verb(tokens.front().lower))
          continue;
        words.insert(word_stem(tokens.front().lower));
      }
    for (const std::string& word : words) ++opened[word];
    firsts.push_back(std::move(words));
  }
  const std::size_t first_procedure = pack.relations.size();
  for (std::size_t i = 0; i < firsts.size(); ++i)
    for (const std::string& word : firsts[i])
      if (opened.find(word)->second <= kMostOpenedByVerb) index.entries[first_procedure + i].verbs.insert(word);
}

std::uint64_t rotl(std::uint64_t x, int b) { return std::rotl(x, b); }

void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
  v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
  v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
  v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
}

void feed_text(std::string& stream, std::string_view text) {
  stream += text;
  stream += '\xFF';
}

void feed_count(std::string& stream, std::uint64_t n) {
  for (int i = 0; i < 8; ++i) stream += static_cast<char>((n >> (8 * i)) & 0xFF);
}

struct MemoEntry {
  const pack::Pack* pack;
  std::uint64_t fingerprint;
  std::shared_ptr<const QuestionIndex> index;
};

struct Memo {
  std::mutex mutex;
  std::vector<MemoEntry> entries;  // oldest first
};

Memo& memo() {
  static platform::Immortal<Memo> instance;
  return instance.get();
}

}  // namespace

std::uint64_t siphash13(std::string_view bytes) {
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
                v3 = 0x7465646279746573ULL;
  const std::size_t n = bytes.size();
  const auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])); };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= byte(i + static_cast<std::size_t>(k)) << (8 * k);
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  std::uint64_t last = static_cast<std::uint64_t>(n & 0xFF) << 56;
  for (int k = 0; i + static_cast<std::size_t>(k) < n; ++k) last |= byte(i + static_cast<std::size_t>(k)) << (8 * k);
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xFF;
  for (int r = 0; r < 3; ++r) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t pack_fingerprint(const pack::Pack& pack) {
  std::string stream;
  feed_text(stream, pack.model);
  feed_text(stream, pack.version);
  feed_count(stream, pack.forms.size());
  for (const pack::Relation& relation : pack.relations) feed_text(stream, relation.key);
  for (const pack::Procedure& procedure : pack.procedures) {
    feed_text(stream, procedure.key);
    feed_text(stream, procedure.name);
    feed_count(stream, procedure.templates.size());
    feed_count(stream, procedure.inputs.size());
  }
  return siphash13(stream);
}

InputSignature input_signature_build(const std::vector<pack::InputDecl>& inputs, bool required_only) {
  InputSignature signature;
  for (const pack::InputDecl& input : inputs)
    if (!required_only || input.required) signature.emplace_back(input.type.empty() ? "number" : input.type, input.kind);
  std::ranges::sort(signature);
  return signature;
}

QuestionIndex question_index_build(const pack::Pack& pack) {
  QuestionIndex index;
  for (const pack::Relation& relation : pack.relations) index.entries.push_back(relation_entry(relation));
  for (const pack::Procedure& procedure : pack.procedures) index.entries.push_back(procedure_entry(procedure));

  std::unordered_map<std::string, std::uint32_t, WordHash, std::equal_to<>> df;
  for (const CapabilityEntry& entry : index.entries) {
    WordSet distinct;
    for (const WeightedWords& set : entry.profile) distinct.insert(set.words.begin(), set.words.end());
    for (const std::string& word : distinct) ++df[word];
  }
  const float n = static_cast<float>(std::max<std::size_t>(index.entries.size(), 1));
  for (const auto& [word, count] : df)
    index.idf.emplace(word, static_cast<float>(libm::libm_log(static_cast<double>(n / static_cast<float>(count) + 1.0f))));
  for (const auto& entry : index.idf) index.vocabulary.push_back(entry.first);
  std::ranges::sort(index.vocabulary);

  for (const json::JsonValue& form : pack.forms)
    if (auto read = documented_form_read(form, pack)) index.forms.push_back(std::move(*read));

  for (const pack::Relation& relation : pack.relations)
    for (const pack::RelationSymbol& symbol : relation.symbols) index.symbols.insert(unicode::unicode_to_lower(symbol.name));
  for (const pack::Procedure& procedure : pack.procedures)
    for (const pack::InputDecl& input : procedure.inputs) index.symbols.insert(unicode::unicode_to_lower(input.symbol));
  index.capitals = capital_words_build(pack, index.entries);

  for (const CapabilityEntry& entry : index.entries) {
    std::vector<std::string> words = content_words(entry.name);
    std::ranges::sort(words);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    float sum = 0.0f;
    for (const std::string& word : words)
      if (const float* idf = index.idf_of(word)) sum += *idf;
    index.name_words.push_back({std::move(words), sum});
  }

  own_verbs(index, pack);
  for (const pack::Procedure& procedure : pack.procedures) {
    index.signatures[input_signature_build(procedure.inputs, true)].push_back(procedure.key);
    InputSignature all = input_signature_build(procedure.inputs, false);
    all.emplace_back("*", "all");
    index.signatures[all].push_back(procedure.key);
  }
  return index;
}

std::vector<std::size_t> template_owners(const QuestionIndex& index, std::span<const Token> tokens) {
  std::vector<std::size_t> owners;
  std::size_t longest = 0;
  const std::vector<bool> asked = after_asking(tokens);
  const bool any_asked = std::ranges::find(asked, true) != asked.end();
  for (std::size_t e = 0; e < index.entries.size(); ++e)
    for (const OwnTemplate& own : index.entries[e].templates) {
      if (own.tokens.size() < longest) continue;
      bool found = false;
      const std::size_t verb = any_asked ? opening_question_verb(own) : 0;
      for (std::size_t at = 0; at < tokens.size() && !found; ++at)
        found = template_at(own, tokens, at) || (verb > 0 && asked[at] && template_at(own, tokens, at, verb));
      if (!found) continue;
      if (own.tokens.size() > longest) owners.clear();
      longest = own.tokens.size();
      if (std::ranges::find(owners, e) == owners.end()) owners.push_back(e);
    }
  return owners;
}

std::shared_ptr<const QuestionIndex> question_index_get(const pack::Pack& pack) {
  const std::uint64_t fingerprint = pack_fingerprint(pack);
  Memo& shared = memo();
  {
    const std::lock_guard lock(shared.mutex);
    for (const MemoEntry& entry : shared.entries)
      if (entry.pack == &pack && entry.fingerprint == fingerprint) return entry.index;
  }
  auto index = std::make_shared<const QuestionIndex>(question_index_build(pack));
  const std::lock_guard lock(shared.mutex);
  if (shared.entries.size() == kMemoCapacity) shared.entries.erase(shared.entries.begin());
  shared.entries.push_back({&pack, fingerprint, index});
  return index;
}

}  // namespace qv::ask
