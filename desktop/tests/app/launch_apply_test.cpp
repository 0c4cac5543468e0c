// The start-up decisions from the launch options: the theme, "--ask" before "--open", and the
// screens "--open" gives.
#include <gtest/gtest.h>

#include "app/navigation.hpp"
#include "app_test_support.hpp"

namespace qv::app {
namespace launch_apply_test {
namespace {

// Checks how the launch options become a theme and a first screen. app_choose_dark is tested
// alone, as a plain function of the option and the toolkit's default. app_apply_launch is given a
// new state and judged by what it leaves there: the screen, the ask text, a notice or route, and
// the number of thread bodies handed to the starter. A present question takes precedence over the
// open value, even when it is blank.
TEST(ChooseDark, OnlyExactNamesOverrideTheToolkitDefault) {
  struct Case {
    const char* name;
    std::optional<std::string> theme;
    bool toolkit_dark;
    bool expected;
  };
  // Names are compared whole and by case: "Dark" and "dark " both fall back to the toolkit's
  // value, which is light in those rows, so a looser comparison would turn them dark and fail.
  const Case cases[] = {
      {"dark", "dark", false, true},       {"light", "light", true, false},
      {"absent, toolkit dark", {}, true, true}, {"absent, toolkit light", {}, false, false},
      {"case differs", "Dark", false, false}, {"other text", "solarized", true, true},
      {"with a blank", "dark ", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(app_choose_dark(c.theme, c.toolkit_dark), c.expected) << c.name;
}

enum class Shown { Home, Overview, Capability };

TEST(ApplyLaunch, OpensWhatTheOptionsName) {
  struct Case {
    const char* name;
    LaunchOptions options;
    Shown shown;
    bool computing;
  };
  // The value is split at the first slash, so "linear_algebra/determinant_2x2/x" gives the key
  // "determinant_2x2/x", which is not installed, and Home stays. An empty key after the slash
  // means the model itself.
  const Case cases[] = {
      {"nothing", {}, Shown::Home, false},
      {"the model", {.open = "linear_algebra", .theme = {}, .ask = {}}, Shown::Overview, false},
      {"the model and a slash", {.open = "linear_algebra/", .theme = {}, .ask = {}}, Shown::Overview, false},
      {"a capability", {.open = "linear_algebra/determinant_2x2", .theme = {}, .ask = {}}, Shown::Capability, true},
      {"an unknown capability", {.open = "linear_algebra/no_such_capability", .theme = {}, .ask = {}}, Shown::Home,
       false},
      {"split at the first slash", {.open = "linear_algebra/determinant_2x2/x", .theme = {}, .ask = {}}, Shown::Home,
       false},
      {"another model", {.open = "physics/determinant_2x2", .theme = {}, .ask = {}}, Shown::Home, false},
      {"another model alone", {.open = "Linear_Algebra", .theme = {}, .ask = {}}, Shown::Home, false},
      {"a question drops the open value",
       {.open = "linear_algebra/determinant_2x2", .theme = {}, .ask = "what is it?"}, Shown::Home, false},
      {"a blank question drops it too", {.open = "linear_algebra", .theme = {}, .ask = "   "}, Shown::Home, false},
  };
  for (const Case& c : cases) {
    // Made anew for each case because the count below is per case: the capability case leaves one
    // captured body and the next case expects none.
    const testing::StarterScope starter(&testing::capture_body);
    auto gui = std::make_shared<testing::FakeGuiContext>();
    AppState state = testing::make_test_state(gui);
    app_apply_launch(state, c.options);
    // Whatever is neither a capability nor the overview counts as Home.
    const Shown shown = state.capability()                                        ? Shown::Capability
                        : std::holds_alternative<ModelOverviewScreen>(state.screen) ? Shown::Overview
                                                                                    : Shown::Home;
    EXPECT_EQ(shown, c.shown) << c.name;
    if (shown == Shown::Overview) {
      EXPECT_EQ(std::get<ModelOverviewScreen>(state.screen).model_id, "linear_algebra");
    }
    // A captured body shows that a computation was started; it is not run here.
    EXPECT_EQ(testing::captured_bodies().size(), c.computing ? 1u : 0u) << c.name;
    // The question is stored as given, blanks included, and is empty when the option is absent.
    EXPECT_EQ(state.question, c.options.ask.value_or("")) << c.name;
  }
}

TEST(ApplyLaunch, AQuestionIsSubmittedAndABlankOneIsNot) {
  auto gui = std::make_shared<testing::FakeGuiContext>();
  AppState blank = testing::make_test_state(gui);
  // Submitting a question that has text ends in a notice or a route, so the absence of both shows
  // that the blanks were not submitted.
  app_apply_launch(blank, {.open = {}, .theme = {}, .ask = "   "});
  EXPECT_FALSE(blank.notice.has_value());
  EXPECT_FALSE(blank.route.has_value());

  // A question no capability reads ends in a notice; one the reader reads routes to its capability.
  AppState unread = testing::make_test_state(gui);
  app_apply_launch(unread, {.open = {}, .theme = {}, .ask = "what colour is the sky"});
  EXPECT_TRUE(unread.notice.has_value());
  AppState asked = testing::make_test_state(gui);
  app_apply_launch(asked, {.open = {}, .theme = {}, .ask = "Find the adjugate of [[1, 2], [3, 4]]."});
  ASSERT_TRUE(asked.route.has_value());
  EXPECT_EQ(asked.route->row.key, "adjugate");
}

}  // namespace
}  // namespace launch_apply_test
}  // namespace qv::app
