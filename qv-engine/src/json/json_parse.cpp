// json_parse: one pass over the text that builds JsonValue as it reads (RFC 8259, the byte order
// mark skipped, at most 512 levels deep), numbers kept as written, faults told with the byte each
// is shown at.
//
// Sections: fault descriptions; the lexer (tokens, strings, numbers, literals); the parser and its
// stack of open containers; json_parse.
//
// Where a fault is shown: a token in the wrong place at its first byte; a fault inside a token
// (a string, a number, a literal) at the byte that breaks it, an unterminated string at its
// opening quote; running out of text anywhere is "unexpected end of input" at the end of the
// text. A NUL byte ends the text where a token may start: between tokens it is an unexpected
// character, after the document a trailing one.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "json/json.hpp"
#include "json/json_parse_detail.hpp"
#include "json/string_bytes.hpp"
#include "unicode/unicode.hpp"
#include "unicode/utf8.hpp"

namespace qv::json {

namespace {

// Deep enough for every document the system reads (the deepest nest a few levels), shallow enough
// that the recursive copy of a parsed value stays far from the stack limit.
constexpr std::size_t kMaxDepth = 512;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ---- Fault descriptions -------------------------------------------------------------------------

constexpr std::string_view kEndOfInput = "unexpected end of input";
constexpr std::string_view kUnexpectedCharacter = "unexpected character";
constexpr std::string_view kInvalidLiteral = "invalid literal";

// A fault and the byte offset it is shown at.
struct Fault {
  std::string description;
  std::size_t offset;
};

JsonError error_at(std::string_view text, std::string_view description, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  std::size_t column = 1;
  for (std::size_t i = line_start; i < offset; ++i) {
    if (!unicode::unicode_is_continuation(static_cast<unsigned char>(text[i]))) ++column;  // continuations share a column
  }
  std::string message(description);
  message += " at line " + std::to_string(line) + " column " + std::to_string(column);
  return JsonError{std::move(message), line, column};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Length of the number at text[pos], read greedily by the JSON grammar; 0 when the grammar breaks
// off before a number is complete ("-", "1.", "1e+").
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

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// ---- The lexer and the parser -------------------------------------------------------------------

enum class Token : std::uint8_t {
  BeginArray,
  EndArray,
  BeginObject,
  EndObject,
  NameSeparator,
  ValueSeparator,
  String,      // its text in Reader::string_
  Number,      // its text in Reader::number_
  True,
  False,
  Null,
  EndOfInput,  // the end of the text or a NUL byte
  Fault,       // a fault inside the token, in Reader::fault_
};

// Reads one document. The values of the open containers wait on two stacks shared by all levels,
// items_ for arrays and members_ for objects, which keep their room from one container to the
// next; a container that closes moves its own into a vector of exactly their number, or takes
// the whole stack when they are all it holds.
// kWordScan picks how a string's plain runs are found: eight bytes at a time, or one by one for
// the tests to compare against.
template <bool kWordScan>
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::expected<JsonValue, JsonError> read() {
    if (!read_document()) return std::unexpected(error_at(text_, fault_.description, fault_.offset));
    return std::move(root_);
  }

 private:
  struct Open {
    bool is_object;
    std::size_t first;  // the index of its first item or member on its stack
  };

  // ---- Faults

  // A fault inside a token at `offset`; past the end of the text it is the end of input.
  Token fail(std::string_view description, std::size_t offset) {
    fault_ = offset >= text_.size() ? Fault{std::string(kEndOfInput), text_.size()} : Fault{std::string(description), offset};
    return Token::Fault;
  }

  // A byte that does not continue a literal, or that starts no token: an invalid literal when it
  // follows a word of small letters that starts as a literal does ("tru}", "truex"), otherwise an
  // unexpected character.
  Token fail_literal(std::size_t offset) {
    if (offset >= text_.size()) return fail(kEndOfInput, offset);
    std::size_t word = offset;
    while (word > 0 && text_[word - 1] >= 'a' && text_[word - 1] <= 'z') --word;
    const bool literal = word < offset && (text_[word] == 't' || text_[word] == 'f' || text_[word] == 'n');
    return fail(literal ? kInvalidLiteral : kUnexpectedCharacter, offset);
  }

  // The token just read is not what the parser expected there; a fault inside the token came first.
  bool misplaced(Token token, std::string_view expected) {
    if (token == Token::Fault) return false;
    if (token == Token::EndOfInput) {
      fault_ = token_start_ < text_.size() ? Fault{std::string(kUnexpectedCharacter), token_start_}
                                           : Fault{std::string(kEndOfInput), text_.size()};
    } else {
      fault_ = Fault{std::string(expected), token_start_};
    }
    return false;
  }

  // ---- Tokens

  Token next() {
    std::size_t i = pos_;
    while (i < text_.size() && is_white_space(text_[i])) ++i;
    token_start_ = i;
    if (i == text_.size()) {
      pos_ = i;
      return Token::EndOfInput;
    }
    pos_ = i + 1;
    switch (text_[i]) {
      case '[': return Token::BeginArray;
      case ']': return Token::EndArray;
      case '{': return Token::BeginObject;
      case '}': return Token::EndObject;
      case ':': return Token::NameSeparator;
      case ',': return Token::ValueSeparator;
      case '"': return read_string(i);
      case 't': return read_literal(i, "true", Token::True);
      case 'f': return read_literal(i, "false", Token::False);
      case 'n': return read_literal(i, "null", Token::Null);
      case '\0': return Token::EndOfInput;
      default:
        if (text_[i] == '-' || is_digit(text_[i])) return read_number(i);
        return fail_literal(i);
    }
  }

  Token read_literal(std::size_t start, std::string_view literal, Token token) {
    for (std::size_t k = 1; k < literal.size(); ++k) {
      if (start + k >= text_.size() || text_[start + k] != literal[k]) return fail_literal(start + k);
    }
    pos_ = start + literal.size();
    return token;
  }

  Token read_number(std::size_t start) {
    const std::size_t size = text_.size();
    std::size_t i = start;
    const auto digit_at = [&](std::size_t k) { return k < size && is_digit(text_[k]); };
    if (text_[i] == '-') {
      ++i;
      if (!digit_at(i)) return fail("invalid number", i);
    }
    if (text_[i] == '0') {
      ++i;
    } else {
      while (digit_at(i)) ++i;
    }
    if (i < size && text_[i] == '.') {
      ++i;
      if (!digit_at(i)) return fail("invalid number", i);
      while (digit_at(i)) ++i;
    }
    if (i < size && (text_[i] == 'e' || text_[i] == 'E')) {
      ++i;
      if (i < size && (text_[i] == '+' || text_[i] == '-')) ++i;
      if (!digit_at(i)) return fail("invalid number", i);
      while (digit_at(i)) ++i;
    }
    number_ = text_.substr(start, i - start);
    pos_ = i;
    return Token::Number;
  }

  std::size_t next_not_copied(std::size_t from) const {
    if constexpr (kWordScan) {
      return detail::next_not_copied(text_, from);
    } else {
      return detail::next_not_copied_bytewise(text_, from);
    }
  }

  // The string whose opening quote is at `open`, into string_. Its plain runs are appended whole;
  // a string with none but one run (the usual case, and the megabytes of a large request's vector)
  // is made from the text at once.
  Token read_string(std::size_t open) {
    const std::size_t size = text_.size();
    std::size_t i = open + 1;
    std::size_t stop = next_not_copied(i);
    if (stop < size && text_[stop] == '"') {
      string_.assign(text_.data() + i, stop - i);
      pos_ = stop + 1;
      return Token::String;
    }
    string_.clear();
    while (true) {
      string_.append(text_.data() + i, stop - i);
      if (stop == size) {
        fault_ = Fault{"unterminated string", open};
        return Token::Fault;
      }
      const auto c = static_cast<unsigned char>(text_[stop]);
      if (c == '"') {
        pos_ = stop + 1;
        return Token::String;
      }
      if (c == '\\') {
        const Token escape = read_escape(stop, i);
        if (escape == Token::Fault) return escape;
      } else if (c < 0x20) {
        return fail("unescaped control character in string", stop);
      } else {
        const unicode::Utf8Lead lead = unicode::unicode_utf8_lead(c);
        if (lead.count == 0) return fail("invalid UTF-8", stop);
        for (std::size_t k = 1; k <= lead.count; ++k) {
          const std::size_t at = stop + k;
          if (at >= size) return fail(kEndOfInput, at);
          const auto byte = static_cast<unsigned char>(text_[at]);
          const bool in_range = k == 1 ? byte >= lead.low && byte <= lead.high : byte >= 0x80 && byte <= 0xBF;
          if (!in_range) return fail("invalid UTF-8", at);
        }
        string_.append(text_.data() + stop, lead.count + 1);
        i = stop + lead.count + 1;
      }
      stop = next_not_copied(i);
    }
  }

  // The four hex digits after the "\u" at `at`; -1 after a fault.
  int read_hex4(std::size_t at) {
    int value = 0;
    for (std::size_t k = 2; k < 6; ++k) {
      const int digit = at + k < text_.size() ? hex_value(text_[at + k]) : -1;
      if (digit < 0) {
        fail("invalid \\u escape", at + k);
        return -1;
      }
      value = value * 16 + digit;
    }
    return value;
  }

  // The escape whose backslash is at `at`, appended to string_; `next` becomes the byte after it.
  Token read_escape(std::size_t at, std::size_t& next) {
    if (at + 1 >= text_.size()) return fail(kEndOfInput, at + 1);
    char plain = 0;
    switch (text_[at + 1]) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': return read_unicode_escape(at, next);
      default: return fail("invalid escape in string", at + 1);
    }
    string_ += plain;
    next = at + 2;
    return Token::String;
  }

  // A \u escape, or a pair of them for a code point past U+FFFF: a high surrogate must be followed
  // by a \u escape of a low one, and a low one never comes first; a lone one is shown at the byte
  // where its pair fails, the escape's last digit when the escape itself is the wrong half.
  Token read_unicode_escape(std::size_t at, std::size_t& next) {
    constexpr std::string_view kUnpaired = "unpaired surrogate in \\u escape";
    const int first = read_hex4(at);
    if (first < 0) return Token::Fault;
    auto code_point = static_cast<std::uint32_t>(first);
    next = at + 6;
    if (first >= 0xDC00 && first <= 0xDFFF) return fail(kUnpaired, at + 5);
    if (first >= 0xD800 && first <= 0xDBFF) {
      const std::size_t second_at = at + 6;
      if (second_at >= text_.size() || text_[second_at] != '\\') return fail(kUnpaired, second_at);
      if (second_at + 1 >= text_.size() || text_[second_at + 1] != 'u') return fail(kUnpaired, second_at + 1);
      const int second = read_hex4(second_at);
      if (second < 0) return Token::Fault;
      if (second < 0xDC00 || second > 0xDFFF) return fail(kUnpaired, second_at + 5);
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (static_cast<std::uint32_t>(second) - 0xDC00);
      next = second_at + 6;
    }
    unicode::unicode_append(string_, code_point);
    return Token::String;
  }

  // ---- Values and containers

  // The scalar token just read, as a value.
  JsonValue scalar(Token token) {
    switch (token) {
      case Token::String: return JsonValue::string(std::move(string_));
      case Token::Number: return JsonValue::number(number_);
      case Token::True: return JsonValue::boolean(true);
      case Token::False: return JsonValue::boolean(false);
      default: return JsonValue();
    }
  }

  // A finished value goes to the container open around it, or becomes the document.
  void place(JsonValue value) {
    if (open_.empty()) {
      root_ = std::move(value);
    } else if (open_.back().is_object) {
      members_.back().value = std::move(value);
    } else {
      items_.push_back(std::move(value));
    }
  }

  // The innermost container, closed: its items or members leave the stack for a vector of its own,
  // or take the stack itself when they are all it holds (the one large list of a request).
  template <class T>
  static std::vector<T> take_from(std::vector<T>& stack, std::size_t first) {
    if (first == 0) return std::exchange(stack, {});
    const auto begin = stack.begin() + static_cast<std::ptrdiff_t>(first);
    std::vector<T> taken(std::make_move_iterator(begin), std::make_move_iterator(stack.end()));
    stack.erase(begin, stack.end());
    return taken;
  }

  void close() {
    const Open done = open_.back();
    open_.pop_back();
    if (done.is_object) {
      place(JsonValue::object(take_from(members_, done.first)));
    } else {
      place(JsonValue::array(take_from(items_, done.first)));
    }
  }

  // Opens a container for the bracket just read; false past the depth limit.
  bool open(bool is_object) {
    if (open_.size() == kMaxDepth) {
      fault_ = Fault{"nesting deeper than " + std::to_string(kMaxDepth) + " levels", token_start_};
      return false;
    }
    open_.push_back(Open{is_object, is_object ? members_.size() : items_.size()});
    return true;
  }

  // A member's key, the token just read, and its colon; its value follows.
  bool member_key(Token token) {
    if (token != Token::String) return misplaced(token, "expected object key");
    members_.push_back(JsonMember{std::move(string_), JsonValue()});
    const Token colon = next();
    if (colon != Token::NameSeparator) return misplaced(colon, "expected ':'");
    return true;
  }

  bool read_document() {
    if (text_.starts_with(kByteOrderMark)) {
      pos_ = kByteOrderMark.size();
    } else if (!text_.empty() && text_[0] == kByteOrderMark[0]) {
      // A first byte that only a byte order mark starts: the mark is shown broken where it breaks.
      const std::size_t broken = text_.size() > 1 && text_[1] == kByteOrderMark[1] ? 2 : 1;
      fail("invalid byte order mark", broken);
      return false;
    }
    Token token = next();
    while (true) {
      // token starts a value.
      switch (token) {
        case Token::BeginArray:
          if (!open(false)) return false;
          token = next();
          if (token == Token::EndArray) {
            close();
            break;
          }
          continue;
        case Token::BeginObject:
          if (!open(true)) return false;
          token = next();
          if (token == Token::EndObject) {
            close();
            break;
          }
          if (!member_key(token)) return false;
          token = next();
          continue;
        case Token::String:
        case Token::Number:
        case Token::True:
        case Token::False:
        case Token::Null: place(scalar(token)); break;
        default: return misplaced(token, "expected value");
      }
      // A value is complete: what follows it closes containers, until a separator asks for the
      // next value.
      while (true) {
        if (open_.empty()) {
          while (pos_ < text_.size() && is_white_space(text_[pos_])) ++pos_;
          if (pos_ == text_.size()) return true;
          fault_ = Fault{"trailing characters", pos_};
          return false;
        }
        token = next();
        const bool is_object = open_.back().is_object;
        if (token == Token::ValueSeparator) {
          token = next();
          if (is_object) {
            if (!member_key(token)) return false;
            token = next();
          }
          break;
        }
        if (token == (is_object ? Token::EndObject : Token::EndArray)) {
          close();
          continue;
        }
        return misplaced(token, is_object ? "expected ',' or '}'" : "expected ',' or ']'");
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;          // the byte after the last token
  std::size_t token_start_ = 0;  // the first byte of the last token
  std::string string_;
  std::string_view number_;
  Fault fault_{};
  JsonValue root_;
  std::vector<Open> open_;
  std::vector<JsonValue> items_;
  std::vector<JsonMember> members_;
};

template <bool kWordScan>
std::expected<JsonValue, JsonError> parse(std::string_view text) {
  try {
    return Reader<kWordScan>(text).read();
  } catch (const std::bad_alloc&) {
    return std::unexpected(JsonError{"out of memory", 0, 0});
  } catch (...) {
    return std::unexpected(JsonError{"unreadable JSON", 0, 0});
  }
}

}  // namespace

bool json_is_number_text(std::string_view text) {
  return !text.empty() && number_length(text, 0) == text.size();
}

std::expected<JsonValue, JsonError> json_parse(std::string_view text) { return parse<true>(text); }

namespace detail {

std::expected<JsonValue, JsonError> json_parse_bytewise(std::string_view text) { return parse<false>(text); }

}  // namespace detail

}  // namespace qv::json
