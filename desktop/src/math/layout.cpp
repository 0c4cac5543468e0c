// The layout engine's core: the dispatcher, placement, text atoms, spaces, groups with their
// operator spacing, fractions and radicals. Every length is a float in points and every constant a
// multiple of the current size (the em); a box's vertical extent comes from character classes, not
// from font metrics, so the numbers depend only on the measured widths and first baselines.
#include "math/layout.hpp"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

#include "unicode/unicode.hpp"

namespace qv::math {
namespace {

using json::JsonValue;

// A bare string, a number or an empty array fails here, so tag_of, which reads the first item
// unchecked, may only follow this test.
bool is_node(const JsonValue& value) {
  return value.is_array() && !value.items().empty() && value.items()[0].is_string();
}

std::string_view tag_of(const JsonValue& node) { return node.items()[0].as_string(); }

// Each character of these lists is one Unicode scalar value; the membership test decodes the text.
constexpr std::u32string_view kTallSymbols = U"bdfhklt()[]{}|/∑∏∫√‖⌊⌋⌈⌉ℓ∂";
constexpr std::u32string_view kDescendingSymbols = U"gjpqyβγζημξρφχψ()[]{}|/,;∫⌊⌋";
// The minus listed is U+2212. An ASCII hyphen is not in the list, so an "o" atom holding one gets
// the wider gap of a relation.
constexpr std::u32string_view kBinaryOperators = U"+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔";

// Calls visit(c) for every code point of text.
template <typename Visit>
void for_each_code_point(std::string_view text, Visit visit) {
  // The loop advances by the decoded length, so it ends only because each decode consumes at least
  // one byte.
  while (!text.empty()) {
    const unicode::CodePoint c = unicode::unicode_decode(text);
    visit(c.value);
    text.remove_prefix(c.length);
  }
}

bool is_tall(char32_t c) {
  return unicode::unicode_is_uppercase(c) || (c >= U'0' && c <= U'9') || kTallSymbols.find(c) != std::u32string_view::npos;
}

bool is_single_character(std::string_view text) { return !text.empty() && unicode::unicode_length(text) == 1; }

// A function name such as "det": at least two characters, every one a letter.
bool is_word(std::string_view text) {
  // A lone upright letter, such as the d of a differential, is no word and gets no space of its
  // own.
  if (unicode::unicode_length(text) < 2) return false;
  bool letters = true;
  for_each_code_point(text, [&](char32_t c) { letters = letters && unicode::unicode_is_alphabetic(c); });
  return letters;
}

// Text of several characters is never binary, even if each of them is listed, so "+=" is spaced
// like "=".
bool is_binary_operator(std::string_view text) {
  if (!is_single_character(text)) return false;
  return kBinaryOperators.find(unicode::unicode_decode(text).value) != std::u32string_view::npos;
}

bool in(std::string_view value, std::span<const std::string_view> set) {
  for (const std::string_view member : set)
    if (member == value) return true;
  return false;
}

// The classes after which a word gets its space, and the tags before which it does.
constexpr std::string_view kSpacedBeforeWord[] = {"close", "^_", "^", "_", "a", "d", "f", "g", "i", "k", "n", "q"};
// This list is matched against the raw tag of the next child, where a bracket is still "r". "sin"
// followed by "(" therefore stays tight, while "sin" followed by an "i" atom gets a space.
constexpr std::string_view kSpacedAfterWord[] = {"^_", "^", "_", "a", "d", "f", "g", "i", "k", "n", "q"};
// The classes after which an operator is in prefix position, and the tags of plain upright text.
constexpr std::string_view kPrefixClasses[] = {"", "open", "o", "p", "s"};
// A group handles its "o" children itself. The tag is here for an operator laid out on its own,
// for instance as a whole numerator, which gets no gaps.
constexpr std::string_view kUprightTags[] = {"n", "o", "p", "r"};

// Height and depth stay 0, so a spacer moves what follows without changing the extent of the line.
MathBox spacer(float width) {
  MathBox box;
  box.width = width;
  return box;
}

// A space's width in em: the number read as a double, narrowed; 0 when it is not finite.
float space_width(const JsonValue& node) {
  const std::span<const JsonValue> items = node.items();
  if (items.size() < 2 || !items[1].is_number()) return 0.0f;
  const std::string text(items[1].number_text());
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must be read to its last character. One beyond a double's range, such as 1e400,
  // reports an error and gives no space.
  if (error != std::errc() || end != text.data() + text.size()) return 0.0f;
  const auto narrowed = static_cast<float>(value);
  // 1e39 fits a double but turns infinite as a float; infinity minus itself is NaN, which fails
  // the comparison, so the width becomes 0.
  return narrowed - narrowed == 0.0f ? narrowed : 0.0f;
}

// The rule of a fraction is left out only for a third argument that reads as the integer 0.
bool fraction_rule(const JsonValue& node) {
  const std::span<const JsonValue> items = node.items();
  // Item 0 is the tag, so the third argument is item 3. When it is absent or not a number, the
  // rule is drawn.
  if (items.size() < 4 || !items[3].is_number()) return true;
  const std::string text(items[3].number_text());
  std::int64_t value = 1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "0" and "-0" drop the rule. "0.0" keeps it, because integer parsing stops at the point and
  // leaves text unread.
  return !(error == std::errc() && end == text.data() + text.size() && value == 0);
}

// Index 0 is the tag. The static fallback lets a reference be returned for an absent argument and
// stay valid after the call.
const JsonValue& argument(const JsonValue& node, std::size_t index) {
  static const JsonValue kNull;
  const std::span<const JsonValue> items = node.items();
  return index < items.size() ? items[index] : kNull;
}

}  // namespace

std::string_view math_text_argument(const JsonValue& node, std::size_t index) {
  const JsonValue& value = argument(node, index);
  return value.is_string() ? std::string_view(value.as_string()) : std::string_view();
}

// With a base of 20, successive levels measure 14.2, about 10.08 and then 10, where the floor
// takes over.
MathStyle math_script_style(const MathStyle& style) {
  return {math_max(0.71f * style.size, 0.5f * style.base_size), style.base_size, false};
}

void math_place_box(MathBox& destination, MathBox source, float dx, float dy) {
  const auto shift = [dx, dy](MathPoint& p) {
    p.x += dx;
    p.y += dy;
  };
  destination.items.reserve(destination.items.size() + source.items.size());
  for (MathItem& item : source.items) {
    std::visit(
        [&](auto& shape) {
          using Shape = std::decay_t<decltype(shape)>;
          if constexpr (std::is_same_v<Shape, MathText>) shift(shape.pos);
          if constexpr (std::is_same_v<Shape, MathRect>) {
            shift(shape.min);
            shift(shape.max);
          }
          if constexpr (std::is_same_v<Shape, MathPolyline>)
            for (MathPoint& p : shape.points) shift(p);
          if constexpr (std::is_same_v<Shape, MathDot> || std::is_same_v<Shape, MathRing>) shift(shape.center);
        },
        item);
    destination.items.push_back(std::move(item));
  }
  // y grows downwards, so a negative dy adds height and takes depth. A source 10 high and 2 deep
  // placed at dy = -5 needs height 15 and depth -3, and the destination's depth then stays as it
  // was. Neither the width nor single_char is carried over.
  destination.height = math_max(destination.height, source.height - dy);
  destination.depth = math_max(destination.depth, source.depth + dy);
}

MathBox math_layout_text(const MathMeasurer& fonts, std::string_view text, MathFamily family, float size,
                         std::uint32_t colour) {
  const MathTextMetrics metrics = fonts.measure(text, family, size);
  // A run without glyphs has no baseline to report, so 0.93 of the size stands in.
  const float ascent = metrics.first_baseline.value_or(0.93f * size);
  bool tall = false;
  bool descends = false;
  for_each_code_point(text, [&](char32_t c) {
    tall = tall || is_tall(c);
    descends = descends || kDescendingSymbols.find(c) != std::u32string_view::npos;
  });
  MathBox box;
  auto galley = std::make_shared<MathGalley>(
      MathGalley{.text = std::string(text), .family = family, .size = size, .colour = colour, .width = metrics.width});
  // pos is the run's top-left corner; raising it by the ascent puts the baseline on y = 0.
  box.items.push_back(MathText{.galley = std::move(galley), .pos = {0.0f, -ascent}});
  box.width = metrics.width;
  // One tall or descending character settles the whole run. At size 20, "x" is 10.8 high and 0.4
  // deep, while "(" is in both lists and gives 14.8 and 4.4.
  box.height = (tall ? 0.74f : 0.54f) * size;
  box.depth = (descends ? 0.22f : 0.02f) * size;
  return box;
}

MathBox math_layout_group(const MathContext& context, std::span<const JsonValue> children, const MathStyle& style) {
  const float em = style.size;
  // Script levels fall below 0.99 of the base size and get narrower operator gaps, unless the
  // style is display.
  const bool full = style.size >= 0.99f * style.base_size || style.display;
  MathBox group;
  std::string_view previous;  // the previous child's class; empty before the first
  // The box goes at the old right edge. Its width is read before the move, and the group's width
  // is advanced here because math_place_box leaves it alone.
  const auto append = [&](MathBox box) {
    const float x = group.width;
    group.width = x + box.width;
    math_place_box(group, std::move(box), x, 0.0f);
  };
  for (std::size_t i = 0; i < children.size(); ++i) {
    const JsonValue& child = children[i];
    // A child that is no node adds nothing and leaves previous unchanged, so the spacing rules
    // look past it to the child before.
    if (!is_node(child)) continue;
    const std::string_view tag = tag_of(child);
    const std::string_view text = math_text_argument(child, 1);
    if (tag == "o") {
      const bool prefix = in(previous, kPrefixClasses);
      // At em 20, "+" between two letters gets 4.4 on each side, a leading "−" gets none and "="
      // gets 5.6 wherever it stands. In a script of em 14.2, "=" gets 0.6 of 3.976, about 2.39.
      float gap = is_binary_operator(text) ? (prefix ? 0.0f : 0.22f * em) : 0.28f * em;
      if (!full) gap *= 0.6f;
      append(spacer(gap));
      append(math_layout_text(context.fonts, text, MathFamily::Math, style.size, context.colour));
      append(spacer(gap));
      // This makes a binary operator right after another operator a sign: in "= −x" the minus sits
      // tight against x.
      previous = "o";
      continue;
    }
    const bool word = tag == "r" && is_word(text);
    if (word && in(previous, kSpacedBeforeWord)) append(spacer(0.2f * em));
    append(layout_math(context, child, style));
    // "p" also counts as a prefix class, so a sign after it adds no gap to this one.
    if (tag == "p") append(spacer(0.17f * em));
    // Only the immediate neighbour is examined. "r" is in neither word list, so two adjacent words
    // get no space between them.
    if (word && i + 1 < children.size() && is_node(children[i + 1]) && in(tag_of(children[i + 1]), kSpacedAfterWord))
      append(spacer(0.2f * em));
    previous = tag;
    // The bracket classes replace "r" for the next child: after "(" a minus is a sign, and after
    // ")" a word gets its space. A bar or any other upright text stays "r".
    if (tag == "r" && (text == "(" || text == "[" || text == "{")) previous = "open";
    if (tag == "r" && (text == ")" || text == "]" || text == "}")) previous = "close";
  }
  return group;
}

MathBox math_layout_fraction(const MathContext& context, const JsonValue& numerator, const JsonValue& denominator,
                             bool rule, const MathStyle& style) {
  const float s = style.size;
  // Display parts keep the full size but lose the display flag, so a fraction nested in them is
  // set smaller.
  const MathStyle parts{style.display ? s : math_max(0.71f * s, 0.5f * style.base_size), style.base_size, false};
  MathBox n = layout_math(context, numerator, parts);
  MathBox d = layout_math(context, denominator, parts);
  const float pad = 0.12f * s;
  const float axis = 0.3f * s;
  // t is half the rule's thickness, and the rule is at least 1 point thick.
  const float t = 0.5f * math_max(0.055f * s, 1.0f);
  const float gap = style.display ? 0.16f * s : 0.1f * s;
  const float w = math_max(n.width, d.width) + 2.0f * pad;
  MathBox box;
  const float n_dx = (w - n.width) / 2.0f;
  // The numerator's lower edge ends up gap above the rule, and the denominator's upper edge gap
  // below it. At s = 20 in display, axis is 6, t 0.55 and gap 3.2; a numerator of depth 0.4 moves
  // by -10.15, and a denominator of height 10.8 moves by 8.55, its top at -2.25.
  const float n_dy = -(axis + t + gap + n.depth);
  const float d_dx = (w - d.width) / 2.0f;
  const float d_dy = gap + (t - axis) + d.height;
  math_place_box(box, std::move(n), n_dx, n_dy);
  math_place_box(box, std::move(d), d_dx, d_dy);
  // Leaving the rule out changes no position, since t is part of both offsets either way.
  if (rule) box.items.push_back(MathRect{.min = {pad / 2.0f, -axis - t}, .max = {w - pad / 2.0f, t - axis}});
  box.width = w;
  return box;
}

MathBox math_layout_radical(const MathContext& context, const JsonValue& radicand, const JsonValue* index,
                            const MathStyle& style) {
  const float s = style.size;
  const float b = style.base_size;
  MathBox r = layout_math(context, radicand, style);
  const float w = 0.62f * s;
  const float h = r.height + 0.16f * s;
  const float d = r.depth + 0.04f * s;
  const float t = math_max(0.06f * s, 1.0f);
  MathBox box;
  float k = 0.0f;
  if (index != nullptr) {
    // The index is reduced by two script levels, each held to half the base size: about 10.08 when
    // s and b are both 20.
    const MathStyle index_style{math_max(0.71f * math_max(0.71f * s, 0.5f * b), 0.5f * b), b, false};
    MathBox i = layout_math(context, *index, index_style);
    const float i_width = i.width;
    const float i_dy = -(0.1f * s + 0.15f * h + i.depth);
    math_place_box(box, std::move(i), 0.0f, i_dy);
    // The index may hang over the first 0.35 of the sign's width, and only the excess shifts the
    // sign right. At s = 20, w is 12.4, so an index 6 wide gives k = 1.66 and one of 4.34 or less
    // gives 0.
    k = math_max(i_width - 0.35f * w, 0.0f);
  }
  // The width is kept now because r is moved away before the box's own width is set.
  const float r_width = r.width;
  // The stroke makes a short rise, drops to the depth, climbs to the top and runs along the bar.
  // The bar ends 0.05 s beyond the radicand, which starts 0.05 s after the sign.
  box.items.push_back(MathPolyline{.points = {{k, -0.3f * h},
                                              {k + 0.18f * w, -0.4f * h},
                                              {k + 0.48f * w, d},
                                              {k + w, -h},
                                              {k + w + r_width + 0.1f * s, -h}},
                                   .width = t});
  math_place_box(box, std::move(r), k + w + 0.05f * s, 0.0f);
  // The bar is centred on -h, so the stroke's width is added to leave room for its upper half.
  box.height = math_max(box.height, h + t);
  box.depth = math_max(box.depth, d);
  box.width = k + w + r_width + 0.16f * s;
  return box;
}

MathBox layout_math(const MathContext& context, const JsonValue& tree, const MathStyle& style) {
  if (!is_node(tree)) return {};
  const std::string_view tag = tag_of(tree);
  const std::span<const JsonValue> items = tree.items();
  const auto text = [&] { return math_text_argument(tree, 1); };
  // Null tells the callee that a part is absent, which argument() cannot do because it returns a
  // placeholder value.
  const auto optional = [&](std::size_t i) -> const JsonValue* { return i < items.size() ? &items[i] : nullptr; };
  if (tag == "i") {
    MathBox box = math_layout_text(context.fonts, text(), MathFamily::MathItalic, style.size, context.colour);
    box.single_char = is_single_character(text());
    return box;
  }
  if (tag == "k") return math_layout_text(context.fonts, text(), MathFamily::MathBold, style.size, context.colour);
  if (in(tag, kUprightTags))
    return math_layout_text(context.fonts, text(), MathFamily::Math, style.size, context.colour);
  if (tag == "t")
    return math_layout_text(context.fonts, text(), MathFamily::Prose, 0.94f * style.size, context.prose_colour);
  if (tag == "s") return spacer(space_width(tree) * style.size);
  if (tag == "g") {
    // Anything but an array counts as no children and gives an empty box.
    const JsonValue& children = argument(tree, 1);
    return math_layout_group(context, children.is_array() ? children.items() : std::span<const JsonValue>(), style);
  }
  if (tag == "f") return math_layout_fraction(context, argument(tree, 1), argument(tree, 2), fraction_rule(tree), style);
  if (tag == "q") return math_layout_radical(context, argument(tree, 1), optional(2), style);
  if (tag == "^") return math_layout_scripts(context, argument(tree, 1), nullptr, optional(2), style);
  if (tag == "_") return math_layout_scripts(context, argument(tree, 1), optional(2), nullptr, style);
  // The subscript comes before the superscript here, the reverse of the order in the tag.
  if (tag == "^_") return math_layout_scripts(context, argument(tree, 1), optional(2), optional(3), style);
  if (tag == "L") return math_layout_big_operator(context, text(), argument(tree, 2), argument(tree, 3), style);
  if (tag == "a") return math_layout_accent(context, text(), argument(tree, 2), style);
  if (tag == "d") {
    // The body is laid out first because the delimiters are built around the finished box.
    MathBox body = layout_math(context, argument(tree, 3), style);
    return math_layout_delimited(context.fonts, context.colour, text(), math_text_argument(tree, 2), style.size,
                                 std::move(body));
  }
  if (tag == "m") {
    const JsonValue& alignment = argument(tree, 4);
    return math_layout_matrix(context, argument(tree, 1), math_text_argument(tree, 2), math_text_argument(tree, 3),
                              style.size, style.base_size,
                              alignment.is_string() ? std::string_view(alignment.as_string()) : "c");
  }
  return {};
}

}  // namespace qv::math
