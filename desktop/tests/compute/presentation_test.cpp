// The figures of an answer: the engine's figures list read back strictly, one FigureImage per
// element, each listed whether or not it could be drawn.
#include "compute/presentation.hpp"

#include <gtest/gtest.h>

#include "compute/compute.hpp"
#include "lib/figures_json.hpp"

namespace qv::compute {
namespace presentation_test {
namespace {

// Written in the same form as the request text that compute_request produces: a key, the inputs by
// symbol and a target.
constexpr std::string_view kRequest = R"({"key":"determinant_2x2","inputs":{"A":"[[1, 2], [3, 4]]"},"target":null})";

// A figure builder with fixed output, passed by address to engine_figures_json, so its parameter
// list has to match the type expected there. It ignores its arguments and returns slug, title, SVG
// and caption in that order. The second figure has an empty SVG.
std::vector<figures::Figure> two_figures(const pack::Pack&, std::string_view, std::span<const engine::NamedInput>,
                                         const std::optional<std::string>&, std::optional<std::uint64_t>,
                                         std::optional<double>, const figures::CachedOutcome*) {
  return {{"area", "Area", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)", "The unit square"},
          {"blank", "Nothing", "", "Empty"}};
}

TEST(ComputeFigures, EveryFigureIsListedEvenWhenItIsNotDrawn) {
  // A round trip: the engine writes the two figures as JSON, then compute_read_figures parses that
  // text and draws them for the dark theme at scale 2.
  const std::vector<FigureImage> figures =
      compute_read_figures(la::engine_figures_json(la::la_get_model(), kRequest, &two_figures), true, 2.0f);
  // The elements are indexed below, so a wrong count has to stop the test here.
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].slug, "area");
  EXPECT_EQ(figures[0].title, "Area");
  EXPECT_EQ(figures[0].caption, "The unit square");
  // The SVG is full of double quotes, which JSON must escape, so an exact match shows that the
  // text survives both directions.
  EXPECT_EQ(figures[0].svg, R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  EXPECT_EQ(figures[1].slug, "blank");
  EXPECT_EQ(figures[1].svg, "");
  // The 4 x 4 document is drawn at twice its size; the empty one cannot be drawn but stays listed.
  ASSERT_NE(figures[0].image, nullptr);
  // The side is 4 units times the scale of 2.0, which makes 8 pixels.
  EXPECT_EQ(figures[0].image->width, 8u);
  EXPECT_EQ(figures[0].image->height, 8u);
  EXPECT_EQ(figures[1].image, nullptr);
}

TEST(ComputeFigures, ReadsBackOnlyAListWithNothingButWhiteSpaceAfter) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<std::string> slugs;
  };
  // Anything but white space after the list discards all of it, so the valid slug "a" is lost when
  // an x follows. Elements of the wrong shape are kept instead: the number 1 and the slug 5 each
  // yield an empty slug, which leaves "c" in third place.
  const Case cases[] = {
      {"empty list", "[]", {}},
      {"white space after", "[{\"slug\":\"a\"}] \n", {"a"}},
      {"text after", "[{\"slug\":\"a\"}] x", {}},
      {"second value after", "[] []", {}},
      {"not a list", R"({"slug":"a"})", {}},
      {"nothing", "", {}},
      {"elements of the wrong shape give empty fields", R"([1, {"slug": 5, "title": "t"}, {"slug": "c"}])",
       {"", "", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> slugs;
    // Only the slugs are compared; the theme and scale passed here have no part in the result.
    for (const FigureImage& figure : compute_read_figures(c.text, false, 1.0f)) slugs.push_back(figure.slug);
    EXPECT_EQ(slugs, c.slugs);
  }
}

// A solved answer carries its figures: at most four documents, each rasterised.
TEST(ComputeFigures, ASolvedAnswerCarriesItsFigures) {
  // The lambda is called on the spot to build the request. It sets just the symbol and the text of
  // the row and leaves the other fields at their defaults.
  const ComputeResult result = compute_request(compute_installed_linear_algebra(), [] {
    data::ComputeRequest request;
    request.key = "determinant_2x2";
    data::FormInput a;
    a.symbol = "A";
    a.value_text = "[[1, 2], [3, 4]]";
    request.rows = {a};
    return request;
  }());
  ASSERT_TRUE(result.solved) << result.answer.message;
  // The figures are made from the request text of the solved result, so this also shows that the
  // text can be fed back in as a request.
  const std::vector<FigureImage> figures = compute_figures(la::la_get_model(), result.request_text, false, 1.0);
  ASSERT_FALSE(figures.empty());
  EXPECT_LE(figures.size(), 4u);
  for (const FigureImage& figure : figures) {
    // The slug starts with the key determinant_2x2, its underscore turned into a hyphen.
    EXPECT_TRUE(figure.slug.starts_with("determinant-2x2-live-")) << figure.slug;
    EXPECT_TRUE(figure.svg.starts_with("<svg class=\"qvp\"")) << figure.slug;
    EXPECT_NE(figure.image, nullptr) << figure.slug;
  }
}

}  // namespace
}  // namespace presentation_test
}  // namespace qv::compute
