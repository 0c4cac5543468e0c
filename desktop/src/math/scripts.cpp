// Scripts, big operators and accents: each lays its children out through layout_math and arranges
// them around the base with fixed proportions of the size. Primes written as superscripts sit beside
// the base; a script on a big operator becomes its limit.
#include <cmath>
#include <string_view>
#include <utility>

#include "libm/libm.hpp"
#include "math/layout.hpp"
#include "unicode/unicode.hpp"

namespace qv::math {
namespace {

using json::JsonValue;

// Tests the array, its emptiness and the string tag in that order before reading the tag, so null,
// numbers and empty arrays give false instead of reaching items()[0].
bool is_tagged(const JsonValue& value, std::string_view tag) {
  return value.is_array() && !value.items().empty() && value.items()[0].is_string() &&
         value.items()[0].as_string() == tag;
}

// Integral signs get a larger scale and keep their limits at the side even in display style.
bool is_integral(std::string_view op) { return op == "∫" || op == "∬" || op == "∭" || op == "∮" || op == "∯"; }

// The node's whole text must be one of these three characters; a prime followed by other text in
// the same node does not count.
bool is_prime(const JsonValue& node) {
  if (!is_tagged(node, "r")) return false;
  const std::string_view text = math_text_argument(node, 1);
  return text == "′" || text == "″" || text == "‴";
}

float sine_degrees(float degrees) {
  constexpr double kRadiansPerDegree = 0.017453292519943295;
  return static_cast<float>(libm::libm_sin(static_cast<double>(degrees) * kRadiansPerDegree));
}

}  // namespace

// Copies the nodes into a new ["g", [...]] node, so the result does not depend on the span it came
// from. An empty span gives a group with an empty row.
JsonValue math_make_group_node(std::span<const JsonValue> nodes) {
  std::vector<JsonValue> children(nodes.begin(), nodes.end());
  return JsonValue::array({JsonValue::string("g"), JsonValue::array(std::move(children))});
}

// A null limit is skipped. Word operators in either style, and non-integral signs in display
// style, stack their limits above and below; the others set them to the right.
MathBox math_layout_big_operator(const MathContext& context, std::string_view op, const JsonValue& lower,
                                 const JsonValue& upper, const MathStyle& style) {
  const float s = style.size;
  const MathStyle script = math_script_style(style);
  std::optional<MathBox> low;
  std::optional<MathBox> up;
  if (!lower.is_null()) low = layout_math(context, lower, script);
  if (!upper.is_null()) up = layout_math(context, upper, script);
  const bool integral = is_integral(op);
  // Length is counted in characters, so a lone "∑" is a sign to enlarge, while "lim" is a word set
  // at the plain size.
  const bool word = unicode::unicode_length(op) >= 2;
  MathBox glyph_box;
  if (word) {
    glyph_box = math_layout_text(context.fonts, op, MathFamily::Math, s, context.colour);
  } else {
    const float k = style.display ? (integral ? 1.75f : 1.45f) : (integral ? 1.25f : 1.1f);
    MathBox glyph = math_layout_text(context.fonts, op, MathFamily::Math, k * s, context.colour);
    const float a = (integral ? 0.93f : 0.77f) * k * s;
    const float d = (integral ? 0.26f : 0.25f) * k * s;
    // Centres the sign 0.3 s above the baseline. With s = 20 and k = 1.45, a = 22.33 and d = 7.25,
    // so shift = 1.54; height 20.79 and depth 8.79 then have their midpoint 6 above the baseline.
    const float shift = (a - d) / 2.0f - 0.3f * s;
    glyph_box.width = glyph.width;
    math_place_box(glyph_box, std::move(glyph), 0.0f, shift);
    // Set from the fixed proportions after placing, so the limits are spaced from a and d and not
    // from the font's line metrics.
    glyph_box.height = a - shift;
    glyph_box.depth = d + shift;
  }
  MathBox box;
  const float op_width = glyph_box.width;
  const float op_height = glyph_box.height;
  const float op_depth = glyph_box.depth;
  if (word || (style.display && !integral)) {
    // The widest of operator and limits sets the column in which all three are centred.
    float w = op_width;
    if (up) w = math_max(w, up->width);
    if (low) w = math_max(w, low->width);
    math_place_box(box, std::move(glyph_box), (w - op_width) / 2.0f, 0.0f);
    if (up) {
      const float dx = (w - up->width) / 2.0f;
      // Negative y is up: the limit's lowest point lands 0.12 s above the operator's top. The
      // lower limit mirrors this with its height.
      const float dy = -(op_height + 0.12f * s + up->depth);
      math_place_box(box, std::move(*up), dx, dy);
    }
    if (low) {
      const float dx = (w - low->width) / 2.0f;
      const float dy = op_depth + 0.12f * s + low->height;
      math_place_box(box, std::move(*low), dx, dy);
    }
    box.width = w + 0.1f * s;
    return box;
  }
  math_place_box(box, std::move(glyph_box), 0.0f, 0.0f);
  float extra = 0.0f;
  if (up) {
    const float e = integral ? 0.0f : 0.04f * s;
    extra = math_max(extra, up->width);
    const float dy = -(op_height - 0.35f * s + math_min(up->depth, 0.1f * s));
    math_place_box(box, std::move(*up), op_width + e, dy);
  }
  if (low) {
    // Tucks the lower limit of an integral back under the sign, to the left of the upper one.
    const float f = integral ? 0.18f * s : 0.0f;
    extra = math_max(extra, low->width);
    const float dy = op_depth - 0.1f * s + 0.5f * low->height;
    math_place_box(box, std::move(*low), op_width - f, dy);
  }
  box.width = op_width + extra + 0.12f * s;
  return box;
}

// Either script may be null. On an "L" base only the operator text is used, and sub and sup become
// its limits.
MathBox math_layout_scripts(const MathContext& context, const JsonValue& base, const JsonValue* sub,
                            const JsonValue* sup, const MathStyle& style) {
  static const JsonValue kNull;
  if (is_tagged(base, "L"))
    return math_layout_big_operator(context, math_text_argument(base, 1), sub != nullptr ? *sub : kNull,
                                    sup != nullptr ? *sup : kNull, style);
  const float s = style.size;
  MathBox b = layout_math(context, base, style);
  bool slanted = b.single_char;

  // A prime as the superscript, or as the first child of a superscript group, sits beside the base.
  std::string_view prime;
  // Declared outside the branches because sup may point into it until the superscript is laid out.
  std::optional<JsonValue> rest;  // what remains of a group superscript after its prime
  if (sup != nullptr) {
    if (is_prime(*sup)) {
      prime = math_text_argument(*sup, 1);
      sup = nullptr;
    } else if (is_tagged(*sup, "g") && sup->items().size() >= 2 && sup->items()[1].is_array() &&
               !sup->items()[1].items().empty() && is_prime(sup->items()[1].items()[0])) {
      const std::span<const JsonValue> children = sup->items()[1].items();
      prime = math_text_argument(children[0], 1);
      // For the group [′, 2] the prime goes beside the base and a group of 2 stays as superscript;
      // a group holding only the prime leaves sup null.
      if (children.size() > 1) rest = math_make_group_node(children.subspan(1));
      sup = rest ? &*rest : nullptr;
    }
  }
  float x0 = b.width;
  if (!prime.empty()) {
    MathBox mark = math_layout_text(context.fonts, prime, MathFamily::Math, 0.92f * s, context.colour);
    const float p = slanted ? 0.17f * s : 0.04f * s;
    const float mark_width = mark.width;
    math_place_box(b, std::move(mark), b.width + p, -0.06f * s);
    // Scripts that follow start after the prime, not at the base's edge.
    x0 = b.width + p + mark_width;
    b.width = x0;
    if (sup == nullptr && sub == nullptr) {
      b.single_char = false;
      return b;
    }
    // The scripts now adjoin the prime, so the wider gap for a slanted base no longer applies.
    slanted = false;
  }

  const MathStyle script = math_script_style(style);
  std::optional<MathBox> lowered;
  std::optional<MathBox> raised;
  if (sub != nullptr) lowered = layout_math(context, *sub, script);
  if (sup != nullptr) raised = layout_math(context, *sup, script);
  float u = 0.0f;
  // The largest of three rises: a minimum, one tied to the base's top, and one keeping the
  // script's bottom 0.25 s above the baseline. With s = 20, base height 18 and script depth 1 it
  // is max(8.4, 12, 6) = 12.
  if (raised) u = math_max(math_max(0.42f * s, b.height - 0.3f * s), raised->depth + 0.25f * s);
  float d = 0.0f;
  if (lowered) {
    // Besides a minimum and the base's depth, this keeps the subscript's top at most 0.55 s above
    // the baseline.
    d = math_max(math_max(0.18f * s, b.depth + 0.06f * s), lowered->height - 0.55f * s);
    if (raised) {
      d = math_max(d, 0.25f * s);
      const float clearance = (u - raised->depth) - (lowered->height - d);
      // Only the subscript moves to open the gap. With s = 20, u = 12, superscript depth 6,
      // subscript height 10 and d = 5, clearance is 6 - 5 = 1, so d grows by 1.4 to 6.4.
      if (clearance < 0.12f * s) d += 0.12f * s - clearance;
    }
  }
  const float q = slanted ? 0.06f * s : 0.02f * s;
  float reach = 0.0f;
  if (raised) {
    reach = math_max(reach, raised->width + q);
    math_place_box(b, std::move(*raised), x0 + q, -u);
  }
  if (lowered) {
    reach = math_max(reach, lowered->width + 0.02f * s);
    math_place_box(b, std::move(*lowered), x0 + 0.02f * s, d);
  }
  // Both scripts start near x0, so the farther-reaching one sets the width.
  b.width = x0 + reach + 0.04f * s;
  b.single_char = false;
  return b;
}

// Appends the mark to the body's own items, leaving its width unchanged.
MathBox math_layout_accent(const MathContext& context, std::string_view accent, const JsonValue& body,
                           const MathStyle& style) {
  const float s = style.size;
  MathBox b = layout_math(context, body, style);
  const float cx = 0.5f * b.width + (b.single_char ? 0.08f * s : 0.0f);
  // Half the mark's width: 0.45 of the body, but at least 0.18 s for narrow bodies and at most 2 s
  // for wide ones.
  const float hw = math_min(math_max(0.45f * b.width, 0.18f * s), 2.0f * s);
  const float w = math_max(0.05f * s, 1.0f);
  const float y0 = -(b.height + 0.1f * s);
  std::vector<MathItem>& items = b.items;
  if (accent == "hat") {
    items.push_back(MathPolyline{.points = {{cx - hw, y0}, {cx, y0 - 0.16f * s}, {cx + hw, y0}}, .width = w});
  } else if (accent == "bar") {
    items.push_back(MathRect{.min = {cx - hw, y0 - w}, .max = {cx + hw, y0}});
  } else if (accent == "vec") {
    items.push_back(MathPolyline{.points = {{cx - hw, y0 - 0.08f * s}, {cx + hw, y0 - 0.08f * s}}, .width = w});
    items.push_back(MathPolyline{
        .points = {{cx + hw - 0.12f * s, y0 - 0.16f * s}, {cx + hw, y0 - 0.08f * s}, {cx + hw - 0.12f * s, y0}},
        .width = w});
  } else if (accent == "dot") {
    items.push_back(MathDot{.center = {cx, y0 - 0.06f * s}, .radius = 0.055f * s});
  } else if (accent == "ddot") {
    items.push_back(MathDot{.center = {cx - 0.12f * s, y0 - 0.06f * s}, .radius = 0.055f * s});
    items.push_back(MathDot{.center = {cx + 0.12f * s, y0 - 0.06f * s}, .radius = 0.055f * s});
  } else if (accent == "ring") {
    items.push_back(MathRing{.center = {cx, y0 - 0.09f * s}, .radius = 0.08f * s, .width = 0.8f * w});
  } else {
    // Any other accent is a tilde: one full sine period over the body, rising first.
    MathPolyline wave{.points = {}, .width = w};
    for (int k = 0; k <= 12; ++k) {
      const auto fk = static_cast<float>(k);
      // Subtracting the sine makes the wave rise, as y grows downwards. It peaks at k = 3, 0.14 s
      // above y0, and dips at k = 9 to 0.02 s above it.
      wave.points.push_back({cx - hw + 2.0f * hw * fk / 12.0f, y0 - 0.08f * s - 0.06f * s * sine_degrees(30.0f * fk)});
    }
    items.push_back(std::move(wave));
  }
  // One allowance for every accent, so the height does not depend on which mark was drawn; the
  // ring, the tallest, has its radius end 0.27 s above the body.
  b.height = math_max(b.height, b.height + 0.32f * s);
  b.single_char = false;
  return b;
}

}  // namespace qv::math
