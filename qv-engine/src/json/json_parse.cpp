// json_parse: nlohmann-json's SAX parser drives a builder of JsonValue; this file adds what that
// parser does not give: every number's own text (numbers beyond the double range included), a
// depth limit, short fault descriptions with a line and column, and a reading of long strings
// that does not go through nlohmann's lexer byte by byte (exact: see json_parse).
//
// Sections: token scanning over the original text; the survey and the cut strings; the SAX
// builder; fault descriptions; json_parse.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/json.hpp"
#include "json/json_parse_detail.hpp"
#include "json/string_bytes.hpp"

namespace qv::json {

namespace {

// Deep enough for every document the system reads (the deepest nest a few levels), shallow enough
// that the recursive copy of a parsed value stays far from the stack limit.
constexpr std::size_t kMaxDepth = 512;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ---- Token scanning -----------------------------------------------------------------------------
// nlohmann hands over integers as binary values (losing the sign of "-0") and floats as text with
// the current locale's decimal point, and reports a fault by the byte offset just past where it stopped.
// The scanner below re-reads the text to recover number texts and token starts. Where its answer
// must be exact it is run only over a stretch that nlohmann has read without fault, where its
// simple rules find exactly nlohmann's tokens; the survey runs before the reading, and its answers
// either cost no more than a reservation when wrong or are confirmed by the reading (see json_parse).

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the number at text[pos], read greedily by the JSON grammar as nlohmann's lexer reads
// it; 0 when the grammar breaks off before a number is complete ("-", "1.", "1e+").
std::size_t number_length(std::string_view text, std::size_t pos) {
  std::size_t i = pos;
  const auto digits = [&] {
    const std::size_t first = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i > first;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return 0;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return 0;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return 0;
  }
  return i - pos;
}

// The walker below has to find where every string ends, and whether nlohmann's lexer would copy
// all of it as it is (see string_bytes.hpp).
using detail::next_not_copied;

struct StringExtent {
  std::size_t end;  // one past the closing quote; text.size() when unterminated
  bool as_is;       // terminated, and every byte inside is one the lexer copies as it is
};

// Kept out of line so that TokenWalker::next, which the builder calls for every number, stays small
// enough to be inlined into its callers.
[[gnu::noinline]] StringExtent string_extent(std::string_view text, std::size_t open) {
  bool as_is = true;
  std::size_t i = open + 1;
  while (true) {
    i = next_not_copied(text, i);
    if (i == text.size()) return StringExtent{text.size(), false};
    if (text[i] == '"') return StringExtent{i + 1, as_is};
    as_is = false;
    i += text[i] == '\\' ? 2 : 1;  // the escaped character, whatever it is, cannot end the string
  }
}

struct Token {
  std::size_t start;
  std::size_t end;
};

class TokenWalker {
 public:
  explicit TokenWalker(std::string_view text)
      : text_(text), pos_(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0) {}

  // The next token, or the empty token at text.size() once the text is used up.
  Token next() {
    while (pos_ < text_.size() && is_white_space(text_[pos_])) ++pos_;
    const std::size_t start = pos_;
    if (start == text_.size()) return Token{start, start};
    const char c = text_[start];
    std::size_t end = start + 1;
    if (c == '"') {
      const StringExtent extent = string_extent(text_, start);
      end = extent.end;
      string_as_is_ = extent.as_is;
    } else if (c == '-' || is_digit(c)) {
      end = start + std::max<std::size_t>(1, number_length(text_, start));
    } else if (c == 't' || c == 'n' || c == 'f') {
      end = std::min(text_.size(), start + (c == 'f' ? 5 : 4));
    }
    pos_ = end;
    return Token{start, end};
  }

  // Whether the last token, a string, is terminated and holds only bytes the lexer copies as they are.
  bool string_as_is() const { return string_as_is_; }

 private:
  static bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  std::string_view text_;
  std::size_t pos_;
  bool string_as_is_ = false;
};

bool opens(char c) { return c == '[' || c == '{'; }
bool closes(char c) { return c == ']' || c == '}'; }

// Start of the token holding byte offset k, or text.size() when no token does.
std::size_t token_start_holding(std::string_view text, std::size_t k) {
  TokenWalker walker(text);
  for (Token token = walker.next(); token.start < text.size(); token = walker.next()) {
    if (token.end > k) return token.start;
  }
  return text.size();
}

// Start of the first token after the document's one complete top-level value.
std::size_t trailing_start(std::string_view text) {
  TokenWalker walker(text);
  std::size_t depth = 0;
  for (Token token = walker.next(); token.start < text.size(); token = walker.next()) {
    const char c = text[token.start];
    if (opens(c)) ++depth;
    if (closes(c)) --depth;
    if (depth == 0) return walker.next().start;
  }
  return text.size();
}

// Start of the bracket that opens level kMaxDepth + 1.
std::size_t too_deep_start(std::string_view text) {
  TokenWalker walker(text);
  std::size_t depth = 0;
  for (Token token = walker.next(); token.start < text.size(); token = walker.next()) {
    const char c = text[token.start];
    if (opens(c) && ++depth > kMaxDepth) return token.start;
    if (closes(c)) --depth;
  }
  return text.size();
}

// nlohmann refuses a number outside the double range ("1e400") as a fault, yet such a number is
// valid JSON and keeps its text here. For the second reading, every complete number of three or
// more characters becomes "0e00…" of the same length: still a number, finite, and at the same
// offsets, so nlohmann sees the same tokens and faults; the builder takes the texts from the
// original anyway.
std::string with_finite_numbers(std::string_view text) {
  std::string copy(text);
  TokenWalker walker(text);
  for (Token token = walker.next(); token.start < text.size(); token = walker.next()) {
    const std::size_t length = token.end - token.start;
    if (length < 3 || number_length(text, token.start) != length) continue;
    copy.replace(token.start, length, length, '0');
    copy[token.start + 1] = 'e';
  }
  return copy;
}

// ---- The SAX builder ----------------------------------------------------------------------------

struct NlohmannFault {
  int id;           // nlohmann's exception id: 101 for syntax, 406 for a number out of range
  std::size_t end;  // bytes read when the fault was found
  std::string what;
};

// ---- The survey and the cut strings ------------------------------------------------------------

// A string read from the original text instead of through nlohmann's lexer: the ordinal-th string
// token of the text (keys and values alike, in written order), its bytes between the quotes at
// [start, end).
struct CutString {
  std::size_t ordinal;
  std::size_t start;
  std::size_t end;
};

// What one walk over the text tells the reading before it starts.
// sizes: the number of items or members of each array and object, in the order they open: the
// values at an array's own level, half the keys and values at an object's. The builder reserves
// every container at its final size, so a list of four million numbers is written once into memory
// it keeps, instead of being moved through twenty-odd doublings that touch twice its memory and
// cost more than the reading itself. Over a text that nlohmann goes on to refuse a count may be
// off, which costs a reservation left unused, never larger than a valid text of the same length
// would fill: only tokens are counted, never separators.
// cuts: the strings of at least shortest_cut bytes that the lexer would copy as they are.
// The walk stops where the nesting passes kMaxDepth, as the builder does.
struct Survey {
  std::vector<std::size_t> sizes;
  std::vector<CutString> cuts;
};

Survey survey(std::string_view text, std::size_t shortest_cut) {
  struct OpenContainer {
    std::size_t index;  // into sizes
    bool is_object;
  };
  Survey found;
  std::vector<std::size_t>& sizes = found.sizes;
  std::vector<OpenContainer> open;
  std::size_t strings = 0;
  TokenWalker walker(text);
  for (Token token = walker.next(); token.start < text.size(); token = walker.next()) {
    const char c = text[token.start];
    if (closes(c)) {
      if (open.empty()) break;
      if (open.back().is_object) sizes[open.back().index] = (sizes[open.back().index] + 1) / 2;
      open.pop_back();
      continue;
    }
    if (c == ',' || c == ':') continue;
    if (!open.empty()) ++sizes[open.back().index];
    if (c == '"') {
      if (walker.string_as_is() && token.end - token.start - 2 >= shortest_cut) {
        found.cuts.push_back(CutString{strings, token.start + 1, token.end - 1});
      }
      ++strings;
    }
    if (opens(c)) {
      if (open.size() == kMaxDepth) break;
      open.push_back(OpenContainer{sizes.size(), c == '{'});
      sizes.push_back(0);
    }
  }
  return found;
}

// The text with every cut string left empty ("").
std::string without_cut_strings(std::string_view text, std::span<const CutString> cuts) {
  std::size_t kept = text.size();
  for (const CutString& cut : cuts) kept -= cut.end - cut.start;
  std::string copy;
  copy.reserve(kept);
  std::size_t from = 0;
  for (const CutString& cut : cuts) {
    copy.append(text.substr(from, cut.start - from));
    from = cut.end;
  }
  copy.append(text.substr(from));
  return copy;
}

// Containers under construction sit on a stack as the vectors they will hold, each reserved at
// the size the survey counted, and become a JsonValue when they close. A key opens its member
// with a null value, which the member's value then replaces. Number texts come from `numbers`,
// the text nlohmann reads or one with the same tokens where it reads numbers; a cut string's text
// comes from `original`, where nlohmann reads an empty string in its place.
class Builder {
 public:
  Builder(std::string_view numbers, std::span<const std::size_t> sizes, std::string_view original,
          std::span<const CutString> cuts)
      : numbers_(numbers), numbers_text_(numbers), sizes_(sizes), original_(original), cuts_(cuts) {}

  bool null() { return add(JsonValue()); }
  bool boolean(bool value) { return add(JsonValue::boolean(value)); }
  bool number_integer(std::int64_t value) { return add_integer(value); }
  bool number_unsigned(std::uint64_t value) { return add_integer(value); }
  bool number_float(double, const std::string&) { return add(JsonValue::number(next_number())); }
  bool string(std::string& text) { return add(JsonValue::string(next_string(text))); }
  bool binary(nlohmann::json::binary_t&) { return false; }  // only binary formats produce these
  bool start_object(std::size_t) { return open(false); }
  bool key(std::string& key) {
    open_.back().members.push_back(JsonMember{next_string(key), JsonValue()});
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(true); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t end, const std::string&, const nlohmann::detail::exception& ex) {
    fault_ = NlohmannFault{ex.id, end, ex.what()};
    return false;
  }

  JsonValue take_root() { return std::move(root_); }
  bool too_deep() const { return too_deep_; }
  const std::optional<NlohmannFault>& fault() const { return fault_; }

 private:
  struct Open {
    bool is_array;
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;
  };

  // The string nlohmann has just read, or the cut string it stands for.
  std::string next_string(std::string& read) {
    const std::size_t ordinal = strings_++;
    if (next_cut_ == cuts_.size() || cuts_[next_cut_].ordinal != ordinal) return std::move(read);
    assert(read.empty());
    const CutString& cut = cuts_[next_cut_++];
    return std::string(original_.substr(cut.start, cut.end - cut.start));
  }

  // The number nlohmann has just read, as written in the original text.
  std::string_view next_number() {
    for (Token token = numbers_.next(); token.start < numbers_text_.size(); token = numbers_.next()) {
      const char c = numbers_text_[token.start];
      if (c == '-' || is_digit(c)) return numbers_text_.substr(token.start, token.end - token.start);
    }
    assert(false && "nlohmann reported a number the text does not hold");
    return "0";
  }

  // An integer token's text is its decimal value's, except that "-0" keeps its sign.
  template <class Integer>
  bool add_integer([[maybe_unused]] Integer value) {
    const std::string_view text = next_number();
    assert(text == std::to_string(value) || (value == 0 && text == "-0"));
    return add(JsonValue::number(text));
  }

  bool add(JsonValue value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Open& parent = open_.back();
    if (parent.is_array) {
      parent.items.push_back(std::move(value));
    } else {
      parent.members.back().value = std::move(value);
    }
    return true;
  }

  bool open(bool is_array) {
    if (open_.size() == kMaxDepth) {
      too_deep_ = true;
      return false;
    }
    const std::size_t size = next_size_ < sizes_.size() ? sizes_[next_size_] : 0;
    ++next_size_;
    Open& container = open_.emplace_back(Open{is_array, {}, {}});
    if (is_array) {
      container.items.reserve(size);
    } else {
      container.members.reserve(size);
    }
    return true;
  }

  bool close() {
    Open done = std::move(open_.back());
    open_.pop_back();
    return add(done.is_array ? JsonValue::array(std::move(done.items)) : JsonValue::object(std::move(done.members)));
  }

  TokenWalker numbers_;
  std::string_view numbers_text_;
  std::span<const std::size_t> sizes_;
  std::size_t next_size_ = 0;
  std::string_view original_;
  std::span<const CutString> cuts_;
  std::size_t next_cut_ = 0;
  std::size_t strings_ = 0;
  JsonValue root_;
  std::vector<Open> open_;
  bool too_deep_ = false;
  std::optional<NlohmannFault> fault_;
};

// ---- Fault descriptions ---------------------------------------------------------------------------

struct Wording {
  std::string_view nlohmann_text;
  std::string_view description;
};

// The wordings matched below are nlohmann 3.11's; the fault tests fail should a new version reword
// them. The lexer's faults, by the start of nlohmann's wording; the first match wins.
constexpr Wording kLexerFaults[] = {
    {"invalid string: missing closing quote", "unterminated string"},
    {"invalid string: control character", "unescaped control character in string"},
    {"invalid string: ill-formed UTF-8 byte", "invalid UTF-8"},
    {"invalid string: '\\u' must be followed by 4 hex digits", "invalid \\u escape"},
    {"invalid string: surrogate", "unpaired surrogate in \\u escape"},
    {"invalid string: forbidden character after backslash", "invalid escape in string"},
    {"invalid string", "invalid string"},
    {"invalid number", "invalid number"},
    {"invalid literal", "invalid literal"},
    {"invalid BOM", "invalid byte order mark"},
};

// A well-formed token in the wrong place, by what the parser was reading ("while parsing <it>").
constexpr Wording kParserFaults[] = {
    {"value", "expected value"},
    {"object key", "expected object key"},
    {"object separator", "expected ':'"},
    {"array", "expected ',' or ']'"},
    {"object", "expected ',' or '}'"},
};

struct Fault {
  std::string_view description;
  std::size_t offset;  // the byte the fault is shown at
};

std::string_view find_wording(std::span<const Wording> table, std::string_view nlohmann_text, bool whole) {
  for (const Wording& wording : table) {
    if (whole ? nlohmann_text == wording.nlohmann_text : nlohmann_text.starts_with(wording.nlohmann_text)) {
      return wording.description;
    }
  }
  return "invalid JSON";
}

// nlohmann's message reads "... syntax error [while parsing <context> ]- <detail>", where the
// detail is either "unexpected <token>[; expected <token>]" for a parser fault or the lexer's own
// message followed by "; last read: '<text>'" (and the expectation, if any).
Fault describe(std::string_view text, const NlohmannFault& fault) {
  const std::string_view what = fault.what;
  const std::size_t last_read = std::min(fault.end, text.size() + 1) - 1;
  const std::size_t syntax = what.find("syntax error ");
  if (syntax == std::string_view::npos) return Fault{"invalid JSON", last_read};
  std::string_view rest = what.substr(syntax + std::string_view("syntax error ").size());
  std::string_view context;
  if (rest.starts_with("while parsing ")) {
    rest.remove_prefix(std::string_view("while parsing ").size());
    context = rest.substr(0, rest.find(" - "));
  }
  const std::size_t dash = rest.find("- ");
  const std::string_view detail = dash == std::string_view::npos ? rest : rest.substr(dash + 2);

  if (detail.ends_with("; expected end of input")) return Fault{"trailing characters", trailing_start(text)};

  if (detail.starts_with("unexpected ")) {
    // nlohmann reads a NUL byte as the end of input; here it is a character out of place.
    const std::size_t start = token_start_holding(text, last_read);
    if (detail.starts_with("unexpected end of input")) {
      return Fault{start < text.size() ? "unexpected character" : "unexpected end of input", start};
    }
    return Fault{find_wording(kParserFaults, context, true), start};
  }

  const std::string_view description = find_wording(kLexerFaults, detail, false);
  if (description == "unterminated string") {
    // The lexer ran into the end of the text; the string's opening quote holds the last byte.
    return Fault{description, token_start_holding(text, text.size() - 1)};
  }
  if (last_read >= text.size()) return Fault{"unexpected end of input", text.size()};
  if (description == "invalid literal") {
    // nlohmann says "invalid literal" also for a character that begins no token at all.
    std::size_t word = last_read;
    while (word > 0 && text[word - 1] >= 'a' && text[word - 1] <= 'z') --word;
    const bool literal = word < last_read && (text[word] == 't' || text[word] == 'f' || text[word] == 'n');
    return Fault{literal ? "invalid literal" : "unexpected character", last_read};
  }
  return Fault{description, last_read};
}

JsonError error_at(std::string_view text, std::string_view description, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  std::size_t column = 1;
  for (std::size_t i = line_start; i < offset; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;  // UTF-8 continuations share a column
  }
  std::string message(description);
  message += " at line " + std::to_string(line) + " column " + std::to_string(column);
  return JsonError{std::move(message), line, column};
}

struct Reading {
  bool accepted;
  JsonValue value;
  bool too_deep;
  std::optional<NlohmannFault> fault;
};

// nlohmann reads `source`; numbers and cuts as for Builder.
Reading read(std::string_view source, std::string_view numbers, std::span<const std::size_t> sizes,
             std::string_view original, std::span<const CutString> cuts) {
  Builder builder(numbers, sizes, original, cuts);
  const bool accepted = nlohmann::json::sax_parse(source.begin(), source.end(), &builder,
                                                  nlohmann::json::input_format_t::json, true, false);
  return Reading{accepted, builder.take_root(), builder.too_deep(), builder.fault()};
}

// ---- json_parse -------------------------------------------------------------------------------
// A large request holds each vector or matrix as one string of megabytes, which nlohmann's lexer
// takes a byte at a time (into its token and into the text it keeps for fault messages), most of
// the time the whole reading costs. So the strings that the lexer would copy as they are are cut
// out of a copy of the text, each leaving "", nlohmann reads the copy, and the builder takes each
// cut string's bytes from the original. When nlohmann accepts the copy, reading the original gives
// the same value: the walker's tokens over the copy are then nlohmann's (see Token scanning), so
// each cut "" is a string token, and over the original the lexer reads, at the same place, a
// string that ends at the same closing quote (the bytes inside hold no quote or backslash) with
// those bytes as its value and leaves the lexer where it left it after the "" of the copy; every
// other token is the same bytes. The parser therefore sees the same tokens, the strings in the same
// order, and the number texts are the same in both texts. When the copy is refused, for a fault,
// for depth or for a NUL byte, the original is read as if there were no cut, so every fault is
// described from the original as before.

// A cut costs a copy of the rest of the text; the lexer's bytes saved pay for it many times over
// from a few thousand on, while the many short documents the desktop reads never hold one.
constexpr std::size_t kShortestCut = 4096;

detail::CutReading parse(std::string_view text, std::size_t shortest_cut) {
  try {
    const Survey found = survey(text, shortest_cut);
    if (!found.cuts.empty()) {
      const std::string copy = without_cut_strings(text, found.cuts);
      Reading reading = read(copy, copy, found.sizes, text, found.cuts);
      if (reading.accepted && copy.find('\0') == std::string::npos) return {std::move(reading.value), true};
    }
    Reading reading = read(text, text, found.sizes, text, {});
    if (!reading.accepted && reading.fault && reading.fault->id == 406) {
      const std::string finite = with_finite_numbers(text);
      reading = read(finite, text, found.sizes, text, {});
    }
    if (reading.too_deep) {
      const std::string description = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
      return {std::unexpected(error_at(text, description, too_deep_start(text))), false};
    }
    if (!reading.accepted) {
      // The builder refuses only for depth, so nlohmann has reported a fault.
      const Fault fault = describe(text, reading.fault.value());
      return {std::unexpected(error_at(text, fault.description, fault.offset)), false};
    }
    // nlohmann stops at a NUL byte outside strings as if the text ended there.
    if (text.find('\0') != std::string_view::npos) {
      return {std::unexpected(error_at(text, "trailing characters", trailing_start(text))), false};
    }
    return {std::move(reading.value), false};
  } catch (const std::bad_alloc&) {
    return {std::unexpected(JsonError{"out of memory", 0, 0}), false};
  } catch (...) {
    return {std::unexpected(JsonError{"unreadable JSON", 0, 0}), false};
  }
}

}  // namespace

bool json_is_number_text(std::string_view text) {
  return !text.empty() && number_length(text, 0) == text.size();
}

std::expected<JsonValue, JsonError> json_parse(std::string_view text) { return parse(text, kShortestCut).result; }

namespace detail {

CutReading json_parse_cutting(std::string_view text, std::size_t shortest_cut) { return parse(text, shortest_cut); }

}  // namespace detail

}  // namespace qv::json
