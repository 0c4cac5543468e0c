// A question typed all in lower case: its symbols and abbreviations read as the capabilities write
// them. The pack's capital words are gathered once, with the question index; a question with a
// capital anywhere is passed over at its first capital.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "ask/lexicon.hpp"
#include "ask/role_table.hpp"
#include "ask/spelling.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace capitals {
namespace {

bool sentence_sign(const Token& t) { return t.is_symbol(".") || t.is_symbol("?") || t.is_symbol("!") || t.is_symbol(":"); }

std::size_t capitals_in(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return c >= 'A' && c <= 'Z'; }));
}

// A symbol, an abbreviation or a name of two as a text writes it: "A", "Ax", "LU", "SVD", "RREF",
// "Gauss-Seidel"; not a name of one ("Cholesky") nor a word set in capitals for emphasis
// ("ORIGINAL"); a sentence's first word only with two capitals ("LU decomposition ...", not the
// article "A").
bool capital_symbol(std::span<const Token> tokens, std::size_t i) {
  constexpr std::size_t kLongestAbbreviation = 4;
  const std::string& text = tokens[i].text;
  const std::size_t capitals = capitals_in(text);
  const bool joined = text.find('-') != std::string::npos;
  if (capitals == 0 || (text.size() > 2 && capitals < 2) || (!joined && text.size() > kLongestAbbreviation)) return false;
  const bool opens = i == 0 || sentence_sign(tokens[i - 1]);
  return !opens || capitals >= 2;
}

// The type of the value written at k ("[[...]]" or rows between ";" a matrix, another list a
// vector, a number a number), a sign before it passed over; empty for anything else.
std::string_view value_type(std::span<const Token> tokens, std::size_t k) {
  if (k < tokens.size() && (tokens[k].is_symbol("-") || tokens[k].is_symbol("+"))) ++k;
  if (k >= tokens.size()) return {};
  const Token& t = tokens[k];
  if (t.kind == TokenKind::Number) return "number";
  if (t.kind != TokenKind::Group) return {};
  return t.text.starts_with("[[") || t.text.find(';') != std::string::npos ? "matrix" : "vector";
}

bool type_fits(std::string_view declared, std::string_view written) {
  return declared == written || (written == "number" && declared == "integer");
}

// The symbol a name bound to a value at i stands for, or none: one symbol of the value's type
// that differs from the name only in case, and none of that type written as the name is.
std::optional<std::string> bound_symbol(const CapitalWords& capitals, std::span<const Token> tokens, std::size_t i) {
  if (i + 1 >= tokens.size()) return std::nullopt;
  const bool let = i > 0 && tokens[i - 1].lower == "let";
  const bool binds = tokens[i + 1].is_symbol("=") || tokens[i + 1].is_symbol(":") || (let && tokens[i + 1].lower == "be");
  if (!binds) return std::nullopt;
  std::size_t at = i + 2;
  while (tokens[i + 1].lower == "be" && at < tokens.size() && tokens[at].is_word() && is_operand_lead(tokens[at].lower)) ++at;
  const std::string_view type = value_type(tokens, at);
  const auto found = capitals.symbols.find(tokens[i].lower);
  if (type.empty() || found == capitals.symbols.end()) return std::nullopt;
  std::optional<std::string> symbol;
  for (const auto& [written, declared] : found->second) {
    if (!type_fits(declared, type)) continue;
    if (written == tokens[i].lower || (symbol && *symbol != written)) return std::nullopt;
    symbol = written;
  }
  return symbol;
}

// "a" as the article: before a word the lexicon gives as a noun or an adjective, or a kind word
// ("a matrix", "a positive definite factor"), and not right after a kind word ("the matrix a").
bool article_at(std::span<const Token> tokens, std::size_t i) {
  if (i > 0 && tokens[i - 1].is_word() && is_kind_word(tokens[i - 1].lower)) return false;
  if (i + 1 >= tokens.size() || !tokens[i + 1].is_word()) return false;
  const std::string& next = tokens[i + 1].lower;
  if (is_kind_word(next)) return true;
  if (word_in_class(next, WordClass::StopWord) || word_in_class(next, WordClass::Function)) return false;
  const LexiconEntry entry = lexicon_word(next);
  return entry.noun() || entry.adjective();
}

}  // namespace
}  // namespace capitals

CapitalWords capital_words_build(const pack::Pack& pack, std::span<const CapabilityEntry> entries) {
  using namespace capitals;
  CapitalWords built;
  WordSet lower;
  std::unordered_map<std::string, std::string, WordHash, std::equal_to<>> written;  // empty where two
  const auto read = [&](std::span<const Token> tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      if (!t.is_word()) continue;
      if (t.text == t.lower) {
        lower.insert(t.lower);
      } else if (capital_symbol(tokens, i)) {
        const auto [at, added] = written.emplace(t.lower, t.text);
        if (!added && at->second != t.text) at->second.clear();
      }
    }
  };
  for (const CapabilityEntry& entry : entries) {
    read(tokenize(entry.name));
    for (const std::string& text : entry.texts) read(tokenize(text));
    for (const Tokens& writing : entry.writings) read(writing);
  }
  for (const auto& [word, text] : written)
    if (!text.empty() && !word_set_contains(lower, word)) built.words.emplace(word, text);
  for (const pack::Procedure& procedure : pack.procedures)
    for (const pack::InputDecl& input : procedure.inputs)
      built.symbols[unicode::unicode_to_lower(input.symbol)].emplace_back(input.symbol, input.type);
  for (const pack::Relation& relation : pack.relations)
    for (const pack::RelationSymbol& symbol : relation.symbols)
      built.symbols[unicode::unicode_to_lower(symbol.name)].emplace_back(symbol.name, "number");
  return built;
}

Tokens with_capitals(const QuestionIndex& index, Tokens tokens) {
  using namespace capitals;
  if (std::ranges::any_of(tokens, [](const Token& t) { return capitals_in(t.text) > 0; })) return tokens;
  std::unordered_map<std::string, std::string, WordHash, std::equal_to<>> bound;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].is_word())
      if (auto symbol = bound_symbol(index.capitals, tokens, i)) bound.emplace(tokens[i].lower, std::move(*symbol));
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!t.is_word()) continue;
    if (const auto symbol = bound.find(t.lower); symbol != bound.end()) {
      if (t.lower != "a" || !article_at(tokens, i)) t.text = symbol->second;
    } else if (const auto word = index.capitals.words.find(t.lower); word != index.capitals.words.end()) {
      t.text = word->second;
    }
  }
  return tokens;
}

}  // namespace qv::ask
