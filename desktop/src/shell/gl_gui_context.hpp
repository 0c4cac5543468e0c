// The window shell's GUI context for the application: repaint requests through GLFW's empty event
// and figure textures in OpenGL.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "app/gui_context.hpp"

namespace qv::shell {

class GlGuiContext final : public app::GuiContext {
 public:
  // Any thread; does nothing once the window is gone.
  void request_repaint() override;
  // UI thread, with the window's GL context current. Null for an empty or inconsistent image or
  // one larger than the driver's texture limit.
  std::unique_ptr<app::GuiTexture> upload_texture(const compute::FigureRaster& image, std::string_view name) override;
  // Called by the shell before GLFW ends, so a late worker's request never reaches it.
  void close();

 private:
  std::mutex mutex_;
  bool open_ = true;
};

}  // namespace qv::shell
