// The token-tree validator's messages and the self-test's size check with the installed fonts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "math/math.hpp"

namespace qv::math {
namespace tree_test {
namespace {

// Feeds token trees written as JSON text to math_validate_tree and math_check_equation and
// compares the error text they give back, or the measured size. The validator is driven by one
// table, in which an empty expected error means the tree must be accepted. The size tests create a
// HeadlessGui first and keep it in scope while they measure. parse() does not stop a test on
// ill-formed text: it records a failure and hands on a default JsonValue.
json::JsonValue parse(std::string_view text) {
  auto value = json::json_parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::JsonValue();
}

// One row of the validator table. The error is compared as a whole string, so rewording a message
// in the validator means editing its rows here.
struct ShapeCase {
  const char* name;
  const char* tree;
  const char* error;  // empty: accepted
};

TEST(MathValidateTree, AcceptsEveryFormAndReportsTheFirstFault) {
  // The j delimiter is needed because trees such as ["d","(",")",["i","x"]] contain a parenthesis
  // followed by a quote, which would end a plain raw string. In the expected messages the argument
  // count leaves out the tag: ["^",["i","A"]] has 1 argument. Null is accepted as a limit of "L"
  // but not as a child of "g".
  const ShapeCase cases[] = {
      {"leaves", R"j(["g",[["i","x"],["k","v"],["r","det"],["n","2"],["o","="],["p",","],["t","if"]]])j", ""},
      {"space", R"j(["s",0.17])j", ""},
      {"scripts", R"j(["g",[["^",["i","A"],["n","2"]],["_",["i","a"],["i","ij"]],["^_",["i","x"],["n","1"],["n","2"]]]])j", ""},
      {"fraction, accent and roots", R"j(["g",[["f",["n","1"],["i","n"]],["a","bar",["i","x"]],["q",["i","x"]],["q",["n","3"],["i","x"]]]])j", ""},
      {"big operator with two nulls", R"j(["L","∑",null,null])j", ""},
      {"big operator with limits", R"j(["L","∑",["i","i"],["i","n"]])j", ""},
      {"delimited", R"j(["d","(",")",["i","x"]])j", ""},
      {"matrix", R"j(["m",[[["n","1"],["n","2"]],[["n","3"],["n","4"]]],"(",")","c"])j", ""},
      {"matrix with no rows", R"j(["m",[],"(",")"])j", ""},
      {"empty group", R"j(["g",[]])j", ""},
      {"fraction without its rule, or with 0.0 or a text", R"j(["g",[["f",["n","1"],["n","2"],0],["f",["n","1"],["n","2"],0.0],["f",["n","1"],["n","2"],"x"]]])j", ""},
      {"extra arguments ignored", R"j(["g",[["i","x",3],["q",["i","x"],["n","3"],"junk"],["s",1,2],["m",[],"(",")","c",7]]])j", ""},
      {"number", "5", "not a node: 5"},
      {"string", R"j("x")j", "not a node: \"x\""},
      {"empty array", "[]", "not a node: []"},
      {"tag not a string", "[1,2]", "not a node: [1,2]"},
      {"null child", R"j(["g",[null]])j", "not a node: null"},
      {"group without arguments", R"j(["g"])j", "g: row"},
      {"group of a string", R"j(["g","x"])j", "g: row"},
      {"identifier without text", R"j(["i"])j", "i: text"},
      {"identifier with a number", R"j(["i",3])j", "i: text"},
      {"space of a string", R"j(["s","1"])j", "s: em"},
      {"space too large for a double", R"j(["s",1e999])j", "s: em"},
      {"superscript with only a base", R"j(["^",["i","A"]])j", "unknown node ^ with 1 arguments"},
      {"both scripts with two", R"j(["^_",["i","A"],["i","b"]])j", "unknown node ^_ with 2 arguments"},
      {"two-letter word", R"j(["ab",["i","A"]])j", "unknown node ab with 1 arguments"},
      {"empty tag", R"j([""])j", "unknown node  with 0 arguments"},
      {"fraction of one", R"j(["f",["n","1"]])j", "unknown node f with 1 arguments"},
      {"big operator of a number", R"j(["L",5,null,null])j", "L: text"},
      {"big operator missing a limit", R"j(["L","∑",null])j", "unknown node L with 2 arguments"},
      {"bad limit", R"j(["L","∑",["i","i"],"n"])j", "not a node: \"n\""},
      {"accent of a number", R"j(["a",1,["i","x"]])j", "a: text"},
      {"delimiter of a number", R"j(["d","(",1,["i","x"]])j", "d: text"},
      {"matrix rows not an array", R"j(["m","rows","(",")"])j", "m: rows"},
      {"matrix row a string", R"j(["m",["row"],"(",")"])j", "m: row"},
      {"matrix cell not a node", R"j(["m",[[["n","1"],7]],"(",")"])j", "not a node: 7"},
      {"matrix right delimiter a number", R"j(["m",[],"(",2])j", "m: text"},
      {"deep fault", R"j(["g",[["i","x"],["g",[["n","1"],["o"]]]]])j", "o: text"},
      {"first of several faults", R"j(["g",[["i","x"],["o"],["k"]]])j", "o: text"},
  };
  for (const ShapeCase& c : cases) {
    // The parsed tree is a temporary that dies with this statement, so the result must not point
    // into it.
    const auto checked = math_validate_tree(parse(c.tree));
    if (std::string_view(c.error).empty()) {
      EXPECT_TRUE(checked.has_value()) << c.name << ": " << (checked ? "" : checked.error());
    } else {
      // An ASSERT, because error() may not be read from a result that holds a value; a wrongly
      // accepted tree therefore ends the test and the later rows do not run.
      ASSERT_FALSE(checked.has_value()) << c.name;
      EXPECT_EQ(checked.error(), c.error) << c.name;
    }
  }
}

// Glyph sizes depend on the fonts, so the test uses lower bounds and a ratio instead of exact
// sizes. 15.5 / 21 is about 0.738, and the tolerance lets the measured ratio lie between about
// 0.698 and 0.778.
TEST(MathCheckEquation, MeasuresWithTheInstalledFonts) {
  const HeadlessGui gui;
  const json::JsonValue tree = parse(R"j(["g",[["r","det"],["i","A"],["o","="],["n","4"]]])j");
  const auto at21 = math_check_equation(tree, 21.0f);
  const auto at15 = math_check_equation(tree, 15.5f);
  // Both results must hold a value before the arrows below dereference them.
  ASSERT_TRUE(at21.has_value()) << at21.error();
  ASSERT_TRUE(at15.has_value()) << at15.error();
  EXPECT_GT(at21->width, 40.0f);
  EXPECT_GT(at21->height, 10.0f);
  EXPECT_GT(at21->depth, 0.0f);
  // The layout scales with the size asked for (each installed size is hinted on its own).
  EXPECT_NEAR(at15->width / at21->width, 15.5f / 21.0f, 0.04f);
}

// A shape fault comes through with the validator's own wording. A tree can also be well formed and
// still be refused for its size: a space of -0.5 em at size 20 gives the -10 in the last message.
TEST(MathCheckEquation, ReportsShapeFaultsAndEmptyLayouts) {
  const HeadlessGui gui;
  EXPECT_EQ(math_check_equation(parse(R"j(["i"])j"), 21.0f).error(), "i: text");
  EXPECT_EQ(math_check_equation(parse(R"j(["g",[]])j"), 21.0f).error(), "empty or not finite: 0 x 0+0");
  EXPECT_EQ(math_check_equation(parse(R"j(["g",[["s",-0.5]]])j"), 20.0f).error(), "empty or not finite: -10 x 0+0");
}

}  // namespace
}  // namespace tree_test
}  // namespace qv::math
