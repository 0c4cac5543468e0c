// JsonValue: equality, member lookup and removal, and the number-text check.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/json.hpp"

namespace qv::json {
namespace json_value_test {
namespace {

// Builds JsonValues in code, without json_parse, and checks how they compare, find and change
// members, copy and move, along with the free functions json_string_member and
// json_is_number_text. Numbers are given and compared as text, which is why num takes a string. A
// lookup returns a pointer into the value, or null when nothing matches, and edits through that
// pointer change the value itself. Several tests read a changed value back through json_write,
// which shows its whole content in one string.
JsonValue num(const char* text) { return JsonValue::number(text); }

struct EqualityCase {
  const char* name;
  JsonValue a;
  JsonValue b;
  bool equal;
};

TEST(JsonValue, ComparesByKindTextAndOrder) {
  const EqualityCase cases[] = {
      {"null", JsonValue(), JsonValue(), true},
      {"null is not false", JsonValue(), JsonValue::boolean(false), false},
      {"numbers by text", num("2"), num("2"), true},
      {"2 and 2.0 differ", num("2"), num("2.0"), false},
      {"0 and -0 differ", num("0"), num("-0"), false},
      {"number is not its string", num("1"), JsonValue::string("1"), false},
      {"arrays element by element", JsonValue::array({num("1"), JsonValue::string("x")}),
       JsonValue::array({num("1"), JsonValue::string("x")}), true},
      {"longer array", JsonValue::array({num("1")}), JsonValue::array({num("1"), num("1")}), false},
      {"nested difference", JsonValue::array({JsonValue::array({num("1")})}),
       JsonValue::array({JsonValue::array({num("2")})}), false},
      {"objects in the same order", JsonValue::object({{"a", num("1")}, {"b", JsonValue()}}),
       JsonValue::object({{"a", num("1")}, {"b", JsonValue()}}), true},
      {"member order counts", JsonValue::object({{"a", num("1")}, {"b", num("2")}}),
       JsonValue::object({{"b", num("2")}, {"a", num("1")}}), false},
      {"keys count", JsonValue::object({{"a", num("1")}}), JsonValue::object({{"b", num("1")}}), false},
      {"empty array is not empty object", JsonValue::array(), JsonValue::object(), false},
  };
  for (const EqualityCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both orders are tried because a one-sided walk could accept the longer array: [1] against
    // [1,1] agrees in every element the shorter one has.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
  }
}

TEST(JsonValue, FindsTheFirstMemberWithAKey) {
  const JsonValue object = JsonValue::object({{"a", num("1")}, {"b", num("2")}, {"a", num("3")}});
  ASSERT_NE(object.find("a"), nullptr);
  EXPECT_EQ(object.find("a")->number_text(), "1");
  EXPECT_EQ(object.find("c"), nullptr);
  // A lookup on a value that is not an object finds nothing.
  EXPECT_EQ(JsonValue::array({JsonValue::string("a")}).find("a"), nullptr);
  // The string is the key itself, so a lookup that matched plain strings would show here.
  EXPECT_EQ(JsonValue::string("a").find("a"), nullptr);
}

std::vector<std::string> keys(const JsonValue& object) {
  std::vector<std::string> result;
  for (const JsonMember& member : object.members()) result.push_back(member.key);
  return result;
}

struct RemoveCase {
  const char* name;
  const char* key;
  bool removed;
  std::vector<std::string> keys_after;
};

TEST(JsonValue, StringMemberIsTheTextOrEmpty) {
  const JsonValue object = JsonValue::object({{"name", JsonValue::string("det")},
                                              {"count", JsonValue::number("3")},
                                              {"none", JsonValue()}});
  struct Case {
    const char* name;
    // A reference, so object and list must outlive the table; both are locals of the test declared
    // before it.
    const JsonValue& value;
    const char* key;
    std::string_view expected;
  };
  const JsonValue list = JsonValue::array({JsonValue::string("name")});
  const Case cases[] = {{"a string member", object, "name", "det"},
                        {"a number member", object, "count", ""},
                        {"a null member", object, "none", ""},
                        {"a missing member", object, "unit", ""},
                        {"not an object", list, "name", ""}};
  // A missing member, one of another kind and a value that is no object give the same empty text,
  // so a caller cannot tell them apart from the result.
  for (const Case& c : cases) EXPECT_EQ(json_string_member(c.value, c.key), c.expected) << c.name;
}

// With a, b, c, d, removing b puts d in the second slot and gives a, d, c. The order of the rest
// is not kept, and since equality counts order, a removal can make two objects with the same
// members differ.
TEST(JsonValue, RemovesAMemberByMovingTheLastIntoItsPlace) {
  const RemoveCase cases[] = {
      {"middle member", "b", true, {"a", "d", "c"}},
      {"first member", "a", true, {"d", "b", "c"}},
      {"last member", "d", true, {"a", "b", "c"}},
      {"absent key", "x", false, {"a", "b", "c", "d"}},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    JsonValue object = JsonValue::object();
    for (const char* key : {"a", "b", "c", "d"}) object.append_member(key, JsonValue::string(key));
    EXPECT_EQ(object.remove_member(c.key), c.removed);
    EXPECT_EQ(keys(object), c.keys_after);
    // Each value was made equal to its key, so a removal that moved one without the other fails
    // here.
    for (const JsonMember& member : object.members()) EXPECT_EQ(member.value.as_string(), member.key);
  }
  JsonValue single = JsonValue::object({{"a", JsonValue()}});
  EXPECT_TRUE(single.remove_member("a"));
  EXPECT_TRUE(single.members().empty());
}

TEST(JsonValue, EditsInPlaceThroughFindAndSpans) {
  JsonValue value = JsonValue::object({{"list", JsonValue::array({num("1"), num("2")})}});
  JsonValue* list = value.find("list");
  ASSERT_NE(list, nullptr);
  // find and items on a non-const value reach the stored elements, not copies, so these writes
  // show up in value.
  list->items()[0] = JsonValue::string("one");
  list->push(JsonValue::boolean(true));
  value.members()[0].key = "renamed";
  EXPECT_EQ(json_write(value), R"({"renamed":["one",2,true]})");
}

// Number texts up to 22 bytes are held in the value itself and longer ones apart; a copy or a
// move of either keeps the text, and a copy is a value of its own.
TEST(JsonValue, KeepsNumberTextsHeldInPlaceOrApart) {
  // The third text is exactly 22 bytes and the fourth, with its minus sign, 23, so the two lie on
  // either side of the border.
  const std::string texts[] = {"0", "-0", "1180591620717411303424", "-1180591620717411303424",
                               "-2.2250738585072014e-308", "0.1000000000000000055511151231257827" + std::string(300, '1')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    JsonValue original = JsonValue::number(text);
    const JsonValue copy = original;
    JsonValue assigned = JsonValue::string("replaced");
    assigned = original;
    JsonValue moved = std::move(original);
    // Reuses the moved-from value; the checks below show that this leaves moved and the copies
    // untouched.
    original = JsonValue::boolean(true);
    const JsonValue* const kept[] = {&copy, &assigned, &moved};
    for (const JsonValue* v : kept) {
      EXPECT_TRUE(v->is_number());
      EXPECT_EQ(v->number_text(), text);
      EXPECT_EQ(json_write(*v), text);
    }
    EXPECT_EQ(copy, moved);
    EXPECT_NE(copy, JsonValue::number("7"));
    EXPECT_TRUE(original.as_bool());
  }
}

// A value takes one of its own children, moved or copied (the child is read before the parent is
// freed), and a value assigned itself is unchanged.
TEST(JsonValue, TakesItsOwnChildAndItself) {
  JsonValue value = JsonValue::array({JsonValue::object({{"a", JsonValue::array({num("1"), JsonValue::string("x")})}}), num("2")});
  // The source lies inside the array being replaced. Its object becomes the whole value and the
  // sibling 2 is gone.
  value = std::move(value.items()[0]);
  EXPECT_EQ(json_write(value), R"({"a":[1,"x"]})");
  value = *value.find("a");
  EXPECT_EQ(json_write(value), R"([1,"x"])");
  const JsonValue& same = value;
  value = same;
  EXPECT_EQ(json_write(value), R"([1,"x"])");
}

struct NumberTextCase {
  const char* text;
  bool is_number;
};

TEST(JsonValue, RecognisesNumberTexts) {
  // The whole text must be one JSON number: no leading zero before another digit, digits on both
  // sides of a point and after an exponent, no plus sign in front and no space around it.
  const NumberTextCase cases[] = {
      {"0", true},     {"-0", true},     {"12", true},    {"1.5", true},  {"1e-6", true},  {"2.50E+03", true},
      {"", false},     {"-", false},     {"01", false},   {"1.", false},  {".5", false},   {"+1", false},
      {"1e", false},   {"1e+", false},   {"NaN", false},  {" 1", false},  {"1 ", false},   {"0x10", false},
  };
  for (const NumberTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_is_number_text(c.text), c.is_number);
  }
}

}  // namespace
}  // namespace json_value_test
}  // namespace qv::json
