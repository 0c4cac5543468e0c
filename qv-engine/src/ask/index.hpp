// The question index: one read-only record per pack with every capability's weighted word profile,
// the word rarities, the documented forms, the input symbols and the input signatures. Built once
// per pack and shared between threads through a small process-wide memo.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ask/forms.hpp"
#include "ask/tokens.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

struct WeightedWords {
  float weight = 0.0f;
  WordSet words;
};

// A question template of a capability as tokens, without its closing sign; `symbol` marks the
// tokens that are input symbols, which a question must write as the template does ("A", not "a")
// or replace by a value; `phrase` marks where the words that name such an input begin ("the square
// matrix A", or the symbol alone), which a question may replace by "it" or "that matrix".
struct OwnTemplate {
  Tokens tokens;
  std::vector<bool> symbol;
  std::vector<std::size_t> phrase;  // the position of the symbol the phrase names, or npos
};

// One capability. profile has a fixed shape: seven sets for a procedure (name 4.0, key 3.5,
// keywords 3.0, topic 2.0, input and output meanings 1.5, templates and questions 1.0, method
// 0.7), six for a relation (name, key, family, symbols, examples, assumptions).
struct CapabilityEntry {
  std::string key;
  std::string name;
  std::string topic;
  std::vector<WeightedWords> profile;
  std::vector<std::string> texts;
  std::string method;
  std::string kind;  // "procedure" or "formula"
  std::vector<Tokens> writings = {};  // a procedure's own writings of its result (own_writings.hpp)
  // The stems of the verbs that open its templates and documented questions and open those of
  // only a few capabilities ("add", "invert", "normalize", "rotate", not "find" or "use"): a
  // question that opens with one asks for this capability's result.
  WordSet verbs = {};
  std::vector<WordSet> output_cues = {};  // a procedure's output_cue_set of each output, in order
  std::vector<OwnTemplate> templates = {};  // a procedure's question templates, as a question writes them
};

// The distinct content words of an entry's name, sorted, and the sum of their idf.
struct NameWords {
  std::vector<std::string> words;
  float idf_sum = 0.0f;
};

// (type, kind) pairs sorted; the signature of all inputs ends with ("*", "all").
using InputSignature = std::vector<std::pair<std::string, std::string>>;

// What a question typed all in lower case reads its capitals from (spelling.hpp): the words the
// pack's texts write only in capitals, by their lower case ("lu": "LU", "ax": "Ax", "t": "T"),
// and every input symbol by its lower case, with its type ("a": "A" a matrix, "a" a number).
struct CapitalWords {
  std::unordered_map<std::string, std::string, WordHash, std::equal_to<>> words;
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>, WordHash, std::equal_to<>> symbols;
};

struct QuestionIndex {
  std::vector<CapabilityEntry> entries;
  std::vector<std::string> vocabulary;  // every profile word, sorted by bytes
  std::vector<DocumentedForm> forms;
  std::vector<NameWords> name_words;  // one per entry
  std::unordered_map<std::string, float, WordHash, std::equal_to<>> idf;
  WordSet symbols;
  CapitalWords capitals;
  std::map<InputSignature, std::vector<std::string>> signatures;

  // The idf of a word, or none when the word is in no profile.
  const float* idf_of(std::string_view word) const {
    const auto found = idf.find(word);
    return found != idf.end() ? &found->second : nullptr;
  }
};

// The pack's shared index, built on the first request for this pack (same object, same
// fingerprint) and kept in a memo of at most 64 packs.
std::shared_ptr<const QuestionIndex> question_index_get(const pack::Pack& pack);
QuestionIndex question_index_build(const pack::Pack& pack);

InputSignature input_signature_build(const std::vector<pack::InputDecl>& inputs, bool required_only);

// The words that name an output: its meaning's content words, its symbol and the symbol's pieces
// (kept per output in the index, read again by the checks on what a question asks).
WordSet output_cue_set(const pack::OutputDecl& output);

// The entries whose own question template stands whole in the question, in a run of its tokens
// ("What is the determinant of the 2 x 2 matrix A for A = ...", "Let A = .... Row reduce the
// matrix A."): those of the longest such template, or none. Such a question asks what that
// capability's own template asks.
std::vector<std::size_t> template_owners(const QuestionIndex& index, std::span<const Token> tokens);

// SipHash-1-3 with both keys zero, and the pack fingerprint made with it.
std::uint64_t siphash13(std::string_view bytes);
std::uint64_t pack_fingerprint(const pack::Pack& pack);

}  // namespace qv::ask
