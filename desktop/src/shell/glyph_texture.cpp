// The glyph atlas's textures, uploaded as one 8-bit channel: the very texels of the renderer's own
// upload, which first widens the atlas to 32-bit RGBA (32 MB for the 4096 x 2048 atlas, converted
// on the CPU and copied to the driver at every start).
#include "shell/glyph_texture.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

namespace qv::shell {

bool glyph_texture_make_renderer_objects() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  unsigned char* coverage = nullptr;
  int width = 0;
  int height = 0;
  atlas.GetTexDataAsAlpha8(&coverage, &width, &height);
  if (coverage == nullptr || atlas.TexPixelsRGBA32 != nullptr || atlas.TexPixelsUseColors) return false;

  auto* stand_in = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
  *stand_in = IM_COL32_WHITE;
  atlas.TexPixelsRGBA32 = stand_in;
  atlas.TexWidth = 1;
  atlas.TexHeight = 1;
  const bool made = ImGui_ImplOpenGL3_CreateDeviceObjects();
  atlas.TexWidth = width;
  atlas.TexHeight = height;
  atlas.TexPixelsRGBA32 = nullptr;
  IM_FREE(stand_in);
  return made && atlas.TexID != nullptr;
}

bool glyph_texture_upload(unsigned texture, const unsigned char* coverage, int width, int height,
                          std::span<const RowBand> bands) {
  // Errors left from before are not this upload's.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  for (const RowBand& band : bands) {
    const unsigned char* rows = coverage + static_cast<std::size_t>(band.atlas_row) * static_cast<std::size_t>(width);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, band.texture_row, width, band.rows, GL_RED, GL_UNSIGNED_BYTE, rows);
  }
  const GLint white_with_coverage[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_with_coverage);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return glGetError() == GL_NO_ERROR;
}

GlyphTexture::GlyphTexture() {
  glGenTextures(1, &name_);
  if (name_ == 0) return;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name_);
  // The renderer's own settings for the atlas (it leaves the wrap modes at their default, repeat).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

GlyphTexture::~GlyphTexture() {
  if (name_ != 0) glDeleteTextures(1, &name_);
}

}  // namespace qv::shell
