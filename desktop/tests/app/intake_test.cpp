// The intake of the workers' messages: the generation and screen rule, the order within one frame,
// and what an applied message changes (textures named after the figure, none without an image).
#include <gtest/gtest.h>

#include "app/navigation.hpp"
#include "app_test_support.hpp"

namespace qv::app {
namespace intake_test {
namespace {

using testing::FakeGuiContext;
using testing::figure;

// Puts hand-built messages into the state's result channel and lets app_take_messages drain it,
// then checks what reached the screen. A message takes effect when a capability screen is open and
// its generation equals state.generation; otherwise it is consumed and lost. open_screen sets both
// conditions, so a test picks a matching or an older number for each message it sends.
// answer_message derives solved from the outcome, so the two cannot disagree in a test.
AnswerMessage answer_message(std::string outcome, std::uint64_t generation, bool dark,
                             std::vector<compute::FigureImage> figures = {}) {
  AnswerMessage message;
  message.answer.outcome = std::move(outcome);
  message.solved = message.answer.outcome == "SOLVED";
  message.request_text = "{\"key\":\"k\"}";
  message.figures = std::move(figures);
  message.generation = generation;
  message.dark = dark;
  return message;
}

struct IntakeTest : ::testing::Test {
  std::shared_ptr<FakeGuiContext> gui = std::make_shared<FakeGuiContext>();
  AppState state = testing::make_test_state(gui);

  // Sets the screen directly instead of through app_open_capability, so the generation is exactly
  // the one given and no worker starts. The reference points into state.screen and is valid while
  // that screen stays in place.
  CapabilityScreen& open_screen(std::uint64_t generation) {
    CapabilityScreen screen;
    screen.key = "k";
    screen.busy = true;
    state.screen = std::move(screen);
    state.generation = generation;
    return *state.capability();
  }
};

TEST_F(IntakeTest, AppliesOnlyTheCurrentGenerationsAnswer) {
  CapabilityScreen& screen = open_screen(2);
  ASSERT_TRUE(state.result_tx.send(answer_message("SOLVED", 1, false)));
  app_take_messages(state);
  EXPECT_TRUE(screen.busy) << "an older generation's answer is dropped";
  EXPECT_FALSE(screen.answer.has_value());

  ASSERT_TRUE(state.result_tx.send(answer_message("NEEDS_INPUT", 2, true)));
  app_take_messages(state);
  EXPECT_FALSE(screen.busy);
  ASSERT_TRUE(screen.answer.has_value());
  EXPECT_EQ(screen.answer->answer.outcome, "NEEDS_INPUT");
  EXPECT_FALSE(screen.answer->solved);
  EXPECT_EQ(screen.request_text, "{\"key\":\"k\"}");
  EXPECT_TRUE(screen.figures_dark);
}

TEST_F(IntakeTest, DropsEveryMessageAwayFromACapabilityScreen) {
  // The generations match here, so the missing capability screen is the one thing that can cause
  // the drop.
  state.generation = 3;
  ASSERT_TRUE(state.result_tx.send(answer_message("SOLVED", 3, false)));
  ASSERT_TRUE(state.result_tx.send(RestyledFiguresMessage{.figures = {figure("a", true)}, .generation = 3, .dark = true}));
  app_take_messages(state);
  EXPECT_TRUE(std::holds_alternative<HomeScreen>(state.screen));
  EXPECT_TRUE(gui->texture_names.empty());
  // Dropped, not kept for later: a capability screen opened afterwards sees none of them.
  open_screen(3);
  app_take_messages(state);
  EXPECT_FALSE(state.capability()->answer.has_value());
}

TEST_F(IntakeTest, HandlesAnAnswerAndARestyleOfOneFrameInArrivalOrder) {
  CapabilityScreen& screen = open_screen(5);
  ASSERT_TRUE(state.result_tx.send(answer_message("SOLVED", 5, false, {figure("plot", true), figure("blank", false)})));
  ASSERT_TRUE(state.result_tx.send(
      RestyledFiguresMessage{.figures = {figure("plot", true), figure("blank", false)}, .generation = 5, .dark = true}));
  // Generation 4 against 5 makes this one stale. Its empty figures and dark = false would show in
  // the checks below if it were applied last.
  ASSERT_TRUE(state.result_tx.send(RestyledFiguresMessage{.figures = {}, .generation = 4, .dark = false}));
  app_take_messages(state);

  EXPECT_FALSE(screen.busy);
  ASSERT_TRUE(screen.answer.has_value());
  EXPECT_TRUE(screen.answer->solved);
  EXPECT_TRUE(screen.figures_dark) << "the restyle came second and the stale one was dropped";
  ASSERT_EQ(screen.figures.size(), 2u);
  EXPECT_EQ(screen.figures[0].figure.slug, "plot");
  EXPECT_NE(screen.figures[0].texture, nullptr);
  EXPECT_EQ(screen.figures[1].texture, nullptr) << "a figure without an image gets no texture";
  // The answer and the restyle both load a texture for "plot", hence the name twice; "blank" adds
  // none in either round.
  EXPECT_EQ(gui->texture_names, (std::vector<std::string>{"fig-plot", "fig-plot"}));
}

TEST_F(IntakeTest, ARestyleLeavesTheAnswerAndBusyAlone) {
  CapabilityScreen& screen = open_screen(7);
  ASSERT_TRUE(state.result_tx.send(RestyledFiguresMessage{.figures = {figure("f", true)}, .generation = 7, .dark = true}));
  app_take_messages(state);
  // open_screen set busy, and a restyle does not end a running computation.
  EXPECT_TRUE(screen.busy);
  EXPECT_FALSE(screen.answer.has_value());
  EXPECT_EQ(screen.figures.size(), 1u);
  EXPECT_TRUE(screen.figures_dark);
}

}  // namespace
}  // namespace intake_test
}  // namespace qv::app
