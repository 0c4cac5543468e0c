// The key events the shell keeps from the toolkit, the input events each frame takes, and the
// sleep between frames.
#include "shell/frame_input.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace qv::shell {
namespace {

constexpr double kBusyTick = 0.05;   // 20 frames a second keep the spinner moving
constexpr double kCaretBlink = 0.5;  // about the toolkit's caret period, so the caret visibly blinks

// The toolkit moves the focus in the frame after the key that asks for it, and the field that gets
// it takes characters from the frame after that.
constexpr int kFocusSettleFrames = 2;
// Characters wait on the toolkit's own focus move for at most this many frames in a row, so that a
// focus request made again every frame cannot hold them for ever.
constexpr int kToolkitFocusFrames = 4;

// Keys that move the keyboard focus (or end the editing of a field) when pressed.
constexpr std::array kFocusKeys{GLFW_KEY_TAB,  GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER, GLFW_KEY_ESCAPE,
                                GLFW_KEY_LEFT, GLFW_KEY_RIGHT, GLFW_KEY_UP,       GLFW_KEY_DOWN};

bool presses(const InputEvent& event) { return event.action == GLFW_PRESS || event.action == GLFW_REPEAT; }

bool is_enter(int key) { return key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER; }

// Keys that only type (their character comes as its own event) without Ctrl, Alt or Super.
bool types_only(int key) {
  const bool printable = key >= GLFW_KEY_SPACE && key <= GLFW_KEY_WORLD_2;
  const bool keypad = key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_EQUAL && key != GLFW_KEY_KP_ENTER;
  return printable || keypad;
}

bool is_modifier(int key) { return key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER; }

// The keys and buttons one frame has changed so far, and what else it took.
class FrameSoFar {
 public:
  // Whether the event may still go in this frame; if so, it is noted as taken.
  bool take(const InputEvent& event, bool characters_held) {
    if (focus_ || !note_if_fits(event, characters_held)) return false;
    anything_ = true;
    return true;
  }

 private:
  // Whether the event fits in the frame so far; if so, what it changed is noted.
  bool note_if_fits(const InputEvent& event, bool characters_held) {
    switch (event.kind) {
      case InputKind::Key:
        return take_key(event);
      case InputKind::Character:
        if (button_ || characters_held || acting_key_) return false;
        typed_ = true;
        character_ = true;
        return true;
      case InputKind::MouseButton:
        return take_button(event);
      case InputKind::MouseMove:
        if (button_ || wheel_) return false;
        return true;
      case InputKind::Wheel:
        if (button_) return false;
        wheel_ = true;
        return true;
      case InputKind::Focus:
        if (anything_) return false;
        focus_ = true;
        return true;
    }
    return false;
  }

  bool take_key(const InputEvent& event) {
    if (button_ || changed(keys_, event.code)) return false;
    // The toolkit reads the modifiers as they stand when the frame starts, so a key pressed with
    // Ctrl held must not see the Ctrl's release in its frame, nor a character typed before a Ctrl
    // its press: a text field drops the characters of a frame with Ctrl held. A character can come
    // without its key: the window system leaves out a second press of one key within a millisecond
    // but still sends its character.
    const bool modifier = is_modifier(event.code);
    if (modifier && (key_pressed_ || character_)) return false;
    const bool acts = shell_key_effect(event) != KeyEffect::None;
    if (acts && acting_key_) return false;
    // A shortcut the frame acts on before any field is drawn (Ctrl+Enter computes what the form
    // holds) comes in a frame after the characters typed before it have reached their field.
    if (character_ && shell_key_use(event.code, event.action, event.mods) != KeyUse::Forward) return false;
    acting_key_ = acting_key_ || acts;
    key_pressed_ = key_pressed_ || (!modifier && presses(event));
    keys_.push_back(event.code);
    typed_ = true;
    return true;
  }

  bool take_button(const InputEvent& event) {
    if (typed_ || wheel_ || changed(buttons_, event.code)) return false;
    buttons_.push_back(event.code);
    button_ = true;
    return true;
  }

  static bool changed(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }

  std::vector<int> keys_;     // keys pressed, released or repeated in this frame
  std::vector<int> buttons_;  // mouse buttons pressed or released in this frame
  bool typed_ = false;        // a key changed or a character was typed
  bool character_ = false;    // a character was typed
  bool acting_key_ = false;   // a key that edits or moves the focus was pressed
  bool key_pressed_ = false;  // a key other than a modifier was pressed or repeated
  bool button_ = false;
  bool wheel_ = false;
  bool focus_ = false;
  bool anything_ = false;
};

}  // namespace

InputEvent InputEvent::key(int key, int scancode, int action, int mods) {
  InputEvent event;
  event.kind = InputKind::Key;
  event.code = key;
  event.scancode = scancode;
  event.action = action;
  event.mods = mods;
  return event;
}

InputEvent InputEvent::character(unsigned codepoint) {
  InputEvent event;
  event.kind = InputKind::Character;
  event.code = static_cast<int>(std::min<unsigned>(codepoint, INT32_MAX));
  return event;
}

InputEvent InputEvent::button(int button, int action, int mods) {
  InputEvent event;
  event.kind = InputKind::MouseButton;
  event.code = button;
  event.action = action;
  event.mods = mods;
  return event;
}

InputEvent InputEvent::move(double x, double y) {
  InputEvent event;
  event.kind = InputKind::MouseMove;
  event.on = true;
  event.x = x;
  event.y = y;
  return event;
}

InputEvent InputEvent::leave() {
  InputEvent event;
  event.kind = InputKind::MouseMove;
  return event;
}

InputEvent InputEvent::wheel(double x, double y) {
  InputEvent event;
  event.kind = InputKind::Wheel;
  event.x = x;
  event.y = y;
  return event;
}

InputEvent InputEvent::focus(bool focused) {
  InputEvent event;
  event.kind = InputKind::Focus;
  event.on = focused;
  return event;
}

KeyUse shell_key_use(int key, int action, int mods) {
  // Ctrl, with or without Shift; with Alt or Super it is another shortcut (and Ctrl+Alt is how X11
  // reports AltGr on some layouts, which types characters).
  const bool ctrl_only = (mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER)) == GLFW_MOD_CONTROL;
  if (!ctrl_only || (action != GLFW_PRESS && action != GLFW_REPEAT)) return KeyUse::Forward;
  const bool repeat = action == GLFW_REPEAT;
  if (key == GLFW_KEY_K) return repeat ? KeyUse::Swallow : KeyUse::CtrlK;
  if (is_enter(key)) return repeat ? KeyUse::Swallow : KeyUse::CtrlEnter;
  return KeyUse::Forward;
}

KeyEffect shell_key_effect(const InputEvent& event) {
  if (event.kind != InputKind::Key || !presses(event) || is_modifier(event.code)) return KeyEffect::None;
  switch (shell_key_use(event.code, event.action, event.mods)) {
    case KeyUse::CtrlK:
    case KeyUse::CtrlEnter:
      return KeyEffect::MovesFocus;
    case KeyUse::Swallow:
      return KeyEffect::None;
    case KeyUse::Forward:
      break;
  }
  if (std::find(kFocusKeys.begin(), kFocusKeys.end(), event.code) != kFocusKeys.end()) return KeyEffect::MovesFocus;
  const bool chord = (event.mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER)) != 0;
  return chord || !types_only(event.code) ? KeyEffect::Edits : KeyEffect::None;
}

std::size_t shell_events_for_frame(std::span<const InputEvent> waiting, bool characters_held) {
  FrameSoFar frame;
  std::size_t taken = 0;
  for (const InputEvent& event : waiting) {
    if (!frame.take(event, characters_held)) break;
    ++taken;
  }
  return taken;
}

app::FrameKeys shell_frame_keys(std::span<const InputEvent> taken) {
  app::FrameKeys keys;
  for (const InputEvent& event : taken) {
    if (event.kind != InputKind::Key) continue;
    switch (shell_key_use(event.code, event.action, event.mods)) {
      case KeyUse::CtrlK:
        keys.ctrl_k = true;
        break;
      case KeyUse::CtrlEnter:
        keys.ctrl_enter = true;
        break;
      case KeyUse::Swallow:
        break;
      case KeyUse::Forward:
        // Noted here as well as by the toolkit: the frame asks the toolkit only for a held Enter.
        if (is_enter(event.code) && presses(event)) keys.enter_pressed = true;
        break;
    }
  }
  return keys;
}

std::vector<InputEvent> InputQueue::take_frame(bool toolkit_moving_focus) {
  if (focus_frames_ > 0) --focus_frames_;
  const bool toolkit_wait = toolkit_moving_focus && toolkit_frames_ < kToolkitFocusFrames;
  toolkit_frames_ = toolkit_wait ? toolkit_frames_ + 1 : 0;
  const std::size_t count = shell_events_for_frame(waiting_, focus_frames_ > 0 || toolkit_wait);
  std::vector<InputEvent> taken(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count));
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count));
  for (const InputEvent& event : taken) {
    if (shell_key_effect(event) == KeyEffect::MovesFocus) focus_frames_ = kFocusSettleFrames;
  }
  return taken;
}

std::optional<double> shell_wait_timeout(bool busy, bool editing_text) {
  if (busy) return kBusyTick;
  if (editing_text) return kCaretBlink;
  return std::nullopt;
}

}  // namespace qv::shell
