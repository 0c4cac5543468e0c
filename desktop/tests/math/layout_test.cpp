// The layout engine's numbers with a fake measurer (every character half an em wide, the first
// baseline 0.8 em below the run's top): atoms, spaces, groups and their operator spacing, fractions,
// radicals, scripts, big operators, accents, delimiters and matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "math/layout.hpp"
#include "unicode/unicode.hpp"

namespace qv::math {
namespace layout_test {
namespace {

using json::JsonValue;

class FakeMeasurer final : public MathMeasurer {
 public:
  MathTextMetrics measure(std::string_view text, MathFamily, float size) const override {
    MathTextMetrics metrics;
    metrics.width = 0.5f * size * static_cast<float>(unicode::unicode_length(text));
    if (!text.empty()) metrics.first_baseline = 0.8f * size;
    return metrics;
  }
};

const FakeMeasurer kFonts;
constexpr std::uint32_t kInk = 0xFF112233u;
constexpr std::uint32_t kProse = 0xFF445566u;

JsonValue parse(std::string_view text) {
  auto value = json::json_parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : JsonValue();
}

MathBox lay(std::string_view tree, float size = 20.0f, bool display = false, float base = 0.0f) {
  const MathContext context{kFonts, kInk, kProse};
  return layout_math(context, parse(tree), MathStyle{size, base > 0.0f ? base : size, display});
}

// The galleys of a box's text items, in painting order.
std::vector<const MathText*> texts(const MathBox& box) {
  std::vector<const MathText*> out;
  for (const MathItem& item : box.items)
    if (const auto* t = std::get_if<MathText>(&item)) out.push_back(t);
  return out;
}

template <typename Shape>
std::vector<const Shape*> shapes(const MathBox& box) {
  std::vector<const Shape*> out;
  for (const MathItem& item : box.items)
    if (const auto* s = std::get_if<Shape>(&item)) out.push_back(s);
  return out;
}

struct BoxCase {
  const char* name;
  const char* tree;
  float size;
  bool display;
  float width;
  float height;
  float depth;
};

void expect_box(const BoxCase& c) {
  const MathBox box = lay(c.tree, c.size, c.display);
  EXPECT_NEAR(box.width, c.width, 1e-4f) << c.name;
  EXPECT_NEAR(box.height, c.height, 1e-4f) << c.name;
  EXPECT_NEAR(box.depth, c.depth, 1e-4f) << c.name;
}

TEST(MathLayout, AtomsSpacesAndGroupsAtSize20) {
  const BoxCase cases[] = {
      {"x: neither tall nor descending", R"j(["i","x"])j", 20, false, 10, 10.8f, 0.4f},
      {"y descends", R"j(["i","y"])j", 20, false, 10, 10.8f, 4.4f},
      {"a capital is tall", R"j(["i","A"])j", 20, false, 10, 14.8f, 0.4f},
      {"a digit is tall", R"j(["n","7"])j", 20, false, 10, 14.8f, 0.4f},
      {"b is tall", R"j(["r","b"])j", 20, false, 10, 14.8f, 0.4f},
      {"( is tall and descends", R"j(["r","("])j", 20, false, 10, 14.8f, 4.4f},
      {"the empty text", R"j(["i",""])j", 20, false, 0, 10.8f, 0.4f},
      {"prose at 0.94", R"j(["t","ac"])j", 20, false, 18.8f, 0.54f * 18.8f, 0.02f * 18.8f},
      {"space of 0.25 em at 21", R"j(["s",0.25])j", 21, false, 5.25f, 0, 0},
      {"unknown tag", R"j(["zz","x"])j", 20, false, 0, 0, 0},
      {"not a node", "5", 20, false, 0, 0, 0},
      // x (10) + 4.4 + "+" (10) + 4.4 + y (10)
      {"binary plus at full spacing", R"j(["g",[["i","x"],["o","+"],["i","y"]]])j", 20, false, 38.8f, 10.8f, 4.4f},
      // − first: no space; then x
      {"prefix minus", R"j(["g",[["o","−"],["i","x"]]])j", 20, false, 20, 10.8f, 0.4f},
      {"minus after (", R"j(["g",[["r","("],["o","−"],["i","x"]]])j", 20, false, 30, 14.8f, 4.4f},
      {"minus after an operator", R"j(["g",[["i","x"],["o","="],["o","−"],["i","y"]]])j", 20, false, 51.2f, 10.8f, 4.4f},
      {"relation first still spaced", R"j(["g",[["o","="],["i","x"]]])j", 20, false, 31.2f, 10.8f, 0.4f},
      {"word then identifier", R"j(["g",[["r","det"],["i","A"]]])j", 20, false, 30 + 4 + 10, 14.8f, 0.4f},
      {"word then (", R"j(["g",[["r","det"],["r","("]]])j", 20, false, 40, 14.8f, 4.4f},
      {"word after )", R"j(["g",[["r",")"],["r","det"]]])j", 20, false, 10 + 4 + 30, 14.8f, 4.4f},
      {"one-letter r is no word", R"j(["g",[["i","x"],["r","Σ"],["i","y"]]])j", 20, false, 30, 14.8f, 4.4f},
      {"punctuation space, even last", R"j(["g",[["i","x"],["p",","]]])j", 20, false, 23.4f, 10.8f, 4.4f},
      {"a negative space goes back", R"j(["g",[["i","x"],["s",-0.5],["i","y"]]])j", 20, false, 10, 10.8f, 4.4f},
      {"empty group", R"j(["g",[]])j", 20, false, 0, 0, 0},
  };
  for (const BoxCase& c : cases) expect_box(c);
  // Below the base size and not display, operator spaces shrink by 0.6; word spaces do not.
  EXPECT_NEAR(lay(R"j(["g",[["i","x"],["o","="],["i","y"]]])j", 14.2f, false, 20.0f).width, 3 * 7.1f + 2 * 2.3856f, 1e-4f);
  EXPECT_NEAR(lay(R"j(["g",[["i","x"],["o","+"],["i","y"]]])j", 14.2f, false, 20.0f).width, 3 * 7.1f + 2 * 1.8744f, 1e-4f);
  EXPECT_NEAR(lay(R"j(["g",[["r","det"],["i","A"]]])j", 14.2f, false, 20.0f).width, 4 * 7.1f + 0.2f * 14.2f, 1e-4f);
  EXPECT_TRUE(lay(R"j(["i","x"])j").single_char);
  EXPECT_FALSE(lay(R"j(["i","xy"])j").single_char);
  EXPECT_FALSE(lay(R"j(["i",""])j").single_char);
  EXPECT_FALSE(lay(R"j(["n","1"])j").single_char);
}

TEST(MathLayout, TextItemsCarryFamilySizeColourAndSitOnTheBaseline) {
  const MathBox x = lay(R"j(["i","x"])j");
  ASSERT_EQ(texts(x).size(), 1u);
  EXPECT_EQ(texts(x)[0]->galley->family, MathFamily::MathItalic);
  EXPECT_EQ(texts(x)[0]->galley->colour, kInk);
  EXPECT_FLOAT_EQ(texts(x)[0]->pos.y, -16.0f);
  const MathBox prose = lay(R"j(["t","rows"])j");
  EXPECT_EQ(texts(prose)[0]->galley->family, MathFamily::Prose);
  EXPECT_EQ(texts(prose)[0]->galley->colour, kProse);
  EXPECT_FLOAT_EQ(texts(prose)[0]->galley->size, 18.8f);
  EXPECT_EQ(texts(lay(R"j(["k","v"])j"))[0]->galley->family, MathFamily::MathBold);
  EXPECT_FLOAT_EQ(texts(lay(R"j(["i",""])j"))[0]->pos.y, -18.6f);  // no glyph: 0.93 em
}

TEST(MathLayout, PlacingMovesItemsAndGrowsTheExtent) {
  MathBox destination;
  destination.height = 6.0f;
  MathBox source = lay(R"j(["i","x"])j");
  source.height = 5.0f;
  math_place_box(destination, std::move(source), 2.0f, -3.0f);
  EXPECT_FLOAT_EQ(destination.height, 8.0f);
  EXPECT_FLOAT_EQ(destination.depth, 0.0f);  // 0.4 - 3 is below 0
  EXPECT_FLOAT_EQ(destination.width, 0.0f);
  EXPECT_FLOAT_EQ(texts(destination)[0]->pos.x, 2.0f);
  EXPECT_FLOAT_EQ(texts(destination)[0]->pos.y, -19.0f);
  MathBox nan_source;
  nan_source.height = std::numeric_limits<float>::quiet_NaN();
  math_place_box(destination, std::move(nan_source), 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(destination.height, 8.0f);
}

TEST(MathLayout, FractionsAndRadicals) {
  // Text style at 20: parts at 14.2; W = 7.1 + 2 * 2.4; numerator bottom gap 2 above the rule.
  const MathBox text_style = lay(R"j(["f",["n","1"],["n","2"]])j");
  EXPECT_FLOAT_EQ(text_style.width, 7.1f + 4.8f);
  const float t = 0.55f;  // half of 0.055 * 20
  EXPECT_NEAR(text_style.height, 6.0f + t + 2.0f + 0.02f * 14.2f + 0.74f * 14.2f, 1e-4f);
  EXPECT_NEAR(text_style.depth, 2.0f + t - 6.0f + 0.74f * 14.2f + 0.02f * 14.2f, 1e-4f);
  ASSERT_EQ(shapes<MathRect>(text_style).size(), 1u);
  EXPECT_NEAR(shapes<MathRect>(text_style)[0]->min.x, 1.2f, 1e-5f);
  EXPECT_NEAR(shapes<MathRect>(text_style)[0]->max.y - shapes<MathRect>(text_style)[0]->min.y, 1.1f, 1e-5f);
  const MathBox display = lay(R"j(["f",["n","1"],["n","2"]])j", 20, true);
  EXPECT_FLOAT_EQ(display.width, 10.0f + 4.8f);
  const MathBox small = lay(R"j(["f",["n","1"],["n","2"]])j", 10, false);
  EXPECT_NEAR(shapes<MathRect>(small)[0]->max.y - shapes<MathRect>(small)[0]->min.y, 1.0f, 1e-5f);
  const MathBox ruleless = lay(R"j(["f",["n","1"],["n","2"],0])j");
  EXPECT_TRUE(shapes<MathRect>(ruleless).empty());
  EXPECT_FLOAT_EQ(ruleless.width, text_style.width);
  EXPECT_FLOAT_EQ(ruleless.height, text_style.height);
  EXPECT_FLOAT_EQ(ruleless.depth, text_style.depth);
  EXPECT_EQ(shapes<MathRect>(lay(R"j(["f",["n","1"],["n","2"],0.0])j")).size(), 1u);

  // Radical of x at 20: W = 12.4, width = 12.4 + 10 + 3.2; H = 10.8 + 3.2, stroke 1.2.
  const MathBox root = lay(R"j(["q",["i","x"]])j");
  EXPECT_NEAR(root.width, 25.6f, 1e-4f);
  EXPECT_NEAR(root.height, 14.0f + 1.2f, 1e-4f);
  EXPECT_NEAR(root.depth, 0.4f + 0.8f, 1e-4f);
  const auto sign = shapes<MathPolyline>(root);
  ASSERT_EQ(sign.size(), 1u);
  ASSERT_EQ(sign[0]->points.size(), 5u);
  EXPECT_FLOAT_EQ(sign[0]->points[0].x, 0.0f);
  EXPECT_NEAR(sign[0]->points[4].x, 12.4f + 10.0f + 2.0f, 1e-4f);
  // An index of three characters at 10.082 (0.71 of 14.2): 15.123 wide, the sign from 15.123 - 4.34.
  const MathBox indexed = lay(R"j(["q",["i","x"],["n","333"]])j");
  const auto indexed_sign = shapes<MathPolyline>(indexed);
  EXPECT_NEAR(indexed_sign[0]->points[0].x, 1.5f * 10.082f - 4.34f, 1e-3f);
  EXPECT_NEAR(texts(indexed)[0]->galley->size, 10.082f, 1e-4f);
}

TEST(MathLayout, ScriptsAndPrimes) {
  // x^2 at 20: "2" at 14.2 raised by 8.4, starting 1.2 after the x.
  const MathBox square = lay(R"j(["^",["i","x"],["n","2"]])j");
  const auto square_texts = texts(square);
  ASSERT_EQ(square_texts.size(), 2u);
  EXPECT_FLOAT_EQ(square_texts[1]->galley->size, 14.2f);
  EXPECT_NEAR(square_texts[1]->pos.x, 11.2f, 1e-5f);
  EXPECT_NEAR(square_texts[1]->pos.y, -8.4f - 0.8f * 14.2f, 1e-4f);
  EXPECT_NEAR(square.width, 10.0f + 1.2f + 7.1f + 0.8f, 1e-4f);
  EXPECT_FALSE(square.single_char);

  // f′: the prime at 18.4 set 3.4 after the f and 1.2 up; the box ends right after it.
  const MathBox prime = lay(R"j(["^",["i","f"],["r","′"]])j");
  const auto prime_texts = texts(prime);
  ASSERT_EQ(prime_texts.size(), 2u);
  EXPECT_FLOAT_EQ(prime_texts[1]->galley->size, 18.4f);
  EXPECT_NEAR(prime_texts[1]->pos.x, 13.4f, 1e-5f);
  EXPECT_NEAR(prime.width, 13.4f + 9.2f, 1e-4f);
  // f′²: the 2 placed 0.02 em after the prime, as a superscript of the remaining group.
  const MathBox prime_square = lay(R"j(["^",["i","f"],["g",[["r","′"],["n","2"]]]])j");
  const auto ps = texts(prime_square);
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_NEAR(ps[2]->pos.x, 22.6f + 0.4f, 1e-4f);

  // Both scripts with a tall subscript: it moves down until 0.12 em separate it from the 2.
  const MathBox both = lay(R"j(["^_",["i","x"],["f",["n","1"],["n","2"]],["n","2"]])j");
  const MathBox sub_box = lay(R"j(["f",["n","1"],["n","2"]])j", 14.2f, false, 20.0f);
  const float u = 8.4f;
  float drop = std::max({3.6f, 1.6f, sub_box.height - 11.0f, 5.0f});
  const float clearance = (u - 0.02f * 14.2f) - (sub_box.height - drop);
  ASSERT_LT(clearance, 2.4f) << "the case needs a subscript tall enough to push";
  drop += 2.4f - clearance;
  EXPECT_NEAR(both.depth, sub_box.depth + drop, 1e-4f);
  // A subscript alone drops by at least 0.18 em.
  const MathBox sub = lay(R"j(["_",["i","a"],["i","i"]])j");
  EXPECT_NEAR(texts(sub)[1]->pos.y, 3.6f - 0.8f * 14.2f, 1e-4f);
  EXPECT_NEAR(texts(sub)[1]->pos.x, 10.4f, 1e-5f);
}

TEST(MathLayout, BigOperatorsAndAccents) {
  // ∑ with a subscript in display style: drawn at 1.45 em, the i centred below.
  const MathBox sum = lay(R"j(["_",["L","∑",null,null],["g",[["i","i"]]]])j", 20, true);
  const auto sum_texts = texts(sum);
  ASSERT_EQ(sum_texts.size(), 2u);
  EXPECT_FLOAT_EQ(sum_texts[0]->galley->size, 29.0f);
  EXPECT_NEAR(sum_texts[1]->pos.x, (14.5f - 7.1f) / 2.0f, 1e-4f);
  EXPECT_NEAR(sum.width, 14.5f + 2.0f, 1e-4f);
  const float a = 0.77f * 29.0f;
  const float d = 0.25f * 29.0f;
  const float shift = (a - d) / 2.0f - 6.0f;
  EXPECT_NEAR(sum_texts[1]->pos.y, d + shift + 2.4f + 0.54f * 14.2f - 0.8f * 14.2f, 1e-4f);
  // In text style: 1.1 em, the i at the lower right.
  const MathBox inline_sum = lay(R"j(["_",["L","∑",null,null],["g",[["i","i"]]]])j", 20, false);
  EXPECT_FLOAT_EQ(texts(inline_sum)[0]->galley->size, 22.0f);
  EXPECT_NEAR(texts(inline_sum)[1]->pos.x, 11.0f, 1e-4f);
  EXPECT_NEAR(inline_sum.width, 11.0f + 7.1f + 2.4f, 1e-4f);
  // ∫ in display style: 1.75 em, the lower limit 0.18 em further left than the upper one.
  const MathBox integral = lay(R"j(["L","∫",["n","0"],["n","1"]])j", 20, true);
  const auto it = texts(integral);
  ASSERT_EQ(it.size(), 3u);
  EXPECT_FLOAT_EQ(it[0]->galley->size, 35.0f);
  EXPECT_NEAR(it[1]->pos.x - it[2]->pos.x, 3.6f, 1e-4f);
  // A word operator: stacked limits, the word at the normal size, in every style.
  const MathBox max = lay(R"j(["L","max",["i","x"],null])j", 20, false);
  EXPECT_FLOAT_EQ(texts(max)[0]->galley->size, 20.0f);
  EXPECT_NEAR(max.width, 30.0f + 2.0f, 1e-4f);
  // The empty operator is a one-character operator that is no integral.
  EXPECT_FLOAT_EQ(texts(lay(R"j(["L","",null,null])j", 20, true))[0]->galley->size, 29.0f);

  // A bar over x: thickness 1 point, centred 1.6 right of the middle, height raised by 6.4.
  const MathBox bar = lay(R"j(["a","bar",["i","x"]])j");
  const auto rects = shapes<MathRect>(bar);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0]->max.y - rects[0]->min.y, 1.0f, 1e-5f);
  EXPECT_NEAR((rects[0]->min.x + rects[0]->max.x) / 2.0f, 6.6f, 1e-5f);
  EXPECT_NEAR(bar.height, 10.8f + 6.4f, 1e-4f);
  EXPECT_FALSE(bar.single_char);
  struct AccentCase {
    const char* accent;
    std::size_t polylines;
    std::size_t dots;
    std::size_t rings;
    std::size_t first_points;
  };
  const AccentCase accents[] = {
      {"hat", 1, 0, 0, 3}, {"vec", 2, 0, 0, 2}, {"dot", 0, 1, 0, 0}, {"ddot", 0, 2, 0, 0},
      {"ring", 0, 0, 1, 0}, {"", 1, 0, 0, 13},  {"tilde", 1, 0, 0, 13},
  };
  for (const AccentCase& c : accents) {
    const MathBox box = lay(std::string(R"j(["a",")j") + c.accent + R"j(",["i","x"]])j");
    const auto lines = shapes<MathPolyline>(box);
    EXPECT_EQ(lines.size(), c.polylines) << c.accent;
    EXPECT_EQ(shapes<MathDot>(box).size(), c.dots) << c.accent;
    EXPECT_EQ(shapes<MathRing>(box).size(), c.rings) << c.accent;
    if (!lines.empty()) {
      EXPECT_EQ(lines[0]->points.size(), c.first_points) << c.accent;
    }
  }
  // The wave rises first: its second point lies above its first.
  const MathBox tilde = lay(R"j(["a","",["i","x"]])j");
  const auto wave = shapes<MathPolyline>(tilde);
  EXPECT_LT(wave[0]->points[1].y, wave[0]->points[0].y);
}

TEST(MathLayout, DelimitersAndMatrices) {
  // A short body: glyph delimiters 0.04 em away.
  const MathBox short_body = lay(R"j(["d","(",")",["i","x"]])j");
  EXPECT_EQ(texts(short_body).size(), 3u);
  EXPECT_TRUE(shapes<MathPolyline>(short_body).empty());
  EXPECT_NEAR(short_body.width, 10 + 0.8f + 10 + 0.8f + 10, 1e-4f);
  // A tall body (a display fraction): drawn 17-point parentheses 0.08 em beyond, 0.1 em away.
  const MathBox tall = lay(R"j(["d","(",")",["f",["n","1"],["n","2"]]])j", 20, true);
  const auto parens = shapes<MathPolyline>(tall);
  ASSERT_EQ(parens.size(), 2u);
  EXPECT_EQ(parens[0]->points.size(), 17u);
  EXPECT_NEAR(parens[0]->points[0].x, 0.7f * 9.0f, 1e-4f);
  EXPECT_NEAR(parens[0]->points[8].x, 0.25f * 9.0f, 1e-4f);
  const MathBox fraction = lay(R"j(["f",["n","1"],["n","2"]])j", 20, true);
  EXPECT_NEAR(parens[0]->points[0].y, -(fraction.height + 1.6f), 1e-4f);
  EXPECT_NEAR(tall.width, 9 + 2 + fraction.width + 2 + 9, 1e-4f);
  // An empty left side is 0.05 em wide and invisible.
  const MathBox one_bar = lay(R"j(["d","","|",["i","x"]])j");
  EXPECT_EQ(texts(one_bar).size(), 2u);
  EXPECT_NEAR(one_bar.width, 1 + 0.8f + 10 + 0.8f + 10, 1e-4f);
  // A slash is always a glyph.
  EXPECT_TRUE(shapes<MathPolyline>(lay(R"j(["d","/","/",["f",["n","1"],["n","2"]]])j", 20, true)).empty());

  struct Stretchy {
    const char* text;
    std::size_t lines;
    std::size_t points;
  };
  const Stretchy stretchy[] = {{"(", 1, 17}, {")", 1, 17}, {"[", 1, 4}, {"]", 1, 4}, {"⌈", 1, 3}, {"⌊", 1, 3},
                               {"⌉", 1, 3},  {"⌋", 1, 3},  {"|", 1, 2}, {"‖", 2, 2}, {"⟨", 1, 3}, {"⟩", 1, 3},
                               {"{", 1, 49}, {"}", 1, 49}};
  for (const Stretchy& c : stretchy) {
    const MathBox box = math_layout_stretchy_delimiter(kFonts, kInk, c.text, 20.0f, 10.0f, 20.0f);
    const auto lines = shapes<MathPolyline>(box);
    ASSERT_EQ(lines.size(), c.lines) << c.text;
    EXPECT_EQ(lines[0]->points.size(), c.points) << c.text;
    EXPECT_FLOAT_EQ(lines[0]->width, 1.5f) << c.text;
    EXPECT_FLOAT_EQ(box.width, 9.0f) << c.text;
  }
  const MathBox brace_box = math_layout_stretchy_delimiter(kFonts, kInk, "{", 20.0f, 20.0f, 20.0f);
  const auto brace = shapes<MathPolyline>(brace_box);
  EXPECT_NEAR(brace[0]->points[24].x, 0.08f * 9.0f, 1e-4f);
  EXPECT_NEAR(brace[0]->points[0].x, 0.82f * 9.0f, 1e-4f);
  EXPECT_NEAR(brace[0]->points[12].x, 0.45f * 9.0f, 1e-4f);

  // 2 x 2 of short letters between parentheses: columns 16 apart, rows at their minimum 14 + 4 tall and 5.6 apart, centred on the axis.
  const MathBox matrix = lay(R"j(["m",[[["i","a"],["i","c"]],[["i","e"],["i","x"]]],"(",")","c"])j");
  const float grid = 2 * (14.0f + 4.0f) + 5.6f;
  EXPECT_NEAR(matrix.width, 9 + 3.6f + (10 + 16 + 10) + 3.6f + 9, 1e-4f);
  EXPECT_NEAR(matrix.height, 6.0f + grid / 2.0f + 1.2f, 1e-4f);
  EXPECT_NEAR(matrix.depth, grid / 2.0f - 6.0f + 1.2f, 1e-4f);
  const auto cells = texts(matrix);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_NEAR(cells[1]->pos.x - cells[0]->pos.x, 26.0f, 1e-4f);
  // No rows: an empty grid of height 0.3 em; parentheses from 0.36 em above to 0.06 em below.
  const MathBox empty = lay(R"j(["m",[],"(",")"])j");
  EXPECT_NEAR(empty.width, 9 + 7.2f + 9, 1e-4f);
  EXPECT_NEAR(empty.height, 7.2f, 1e-4f);
  EXPECT_NEAR(empty.depth, 1.2f, 1e-4f);
  // No delimiters: the grid itself; unequal rows take their widths from the rows that reach them.
  const MathBox bare = lay(R"j(["m",[[["i","a"]],[["i","bb"],["i","c"]]],"",""])j");
  EXPECT_NEAR(bare.width, 20 + 16 + 10, 1e-4f);
  // "rl" with four columns: right, gap s, left, no gap, right, gap s, left.
  const MathBox rl = lay(R"j(["m",[[["i","a"],["i","b"],["i","c"],["i","d"]],[["i","aa"],["i","bb"],["i","cc"],["i","dd"]]],"","","rl"])j");
  const auto rl_cells = texts(rl);
  ASSERT_EQ(rl_cells.size(), 8u);
  EXPECT_NEAR(rl_cells[0]->pos.x, 10.0f, 1e-4f);  // right-aligned in a 20-wide column
  EXPECT_NEAR(rl_cells[1]->pos.x, 40.0f, 1e-4f);
  EXPECT_NEAR(rl_cells[2]->pos.x, 70.0f, 1e-4f);
  EXPECT_NEAR(rl_cells[3]->pos.x, 100.0f, 1e-4f);
  EXPECT_NEAR(rl.width, 4 * 20 + 2 * 20, 1e-4f);
}

}  // namespace
}  // namespace layout_test
}  // namespace qv::math
