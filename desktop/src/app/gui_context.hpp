// What the application needs of the window shell's GUI context beyond the immediate-mode calls: a
// repaint request any thread may make, and textures made from figure images on the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "compute/presentation.hpp"

namespace qv::app {

// A texture the GUI can draw; releasing it releases the GPU texture. id is what ImGui::Image takes.
class GuiTexture {
 public:
  virtual ~GuiTexture() = default;
  virtual void* id() const = 0;
  virtual std::uint32_t width() const = 0;
  virtual std::uint32_t height() const = 0;
};

class GuiContext {
 public:
  virtual ~GuiContext() = default;
  // Wakes the frame loop so the next frame runs even when the user does nothing. Any thread.
  virtual void request_repaint() = 0;
  // A texture of the image's RGBA pixels, registered under name; null when it cannot be made.
  // UI thread only.
  virtual std::unique_ptr<GuiTexture> upload_texture(const compute::FigureRaster& image, std::string_view name) = 0;
};

// Handed to workers, which use it only for the repaint request.
using GuiContextHandle = std::shared_ptr<GuiContext>;

}  // namespace qv::app
