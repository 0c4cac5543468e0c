// A capability's own words as the reader tells them apart from the rest of a question: its profile
// in the index without the method's words, its name's words, and the method's words, which a
// question may say after "using", "by", "with" or "via"; or, for a capability without a profile,
// its own texts.
#pragma once

#include <string_view>
#include <vector>

#include "ask/index.hpp"
#include "ask/tokens.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

class CapabilityVocabulary {
 public:
  CapabilityVocabulary(const pack::Procedure& procedure, const CapabilityEntry* entry);
  CapabilityVocabulary(const CapabilityVocabulary&) = delete;
  CapabilityVocabulary& operator=(const CapabilityVocabulary&) = delete;

  // Words in word_stem form.
  bool has(std::string_view stem) const;
  bool in_name(std::string_view stem) const { return word_set_contains(*name_, stem); }
  bool in_method(std::string_view stem) const { return method_ != nullptr && word_set_contains(*method_, stem); }

 private:
  std::vector<const WordSet*> sets_;
  const WordSet* name_ = nullptr;
  const WordSet* method_ = nullptr;
  WordSet own_words_, own_name_;  // without a profile
};

}  // namespace qv::ask
