// The window shell's decisions that need no window: which key events it keeps from the GUI toolkit
// for itself, which of the input events waiting go to the next frame, and how long the loop may
// sleep between frames.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "app/navigation.hpp"

namespace qv::shell {

enum class KeyUse {
  Forward,     // the toolkit gets the event
  CtrlK,       // a press of Ctrl+K, kept from the toolkit and noted for the frame
  CtrlEnter,   // a press of Ctrl+Enter (either Enter key), kept and noted
  Swallow,     // a repeat of a kept shortcut: kept, not noted
};

// What the shell does with one GLFW key event (GLFW key, action and modifier bits).
KeyUse shell_key_use(int key, int action, int mods);

enum class InputKind { Key, Character, MouseButton, MouseMove, Wheel, Focus };

// One input event as the window system reported it, in the order it came.
struct InputEvent {
  InputKind kind = InputKind::Key;
  int code = 0;      // Key: the GLFW key; MouseButton: the button; Character: the code point
  int scancode = 0;  // Key
  int action = 0;    // Key, MouseButton: GLFW_PRESS, GLFW_RELEASE or GLFW_REPEAT
  int mods = 0;      // Key, MouseButton: GLFW modifier bits
  bool on = false;   // MouseMove: the pointer is over the window; Focus: the window has the focus
  double x = 0.0;    // MouseMove: the position; Wheel: the offsets
  double y = 0.0;

  static InputEvent key(int key, int scancode, int action, int mods);
  static InputEvent character(unsigned codepoint);
  static InputEvent button(int button, int action, int mods);
  static InputEvent move(double x, double y);
  static InputEvent leave();  // the pointer left the window
  static InputEvent wheel(double x, double y);
  static InputEvent focus(bool focused);
};

// What a key press (or a repeat of it) does in the toolkit besides typing a character.
enum class KeyEffect {
  None,        // types, or is a modifier, or is a release
  Edits,       // acts inside a text field (BackSpace, Delete, Home, End, a Ctrl shortcut, …)
  MovesFocus,  // Tab, Enter, Escape, the arrows, Ctrl+K: may move the keyboard focus
};
KeyEffect shell_key_effect(const InputEvent& event);

// How many events from the front of the waiting ones the next frame takes: they go in order, up to
// the first that must wait for a later frame because this toolkit version, which reads its input
// once a frame, would lose it or take it out of order.
// - A key or mouse button changes once a frame: a second press, release or repeat of one already
//   changed in this frame would go unseen. A modifier does not change after a key pressed or a
//   character typed in the frame, which would then read as pressed without it (Ctrl+A as A) or be
//   dropped (a text field takes no characters while Ctrl is held).
// - A text field takes the frame's characters before its keys and acts on one key a frame, so a
//   character after a key that edits or moves the focus, and a second such key, wait. A shortcut
//   the shell keeps (Ctrl+K, Ctrl+Enter) acts before the fields are drawn, so it waits after a
//   character: what was typed before it is in its field when it acts.
// - characters_held: characters wait too (the focus is still moving to another field).
// - Keys and characters do not share a frame with a mouse button, so that what was typed before a
//   click lands where the focus was and what comes after it where the click put the focus; the
//   pointer does not move or wheel after a button changed, so that the button acts where it was
//   pressed, nor move after a wheel.
// - A change of the window's focus comes alone: it clears what the toolkit holds down.
std::size_t shell_events_for_frame(std::span<const InputEvent> waiting, bool characters_held);

// The frame's shortcuts and plain Enter presses among the events it takes; widget_focused is left
// for the frame to fill from the toolkit's own state.
app::FrameKeys shell_frame_keys(std::span<const InputEvent> taken);

// Every input event of the window in arrival order, handed to the frames a share at a time. The
// GLFW callbacks run on the UI thread inside the event poll, so no lock is needed.
class InputQueue {
 public:
  void push(const InputEvent& event) { waiting_.push_back(event); }
  // The next frame's share. toolkit_moving_focus: the toolkit carries out a move of the keyboard
  // focus in its next frame (Tab, a focus request), so characters wait for the field that gets it.
  std::vector<InputEvent> take_frame(bool toolkit_moving_focus);
  bool empty() const { return waiting_.empty(); }

 private:
  std::vector<InputEvent> waiting_;
  int focus_frames_ = 0;    // frames characters still wait after a key that moved the focus
  int toolkit_frames_ = 0;  // frames in a row characters waited on the toolkit's focus move
};

// How long the loop may wait for events before the next frame: a short tick while a computation
// is running (the spinner turns), the text cursor's blink while a text field is being edited, else
// none (sleep until an event or a repaint request).
std::optional<double> shell_wait_timeout(bool busy, bool editing_text);

}  // namespace qv::shell
