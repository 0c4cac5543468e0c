// json_parse's reading of long strings from the original text, against the plain reading through
// nlohmann's lexer: the same value for every accepted text, the same fault message, line and column
// for every refused one, over a table of the texts where the two could part and generated texts.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "json/json.hpp"
#include "json/json_parse_detail.hpp"

namespace qv::json {
namespace {

using namespace std::string_literals;

constexpr std::size_t kNoCut = std::numeric_limits<std::size_t>::max();

// Compares the reading that cuts strings of at least `shortest_cut` bytes with the plain one;
// returns whether the cut reading's result came from the copy.
bool read_alike(const std::string& text, std::size_t shortest_cut) {
  const detail::CutReading plain = detail::json_parse_cutting(text, kNoCut);
  EXPECT_FALSE(plain.read_cut_copy);
  const detail::CutReading cut = detail::json_parse_cutting(text, shortest_cut);
  EXPECT_EQ(cut.result.has_value(), plain.result.has_value());
  if (cut.result.has_value() && plain.result.has_value()) {
    EXPECT_TRUE(*cut.result == *plain.result) << json_write(*cut.result).substr(0, 200);
  } else if (!cut.result.has_value() && !plain.result.has_value()) {
    EXPECT_EQ(cut.result.error().message, plain.result.error().message);
    EXPECT_EQ(cut.result.error().line, plain.result.error().line);
    EXPECT_EQ(cut.result.error().column, plain.result.error().column);
  }
  return cut.read_cut_copy;
}

// 5,000 bytes of decimals as the desktop writes a vector: every byte one the lexer copies as it is.
std::string long_text() {
  std::string text;
  for (int i = 0; text.size() < 5000; ++i) text += (i % 2 ? "-" : "") + std::to_string(1.25 * i + 0.125) + ", ";
  return text;
}

std::string nested(std::size_t depth, const std::string& inner) {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

struct CutCase {
  const char* name;
  std::string text;
  bool accepted;
  bool cut;  // whether json_parse reads it from the copy
};

TEST(JsonParseCut, LongStringsReadAsThePlainReadingReadsThem) {
  const std::string L = long_text();
  const std::string q = "\"" + L + "\"";
  const CutCase cases[] = {
      {"two long strings in a request", R"({"key":"vector_addition","inputs":{"u":)" + q + R"(,"v":)" + q + "}}", true,
       true},
      {"a long string alone", q, true, true},
      {"a long string as a key", "{" + q + ":1,\"k\":" + q + "," + q + ":[" + q + "]}", true, true},
      {"long strings in nested arrays and objects", R"([[{"a":[)" + q + R"(,{"b":)" + q + R"(}]}],[],)" + q + "]",
       true, true},
      {"numbers keep their text beside long strings", "[" + q + ",-0,2.50E-03," + q + ",12345678901234567890123,1e5," +
                                                          q + ",-9223372036854775809]",
       true, true},
      {"a number past the double range beside a long string", "[" + q + ",1e400,-0," + q + "]", true, false},
      {"DEL is copied as it is", "[\"" + L + "\x7F" + L + "\"]", true, true},
      {"a short escape in a long string", "[\"" + L + "\\n" + L + "\"," + q + "]", true, true},
      {"an escaped quote and backslash in a long string", "[\"" + L + "\\\"" + L + "\\\\\"]", true, false},
      {"\\u escapes in a long string", "[\"" + L + "\\u0041\\u00e9\\uD83D\\uDE00" + L + "\"]", true, false},
      {"UTF-8 in a long string", "[\"" + L + "h\u00e9llo \u20ac \U0001D11E" + L + "\"]", true, false},
      {"a byte order mark before a long string", "\xEF\xBB\xBF" + q, true, true},
      {"512 levels around long strings", nested(512, q + "," + q), true, true},
      {"a string of exactly the shortest cut", "[\"" + std::string(4096, 'x') + "\"]", true, true},
      {"a string one short of it", "[\"" + std::string(4095, 'x') + "\"]", true, false},
      {"513 levels around long strings", nested(513, q + "," + q), false, false},
      {"513 levels after a long string", "[" + q + "," + nested(512, "") + "]", false, false},
      {"a raw tab in a long string", "[\"" + L + "\t" + L + "\"]", false, false},
      {"a raw newline in a long string", "[" + q + ",\n\"" + L + "\n\"]", false, false},
      {"a NUL byte in a long string", "[\"" + L + "\0"s + L + "\"]", false, false},
      {"a NUL byte after a long string", "[" + q + ",\0 1]"s, false, false},
      {"a NUL byte after the document", "[" + q + "]\0"s, false, false},
      {"invalid UTF-8 in a long string", "[\"" + L + "\xC3(" + L + "\"]", false, false},
      {"an unknown escape in a long string", "[\"" + L + "\\x" + L + "\"]", false, false},
      {"an unterminated long string", "[\n" + q + ",\n\"" + L, false, false},
      {"an unterminated long key", "{\"" + L, false, false},
      {"a long string ended by a backslash", "[\"" + L + "\\", false, false},
      {"trailing characters after a long string", q + "\n x", false, false},
      {"two long strings at the top", q + " " + q, false, false},
      {"a missing comma after a long string", "[" + q + " 1]", false, false},
      {"a missing colon after a long key", "{" + q + " 1}", false, false},
      {"a long string where a key belongs", "{\"a\":1 " + q + ":2}", false, false},
      {"a comma before the closing bracket", "[" + q + ",\n]", false, false},
      {"a misspelt literal after a long string", "[" + q + ",tru]", false, false},
      {"a stray character after long strings", "{\"\u00e9\":" + q + ",\n \"\u00e9\": @" + q + "}", false, false},
      {"a fault after a number past the double range", "[" + q + ",1e400,\n]", false, false},
      {"a broken byte order mark", "\xEF\xBBx" + q, false, false},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_parse(c.text).has_value(), c.accepted);
    EXPECT_EQ(read_alike(c.text, 4096), c.cut);
    read_alike(c.text, 1);
  }
}

// Documents of a few short strings, numbers, literals and containers, often broken by one byte
// put in, taken out or cut off, read with every string cut that can be: whatever the lexer or the
// parser does at a fault, a cut may not change it.
class Documents {
 public:
  explicit Documents(std::uint64_t seed) : random_(seed) {}

  std::string next() {
    std::string text = pick(4) == 0 ? "\xEF\xBB\xBF" : "";
    value(text, 0);
    if (pick(3) == 0) break_one_byte(text);
    return text;
  }

 private:
  std::size_t pick(std::size_t n) { return random_() % n; }

  void string(std::string& text) {
    static const char* const kAsIs[] = {"12.5, ", "-3", "abc", " ", "\x7F", "[1,2]", "{}:"};
    static const char* const kOthers[] = {"\\n",     "\\\"", "\\\\", "\\u0041", "\\uD83D\\uDE00",
                                          "\u00e9", "\u20ac", "\t",  "\xC3"};
    text += '"';
    for (std::size_t n = pick(6); n > 0; --n) {
      text += pick(6) > 0 ? kAsIs[pick(std::size(kAsIs))] : kOthers[pick(std::size(kOthers))];
    }
    text += '"';
  }

  void value(std::string& text, int depth) {
    static const char* const kScalars[] = {"-0", "1e400", "2.50E-03", "12345678901234567890123", "7", "true",
                                           "null", "false"};
    const std::size_t kind = depth > 4 ? pick(2) : depth == 0 ? 2 + pick(2) : pick(4);
    if (kind == 0) {
      string(text);
    } else if (kind == 1) {
      text += kScalars[pick(std::size(kScalars))];
    } else {
      const bool object = kind == 3;
      text += object ? '{' : '[';
      for (std::size_t n = pick(4), k = 0; k < n; ++k) {
        if (k > 0) text += pick(2) ? "," : ", ";
        if (object) {
          string(text);
          text += ':';
        }
        value(text, depth + 1);
      }
      text += object ? '}' : ']';
    }
  }

  void break_one_byte(std::string& text) {
    static const char kBytes[] = {'"', '\\', ',', ':', '[', ']', '{', '}', ' ', '\n', '\0', 'x', '1', '\xE9'};
    const std::size_t at = pick(text.size() + 1);
    switch (pick(3)) {
      case 0:
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), kBytes[pick(std::size(kBytes))]);
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      default:
        text.resize(at);
    }
  }

  std::mt19937_64 random_;
};

TEST(JsonParseCut, GeneratedDocumentsReadAlike) {
  Documents documents(0x5eed);
  int cut = 0;
  int refused = 0;
  constexpr int kDocuments = 4000;
  for (int k = 0; k < kDocuments; ++k) {
    const std::string text = documents.next();
    SCOPED_TRACE(testing::Message() << "document " << k << ": " << text);
    if (read_alike(text, 1)) ++cut;
    if (!json_parse(text)) ++refused;
    if (testing::Test::HasFailure()) return;
  }
  // Neither reading is left untried: about a fifth are read from the copy, two fifths refused.
  EXPECT_GT(cut, kDocuments / 8);
  EXPECT_GT(refused, kDocuments / 8);
}

}  // namespace
}  // namespace qv::json
