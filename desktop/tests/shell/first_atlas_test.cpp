// The first frame's glyph texture: the rows it keeps, and every sample reading what it read in the
// atlas after the coordinates move.
#include "shell/first_atlas.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace qv::shell {
namespace first_atlas_test {
namespace {

// A power of two, so dividing a row by it and multiplying back is exact in a float, and the tests
// can compare coordinates with plain equality.
constexpr int kAtlasHeight = 2048;
// Made-up, distinct ids: the tests just compare them, and no texture stands behind them.
const auto kFont = reinterpret_cast<ImTextureID>(std::uintptr_t{7});
const auto kFigure = reinterpret_cast<ImTextureID>(std::uintptr_t{9});
const auto kSmall = reinterpret_cast<ImTextureID>(std::uintptr_t{11});

// One draw list of textured quads, each one command: rows [top, bottom) of the atlas.
struct Quad {
  // Rows may be fractional, as for a texel's centre, or lie outside the atlas, as in the cases
  // that must be refused.
  float top;
  float bottom;
  ImTextureID texture = kFont;
};

// Holds the draw data together with the list it points into. Copying is deleted because a copy's
// pointers would still lead to the first object's members.
class Frame {
 public:
  explicit Frame(const std::vector<Quad>& quads) : list_(&shared_) {
    for (const Quad& quad : quads) {
      ImDrawCmd cmd;
      cmd.TextureId = quad.texture;
      // Each quad's indices start again from 0, so the command must carry where its vertices
      // begin: the second quad has vertex offset 4 and index offset 6.
      cmd.VtxOffset = static_cast<unsigned>(list_.VtxBuffer.Size);
      cmd.IdxOffset = static_cast<unsigned>(list_.IdxBuffer.Size);
      cmd.ElemCount = 6;
      // Texture coordinates run from 0 to 1 over the atlas height, so row 512 becomes 0.25.
      const float v0 = quad.top / kAtlasHeight;
      const float v1 = quad.bottom / kAtlasHeight;
      for (const ImVec2 uv : {ImVec2(0.1f, v0), ImVec2(0.2f, v0), ImVec2(0.2f, v1), ImVec2(0.1f, v1)}) {
        list_.VtxBuffer.push_back(ImDrawVert{ImVec2(0.0f, 0.0f), uv, 0xffffffffu});
      }
      for (const ImDrawIdx index : {0, 1, 2, 0, 2, 3}) list_.IdxBuffer.push_back(index);
      list_.CmdBuffer.push_back(cmd);
    }
    lists_[0] = &list_;
    draw_.Valid = true;
    draw_.CmdLists = lists_;
    draw_.CmdListsCount = 1;
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  ImDrawData& draw() { return draw_; }
  const ImDrawList& list() const { return list_; }

 private:
  // Must stay declared before the list, which is constructed with its address; members are built
  // in this order and destroyed in reverse.
  ImDrawListSharedData shared_;
  ImDrawList list_;
  ImDrawList* lists_[1] = {};
  ImDrawData draw_;
};

// A texel row's contents: its own row number, so a sample that reads another row shows it.
std::vector<int> stacked_rows(const FirstAtlasPlan& plan) {
  // Rows that no band fills stay -1, which equals no atlas row, so a sample that lands in the
  // padding fails the comparison.
  std::vector<int> rows(static_cast<std::size_t>(plan.height), -1);
  for (const RowBand& band : plan.bands) {
    for (int i = 0; i < band.rows; ++i) rows[static_cast<std::size_t>(band.texture_row + i)] = band.atlas_row + i;
  }
  return rows;
}

// The remainder of a negative number is negative in C++, hence the second step: row -1 of 2048
// gives -1, then 2047, the last row.
int wrap(int row, int height) { return (row % height + height) % height; }

TEST(ShellFirstAtlas, KeepsTheSampledRowsAndEverySampleReadsTheSameTexels) {
  struct Case {
    const char* name;
    std::vector<Quad> quads;
    int height;                        // of the small texture
    std::vector<RowBand> bands;        // atlas row, rows, texture row
  };
  // A band runs from the row before the quad's top to the row after its bottom, as filtering reads
  // the neighbours. Rows 100 to 110 need 99 to 111, which is 13 rows; 500 to 520 need 499 to 521,
  // 23 rows, stacked from texture row 13. The 36 rows together go into a height of 64.
  const Case cases[] = {
      {"two glyphs apart", {{100, 110}, {500, 520}}, 64, {{99, 13, 0}, {499, 23, 13}}},
      {"overlapping glyphs share a band", {{100, 110}, {105, 130}}, 64, {{99, 33, 0}}},
      // The white texel's coordinate is at a texel's centre.
      {"a texel's centre", {{3.5f, 3.5f}}, 4, {{2, 3, 0}}},
      // Filtering beside the atlas's first row wraps to its last, which must end the texture too.
      {"the top row wraps to the bottom", {{0, 12}, {40, 44}}, 32, {{0, 14, 0}, {39, 7, 14}, {2047, 1, 31}}},
  };
  for (const Case& c : cases) {
    Frame frame(c.quads);
    const std::optional<FirstAtlasPlan> plan = shell_first_atlas_plan(frame.draw(), kFont, kAtlasHeight);
    ASSERT_TRUE(plan.has_value()) << c.name;
    EXPECT_EQ(plan->height, c.height) << c.name;
    ASSERT_EQ(plan->bands.size(), c.bands.size()) << c.name;
    for (std::size_t i = 0; i < c.bands.size(); ++i) {
      EXPECT_EQ(plan->bands[i].atlas_row, c.bands[i].atlas_row) << c.name << " band " << i;
      EXPECT_EQ(plan->bands[i].rows, c.bands[i].rows) << c.name << " band " << i;
      EXPECT_EQ(plan->bands[i].texture_row, c.bands[i].texture_row) << c.name << " band " << i;
    }

    // The redirect rewrites the coordinates in place, so the atlas rows have to be noted before it
    // runs.
    std::vector<float> before;
    for (const ImDrawVert& vertex : frame.list().VtxBuffer) before.push_back(vertex.uv.y * kAtlasHeight);
    shell_first_atlas_redirect(frame.draw(), kFont, *plan, kAtlasHeight, kSmall);
    const std::vector<int> texture = stacked_rows(*plan);
    for (int v = 0; v < frame.list().VtxBuffer.Size; ++v) {
      const float y = frame.list().VtxBuffer[v].uv.y * static_cast<float>(plan->height);
      const float shift = y - std::floor(y);
      // The part within a texel sets the filter's weights, so it must survive the move exactly;
      // atlas row 3.5 may become 1.5 but not 1.4.
      EXPECT_EQ(shift, before[static_cast<std::size_t>(v)] - std::floor(before[static_cast<std::size_t>(v)]))
          << c.name << " vertex " << v;
      // The rows filtering may read around the vertex hold what the atlas holds there.
      for (int d = -1; d <= 1; ++d) {
        // At the atlas's first row, d = -1 wraps to 2047 here and to row 31 of the 32-row texture
        // below, which is why that case has a band at the very end.
        const int atlas_row = wrap(static_cast<int>(std::floor(before[static_cast<std::size_t>(v)])) + d, kAtlasHeight);
        const int texture_row = wrap(static_cast<int>(std::floor(y)) + d, plan->height);
        EXPECT_EQ(texture[static_cast<std::size_t>(texture_row)], atlas_row) << c.name << " vertex " << v << " " << d;
      }
    }
    for (const ImDrawCmd& cmd : frame.list().CmdBuffer) EXPECT_EQ(cmd.TextureId, kSmall) << c.name;
  }
}

// The figure covers 500 rows of its own texture. They must not enter the plan, so a single band is
// expected, for the glyph quad.
TEST(ShellFirstAtlas, LeavesOtherTexturesAlone) {
  Frame frame({{100, 110}, {900, 1400, kFigure}});
  const std::optional<FirstAtlasPlan> plan = shell_first_atlas_plan(frame.draw(), kFont, kAtlasHeight);
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->bands.size(), 1u);
  shell_first_atlas_redirect(frame.draw(), kFont, *plan, kAtlasHeight, kSmall);
  EXPECT_EQ(frame.list().CmdBuffer[0].TextureId, kSmall);
  EXPECT_EQ(frame.list().CmdBuffer[1].TextureId, kFigure);
  // Each quad has four vertices, so vertex 4 is the first of the figure's quad, and its coordinate
  // must be as it was built.
  EXPECT_EQ(frame.list().VtxBuffer[4].uv.y, 900.0f / kAtlasHeight);

  // Swaps the small texture's id for the atlas's; commands that use another texture keep theirs.
  shell_retarget_texture(frame.draw(), kSmall, kFont);
  EXPECT_EQ(frame.list().CmdBuffer[0].TextureId, kFont);
  EXPECT_EQ(frame.list().CmdBuffer[1].TextureId, kFigure);
}

// Each case must give no plan, which tells the caller to use the whole atlas. In the first, the
// two quads span 600 rows each, 1200 together, against a half of 1024. The next two reach past row
// 2048 and before row 0.
TEST(ShellFirstAtlas, TheWholeAtlasWhenTheSmallTextureWouldNotDo) {
  struct Case {
    const char* name;
    std::vector<Quad> quads;
    int atlas_height;
  };
  const Case cases[] = {
      {"more than half the atlas sampled", {{0, 600}, {700, 1300}}, kAtlasHeight},
      {"a coordinate below the atlas", {{2000, 2100}}, kAtlasHeight},
      {"a coordinate above the atlas", {{-20, 10}}, kAtlasHeight},
      {"an atlas whose height is no power of two", {{100, 110}}, 1700},
  };
  for (const Case& c : cases) {
    Frame frame(c.quads);
    EXPECT_FALSE(shell_first_atlas_plan(frame.draw(), kFont, c.atlas_height).has_value()) << c.name;
  }
  // Nothing drawn with the atlas: the smallest texture, and nothing to move.
  Frame figures_only({{100, 110, kFigure}});
  const std::optional<FirstAtlasPlan> plan = shell_first_atlas_plan(figures_only.draw(), kFont, kAtlasHeight);
  ASSERT_TRUE(plan.has_value());
  // An empty plan is still a plan, unlike the refusals above, and its height is 1 rather than 0,
  // so there is a texture of valid size.
  EXPECT_EQ(plan->height, 1);
  EXPECT_TRUE(plan->bands.empty());
}

}  // namespace
}  // namespace first_atlas_test
}  // namespace qv::shell
