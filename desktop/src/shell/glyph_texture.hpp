// The glyph atlas's textures: the renderer's device objects made without its own upload of the
// atlas, and the atlas's coverage handed to a texture as one 8-bit channel, whole or by bands.
#pragma once

#include <span>

#include "shell/first_atlas.hpp"

namespace qv::shell {

// Makes the renderer's shaders and buffers around a one-texel stand-in for the atlas, whose texture
// then becomes the atlas's (the renderer still owns and deletes it). False when they could not be
// made or the atlas's coverage is not there to upload later; the renderer then makes everything
// its own way on its next frame, once the caller has destroyed what was half made.
bool glyph_texture_make_renderer_objects();

// Gives texture width x height texels of coverage, sampled as white with that coverage as alpha,
// taking each band's rows of the atlas's coverage (width texels a row) to the band's texture rows;
// rows outside the bands are left undefined. False on a GL error.
bool glyph_texture_upload(unsigned texture, const unsigned char* coverage, int width, int height,
                          std::span<const RowBand> bands);

// A texture of its own for the first frame's glyphs, filtered as the renderer filters the atlas.
class GlyphTexture {
 public:
  GlyphTexture();
  ~GlyphTexture();
  GlyphTexture(const GlyphTexture&) = delete;
  GlyphTexture& operator=(const GlyphTexture&) = delete;
  unsigned name() const { return name_; }

 private:
  unsigned name_ = 0;
};

}  // namespace qv::shell
