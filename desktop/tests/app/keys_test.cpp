// The frame's keyboard decisions.
#include <gtest/gtest.h>

#include "app/navigation.hpp"

namespace qv::app {
namespace keys_test {
namespace {

// Runs combinations of pressed keys, field focus and screen kind through app_key_actions and
// compares the two decisions it returns.
TEST(KeyActions, DecidesFocusAndCompute) {
  struct Case {
    const char* name;
    FrameKeys keys;
    bool capability_screen;
    KeyActions expected;
  };
  // Expected pairs read focus_search, then start_compute. Focus in a field holds back plain Enter
  // but not Ctrl+Enter: with widget_focused set, the first gives {} and the second {false, true}.
  // Neither computes away from a capability screen.
  const Case cases[] = {
      {"nothing pressed", {}, true, {}},
      {"Ctrl+K on Home", {.ctrl_k = true}, false, {.focus_search = true, .start_compute = false}},
      {"Ctrl+K and Ctrl+Enter together", {.ctrl_k = true, .ctrl_enter = true}, true, {true, true}},
      {"Ctrl+Enter on a capability screen", {.ctrl_enter = true}, true, {false, true}},
      {"Ctrl+Enter while a field has focus", {.ctrl_enter = true, .widget_focused = true}, true, {false, true}},
      {"Ctrl+Enter on Home is consumed to no effect", {.ctrl_enter = true}, false, {}},
      {"plain Enter with no focused widget", {.enter_pressed = true}, true, {false, true}},
      {"plain Enter while a field has focus", {.enter_pressed = true, .widget_focused = true}, true, {}},
      {"plain Enter on the model screen", {.enter_pressed = true}, false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(app_key_actions(c.keys, c.capability_screen), c.expected) << c.name;
}

}  // namespace
}  // namespace keys_test
}  // namespace qv::app
