// The genotype figures over the library pack's genetic cross: the bar chart over the last genotype
// input, the cell map over the first genes, what they cost, and when they are left out.
#include <gtest/gtest.h>

#include "figures/genotype.hpp"
#include "golden.hpp"
#include "library_pack.hpp"

namespace qv::figures {
namespace genotype_test {
namespace {

using testing::LibraryAnswer;
using testing::text_input;

bool has(std::string_view body, std::string_view what) { return body.find(what) != std::string_view::npos; }

TEST(GenotypeFigures, BarsAndCells) {
  // The spaces around q's text are part of the case: the labels and captions below show a plain
  // Aa, so they must not reach a genotype.
  const LibraryAnswer answer("cross", {text_input("p", "Aa"), text_input("q", " Aa ")});
  FigureBudget budget = answer.budget();
  const std::vector<FigureContent> charts = figures_genotype_charts(budget, answer.context);
  ASSERT_EQ(charts.size(), 2u);
  // The entered genotypes are not solved again. Three bars less the own Aa cost 2 samples, and 3 x
  // 3 cells less the own pair cost 8.
  EXPECT_EQ(budget.samples_taken, 10u);  // two bars and eight cells
  EXPECT_EQ(charts[0].title, "The dominant share for each genotype of each gene of q");
  EXPECT_EQ(charts[0].caption,
            "Each bar: the dominant share with one gene of q changed to the genotype under it, every other gene and "
            "input as you entered them. Highlighted: your q = Aa, which gives ratio = 0.3.");
  // Matching from the closing bracket of one tag to the next tag compares a whole label, so digits
  // inside a coordinate cannot pass for 0.5.
  for (const char* label : {">AA</text>", ">Aa</text>", ">aa</text>", ">0.5</text>", ">0.3</text>", ">0.1</text>"}) {
    EXPECT_TRUE(has(charts[0].body, label)) << label;
  }
  EXPECT_EQ(charts[1].title, "The dominant share for every genotype of the first gene of p and q");
  EXPECT_EQ(charts[1].caption,
            "Each cell: the dominant share with the first gene of p (row) and of q (column) as labelled, every other "
            "gene and input as you entered them (your p = Aa, q = Aa; ratio = 0.3).");
  for (const char* label : {">p AA</text>", ">p aa</text>", ">q Aa</text>"}) EXPECT_TRUE(has(charts[1].body, label)) << label;
  std::vector<Figure> figures;
  figures_push_document(" Your inputs: p = Aa, q =  Aa .", "cross", figures, charts[0]);
  figures_push_document(" Your inputs: p = Aa, q =  Aa .", "cross", figures, charts[1]);
  testing::expect_golden("genotype_bars.svg", figures[0].svg);
  testing::expect_golden("genotype_cells.svg", figures[1].svg);
}

TEST(GenotypeFigures, LeftOut) {
  struct Case {
    const char* name;
    const char* p;
    const char* q;
    std::optional<std::uint64_t> samples;
    std::size_t charts;
  };
  // A gene costs two samples in the bars, the cell map eight. Five genes need 10 for the bars, so
  // 9 samples leave only the map; two genes need 4, which 7 covers, but not the 8 of the map; 3
  // samples cover neither.
  const Case cases[] = {
      {"gene keys differ", "AaBb", "Aa", std::nullopt, 0},
      {"not genotypes", "Aab", "Ab", std::nullopt, 0},
      {"one genotype input", "Aa", "A1", std::nullopt, 0},
      {"bars need two solves a gene", "AaBbCcDdEe", "AaBbCcDdEe", 9, 1},  // only the cell map
      {"seven samples pay for no cell map", "AaBb", "AaBb", 7, 1},  // only the bars
      {"too few for either", "AaBb", "AaBb", 3, 0},
  };
  for (const Case& c : cases) {
    const LibraryAnswer answer("cross", {text_input("p", c.p), text_input("q", c.q)});
    // Each case takes a new budget, because drawing uses up samples and the counts would otherwise
    // depend on the order of the cases.
    FigureBudget budget = answer.budget(c.samples);
    EXPECT_EQ(figures_genotype_charts(budget, answer.context).size(), c.charts) << c.name;
  }
}

TEST(GenotypeFigures, MixedPairAsWrittenAndAnAbsentOwnValue) {
  LibraryAnswer answer("cross", {text_input("p", "Aa"), text_input("q", "aA")});
  // The value is overwritten after the solve, so the inputs still give charts but the own ratio is
  // no number. The captions then have nothing after "ratio = ".
  answer.context.answer_values[0].value = json::JsonValue::string("unknown");
  FigureBudget budget = answer.budget();
  const std::vector<FigureContent> charts = figures_genotype_charts(budget, answer.context);
  ASSERT_EQ(charts.size(), 2u);
  // The mixed pair keeps the letter order of the input, aA, instead of turning into Aa.
  EXPECT_TRUE(has(charts[0].body, ">aA</text>"));
  EXPECT_TRUE(charts[0].caption.ends_with("which gives ratio = ."));
  EXPECT_TRUE(charts[1].caption.ends_with("; ratio = )."));
}

}  // namespace
}  // namespace genotype_test
}  // namespace qv::figures
