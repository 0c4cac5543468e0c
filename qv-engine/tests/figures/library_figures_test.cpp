// The model-independent figure kinds reached through the answer's figure sequence: each toy
// capability of the library pack gets the figure of its kind among the figures of its answer.
#include <gtest/gtest.h>

#include "figures/figures.hpp"
#include "library_pack.hpp"

namespace qv::figures {
namespace library_figures_test {
namespace {

using testing::text_input;

// Asks for the whole figure sequence of one request per toy capability and searches the returned
// figures for one whose title begins with the expected words. A match at any position is enough,
// so neither the order of the figures nor the company they come in is fixed here.
TEST(LibraryFigures, EveryKindIsReachedThroughTheSequence) {
  struct Case {
    const char* key;
    std::vector<engine::NamedInput> inputs;
    // Only the beginning is compared, so a title may go on after these words without failing the
    // case.
    const char* title_start;
  };
  const Case cases[] = {
      {"vote", {text_input("x", "A=t, B=f")}, "Truth table: y for every value of A, B"},
      {"formula", {text_input("p", "a and not b")}, "Truth table of p over a, b"},
      {"choose", {text_input("mode", "fast"), text_input("strict", "true"), text_input("k", "2")},
       "The time taken (in all) for each choice of the method"},
      {"shift", {text_input("plain", "hello"), text_input("k", "3")}, "How far each letter of plain moves"},
      {"cross", {text_input("p", "Aa"), text_input("q", "Aa")}, "The dominant share for each genotype of each gene of q"},
      {"word_score", {text_input("w", "hello")}, "The score of the word for growing prefixes of w"},
      {"network", {text_input("G", "a-b, b-c, c-d"), text_input("s", "a")}, "The network of G (4 nodes, 3 edges)"},
      {"classify", {text_input("a", "1"), text_input("b", "1")}, "Where the point lies over a and b"},
  };
  for (const Case& c : cases) {
    const std::vector<Figure> figures = figures_for_answer(testing::library_pack(), c.key, c.inputs, std::nullopt,
                                                           std::nullopt, std::nullopt, nullptr);
    // The titles are collected for the failure message, which then shows what figures came in
    // place of the expected one.
    std::string titles;
    bool found = false;
    for (const Figure& figure : figures) {
      titles += figure.title + " | ";
      found = found || figure.title.starts_with(c.title_start);
    }
    EXPECT_TRUE(found) << c.key << ": " << titles;
    // An answer carries at most four figures, so the expected kind must also win its place among
    // the others.
    EXPECT_LE(figures.size(), 4u) << c.key;
  }
}

}  // namespace
}  // namespace library_figures_test
}  // namespace qv::figures
