// The figure kinds that draw an answer's own values (heat map, values side by side, named values,
// list curves, plane vectors, roots in the complex plane) on hand-made contexts: one golden SVG
// document per kind, and the choices each kind makes.
#include <gtest/gtest.h>

#include "figures/kinds.hpp"
#include "golden.hpp"
#include "sample_pack.hpp"

namespace qv::figures {
namespace kinds_test {
namespace {

json::JsonValue parse(std::string_view text) { return json::json_parse(text).value(); }

// Meaning comes before unit in these parameters, but AnswerValue takes the unit first. Both are
// strings, so swapping them would still compile.
AnswerValue value(std::string symbol, std::string_view json, std::string meaning = "", std::string unit = "") {
  return AnswerValue{std::move(symbol), std::move(unit), std::move(meaning), parse(json)};
}

// Inputs and named inputs stay empty. Kinds that draw inputs as well get their context from
// plane_case.
FigureContext context_of(std::vector<AnswerValue> values, std::string summary = "") {
  FigureContext c;
  c.answer_values = std::move(values);
  c.summary = std::move(summary);
  return c;
}

// The whole document of a content, as the answer would carry it.
std::string document(std::optional<FigureContent> content, std::string_view set = "kind") {
  // The input line is the same for all the kinds and takes no account of the context. It goes into
  // the documents compared with golden files, so changing it can change those as well. Content
  // that is absent pushes no figure, and the result is then an empty string.
  std::vector<Figure> figures;
  figures_push_document(" Your inputs: A = [[1, 2], [3, 4]].", set, figures, std::move(content));
  return figures.empty() ? std::string() : figures[0].svg;
}

TEST(FiguresKinds, HeatMap) {
  // L is drawn although it comes last: a 1 x 1 matrix has nothing to compare, and edges is passed
  // over. With 2 rows and 3 columns, L also fixes that the title gives the rows first.
  const FigureContext c = context_of({value("small", "[[1]]"), value("edges", "[[1, 2], [3, 4]]"),
                                      value("L", "[[1, 0, 0], [0.5, 1, 0]]", "the lower factor")},
                                     "L = ...");
  const std::optional<FigureContent> content = figures_matrix_heat_map(c);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "The lower factor, as computed (2 x 3)");
  EXPECT_EQ(content->caption, "Each cell is one entry of L for your inputs (row by row; shade by size and sign).");
  testing::expect_golden("heat_map.svg", document(content));
  // On its own, edges still gives no heat map, so it is excluded and not merely ranked behind
  // other matrices.
  EXPECT_FALSE(figures_matrix_heat_map(context_of({value("edges", "[[1, 2], [3, 4]]")})));
}

TEST(FiguresKinds, ComputedTitles) {
  // A meaning that starts with an article keeps its words and gets ", as computed" at the end;
  // others get "The computed" in front. Rank is lowered as an ordinary word, while RREF, all
  // capitals, stays.
  EXPECT_EQ(figures_computed_title("Rank of A"), "The computed rank of A");
  EXPECT_EQ(figures_computed_title("the determinant ad - bc"), "The determinant ad - bc, as computed");
  EXPECT_EQ(figures_computed_title("The trace"), "The trace, as computed");
  EXPECT_EQ(figures_computed_title("RREF"), "The computed RREF");
  // Only an ordinary capitalised first word is lowered: one closed by a comma or a colon, or joined
  // by a hyphen, is no such word and stays as written.
  EXPECT_EQ(figures_computed_title("Eigenvalues, ascending"), "The computed Eigenvalues, ascending");
  EXPECT_EQ(figures_computed_title("Eigenvalues: real ones ascending"),
            "The computed Eigenvalues: real ones ascending");
  EXPECT_EQ(figures_computed_title("Least-squares solution x"), "The computed Least-squares solution x");
  EXPECT_EQ(figures_computed_title("LU-factors of A"), "The computed LU-factors of A");
  // The hyphen counts even with nothing after it, so this is the edge case of the joined word.
  EXPECT_EQ(figures_computed_title("Re-"), "The computed Re-");
  EXPECT_EQ(figures_computed_title("LU factors, packed"), "The computed LU factors, packed");
}

TEST(FiguresKinds, ValuesSideBySide) {
  const FigureContext one = context_of({value("det", "-2", "the determinant ad - bc")}, "det = -2");
  // The second argument is the least number of values worth a figure. One value fails a minimum of
  // 2 and passes a minimum of 1 below.
  EXPECT_FALSE(figures_values_side_by_side(one, 2));
  const std::optional<FigureContent> single = figures_values_side_by_side(one, 1);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->title, "The determinant ad - bc, as computed");
  EXPECT_EQ(single->caption, "The answer for your inputs: det (the determinant ad - bc) = -2.");

  // None of these has a meaning, so the caption repeats the symbol in the brackets.
  const FigureContext norms = context_of({value("frobenius", "5.477"), value("norm1", "6"), value("norm_inf", "7"),
                                          value("norm2", "5.465"), value("x", "3", "", "")},
                                         "frobenius = 5.477");
  const std::optional<FigureContent> four = figures_values_side_by_side(norms, 2);
  ASSERT_TRUE(four);
  EXPECT_EQ(four->title, "The computed values side by side");
  EXPECT_EQ(four->caption,
            "Every answer of one unit for your inputs: frobenius (frobenius) = 5.477; norm1 (norm1) = 6; "
            "norm_inf (norm_inf) = 7; norm2 (norm2) = 5.465; x (x) = 3.");
  testing::expect_golden("values_side_by_side.svg", document(four));

  // Only values of one unit share a chart. The metre pair wins over the single s1 although s1
  // comes first.
  const FigureContext units = context_of({value("s1", "1", "", "s"), value("m1", "2", "", "m"), value("m2", "3", "", "m")});
  EXPECT_NE(figures_values_side_by_side(units, 2)->caption.find("m1 (m1) = 2; m2 (m2) = 3."), std::string::npos);
  // With one value in each unit the groups tie, and the first in answer order is drawn.
  const FigureContext mixed = context_of({value("a", "1", "", "s"), value("b", "2", "", "m")});
  EXPECT_EQ(figures_values_side_by_side(mixed, 1)->caption, "The answer for your inputs: a (a) = 1.");
  // 1e400 is beyond the largest double, about 1.8e308, so there is no finite number to draw, even
  // with a minimum of 1.
  EXPECT_FALSE(figures_values_side_by_side(context_of({value("big", "1e400")}), 1));
}

TEST(FiguresKinds, NamedValues) {
  // An object with both re and im is one complex number and not a set of named values, so totals
  // is drawn although c comes first. Its text member note has no size to draw and is missing from
  // the caption too.
  const FigureContext c = context_of({value("c", "{\"re\": 1, \"im\": 2}"),
                                      value("totals", "{\"a\": 3, \"b\": 1.5, \"note\": \"x\", \"long_member_key\": 2}",
                                            "the totals")});
  const std::optional<FigureContent> content = figures_named_values(c, 2);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "The totals, as computed");
  EXPECT_EQ(content->caption, "The totals for your inputs: a 3, b 1.5, long_member_key 2.");
  // The label under a bar is cut to seven characters and three dots; the caption keeps the full
  // key.
  EXPECT_NE(content->body.find(">long_me...<"), std::string::npos);
  testing::expect_golden("named_values.svg", document(content));
  // re without im is an ordinary member.
  EXPECT_TRUE(figures_named_values(context_of({value("o", "{\"re\": 1, \"x\": 2}")}), 2));
  // Only numeric members count towards the minimum: the text beside a leaves one.
  const FigureContext single = context_of({value("o", "{\"a\": 1, \"note\": \"x\"}")});
  EXPECT_FALSE(figures_named_values(single, 2));
  EXPECT_TRUE(figures_named_values(single, 1));
}

TEST(FiguresKinds, ListCurvesXyMode) {
  // One list serves as the horizontal axis for the other here. Equal length and rising values
  // alone do not bring this about: x and y in the entries test have both and are still drawn entry
  // by entry.
  const FigureContext c = context_of({value("nodes", "[-0.9, -0.5, 0.1, 0.5, 0.9]", "the nodes"),
                                      value("weights", "[0.2, 0.4, 0.5, 0.4, 0.2]", "the weights")});
  const std::optional<FigureContent> content = figures_list_curves(c);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "The weights against the nodes");
  EXPECT_EQ(content->caption, "The computed weights plotted against nodes (5 points, from your inputs).");
  std::size_t dots = 0;
  // The search resumes one character after each match, so it moves on to the next circle and ends
  // when none is left. One dot per point makes five.
  for (std::size_t at = content->body.find("<circle"); at != std::string::npos; at = content->body.find("<circle", at + 1))
    ++dots;
  EXPECT_EQ(dots, 5u);
  testing::expect_golden("list_curves_xy.svg", document(content));
}

TEST(FiguresKinds, ListCurvesEntriesMode) {
  const FigureContext two = context_of({value("x", "[1, 2, 3, 4]"), value("y", "[5, 6, 7, 8]")});
  const std::optional<FigureContent> bars = figures_list_curves(two);
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->title, "The computed x, y");
  // Only the first list is written out, so its symbol is named before the numbers.
  EXPECT_EQ(bars->caption, "Every entry of x, y as computed for your inputs (4 entries, x first: 1, 2, 3, 4).");
  EXPECT_NE(bars->body.find("qvp-lt"), std::string::npos);  // a legend of two series
  testing::expect_golden("list_curves_entries.svg", document(bars));

  // Ten entries are more than the caption writes out: it stops after eight and ends in dots, but
  // still gives the full count.
  const FigureContext ten = context_of({value("v", "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]", "the solution")});
  EXPECT_EQ(figures_list_curves(ten)->caption,
            "Every entry of v as computed for your inputs (10 entries: 1, 2, 3, 4, 5, 6, 7, 8, ...).");
  EXPECT_EQ(figures_list_curves(ten)->title, "The solution, as computed");

  std::string long_list = "[";
  // The remainder keeps the values between 0 and 6, so the length of 41 is what matters. A list
  // this long is drawn as a curve.
  for (int i = 0; i < 41; ++i) long_list += (i ? ", " : "") + std::to_string(i % 7);
  const std::optional<FigureContent> plot = figures_list_curves(context_of({value("s", long_list + "]")}));
  ASSERT_TRUE(plot);
  EXPECT_NE(plot->body.find("<path class=\"qvp-c\""), std::string::npos);

  const FigureContext named = context_of({value("v", "[1, 2, 3]"), value("names", "[\"alpha\", \"beta\", \"a very long name\"]")});
  // A list of texts as long as the numbers supplies the labels of the entries. Seven characters of
  // the last name are "a very" and a space, and the space is dropped before the dots.
  EXPECT_NE(figures_list_curves(named)->body.find(">a very...<"), std::string::npos);
  // A single entry has no course to show, so no figure is drawn.
  EXPECT_FALSE(figures_list_curves(context_of({value("v", "[1]")})));
}

engine::NamedInput text_input(std::string name, std::string text) {
  return engine::NamedInput{std::move(name), engine::InputValue(std::move(text))};
}

// A context over the sample pack's toy_matrix signature with the given matrix and vector.
struct PlaneCase {
  // The inputs are kept beside the context so that they live as long as it does, in case it only
  // refers to them.
  std::vector<engine::NamedInput> inputs;
  FigureContext context;
};

PlaneCase plane_case(std::vector<engine::NamedInput> inputs, std::vector<AnswerValue> values) {
  PlaneCase p{std::move(inputs), context_of(std::move(values), "summary")};
  p.context.inputs = figures_inputs_of(testing::sample_pack(), "toy_matrix");
  // This refers to p's own vector and not to the parameter, which has been moved from. Returning p
  // moves it at most, and a moved vector keeps its elements where they are, so a view of them
  // stays valid.
  p.context.named_inputs = p.inputs;
  return p;
}

TEST(FiguresKinds, PlaneVectorsVectorMode) {
  PlaneCase p = plane_case({text_input("v", "[3, 4]")}, {value("unit", "[0.6, 0.8]")});
  const std::optional<FigureContent> content = figures_plane_vectors(p.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->caption, "Each vector drawn from the origin: v = (3, 4), unit = (0.6, 0.8) (answers drawn bold).");
  // One unit is about 50.4 pixels: 3 units run from 224.4 to 375.6, and 4 units rise from 261.9 to
  // 60.1. On the same scale the answer (0.6, 0.8) ends at 254.6 and 221.5, as checked further
  // down.
  EXPECT_NE(content->body.find("<line class=\"qvp-c4\" x1=\"224.4\" y1=\"261.9\" x2=\"375.6\" y2=\"60.1\"/>"),
            std::string::npos);
  // The label stands 7 right of and 7 above the tip.
  EXPECT_NE(content->body.find("<text class=\"qvp-bt\" x=\"382.6\" y=\"53.1\">v (3, 4)</text>"), std::string::npos);
  EXPECT_NE(content->body.find("class=\"qvp-c2\" x1=\"224.4\" y1=\"261.9\" x2=\"254.6\" y2=\"221.5\""), std::string::npos);
  testing::expect_golden("plane_vectors.svg", document(content));

  // A zero answer leaves one vector: no figure.
  PlaneCase zero = plane_case({text_input("v", "[3, 4]")}, {value("k", "[0, 0]")});
  EXPECT_FALSE(figures_plane_vectors(zero.context));
  // Only input vectors: no figure.
  PlaneCase inputs_only = plane_case({text_input("v", "[3, 4]")}, {value("n", "5")});
  EXPECT_FALSE(figures_plane_vectors(inputs_only.context));
}

// Labels of tips a unit apart would cross ("coordinatesv(3(2,1)1)"): the later one goes to the other
// side of its tip. Tips drawn at one spot share one label.
TEST(FiguresKinds, PlaneVectorLabelsKeepClearOfEachOther) {
  // Both tips are at height 1 and one unit apart, so labels on the same side would run into each
  // other. The input is placed first and keeps its side; the answer has to move.
  PlaneCase apart = plane_case({text_input("v", "[3, 1]")}, {value("coordinates", "[2, 1]")});
  const std::optional<FigureContent> content = figures_plane_vectors(apart.context);
  ASSERT_TRUE(content);
  EXPECT_NE(content->body.find("\">v (3, 1)</text>"), std::string::npos) << content->body;
  // With the anchor at its end the text runs leftwards from its position, away from the label of
  // v.
  EXPECT_NE(content->body.find("text-anchor=\"end\">coordinates (2, 1)</text>"), std::string::npos) << content->body;

  // The third vector ends elsewhere and keeps its own label, while v and rotated share a tip. The
  // caption still lists all three.
  PlaneCase same = plane_case({text_input("v", "[3, 4]")}, {value("rotated", "[3, 4]"), value("unit", "[0.6, 0.8]")});
  const std::optional<FigureContent> joined = figures_plane_vectors(same.context);
  ASSERT_TRUE(joined);
  EXPECT_NE(joined->body.find(">v, rotated (3, 4)</text>"), std::string::npos) << joined->body;
  // The bracket before the name makes this match only a label that starts with rotated, so the
  // joined label does not count.
  EXPECT_EQ(joined->body.find(">rotated (3, 4)</text>"), std::string::npos);
  EXPECT_EQ(joined->caption,
            "Each vector drawn from the origin: v = (3, 4), rotated = (3, 4), unit = (0.6, 0.8) (answers drawn bold).");
}

TEST(FiguresKinds, PlaneVectorsPointMode) {
  // Three rows of two columns are read as points, and a list with one number for each row sets
  // their colours. The legend has an entry for each different number, here 1 and 0.
  PlaneCase p = plane_case({text_input("A", "[[1, 0], [0, 1], [1, 1]]")}, {value("labels", "[1, 1, 0]")});
  const std::optional<FigureContent> content = figures_plane_vectors(p.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "The points of A in the plane");
  EXPECT_EQ(content->caption, "The 3 rows of A as points (first column across, second up), coloured by labels.");
  EXPECT_NE(content->body.find(">labels 1</text>"), std::string::npos);
  EXPECT_NE(content->body.find(">labels 0</text>"), std::string::npos);
  testing::expect_golden("plane_points.svg", document(content));
  // Two rows are no point set.
  PlaneCase two_rows = plane_case({text_input("A", "[[1, 0], [0, 1]]")}, {value("x", "[1, 2]")});
  const std::optional<FigureContent> vectors = figures_plane_vectors(two_rows.context);
  EXPECT_FALSE(vectors);
}

TEST(FiguresKinds, ComplexRootsWithoutASweep) {
  // The plain number real has no re and im, so it is missing from the roots in the caption.
  const FigureContext c = context_of({value("lambda1", "{\"re\": 1, \"im\": 1}"), value("lambda2", "{\"re\": 1, \"im\": -1}"),
                                      value("real", "3")},
                                     "lambda1 = 1 + 1i");
  FigureBudget budget(testing::sample_pack(), "toy_matrix", std::nullopt, std::nullopt, std::nullopt);
  // The null last argument means no sweep, so only the computed roots are drawn and the budget
  // stays untouched, as the sample count below confirms.
  const std::optional<FigureContent> content = figures_complex_roots(budget, c, nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "The roots in the complex plane");
  // The sign of the imaginary part becomes the operator: -1 is written as "- 1i" and not as "+
  // -1i".
  EXPECT_EQ(content->caption, "Your inputs give lambda1 = 1 + 1i, lambda2 = 1 - 1i.");
  EXPECT_EQ(budget.samples_taken, 0u);
  testing::expect_golden("complex_roots.svg", document(content));
  // An answer without any complex value gives no figure.
  EXPECT_FALSE(figures_complex_roots(budget, context_of({value("l", "3")}), nullptr));
}

}  // namespace
}  // namespace kinds_test
}  // namespace qv::figures
