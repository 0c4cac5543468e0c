// json_parse: round trips through json_write, the texts numbers keep, escapes read, fault
// descriptions with their positions, the depth limit and large inputs.
#include <string>

#include <gtest/gtest.h>

#include "json/json.hpp"

namespace qv::json {
namespace json_parse_test {
namespace {

using namespace std::string_literals;

// Feeds json_parse texts from tables and checks either the value it returns or the fault it
// reports. The round-trip tests write the parsed value back with json_write, so a mismatch there
// can come from either side; BuildsTheValueItReads compares with a value built in code and so
// leaves the writer out. FaultCase serves both the position table and the nesting limit, and its
// rows hold whole messages. The last two tests build large documents in loops and check a size or
// count before the round trip. The tests share no state and can run in any order.
struct TextCase {
  const char* name;
  std::string input;
  std::string written;  // json_write of the parsed value
};

TEST(JsonParse, WritesBackWhatItRead) {
  const TextCase cases[] = {
      {"numbers keep their written text", R"({"a":1180591620717411303424,"b":0.0,"c":1e-6})",
       R"({"a":1180591620717411303424,"b":0.0,"c":1e-6})"},
      {"members keep written order", R"({"z":1,"a":{"y":2,"b":3},"m":[]})", R"({"z":1,"a":{"y":2,"b":3},"m":[]})"},
      {"duplicate keys are all kept", R"({"a":1,"b":2,"a":3})", R"({"a":1,"b":2,"a":3})"},
      {"negative zeros keep their sign", "[-0,-0.0,0,-0e0]", "[-0,-0.0,0,-0e0]"},
      {"exponent spellings kept", "[1E5,1e+5,2.50E-03,1.0]", "[1E5,1e+5,2.50E-03,1.0]"},
      {"integers at and past the 64-bit limits",
       "[9223372036854775807,-9223372036854775808,18446744073709551615,18446744073709551616,-9223372036854775809]",
       "[9223372036854775807,-9223372036854775808,18446744073709551615,18446744073709551616,-9223372036854775809]"},
      {"numbers past the double range", R"([1e400,-1e999999,1,"1e400",2.5e-3,1e-400])",
       R"([1e400,-1e999999,1,"1e400",2.5e-3,1e-400])"},
      {"number texts held in place and apart", "[1234567890123456789012,12345678901234567890123,-2.2250738585072014e-308]",
       "[1234567890123456789012,12345678901234567890123,-2.2250738585072014e-308]"},
      {"separators and brackets inside strings", R"([",]",{"[,":"{,}"},"\\\",",[1,[2,3],{}],[]])",
       R"([",]",{"[,":"{,}"},"\\\",",[1,[2,3],{}],[]])"},
      {"a lone top-level number", "-0", "-0"},
      {"literals and empty containers", "[null,true,false,[],{},[[]],{\"\":{}}]",
       "[null,true,false,[],{},[[]],{\"\":{}}]"},
      {"white space dropped", " {\n\t\"a\" : [ 1 , 2 ] ,\r\n \"b\" : null } ", R"({"a":[1,2],"b":null})"},
      {"byte order mark skipped", "\xEF\xBB\xBF[1]", "[1]"},
      {"short escapes kept", R"("\"\\\b\f\n\r\t")", R"("\"\\\b\f\n\r\t")"},
      {"other control characters as \\u00XX", R"("\u0000\u0001\u001F\u001f")", R"("\u0000\u0001\u001f\u001f")"},
      {"\\u escapes become raw UTF-8", R"("\u0041\u00e9\u20AC\u2028\u007f")", "\"A\u00e9\u20ac\u2028\x7f\""},
      {"surrogate pair becomes one raw character", R"(["\uD83D\uDE00","\ud834\udd1e"])",
       "[\"\U0001F600\",\"\U0001D11E\"]"},
      {"escaped solidus written plain", R"("a\/b")", R"("a/b")"},
      {"raw UTF-8 passes through", "\"h\u00e9llo \u20ac \U0001D11E\"", "\"h\u00e9llo \u20ac \U0001D11E\""},
      {"escapes in keys", R"({"a\"b\u00e9":1})", "{\"a\\\"b\u00e9\":1}"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = json_parse(c.input);
    // ASSERT leaves the whole test at the first text that fails to parse, since *value below needs
    // a value; a wrong written text is only an EXPECT, so later rows still run.
    ASSERT_TRUE(value.has_value()) << value.error().message;
    EXPECT_EQ(json_write(*value), c.written);
  }
}

TEST(JsonParse, BuildsTheValueItReads) {
  const auto value = json_parse(R"({"k":[true,"x",-0,null],"k":{},"n":12})");
  ASSERT_TRUE(value.has_value());
  // Built without the parser: both k members stay, in order, and -0 is kept as text rather than
  // turned into 0. Equality counts member order, so a parser that sorted or merged keys would fail
  // here.
  const JsonValue expected = JsonValue::object({
      {"k",
       JsonValue::array({JsonValue::boolean(true), JsonValue::string("x"), JsonValue::number("-0"), JsonValue()})},
      {"k", JsonValue::object()},
      {"n", JsonValue::number("12")},
  });
  EXPECT_EQ(*value, expected);
  ASSERT_NE(value->find("k"), nullptr);
  EXPECT_TRUE(value->find("k")->is_array());  // the first of the two
  EXPECT_EQ(value->members().size(), 3u);
}

struct FaultCase {
  const char* name;
  // A std::string rather than a const char* so that rows with a NUL byte keep their full length.
  std::string input;
  std::string message;
};

// Text that ends too early fails one column past its last character: nul has three characters and
// fails at column 4. An unterminated string is placed at its opening quote instead.
TEST(JsonParse, DescribesFaultsWithTheirPosition) {
  // Columns count characters: in the row with two non-ASCII characters in a key, x is the seventh
  // character of its line but the tenth byte. The s suffix on the NUL rows matters, because
  // without it the string would stop at the NUL and "[1]\0" would become the valid document [1].
  // Surrogate faults point to where the pair breaks: a high one followed by the closing quote
  // fails at the quote, column 8, a lone low one at its own last digit, column 7.
  const FaultCase cases[] = {
      {"empty text", "", "unexpected end of input at line 1 column 1"},
      {"only white space", " \n ", "unexpected end of input at line 2 column 2"},
      {"document cut short", "[1,\n2,\n", "unexpected end of input at line 3 column 1"},
      {"object cut short after colon", R"({"a":)", "unexpected end of input at line 1 column 6"},
      {"literal cut short", "nul", "unexpected end of input at line 1 column 4"},
      {"number cut short", "[1.", "unexpected end of input at line 1 column 4"},
      {"missing colon", "{\n  \"a\": 1,\n  \"b\" 2\n}", "expected ':' at line 3 column 7"},
      {"missing comma in array", "[1 \"two\"]", "expected ',' or ']' at line 1 column 4"},
      {"missing comma in object", "{\"a\":1\n \"b\":2}", "expected ',' or '}' at line 2 column 2"},
      {"key that is no string", "{1:2}", "expected object key at line 1 column 2"},
      {"comma before closing brace", "{\"a\":1,}", "expected object key at line 1 column 8"},
      {"comma before closing bracket", "[1,]", "expected value at line 1 column 4"},
      {"closing bracket for brace", "{\"a\":1]", "expected ',' or '}' at line 1 column 7"},
      {"colon where a value belongs", "[:]", "expected value at line 1 column 2"},
      {"leading zero", "[01]", "expected ',' or ']' at line 1 column 3"},
      {"trailing value", "[1]\n  x", "trailing characters at line 2 column 3"},
      {"second document", "{} {}", "trailing characters at line 1 column 4"},
      {"trailing number after a scalar", "1 2", "trailing characters at line 1 column 3"},
      {"misspelt literal", "{\"a\":tru}", "invalid literal at line 1 column 9"},
      {"capitalised literal", "True", "unexpected character at line 1 column 1"},
      {"stray character", "[1,\n @]", "unexpected character at line 2 column 2"},
      {"single-quoted string", "{'a':1}", "unexpected character at line 1 column 2"},
      {"column counts characters not bytes", "{\n\"\u00e9\u20ac\": x}", "unexpected character at line 2 column 7"},
      {"carriage returns do not start lines", "[\r\n1,\r\n]", "expected value at line 3 column 1"},
      {"fraction without digits", "[1.]", "invalid number at line 1 column 4"},
      {"minus without digits", "[-]", "invalid number at line 1 column 3"},
      {"exponent without digits", "[1e+]", "invalid number at line 1 column 5"},
      {"unterminated string", "[\n \"abc", "unterminated string at line 2 column 2"},
      {"raw newline in string", "[\"a\nb\"]", "unescaped control character in string at line 1 column 4"},
      {"raw tab in string", "\"a\tb\"", "unescaped control character in string at line 1 column 3"},
      {"unknown escape", R"("\x")", "invalid escape in string at line 1 column 3"},
      {"short \\u escape", R"("\u12G4")", "invalid \\u escape at line 1 column 6"},
      {"lone high surrogate", R"("\uD83D")", "unpaired surrogate in \\u escape at line 1 column 8"},
      {"lone low surrogate", R"("\uDE00")", "unpaired surrogate in \\u escape at line 1 column 7"},
      {"invalid UTF-8 byte", "\"\xFF\"", "invalid UTF-8 at line 1 column 2"},
      {"bad continuation byte", "[\"\u00e9\", \"\xC3(\"]", "invalid UTF-8 at line 1 column 9"},
      {"overlong encoding", "\"\xC0\xAF\"", "invalid UTF-8 at line 1 column 2"},
      {"encoded surrogate", "\"\xED\xA0\x80\"", "invalid UTF-8 at line 1 column 3"},
      {"UTF-8 outside a string", "[\u00e9]", "unexpected character at line 1 column 2"},
      {"NUL byte between values", "[1,\0 2]"s, "unexpected character at line 1 column 4"},
      {"NUL byte after the document", "[1]\0"s, "trailing characters at line 1 column 4"},
      {"NUL byte in a string", "\"a\0\""s, "unescaped control character in string at line 1 column 3"},
      {"broken byte order mark", "\xEF\xBBx", "invalid byte order mark at line 1 column 2"},
      {"fault after a number past the double range", "[1e400,\n]", "expected value at line 2 column 1"},
      {"two numbers run together after one past the double range", "[1e400,-2.25-308]",
       "expected ',' or ']' at line 1 column 13"},
      {"minus after a number past the double range", "[1e400--12]", "invalid number at line 1 column 8"},
      {"literal run on into a letter", "[truex]", "invalid literal at line 1 column 6"},
      {"text ending inside a \\u escape", "\"\\u12", "unexpected end of input at line 1 column 6"},
      {"text ending inside a UTF-8 sequence", "\"\xE2\x82", "unexpected end of input at line 1 column 3"},
      {"text ending after a backslash", "\"\\", "unexpected end of input at line 1 column 3"},
      {"high surrogate before another escape", R"("\uD83D\n")", "unpaired surrogate in \\u escape at line 1 column 9"},
      {"two high surrogates", R"("\uD83D\uD83D")", "unpaired surrogate in \\u escape at line 1 column 13"},
      {"first byte of a byte order mark alone", "\xEF", "unexpected end of input at line 1 column 2"},
      {"byte order mark after white space", " \xEF\xBB\xBF[1]", "unexpected character at line 1 column 2"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = json_parse(c.input);
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error().message, c.message);
  }
}

TEST(JsonParse, FaultCarriesLineAndColumn) {
  const auto value = json_parse("{\n  \"a\": [1,\n   2 3]}");
  ASSERT_FALSE(value.has_value());
  EXPECT_EQ(value.error().line, 3u);
  EXPECT_EQ(value.error().column, 6u);
}

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonParse, RefusesNestingDeeperThan512) {
  // The million unclosed brackets must fail at the 513th and not with an end-of-input fault, so
  // the limit has to be checked as each level opens.
  const FaultCase cases[] = {
      {"one array too many", nested_arrays(513), "nesting deeper than 512 levels at line 1 column 513"},
      {"objects and arrays count alike", [] {
         std::string text = "\n";
         for (int i = 0; i < 256; ++i) text += "[{\"a\":";
         return text + "[";
       }(),
       "nesting deeper than 512 levels at line 2 column 1537"},
      {"far deeper than the limit, never closed", std::string(1'000'000, '['),
       "nesting deeper than 512 levels at line 1 column 513"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = json_parse(c.input);
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error().message, c.message);
  }

  // Exactly at the limit, so a comparison off by one in the parser would refuse it.
  const std::string deepest = nested_arrays(512);
  const auto value = json_parse(deepest);
  ASSERT_TRUE(value.has_value()) << value.error().message;
  EXPECT_EQ(json_write(*value), deepest);
}

TEST(JsonParse, ReadsAMillionCharacterString) {
  std::string body;
  for (int i = 0; i < 250'000; ++i) body += i % 1000 == 0 ? "\\n\u00e9" : "abc\u00e9";  // 3 or 4 characters
  // The member after the long string shows that reading resumes at the right byte past its closing
  // quote.
  const std::string text = "{\"s\":\"" + body + "\",\"after\":-0}";
  const auto value = json_parse(text);
  ASSERT_TRUE(value.has_value()) << value.error().message;
  const JsonValue* s = value->find("s");
  ASSERT_NE(s, nullptr);
  // A usual piece is 5 bytes, abc and a two-byte letter. The 250 pieces with an escape are 4 bytes
  // in the text but 3 once read, 2 fewer than usual, which gives 1,249,500.
  EXPECT_EQ(s->as_string().size(), 250'000u * 5 - 250u * 2);  // each \n escape is one byte, not two
  EXPECT_EQ(json_write(*value), text);
}

TEST(JsonParse, ReadsManyNumbersPastTheDoubleRange) {
  std::string text = "[";
  // Cycles through a negative zero, a number too large for a double and a string that only looks
  // like a number. Each piece ends in a comma.
  for (int i = 0; i < 100'000; ++i) text += (i % 3 == 0 ? "-0," : i % 3 == 1 ? "1e400," : "\"-1\",");
  // Turns the last piece's comma into the closing bracket; a comma left before the bracket would
  // be a fault.
  text.back() = ']';
  const auto value = json_parse(text);
  ASSERT_TRUE(value.has_value()) << value.error().message;
  EXPECT_EQ(value->items().size(), 100'000u);
  EXPECT_EQ(json_write(*value), text);
}

}  // namespace
}  // namespace json_parse_test
}  // namespace qv::json
