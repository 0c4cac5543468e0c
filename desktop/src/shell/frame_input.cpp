// The key events the shell keeps from the toolkit, and the sleep between frames.
#include "shell/frame_input.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <utility>

namespace qv::shell {
namespace {

constexpr double kBusyTick = 0.05;   // 20 frames a second keep the spinner moving
constexpr double kCaretBlink = 0.5;  // about the toolkit's caret period, so the caret visibly blinks

}  // namespace

KeyUse shell_key_use(int key, int action, int mods) {
  // Ctrl, with or without Shift; with Alt or Super it is another shortcut (and Ctrl+Alt is how X11
  // reports AltGr on some layouts, which types characters).
  const bool ctrl_only = (mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER)) == GLFW_MOD_CONTROL;
  if (!ctrl_only || (action != GLFW_PRESS && action != GLFW_REPEAT)) return KeyUse::Forward;
  const bool repeat = action == GLFW_REPEAT;
  if (key == GLFW_KEY_K) return repeat ? KeyUse::Swallow : KeyUse::CtrlK;
  if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) return repeat ? KeyUse::Swallow : KeyUse::CtrlEnter;
  return KeyUse::Forward;
}

KeyRoute KeyCollector::note(const KeyEvent& event) {
  switch (shell_key_use(event.key, event.action, event.mods)) {
    case KeyUse::CtrlK:
      pending_.ctrl_k = true;
      return KeyRoute::Frame;
    case KeyUse::CtrlEnter:
      pending_.ctrl_enter = true;
      return KeyRoute::Frame;
    case KeyUse::Swallow:
      return KeyRoute::Frame;
    case KeyUse::Forward:
      break;
  }
  const bool enter = event.key == GLFW_KEY_ENTER || event.key == GLFW_KEY_KP_ENTER;
  if (event.action == GLFW_PRESS || event.action == GLFW_REPEAT) {
    // Noted here as well as by the toolkit, for the same reason as the held-back releases.
    if (enter) pending_.enter_pressed = true;
    if (event.action == GLFW_PRESS) pressed_.push_back(event.key);
    return KeyRoute::Toolkit;
  }
  if (event.action == GLFW_RELEASE && std::find(pressed_.begin(), pressed_.end(), event.key) != pressed_.end()) {
    releases_.push_back(event);
    return KeyRoute::Later;
  }
  return KeyRoute::Toolkit;
}

app::FrameKeys KeyCollector::take() {
  const app::FrameKeys keys = pending_;
  pending_ = {};
  pressed_.clear();
  return keys;
}

std::vector<KeyEvent> KeyCollector::take_releases() { return std::exchange(releases_, {}); }

std::optional<double> shell_wait_timeout(bool busy, bool editing_text) {
  if (busy) return kBusyTick;
  if (editing_text) return kCaretBlink;
  return std::nullopt;
}

}  // namespace qv::shell
