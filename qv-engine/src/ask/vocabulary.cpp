// The capability's words: its profile's sets, or without a profile the words of its name, topic,
// keywords and meanings and its outputs' symbols.
#include "ask/vocabulary.hpp"

#include <algorithm>

#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

// A procedure's profile in the index without its last set, the method's words.
constexpr std::size_t kProfileWithoutMethod = 6;

}  // namespace

CapabilityVocabulary::CapabilityVocabulary(const pack::Procedure& procedure, const CapabilityEntry* entry) {
  if (entry != nullptr && entry->profile.size() >= kProfileWithoutMethod) {
    // The method's words say how the capability computes, not what a question asks of it.
    name_ = &entry->profile.front().words;
    for (std::size_t s = 0; s < kProfileWithoutMethod; ++s) sets_.push_back(&entry->profile[s].words);
    if (entry->profile.size() > kProfileWithoutMethod) method_ = &entry->profile[kProfileWithoutMethod].words;
    return;
  }
  string_set_extend(own_name_, content_words(procedure.name));
  string_set_extend(own_words_, content_words(procedure.topic));
  for (const std::string& keyword : procedure.keywords) string_set_extend(own_words_, content_words(keyword));
  for (const pack::InputDecl& input : procedure.inputs) string_set_extend(own_words_, content_words(input.meaning));
  for (const pack::OutputDecl& output : procedure.outputs) {
    string_set_extend(own_words_, content_words(output.meaning));
    own_words_.insert(word_stem(unicode::unicode_to_lower(output.symbol)));
  }
  name_ = &own_name_;
  sets_ = {&own_name_, &own_words_};
}

bool CapabilityVocabulary::has(std::string_view stem) const {
  return std::ranges::any_of(sets_, [&](const WordSet* words) { return word_set_contains(*words, stem); });
}

}  // namespace qv::ask
