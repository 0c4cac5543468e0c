// The GLFW callbacks that queue the window's input, and each frame's share of it written into the
// toolkit's input state.
#include "shell/toolkit_input.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cstddef>
#include <vector>

namespace qv::shell {
namespace {

void push(GLFWwindow* window, const InputEvent& event) {
  if (auto* queue = static_cast<InputQueue*>(glfwGetWindowUserPointer(window))) queue->push(event);
}

void on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
  push(window, InputEvent::key(key, scancode, action, mods));
}

void on_character(GLFWwindow* window, unsigned codepoint) { push(window, InputEvent::character(codepoint)); }

void on_button(GLFWwindow* window, int button, int action, int mods) {
  push(window, InputEvent::button(button, action, mods));
}

void on_move(GLFWwindow* window, double x, double y) { push(window, InputEvent::move(x, y)); }

void on_enter(GLFWwindow* window, int entered) {
  if (entered == 0) {
    push(window, InputEvent::leave());
    return;
  }
  double x = 0.0;
  double y = 0.0;
  glfwGetCursorPos(window, &x, &y);
  push(window, InputEvent::move(x, y));
}

void on_wheel(GLFWwindow* window, double x, double y) { push(window, InputEvent::wheel(x, y)); }

void on_focus(GLFWwindow* window, int focused) { push(window, InputEvent::focus(focused != 0)); }

bool down(const ImGuiIO& io, int key) { return io.KeysDown[key]; }

static_assert(sizeof(ImGuiIO::MouseDown) / sizeof(bool) == ImGuiMouseButton_COUNT, "one held flag per toolkit mouse button");

}  // namespace

void shell_queue_input(GLFWwindow* window, InputQueue& queue) {
  glfwSetWindowUserPointer(window, &queue);
  glfwSetKeyCallback(window, on_key);
  glfwSetCharCallback(window, on_character);
  glfwSetMouseButtonCallback(window, on_button);
  glfwSetCursorPosCallback(window, on_move);
  glfwSetCursorEnterCallback(window, on_enter);
  glfwSetScrollCallback(window, on_wheel);
  glfwSetWindowFocusCallback(window, on_focus);
}

void shell_stop_queueing_input(GLFWwindow* window) {
  glfwSetKeyCallback(window, nullptr);
  glfwSetCharCallback(window, nullptr);
  glfwSetMouseButtonCallback(window, nullptr);
  glfwSetCursorPosCallback(window, nullptr);
  glfwSetCursorEnterCallback(window, nullptr);
  glfwSetScrollCallback(window, nullptr);
  glfwSetWindowFocusCallback(window, nullptr);
  glfwSetWindowUserPointer(window, nullptr);
}

ToolkitInput::ToolkitInput() {
  // This toolkit version repeats a held key by itself once it has been down longer than the delay,
  // counting the frame's duration: one slow frame with BackSpace down would delete several
  // characters. The window system's own repeat events stand for the repeats instead.
  ImGui::GetIO().KeyRepeatDelay = FLT_MAX;
}

void ToolkitInput::apply(std::span<const InputEvent> taken) {
  ImGuiIO& io = ImGui::GetIO();
  constexpr int kKeys = static_cast<int>(IM_ARRAYSIZE(io.KeysDown));
  std::vector<int> repeated;
  for (const InputEvent& event : taken) {
    switch (event.kind) {
      case InputKind::Key: {
        if (shell_key_use(event.code, event.action, event.mods) != KeyUse::Forward) break;
        if (event.code < 0 || event.code >= kKeys) break;
        if (event.action == GLFW_PRESS) io.KeysDown[event.code] = true;
        if (event.action == GLFW_RELEASE) io.KeysDown[event.code] = false;
        if (event.action == GLFW_REPEAT && io.KeysDown[event.code]) repeated.push_back(event.code);
        break;
      }
      case InputKind::Character:
        io.AddInputCharacter(static_cast<unsigned>(event.code));
        break;
      case InputKind::MouseButton:
        if (event.code >= 0 && static_cast<std::size_t>(event.code) < buttons_.size())
          buttons_[static_cast<std::size_t>(event.code)] = event.action == GLFW_PRESS;
        break;
      case InputKind::MouseMove:
        pointer_in_ = event.on;
        pointer_x_ = static_cast<float>(event.x);
        pointer_y_ = static_cast<float>(event.y);
        break;
      case InputKind::Wheel:
        io.MouseWheelH += static_cast<float>(event.x);
        io.MouseWheel += static_cast<float>(event.y);
        break;
      case InputKind::Focus:
        io.AddFocusEvent(event.on);
        break;
    }
  }
  // A key held down reads as pressed again in the new frame when its time down starts anew: the
  // toolkit counts a key down for no time yet as just pressed.
  for (const int key : repeated) io.KeysDownDuration[key] = -1.0f;
  io.KeyCtrl = down(io, GLFW_KEY_LEFT_CONTROL) || down(io, GLFW_KEY_RIGHT_CONTROL);
  io.KeyShift = down(io, GLFW_KEY_LEFT_SHIFT) || down(io, GLFW_KEY_RIGHT_SHIFT);
  io.KeyAlt = down(io, GLFW_KEY_LEFT_ALT) || down(io, GLFW_KEY_RIGHT_ALT);
  io.KeySuper = down(io, GLFW_KEY_LEFT_SUPER) || down(io, GLFW_KEY_RIGHT_SUPER);
  for (std::size_t b = 0; b < buttons_.size(); ++b) io.MouseDown[b] = buttons_[b];
  io.MousePos = pointer_in_ ? ImVec2(pointer_x_, pointer_y_) : ImVec2(-FLT_MAX, -FLT_MAX);
}

bool ToolkitInput::moving_focus() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  return context != nullptr && (context->NavMoveSubmitted || context->NavNextActivateId != 0);
}

}  // namespace qv::shell
