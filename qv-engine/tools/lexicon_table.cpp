// Builds the reader's English lexicon from the lexical database's index, data and exception files:
// for every word of one piece (no collocations), its parts of speech, how many noun and verb senses
// it has, and whether its senses name a quantity, a relation, an attribute or a change. Irregular
// forms ("cutting", "geese", "went") are entries of their own with their base's facts, so the
// reader's look-up needs no exception list. The words are sorted and front-coded in blocks of 16,
// which keeps the compiled-in table near a third of the words' text.
//
// Usage: qv_lexicon_table <database folder> <output .cpp>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The bits, as lexicon.hpp reads them.
constexpr std::uint32_t kNoun = 1u << 0, kVerb = 1u << 1, kAdj = 1u << 2, kAdv = 1u << 3;
constexpr std::uint32_t kQuantity = 1u << 4, kRelation = 1u << 5, kAttribute = 1u << 6, kVerbChange = 1u << 7;
constexpr int kNounSensesShift = 8, kVerbSensesShift = 12;
constexpr std::uint32_t kNounProcess = 1u << 16, kIrregularVerb = 1u << 17;
constexpr int kModifierSensesShift = 20;  // adjective and adverb senses together
constexpr std::uint32_t kNounMask = kNoun | kQuantity | kRelation | kAttribute | kNounProcess | (15u << kNounSensesShift);
constexpr std::uint32_t kVerbMask = kVerb | kVerbChange | (15u << kVerbSensesShift);

// The lexicographer files the facts come from.
constexpr int kNounAttribute = 7, kNounProcessFile = 22, kNounQuantity = 23, kNounRelation = 24, kVerbChangeFile = 30;
constexpr std::size_t kBlock = 16;

struct Pos {
  const char* name;
  std::uint32_t bit;
};
constexpr std::array<Pos, 4> kPos = {{{"noun", kNoun}, {"verb", kVerb}, {"adj", kAdj}, {"adv", kAdv}}};

std::unordered_map<std::string, int> lexicographer_files(const std::string& path) {
  std::unordered_map<std::string, int> files;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ' ') continue;  // the licence at the top
    std::istringstream fields(line);
    std::string offset;
    int file = 0;
    fields >> offset >> file;
    files[offset] = file;
  }
  return files;
}

std::uint32_t capped(std::size_t n, int shift) { return static_cast<std::uint32_t>(n > 15 ? 15 : n) << shift; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: qv_lexicon_table <database folder> <output .cpp>\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  std::map<std::string, std::uint32_t> words;
  for (const Pos& pos : kPos) {
    const auto files = lexicographer_files(dir + "/data." + pos.name);
    std::ifstream in(dir + "/index." + pos.name);
    if (!in) {
      std::fprintf(stderr, "qv_lexicon_table: cannot read %s/index.%s\n", dir.c_str(), pos.name);
      return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == ' ') continue;
      std::istringstream fields(line);
      std::vector<std::string> f;
      for (std::string w; fields >> w;) f.push_back(w);
      if (f.size() < 6 || f[0].find('_') != std::string::npos) continue;
      const std::size_t senses = std::stoul(f[2]);
      if (senses == 0 || senses > f.size()) continue;
      std::vector<int> lex;
      for (std::size_t k = f.size() - senses; k < f.size(); ++k) {
        const auto found = files.find(f[k]);
        lex.push_back(found == files.end() ? -1 : found->second);
      }
      std::uint32_t bits = pos.bit;
      for (int file : lex) {
        if (pos.bit == kNoun && file == kNounQuantity) bits |= kQuantity;
        if (pos.bit == kNoun && file == kNounRelation) bits |= kRelation;
        if (pos.bit == kVerb && file == kVerbChangeFile) bits |= kVerbChange;
      }
      if (pos.bit == kNoun && lex.front() == kNounAttribute) bits |= kAttribute;
      if (pos.bit == kNoun && lex.front() == kNounProcessFile) bits |= kNounProcess;
      if (pos.bit == kNoun) bits |= capped(senses, kNounSensesShift);
      if (pos.bit == kVerb) bits |= capped(senses, kVerbSensesShift);
      std::uint32_t& word = words[f[0]];
      if (pos.bit == kAdj || pos.bit == kAdv) {
        // Both parts of speech add into one count.
        const std::size_t before = (word >> kModifierSensesShift) & 15u;
        word &= ~(15u << kModifierSensesShift);
        bits |= capped(before + senses, kModifierSensesShift);
      }
      word |= bits;
    }
  }
  // Irregular forms take their base's facts of that part of speech.
  const std::map<std::string, std::uint32_t> bases = words;
  for (const Pos& pos : kPos) {
    std::ifstream in(dir + "/" + pos.name + ".exc");
    std::string form, base;
    const std::uint32_t mask =
        pos.bit == kNoun ? kNounMask : pos.bit == kVerb ? kVerbMask : pos.bit | (15u << kModifierSensesShift);
    while (in >> form >> base) {
      std::string rest;
      std::getline(in, rest);
      if (form.find('_') != std::string::npos) continue;
      const auto found = bases.find(base);
      if (found == bases.end() || (found->second & pos.bit) == 0) continue;
      words[form] |= (found->second & mask) | (pos.bit == kVerb ? kIrregularVerb : 0);
    }
  }

  // The facts come in a few hundred combinations: each entry names its combination in a palette,
  // the most frequent first, in one byte below 128 and two otherwise.
  std::map<std::uint32_t, std::size_t> frequency;
  for (const auto& [word, bits] : words) ++frequency[bits];
  std::vector<std::pair<std::size_t, std::uint32_t>> by_frequency;
  for (const auto& [bits, count] : frequency) by_frequency.emplace_back(count, bits);
  std::sort(by_frequency.begin(), by_frequency.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<std::uint32_t> palette;
  std::map<std::uint32_t, std::size_t> index_of;
  for (const auto& [count, bits] : by_frequency) {
    index_of[bits] = palette.size();
    palette.push_back(bits);
  }
  if (palette.size() > 0x7fff) return 1;

  // An entry: the length shared with the word before it (0 at a block's start), the rest of the
  // word with its last character's high bit set, and the palette index.
  std::string entries;
  std::vector<std::uint32_t> blocks;
  std::string previous;
  std::size_t n = 0;
  for (const auto& [word, bits] : words) {
    if (word.size() > 255 || std::any_of(word.begin(), word.end(), [](char c) { return (c & 0x80) != 0; })) continue;
    std::size_t shared = 0;
    if (n % kBlock == 0) {
      blocks.push_back(static_cast<std::uint32_t>(entries.size()));
    } else {
      while (shared < previous.size() && shared < word.size() && previous[shared] == word[shared]) ++shared;
    }
    entries += static_cast<char>(shared);
    std::string rest = word.substr(shared);
    rest.back() = static_cast<char>(rest.back() | 0x80);
    entries += rest;
    const std::size_t at = index_of[bits];
    if (at < 0x80) {
      entries += static_cast<char>(at);
    } else {
      entries += static_cast<char>(0x80 | (at >> 8));
      entries += static_cast<char>(at & 0xff);
    }
    previous = word;
    ++n;
  }

  std::ofstream out(argv[2], std::ios::binary);
  out << "// Generated by qv_lexicon_table from the English lexical database; do not edit.\n"
         "#include <cstddef>\n#include <cstdint>\n\nnamespace qv::ask::lexicon_data {\n\n";
  out << "extern const std::size_t kWordCount = " << n << ";\n";
  out << "extern const std::size_t kBlockSize = " << kBlock << ";\n";
  out << "extern const std::size_t kBlockCount = " << blocks.size() << ";\n";
  out << "extern const std::size_t kEntryBytes = " << entries.size() << ";\n";
  out << "extern const std::size_t kPaletteSize = " << palette.size() << ";\n";
  out << "extern const std::uint32_t kPalette[] = {";
  for (std::size_t i = 0; i < palette.size(); ++i) out << (i % 12 == 0 ? "\n  " : " ") << palette[i] << ",";
  out << "\n};\n";
  out << "extern const std::uint32_t kBlocks[] = {";
  for (std::size_t i = 0; i < blocks.size(); ++i) out << (i % 12 == 0 ? "\n  " : " ") << blocks[i] << ",";
  out << "\n};\n";
  // One string literal compiles far faster than an array of numbers; octal escapes never run on.
  out << "extern const char kEntries[] =";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i % 96 == 0) out << "\n  \"";
    const auto c = static_cast<unsigned char>(entries[i]);
    if (c >= 'a' && c <= 'z') {
      out << static_cast<char>(c);
    } else {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out << octal;
    }
    if (i % 96 == 95 || i + 1 == entries.size()) out << "\"";
  }
  out << ";\n\n}  // namespace qv::ask::lexicon_data\n";
  return out ? 0 : 1;
}
