// The window's input events on their way to the GUI toolkit: the GLFW callbacks that queue them,
// and the state of the toolkit's input that each frame's share is written into.
#pragma once

#include <imgui.h>

#include <array>
#include <span>

#include "shell/frame_input.hpp"

struct GLFWwindow;

namespace qv::shell {

// Sends every key, character, mouse button, pointer move, wheel turn and focus change of the window
// to the queue, in the order they come, instead of to the toolkit's backend. The queue must outlive
// the window's callbacks (shell_stop_queueing_input removes them).
void shell_queue_input(GLFWwindow* window, InputQueue& queue);
void shell_stop_queueing_input(GLFWwindow* window);

// The toolkit's input as the frames have left it. Its platform backend reads the mouse's state
// from the window system once a frame; this overwrites that with the state the queued events give.
class ToolkitInput {
 public:
  // Sets the toolkit's input options this way of feeding it needs: a held key repeats only by the
  // window system's repeat events, never by how long a slow frame took.
  ToolkitInput();
  // Between the platform backend's new frame and the toolkit's: the frame's share of the events.
  void apply(std::span<const InputEvent> taken);
  // Whether the toolkit carries out a move of the keyboard focus in its next frame.
  static bool moving_focus();

 private:
  std::array<bool, ImGuiMouseButton_COUNT> buttons_{};
  bool pointer_in_ = false;
  float pointer_x_ = 0.0f;
  float pointer_y_ = 0.0f;
};

}  // namespace qv::shell
