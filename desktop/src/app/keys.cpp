// The frame's keyboard decisions: Ctrl+K focuses the search box; Ctrl+Enter computes, and so does a
// plain Enter on a capability screen when no widget has the keyboard (a focused widget takes it).
#include "app/navigation.hpp"

namespace qv::app {

KeyActions app_key_actions(const FrameKeys& keys, bool capability_screen) {
  KeyActions actions;
  actions.focus_search = keys.ctrl_k;
  // A Ctrl+Enter away from a capability screen is still consumed by the caller, to no effect.
  actions.start_compute = capability_screen && (keys.ctrl_enter || (keys.enter_pressed && !keys.widget_focused));
  return actions;
}

}  // namespace qv::app
