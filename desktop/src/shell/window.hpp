// The window shell: one GLFW window with an OpenGL 3.3 core context, the GUI toolkit's backends,
// the input queue and the frame loop that waits for events when nothing is running.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/gui_context.hpp"
#include "app/navigation.hpp"
#include "app/state.hpp"

namespace qv::shell {

struct WindowOptions {
  std::string title;
  std::string app_id;  // the X11 class and instance name
  int width = 1320;    // inner size, in the toolkit's points
  int height = 860;
  int min_width = 760;
  int min_height = 520;
  // The window icon's PNG, decoded and set once the first frames are shown: the icon is not seen
  // before the window is, and sending it (a quarter megabyte) to the X server took as long as the
  // first frame's layout. Empty, or not decoding: the window has no icon.
  std::span<const std::uint8_t> icon_png;
};

// Called once, on the UI thread, when the window, its GL context and the GUI context exist;
// pixel_scale is the framebuffer's pixels per point.
using AppCreator = std::function<std::unique_ptr<app::AppState>(app::GuiContextHandle context, float pixel_scale)>;

// Draws one frame of the application inside the toolkit's frame.
using FrameUpdate = std::function<void(app::AppState& state, const app::FrameKeys& keys)>;

// Called once, on the UI thread, when the frame loop first waits for events, its first frames on
// screen: the place for work the window's start does not need, which would otherwise compete with
// the showing of the window for the processor.
using WindowSettled = std::function<void()>;

// Opens the window and runs frames until the user closes it; the application state is dropped
// before the window goes. The error is GLFW's description of why the window or its context could
// not be made.
std::expected<void, std::string> shell_run_window(const WindowOptions& options, const AppCreator& create,
                                                  const FrameUpdate& update, const WindowSettled& settled);

}  // namespace qv::shell
