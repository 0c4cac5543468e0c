// The shell's key filter and the wait between frames.
#include "shell/frame_input.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::shell {
namespace {

TEST(ShellKeyUse, KeepsOnlyTheCtrlShortcutsFromTheToolkit) {
  struct Case {
    const char* name;
    int key, action, mods;
    KeyUse use;
  };
  const Case cases[] = {
      {"ctrl k", GLFW_KEY_K, GLFW_PRESS, GLFW_MOD_CONTROL, KeyUse::CtrlK},
      {"ctrl shift k", GLFW_KEY_K, GLFW_PRESS, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT, KeyUse::CtrlK},
      {"ctrl enter", GLFW_KEY_ENTER, GLFW_PRESS, GLFW_MOD_CONTROL, KeyUse::CtrlEnter},
      {"ctrl keypad enter", GLFW_KEY_KP_ENTER, GLFW_PRESS, GLFW_MOD_CONTROL, KeyUse::CtrlEnter},
      {"held ctrl k repeats unseen", GLFW_KEY_K, GLFW_REPEAT, GLFW_MOD_CONTROL, KeyUse::Swallow},
      {"held ctrl enter repeats unseen", GLFW_KEY_ENTER, GLFW_REPEAT, GLFW_MOD_CONTROL, KeyUse::Swallow},
      {"release goes on", GLFW_KEY_K, GLFW_RELEASE, GLFW_MOD_CONTROL, KeyUse::Forward},
      {"plain k types", GLFW_KEY_K, GLFW_PRESS, 0, KeyUse::Forward},
      {"plain enter", GLFW_KEY_ENTER, GLFW_PRESS, 0, KeyUse::Forward},
      {"altgr is ctrl alt", GLFW_KEY_K, GLFW_PRESS, GLFW_MOD_CONTROL | GLFW_MOD_ALT, KeyUse::Forward},
      {"super", GLFW_KEY_ENTER, GLFW_PRESS, GLFW_MOD_CONTROL | GLFW_MOD_SUPER, KeyUse::Forward},
      {"other ctrl keys", GLFW_KEY_C, GLFW_PRESS, GLFW_MOD_CONTROL, KeyUse::Forward},
      {"the ctrl key itself", GLFW_KEY_LEFT_CONTROL, GLFW_PRESS, GLFW_MOD_CONTROL, KeyUse::Forward},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_key_use(c.key, c.action, c.mods), c.use) << c.name;
}

TEST(ShellKeyCollector, GathersOneFramesKeysAndStartsEmptyAgain) {
  KeyCollector keys;
  EXPECT_EQ(keys.note({GLFW_KEY_LEFT_CONTROL, 37, GLFW_PRESS, GLFW_MOD_CONTROL}), KeyRoute::Toolkit);
  EXPECT_EQ(keys.note({GLFW_KEY_K, 45, GLFW_PRESS, GLFW_MOD_CONTROL}), KeyRoute::Frame);
  // A plain Enter pressed and released before the frame still counts for the frame.
  EXPECT_EQ(keys.note({GLFW_KEY_KP_ENTER, 104, GLFW_PRESS, 0}), KeyRoute::Toolkit);
  const app::FrameKeys first = keys.take();
  EXPECT_TRUE(first.ctrl_k);
  EXPECT_FALSE(first.ctrl_enter);
  EXPECT_TRUE(first.enter_pressed);
  EXPECT_FALSE(first.widget_focused);

  EXPECT_EQ(keys.note({GLFW_KEY_ENTER, 36, GLFW_PRESS, GLFW_MOD_CONTROL}), KeyRoute::Frame);
  const app::FrameKeys second = keys.take();
  EXPECT_FALSE(second.ctrl_k);
  EXPECT_TRUE(second.ctrl_enter);
  EXPECT_FALSE(second.enter_pressed) << "a consumed Ctrl+Enter is not also a plain Enter";

  const app::FrameKeys third = keys.take();
  EXPECT_FALSE(third.ctrl_k || third.ctrl_enter || third.enter_pressed);
}

TEST(ShellKeyCollector, HoldsBackAReleaseUntilAFrameHasSeenItsPress) {
  KeyCollector keys;
  // A quick Ctrl+A: both presses and both releases arrive before the frame.
  const KeyEvent ctrl_down{GLFW_KEY_LEFT_CONTROL, 37, GLFW_PRESS, GLFW_MOD_CONTROL};
  const KeyEvent a_down{GLFW_KEY_A, 38, GLFW_PRESS, GLFW_MOD_CONTROL};
  const KeyEvent a_up{GLFW_KEY_A, 38, GLFW_RELEASE, GLFW_MOD_CONTROL};
  const KeyEvent ctrl_up{GLFW_KEY_LEFT_CONTROL, 37, GLFW_RELEASE, 0};
  EXPECT_EQ(keys.note(ctrl_down), KeyRoute::Toolkit);
  EXPECT_EQ(keys.note(a_down), KeyRoute::Toolkit);
  EXPECT_EQ(keys.note(a_up), KeyRoute::Later);
  EXPECT_EQ(keys.note(ctrl_up), KeyRoute::Later);
  static_cast<void>(keys.take());
  const std::vector<KeyEvent> held = keys.take_due();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].key, GLFW_KEY_A);
  EXPECT_EQ(held[0].scancode, 38);
  EXPECT_EQ(held[1].key, GLFW_KEY_LEFT_CONTROL);
  static_cast<void>(keys.take());
  EXPECT_TRUE(keys.take_due().empty());
  EXPECT_FALSE(keys.frame_due());

  // A key pressed before the last frame began is released at once; so is a shortcut's release.
  EXPECT_EQ(keys.note({GLFW_KEY_B, 56, GLFW_PRESS, 0}), KeyRoute::Toolkit);
  static_cast<void>(keys.take());
  EXPECT_EQ(keys.note({GLFW_KEY_B, 56, GLFW_RELEASE, 0}), KeyRoute::Toolkit);
  EXPECT_EQ(keys.note({GLFW_KEY_K, 45, GLFW_PRESS, GLFW_MOD_CONTROL}), KeyRoute::Frame);
  EXPECT_EQ(keys.note({GLFW_KEY_K, 45, GLFW_RELEASE, GLFW_MOD_CONTROL}), KeyRoute::Toolkit);
  EXPECT_TRUE(keys.take_due().empty());
}

// The toolkit's view of one key, read once a frame as this toolkit version does: a frame that finds
// it down after one that found it up sees a press.
struct SampledKey {
  int key;
  bool down = false;
  bool was_down = false;
  int presses = 0;
  void apply(const KeyEvent& event) {
    if (event.codepoint == 0 && event.key == key && event.action != GLFW_REPEAT) down = event.action == GLFW_PRESS;
  }
  void sample() {
    if (down && !was_down) ++presses;
    was_down = down;
  }
};

// Taps at key-repeat speed under load: many arrive between two frames, and every one reaches a frame
// of its own, as do the characters typed between them, in their order, and a shortcut typed last.
TEST(ShellKeyCollector, QueuesEveryTapUntilAFrameCanSeeIt) {
  KeyCollector keys;
  SampledKey backspace{GLFW_KEY_BACKSPACE};
  std::string typed;
  std::vector<int> presses_when_typed;
  const auto to_toolkit = [&](const KeyEvent& event) {
    backspace.apply(event);
    if (event.codepoint != 0) {
      typed += static_cast<char>(event.codepoint);
      presses_when_typed.push_back(backspace.presses);
    }
  };
  const auto note = [&](const KeyEvent& event) {
    if (keys.note(event) == KeyRoute::Toolkit) to_toolkit(event);
  };
  for (int i = 0; i < 40; ++i) {
    note({GLFW_KEY_BACKSPACE, 22, GLFW_PRESS, 0});
    note({GLFW_KEY_BACKSPACE, 22, GLFW_RELEASE, 0});
    if (i == 19 && keys.note_character('x') == KeyRoute::Toolkit) to_toolkit({0, 0, 0, 0, 'x'});
  }
  note({GLFW_KEY_ENTER, 36, GLFW_PRESS, GLFW_MOD_CONTROL});
  int frames = 0;
  bool ctrl_enter = false;
  do {
    ++frames;
    backspace.sample();
    ctrl_enter = ctrl_enter || keys.take().ctrl_enter;
    for (const KeyEvent& event : keys.take_due()) to_toolkit(event);
  } while (keys.frame_due() && frames < 200);
  EXPECT_EQ(backspace.presses, 40);
  EXPECT_EQ(frames, 80) << "a tap takes two frames, a press and a release";
  EXPECT_EQ(typed, "x");
  EXPECT_EQ(presses_when_typed, std::vector<int>{20}) << "typed after the twentieth tap, before the next";
  EXPECT_TRUE(ctrl_enter);
  EXPECT_FALSE(keys.take().ctrl_enter) << "noted once";
}

TEST(ShellWaitTimeout, TicksWhileBusyBlinksWhileEditingElseSleeps) {
  EXPECT_EQ(shell_wait_timeout(true, false), 0.05);
  EXPECT_EQ(shell_wait_timeout(true, true), 0.05);
  ASSERT_TRUE(shell_wait_timeout(false, true).has_value());
  EXPECT_GT(*shell_wait_timeout(false, true), 0.05);
  EXPECT_FALSE(shell_wait_timeout(false, false).has_value());
}

}  // namespace
}  // namespace qv::shell
