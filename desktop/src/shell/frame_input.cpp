// The key events the shell keeps from the toolkit, and the sleep between frames.
#include "shell/frame_input.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstddef>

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

std::optional<KeyRoute> KeyCollector::route_now(const KeyEvent& event) const {
  if (event.codepoint != 0) return KeyRoute::Toolkit;
  switch (shell_key_use(event.key, event.action, event.mods)) {
    case KeyUse::CtrlK:
    case KeyUse::CtrlEnter:
    case KeyUse::Swallow:
      return KeyRoute::Frame;
    case KeyUse::Forward:
      break;
  }
  const bool changes = event.action == GLFW_PRESS || event.action == GLFW_RELEASE;
  if (changes && std::find(changed_.begin(), changed_.end(), event.key) != changed_.end()) return std::nullopt;
  return KeyRoute::Toolkit;
}

KeyRoute KeyCollector::hand_on(const KeyEvent& event, KeyRoute route) {
  handed_ = true;
  if (route == KeyRoute::Frame) {
    switch (shell_key_use(event.key, event.action, event.mods)) {
      case KeyUse::CtrlK:
        pending_.ctrl_k = true;
        break;
      case KeyUse::CtrlEnter:
        pending_.ctrl_enter = true;
        break;
      case KeyUse::Swallow:
      case KeyUse::Forward:
        break;
    }
    return route;
  }
  if (event.codepoint != 0) return route;
  // Noted here as well as by the toolkit: the frame asks the toolkit only for a held Enter.
  const bool enter = event.key == GLFW_KEY_ENTER || event.key == GLFW_KEY_KP_ENTER;
  if (enter && (event.action == GLFW_PRESS || event.action == GLFW_REPEAT)) pending_.enter_pressed = true;
  if (event.action == GLFW_PRESS || event.action == GLFW_RELEASE) changed_.push_back(event.key);
  return route;
}

KeyRoute KeyCollector::note(const KeyEvent& event) {
  const std::optional<KeyRoute> route = queue_.empty() ? route_now(event) : std::nullopt;
  if (!route) {
    queue_.push_back(event);
    return KeyRoute::Later;
  }
  return hand_on(event, *route);
}

KeyRoute KeyCollector::note_character(unsigned codepoint) {
  KeyEvent event;
  event.codepoint = codepoint;
  return note(event);
}

app::FrameKeys KeyCollector::take() {
  const app::FrameKeys keys = pending_;
  pending_ = {};
  changed_.clear();
  handed_ = false;
  return keys;
}

std::vector<KeyEvent> KeyCollector::take_due() {
  std::vector<KeyEvent> due;
  std::size_t taken = 0;
  for (; taken < queue_.size(); ++taken) {
    const std::optional<KeyRoute> route = route_now(queue_[taken]);
    if (!route) break;
    if (hand_on(queue_[taken], *route) == KeyRoute::Toolkit) due.push_back(queue_[taken]);
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
  return due;
}

std::optional<double> shell_wait_timeout(bool busy, bool editing_text) {
  if (busy) return kBusyTick;
  if (editing_text) return kCaretBlink;
  return std::nullopt;
}

}  // namespace qv::shell
