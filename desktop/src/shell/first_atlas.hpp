// The first frame's glyph texture: only the bands of atlas rows that frame samples, stacked into a
// texture of the atlas's width and a power-of-two height. Making a texture costs the driver about
// its size in fresh memory, and the first frame of the home screen samples under a tenth of the
// 4096 x 2048 atlas, so it is drawn from this small texture and the whole atlas follows it.
#pragma once

#include <imgui.h>

#include <optional>
#include <vector>

namespace qv::shell {

// Rows [atlas_row, atlas_row + rows) of the atlas, at texture_row in the small texture.
struct RowBand {
  int atlas_row = 0;
  int rows = 0;
  int texture_row = 0;
};

// Invariant: the bands are in atlas order, disjoint and never touching, and lie within the texture
// of height rows (a power of two, at most half the atlas's); a band holding the atlas's last row
// ends at the texture's last row, so that wrapping from the first row reaches it in both.
struct FirstAtlasPlan {
  int height = 0;
  std::vector<RowBand> bands;
};

// The bands the triangles of draw's commands on font_texture sample from an atlas atlas_height
// rows high, with the row beside each triangle's rows that linear filtering reads. None when the
// atlas's height is not a power of two, a coordinate lies outside the atlas, or the bands would
// not fit in half its height: the whole atlas is then the first frame's texture.
std::optional<FirstAtlasPlan> shell_first_atlas_plan(const ImDrawData& draw, ImTextureID font_texture,
                                                     int atlas_height);

// Moves the v coordinate of every vertex of those triangles from the atlas to the plan's texture
// and points their commands at texture. The texel rows each sample reads keep their contents, and
// both heights are powers of two, so every coordinate moves exactly and the frame looks the same.
void shell_first_atlas_redirect(ImDrawData& draw, ImTextureID font_texture, const FirstAtlasPlan& plan,
                                int atlas_height, ImTextureID texture);

// Points the commands drawn with from at to (the atlas's texture made again under another name).
void shell_retarget_texture(ImDrawData& draw, ImTextureID from, ImTextureID to);

}  // namespace qv::shell
