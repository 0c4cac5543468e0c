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
  Later,    // a release of a key pressed since the last frame: to the toolkit after the next frame
};

struct KeyEvent {
  int key = 0;
  int scancode = 0;
  int action = 0;
  int mods = 0;
};

// Gathers the key events of the time between two frames for the next frame's FrameKeys. The GLFW
// callbacks run on the UI thread inside the event wait, so no lock is needed.
//
// This toolkit version sees a key only as held or not when a frame starts, so a press and its
// release between two frames (a quick tap, a synthetic key) would be lost to its widgets; such a
// release is held back until the frame has seen the press.
class KeyCollector {
 public:
  KeyRoute note(const KeyEvent& event);
  // The frame's shortcuts and plain Enter presses, leaving the collector empty for the next frame.
  // widget_focused is left for the frame to fill from the toolkit's own state.
  app::FrameKeys take();
  // The releases held back for the frame that has just been drawn, in arrival order.
  std::vector<KeyEvent> take_releases();

 private:
  app::FrameKeys pending_;
  std::vector<int> pressed_;  // keys pressed since the last frame started
  std::vector<KeyEvent> releases_;
};

// How long the loop may wait for events before the next frame: a short tick while a computation
// is running (the spinner turns), the text cursor's blink while a text field is being edited, else
// none (sleep until an event or a repaint request).
std::optional<double> shell_wait_timeout(bool busy, bool editing_text);

}  // namespace qv::shell
