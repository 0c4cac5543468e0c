// The graph figure over hand-made answer contexts: edges from an input or from the answer, the two
// layouts, filled, ringed and labelled nodes, the limits, and a golden document.
#include "figures/graph.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "golden.hpp"
#include "library_pack.hpp"

namespace qv::figures {
namespace graph_test {
namespace {

// A gtest ASSERT needs a function returning void, so bad JSON is reported with EXPECT and a
// default value is handed back, letting the caller run on.
json::JsonValue parse(std::string_view text) {
  auto value = json::json_parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::JsonValue();
}

// A context being assembled: declarations and named inputs live here so that the context may
// borrow them.
struct Scene {
  // A deque leaves its elements in place when it grows at the end, so the signature pointers taken
  // by earlier input() calls stay valid. A vector could move the declarations away from under
  // them.
  std::deque<pack::InputDecl> decls;
  std::vector<engine::NamedInput> named;
  // The context points into this scene's own decls, so a copied Scene would still refer to the
  // declarations of the first one. The cases therefore receive it by reference.
  FigureContext context;

  Scene& input(std::string symbol, std::string type, std::string text) {
    pack::InputDecl& decl = decls.emplace_back();
    decl.symbol = symbol;
    decl.type = type;
    // The kind is the same for every input made here, whatever its type, so differences between
    // the cases come from the type, the symbol and the text.
    decl.kind = "number";
    FigureInput figure_input;
    figure_input.signature = &decl;
    figure_input.symbol = symbol;
    figure_input.type = type;
    context.inputs.push_back(figure_input);
    named.push_back(engine::NamedInput{symbol, engine::InputValue(std::in_place_index<1>, std::move(text))});
    // Assigned again after each push, because push_back may move the elements and a view taken
    // before it would then refer to freed storage.
    context.named_inputs = named;
    return *this;
  }
  // Unit and meaning stay empty, so titles and captions have only the symbol to name the value by.
  // Returning the scene lets a case chain several values and inputs in the order they should
  // appear.
  Scene& value(std::string symbol, std::string_view json) {
    context.answer_values.push_back(AnswerValue{std::move(symbol), "", "", parse(json)});
    return *this;
  }
};

bool has(std::string_view body, std::string_view what) { return body.find(what) != std::string_view::npos; }

TEST(GraphFigure, GivenEdgesOnACircle) {
  Scene scene;
  scene.input("A", "edges", "a-b 2, b-c 0.5");
  scene.context.summary = "cost = 2";
  const auto content = figures_graph(scene.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "The network of A (3 nodes, 2 edges)");
  EXPECT_EQ(content->caption, "The 2 edges as given (weights written on them), drawn with the nodes on a circle.");
  // The nodes start at the top and go clockwise: a at the top, b at the lower right, c at the
  // lower left. The "circle" is wider than high: centre (300, 165), radii about 136.3 and 109, so
  // b lies at y = 165 + 109 / 2 = 219.5.
  EXPECT_TRUE(has(content->body, "<circle class=\"qvp-d4\" cx=\"300.0\" cy=\"56.0\" r=\"13\"/>"));
  EXPECT_TRUE(has(content->body, "<circle class=\"qvp-d4\" cx=\"418.0\" cy=\"219.5\" r=\"13\"/>"));
  EXPECT_TRUE(has(content->body, "<circle class=\"qvp-d4\" cx=\"182.0\" cy=\"219.5\" r=\"13\"/>"));
  // A weight stands 4 right of and 4 above the middle of its edge. For a-b the middle is (359,
  // 137.75), which gives 363.0 and 133.8; for b-c it is (300, 219.5), which gives 304.0 and 215.5.
  EXPECT_TRUE(has(content->body, "<text class=\"qvp-vt\" x=\"363.0\" y=\"133.8\" text-anchor=\"middle\">2</text>"));
  EXPECT_TRUE(has(content->body, "<text class=\"qvp-vt\" x=\"304.0\" y=\"215.5\" text-anchor=\"middle\">0.5</text>"));
  std::vector<Figure> figures;
  figures_push_document(" Your inputs: A = a-b 2, b-c 0.5.", "toy-graphs", figures, content);
  testing::expect_golden("graph.svg", figures[0].svg);
}

TEST(GraphFigure, ComputedEdgesAreNotCaptionedAsGiven) {
  Scene scene;
  // The edges input is present but holds no edge, so the graph comes from the answer value, and
  // both title and caption have to say computed.
  scene.input("A", "edges", "[]").value("mst_edges", R"([["a","b"],["b","c"]])");
  const auto content = figures_graph(scene.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "The computed mst_edges as a graph");
  EXPECT_EQ(content->caption, "The 2 edges as computed, drawn with the nodes on a circle.");
}

TEST(GraphFigure, Cases) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> build;
    // When false, no content may come back at all, and the two text lists are not looked at.
    bool drawn;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  using S = std::vector<std::string>;
  // Matrix rows serve as coordinates when the node names are row numbers counted from 0. Rows (0,
  // 0), (1, 0) and (0, 1) land 201.8 apart in both directions, so the scale is equal on both axes,
  // and a larger second column means a smaller cy because SVG counts y downwards. A list that
  // names all the nodes marks none of them, since filling or ringing everything would single out
  // nothing.
  const Case cases[] = {
      {"JSON numbers name nodes by their text", [](Scene& s) { s.value("edges", "[[1, 2], [2, 3]]"); }, true,
       S{">1</text>", ">2</text>", ">3</text>"}, S{}},
      {"an element that is no pair", [](Scene& s) { s.value("edges", "[[1]]"); }, false, S{}, S{}},
      {"no edges at all", [](Scene& s) { s.value("edges", "[]"); }, false, S{}, S{}},
      {"100 pairs: the first 60 drawn",
       [](Scene& s) {
         std::string pairs = "[";
         // The remainder keeps the graph at 21 nodes, n0 to n19 and m, so only the number of pairs
         // is put to the test. Pairs repeat from the 21st on and still count towards the 60.
         for (int i = 0; i < 100; ++i) pairs += (i ? "," : "") + std::string("[\"n") + std::to_string(i % 20) + "\",\"m\"]";
         s.value("edges", pairs + "]");
       },
       true, S{" 60 edges as computed"}, S{}},
      {"33 nodes",
       [](Scene& s) {
         std::string pairs = "[";
         // The hub and n0 to n31 make 33 nodes with only 32 edges, fewer than the 60 drawn above,
         // so it is the node count that refuses the figure.
         for (int i = 0; i < 32; ++i) pairs += (i ? "," : "") + std::string("[\"hub\",\"n") + std::to_string(i) + "\"]";
         s.value("edges", pairs + "]");
       },
       false, S{}, S{}},
      {"17 nodes: smaller nodes and rings",
       [](Scene& s) {
         std::string pairs = "[";
         // With the hub these are 17 nodes, where the radius falls from 13 to 9.
         for (int i = 0; i < 16; ++i) pairs += (i ? "," : "") + std::string("[\"hub\",\"n") + std::to_string(i) + "\"]";
         // The text input names a node of the graph, which is what gives it a ring.
         s.value("edges", pairs + "]").input("start", "text", "hub");
       },
       true, S{"r=\"9\"/>", "r=\"14.0\"/>", " Ringed: nodes named in the inputs (hub)."}, S{"r=\"13\""}},
      {"coordinates from a matrix",
       [](Scene& s) { s.value("edges", "[[0, 1], [1, 2]]").input("P", "matrix", "[[0, 0], [1, 0], [0, 1]]"); }, true,
       S{"cx=\"199.1\" cy=\"261.9\"", "cx=\"400.9\" cy=\"261.9\"", "cx=\"199.1\" cy=\"60.1\"",
         "drawn at the given coordinates."},
       S{}},
      {"a node that is no row number keeps the circle",
       [](Scene& s) { s.value("edges", R"([["x", 1], [1, 2]])").input("P", "matrix", "[[0, 0], [1, 0], [0, 1]]"); },
       true, S{"with the nodes on a circle."}, S{}},
      {"a negative node keeps the circle",
       [](Scene& s) { s.value("edges", R"([[-1, 1], [1, 2]])").input("P", "matrix", "[[0, 0], [1, 0], [0, 1]]"); },
       true, S{"with the nodes on a circle."}, S{}},
      {"the nearest node is filled",
       [](Scene& s) { s.value("edges", R"([["a","b"],["b","c"]])").value("nearest", "\"c\""); }, true,
       S{" Filled: nodes named by the answer (c).", "<circle class=\"qvp-d\" cx=\"182.0\""}, S{}},
      {"a text value not named like a node", [](Scene& s) { s.value("edges", R"([["a","b"]])").value("label", "\"a\""); },
       true, S{}, S{"Filled"}},
      {"a path of fewer nodes than the graph",
       [](Scene& s) { s.value("edges", R"([["a","b"],["b","c"]])").value("path", R"(["a","c"])"); }, true,
       S{" Filled: nodes named by the answer (a, c)."}, S{}},
      {"a path of every node fills nothing",
       [](Scene& s) { s.value("edges", R"([["a","b"],["b","c"]])").value("path", R"(["a","b","c"])"); }, true, S{},
       S{"Filled"}},
      {"one number per node written under the nodes",
       [](Scene& s) { s.value("edges", R"([["a","b"],["b","c"]])").value("dist", "[0, 1.5, 2]"); }, true,
       S{"<text class=\"qvp-vt\" x=\"300.0\" y=\"84.0\" text-anchor=\"middle\">0</text>", ">1.5</text>",
         " Under each node: its dist."},
       S{}},
      {"numbers that are the node names mark nothing",
       [](Scene& s) { s.value("edges", "[[0, 1], [1, 2]]").value("order", "[2, 0, 1]"); }, true, S{},
       S{"Filled", "Under each node"}},
      {"a vector input naming nodes of every node rings nothing",
       [](Scene& s) { s.value("edges", R"([["a","b"],["b","c"]])").input("v", "vector", "a, b; c"); }, true, S{},
       S{"Ringed", "qvp-k\" cx"}},
      {"a number input rings its node",
       [](Scene& s) { s.value("edges", "[[0, 1], [1, 2]]").input("s", "number", " 1 "); }, true,
       S{" Ringed: nodes named in the inputs (1)."}, S{}},
      {"long node names are cut to four characters",
       [](Scene& s) { s.value("edges", R"([["Alpha","Beta"]])"); }, true, S{">A...</text>", ">Beta</text>"}, S{}},
      {"markup in node names is escaped",
       [](Scene& s) { s.value("edges", R"([["<a>","b&c\u0001"]])"); }, true,
       S{">&lt;a&gt;</text>", ">b&amp;c\uFFFD</text>"}, S{"<a>"}},
  };
  for (const Case& c : cases) {
    Scene scene;
    c.build(scene);
    const auto content = figures_graph(scene.context);
    // This has to be an ASSERT: the lines below read the content, and a mismatch ends the whole
    // test, leaving the later cases unrun.
    ASSERT_EQ(content.has_value(), c.drawn) << c.name;
    if (!content) continue;
    // Body and caption are searched as one text, so a case can list SVG fragments and caption
    // sentences together. The title is not part of it.
    const std::string all = content->body + content->caption;
    for (const std::string& text : c.present) EXPECT_TRUE(has(all, text)) << c.name << ": " << text << "\n" << all;
    for (const std::string& text : c.absent) EXPECT_FALSE(has(all, text)) << c.name << ": " << text;
  }
}

TEST(GraphFigure, ManyWeightedEdgesWriteNoWeights) {
  std::string text;
  // The remainder holds the graph at 26 nodes, a and n0 to n24. Edges 25 to 30 name n0 to n5 again
  // with other weights and are still counted, hence 31 in the caption.
  for (int i = 0; i < 31; ++i) text += (i ? ", " : "") + std::string("a-n") + std::to_string(i % 25) + " " + std::to_string(i);
  Scene scene;
  scene.input("G", "edges", text);
  const auto content = figures_graph(scene.context);
  ASSERT_TRUE(content);
  // Numbers under the nodes share this class, but the scene has no answer values, so finding none
  // means that no weight was written.
  EXPECT_FALSE(has(content->body, "qvp-vt"));
  EXPECT_EQ(content->caption, "The 31 edges as given, drawn with the nodes on a circle.");
}

TEST(GraphFigure, ThroughTheLibraryPack) {
  // Here the pack solves the network, so the filled b comes from a computed answer, while the
  // ringed a is the text of input s.
  const testing::LibraryAnswer answer("network", {testing::text_input("G", "a-b, b-c, c-d"),
                                                  testing::text_input("s", "a")});
  const auto content = figures_graph(answer.context);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->title, "The network of G (4 nodes, 3 edges)");
  EXPECT_EQ(content->caption,
            "The 3 edges as given, drawn with the nodes on a circle. Filled: nodes named by the answer (b). Ringed: "
            "nodes named in the inputs (a).");
}

TEST(GraphFigure, NodeTokens) {
  // Commas, semicolons and blanks all separate, and a run of them yields no empty token, so the
  // trailing commas add nothing.
  EXPECT_EQ(figures_node_tokens(" a, b;c  d ,,"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The no-break space is two bytes in UTF-8, so a check for ASCII blanks alone would leave it
  // stuck to the name.
  EXPECT_EQ(figures_node_tokens("\ta\u00A0"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(figures_node_tokens(" ,; ").empty());
}

}  // namespace
}  // namespace graph_test
}  // namespace qv::figures
