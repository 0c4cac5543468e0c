// The token-tree shape check, the plain text that stands in for typesetting, and the size check.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "math/math.hpp"

namespace qv::math {
namespace {

json::JsonValue parse(std::string_view text) {
  auto value = json::json_parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::JsonValue();
}

struct ShapeCase {
  const char* name;
  const char* tree;
  const char* error;  // empty: accepted
};

TEST(MathValidateTree, AcceptsEveryShapeAndNamesTheFirstFault) {
  const ShapeCase cases[] = {
      {"leaves", R"j(["g",[["i","x"],["k","v"],["r","det"],["n","2"],["o","="],["p",","],["t","if"]]])j", ""},
      {"space", R"j(["s",0.17])j", ""},
      {"scripts", R"j(["g",[["^",["i","A"],["n","2"]],["_",["i","a"],["i","ij"]],["^_",["i","x"],["n","1"],["n","2"]]]])j", ""},
      {"fraction accent roots", R"j(["g",[["f",["n","1"],["i","n"]],["a","bar",["i","x"]],["q",["i","x"]],["q",["n","3"],["i","x"]]]])j", ""},
      {"large operator with absent limits", R"j(["L","∑",null,null])j", ""},
      {"large operator with limits", R"j(["L","∑",["i","i"],["i","n"]])j", ""},
      {"delimited", R"j(["d","(",["i","x"],")"])j", ""},
      {"matrix without and with alignment", R"j(["g",[["m",[[["n","1"],["n","2"]],[["n","3"],["n","4"]]],"(",")"],["m",[[["i","a"]]],"|","|","c"]]])j", ""},
      {"empty group", R"j(["g",[]])j", ""},
      {"not an array", R"j("x")j", "not a node: \"x\""},
      {"empty array", "[]", "not a node: []"},
      {"tag not a string", "[1,2]", "not a node: [1,2]"},
      {"nested fault reported as the inner node", R"j(["g",[["i","x"],5]])j", "not a node: 5"},
      {"unknown tag", R"j(["zz","x"])j", "unknown node zz with 2 arguments"},
      {"leaf without its text", R"j(["i"])j", "unknown node i with 1 arguments"},
      {"leaf with a number", R"j(["i",3])j", "unknown node i with 2 arguments"},
      {"space with a string", R"j(["s","1"])j", "unknown node s with 2 arguments"},
      {"group of a non-array", R"j(["g",["i","x"],["i","y"]])j", "unknown node g with 3 arguments"},
      {"group holding a string", R"j(["g","x"])j", "unknown node g with 2 arguments"},
      {"superscript without index", R"j(["^",["i","A"]])j", "unknown node ^ with 2 arguments"},
      {"fraction of three", R"j(["f",["n","1"],["n","2"],["n","3"]])j", "unknown node f with 4 arguments"},
      {"root of three arguments", R"j(["q",["n","1"],["n","2"],["n","3"]])j", "unknown node q with 4 arguments"},
      {"large operator missing a limit", R"j(["L","∑",null])j", "unknown node L with 3 arguments"},
      {"bad limit", R"j(["L","∑",["i","i"],"n"])j", "not a node: \"n\""},
      {"matrix rows not an array", R"j(["m","rows","(",")"])j", "unknown node m with 4 arguments"},
      {"matrix cell not a node", R"j(["m",[[["n","1"],7]],"(",")"])j", "not a node: 7"},
      {"matrix of six", R"j(["m",[],"(",")","c","x"])j", "unknown node m with 6 arguments"},
  };
  for (const ShapeCase& c : cases) {
    const auto checked = math_validate_tree(parse(c.tree));
    if (std::string_view(c.error).empty()) {
      EXPECT_TRUE(checked.has_value()) << c.name << ": " << (checked ? "" : checked.error());
    } else {
      ASSERT_FALSE(checked.has_value()) << c.name;
      EXPECT_EQ(checked.error(), c.error) << c.name;
    }
  }
}

struct TextCase {
  const char* name;
  const char* tree;
  const char* text;
};

TEST(MathPlainText, WritesTheLeavesOnOneReadableLine) {
  const TextCase cases[] = {
      {"operators spaced, punctuation followed",
       R"j(["g",[["r","det"],["s",0.17],["i","A"],["o","="],["i","a"],["i","d"],["o","−"],["i","b"],["i","c"]]])j",
       "det A = ad − bc"},
      {"scripts that have Unicode forms", R"j(["g",[["^",["i","A"],["i","T"]],["p",","],["_",["i","a"],["i","ij"]]]])j",
       "Aᵀ, aᵢⱼ"},
      {"scripts that do not", R"j(["g",[["^",["i","A"],["g",[["i","z"],["i","q"]]]],["_",["i","x"],["i","q"]]]])j",
       "A^(zq)x_q"},
      {"inverse", R"j(["^",["i","A"],["g",[["o","−"],["n","1"]]]])j", "A⁻¹"},
      {"signs are not spaced", R"j(["g",[["i","x"],["o","="],["o","−"],["g",[["p","("],["o","−"],["n","1"],["p",")"]]]]])j",
       "x = −(−1)"},
      {"letter exponent", R"j(["^",["g",[["o","−"],["n","1"]]],["i","s"]])j", "−1ˢ"},
      {"fraction groups a sum", R"j(["f",["g",[["i","a"],["o","+"],["i","b"]]],["n","2"]])j", "(a + b)/2"},
      {"large operator with limits", R"j(["g",[["L","∑",["g",[["i","i"],["o","="],["n","1"]]],["i","n"]],["_",["i","x"],["i","i"]]]])j",
       "∑ᵢ₌₁ⁿ xᵢ"},
      {"matrix", R"j(["m",[[["n","1"],["n","2"]],[["n","3"],["n","4"]]],"(",")"])j", "(1, 2; 3, 4)"},
      {"root and accent", R"j(["g",[["q",["i","x"]],["s",1.0],["a","bar",["i","x"]]]])j", "√x bar(x)"},
      {"invalid tree has no text", R"j(["zz"])j", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(math_plain_text(parse(c.tree)), c.text) << c.name;
}

TEST(MathCheckEquation, MeasuresWithTheInstalledFonts) {
  const HeadlessGui gui;
  const json::JsonValue tree = parse(R"j(["g",[["r","det"],["i","A"],["o","="],["n","4"]]])j");
  const auto at21 = math_check_equation(tree, 21.0f);
  const auto at15 = math_check_equation(tree, 15.5f);
  ASSERT_TRUE(at21.has_value()) << at21.error();
  ASSERT_TRUE(at15.has_value()) << at15.error();
  EXPECT_GT(at21->width, 40.0f);
  EXPECT_GT(at21->height, 10.0f);
  EXPECT_GT(at21->depth, 0.0f);
  // The layout scales with the size asked for, not with the nearest installed font.
  EXPECT_NEAR(at15->width / at21->width, 15.5f / 21.0f, 0.02f);
}

TEST(MathCheckEquation, ReportsShapeFaultsAndEmptyLayouts) {
  const HeadlessGui gui;
  EXPECT_EQ(math_check_equation(parse(R"j(["i"])j"), 21.0f).error(), "unknown node i with 1 arguments");
  const auto empty = math_check_equation(parse(R"j(["g",[["s",0.25]]])j"), 21.0f);
  ASSERT_FALSE(empty.has_value());
  EXPECT_TRUE(empty.error().starts_with("empty or not finite: 0 x ")) << empty.error();
  EXPECT_NE(empty.error().find('+'), std::string::npos);
}

}  // namespace
}  // namespace qv::math
