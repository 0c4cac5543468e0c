// The first frame's glyph texture: the atlas rows the frame samples, and its coordinates moved onto
// them.
#include "shell/first_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qv::shell {
namespace {

bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

int power_of_two_at_least(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

// Calls visit(list, vertex index) for every vertex of every triangle drawn with texture, three in
// a row per triangle.
void for_each_triangle_vertex(const ImDrawData& draw, ImTextureID texture,
                              const std::function<void(const ImDrawList&, unsigned)>& visit) {
  for (int l = 0; l < draw.CmdListsCount; ++l) {
    const ImDrawList& list = *draw.CmdLists[l];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr || cmd.TextureId != texture) continue;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) visit(list, cmd.VtxOffset + list.IdxBuffer[cmd.IdxOffset + i]);
    }
  }
}

}  // namespace

std::optional<FirstAtlasPlan> shell_first_atlas_plan(const ImDrawData& draw, ImTextureID font_texture,
                                                     int atlas_height) {
  if (!is_power_of_two(atlas_height)) return std::nullopt;
  std::vector<bool> sampled(static_cast<std::size_t>(atlas_height), false);
  bool inside = true;
  float low = 0.0f;
  float high = 0.0f;
  int corner = 0;
  for_each_triangle_vertex(draw, font_texture, [&](const ImDrawList& list, unsigned index) {
    const float y = list.VtxBuffer[static_cast<int>(index)].uv.y * static_cast<float>(atlas_height);
    if (!(y >= 0.0f && y <= static_cast<float>(atlas_height))) inside = false;
    low = corner == 0 ? y : std::min(low, y);
    high = corner == 0 ? y : std::max(high, y);
    if (++corner < 3) return;
    corner = 0;
    if (!inside) return;
    // Linear filtering at a point s reads rows floor(s - 0.5) and the one after it; rows beyond
    // the atlas wrap around, as the texture repeats.
    const int first = static_cast<int>(std::floor(low)) - 1;
    const int last = static_cast<int>(std::floor(high)) + 1;
    for (int row = first; row <= last; ++row) {
      sampled[static_cast<std::size_t>((row % atlas_height + atlas_height) % atlas_height)] = true;
    }
  });
  if (!inside) return std::nullopt;

  FirstAtlasPlan plan;
  int total = 0;
  for (int row = 0; row < atlas_height;) {
    if (!sampled[static_cast<std::size_t>(row)]) {
      ++row;
      continue;
    }
    const int start = row;
    while (row < atlas_height && sampled[static_cast<std::size_t>(row)]) ++row;
    plan.bands.push_back({start, row - start, total});
    total += row - start;
  }
  plan.height = power_of_two_at_least(std::max(total, 1));
  if (plan.height > atlas_height / 2) return std::nullopt;
  // The band at the atlas's bottom goes to the texture's bottom, where the wrap from its top row
  // finds it, as it finds the atlas's last row from its first.
  if (!plan.bands.empty() && plan.bands.back().atlas_row + plan.bands.back().rows == atlas_height) {
    plan.bands.back().texture_row = plan.height - plan.bands.back().rows;
  }
  return plan;
}

void shell_first_atlas_redirect(ImDrawData& draw, ImTextureID font_texture, const FirstAtlasPlan& plan,
                                int atlas_height, ImTextureID texture) {
  const float atlas_rows = static_cast<float>(atlas_height);
  const float texture_rows = static_cast<float>(plan.height);
  for (int l = 0; l < draw.CmdListsCount; ++l) {
    ImDrawList& list = *draw.CmdLists[l];
    // A vertex may serve several triangles; it moves once.
    std::vector<bool> moved(static_cast<std::size_t>(list.VtxBuffer.Size), false);
    for (ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr || cmd.TextureId != font_texture) continue;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        const unsigned index = cmd.VtxOffset + list.IdxBuffer[cmd.IdxOffset + i];
        if (moved[index]) continue;
        moved[index] = true;
        ImDrawVert& vertex = list.VtxBuffer[static_cast<int>(index)];
        // Both heights are powers of two and the rows whole numbers, so each step is exact.
        const float y = vertex.uv.y * atlas_rows;
        // Bands never touch, so the one whose closed span holds y is the one its triangles sample.
        const auto band = std::find_if(plan.bands.begin(), plan.bands.end(), [y](const RowBand& b) {
          return static_cast<float>(b.atlas_row) <= y && y <= static_cast<float>(b.atlas_row + b.rows);
        });
        if (band == plan.bands.end()) continue;  // not a vertex the plan was made from
        vertex.uv.y = (y - static_cast<float>(band->atlas_row) + static_cast<float>(band->texture_row)) / texture_rows;
      }
      cmd.TextureId = texture;
    }
  }
}

void shell_retarget_texture(ImDrawData& draw, ImTextureID from, ImTextureID to) {
  for (int l = 0; l < draw.CmdListsCount; ++l) {
    for (ImDrawCmd& cmd : draw.CmdLists[l]->CmdBuffer) {
      if (cmd.UserCallback == nullptr && cmd.TextureId == from) cmd.TextureId = to;
    }
  }
}

}  // namespace qv::shell
