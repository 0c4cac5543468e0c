// The shell's key filter, the share of the waiting input each frame takes, and the wait between
// frames.
#include "shell/frame_input.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv::shell {
namespace frame_input_test {
namespace {

InputEvent press(int key, int mods = 0) { return InputEvent::key(key, 0, GLFW_PRESS, mods); }
InputEvent release(int key, int mods = 0) { return InputEvent::key(key, 0, GLFW_RELEASE, mods); }
InputEvent repeat(int key, int mods = 0) { return InputEvent::key(key, 0, GLFW_REPEAT, mods); }
InputEvent typed(char c) { return InputEvent::character(static_cast<unsigned char>(c)); }
InputEvent click(int action) { return InputEvent::button(GLFW_MOUSE_BUTTON_LEFT, action, 0); }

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

TEST(ShellKeyEffect, TellsTypingFromEditingFromMovingTheFocus) {
  struct Case {
    const char* name;
    InputEvent event;
    KeyEffect effect;
  };
  const Case cases[] = {
      {"a letter", press(GLFW_KEY_A), KeyEffect::None},
      {"a shifted letter", press(GLFW_KEY_A, GLFW_MOD_SHIFT), KeyEffect::None},
      {"a keypad digit", press(GLFW_KEY_KP_7), KeyEffect::None},
      {"space", press(GLFW_KEY_SPACE), KeyEffect::None},
      {"shift itself", press(GLFW_KEY_LEFT_SHIFT), KeyEffect::None},
      {"ctrl itself", press(GLFW_KEY_RIGHT_CONTROL, GLFW_MOD_CONTROL), KeyEffect::None},
      {"a release", release(GLFW_KEY_TAB), KeyEffect::None},
      {"a character", typed('7'), KeyEffect::None},
      {"backspace", press(GLFW_KEY_BACKSPACE), KeyEffect::Edits},
      {"backspace repeating", repeat(GLFW_KEY_BACKSPACE), KeyEffect::Edits},
      {"delete", press(GLFW_KEY_DELETE), KeyEffect::Edits},
      {"home", press(GLFW_KEY_HOME), KeyEffect::Edits},
      {"ctrl a", press(GLFW_KEY_A, GLFW_MOD_CONTROL), KeyEffect::Edits},
      {"ctrl v pastes", press(GLFW_KEY_V, GLFW_MOD_CONTROL), KeyEffect::Edits},
      {"a swallowed shortcut repeat", repeat(GLFW_KEY_K, GLFW_MOD_CONTROL), KeyEffect::None},
      {"tab", press(GLFW_KEY_TAB), KeyEffect::MovesFocus},
      {"shift tab", press(GLFW_KEY_TAB, GLFW_MOD_SHIFT), KeyEffect::MovesFocus},
      {"enter", press(GLFW_KEY_ENTER), KeyEffect::MovesFocus},
      {"keypad enter", press(GLFW_KEY_KP_ENTER), KeyEffect::MovesFocus},
      {"escape", press(GLFW_KEY_ESCAPE), KeyEffect::MovesFocus},
      {"an arrow", press(GLFW_KEY_DOWN), KeyEffect::MovesFocus},
      {"an arrow repeating", repeat(GLFW_KEY_LEFT), KeyEffect::MovesFocus},
      {"ctrl k", press(GLFW_KEY_K, GLFW_MOD_CONTROL), KeyEffect::MovesFocus},
      {"ctrl enter", press(GLFW_KEY_ENTER, GLFW_MOD_CONTROL), KeyEffect::MovesFocus},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_key_effect(c.event), c.effect) << c.name;
}

TEST(ShellEventsForFrame, StopsBeforeTheFirstEventThatMustWait) {
  const InputEvent move = InputEvent::move(10.0, 20.0);
  const InputEvent wheel = InputEvent::wheel(0.0, -1.0);
  struct Case {
    const char* name;
    std::vector<InputEvent> waiting;
    bool characters_held;
    std::size_t taken;
  };
  const Case cases[] = {
      {"nothing waits", {}, false, 0},
      {"a typed word goes whole", {press(GLFW_KEY_A), typed('a'), typed('b'), typed('c')}, false, 4},
      {"a tap's release waits for a frame that saw the press", {press(GLFW_KEY_A), typed('a'), release(GLFW_KEY_A)},
       false, 2},
      {"so does a second press after a release",
       {release(GLFW_KEY_BACKSPACE), press(GLFW_KEY_BACKSPACE)}, false, 1},
      {"and a repeat after the press", {press(GLFW_KEY_BACKSPACE), repeat(GLFW_KEY_BACKSPACE)}, false, 1},
      {"other keys change in the same frame",
       {press(GLFW_KEY_LEFT_SHIFT), press(GLFW_KEY_A, GLFW_MOD_SHIFT), typed('A'), press(GLFW_KEY_B, GLFW_MOD_SHIFT),
        typed('B'), release(GLFW_KEY_LEFT_SHIFT)},
       false, 5},
      {"a modifier's release waits for a frame after the key it held",
       {press(GLFW_KEY_LEFT_CONTROL), press(GLFW_KEY_A, GLFW_MOD_CONTROL), release(GLFW_KEY_LEFT_CONTROL)}, false, 2},
      {"also when the modifier went down in an earlier frame",
       {press(GLFW_KEY_A, GLFW_MOD_CONTROL), release(GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL)}, false, 1},
      {"a modifier goes with the release of a key", {release(GLFW_KEY_A), release(GLFW_KEY_LEFT_SHIFT)}, false, 2},
      {"a character after tab waits", {press(GLFW_KEY_TAB), typed('7')}, false, 1},
      {"so does one after enter, escape or an arrow", {press(GLFW_KEY_ESCAPE), typed('7')}, false, 1},
      {"a character after backspace waits (fields take characters first)",
       {typed('1'), press(GLFW_KEY_BACKSPACE), typed('2')}, false, 2},
      {"a second editing key waits (fields act on one a frame)",
       {press(GLFW_KEY_HOME), press(GLFW_KEY_DELETE)}, false, 1},
      {"ctrl+a then ctrl+c", {press(GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL), press(GLFW_KEY_A, GLFW_MOD_CONTROL),
                              press(GLFW_KEY_C, GLFW_MOD_CONTROL)},
       false, 2},
      {"characters before a key that acts go with it", {typed('1'), typed('2'), press(GLFW_KEY_TAB)}, false, 3},
      {"but not before ctrl: a field drops characters while it is held",
       {typed('0'), press(GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL)}, false, 1},
      {"nor before a shortcut the shell acts on before the fields",
       {typed('0'), press(GLFW_KEY_ENTER, GLFW_MOD_CONTROL)}, false, 1},
      {"also when the character's key press never came",
       {press(GLFW_KEY_0), typed('0'), typed('0'), press(GLFW_KEY_K, GLFW_MOD_CONTROL)}, false, 3},
      {"held characters wait", {typed('7')}, true, 0},
      {"held characters do not hold keys before them", {press(GLFW_KEY_7), typed('7')}, true, 1},
      {"a click after typing waits", {typed('9'), move, click(GLFW_PRESS)}, false, 2},
      {"a click after a key release waits", {release(GLFW_KEY_9), click(GLFW_PRESS)}, false, 1},
      {"typing after a click waits", {move, click(GLFW_PRESS), typed('9')}, false, 2},
      {"and keys after it", {click(GLFW_PRESS), press(GLFW_KEY_TAB)}, false, 1},
      {"a click's release waits for the next frame", {move, click(GLFW_PRESS), click(GLFW_RELEASE)}, false, 2},
      {"the pointer does not move after a button changed", {move, click(GLFW_PRESS), move}, false, 2},
      {"nor wheel after it", {click(GLFW_RELEASE), wheel}, false, 1},
      {"wheel turns add up where the pointer is", {move, wheel, wheel, wheel}, false, 4},
      {"the pointer does not move after a wheel turn", {wheel, move}, false, 1},
      {"nor a button change after it", {wheel, click(GLFW_PRESS)}, false, 1},
      {"moves add up and keys go with them", {move, move, press(GLFW_KEY_A), typed('a'), move}, false, 5},
      {"a focus change comes alone", {InputEvent::focus(false), release(GLFW_KEY_A)}, false, 1},
      {"and after everything else", {typed('a'), InputEvent::focus(false)}, false, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shell_events_for_frame(c.waiting, c.characters_held), c.taken) << c.name;
}

TEST(ShellFrameKeys, NotesTheShortcutsAndEnterPressesTaken) {
  struct Case {
    const char* name;
    std::vector<InputEvent> taken;
    bool ctrl_k, ctrl_enter, enter_pressed;
  };
  const Case cases[] = {
      {"nothing", {}, false, false, false},
      {"ctrl k", {press(GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL), press(GLFW_KEY_K, GLFW_MOD_CONTROL)}, true, false,
       false},
      {"ctrl enter is not also a plain enter", {press(GLFW_KEY_ENTER, GLFW_MOD_CONTROL)}, false, true, false},
      {"keypad enter", {press(GLFW_KEY_KP_ENTER)}, false, false, true},
      {"a held enter repeating", {repeat(GLFW_KEY_ENTER)}, false, false, true},
      {"an enter's release", {release(GLFW_KEY_ENTER)}, false, false, false},
      {"a repeat of ctrl k", {repeat(GLFW_KEY_K, GLFW_MOD_CONTROL)}, false, false, false},
  };
  for (const Case& c : cases) {
    const app::FrameKeys keys = shell_frame_keys(c.taken);
    EXPECT_EQ(keys.ctrl_k, c.ctrl_k) << c.name;
    EXPECT_EQ(keys.ctrl_enter, c.ctrl_enter) << c.name;
    EXPECT_EQ(keys.enter_pressed, c.enter_pressed) << c.name;
    EXPECT_FALSE(keys.widget_focused) << c.name;
  }
}

// A model of this toolkit version's text fields, fed a frame's share at a time as the window feeds
// the toolkit: keys are read as held or not once a frame (a key found down after a frame that found
// it up, or repeated, is one press), the focused field takes the frame's characters first and then
// acts on one key, and Tab moves the focus to the other field in the frame after its press, once
// the field it leaves has taken that frame's characters.
struct ModelFields {
  std::vector<std::string> text{"", ""};
  int focused = 0;
  int focus_to = -1;  // the field Tab moves the focus to, in the next frame
  bool backspace_down = false;
  bool tab_down = false;

  // The frame's share; whether the toolkit is left moving the focus.
  bool frame(const std::vector<InputEvent>& taken) {
    bool backspace = false;
    bool tab = false;
    for (const InputEvent& event : taken) {
      if (event.kind == InputKind::Character) text[static_cast<std::size_t>(focused)] += static_cast<char>(event.code);
      if (event.kind != InputKind::Key) continue;
      if (event.code == GLFW_KEY_BACKSPACE) {
        backspace = backspace || (event.action == GLFW_PRESS && !backspace_down) || event.action == GLFW_REPEAT;
        if (event.action != GLFW_REPEAT) backspace_down = event.action == GLFW_PRESS;
      }
      if (event.code == GLFW_KEY_TAB) {
        tab = tab || (event.action == GLFW_PRESS && !tab_down);
        if (event.action != GLFW_REPEAT) tab_down = event.action == GLFW_PRESS;
      }
    }
    std::string& field = text[static_cast<std::size_t>(focused)];
    if (backspace && !field.empty()) field.pop_back();
    if (focus_to >= 0) focused = std::exchange(focus_to, -1);
    if (tab) focus_to = 1 - focused;
    return focus_to >= 0;
  }
};

// Runs the queue to its end through the model; the frames it took.
int drain(InputQueue& queue, ModelFields& fields) {
  int frames = 0;
  bool moving = false;
  while (!queue.empty() && frames < 1000) {
    ++frames;
    moving = fields.frame(queue.take_frame(moving));
  }
  return frames;
}

void type(InputQueue& queue, const std::string& text) {
  for (const char c : text) {
    queue.push(press(GLFW_KEY_A));
    queue.push(typed(c));
    queue.push(release(GLFW_KEY_A));
  }
}

// Taps at key-repeat speed under load, all waiting at once: every one reaches a frame of its own,
// and the characters typed between them land between them.
TEST(ShellInputQueue, EveryTapAndCharacterInOrder) {
  InputQueue queue;
  ModelFields fields;
  fields.text[0] = "123456789012345678901234567890123456789012345678901234567890";
  for (int i = 0; i < 40; ++i) {
    queue.push(press(GLFW_KEY_BACKSPACE));
    queue.push(release(GLFW_KEY_BACKSPACE));
    if (i == 19) type(queue, "xy");
  }
  const int frames = drain(queue, fields);
  EXPECT_EQ(fields.text[0], "1234567890123456789012") << "the second 20 delete the 2 letters typed between, then 18 digits";
  EXPECT_LE(frames, 90) << "a tap takes a frame for its press and one for its release";

  InputQueue again;
  ModelFields other;
  other.text[0] = "123456";
  again.push(press(GLFW_KEY_BACKSPACE));
  again.push(release(GLFW_KEY_BACKSPACE));
  type(again, "ab");
  again.push(press(GLFW_KEY_BACKSPACE));
  again.push(repeat(GLFW_KEY_BACKSPACE));
  again.push(repeat(GLFW_KEY_BACKSPACE));
  again.push(release(GLFW_KEY_BACKSPACE));
  type(again, "c");
  drain(again, other);
  EXPECT_EQ(other.text[0], "1234c") << "each repeat deletes once, in its place";
}

// Keys sent within a millisecond: the window system leaves out the second press of one key (and
// its release) but still sends its character, so a run of one repeated key ends in characters
// without keys. Every character reaches the field before Ctrl goes down (the field drops characters
// while Ctrl is held) and before Ctrl+Enter acts on what the field holds.
TEST(ShellInputQueue, CharactersWithoutTheirKeysReachTheFieldBeforeAShortcut) {
  struct Case {
    const char* name;
    std::string typed;
  };
  const Case cases[] = {{"k of matrix power", "100"}, {"a long number", "1000000"}, {"a matrix", "[[1, -1], [2, 0.25]]"}};
  for (const Case& c : cases) {
    InputQueue queue;
    char last = 0;
    for (const char ch : c.typed) {
      // A repeat of the key just typed comes as its character alone (any typing key of its own stands
      // for each character).
      if (ch != last) queue.push(press(GLFW_KEY_A + ch));
      queue.push(typed(ch));
      if (ch != last) queue.push(release(GLFW_KEY_A + ch));
      last = ch;
    }
    queue.push(press(GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL));
    queue.push(press(GLFW_KEY_ENTER, GLFW_MOD_CONTROL));
    queue.push(release(GLFW_KEY_ENTER, GLFW_MOD_CONTROL));
    queue.push(release(GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL));
    std::string field;
    std::string computed;
    bool ctrl = false;
    int frames = 0;
    while (!queue.empty() && frames++ < 1000) {
      const std::vector<InputEvent> taken = queue.take_frame(false);
      // The shell's shortcuts act first, on the field as the earlier frames left it.
      if (shell_frame_keys(taken).ctrl_enter) computed = field;
      bool ctrl_now = ctrl;
      for (const InputEvent& event : taken)
        if (event.kind == InputKind::Key && event.code == GLFW_KEY_LEFT_CONTROL) ctrl_now = event.action != GLFW_RELEASE;
      // The toolkit reads Ctrl once a frame; the field takes no characters while it is held.
      for (const InputEvent& event : taken)
        if (event.kind == InputKind::Character && !ctrl_now) field += static_cast<char>(event.code);
      ctrl = ctrl_now;
    }
    EXPECT_EQ(field, c.typed) << c.name;
    EXPECT_EQ(computed, c.typed) << c.name;
  }
}

// Tab then fast typing: the first character goes to the field Tab moved to, not the one it left.
TEST(ShellInputQueue, CharactersAfterTabReachTheNextField) {
  InputQueue queue;
  ModelFields fields;
  type(queue, "[[3, 2], [1, -4]]");
  queue.push(press(GLFW_KEY_TAB));
  type(queue, "7, 0");
  queue.push(release(GLFW_KEY_TAB));
  drain(queue, fields);
  EXPECT_EQ(fields.text[0], "[[3, 2], [1, -4]]");
  EXPECT_EQ(fields.text[1], "7, 0");
}

// The toolkit's own focus move holds characters, but never for ever.
TEST(ShellInputQueue, CharactersWaitOnTheToolkitsFocusMoveForAFewFramesAtMost) {
  InputQueue queue;
  queue.push(typed('1'));
  int frames = 0;
  std::vector<InputEvent> taken;
  while (taken.empty() && frames < 100) {
    ++frames;
    taken = queue.take_frame(true);
  }
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_GT(frames, 1);
  EXPECT_LE(frames, 5);
}

TEST(ShellWaitTimeout, TicksWhileBusyBlinksWhileEditingElseSleeps) {
  EXPECT_EQ(shell_wait_timeout(true, false), 0.05);
  EXPECT_EQ(shell_wait_timeout(true, true), 0.05);
  ASSERT_TRUE(shell_wait_timeout(false, true).has_value());
  EXPECT_GT(*shell_wait_timeout(false, true), 0.05);
  EXPECT_FALSE(shell_wait_timeout(false, false).has_value());
}

}  // namespace
}  // namespace frame_input_test
}  // namespace qv::shell
