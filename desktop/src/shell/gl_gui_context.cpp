// Repaint requests and OpenGL figure textures for the application.
#include "shell/gl_gui_context.hpp"

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <cstddef>
#include <cstdint>

namespace qv::shell {
namespace {

// One RGBA8 texture; deleting it needs the GL context that made it, which outlives every texture
// because the application state is dropped before the window.
class GlTexture final : public app::GuiTexture {
 public:
  GlTexture(GLuint name, std::uint32_t width, std::uint32_t height) : name_(name), width_(width), height_(height) {}
  ~GlTexture() override { glDeleteTextures(1, &name_); }
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;

  // The GL name travels by value inside the pointer and points at no memory; going through
  // uintptr_t first gives the integer a pointer's width.
  void* id() const override { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(name_)); }
  std::uint32_t width() const override { return width_; }
  std::uint32_t height() const override { return height_; }

 private:
  GLuint name_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace

// The lock is held across both the check and the post, so close() cannot return between them and
// let GLFW end under a post still in progress.
void GlGuiContext::request_repaint() {
  const std::lock_guard lock(mutex_);
  if (open_) glfwPostEmptyEvent();
}

void GlGuiContext::close() {
  const std::lock_guard lock(mutex_);
  open_ = false;
}

std::unique_ptr<app::GuiTexture> GlGuiContext::upload_texture(const compute::FigureRaster& image, std::string_view) {
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  // Widened before multiplying: 40000 x 40000 x 4 is 6.4 billion bytes, which would wrap in 32
  // bits.
  const std::size_t expected = static_cast<std::size_t>(image.width) * image.height * 4u;
  // Checked before a texture name exists, so a refusal leaves nothing to delete.
  if (image.width == 0 || image.height == 0 || image.rgba.size() != expected ||
      image.width > static_cast<std::uint32_t>(limit) || image.height > static_cast<std::uint32_t>(limit)) {
    return nullptr;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return nullptr;
  // The caller's binding is put back after the upload.
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name);
  // Only level 0 is uploaded, and the default minifying filter expects mipmaps, without which the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL copies the pixels during this call, so the image need not outlive it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return std::make_unique<GlTexture>(name, image.width, image.height);
}

}  // namespace qv::shell
