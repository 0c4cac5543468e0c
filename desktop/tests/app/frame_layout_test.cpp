// The outer screens' pure decisions: panel layout and the side panel's width, the search box's keys,
// the browse tree's model order and reveals, the top bar's sizes and the About window's count line.
#include "app/frame_layout.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {
namespace frame_layout_test {
namespace {

// Packs 8-bit channels as the palette does (0xAABBGGRR).
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  // Channels are shifted without masking, so each must be 0 to 255 or it spills into its
  // neighbour. For example rgba(22, 5, 11, 26) gives 0x1A0B0516.
  return (a << 24) | (b << 16) | (g << 8) | r;
}

// Builds a topic whose capabilities keep the order of the keys; key "det2" gets the title "det2
// title". The tests that count or search capabilities depend on the keys alone.
data::IndexTopic topic(std::string name, std::vector<std::string> keys) {
  data::IndexTopic t{.name = std::move(name), .caps = {}};
  for (std::string& key : keys) t.caps.push_back({key, key + " title", "procedure"});
  return t;
}

// The display name and version are the same for every id, so rows built here differ by id, field
// and topics. The version is the one the About line is expected to print.
data::IndexModel model(std::string id, std::string field, std::vector<data::IndexTopic> topics) {
  return {.id = std::move(id), .display = "Linear Algebra", .field = std::move(field), .summary = "",
          .version = "1.0.3", .topics = std::move(topics)};
}

// Each expected rectangle is x, y, width, height, in the order top bar, side panel, centre. The
// three must share edges without a gap or overlap: with a 44-point bar and a 330-point side, the
// side is 800 - 44 = 756 high and the centre 1200 - 330 = 870 wide.
TEST(FrameLayout, PanelsTileTheDisplay) {
  struct Case {
    const char* name;
    float display_width, display_height, top_height, side_width;
    FrameLayout expected;
  };
  // The side width is held to 250..560 and the top bar to at least 20, but the display's own size
  // wins over both minimums. On a 200 by 10 display the bar shrinks to 10, the side to 200, and
  // the centre is left with zero width rather than a negative one.
  const std::array<Case, 5> cases{{
      {"measured top bar, default side", 1200, 800, 44, 330,
       {{0, 0, 1200, 44}, {0, 44, 330, 756}, {330, 44, 870, 756}}},
      {"unmeasured top bar keeps its minimum", 1200, 800, 0, 330,
       {{0, 0, 1200, 20}, {0, 20, 330, 780}, {330, 20, 870, 780}}},
      {"side narrower than the range", 1200, 800, 44, 100,
       {{0, 0, 1200, 44}, {0, 44, 250, 756}, {250, 44, 950, 756}}},
      {"side wider than the range", 1200, 800, 44, 900,
       {{0, 0, 1200, 44}, {0, 44, 560, 756}, {560, 44, 640, 756}}},
      {"display smaller than the panels", 200, 10, 44, 330,
       {{0, 0, 200, 10}, {0, 10, 200, 0}, {200, 10, 0, 0}}},
  }};
  // EXPECT rather than ASSERT, so a failing case is reported by name and the remaining cases still
  // run. Exact float comparison works here because the sizes are whole numbers.
  for (const Case& c : cases)
    EXPECT_EQ(frame_layout(c.display_width, c.display_height, c.top_height, c.side_width), c.expected) << c.name;
}

// The width comes from the pointer's position minus the fixed grab offset, not from adding up
// movements. Pointer 900 gives 896, held to 560; moving back to 504 gives 500 at once, with no
// overshoot to undo first.
TEST(FrameLayout, DraggedEdgeFollowsThePointerWithinTheRange) {
  // Grabbed 4 points left of the edge of a 330-point panel: pointer at 334.
  const float grab = 334.0f - 330.0f;
  struct Case {
    const char* name;
    float pointer_x;
    float expected;
  };
  const std::array<Case, 4> cases{{
      {"moved right", 404, 400},
      {"pushed past the maximum", 900, 560},
      {"back inside after the maximum: no lag", 504, 500},
      {"pushed past the minimum", 10, 250},
  }};
  for (const Case& c : cases) EXPECT_EQ(side_width_dragged(c.pointer_x, grab), c.expected) << c.name;
}

TEST(FrameLayout, BlankTextIsUnicodeWhiteSpaceOnly) {
  struct Case {
    const char* name;
    std::string_view text;
    bool blank;
  };
  // The truncated sequence is the first two bytes of U+3000, which is blank when whole. Malformed
  // bytes count as text, so input that cannot be decoded is not treated as an empty box.
  const std::array<Case, 7> cases{{
      {"empty", "", true},
      {"ascii blanks and controls", " \t\r\n\v\f", true},
      {"no-break and ideographic spaces", "\u00A0\u2003\u3000", true},
      {"word between blanks", "  det ", false},
      {"zero-width space is not white space", "\u200B", false},
      {"truncated sequence", "\xE3\x80", false},
      {"stray continuation byte", " \x80 ", false},
  }};
  for (const Case& c : cases) EXPECT_EQ(text_is_blank(c.text), c.blank) << c.name;
}

// The expected step holds the new highlight, then whether the text is to be cleared. Without focus
// the highlight stays and Escape clears nothing.
TEST(SearchBox, KeysMoveTheHighlightOneRowPerFrame) {
  struct Case {
    const char* name;
    SearchKeys keys;
    std::uint64_t highlight;
    std::size_t rows;
    SearchKeyStep expected;
  };
  // Down is applied before up: from row 0 the pair goes 0, 1, 0, whereas up first would stop at 0
  // and end on 1. Down stops at the last row and must not move when there are no rows. Up just
  // subtracts one, so 5 becomes 4 even though the list has 3 rows, and the highlight can stay past
  // the end for a while.
  const std::array<Case, 9> cases{{
      {"down", {.focused = true, .down = true}, 0, 3, {1, false}},
      {"down on the last row", {.focused = true, .down = true}, 2, 3, {2, false}},
      {"down without rows", {.focused = true, .down = true}, 0, 0, {0, false}},
      {"up", {.focused = true, .up = true}, 2, 3, {1, false}},
      {"up on the first row", {.focused = true, .up = true}, 0, 3, {0, false}},
      {"down and up in one frame", {.focused = true, .down = true, .up = true}, 0, 3, {0, false}},
      {"up from past the end of a shorter list", {.focused = true, .up = true}, 5, 3, {4, false}},
      {"escape clears", {.focused = true, .escape = true}, 1, 3, {1, true}},
      {"keys without focus do nothing", {.focused = false, .down = true, .escape = true}, 0, 3, {0, false}},
  }};
  for (const Case& c : cases) EXPECT_EQ(search_key_step(c.keys, c.highlight, c.rows), c.expected) << c.name;
}

// Opening needs both the loss of focus and Enter, since clicking elsewhere also takes the focus
// away. The highlight must be below the row count, which covers a list that shrank under it: 3 of
// 3 rows opens nothing.
TEST(SearchBox, EnterOpensTheHighlightedRowOnlyWhenItExists) {
  struct Case {
    const char* name;
    bool lost_focus, enter;
    std::uint64_t highlight;
    std::size_t rows;
    std::optional<std::size_t> expected;
  };
  const std::array<Case, 5> cases{{
      {"enter in the box", true, true, 2, 3, 2},
      {"focus lost without enter", true, false, 0, 3, std::nullopt},
      {"enter while the box kept focus", false, true, 0, 3, std::nullopt},
      {"empty list", true, true, 0, 0, std::nullopt},
      {"highlight past the end", true, true, 3, 3, std::nullopt},
  }};
  for (const Case& c : cases)
    EXPECT_EQ(search_enter_row(c.lost_focus, c.enter, c.highlight, c.rows), c.expected) << c.name;
}

TEST(SearchBox, HighlightFillIsTheAccentScaledPerTheme) {
  // Every channel, alpha included, times the factor, plus 0.5, truncated.
  EXPECT_EQ(search_row_fill(kDarkPalette.accent, true), rgba(56, 20, 32, 56));
  // Truncating after adding 0.5 rounds to nearest. At a factor of 0.1, for example, a channel of
  // 48 becomes 4.8, then 5.3, then 5.
  EXPECT_EQ(search_row_fill(kLightPalette.accent, false), rgba(22, 5, 11, 26));
}

// Each colour channel is multiplied by 255 and divided by alpha, then rounded: 22 * 255 / 26 =
// 215.8 gives 216. The small premultiplied values have already lost precision, so 224 does not
// come back exactly. Alpha 0 has to be handled apart from the division.
TEST(SearchBox, PremultipliedFillIsDrawnWithStraightAlpha) {
  struct Case {
    const char* name;
    std::uint32_t premultiplied, straight;
  };
  const std::array<Case, 4> cases{{
      {"light highlight: a faint accent, not grey", rgba(22, 5, 11, 26), rgba(216, 49, 108, 26)},
      {"opaque is unchanged", rgba(224, 48, 111, 255), rgba(224, 48, 111, 255)},
      {"rounding never passes 255", rgba(3, 3, 3, 3), rgba(255, 255, 255, 3)},
      {"transparent", rgba(0, 0, 0, 0), 0},
  }};
  for (const Case& c : cases) EXPECT_EQ(straight_from_premultiplied(c.premultiplied), c.straight) << c.name;
}

TEST(SidePanel, Texts) {
  const SearchRow row{.key = "det", .title = "Determinant", .topic = "Determinants",
                      .model_display = "Linear Algebra", .model_id = "linear_algebra", .score = 0.0f};
  EXPECT_EQ(search_row_detail(row), "Linear Algebra \u00B7 Determinants");
  EXPECT_EQ(browse_overview_label(89), "Overview \u00B7 89 capabilities");
}

// The result points into the caller's rows, so these must outlive it; the checks compare addresses
// for that reason.
TEST(BrowseTree, ModelsAreGroupedByFieldAndOnlyTheInstalledOneIsShown) {
  const std::vector<data::IndexModel> rows{
      model("other_model", "Mathematics", {topic("T", {"a"})}),
      model("linear_algebra", "Physics", {topic("P", {"p"})}),
      model("linear_algebra", "Mathematics", {topic("M", {"m"})}),
  };
  // The hidden other_model row still counts for the field order. It puts Mathematics first, so
  // rows[2] comes before rows[1]; were it skipped before grouping, Physics would lead.
  const std::vector<const data::IndexModel*> shown = browse_models(rows);
  // ASSERT, because the lines below index the result and would read past its end if it were
  // shorter.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], &rows[2]) << "the first field seen comes first, whatever the row order";
  EXPECT_EQ(shown[1], &rows[1]);
  EXPECT_TRUE(browse_models({}).empty());
}

// Both the model id and the key must match, as different models may use the same key.
TEST(BrowseTree, RevealOpensOnlyTheTopicListingItsKey) {
  const data::IndexTopic topic_det = topic("Determinants", {"det2", "det3"});
  struct Case {
    const char* name;
    std::optional<ModelCapability> reveal;
    bool opens;
  };
  const std::array<Case, 4> cases{{
      {"no reveal", std::nullopt, false},
      {"key of this topic", ModelCapability{"linear_algebra", "det3"}, true},
      {"key of another topic", ModelCapability{"linear_algebra", "rank"}, false},
      {"same key in another model", ModelCapability{"other_model", "det3"}, false},
  }};
  for (const Case& c : cases) EXPECT_EQ(reveal_opens_topic(c.reveal, "linear_algebra", topic_det), c.opens) << c.name;
}

// The floor of 160 takes over at 350 available points: 351 gives 161 - 70 = 91, while 350 and
// everything below give 90, even when the bar has no room.
TEST(TopBar, AskBoxWidth) {
  struct Case {
    float available, expected;
  };
  // max(available - 190, 160) - 70
  const std::array<Case, 4> cases{{{1000, 740}, {351, 91}, {350, 90}, {0, 90}}};
  for (const Case& c : cases) EXPECT_EQ(ask_box_width(c.available), c.expected) << c.available;
}

// The argument is whether the dark theme is on now, and the label offers the one a click would
// bring.
TEST(TopBar, ThemeSwitchNamesTheOtherTheme) {
  EXPECT_EQ(theme_switch_label(true), "\u2600 Light");
  EXPECT_EQ(theme_switch_label(false), "\u263E Dark");
}

// The gap lies between items and not after the last, so the run is 60 + 8 + 50 = 118 wide. On a
// bar of 100 it would start at -18 and is held at 40 instead. An empty run must not subtract a
// gap.
TEST(TopBar, RightAlignedRunAndCentring) {
  const std::array<float, 2> widths{60, 50};
  EXPECT_EQ(right_aligned_start(1000, 0, widths, 8), 1000 - 118);
  EXPECT_EQ(right_aligned_start(100, 40, widths, 8), 40) << "a narrow bar never overlaps what is left of the run";
  EXPECT_EQ(right_aligned_start(1000, 0, {}, 8), 1000);
  // Half of the spare 14 points. Content taller than its space starts at 0 rather than at a
  // negative offset.
  EXPECT_EQ(centred_offset(40, 26), 7);
  EXPECT_EQ(centred_offset(20, 26), 0);
}

// Digits are grouped from the right. A count of 123456 checks that a full first group gets no
// leading comma, and the largest 64-bit value that all 20 digits fit.
TEST(About, GroupThousands) {
  struct Case {
    std::uint64_t count;
    const char* expected;
  };
  const std::array<Case, 7> cases{{{0, "0"},
                                   {89, "89"},
                                   {999, "999"},
                                   {1000, "1,000"},
                                   {123456, "123,456"},
                                   {1234567, "1,234,567"},
                                   {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"}}};
  for (const Case& c : cases) EXPECT_EQ(app_group_thousands(c.count), c.expected) << c.count;
}

// A single row gives its topics and version, while none or several give totals. The last case has
// two rows with the same model id and still says 2 models, so rows are counted, not distinct ids:
// 2 * 600 + 1 = 1,201 capabilities.
TEST(About, CountLineDependsOnTheNumberOfRows) {
  std::vector<data::IndexTopic> many_topics;
  for (int i = 0; i < 2; ++i) {
    data::IndexTopic t{.name = "T", .caps = {}};
    t.caps.resize(600, {"k", "title", "procedure"});
    many_topics.push_back(t);
  }
  struct Case {
    const char* name;
    std::vector<data::IndexModel> rows;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"one row", {model("linear_algebra", "Mathematics", {topic("A", {"a", "b"}), topic("B", {"c"})})},
       "3 capabilities in 2 topics (model version 1.0.3). The app with every model is at https://qelvon.example."},
      {"one row, grouped count", {model("linear_algebra", "Mathematics", many_topics)},
       "1,200 capabilities in 2 topics (model version 1.0.3). The app with every model is at https://qelvon.example."},
      {"no rows", {}, "0 models, 0 capabilities."},
      {"several rows",
       {model("linear_algebra", "Mathematics", many_topics), model("linear_algebra", "Physics", {topic("P", {"p"})})},
       "2 models, 1,201 capabilities."},
  };
  for (const Case& c : cases) EXPECT_EQ(about_count_line(c.rows), c.expected) << c.name;
}

}  // namespace
}  // namespace frame_layout_test
}  // namespace qv::app
