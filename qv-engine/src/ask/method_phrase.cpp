// The named methods and the fit of a closing method phrase: the phrase is dropped only where it
// says how the capability computes; a method of another capability, or any other phrase after
// "using", "by", "via" or "through", is a doubt that quotes it.
#include "ask/method_phrase.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "ask/operations.hpp"
#include "ask/role_table.hpp"

namespace qv::ask {

namespace {

// The words of a method that say it: the content words of the text, a hyphenated word by its
// pieces alone ("Gauss-Jordan" is "gauss" and "jordan").
std::vector<std::string> method_words(std::string_view text) {
  std::vector<std::string> words = content_words(text);
  std::erase_if(words, [](const std::string& w) { return w.find('-') != std::string::npos; });
  return words;
}

// The method words of each named method.
const std::vector<std::vector<std::string>>& named_methods() {
  static const std::vector<std::vector<std::string>> built = [] {
    std::vector<std::vector<std::string>> phrases;
    for (const RoleRow& row : role_rows())
      if (row.word_class == WordClass::NamedMethod) phrases.push_back(method_words(row.written));
    return phrases;
  }();
  return built;
}

// The phrase's words that say something: its method words, without the nouns that only say a
// method is named ("method", "algorithm") and the kind words ("the matrix").
std::vector<std::string> phrase_words_said(std::span<const Token> phrase) {
  std::string text;
  for (const Token& t : phrase.subspan(1))
    if (!t.is_word() || !(word_in_class(t.lower, WordClass::MethodNoun) || is_kind_word(t.lower)))
      text += (t.after_space ? " " : "") + t.text;
  return method_words(text);
}

// The words of the operations a question may write on a value: the change lexicon and the
// words of the operation spellings ("inverse", "twice").
const WordSet& operation_words() {
  static const WordSet words = [] {
    WordSet set;
    for (const RoleRow& row : role_rows())
      if (row.word_class == WordClass::Operation) string_set_extend(set, content_words(row.written));
    // A spelling of one word besides "of" ("inverse", "square of", "twice"); the words of a
    // longer one ("to the power of #") name nothing alone.
    for (const OperationSpelling& spelling : operation_spellings()) {
      const Tokens tokens = tokenize(spelling.written);
      const auto words = std::ranges::count_if(tokens, [](const Token& t) { return t.is_word() && t.lower != "of"; });
      if (words == 1) string_set_extend(set, content_words(spelling.written));
    }
    return set;
  }();
  return words;
}

}  // namespace

MethodFit method_phrase_fit(const QuestionIndex& index, const CapabilityEntry* own, std::span<const Token> phrase) {
  const std::vector<std::string> said = phrase_words_said(phrase);
  if (std::ranges::find(named_methods(), said) != named_methods().end()) return MethodFit::Own;
  // The method's own words are those that name it, before its formula ("rule of Sarrus: three
  // down-diagonal products minus ..."): "using minus the matrix" names no method. A word of an
  // operation the question may write on a value ("inverse", "squared") is a change even where the
  // method text holds it ("polished by two steps of shifted inverse iteration").
  // A piece of a compound is no such word ("the divided-difference table").
  const bool changes = std::ranges::any_of(phrase.subspan(1), [](const Token& t) {
    return t.is_word() && t.lower.find('-') == std::string::npos && operation_words().contains(word_stem(t.lower));
  });
  if (own != nullptr && !changes) {
    const std::string_view method = own->method;
    const std::vector<std::string> named = method_words(method.substr(0, method.find_first_of(":;=")));
    if (std::ranges::all_of(said, [&](const std::string& w) { return std::ranges::find(named, w) != named.end(); }))
      return MethodFit::Own;
  }
  const auto in_own = [&](const std::string& w) {
    return own != nullptr &&
           std::ranges::any_of(own->profile, [&](const WeightedWords& set) { return word_set_contains(set.words, w); });
  };
  const bool names_other = std::ranges::any_of(said, [&](const std::string& w) {
    return !in_own(w) && std::ranges::any_of(index.entries, [&](const CapabilityEntry& other) {
             return &other != own && other.kind == "procedure" && !other.profile.empty() &&
                    word_set_contains(other.profile.front().words, w);
           });
  });
  return names_other ? MethodFit::Other : MethodFit::None;
}

bool method_phrase_names(const CapabilityEntry& entry, std::span<const Token> phrase) {
  if (entry.profile.empty()) return false;
  const std::vector<std::string> said = phrase_words_said(phrase);
  return std::ranges::any_of(said, [&](const std::string& w) { return word_set_contains(entry.profile.front().words, w); });
}

std::string written_text(std::span<const Token> tokens) {
  std::string text;
  for (const Token& t : tokens) text += (text.empty() || !t.after_space ? "" : " ") + t.text;
  return text;
}

}  // namespace qv::ask
