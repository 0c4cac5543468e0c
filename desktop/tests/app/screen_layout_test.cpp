// The central screens' pure decisions: widths and column counts, the form's texts and boxes, the
// route banner's rules, and the answer view's labels, time and value texts.
#include "app/screen_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qv::app {
namespace screen_layout_test {
namespace {

// Each threshold belongs to the wider layout: 719.9 gives one grid column and 720 gives two. The
// steps fit a least width per column of 360 for the grid, 330 for the form and 450 for figures, as
// in 3 x 360 = 1080 and 3 x 330 = 990. The counts stop at 3, 3 and 2 however wide the window is.
TEST(ScreenLayout, ColumnCountsChangeAtTheirThresholds) {
  // NaN compares false with every number and has no defined conversion to int, so it needs a case
  // of its own that ends in one column.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float available;
    int grid;
    int form;
    int figures;
  };
  const Case cases[] = {
      {"nothing available", 0.0f, 1, 1, 1},
      {"negative width", -50.0f, 1, 1, 1},
      {"not a number", nan, 1, 1, 1},
      {"under 330", 329.9f, 1, 1, 1},
      {"just under 360", 359.9f, 1, 1, 1},
      {"just under 660", 659.9f, 1, 1, 1},
      {"660", 660.0f, 1, 2, 1},
      {"just under 720", 719.9f, 1, 2, 1},
      {"720", 720.0f, 2, 2, 1},
      {"just under 900", 899.9f, 2, 2, 1},
      {"900", 900.0f, 2, 2, 2},
      {"just under 990", 989.9f, 2, 2, 2},
      {"990", 990.0f, 2, 3, 2},
      {"just under 1080", 1079.9f, 2, 3, 2},
      {"1080", 1080.0f, 3, 3, 2},
      {"very wide", 5000.0f, 3, 3, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app_grid_columns(c.available), c.grid) << c.name;
    EXPECT_EQ(app_form_columns(c.available), c.form) << c.name;
    EXPECT_EQ(app_figure_columns(c.available), c.figures) << c.name;
  }
}

// The width is the available width less 14, held between 1 and 1180, and the indent is half of
// what remains. For 2000 that is (2000 - 1180) / 2 = 410. For 10 the subtraction gives -4, so the
// width becomes 1 and the indent 4.5. Multiples of 1/32 are exact in a float, so the layouts can
// be compared for equality.
TEST(ScreenLayout, CentralColumnIsCappedCentredAndSnapped) {
  struct Case {
    const char* name;
    float available;
    CentralColumnLayout expected;
  };
  const Case cases[] = {
      {"wide window is capped at 1180", 2000.0f, {1180.0f, 410.0f}},
      {"1194 is the first width at the cap", 1194.0f, {1180.0f, 7.0f}},
      {"below 1194 it is 14 narrower", 1193.0f, {1179.0f, 7.0f}},
      {"narrow window", 800.0f, {786.0f, 7.0f}},
      // (1195.3 − 1180) / 2 = 7.65 lies between 7.625 and 7.65625 and goes to the nearer.
      {"indent snapped to 1/32", 1195.3f, {1180.0f, 7.65625f}},
      {"a tiny window still gets a column", 10.0f, {1.0f, 4.5f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app_central_column_layout(c.available), c.expected) << c.name;
  }
}

// The width is the smaller of the available width and 0.8 of the texture's pixel width: 1040 gives
// 832 and 520 gives 416. The height follows from the ratio, as in 600 x 680 / 1040 = 392.3077. A
// texture of width 0 has no ratio to divide by, so both sizes are 0.
TEST(ScreenLayout, FigureDisplaySizeKeepsTheAspectRatio) {
  struct Case {
    const char* name;
    float available;
    std::uint32_t w;
    std::uint32_t h;
    float width;
    float height;
  };
  const Case cases[] = {
      {"narrower than the figure", 600.0f, 1040, 680, 600.0f, 392.3077f},
      {"room for 1.6 times its own width", 900.0f, 1040, 680, 832.0f, 544.0f},
      {"small texture, plenty of room", 2000.0f, 520, 340, 416.0f, 272.0f},
      {"texture without pixels", 600.0f, 0, 680, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const FigureDisplaySize size = app_figure_display_size(c.available, c.w, c.h);
    // The expected heights are rounded to four decimals, so an exact comparison would fail.
    EXPECT_NEAR(size.width, c.width, 1e-3) << c.name;
    EXPECT_NEAR(size.height, c.height, 1e-3) << c.name;
  }
}

// Makes a row with no value, no example and no choices; tests that need these set them afterwards.
data::FormInput input(std::string symbol, std::string type, bool required, std::string kind_unit = "") {
  data::FormInput row;
  row.symbol = std::move(symbol);
  // Reads the row's symbol because the parameter has just been moved from. The label is what the
  // drop-down test expects in "b — meaning of b".
  row.label = "meaning of " + row.symbol;
  row.value_type = std::move(type);
  row.required = required;
  row.kind_unit = std::move(kind_unit);
  return row;
}

// A unit of "1" counts as no unit, just like an empty one, so neither gets a box. Matrix and
// vector hints go by type even when the row is optional; other optional rows say that they may
// stay empty. The closed text depends on whether the row is required.
TEST(ScreenLayout, InputBoxesFollowKindTypeAndRequired) {
  struct Case {
    const char* name;
    data::FormInput row;
    bool unit_box;
    std::string_view hint;
    std::string shown;  // the drop-down's closed text (for an empty value)
  };
  const Case cases[] = {
      {"required matrix", input("A", "matrix", true), false, "e.g. [[1, 2], [3, 4]]", "— choose —"},
      {"optional vector keeps its own hint", input("v", "vector", false), false, "e.g. 1, 2, 3", "— default —"},
      {"required number has no hint", input("k", "number", true, "1"), false, "", "— choose —"},
      {"optional integer", input("n", "integer", false), false, "leave empty for the default", "— default —"},
      {"a real unit gets a box", input("d", "number", true, "m"), true, "", "— choose —"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app_unit_box_wanted(c.row), c.unit_box) << c.name;
    EXPECT_EQ(app_input_hint(c.row), c.hint) << c.name;
    EXPECT_EQ(app_choice_shown_text(c.row), c.shown) << c.name;
  }

  // A value that is already set replaces the placeholder, although the row is optional.
  data::FormInput chosen = input("mode", "choice", false);
  chosen.value_text = "fast";
  chosen.choices = {"fast", "exact"};
  EXPECT_EQ(app_choice_shown_text(chosen), "fast");
  EXPECT_EQ(app_choice_entries(chosen), (std::vector<std::string>{"fast", "exact"}));
  // A boolean row lists no choices of its own, so its two entries come from the type.
  EXPECT_EQ(app_choice_entries(input("b", "boolean", true)), (std::vector<std::string>{"true", "false"}));

  struct WidthCase {
    const char* name;
    float available;
    bool unit_box;
    float width;
  };
  // The box takes the available width less 8, and less a further 96 with a unit box: 500 - 8 - 96
  // = 396. With 100 that would be -4, so the floor of 60 applies.
  const WidthCase widths[] = {
      {"no unit box: 8 narrower", 500.0f, false, 492.0f},
      {"unit box reserves 96", 500.0f, true, 396.0f},
      {"never below 60", 100.0f, true, 60.0f},
      {"exactly 68 without a unit", 68.0f, false, 60.0f},
  };
  for (const WidthCase& c : widths) {
    EXPECT_EQ(app_value_box_width(c.available, c.unit_box), c.width) << c.name;
  }
}

// The rows to show are indexes into the request's rows, not copies, so hiding "b" gives 0 and 2
// and the later rows keep their numbers. A target that matches no row is shown as it stands and
// hides nothing.
TEST(ScreenLayout, TargetHidesItsRowAndNamesItInTheDropDown) {
  data::ComputeRequest request;
  request.rows = {input("a", "number", true), input("b", "number", true), input("c", "number", true)};
  struct Case {
    const char* name;
    std::optional<std::string> target;
    std::string shown;
    std::vector<std::size_t> rows;
  };
  const Case cases[] = {
      {"no target", std::nullopt, "", {0, 1, 2}},
      {"empty target hides nothing", "", "", {0, 1, 2}},
      {"target of a row", "b", "b — meaning of b", {0, 2}},
      {"target naming no row", "z", "z", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    // One request serves every case, and only its target changes between them.
    request.target = c.target;
    EXPECT_EQ(app_target_shown_text(request), c.shown) << c.name;
    EXPECT_EQ(app_shown_rows(request), c.rows) << c.name;
  }

  // The help text depends on is_relation alone; the target left over from the last case plays no
  // part.
  request.is_relation = false;
  EXPECT_EQ(app_form_help(request), "Fill in the inputs (prefilled with a worked example), then press Compute.");
  request.is_relation = true;
  EXPECT_EQ(app_form_help(request),
            "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute.");
}

// Values, units and the target all go back, each from its own stored original: the rows from their
// example fields and the target from default_target. An unset default clears a target the user has
// chosen.
TEST(ScreenLayout, ResetRestoresTheWorkedExample) {
  data::ComputeRequest request;
  data::FormInput a = input("a", "number", true, "m");
  a.example_value = "2";
  a.example_unit = "m";
  a.value_text = "7";
  a.unit_text = "km";
  data::FormInput b = input("b", "number", false);
  b.value_text = "typed";  // an optional row the example leaves empty is emptied again
  request.rows = {a, b};
  struct Case {
    const char* name;
    std::optional<std::string> initial;
    std::optional<std::string> edited;
  };
  const Case cases[] = {
      {"initial target restored", "a", "b"},
      {"no initial target clears the chosen one", std::nullopt, "b"},
  };
  for (const Case& c : cases) {
    // The reset changes the request in place, so each case works on a fresh copy of the edited
    // one.
    data::ComputeRequest edited = request;
    edited.default_target = c.initial;
    edited.target = c.edited;
    app_reset_to_example(edited);
    EXPECT_EQ(edited.rows[0].value_text, "2") << c.name;
    EXPECT_EQ(edited.rows[0].unit_text, "m") << c.name;
    EXPECT_EQ(edited.rows[1].value_text, "") << c.name;
    EXPECT_EQ(edited.rows[1].unit_text, "") << c.name;
    // Two unset optionals compare equal, so this also covers the case where the target must be
    // cleared.
    EXPECT_EQ(edited.target, c.initial) << c.name;
  }
}

// Topic and score are the same for all rows. A row of another model has to pass its own display
// name, or it would be labelled as Linear Algebra.
SearchRow search_row(std::string model_id, std::string key, std::string title, std::string display = "Linear Algebra") {
  return SearchRow{.key = std::move(key),
                   .title = std::move(title),
                   .topic = "Matrices",
                   .model_display = std::move(display),
                   .model_id = std::move(model_id),
                   .score = 0.0f};
}

// One alternative shares the model of the route's own row and one does not, and one input has a
// unit while the other has none, so both forms of each text appear in the tests.
Route sample_route() {
  Route route;
  route.row = search_row("linear_algebra", "trace", "Trace");
  route.alternatives = {search_row("linear_algebra", "rank", "Rank"),
                        search_row("statistics", "mean", "Mean", "Statistics")};
  route.inputs = {{"A", "[[1, 2], [3, 4]]", ""}, {"d", "2", "m"}};
  return route;
}

// The banner needs a stored route, a routed capability equal to the screen in both model and key,
// and a screen that is the route's own row or one of its alternatives. Rank is an alternative, yet
// it stays without a banner while trace is the routed capability. Statistics with the key "trace"
// fails because the model differs.
TEST(ScreenLayout, RouteBannerShowsOnlyForTheRoutedReadings) {
  const std::optional<Route> route = sample_route();
  const ModelCapability trace{"linear_algebra", "trace"};
  const ModelCapability rank{"linear_algebra", "rank"};
  struct Case {
    const char* name;
    std::optional<Route> route;
    std::optional<ModelCapability> routed;
    ModelCapability screen;
    bool visible;
  };
  const Case cases[] = {
      {"the reader's own reading", route, trace, trace, true},
      {"an alternative the user chose", route, rank, rank, true},
      {"no route stored", std::nullopt, trace, trace, false},
      {"no routed capability", route, std::nullopt, trace, false},
      {"routed capability is another screen", route, trace, rank, false},
      {"screen neither reading nor alternative", route, ModelCapability{"linear_algebra", "inverse"},
       ModelCapability{"linear_algebra", "inverse"}, false},
      {"same key, other model", route, ModelCapability{"statistics", "trace"}, ModelCapability{"statistics", "trace"},
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app_route_banner_visible(c.route, c.routed, c.screen.model_id, c.screen.key), c.visible) << c.name;
  }
  // Only the route's own row counts as the reader's reading; an alternative does not, even though
  // it may show the banner.
  EXPECT_TRUE(app_route_is_own_reading(*route, "linear_algebra", "trace"));
  EXPECT_FALSE(app_route_is_own_reading(*route, "linear_algebra", "rank"));
}

TEST(ScreenLayout, RouteTextsAndOtherReadings) {
  const Route route = sample_route();
  // An input without a unit must leave no blank before the comma.
  EXPECT_EQ(app_route_inputs_text(route), "Read from the question: A = [[1, 2], [3, 4]], d = 2 m.");
  // With no inputs the whole sentence is dropped, not just the list.
  EXPECT_EQ(app_route_inputs_text(Route{}), "");

  struct Case {
    const char* name;
    std::string key;
    std::vector<std::string> labels;
    std::vector<std::string> keys;
  };
  // The reading on screen is left out of its own list. On rank, the route's trace takes the first
  // place and mean keeps its position. Mean carries its model's name because it comes from a
  // different model than the rest.
  const Case cases[] = {
      {"own reading: the alternatives, other models named", "trace", {"Rank", "Mean (Statistics)"}, {"rank", "mean"}},
      {"alternative: the reader's own reading first", "rank", {"Trace", "Mean (Statistics)"}, {"trace", "mean"}},
  };
  for (const Case& c : cases) {
    const std::vector<OtherReading> readings = app_route_other_readings(route, "linear_algebra", c.key);
    std::vector<std::string> labels;
    std::vector<std::string> keys;
    for (const OtherReading& reading : readings) {
      labels.push_back(reading.label);
      keys.push_back(reading.row.key);
    }
    EXPECT_EQ(labels, c.labels) << c.name;
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  // A route without alternatives offers nothing else on its own screen.
  Route alone;
  alone.row = search_row("linear_algebra", "trace", "Trace");
  EXPECT_TRUE(app_route_other_readings(alone, "linear_algebra", "trace").empty());
}

// The texts are computed while the table is built, so functions with different parameters can
// share one comparing loop.
TEST(ScreenLayout, CardTexts) {
  struct Case {
    const char* name;
    std::string actual;
    std::string expected;
  };
  data::IndexModel model{.id = "m", .display = "M", .field = "f", .summary = "s", .version = "2.0", .topics = {}};
  // The count adds up capabilities over the topics: 3 in "One" and 1 in "Two" give 4 in 2 topics.
  model.topics = {{"One", {{"a", "A", "k"}, {"b", "B", "k"}, {"c", "C", "k"}}}, {"Two", {{"d", "D", "k"}}}};
  const std::vector<data::IndexModel> rows{model};
  json::JsonValue condition_number = json::JsonValue::number("3");
  // Upper-casing has to work on whole letters: "ß" becomes two letters and the accented Greek
  // letter keeps its accent. Trimming the question also removes the ideographic space U+3000. An
  // eyebrow without a topic keeps its separator.
  const Case cases[] = {
      {"section heading upper-cased", app_upper("Holds when"), "HOLDS WHEN"},
      {"full case mapping lengthens", app_upper("straße"), "STRASSE"},
      {"non-Latin letters", app_upper("σύνολο"), "ΣΎΝΟΛΟ"},
      {"eyebrow", app_head_eyebrow("Linear Algebra", "Matrices"), "LINEAR ALGEBRA · MATRICES"},
      {"eyebrow without a topic", app_head_eyebrow("Linear Algebra", ""), "LINEAR ALGEBRA · "},
      {"counts add up every topic", app_model_counts_text(model), "4 capabilities in 2 topics · version 2.0"},
      {"display name of a listed model", app_model_display_name(rows, "m"), "M"},
      {"unlisted model shows its id", app_model_display_name(rows, "other"), "other"},
      {"question trimmed of white space", app_your_question_text(" \t trace of A\u3000\n"),
       "Your question: trace of A"},
      {"closest label", app_closest_label(search_row("linear_algebra", "rank", "Rank")), "Rank (Linear Algebra)"},
      {"condition given as text", app_condition_text(json::JsonValue::string("A is square")), "A is square"},
      {"condition of another kind", app_condition_text(condition_number), "3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual, c.expected) << c.name;
  }
}

// Outcomes are matched exactly, with case, so "solved" is not "SOLVED". Whatever has no label of
// its own, the empty text included, falls back to "Not computed", so a new outcome shows that
// until it is given a label.
TEST(ScreenLayout, OutcomeLabels) {
  struct Case {
    const char* outcome;
    std::string_view label;
  };
  const Case cases[] = {
      {"SOLVED", "Answer"},
      {"NO_SOLUTION", "No admissible answer"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
      {"AMBIGUOUS", "More than one reading"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"MISSING_INPUT", "A value is missing"},
      {"INVALID_INPUT", "An input cannot be used"},
      {"INTERNAL_ERROR", "Not computed"},
      {"NEEDS_INPUT", "Not computed"},
      {"solved", "Not computed"},
      {"", "Not computed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app_outcome_label(c.outcome), c.label) << c.outcome;
  }
}

// Below 1 ms there are two decimals, below 100 ms one, and from 100 ms none. The choice is made
// before rounding: 0.999 is still below 1 and shows as "1.00 ms", and 99.96 shows as "100.0 ms".
TEST(ScreenLayout, ElapsedTimeDecimalsFollowTheUnroundedTime) {
  struct Case {
    double ms;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0.00 ms"},   {0.5, "0.50 ms"},   {0.999, "1.00 ms"}, {1.0, "1.0 ms"},    {12.34, "12.3 ms"},
      {99.96, "100.0 ms"}, {100.0, "100 ms"}, {153.7, "154 ms"},  {12345.6, "12346 ms"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app_elapsed_text(c.ms), c.text) << c.ms;
  }
  EXPECT_EQ(app_computed_in_text(12.34), "Computed in 12.3 ms on this computer.");
}

TEST(ScreenLayout, LongValuesAreCutByScalarValues) {
  struct Case {
    const char* name;
    std::string value;
    std::string shown;
  };
  // The string constructor that repeats a character takes a single char, and "é" needs two bytes
  // in UTF-8, so the text is built in a loop.
  std::string e_acute_1500;
  for (int i = 0; i < 1500; ++i) e_acute_1500 += "é";
  // In the first list the bracket, 1490 digits and ", " fill 1493 places, so the limit of 1500
  // falls inside 0.0227196 and the cut goes back to the comma before it. In the second, the "2"
  // ends at place 1498 and its comma is the 1499th, so it stays. In the third, the element fills
  // all 1500 and only the comma after it shows that it is whole. The " …" comes on top of the
  // limit.
  const Case cases[] = {
      {"empty", "", ""},
      {"exactly 1500 is whole", std::string(1500, '7'), std::string(1500, '7')},
      {"1501 is cut to 1500", std::string(1501, '7'), std::string(1500, '7') + " …"},
      // 3000 bytes but 1500 scalar values: counting bytes would cut it.
      {"1500 two-byte letters are whole", e_acute_1500, e_acute_1500},
      {"the cut never splits a letter", e_acute_1500 + "x", e_acute_1500 + " …"},
      // A list is cut after its last whole element, never inside a number ("0.022 …").
      {"a list is cut after a whole element", "[" + std::string(1490, '1') + ", 0.0227196, 5]",
       "[" + std::string(1490, '1') + " …"},
      {"an element ending within the limit is kept", "[" + std::string(1494, '1') + ", 2, 3]",
       "[" + std::string(1494, '1') + ", 2 …"},
      {"an element ending at the limit is kept", "[" + std::string(1499, '1') + ", 2, 3]",
       "[" + std::string(1499, '1') + " …"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app_cut_value(c.value), c.shown) << c.name;
  }
}

// A piece ends after a comma and its blank, which stay with it, so the pieces joined together give
// the shown text again. Other blanks are no break: "1 + 2i" and "2 …" stay whole. Empty text still
// gives one empty piece.
TEST(ScreenLayout, ValuesBreakOnlyBetweenElements) {
  struct Case {
    const char* name;
    std::string_view shown;
    std::vector<std::string_view> pieces;
  };
  const Case cases[] = {
      {"number", "1.5", {"1.5"}},
      {"empty", "", {""}},
      {"vector", "[1.5, -2, 3e+20]", {"[1.5, ", "-2, ", "3e+20]"}},
      {"matrix", "[[1, 0.5], [2, 3]]", {"[[1, ", "0.5], ", "[2, ", "3]]"}},
      {"complex entries stay whole", "[1 + 2i, 1 - 2i]", {"[1 + 2i, ", "1 - 2i]"}},
      {"cut value", "[1, 2 …", {"[1, ", "2 …"}},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure, which would otherwise show only the two lists.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app_value_pieces(c.shown), c.pieces);
  }
}

// The 40 lines of height 16 take 640 of the 800 available, so part of the display stays free.
// There is always at least one line, even if it does not fit, and a line height of 0 gives 1
// instead of a division by zero.
TEST(ScreenLayout, TheTooltipFitsTheDisplay) {
  EXPECT_EQ(app_tooltip_lines(800.0f, 16.0f), 40u);
  EXPECT_EQ(app_tooltip_lines(10.0f, 16.0f), 1u);
  EXPECT_EQ(app_tooltip_lines(800.0f, 0.0f), 1u);
}

// The clipboard gets the full digits, not the shortened text on screen, and without a unit there
// is no trailing blank.
TEST(ScreenLayout, CopyAndAssumptionTexts) {
  compute::ResultRow row{.symbol = "x", .meaning = "", .shown = "1.5", .full = "1.50000000001", .unit = "m"};
  EXPECT_EQ(app_copy_text(row), "1.50000000001 m");
  row.unit.clear();
  EXPECT_EQ(app_copy_text(row), "1.50000000001");

  // The lead "Assumes: " appears only when there is something to list.
  EXPECT_EQ(app_assumptions_text({}), "");
  EXPECT_EQ(app_assumptions_text({"first"}), "Assumes: first");
  EXPECT_EQ(app_assumptions_text({"first", "second"}), "Assumes: first; second");
}

}  // namespace
}  // namespace screen_layout_test
}  // namespace qv::app
