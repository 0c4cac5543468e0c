// The look-up in the compiled-in lexicon: a binary search over the first words of its blocks, then
// a walk of at most one block's front-coded entries; and the regular detachment rules of English
// inflection, tried only where the base is a word of that part of speech.
#include "ask/lexicon.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace qv::ask {

namespace lexicon_data {
extern const std::size_t kWordCount, kBlockSize, kBlockCount, kEntryBytes, kPaletteSize;
extern const std::uint32_t kBlocks[];
extern const std::uint32_t kPalette[];
extern const char kEntries[];
}  // namespace lexicon_data

namespace {

namespace data = lexicon_data;

constexpr std::size_t kLongestWord = 64;

struct Cursor {
  std::size_t at;
  std::array<char, 256> word{};
  std::size_t length = 0;

  // Reads the entry at `at` on top of the word before it; returns its palette index.
  std::uint32_t next() {
    const auto byte = [&] { return static_cast<unsigned char>(data::kEntries[at++]); };
    length = byte();
    for (;;) {
      const unsigned char c = byte();
      word[length++] = static_cast<char>(c & 0x7f);
      if ((c & 0x80) != 0) break;
    }
    const unsigned char p = byte();
    return (p & 0x80) == 0 ? p : ((p & 0x7fu) << 8) | byte();
  }
  std::string_view text() const { return {word.data(), length}; }
};

// Compares the first word of a block, read where it lies (its last character marked), with the
// word.
int compare_head(std::size_t block, std::string_view word) {
  const char* head = data::kEntries + data::kBlocks[block] + 1;
  for (std::size_t n = 0;; ++n) {
    const bool last = (static_cast<unsigned char>(head[n]) & 0x80) != 0;
    const char c = static_cast<char>(head[n] & 0x7f);
    if (n >= word.size()) return 1;
    if (c != word[n]) return c < word[n] ? -1 : 1;
    if (last) return word.size() == n + 1 ? 0 : -1;
  }
}

}  // namespace

LexiconEntry lexicon_exact(std::string_view lower) {
  if (lower.empty() || lower.size() > kLongestWord) return {};
  for (const char c : lower)
    if ((static_cast<unsigned char>(c) & 0x80) != 0) return {};
  // The last block whose first word is not after the word.
  std::size_t low = 0, high = data::kBlockCount;
  while (high - low > 1) {
    const std::size_t mid = (low + high) / 2;
    if (compare_head(mid, lower) <= 0) low = mid;
    else high = mid;
  }
  Cursor cursor{data::kBlocks[low]};
  const std::size_t end = low + 1 < data::kBlockCount ? data::kBlocks[low + 1] : data::kEntryBytes;
  while (cursor.at < end) {
    const std::uint32_t p = cursor.next();
    const std::string_view w = cursor.text();
    if (w == lower) return {data::kPalette[p]};
    if (w > lower) break;
  }
  return {};
}

void lexicon_each_word(const std::function<void(std::string_view, LexiconEntry)>& visit) {
  // Every block opens with a whole word, so one walk reads the blocks one after another.
  for (Cursor cursor{0}; cursor.at < data::kEntryBytes;) {
    const std::uint32_t p = cursor.next();
    visit(cursor.text(), {data::kPalette[p]});
  }
}

namespace {

constexpr std::uint32_t kNounFacts = LexiconEntry::kNoun | LexiconEntry::kQuantity | LexiconEntry::kRelation |
                                     LexiconEntry::kAttribute | LexiconEntry::kNounProcess | (15u << 8);
constexpr std::uint32_t kVerbFacts = LexiconEntry::kVerb | LexiconEntry::kVerbChange | (15u << 12);
constexpr std::uint32_t kModifierFacts = LexiconEntry::kAdjective | (15u << 20);

struct Detachment {
  std::string_view suffix, ending;
  std::uint32_t facts;
  bool participle;
};

// The detachment rules of the lexical database's morphology, by part of speech.
constexpr auto kDetachments = std::to_array<Detachment>({
    {"s", "", kNounFacts, false},     {"ses", "s", kNounFacts, false},  {"xes", "x", kNounFacts, false},
    {"zes", "z", kNounFacts, false},  {"ches", "ch", kNounFacts, false}, {"shes", "sh", kNounFacts, false},
    {"men", "man", kNounFacts, false}, {"ies", "y", kNounFacts, false},
    {"s", "", kVerbFacts, false},     {"ies", "y", kVerbFacts, false},  {"es", "e", kVerbFacts, false},
    {"es", "", kVerbFacts, false},    {"ed", "e", kVerbFacts, true},    {"ed", "", kVerbFacts, true},
    {"ing", "e", kVerbFacts, true},   {"ing", "", kVerbFacts, true},
    {"er", "", kModifierFacts, false}, {"est", "", kModifierFacts, false},
    {"er", "e", kModifierFacts, false}, {"est", "e", kModifierFacts, false},
});

}  // namespace

LexiconEntry lexicon_word(std::string_view lower) {
  LexiconEntry entry = lexicon_exact(lower);
  if (lower.size() > kLongestWord) return entry;
  std::string base;
  for (const Detachment& rule : kDetachments) {
    if (lower.size() <= rule.suffix.size() + 1 || !lower.ends_with(rule.suffix)) continue;
    base.assign(lower.substr(0, lower.size() - rule.suffix.size()));
    base += rule.ending;
    const LexiconEntry found = lexicon_exact(base);
    const std::uint32_t facts = found.bits & rule.facts;
    if (facts == 0) continue;
    entry.bits |= facts | LexiconEntry::kInflected | (rule.participle ? LexiconEntry::kParticiple : 0);
  }
  return entry;
}

}  // namespace qv::ask
