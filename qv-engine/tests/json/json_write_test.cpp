// json_write of values built in code: string escapes, bytes that are not UTF-8, compact layout and
// a value far deeper than the reader allows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/json.hpp"

namespace qv::json {
namespace json_write_test {
namespace {

using namespace std::string_literals;

struct StringCase {
  const char* name;
  std::string text;
  std::string written;
};

TEST(JsonWrite, EscapesStrings) {
  const StringCase cases[] = {
      {"plain", "abc", R"("abc")"},
      {"empty", "", R"("")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other control characters", "\x01\x1f"s + '\0', R"("\u0001\u001f\u0000")"},
      {"DEL and solidus stay raw", "\x7f/", "\"\x7f/\""},
      {"non-ASCII stays raw", "\u00e9\u20ac\U0001F600", "\"\u00e9\u20ac\U0001F600\""},
      {"byte that begins nothing", "a\xFF" "b", "\"a\uFFFDb\""},
      {"sequence cut short", "\xE2\x82", "\"\uFFFD\uFFFD\""},
      {"overlong encoding", "\xC0\xAF", "\"\uFFFD\uFFFD\""},
      {"encoded surrogate", "\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_write(JsonValue::string(c.text)), c.written);
    // Keys go through the same escaping.
    EXPECT_EQ(json_write(JsonValue::object({{c.text, JsonValue()}})), "{" + c.written + ":null}");
  }
}

TEST(JsonWrite, WritesCompactly) {
  JsonValue inner = JsonValue::object();
  inner.append_member("z", JsonValue::number("1e+16"));
  inner.append_member("a", JsonValue::array({JsonValue::number("-0"), JsonValue::boolean(false), JsonValue()}));
  JsonValue outer = JsonValue::array({JsonValue::array(), JsonValue::object()});
  outer.push(std::move(inner));
  outer.push(JsonValue::string("s"));
  EXPECT_EQ(json_write(outer), R"([[],{},{"z":1e+16,"a":[-0,false,null]},"s"])");
}

// The reader refuses such depth; values built in code may still have it, and writing, comparing
// and destroying them must not use one call frame per level.
TEST(JsonWrite, WritesAValueFarDeeperThanTheReaderAllows) {
  constexpr std::size_t depth = 1'000'000;  // enough to overflow the stack if any walk recursed
  const auto build = [] {
    JsonValue value = JsonValue::array();
    for (std::size_t i = 1; i < depth; ++i) {
      std::vector<JsonValue> items;  // not an initializer list, which would copy
      items.push_back(std::move(value));
      value = JsonValue::array(std::move(items));
    }
    return value;
  };
  const JsonValue a = build();
  const JsonValue b = build();
  EXPECT_EQ(json_write(a), std::string(depth, '[') + std::string(depth, ']'));
  EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace json_write_test
}  // namespace qv::json
