// json_parse's strings read run by run, their stops found eight bytes at a time, against the same
// reading with the stops found one byte at a time: the same value for every accepted text, the
// same fault message, line and column for every refused one, over a table of the texts where the
// two could part, stops at every place in a word, and generated texts.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "json/json.hpp"
#include "json/json_parse_detail.hpp"

namespace qv::json {
namespace json_parse_runs_test {
namespace {

using namespace std::string_literals;

// Compares json_parse with the reading that finds a string's stops one byte at a time.
void read_alike(const std::string& text) {
  const auto bytewise = detail::json_parse_bytewise(text);
  const auto words = json_parse(text);
  EXPECT_EQ(words.has_value(), bytewise.has_value());
  if (words.has_value() && bytewise.has_value()) {
    EXPECT_TRUE(*words == *bytewise) << json_write(*words).substr(0, 200);
  } else if (!words.has_value() && !bytewise.has_value()) {
    EXPECT_EQ(words.error().message, bytewise.error().message);
    EXPECT_EQ(words.error().line, bytewise.error().line);
    EXPECT_EQ(words.error().column, bytewise.error().column);
  }
}

// 5,000 bytes of decimals as the desktop writes a vector: every byte one a string copies as it is.
std::string long_text() {
  std::string text;
  for (int i = 0; text.size() < 5000; ++i) text += (i % 2 ? "-" : "") + std::to_string(1.25 * i + 0.125) + ", ";
  return text;
}

std::string nested(std::size_t depth, const std::string& inner) {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

struct RunCase {
  const char* name;
  std::string text;
  bool accepted;
};

TEST(JsonParseRuns, LongStringsReadAsTheBytewiseReadingReadsThem) {
  const std::string L = long_text();
  const std::string q = "\"" + L + "\"";
  const RunCase cases[] = {
      {"two long strings in a request", R"({"key":"vector_addition","inputs":{"u":)" + q + R"(,"v":)" + q + "}}", true},
      {"a long string alone", q, true},
      {"a long string as a key", "{" + q + ":1,\"k\":" + q + "," + q + ":[" + q + "]}", true},
      {"long strings in nested arrays and objects", R"([[{"a":[)" + q + R"(,{"b":)" + q + R"(}]}],[],)" + q + "]",
       true},
      {"numbers keep their text beside long strings", "[" + q + ",-0,2.50E-03," + q + ",12345678901234567890123,1e5," +
                                                          q + ",-9223372036854775809]",
       true},
      {"a number past the double range beside a long string", "[" + q + ",1e400,-0," + q + "]", true},
      {"DEL is copied as it is", "[\"" + L + "\x7F" + L + "\"]", true},
      {"a short escape in a long string", "[\"" + L + "\\n" + L + "\"," + q + "]", true},
      {"an escaped quote and backslash in a long string", "[\"" + L + "\\\"" + L + "\\\\\"]", true},
      {"\\u escapes in a long string", "[\"" + L + "\\u0041\\u00e9\\uD83D\\uDE00" + L + "\"]", true},
      {"UTF-8 in a long string", "[\"" + L + "h\u00e9llo \u20ac \U0001D11E" + L + "\"]", true},
      {"a byte order mark before a long string", "\xEF\xBB\xBF" + q, true},
      {"512 levels around long strings", nested(512, q + "," + q), true},
      {"a string of 4096 bytes", "[\"" + std::string(4096, 'x') + "\"]", true},
      {"a string of 4095 bytes", "[\"" + std::string(4095, 'x') + "\"]", true},
      {"513 levels around long strings", nested(513, q + "," + q), false},
      {"513 levels after a long string", "[" + q + "," + nested(512, "") + "]", false},
      {"a raw tab in a long string", "[\"" + L + "\t" + L + "\"]", false},
      {"a raw newline in a long string", "[" + q + ",\n\"" + L + "\n\"]", false},
      {"a NUL byte in a long string", "[\"" + L + "\0"s + L + "\"]", false},
      {"a NUL byte after a long string", "[" + q + ",\0 1]"s, false},
      {"a NUL byte after the document", "[" + q + "]\0"s, false},
      {"invalid UTF-8 in a long string", "[\"" + L + "\xC3(" + L + "\"]", false},
      {"an unknown escape in a long string", "[\"" + L + "\\x" + L + "\"]", false},
      {"an unterminated long string", "[\n" + q + ",\n\"" + L, false},
      {"an unterminated long key", "{\"" + L, false},
      {"a long string ended by a backslash", "[\"" + L + "\\", false},
      {"trailing characters after a long string", q + "\n x", false},
      {"two long strings at the top", q + " " + q, false},
      {"a missing comma after a long string", "[" + q + " 1]", false},
      {"a missing colon after a long key", "{" + q + " 1}", false},
      {"a long string where a key belongs", "{\"a\":1 " + q + ":2}", false},
      {"a comma before the closing bracket", "[" + q + ",\n]", false},
      {"a misspelt literal after a long string", "[" + q + ",tru]", false},
      {"a stray character after long strings", "{\"\u00e9\":" + q + ",\n \"\u00e9\": @" + q + "}", false},
      {"a fault after a number past the double range", "[" + q + ",1e400,\n]", false},
      {"a broken byte order mark", "\xEF\xBBx" + q, false},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_parse(c.text).has_value(), c.accepted);
    read_alike(c.text);
  }
}

// Every byte that stops a run, at every place in and after the last words of a string and of the
// text, where the word-at-a-time scan hands over to its byte-by-byte tail.
TEST(JsonParseRuns, StopsAtEveryPlaceInAWord) {
  const std::string stops[] = {"\"", "\\n", "\\u00e9", "\\x", "\t", "\x1f", "\0"s, "\x7f",
                               "\u00e9", "\xC3(", "\xE2\x82", "\xFF", ""};
  for (const std::string& stop : stops) {
    for (std::size_t before = 0; before < 20; ++before) {
      for (std::size_t after = 0; after < 12; ++after) {
        const std::string body = std::string(before, 'a') + stop + std::string(after, 'b');
        SCOPED_TRACE(testing::Message() << "string " << body);
        read_alike("\"" + body + "\"");
        read_alike("[\"" + body);
        read_alike("{\"" + body + "\":" + std::to_string(after) + "}");
        if (testing::Test::HasFailure()) return;
      }
    }
  }
}

// Documents of a few short strings, numbers, literals and containers, often broken by one byte
// put in, taken out or cut off: whatever the lexer or the parser does at a fault, the way a
// string's stops are found may not change it.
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

TEST(JsonParseRuns, GeneratedDocumentsReadAlike) {
  Documents documents(0x5eed);
  int accepted = 0;
  int refused = 0;
  constexpr int kDocuments = 4000;
  for (int k = 0; k < kDocuments; ++k) {
    const std::string text = documents.next();
    SCOPED_TRACE(testing::Message() << "document " << k << ": " << text);
    read_alike(text);
    ++(json_parse(text) ? accepted : refused);
    if (testing::Test::HasFailure()) return;
  }
  // Neither outcome is left untried: about three fifths are accepted, two fifths refused.
  EXPECT_GT(accepted, kDocuments / 8);
  EXPECT_GT(refused, kDocuments / 8);
}

}  // namespace
}  // namespace json_parse_runs_test
}  // namespace qv::json
