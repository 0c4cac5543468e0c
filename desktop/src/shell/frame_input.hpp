// The window shell's decisions that need no window: which key events it keeps from the GUI
// toolkit and hands to the frame instead, and how long the loop may sleep between frames.
#pragma once

#include <optional>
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

// Where one key event goes.
enum class KeyRoute {
  Toolkit,  // on to the toolkit now
  Frame,    // kept from the toolkit (a shortcut)
  Later,    // queued: to the toolkit (or the frame) once the frames before it have seen its key
};

// A key event as GLFW reports it, or a typed character (codepoint not 0; the key fields unused).
struct KeyEvent {
  int key = 0;
  int scancode = 0;
  int action = 0;
  int mods = 0;
  unsigned codepoint = 0;
};

// Gathers the key events of the time between two frames for the next frame's FrameKeys, and queues
// those the next frame could not see. The GLFW callbacks run on the UI thread inside the event
// wait, so no lock is needed.
//
// This toolkit version sees a key only as held or not when a frame starts, so a key may change
// state once between two frames: a press and its release (a quick tap, a synthetic key), or a
// second press of a key already pressed (key repeat under load), would be lost to its widgets. Such
// an event waits in the queue, and everything after it too so that the order of keys and typed
// characters holds, until a frame has seen the change before it: a tap then takes two frames.
class KeyCollector {
 public:
  KeyRoute note(const KeyEvent& event);
  // A typed character: to the toolkit now, or queued behind the key events waiting.
  KeyRoute note_character(unsigned codepoint);
  // The frame's shortcuts and plain Enter presses, leaving the collector empty for the next frame.
  // widget_focused is left for the frame to fill from the toolkit's own state.
  app::FrameKeys take();
  // Once the frame that take() began has been drawn: the queued events the toolkit may now have, in
  // arrival order (a queued shortcut goes to the next frame's keys instead).
  std::vector<KeyEvent> take_due();
  // Whether the next frame has events to see or more wait in the queue, so that the loop draws it
  // without waiting.
  bool frame_due() const { return handed_ || !queue_.empty(); }

 private:
  // The event's way if it were handed on now; nullopt when its key has changed since the frame.
  std::optional<KeyRoute> route_now(const KeyEvent& event) const;
  // Hands the event on by its route: notes a shortcut or an Enter press, marks a key's change.
  KeyRoute hand_on(const KeyEvent& event, KeyRoute route);

  app::FrameKeys pending_;
  std::vector<int> changed_;  // keys pressed or released for the toolkit since the last frame began
  std::vector<KeyEvent> queue_;
  bool handed_ = false;  // anything handed on since the last frame began
};

// How long the loop may wait for events before the next frame: a short tick while a computation
// is running (the spinner turns), the text cursor's blink while a text field is being edited, else
// none (sleep until an event or a repaint request).
std::optional<double> shell_wait_timeout(bool busy, bool editing_text);

}  // namespace qv::shell
